#include "definitions/KCalvoriaDeviceDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KSmallDefinitions.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "foundation/KLogger.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"

#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    struct Document { const char* resource; KDefinitionLibraryMember library; int id; const char* name; };

    // The compiled-in documents in their load order, each with one definition of its own.
    const Document kDocuments[] = {
        { "KelvanIOConf_xml", K_LIBRARY_IO, 280000, "LOCAL_AUDIO_IO" },
        { "KelvanLinkConf_xml", K_LIBRARY_LINK, 90000, "AUDIO_LINK" },
        { "KelvanDeviceModelComponentConf_xml", K_LIBRARY_DEVICE_MODEL, 240000, "MODEL" },
        { "KelvanDeviceProcessorConf_xml", K_LIBRARY_DEVICE_PROCESSOR, 610000, "NO_PROCESSOR" }, // the device documents name it by default
        { "KelvanIOBoardConf_xml", K_LIBRARY_IO_BOARD, 600000, "CARD_4_MIC" },
        { "KelvanControlComponentConf_xml", K_LIBRARY_CONTROL, 112000, "CONTROL_FADER" },
        { "KelvanContainerConf_xml", K_LIBRARY_CONTAINER, 130001, "PROJECT_CONTAINER" },
        { "KelvanEditorConf_xml", K_LIBRARY_EDITOR, 220000, "PROJECT_EDITOR" },
        { "KelvanMiniPanelConf_xml", K_LIBRARY_MINI_PANEL, 210000, "MINI_PANEL_4B" },
        { "KelvanAWDSPComponentConf_xml", K_LIBRARY_AW_DSP, 2057, "AW_EQ" },
        { "KelvanDSPComponentConf_xml", K_LIBRARY_DSP, 1, "GAIN" },
        { "KelvanCTLComponentConf_xml", K_LIBRARY_CTL, 800000, "LOGIC_AND" },
        { "KelvanSystemComponentConf_xml", K_LIBRARY_SYSTEM_COMPONENT, 70000, "SYSTEM_AUDIO_IN" },
        { "KelvanCalvoriaDeviceComponentConf_xml", K_LIBRARY_CALVORIA_DEVICE, 200000, "CALVORIA_AMP" },
        { "KelvanPembraDeviceComponentConf_xml", K_LIBRARY_PEMBRA_DEVICE, 701037, "PEMBRA_DSP" },
        { "Kelvan3rdPartyDeviceConf_xml", K_LIBRARY_PEMBRA_DEVICE, 900001, "THIRD_PARTY_PROJECTOR" },
        { "Kelvan3rdPartyControlComponentConf_xml", K_LIBRARY_THIRD_PARTY_CONTROL, 115000, "THIRD_PARTY_BUTTON" },
        { "KelvanGenericControlComponentConf_xml", K_LIBRARY_GENERIC_CONTROL, 116000, "GENERIC_BUTTON" },
        { "KelvanGenericProtocolConf_xml", K_LIBRARY_GENERIC_PROTOCOL, 2000000, "PJLINK" },
    };

    std::string documentOf (const Document& d)
    {
        return KTest::KmakeDocument ("<DEFINITION ID=\"" + std::to_string (d.id) + "\" NAME=\"" + d.name + "\"/>");
    }

    // Every member but the Lua driver library, which the lookups never ask.
    constexpr int kNumLookedUpLibraries = K_NUM_DEFINITION_LIBRARIES - 1;

    void addTo (KDefinitionLibraryManager& manager, KDefinitionLibraryMember member, int id, const juce::String& name)
    {
        auto d = std::make_unique<KObjectDefinition>();
        d->KsetID (id);
        d->KsetName (name);
        manager.KgetLibrary (member).kaddDefinition (d.release());
    }

    class DefinitionLibraryManagerTest : public ::testing::Test
    {
    protected:
        void serveAllDocuments()
        {
            for (const auto& d : kDocuments)
                documents.Kset (d.resource, documentOf (d));
        }

        juce::File userFile() const
        {
            return log.KgetAppData().KgetAppDataFolder().getChildFile ("ConfigXML/CustomGenericProtocolConf.xml");
        }

        std::vector<std::string> allResourceNames() const
        {
            std::vector<std::string> names;
            for (const auto& d : kDocuments)
                names.emplace_back (d.resource);
            return names;
        }

        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KFixtureDocuments documents;
        KDefinitionLibraryManager manager;
    };
}

