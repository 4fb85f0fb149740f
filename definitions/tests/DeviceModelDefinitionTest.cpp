/*
 * Checks the device model and device processor definitions and the libraries that hold them.
 * Documents are registered under a name, loaded into a library by that name and then looked up by
 * ID, by name or, for models, by boot ID. The boot ID lookup uses a second map beside the
 * library's records, so the tests follow both through loading, duplicates, a refused record and
 * clearing. The log is captured where a clean load must stay silent or a refusal must be reported.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KHardwareDefinitionLibraries.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    // Builds a table for use inside the EXPECT macros. Commas in a braced list would split the
    // macro's arguments, while commas inside a call's parentheses do not.
    KDeviceProcessorDefinition::MemoryTable memory (int a, int b, int c, int d, int e, int f, int g)
    {
        return { a, b, c, d, e, f, g };
    }
}

TEST (DeviceModelDefinition, FixtureModelsLoadWithTheirBootIDs)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanDeviceModelComponentConf_xml", "models.xml");
    KDeviceModelDefinitionLibrary library;
    ASSERT_TRUE (library.KloadLibraryXML ("KelvanDeviceModelComponentConf_xml"));

    // The library hands out its records as the base type, so the cast also proves that it created
    // the model type.
    auto* amp = dynamic_cast<KDeviceModelDefinition*> (library.KgetDefinition (240000));
    ASSERT_NE (nullptr, amp);
    EXPECT_EQ ("Kelvan", amp->KgetManufacturer());
    EXPECT_EQ ("5_4_1", amp->KgetCPUFirmware());
    EXPECT_EQ ("6:7", amp->KgetAnalogFirmware());
    EXPECT_EQ ("7.1", amp->KgetPanelFirmware());
    EXPECT_EQ (0x2020, (int) amp->KgetBootID());
    EXPECT_EQ (300002, amp->KgetProxyObjectID());
    EXPECT_EQ (410001, amp->KgetNetworkViewObjectID());
    EXPECT_EQ (juce::StringArray ("AMP4120", "AMP4120-EU"), amp->KgetTypeNameList());
    // The amplifier lists no board at the first position, and such a gap reads as 0.
    EXPECT_EQ (0, amp->KgetIOBoardDefinitionID (0));

    auto* pembra = library.KgetDefinitionByBootID (0x5021);
    ASSERT_NE (nullptr, pembra);
    EXPECT_EQ (245000, pembra->KgetID());
    EXPECT_EQ (juce::StringArray ("P16", "P16-R"), pembra->KgetTypeNameList()); // T_2 absent
    EXPECT_EQ (600002, pembra->KgetIOBoardDefinitionID (0));
    EXPECT_EQ (600003, pembra->KgetIOBoardDefinitionID (1));
    // Board positions are kept with their gaps: 2 is empty although 22 is filled. Positions
    // outside the list, such as 23 and -1, also give 0, so callers need no range check of their
    // own.
    EXPECT_EQ (0, pembra->KgetIOBoardDefinitionID (2));
    EXPECT_EQ (600142, pembra->KgetIOBoardDefinitionID (22));
    EXPECT_EQ (0, pembra->KgetIOBoardDefinitionID (23));
    EXPECT_EQ (0, pembra->KgetIOBoardDefinitionID (-1));
    EXPECT_EQ ("", pembra->KgetPanelFirmware());
    EXPECT_EQ (0, library.KgetDefinitionByBootID (0x6000)->KgetProxyObjectID());

    // Both lookups give the same object, so the boot map refers to the library's record and not to
    // a copy.
    EXPECT_EQ (amp, library.KgetDefinitionByBootID (0x2020));
    EXPECT_EQ (245010, library.KgetDefinitionByBootID (0x4001)->KgetID());
    EXPECT_EQ (nullptr, library.KgetDefinitionByBootID (0x2021));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST (DeviceModelDefinition, BootIDsAreHexadecimalAndTheFirstModelOfOneWins)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    KTest::KFixtureDocuments documents;
    // Records 1 and 2 have the same boot ID, since "5021" without prefix is hexadecimal too.
    // Records 4 and 5 also collide, because a missing BOOT_ID and one without hex digits both read
    // as 0.
    documents.Kset ("Models_xml", KTest::KmakeDocument (
        "<DEFINITION ID=\"1\" NAME=\"HEX\" BOOT_ID=\"0x5021\"/>"
        "<DEFINITION ID=\"2\" NAME=\"DIGITS\" BOOT_ID=\"5021\"/>"
        "<DEFINITION ID=\"3\" NAME=\"HIGH\" BOOT_ID=\"0xFFFE\"/>"
        "<DEFINITION ID=\"4\" NAME=\"NONE\"/>"
        "<DEFINITION ID=\"5\" NAME=\"ALSO_NONE\" BOOT_ID=\"zz\"/>"));
    KDeviceModelDefinitionLibrary library;
    ASSERT_TRUE (library.KloadLibraryXML ("Models_xml"));

    EXPECT_EQ (1, library.KgetDefinitionByBootID (0x5021)->KgetID());
    ASSERT_NE (nullptr, library.KgetDefinition (2)); // still reachable by ID and name
    EXPECT_EQ (library.KgetDefinition (2), library.KgetDefinitionByName ("DIGITS"));
    // The record that lost the map entry keeps its own boot ID; only the lookup leads to the first
    // one.
    EXPECT_EQ (0x5021, (int) dynamic_cast<KDeviceModelDefinition*> (library.KgetDefinition (2))->KgetBootID());

    // Boot IDs above 0x7fff are keys of the signed 16-bit map.
    ASSERT_NE (nullptr, library.KgetDefinitionByBootID ((juce::int16) 0xFFFE));
    // 0xFFFE is 65534, which as a signed 16-bit number is 65534 - 65536 = -2, so both spellings
    // reach the same key.
    EXPECT_EQ (3, library.KgetDefinitionByBootID (-2)->KgetID());
    // A model without a boot ID is entered under 0, so looking up 0 finds a record instead of
    // nothing.
    EXPECT_EQ (4, library.KgetDefinitionByBootID (0)->KgetID());

    // The messages give the boot ID in decimal: 0x5021 is 20513. Comparing the whole list also
    // proves that only the two duplicates were logged.
    EXPECT_EQ (juce::StringArray ("KDeviceModelDefinitionLibrary::kloadComponentDefinition: try to add in duplicate boot ID=20513",
                                  "KDeviceModelDefinitionLibrary::kloadComponentDefinition: try to add in duplicate boot ID=0"),
               log.KgetMessages());
}

// The second record has no ID and is refused. Loading stops there and reports failure, so the
// valid third record is not added, while the first stays in the library.
TEST (DeviceModelDefinition, RefusedModelIsLoggedAndEndsTheDocument)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    KTest::KFixtureDocuments documents;
    documents.Kset ("Models_xml", KTest::KmakeDocument ("<DEFINITION ID=\"1\" NAME=\"A\" BOOT_ID=\"0x10\"/>"
                                                        "<DEFINITION NAME=\"B\" BOOT_ID=\"0x20\"/>"
                                                        "<DEFINITION ID=\"3\" NAME=\"C\" BOOT_ID=\"0x30\"/>"));
    KDeviceModelDefinitionLibrary library;
    EXPECT_FALSE (library.KloadLibraryXML ("Models_xml"));
    EXPECT_NE (nullptr, library.KgetDefinitionByBootID (0x10));
    EXPECT_EQ (nullptr, library.KgetDefinitionByBootID (0x20));
    EXPECT_EQ (nullptr, library.KgetDefinitionByBootID (0x30));
    EXPECT_TRUE (log.Kcontains ("KDeviceModelDefinitionLibrary->kloadComponentDefinition: Invalid definition detected!! Skipping definition!"));

    // The map has to be emptied together with the records, or the lookup would return a pointer to
    // a record that is gone.
    library.kclearDefinitions(); // the boot map goes with the records
    EXPECT_EQ (nullptr, library.KgetDefinitionByBootID (0x10));
}

TEST (DeviceModelDefinition, ManagerFindsModelsByBootID)
{
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanDeviceModelComponentConf_xml", "models.xml");
    KDefinitionLibraryManager manager;
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_DEVICE_MODEL).KloadLibraryXML ("KelvanDeviceModelComponentConf_xml"));

    auto* model = manager.KgetDeviceModelEntry (0x5021);
    ASSERT_NE (nullptr, model);
    EXPECT_EQ (245000, model->KgetID());
    // The manager's search by ID and its search by boot ID must lead to the same record.
    EXPECT_EQ (model, manager.KgetDefinition (245000));
    EXPECT_EQ (nullptr, manager.KgetDeviceModelEntry (0x1234));

    // Clearing through the manager has to reach the boot map as well, not just the records.
    manager.KclearAllLibraries();
    EXPECT_EQ (nullptr, manager.KgetDeviceModelEntry (0x5021));
}

TEST (DeviceProcessorDefinition, FixtureProcessorsLoad)
{
    KTest::KLogCapture log (K_LOG_DEBUG);
    KTest::KFixtureDocuments documents;
    documents.KsetFromFixture ("KelvanDeviceProcessorConf_xml", "processors.xml");
    KDeviceProcessorDefinitionLibrary library;
    ASSERT_TRUE (library.KloadLibraryXML ("KelvanDeviceProcessorConf_xml"));

    auto* none = dynamic_cast<KDeviceProcessorDefinition*> (library.KgetDefinitionByName ("NO_PROCESSOR"));
    ASSERT_NE (nullptr, none);
    EXPECT_EQ (610000, none->KgetID());
    EXPECT_EQ (0, none->KgetMaxMIPS());
    EXPECT_EQ (memory (0, 0, 0, 0, 0, 0, 0), none->KgetMaxMemory());
    EXPECT_TRUE (none->KgetSampleRates().isEmpty());

    auto* sharc = dynamic_cast<KDeviceProcessorDefinition*> (library.KgetDefinition (610001));
    ASSERT_NE (nullptr, sharc);
    EXPECT_EQ (1, sharc->KgetNumberOfDSPCores()); // absent: one core
    EXPECT_EQ (400, sharc->KgetMaxMIPS());
    // The seven entries keep their positions, zeros included, because a memory size is recognised
    // only by its place in the table.
    EXPECT_EQ (memory (43520, 0, 28000, 0, 0, 0, 8388608), sharc->KgetMaxMemory());
    EXPECT_EQ (64, (int) sharc->KgetMaxAudioIO());
    EXPECT_EQ (32, (int) sharc->KgetMaxNetworkIO());
    EXPECT_EQ (8, (int) sharc->KgetMaxReservedIO());
    EXPECT_EQ (16, (int) sharc->KgetMaxLogicIO());
    EXPECT_EQ (24, (int) sharc->KgetMaxControlIO());
    EXPECT_EQ (4, (int) sharc->KgetMaxTriggerIO());
    // These IDs use the full unsigned 16-bit range. Held in a signed type, 65532 would come out as
    // -4.
    EXPECT_EQ (65532, (int) sharc->KgetHWModuleID());
    EXPECT_EQ (65533, (int) sharc->KgetHWModuleDefinition());
    EXPECT_EQ (65534, (int) sharc->KgetSysModuleID());
    EXPECT_EQ (65535, (int) sharc->KgetSysModuleDefinition());
    EXPECT_EQ (1, (int) sharc->KgetCPUModuleID());
    EXPECT_EQ (2, (int) sharc->KgetCPUModuleDefinition());
    EXPECT_EQ (juce::Array<int> ({ 0, 1 }), sharc->KgetSampleRates());

    auto* dual = dynamic_cast<KDeviceProcessorDefinition*> (library.KgetDefinition (610002));
    ASSERT_NE (nullptr, dual);
    EXPECT_EQ (2, dual->KgetNumberOfDSPCores());
    EXPECT_EQ (juce::Array<int> ({ 0, 1, 2 }), dual->KgetSampleRates());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST (DeviceProcessorDefinition, MemoryAndSampleRateLists)
{
    struct Case { const char* attributes; KDeviceProcessorDefinition::MemoryTable memory; juce::Array<int> rates; };
    // The table always has seven entries: missing ones are 0 and an eighth number is dropped.
    // Empty tokens count, so the leading blank in " 5" puts 0 into the first place and 5 into the
    // second. The rate list has no fixed length and grows with each token, where a text that is no
    // number reads as 0.
    const Case cases[] = {
        { "MAX_MEM=\"1 2 3\"", memory (1, 2, 3, 0, 0, 0, 0), {} },
        { "MAX_MEM=\"1 2 3 4 5 6 7 8\"", memory (1, 2, 3, 4, 5, 6, 7), {} },
        { "MAX_MEM=\" 5\"", memory (0, 5, 0, 0, 0, 0, 0), {} },
        { "SAMPLE_RATES=\"0 1 2\"", memory (0, 0, 0, 0, 0, 0, 0), { 0, 1, 2 } },
        { "SAMPLE_RATES=\"0 1 \"", memory (0, 0, 0, 0, 0, 0, 0), { 0, 1, 0 } }, // a trailing blank adds a 0
        { "SAMPLE_RATES=\"1\tx\"", memory (0, 0, 0, 0, 0, 0, 0), { 1, 0 } },
        { "MAX_AUDIO_IO=\"65537\"", memory (0, 0, 0, 0, 0, 0, 0), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.attributes);
        const auto e = KTest::KparseElement (juce::String ("<DEFINITION ID=\"610009\" ") + c.attributes + "/>");
        // A new definition for each case keeps the lists of the previous one out of the
        // comparison.
        KDeviceProcessorDefinition p;
        ASSERT_EQ (610009, p.KloadXML (e.get()));
        EXPECT_EQ (c.memory, p.KgetMaxMemory());
        EXPECT_EQ (c.rates, p.KgetSampleRates());
    }

    KDeviceProcessorDefinition wrapped;
    // The parsed element is destroyed at the end of this statement, so the checks below also show
    // that the definition keeps its own values.
    wrapped.KloadXML (KTest::KparseElement ("<DEFINITION ID=\"1\" MAX_AUDIO_IO=\"65537\" HW_MOD_ID=\"-1\"/>").get());
    // Only the low 16 bits are kept: 65537 - 65536 = 1, and -1 becomes 65535.
    EXPECT_EQ (1, (int) wrapped.KgetMaxAudioIO());
    EXPECT_EQ (65535, (int) wrapped.KgetHWModuleID());

    // The record base's writing: none of the limits.
    EXPECT_EQ (" ID=\"1\" NAME=\"\" DESC=\"\" CAT1=\"\" CAT2=\"\"", KTest::KsavedAttributes (wrapped));
}
