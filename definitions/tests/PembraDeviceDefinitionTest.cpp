/*
 * Checks how Pembra device definitions are read from XML, linked to device models, processors and
 * IO boards, and replaced at run time by Lua driver files. Each test gets a fresh manager whose
 * three hardware libraries are filled first, because a definition looks up its model, processor
 * and cards while it loads. The device library starts empty, and a test fills it from the device
 * document, from a driver file written to a temporary folder, or from a single element. Results
 * are judged by the getters, by object identity, which shows whether a reload kept the held
 * object, and by the exact list of captured log messages.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceDefinitionTypes.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KPembraDeviceDefinitionLibrary.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    // A manager with the hardware documents of the fixtures, then the Pembra device document.
    class PembraDeviceDefinitionTest : public ::testing::Test
    {
    protected:
        // The device document is registered here but not loaded, so a test can start from an empty
        // device library. The hardware libraries must be loaded before any device, since links are
        // resolved while a device loads. The ASSERT macros return from the function on failure,
        // which is why they can stand in a void method like this one.
        void SetUp() override
        {
            documents.KsetFromFixture ("KelvanDeviceModelComponentConf_xml", "models.xml");
            documents.KsetFromFixture ("KelvanDeviceProcessorConf_xml", "processors.xml");
            documents.KsetFromFixture ("KelvanIOBoardConf_xml", "ioboards.xml");
            documents.KsetFromFixture ("KelvanPembraDeviceComponentConf_xml", "pembra.xml");
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_DEVICE_MODEL).KloadLibraryXML ("KelvanDeviceModelComponentConf_xml"));
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_DEVICE_PROCESSOR).KloadLibraryXML ("KelvanDeviceProcessorConf_xml"));
            ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_IO_BOARD).KloadLibraryXML ("KelvanIOBoardConf_xml"));
        }

        // Returns the library's own result, so that the caller can stop its test with ASSERT_TRUE.
        // Tests that skip this call see no definitions except those they install themselves.
        bool loadDevices()
        {
            return library().KloadLibraryXML ("KelvanPembraDeviceComponentConf_xml");
        }

        // Casting to a reference throws std::bad_cast if the manager holds another class under
        // this library type, so a wrong setup ends the test at once instead of passing on a null.
        KPembraDeviceDefinitionLibrary& library()
        {
            return dynamic_cast<KPembraDeviceDefinitionLibrary&> (manager.KgetLibrary (K_LIBRARY_PEMBRA_DEVICE));
        }

        // Gives null both for an ID that is not held and for a definition of another class, so a
        // null check here covers both. The pointer belongs to the library.
        const KPembraDeviceDefinition* device (int id)
        {
            return dynamic_cast<const KPembraDeviceDefinition*> (library().KgetDefinition (id));
        }

        // Wraps the content in the root and header that the install expects. Type 15 is the one
        // the install accepts; a test passes 4 to get a refusal. A failed write is reported with
        // EXPECT_TRUE because the ASSERT macros cannot be used in a function that returns a value.
        // A second call with the same name replaces the earlier file.
        juce::File writeDriverFile (const juce::String& name, const juce::String& content, int xmlType = 15)
        {
            auto file = folder.KgetFolder().getChildFile (name);
            EXPECT_TRUE (file.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KELVAN>\r\n"
                                               "<KELVAN_HEADER XML_TYPE=\"" + juce::String (xmlType) + "\" XML_LUA_VERSION=\"1.2\"/>\r\n"
                                               + content + "\r\n</KELVAN>\r\n"));
            return file;
        }

        // Captures from debug level up, so an expected empty message list also rules out debug
        // lines.
        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KTemporaryFolder folder;
        KTest::KFixtureDocuments documents;
        // Declared last, so it is built after the log, folder and documents and destroyed before
        // them.
        KDefinitionLibraryManager manager;
    };

    // The caller owns the element. Calls that pass .get() on the returned temporary keep it alive
    // until the end of that full expression, which covers the load itself but nothing later.
    std::unique_ptr<juce::XmlElement> definitionElement (const juce::String& attributes)
    {
        return KTest::KparseElement ("<DEFINITION " + attributes + "/>");
    }
}

TEST_F (PembraDeviceDefinitionTest, ReadsEveryAttributeAndLinksModelAndProcessor)
{
    ASSERT_TRUE (loadDevices());
    auto* d = device (701037);
    ASSERT_NE (nullptr, d);

    EXPECT_EQ ("SHARC_21489", d->KgetProcessorName());
    EXPECT_TRUE (d->KisInstallOnly());
    EXPECT_TRUE (d->KisNetworkGPIOAvailable());
    EXPECT_EQ ("CARD_NET_LOGIC", d->KgetNetworkLogicType());
    EXPECT_EQ ("CARD_NET_VOLT", d->KgetNetworkVoltageType());
    // The second entry keeps its quotation marks: they are part of the stored text and are not
    // stripped when the list is split.
    EXPECT_EQ (juce::StringArray ("P16", "\"P16 Plus\""), d->KgetSeriesModels());
    EXPECT_EQ ("P16Schematic_xml", d->KgetChild());
    // The casts bring the counts to int, so gtest compares and prints them as plain numbers
    // whatever integer type a getter returns.
    EXPECT_EQ (16, (int) d->KgetNumIn());
    EXPECT_EQ (16, (int) d->KgetNumOut());
    EXPECT_EQ (64, (int) d->KgetNumNetIn());
    EXPECT_EQ (64, (int) d->KgetNumNetOut());
    EXPECT_EQ (8, (int) d->KgetNumLogicIn());
    EXPECT_EQ (8, (int) d->KgetNumLogicOut());
    EXPECT_EQ (16, (int) d->KgetMaxHWMicPreChannels());
    EXPECT_EQ (8, (int) d->KgetMaxHWLogicOutChannels());
    EXPECT_EQ (32, (int) d->KgetMaxHWChannels());
    EXPECT_EQ ("P16HW", d->KgetHWPanelName());
    EXPECT_EQ (64, (int) d->KgetMaxSysChannels());
    EXPECT_EQ ("P16SYS", d->KgetSysPanelName());
    EXPECT_EQ (16, (int) d->KgetMaxCPUChannels());
    EXPECT_EQ (16, (int) d->KgetMaxAnalogIn());
    EXPECT_EQ (16, (int) d->KgetMaxAnalogOut());
    EXPECT_EQ (16, (int) d->KgetMaxPhantom());
    EXPECT_EQ ("P16CPU", d->KgetCPUPanelName());
    EXPECT_EQ ("PEMBRA_CHILD", d->KgetDeviceChildDragType());
    EXPECT_EQ (2, d->KgetDSPDeviceType());
    EXPECT_EQ ("(SITE)(MINI)", d->KgetExcludeProjectType());
    EXPECT_EQ (K_FIRMWARE_PEMBRA_ZFW, d->KgetFirmwareType());

    // A failure prints the zero-based position in this list, so 13 means KisScheduler. Inserting a
    // flag in the middle shifts the numbers after it.
    const bool flags[] = {
        d->KisCheckSchematic(), d->KisCheckMini(), d->KisCheckTouch(), d->KisCheckClock(), d->KisNeedInit(),
        d->KisFixedArchitecture(), d->KisFixedModules(), d->KisHideMIPS(), d->KisClearData(), d->KisExportDesign(),
        d->KisImportDesign(), d->KisFlash(), d->KisMute(), d->KisScheduler(), d->KisController(), d->KisCAN(),
        d->KisPresetTrigger(), d->KisFirmwareUpgrade(), d->KisFrontPanelFirmwareUpgrade(), d->KisIOFirmwareUpgrade(),
        d->KisHollinRecovery(), d->KisSetNetwork(), d->KisNetworkTest(), d->KisSetName(), d->KisSetPassword(),
        d->KisRemoteReset(), d->KisPembraControl(), d->KisPresetFile(),
    };
    for (size_t i = 0; i < std::size (flags); ++i)
        EXPECT_TRUE (flags[i]) << i;

    // The card-based layer resolved its cards against the IO board library.
    EXPECT_EQ (juce::StringArray ("", "CARD_4_MIC", "CARD_4_OUT"), d->KgetSlotOptions (0, 0).names);
    // The leading empty string is an option of its own, so a list with one card has two entries.
    EXPECT_EQ (juce::StringArray ("", "CARD_DANTE_32_96K"), d->KgetDanteOptions (1).names);
    EXPECT_EQ ("CARD_DANTE_64_48K", d->KgetDanteDefault (0));

    // Through the device model of boot ID 0x5021 and the processor SHARC_21489.
    ASSERT_NE (nullptr, d->KgetDeviceModel());
    EXPECT_EQ (245000, d->KgetDeviceModel()->KgetID());
    // Board IDs are asked of the definition but come from its device model. Index 0 and the much
    // higher index 22 show that the position is kept.
    EXPECT_EQ (600002, d->KgetIOBoardDefinitionID (0));
    EXPECT_EQ (600142, d->KgetIOBoardDefinitionID (22));
    EXPECT_EQ (300003, d->KgetProxyObjectID());
    EXPECT_EQ ("2.0.4", d->KgetCPUFirmware());
    EXPECT_EQ ("", d->KgetAnalogFirmware());
    ASSERT_NE (nullptr, d->KgetProcessor());
    EXPECT_EQ (610001, d->KgetProcessor()->KgetID());
    // From here on the values come from the linked processor, not from attributes of the device.
    // The device without a processor in the next test gives zeros and an empty list for the same
    // getters.
    EXPECT_EQ (400, d->KgetMaxMIPS());
    EXPECT_EQ (8388608, d->KgetMaxMemory()[6]);
    EXPECT_EQ (64, (int) d->KgetMaxAudioIO());
    EXPECT_EQ (32, (int) d->KgetMaxNetworkIO());
    EXPECT_EQ (juce::Array<int> ({ 0, 1 }), d->KgetSampleRates());

    // Only the warnings of the device whose model and processor are missing.
    EXPECT_EQ (juce::StringArray ("KPembraDeviceDefinition->KloadXML: cannot locate BootID for device= 701100 ID=30583",
                                  "KPembraDeviceDefinition->KloadXML: cannot locate Device Processor for device. Processor=MODEL_AMP_4120"),
               log.KgetMessages());
}

TEST_F (PembraDeviceDefinitionTest, DefaultsAndMissingLinks)
{
    ASSERT_TRUE (loadDevices());

    // This record names no processor and has boot ID 0. The two cases differ: an absent processor
    // name falls back to NO_PROCESSOR, which is a real record and gets linked, while boot ID 0
    // leaves the model link null.
    auto* control = device (702222);
    ASSERT_NE (nullptr, control);
    EXPECT_EQ ("NO_PROCESSOR", control->KgetProcessorName());   // absent: the default, found
    ASSERT_NE (nullptr, control->KgetProcessor());
    EXPECT_EQ (610000, control->KgetProcessor()->KgetID());
    EXPECT_EQ (nullptr, control->KgetDeviceModel());              // boot ID 0: not looked up
    EXPECT_EQ (K_FIRMWARE_UNKNOWN, control->KgetFirmwareType());  // "pembra_zfw"
    EXPECT_TRUE (control->KgetSeriesModels().isEmpty());
    EXPECT_EQ (0, (int) control->KgetNumIn());
    EXPECT_FALSE (control->KisScheduler());

    // The device behind the two warnings in the previous test: neither its boot ID 30583 nor its
    // processor name is found. It is still held by the library, so callers must expect null links
    // on a loaded definition.
    auto* lost = device (701100);
    ASSERT_NE (nullptr, lost);
    EXPECT_EQ (nullptr, lost->KgetDeviceModel());
    EXPECT_EQ (nullptr, lost->KgetProcessor());
    // Without a model the board ID is 9999999 rather than 0, while the proxy object ID on the next
    // line falls back to 0. Code that tests for "none" has to use the right value for each.
    EXPECT_EQ (9999999, lost->KgetIOBoardDefinitionID (0));
    EXPECT_EQ (0, lost->KgetProxyObjectID());
    EXPECT_EQ ("", lost->KgetCPUFirmware());
    EXPECT_EQ (0, lost->KgetMaxMIPS());
    EXPECT_EQ (0, lost->KgetMaxMemory()[0]);
    EXPECT_EQ (0, (int) lost->KgetMaxAudioIO());
    EXPECT_TRUE (lost->KgetSampleRates().isEmpty());
    // Attributes of the device itself are still read when both links are missing.
    EXPECT_EQ (K_FIRMWARE_CALVORIA_ZIP, lost->KgetFirmwareType());
    EXPECT_EQ (juce::StringArray ("CARD_4_MIC"), lost->KgetSlotOptions (0, 2).names);
}

// Loads each definition on its own, without adding it to a library; the manager is passed in for
// the lookups.
TEST_F (PembraDeviceDefinitionTest, FirmwareTypeTexts)
{
    struct Case { const char* text; int type; };
    // The match is exact: a lower-case first letter or a trailing space gives 0, the same as empty
    // text.
    const Case cases[] = {
        { "Calvoria_img", 1 }, { "Calvoria_zip", 2 }, { "Android_zip", 3 }, { "Pembra_zfw", 4 },
        { "pembra_zfw", 0 }, { "Pembra_zfw ", 0 }, { "", 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        KPembraDeviceDefinition d (&manager);
        // A successful load returns the ID it read, here 9. PROCESSOR is given as empty on
        // purpose, because leaving it out would select the default name NO_PROCESSOR and look that
        // up.
        ASSERT_EQ (9, d.KloadXML (definitionElement (juce::String ("ID=\"9\" PROCESSOR=\"\" FWTYPE=\"") + c.text + "\"").get()));
        EXPECT_EQ (c.type, d.KgetFirmwareType());
    }
    EXPECT_TRUE (log.KgetMessages().isEmpty()); // an empty PROCESSOR is not looked up
}

TEST_F (PembraDeviceDefinitionTest, OwnAttributesAreNeitherWrittenNorCopied)
{
    ASSERT_TRUE (loadDevices());
    auto* d = device (701037);
    ASSERT_NE (nullptr, d);
    // The comparison covers order and spacing as well as values. Attributes such as NUM_IN, FWTYPE
    // and PROCESSOR were read from the document but do not appear, so saving this definition does
    // not reproduce its source element.
    EXPECT_EQ (" ID=\"701037\" NAME=\"PEMBRA_DSP_16\" DESC=\"Card-based processor 16\" CAT1=\"DEVICE\" CAT2=\"DSP\""
               " MANUFACTURER=\"Kelvan\" OEM=\"\" REGION=\"\" MASTER_IO_CARD=\"CARD_CUSTOM_MASTER\" BOOT_ID=\"0x5021\""
               " PHYSICAL_MODEL=\"P16\" BASE_NAME=\"PEMBRA16\" CTL_MAP=\"TRUE\" CTL_DRIVER_TYPE=\"0\" CTL_PCOL=\"9999999\"",
               KTest::KsavedAttributes (*d));

    // The copy receives the boot ID, which belongs to the saved attributes, but keeps its initial
    // values for the rest. It therefore names NO_PROCESSOR while its processor link is null: the
    // name is a default and no lookup has taken place.
    KPembraDeviceDefinition copy (&manager);
    d->KcopyDefinition (&copy);
    EXPECT_EQ (0x5021, (int) copy.KgetBootID());
    EXPECT_EQ ("NO_PROCESSOR", copy.KgetProcessorName());
    EXPECT_EQ (0, (int) copy.KgetNumIn());
    EXPECT_EQ (nullptr, copy.KgetProcessor());
}

// A false result does not mean that nothing was loaded. The valid definition ahead of the one
// without an ID stays in the library.
TEST_F (PembraDeviceDefinitionTest, RefusedDefinitionIsLoggedByTheLibrary)
{
    documents.Kset ("Devices_xml", KTest::KmakeDocument ("<DEFINITION ID=\"701500\" NAME=\"OK\" PROCESSOR=\"\"/><DEFINITION NAME=\"NO_ID\"/>"));
    EXPECT_FALSE (library().KloadLibraryXML ("Devices_xml"));
    EXPECT_NE (nullptr, device (701500));
    EXPECT_TRUE (log.Kcontains ("KPembraDeviceDefinitionLibrary->kloadComponentDefinition: Invalid definition detected!! Skipping definition!"));
}

TEST_F (PembraDeviceDefinitionTest, LuaDriverFileInstallsNewAndReloadsHeldDefinitions)
{
    // The second definition stands directly under LIBRARY, outside any DRIVER_DEF, and must be
    // ignored without making the install fail.
    const auto first = writeDriverFile ("Lua_4500001.xml",
        "<LIBRARY>"
        "<DRIVER_DEF ID=\"4500001\"><DEFINITION ID=\"4500001\" NAME=\"LUA_PROJECTOR\" DESC=\"Projector\" BOOT_ID=\"0x4001\""
        " PROCESSOR=\"\" CTL_MAP=\"TRUE\" NUM_IN=\"4\" SCHEDULER=\"TRUE\" IOCARD_1=\"CARD_4_MIC\"/></DRIVER_DEF>"
        "<DEFINITION ID=\"4500009\" NAME=\"NOT_IN_A_DRIVER\"/>"
        "</LIBRARY>");
    // Empties the capture so that the exact list at the end of the test covers just the two
    // installs.
    log.KgetLogFile().deleteFile();

    EXPECT_TRUE (library().KreInstallLuaDriverDeviceXML (first.getFullPathName()));

    // Kept across the second install, to show later that the reload changes this same object and
    // that pointers held elsewhere stay valid.
    auto* installed = device (4500001);
    ASSERT_NE (nullptr, installed);
    EXPECT_EQ ("Projector", installed->KgetDescription());
    EXPECT_TRUE (installed->KhasControlMap());
    EXPECT_TRUE (installed->KisScheduler());
    ASSERT_NE (nullptr, installed->KgetDeviceModel());
    EXPECT_EQ (245010, installed->KgetDeviceModel()->KgetID());
    // A new definition can be found by name as well as by ID, and both lead to the same object.
    EXPECT_EQ (installed, library().KgetDefinitionByName ("LUA_PROJECTOR"));
    EXPECT_EQ (nullptr, device (4500009));

    // The lower-case tags show that element names are matched without regard to case. BOOT_ID,
    // NUM_IN, SCHEDULER and IOCARD_1 are left out so that the checks below can tell a full reset
    // from a merge: NUM_IN goes from 4 back to 0.
    const auto second = writeDriverFile ("Lua_4500001_again.xml",
        "<LIBRARY><driver_def><definition ID=\"4500001\" NAME=\"LUA_PROJECTOR\" DESC=\"Reloaded\" PROCESSOR=\"MODEL_AMP_4120\"/></driver_def></LIBRARY>");
    EXPECT_TRUE (library().KreInstallLuaDriverDeviceXML (second.getFullPathName()));

    // Reloaded in place: every attribute anew, the model link kept (boot ID 0), the processor
    // link set anew to none (the name is no processor).
    EXPECT_EQ (installed, device (4500001));
    EXPECT_EQ ("Reloaded", installed->KgetDescription());
    EXPECT_EQ (0, (int) installed->KgetBootID());
    EXPECT_EQ (0, (int) installed->KgetNumIn());
    EXPECT_FALSE (installed->KisScheduler());
    EXPECT_EQ (juce::StringArray (""), installed->KgetSlotOptions (0, 0).names);
    ASSERT_NE (nullptr, installed->KgetDeviceModel());
    EXPECT_EQ (245010, installed->KgetDeviceModel()->KgetID());
    EXPECT_EQ (nullptr, installed->KgetProcessor());

    // A reload must not list the ID a second time.
    const auto ids = library().KgetDefinitionIDList();
    EXPECT_EQ (1, (int) std::count (ids.begin(), ids.end(), 4500001));
    // One line for two installs: the unknown processor is reported, the missing boot ID is not.
    EXPECT_EQ (juce::StringArray ("KPembraDeviceDefinition->KloadXML: cannot locate Device Processor for device. Processor=MODEL_AMP_4120"),
               log.KgetMessages());
}

// Driver files may change driver definitions but not the built-in devices, so the ID decides
// whether a definition is accepted. The same rule is checked for the file install and for the
// direct reload.
TEST_F (PembraDeviceDefinitionTest, DriverFileCannotReachDevicesOutsideTheDriverIDs)
{
    ASSERT_TRUE (loadDevices());
    auto* held = device (701037);
    ASSERT_NE (nullptr, held);
    // A copy of the text, since comparing the held definition with itself after the calls would
    // prove nothing.
    const auto heldDescription = held->KgetDescription();

    // A held device, a value just below the accepted 4000001 used in a later test, one above the
    // driver IDs, and an accepted ID with its sign turned, which must not pass as 4500001.
    for (const int id : { 701037, 3999999, 6000000, -4500001 })
    {
        SCOPED_TRACE (id);
        // Each pass expects exactly two messages, so those of the previous ID have to go first.
        log.KgetLogFile().deleteFile();
        const auto file = writeDriverFile ("Lua_foreign.xml",
            "<LIBRARY><DRIVER_DEF><DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"PEMBRA_DSP_16\" DESC=\"Replaced\" PROCESSOR=\"\"/>"
            "<DEFINITION ID=\"4500003\" NAME=\"AFTER\" PROCESSOR=\"\"/></DRIVER_DEF></LIBRARY>");

        // This call comes before the direct reload because the expected list below has the
        // messages in that order. The file install names the file, the reload names the ID.
        EXPECT_FALSE (library().KreInstallLuaDriverDeviceXML (file.getFullPathName()));
        EXPECT_FALSE (library().KreloadComponentDefinition (definitionElement ("ID=\"" + juce::String (id) + "\" DESC=\"Replaced\" PROCESSOR=\"\"").get()));

        EXPECT_EQ (held, device (701037));
        EXPECT_EQ (heldDescription, held->KgetDescription());
        // 701037 is held from the device document, so the null check applies to the other three
        // IDs.
        if (id != 701037)
        {
            EXPECT_EQ (nullptr, device (id));
        }
        EXPECT_EQ (nullptr, device (4500003)); // the walk ends at the refused definition
        juce::StringArray expected;
        expected.add ("KPembraDeviceDefinitionLibrary->KreInstallLuaDriverDeviceXML: Cannot obtain proper protocol ID for file : Lua_foreign.xml");
        expected.add ("KPembraDeviceDefinitionLibrary::KreloadComponentDefinition: Cannot obtain proper protocol ID : " + juce::String (id));
        EXPECT_EQ (expected, log.KgetMessages());
    }
}

// The install has no rollback: 4500002, which comes before the definition without an ID, stays
// installed, while 4500003 after it is never reached. A caller that gets false may still find new
// definitions in the library.
TEST_F (PembraDeviceDefinitionTest, LuaDriverDefinitionWithoutIDEndsTheInstall)
{
    const auto file = writeDriverFile ("Lua_4500002.xml",
        "<LIBRARY><DRIVER_DEF>"
        "<DEFINITION ID=\"4500002\" NAME=\"FIRST\" PROCESSOR=\"\"/>"
        "<DEFINITION NAME=\"SECOND\" PROCESSOR=\"\"/>"
        "<DEFINITION ID=\"4500003\" NAME=\"THIRD\" PROCESSOR=\"\"/>"
        "</DRIVER_DEF></LIBRARY>");

    EXPECT_FALSE (library().KreInstallLuaDriverDeviceXML (file.getFullPathName()));
    EXPECT_NE (nullptr, device (4500002));
    EXPECT_EQ (nullptr, device (4500003));
    EXPECT_EQ (juce::StringArray ("KPembraDeviceDefinitionLibrary->KreInstallLuaDriverDeviceXML: Cannot obtain proper protocol ID for file : Lua_4500002.xml"),
               log.KgetMessages());
}

TEST_F (PembraDeviceDefinitionTest, UnusableDriverFilesInstallNothing)
{
    // The definition has an accepted ID, so a refusal below is due to the wrapping around it and
    // not to its content.
    const juce::String definitions = "<LIBRARY><DRIVER_DEF><DEFINITION ID=\"4500004\" NAME=\"X\"/></DRIVER_DEF></LIBRARY>";
    auto unparsable = folder.KgetFolder().getChildFile ("Lua_bad.xml");
    // The elements are left unclosed, so the parser yields no document at all.
    ASSERT_TRUE (unparsable.replaceWithText ("<KELVAN><KELVAN_HEADER XML_TYPE=\"15\"/><LIBRARY><DRIVER_DEF>"));
    auto otherRoot = folder.KgetFolder().getChildFile ("Lua_root.xml");
    ASSERT_TRUE (otherRoot.replaceWithText ("<DRIVERS><KELVAN_HEADER XML_TYPE=\"15\"/>" + definitions + "</DRIVERS>"));
    auto noHeader = folder.KgetFolder().getChildFile ("Lua_noheader.xml");
    ASSERT_TRUE (noHeader.replaceWithText ("<KELVAN>" + definitions + "</KELVAN>"));

    struct Case { juce::File file; const char* name; };
    // Broken XML, a wrong root, a missing header and a wrong type all end in the same message, so
    // the log alone does not tell them apart.
    const Case cases[] = {
        { unparsable, "Lua_bad.xml" },
        { otherRoot, "Lua_root.xml" },
        { noHeader, "Lua_noheader.xml" },
        { writeDriverFile ("Lua_type4.xml", definitions, 4), "Lua_type4.xml" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log.KgetLogFile().deleteFile();
        EXPECT_FALSE (library().KreInstallLuaDriverDeviceXML (c.file.getFullPathName()));
        EXPECT_EQ (juce::StringArray (juce::String ("KPembraDeviceDefinitionLibrary->KinstallLuaDriverDeviceXML: invalid XML Type detected in file:") + c.name),
                   log.KgetMessages());
    }
    // Checked once after the loop, which is enough: had any of the four files been installed, the
    // ID would still be held.
    EXPECT_EQ (nullptr, device (4500004));
}

TEST_F (PembraDeviceDefinitionTest, MissingDriverFilesAreNamedAfterTheLastSeparator)
{
    struct Case { juce::String path; juce::String name; };
    const Case cases[] = {
        { folder.KgetFolder().getChildFile ("Lua_missing.xml").getFullPathName(), "Lua_missing.xml" },
        { folder.KgetFolder().getFullPathName(), folder.KgetFolder().getFileName() }, // a folder
        { "C:\\Users\\me\\LuaDriverCache\\Lua_4500001.xml", "Lua_4500001.xml" },
        { "LuaDriverCache/Lua_4500005.xml", "Lua_4500005.xml" },
        { "", "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        log.KgetLogFile().deleteFile();
        EXPECT_FALSE (library().KreInstallLuaDriverDeviceXML (c.path));
        EXPECT_EQ (juce::StringArray ("KPembraDeviceDefinitionLibrary->KreInstallLuaDriverDeviceXML: Driver file not found. Skipping config file : "
                                      + c.name),
                   log.KgetMessages());
    }
}

// An empty DRIVER_DEF holds nothing to refuse, so the result is true. True therefore does not
// promise that a definition was added.
TEST_F (PembraDeviceDefinitionTest, DriverFileWithoutDefinitionsIsASuccess)
{
    const auto file = writeDriverFile ("Lua_empty.xml", "<LIBRARY><DRIVER_DEF/></LIBRARY>");
    EXPECT_TRUE (library().KreInstallLuaDriverDeviceXML (file.getFullPathName()));
    EXPECT_TRUE (library().KgetDefinitionIDList().isEmpty());
}

TEST_F (PembraDeviceDefinitionTest, ReloadComponentDefinition)
{
    // With no definition held under this ID, the reload call adds one; the same call further down
    // finds it and updates it in place.
    EXPECT_TRUE (library().KreloadComponentDefinition (definitionElement ("ID=\"4000001\" NAME=\"OFFICIAL_DRIVER\" PROCESSOR=\"\"").get()));
    auto* held = device (4000001);
    ASSERT_NE (nullptr, held);
    EXPECT_EQ (held, library().KgetDefinitionByName ("OFFICIAL_DRIVER"));

    EXPECT_TRUE (library().KreloadComponentDefinition (definitionElement ("ID=\"4000001\" NAME=\"OFFICIAL_DRIVER\" DESC=\"Renewed\" NUM_IN=\"2\" PROCESSOR=\"\"").get()));
    EXPECT_EQ (held, device (4000001));
    EXPECT_EQ ("Renewed", held->KgetDescription());
    EXPECT_EQ (2, (int) held->KgetNumIn());

    // A missing ID, ID 0 and a null element are refused without a log line, as the last check
    // shows. An ID outside the driver IDs is refused with a message.
    EXPECT_FALSE (library().KreloadComponentDefinition (definitionElement ("NAME=\"NO_ID\"").get()));
    EXPECT_FALSE (library().KreloadComponentDefinition (definitionElement ("ID=\"0\"").get()));
    EXPECT_FALSE (library().KreloadComponentDefinition (nullptr));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText(); // no duplicate-ID line for an in-place reload
}