TEST_F (DefinitionLibraryManagerTest, LoadsEveryDocumentInOrderIntoItsLibraryThenTheUserFile)
{
    serveAllDocuments();
    ASSERT_TRUE (userFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (userFile().replaceWithText (KTest::KmakeDocument ("<DEFINITION ID=\"2500001\" NAME=\"MY_PROTOCOL\"/>")));

    EXPECT_TRUE (manager.KloadAllLibraries());
    EXPECT_EQ (allResourceNames(), documents.KgetRequested());

    for (const auto& d : kDocuments)
    {
        SCOPED_TRACE (d.resource);
        auto* definition = manager.KgetLibrary (d.library).KgetDefinition (d.id);
        ASSERT_NE (nullptr, definition);
        EXPECT_EQ (juce::String (d.name), definition->KgetName());
        EXPECT_EQ (definition, manager.KgetDefinition (d.id));
        EXPECT_EQ (definition, manager.KgetDefinitionByName (d.name));
    }

    EXPECT_NE (nullptr, manager.KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KgetDefinition (2500001));
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST_F (DefinitionLibraryManagerTest, MissingUserFileIsNoFailure)
{
    serveAllDocuments();
    EXPECT_TRUE (manager.KloadAllLibraries());
    EXPECT_EQ (juce::StringArray ("KObjectDefinitionLibrary->KloadLibraryConfigFile: Config file not found. Skipping config file : CustomGenericProtocolConf.xml"),
               log.KgetMessages());
}

TEST_F (DefinitionLibraryManagerTest, UserFileOfAnotherTypeFailsAfterEverythingElseLoaded)
{
    serveAllDocuments();
    ASSERT_TRUE (userFile().getParentDirectory().createDirectory());
    ASSERT_TRUE (userFile().replaceWithText ("<KELVAN><KELVAN_HEADER XML_TYPE=\"1\"/><LIBRARY><DEFINITION ID=\"2500001\"/></LIBRARY></KELVAN>"));

    EXPECT_FALSE (manager.KloadAllLibraries());
    EXPECT_EQ (allResourceNames(), documents.KgetRequested());
    for (const auto& d : kDocuments)
        EXPECT_NE (nullptr, manager.KgetLibrary (d.library).KgetDefinition (d.id)) << d.resource;
    EXPECT_EQ (nullptr, manager.KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KgetDefinition (2500001));
}

TEST_F (DefinitionLibraryManagerTest, UserFileThatIsCutOrNestedTooDeepFailsWithNothingOfItRead)
{
    const juce::String protocols = "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><LIBRARY><DEFINITION ID=\"2500001\"/></LIBRARY>";
    for (const auto& text : { protocols + "</KELV", protocols + KTest::KdeeplyNestedElements() })
    {
        SCOPED_TRACE (text.substring (0, 100));
        manager.KclearAllLibraries();
        serveAllDocuments();
        ASSERT_TRUE (userFile().getParentDirectory().createDirectory());
        ASSERT_TRUE (userFile().replaceWithText (text));

        EXPECT_FALSE (manager.KloadAllLibraries());
        EXPECT_EQ (nullptr, manager.KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KgetDefinition (2500001));
    }
}

// The user file is rewritten whole with the protocols held once the user changes one: a file
// that did not load is kept beside it under a name that says so, with one log line, first. A
// whole file loads without a word. Before, the refusal was silent and the next change wrote
// over the protocols that had not loaded.
TEST_F (DefinitionLibraryManagerTest, ARefusedUserFileIsKeptBesideItWithOneLogLine)
{
    struct Case
    {
        const char* what;
        juce::String text;
        const char* keptAs; // null: loads
        bool firstLoaded;
    };
    const Case cases[] = {
        { "another document kind", "<KELVAN><KELVAN_HEADER XML_TYPE=\"1\"/><LIBRARY><DEFINITION ID=\"2500001\" NAME=\"A\"/></LIBRARY></KELVAN>",
          "CustomGenericProtocolConf.xml.refused", false },
        { "cut short", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><LIBRARY><DEFINITION ID=\"2500001\" NAME=\"A\"/></LIB",
          "CustomGenericProtocolConf.xml.refused-2", false },
        { "a protocol that cannot be read", KTest::KmakeDocument ("<DEFINITION ID=\"2500001\" NAME=\"A\"/><DEFINITION ID=\"x\"/>"),
          "CustomGenericProtocolConf.xml.refused-3", true },
        // Read as an empty library, it was written over at the next change of a protocol.
        { "a project under its name", "<KELVAN><KELVAN_HEADER XML_TYPE=\"4\"/><PROJECT DEF_ID=\"130001\" NAME=\"Main hall\"/></KELVAN>",
          "CustomGenericProtocolConf.xml.refused-4", false },
        { "whole", KTest::KmakeDocument ("<DEFINITION ID=\"2500001\" NAME=\"A\"/>"), nullptr, true },
    };

    ASSERT_TRUE (userFile().getParentDirectory().createDirectory());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        manager.KclearAllLibraries();
        serveAllDocuments();
        ASSERT_TRUE (userFile().replaceWithText (c.text, false, false, nullptr));
        const int linesBefore = log.KcountLines ("was refused");

        EXPECT_EQ (c.keptAs == nullptr, manager.KloadAllLibraries());
        EXPECT_EQ (c.firstLoaded, manager.KgetLibrary (K_LIBRARY_GENERIC_PROTOCOL).KgetDefinition (2500001) != nullptr);
        if (c.keptAs == nullptr)
        {
            EXPECT_EQ (linesBefore, log.KcountLines ("was refused"));
            EXPECT_EQ (c.text, userFile().loadFileAsString());
            continue;
        }

        EXPECT_EQ (linesBefore + 1, log.KcountLines ("was refused")) << log.KgetText();
        EXPECT_TRUE (log.Kcontains ("KDefinitionLibraryManager::KloadAllLibraries: The custom protocol file " + userFile().getFullPathName()
                                    + " was refused (")) << log.KgetText();
        EXPECT_TRUE (log.Kcontains (juce::String ("; kept as ") + c.keptAs + ", not every protocol in it is loaded"));
        EXPECT_FALSE (userFile().exists());
        EXPECT_EQ (c.text, userFile().getSiblingFile (c.keptAs).loadFileAsString());
    }
}

TEST_F (DefinitionLibraryManagerTest, FirstFailingDocumentEndsTheSequence)
{
    for (size_t failing = 0; failing < std::size (kDocuments); ++failing)
    {
        SCOPED_TRACE (kDocuments[failing].resource);
        KTest::KLogCapture caseLog (K_LOG_ERROR);
        KDefinitionLibraryManager fresh;
        KTest::KFixtureDocuments served;
        for (size_t i = 0; i < std::size (kDocuments); ++i)
            served.Kset (kDocuments[i].resource,
                         i == failing ? KTest::KmakeDocument ("<DEFINITION NAME=\"NO_ID\"/>") : documentOf (kDocuments[i]));

        EXPECT_FALSE (fresh.KloadAllLibraries());

        const auto names = allResourceNames();
        EXPECT_EQ (std::vector<std::string> (names.begin(), names.begin() + (long) failing + 1), served.KgetRequested());
        for (size_t i = 0; i < std::size (kDocuments); ++i)
        {
            const bool loaded = i < failing;
            EXPECT_EQ (loaded, fresh.KgetLibrary (kDocuments[i].library).KgetDefinition (kDocuments[i].id) != nullptr)
                << kDocuments[i].resource;
        }
    }
}

TEST_F (DefinitionLibraryManagerTest, WithoutDocumentsTheFirstLoadLogsAndStops)
{
    EXPECT_FALSE (manager.KloadAllLibraries());
    EXPECT_EQ (std::vector<std::string> { "KelvanIOConf_xml" }, documents.KgetRequested());
    EXPECT_EQ (juce::StringArray ("KObjectDeifnitionLibrary->KloadLibraryXML: Cannot Parse XML from resource:KelvanIOConf_xml *** Error : not enough input"),
               log.KgetMessages());
}

TEST_F (DefinitionLibraryManagerTest, LookupByIDAsksTheLibrariesInItsOrder)
{
    const KDefinitionLibraryMember order[] = {
        K_LIBRARY_DSP, K_LIBRARY_PEMBRA_DEVICE, K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_SYSTEM_COMPONENT,
        K_LIBRARY_CONTROL, K_LIBRARY_THIRD_PARTY_CONTROL, K_LIBRARY_GENERIC_CONTROL, K_LIBRARY_CONTAINER,
        K_LIBRARY_IO, K_LIBRARY_LINK, K_LIBRARY_EDITOR, K_LIBRARY_MINI_PANEL, K_LIBRARY_DEVICE_MODEL,
        K_LIBRARY_DEVICE_PROCESSOR, K_LIBRARY_CTL, K_LIBRARY_AW_DSP, K_LIBRARY_IO_BOARD, K_LIBRARY_GENERIC_PROTOCOL,
    };
    static_assert (sizeof (order) / sizeof (order[0]) == kNumLookedUpLibraries);

    // ID 1000 + k is held by the k-th library of the order and by every later one; the k-th
    // must answer. The Lua driver library holds all of them and is never asked.
    for (int k = 0; k < kNumLookedUpLibraries; ++k)
    {
        for (int later = k; later < kNumLookedUpLibraries; ++later)
            addTo (manager, order[later], 1000 + k, "ID_" + juce::String (k) + "_IN_" + juce::String (later));
        addTo (manager, K_LIBRARY_LUA_DRIVER, 1000 + k, "LUA_" + juce::String (k));
    }

    for (int k = 0; k < kNumLookedUpLibraries; ++k)
    {
        SCOPED_TRACE (k);
        auto* found = manager.KgetDefinition (1000 + k);
        ASSERT_NE (nullptr, found);
        EXPECT_EQ (manager.KgetLibrary (order[k]).KgetDefinition (1000 + k), found);
    }
}

TEST_F (DefinitionLibraryManagerTest, LookupByNameAsksAWDSPBeforeCTL)
{
    const KDefinitionLibraryMember order[] = {
        K_LIBRARY_DSP, K_LIBRARY_PEMBRA_DEVICE, K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_SYSTEM_COMPONENT,
        K_LIBRARY_CONTROL, K_LIBRARY_THIRD_PARTY_CONTROL, K_LIBRARY_GENERIC_CONTROL, K_LIBRARY_CONTAINER,
        K_LIBRARY_IO, K_LIBRARY_LINK, K_LIBRARY_EDITOR, K_LIBRARY_MINI_PANEL, K_LIBRARY_DEVICE_MODEL,
        K_LIBRARY_DEVICE_PROCESSOR, K_LIBRARY_AW_DSP, K_LIBRARY_CTL, K_LIBRARY_IO_BOARD, K_LIBRARY_GENERIC_PROTOCOL,
    };
    static_assert (sizeof (order) / sizeof (order[0]) == kNumLookedUpLibraries);

    int nextID = 1;
    for (int k = 0; k < kNumLookedUpLibraries; ++k)
    {
        for (int later = k; later < kNumLookedUpLibraries; ++later)
            addTo (manager, order[later], nextID++, "NAME_" + juce::String (k));
        addTo (manager, K_LIBRARY_LUA_DRIVER, nextID++, "NAME_" + juce::String (k));
    }

    for (int k = 0; k < kNumLookedUpLibraries; ++k)
    {
        SCOPED_TRACE (k);
        const auto name = "NAME_" + juce::String (k);
        auto* found = manager.KgetDefinitionByName (name);
        ASSERT_NE (nullptr, found);
        EXPECT_EQ (manager.KgetLibrary (order[k]).KgetDefinitionByName (name), found);
    }
}

TEST_F (DefinitionLibraryManagerTest, NameInTheDSPAndCTLDocumentsIsTheDSPDefinition)
{
    documents.Kset ("KelvanDSPComponentConf_xml", KTest::KmakeDocument ("<DEFINITION ID=\"17\" NAME=\"DELAY\"/>"));
    documents.Kset ("KelvanCTLComponentConf_xml", KTest::KmakeDocument ("<DEFINITION ID=\"800017\" NAME=\"DELAY\"/>"));
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_DSP).KloadLibraryXML ("KelvanDSPComponentConf_xml"));
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_CTL).KloadLibraryXML ("KelvanCTLComponentConf_xml"));

    auto* byName = manager.KgetDefinitionByName ("DELAY");
    ASSERT_NE (nullptr, byName);
    EXPECT_EQ (17, byName->KgetID());
    ASSERT_NE (nullptr, manager.KgetDefinition (800017)); // each found by its own ID
    EXPECT_EQ (800017, manager.KgetDefinition (800017)->KgetID());
}

TEST_F (DefinitionLibraryManagerTest, LuaDriverIsNotFoundButTheDeviceOfItsIDIs)
{
    addTo (manager, K_LIBRARY_LUA_DRIVER, 4500001, "LUA_DRIVER");
    EXPECT_EQ (nullptr, manager.KgetDefinition (4500001));
    EXPECT_EQ (nullptr, manager.KgetDefinitionByName ("LUA_DRIVER"));

    addTo (manager, K_LIBRARY_PEMBRA_DEVICE, 4500001, "LUA_DEVICE");
    auto* found = manager.KgetDefinition (4500001);
    ASSERT_NE (nullptr, found);
    EXPECT_EQ ("LUA_DEVICE", found->KgetName());
}

TEST_F (DefinitionLibraryManagerTest, MissesAreLoggedAsWarnings)
{
    EXPECT_EQ (nullptr, manager.KgetDefinition (9999999));
    EXPECT_EQ (nullptr, manager.KgetDefinitionByName ("NOWHERE"));
    EXPECT_EQ (juce::StringArray ("KDefinitionLibraryManager->KgetDefinition: Definition ID not found: 9999999",
                                  "KDefinitionLibraryManager->KgetDefinition: Definition Name not found: NOWHERE"),
               log.KgetMessages());

    int warnings = 0;
    for (const auto& line : juce::StringArray::fromLines (log.KgetText()))
        warnings += line.contains (" *WARNING* ") ? 1 : 0;
    EXPECT_EQ (2, warnings);
}

TEST_F (DefinitionLibraryManagerTest, IDListOfAKindIndex)
{
    const KDefinitionLibraryMember byKindIndex[] = {
        K_LIBRARY_IO, K_LIBRARY_LINK, K_LIBRARY_DEVICE_MODEL, K_LIBRARY_DEVICE_PROCESSOR, K_LIBRARY_IO_BOARD,
        K_LIBRARY_CONTROL, K_LIBRARY_CONTAINER, K_LIBRARY_EDITOR, K_LIBRARY_MINI_PANEL, K_LIBRARY_DSP,
        K_LIBRARY_CTL, K_LIBRARY_SYSTEM_COMPONENT, K_LIBRARY_CALVORIA_DEVICE, K_LIBRARY_PEMBRA_DEVICE,
        K_LIBRARY_THIRD_PARTY_CONTROL, K_LIBRARY_GENERIC_CONTROL, K_LIBRARY_GENERIC_PROTOCOL, K_LIBRARY_AW_DSP,
    };

    for (int member = 0; member < K_NUM_DEFINITION_LIBRARIES; ++member)
    {
        addTo (manager, (KDefinitionLibraryMember) member, 100 + member, "M" + juce::String (member));
        addTo (manager, (KDefinitionLibraryMember) member, 201 + member, "N" + juce::String (member)); // same slot chain as 100 + member
    }

    for (int index = 0; index < (int) std::size (byKindIndex); ++index)
    {
        SCOPED_TRACE (index);
        const int member = byKindIndex[index];
        EXPECT_EQ (juce::Array<int> ({ 201 + member, 100 + member }), manager.KgetDefinitionIDList (index));
    }

    EXPECT_TRUE (manager.KgetDefinitionIDList (18).isEmpty());
    EXPECT_TRUE (manager.KgetDefinitionIDList (-1).isEmpty());
}

TEST_F (DefinitionLibraryManagerTest, ThirdPartyAndGenericControlsLiveInTheirOwnControlLibraries)
{
    documents.KsetFromFixture ("KelvanControlComponentConf_xml", "control.xml");
    documents.Kset ("Kelvan3rdPartyControlComponentConf_xml",
                    KTest::KmakeDocument ("<DEFINITION ID=\"115000\" NAME=\"THIRD_PARTY_BUTTON\" TEMPLATE=\"TPButton_xml\" PEMBRA_ONLY=\"TRUE\"/>"));
    documents.Kset ("KelvanGenericControlComponentConf_xml",
                    KTest::KmakeDocument ("<DEFINITION ID=\"116000\" NAME=\"GENERIC_BUTTON\" TEMPLATE=\"GenButton_xml\" PEMBRA_ONLY=\"TRUE\"/>"));
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_CONTROL).KloadLibraryXML ("KelvanControlComponentConf_xml"));
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_THIRD_PARTY_CONTROL).KloadLibraryXML ("Kelvan3rdPartyControlComponentConf_xml"));
    ASSERT_TRUE (manager.KgetLibrary (K_LIBRARY_GENERIC_CONTROL).KloadLibraryXML ("KelvanGenericControlComponentConf_xml"));

    struct Case { int id; KDefinitionLibraryMember library; const char* templateName; };
    const Case cases[] = {
        { 112001, K_LIBRARY_CONTROL, "MeterTemplate_xml" },
        { 115000, K_LIBRARY_THIRD_PARTY_CONTROL, "TPButton_xml" },
        { 116000, K_LIBRARY_GENERIC_CONTROL, "GenButton_xml" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* control = dynamic_cast<KControlDefinition*> (manager.KgetDefinition (c.id));
        ASSERT_NE (nullptr, control);
        EXPECT_EQ (control, manager.KgetLibrary (c.library).KgetDefinition (c.id));
        EXPECT_EQ (juce::String (c.templateName), control->KgetTemplate());
        EXPECT_TRUE (control->KisPembraOnly());
    }
}

TEST_F (DefinitionLibraryManagerTest, ClearEmptiesEveryLibrary)
{
    serveAllDocuments();
    ASSERT_TRUE (manager.KloadAllLibraries());
    addTo (manager, K_LIBRARY_LUA_DRIVER, 4000001, "LUA");

    manager.KclearAllLibraries();
    for (int member = 0; member < K_NUM_DEFINITION_LIBRARIES; ++member)
        EXPECT_TRUE (manager.KgetLibrary ((KDefinitionLibraryMember) member).KgetDefinitionIDList().isEmpty()) << member;
    EXPECT_EQ (nullptr, manager.KgetDefinition (280000));
}

TEST_F (DefinitionLibraryManagerTest, DevicesLinkToTheHardwareLoadedBeforeThem)
{
    serveAllDocuments();
    documents.KsetFromFixture ("KelvanDeviceModelComponentConf_xml", "models.xml");
    documents.KsetFromFixture ("KelvanDeviceProcessorConf_xml", "processors.xml");
    documents.KsetFromFixture ("KelvanIOBoardConf_xml", "ioboards.xml");
    documents.KsetFromFixture ("KelvanCalvoriaDeviceComponentConf_xml", "calvoria.xml");
    documents.KsetFromFixture ("KelvanPembraDeviceComponentConf_xml", "pembra.xml");
    ASSERT_TRUE (manager.KloadAllLibraries());

    auto* pembra = dynamic_cast<KPembraDeviceDefinition*> (manager.KgetDefinition (701037));
    ASSERT_NE (nullptr, pembra);
    EXPECT_EQ (manager.KgetDeviceModelEntry (0x5021), pembra->KgetDeviceModel());
    EXPECT_EQ (manager.KgetDefinitionByName ("SHARC_21489"), pembra->KgetProcessor());
    EXPECT_EQ ("4 Mic/Line Inputs", pembra->KgetSlotOptions (7, 2).descriptions[1]);
    EXPECT_NE (nullptr, dynamic_cast<KIOBoardDefinition*> (manager.KgetDefinition (600002)));

    auto* calvoria = dynamic_cast<KCalvoriaDeviceDefinition*> (manager.KgetDefinitionByName ("CALVORIA_DSP_8"));
    ASSERT_NE (nullptr, calvoria);
    EXPECT_EQ (manager.KgetDefinition (240000), calvoria->KgetDeviceModel());

    // The third-party device document loads into the same library.
    EXPECT_NE (nullptr, dynamic_cast<KPembraDeviceDefinition*> (manager.KgetDefinition (900001)));
}

TEST (DefinitionLibraryManager, OneProcessWideInstance)
{
    EXPECT_EQ (&KDefinitionLibraryManager::KgetInstance(), &KDefinitionLibraryManager::KgetInstance());
}
