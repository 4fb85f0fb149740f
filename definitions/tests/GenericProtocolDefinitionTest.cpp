/*
 * Checks the definitions of generic protocols and their library: loading, copying, parameter
 * mapping, unique names, and writing the user's own protocols to a file or a stream. The fixture
 * loads one compiled-in protocol and two custom ones into a manager's library, and the tests work
 * through either the library or the manager, which share the same records. Loading a custom
 * protocol raises a static high-water mark for custom IDs, so the fixture resets it around each
 * test. Since many checks compare the complete list of log messages, the log file is deleted after
 * set-up steps and between cases.
 */
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "definitions/KGenericProtocolDefinitionLibrary.h"
#include "definitions/tests/KDefinitionTestSupport.h"
#include "definitions/tests/KFixtureDocuments.h"
#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericValueTable.h"

#include <gtest/gtest.h>

namespace
{
    // A compiled-in protocol and two of the user's, with texts that need escaping, both
    // parameter lists, a value table and messages that name tables.
    const char* const protocolCompiledIn =
        "<DEFINITION ID=\"2000001\" NAME=\"PJLINK\" DESC=\"Projector link\" CAT1=\"PROJECTOR\" CAT2=\"LAN\" MANUFACTURER=\"Generic\""
        " REMOTE_PORT=\"4352\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d\">"
        "<MSG ID=\"1\" NAME=\"Power on\" DESC=\"\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"25\"></FIELD></MSG>"
        "</DEFINITION>";

    // The mapping test relies on these messages: 1 names table 1, 3 names table 2, 2 names none,
    // and 4 names table 9, which is not defined here. This protocol also has the higher custom ID
    // but is loaded before the other one, so output in ID order can be told from output in load
    // order.
    const char* const protocolCustomA =
        "<DEFINITION ID=\"2500002\" NAME=\"Matrix &amp; scaler\" DESC=\"Scaler &quot;8x8&quot; &lt;RS232&gt;\" CAT1=\"Custom Defined\""
        " CAT2=\"Others\" MANUFACTURER=\"User Defined\" OEM=\"\" REGION=\"EU\" CUSTOM=\"TRUE\""
        " REMOTE_PORT=\"5000\" TRANSPORT=\"0\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"2\" STOP_BYTES=\"0d 0a\">"
        "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Command\" DEFAULT=\"VOL\"></KEY_PARAM_ID>"
        "<DEVICE_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"3\" NAME=\"Unit\" DEFAULT=\"7\"></DEVICE_PARAM_ID>"
        "<VALUE_TABLE TABLE_ID=\"1\" NUM_DECIMAL=\"1\"><ENTRY DSP=\"0\" UI=\"-800\" DS=\"-80.0\"></ENTRY><ENTRY DSP=\"1\" UI=\"0\" DS=\"0.0\"></ENTRY></VALUE_TABLE>"
        "<VALUE_TABLE TABLE_ID=\"2\" NUM_DECIMAL=\"0\"><ENTRY DSP=\"0\" UI=\"0\" DS=\"Off\"></ENTRY><ENTRY DSP=\"1\" UI=\"1\" DS=\"On\"></ENTRY></VALUE_TABLE>"
        "<MSG ID=\"1\" NAME=\"Set gain\" DESC=\"\" LOOKUP_TABLE=\"1\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"02\"></FIELD></MSG>"
        "<MSG ID=\"2\" NAME=\"No table\" DESC=\"\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"03\"></FIELD></MSG>"
        "<MSG ID=\"3\" NAME=\"Mute\" DESC=\"\" LOOKUP_TABLE=\"2\" IN_OUT=\"0\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"04\"></FIELD></MSG>"
        "<MSG ID=\"4\" NAME=\"Unknown table\" DESC=\"\" LOOKUP_TABLE=\"9\" IN_OUT=\"1\"><FIELD ID=\"0\" WIDTH=\"1\" FIELD_D_TYPE=\"0\" DEFINED_V=\"05\"></FIELD></MSG>"
        "</DEFINITION>";

    // It has no categories, parameters, tables or messages, so the saved file also covers a
    // protocol whose optional parts are absent.
    const char* const protocolCustomB =
        "<DEFINITION ID=\"2500001\" NAME=\"Amplifier\" DESC=\"UDP amplifier\" MANUFACTURER=\"User Defined\" CUSTOM=\"TRUE\""
        " REMOTE_PORT=\"7000\" TRANSPORT=\"1\" LOCAL_UDP_PORT=\"7001\" UDP_SERVER_PORT=\"7002\" NEED_UDP_SERVER=\"TRUE\" FRAME_TYPE=\"4\">"
        "</DEFINITION>";

    // The log is declared first and so is constructed first and destroyed last. It covers
    // everything the documents and the manager do, including their destruction.
    class GenericProtocolDefinitionTest : public ::testing::Test
    {
    protected:
        // The mark is static and outlives the fixture. Resetting it here and in the destructor
        // keeps a value from another test out and leaves none behind.
        GenericProtocolDefinitionTest() { KGenericProtocolDefinition::KresetCustomIDHighWaterForTests(); }
        ~GenericProtocolDefinitionTest() override { KGenericProtocolDefinition::KresetCustomIDHighWaterForTests(); }

        KGenericProtocolDefinitionLibrary& library() { return manager.KgetGenericProtocolLibrary(); }

        /** The library filled with the compiled-in protocol and the user's two. */
        void loadProtocols()
        {
            // The std::string is needed because two character pointers cannot be added. An ASSERT
            // in this helper leaves only the helper, not the test that called it.
            documents.Kset ("Protocols_xml", KTest::KmakeDocument (std::string (protocolCompiledIn) + protocolCustomA + protocolCustomB));
            ASSERT_TRUE (library().KloadLibraryXML ("Protocols_xml"));
            // Lines logged while loading are dropped here, so a test that checks the messages sees
            // only those of its own steps.
            log.KgetLogFile().deleteFile();
        }

        // Gives null for an unknown ID and for a record of another type.
        KGenericProtocolDefinition* protocol (int id)
        {
            return dynamic_cast<KGenericProtocolDefinition*> (library().KgetDefinition (id));
        }

        // The path lies in the app data folder that belongs to the log capture, so the file
        // written here is separate from the one of a real installation.
        juce::File userFile() const
        {
            return log.KgetAppData().KgetAppDataFolder().getChildFile ("ConfigXML/CustomGenericProtocolConf.xml");
        }

        KTest::KLogCapture log { K_LOG_DEBUG };
        KTest::KFixtureDocuments documents;
        KDefinitionLibraryManager manager;
    };

    // A result of 0 from loading would mean a refused element. Loading has a side effect that the
    // tests use: a custom protocol raises the ID mark. The element is gone once this returns, so
    // the definition must hold all it needs itself.
    std::unique_ptr<KGenericProtocolDefinition> protocolFrom (const char* text)
    {
        auto definition = std::make_unique<KGenericProtocolDefinition>();
        const auto element = KTest::KparseElement (text);
        EXPECT_NE (0, definition->KloadXML (element.get()));
        return definition;
    }

    // Only ID and name are set, which is enough for the name registry. Nothing is loaded, so the
    // custom flag and the ID mark are not touched by reading an element.
    std::unique_ptr<KGenericProtocolDefinition> protocolNamed (int id, const juce::String& name)
    {
        auto definition = std::make_unique<KGenericProtocolDefinition>();
        definition->KsetID (id);
        definition->KsetName (name);
        return definition;
    }
}

TEST_F (GenericProtocolDefinitionTest, ReadsCustomFlagAndDescription)
{
    const auto custom = protocolFrom (protocolCustomA);
    EXPECT_TRUE (custom->KisCustom());
    EXPECT_EQ ("User Defined", custom->KgetManufacturer());
    EXPECT_EQ (5000, custom->KgetProtocolDescription().KgetRemotePort());
    EXPECT_EQ (1u, custom->KgetProtocolDescription().KgetDeviceParameterList().size());

    // Both lists start with an old entry, so the call must empty them before it fills them.
    juce::Array<int> ids { 99 };
    juce::StringArray names { "stale" };
    custom->KgetMessageLists (ids, names);
    EXPECT_EQ (juce::Array<int> ({ 1, 2, 3, 4 }), ids);
    EXPECT_EQ (juce::StringArray ({ "Set gain", "No table", "Mute", "Unknown table" }), names);
    ASSERT_NE (nullptr, custom->KgetMessage (3));
    EXPECT_EQ ("Mute", custom->KgetMessage (3)->KgetName());
    EXPECT_EQ (nullptr, custom->KgetMessage (5));

    // "true" in small letters is no flag; a protocol without ID is refused before its
    // description is read.
    const auto compiledIn = protocolFrom ("<DEFINITION ID=\"2000002\" CUSTOM=\"true\"/>");
    EXPECT_FALSE (compiledIn->KisCustom());
    KGenericProtocolDefinition refused;
    EXPECT_EQ (0, refused.KloadXML (KTest::KparseElement ("<DEFINITION NAME=\"X\" REMOTE_PORT=\"9\"/>").get()));
    // The refused element names port 9; a 0 here shows that the description was not read.
    EXPECT_EQ (0, refused.KgetProtocolDescription().KgetRemotePort());
}

TEST_F (GenericProtocolDefinitionTest, OnlyCustomProtocolsRaiseTheMarkAndOnlyUpwards)
{
    struct Case { const char* element; int markAfter; };
    // The rows build on each other, because the mark carries over from one to the next. 2700000
    // does not raise it without the custom flag, 2600000 does, and the later 2550000 must not
    // lower it again.
    const Case cases[] = {
        { "<DEFINITION ID=\"2000038\"/>", 2500000 },
        { "<DEFINITION ID=\"2700000\"/>", 2500000 },                 // compiled-in, higher
        { "<DEFINITION ID=\"2400000\" CUSTOM=\"TRUE\"/>", 2500000 },  // custom, lower
        { "<DEFINITION ID=\"2600000\" CUSTOM=\"TRUE\"/>", 2600000 },
        { "<DEFINITION ID=\"2550000\" CUSTOM=\"TRUE\"/>", 2600000 },
    };

    EXPECT_EQ (KGenericProtocolDefinition::kInitialCustomIDHighWater, KGenericProtocolDefinition::KgetCustomIDHighWater());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        // The returned definition is destroyed at once, but the mark it raised remains, since it
        // belongs to the class and not to an object.
        protocolFrom (c.element);
        EXPECT_EQ (c.markAfter, KGenericProtocolDefinition::KgetCustomIDHighWater());
    }

    // The call returns the mark that holds afterwards, not its argument: 2500001 is below 2600000
    // and changes nothing, while 2600001 becomes the new mark.
    EXPECT_EQ (2600000, KGenericProtocolDefinition::KraiseCustomIDHighWater (2500001));
    EXPECT_EQ (2600001, KGenericProtocolDefinition::KraiseCustomIDHighWater (2600001));
}

TEST_F (GenericProtocolDefinitionTest, CopyTakesDescriptionAndCustomFlag)
{
    const auto compiledIn = protocolFrom (protocolCompiledIn);
    const auto custom = protocolFrom (protocolCustomA);

    // A copy of a compiled-in protocol stays non-custom until its caller sets the flag.
    auto copy = protocolNamed (2500003, "Copy");
    // The flag is set first so that the false seen below can only come from the copy overwriting
    // it.
    copy->KsetCustom (true);
    compiledIn->KcopyDefinition (copy.get());
    EXPECT_FALSE (copy->KisCustom());
    // The ID is overwritten too: 2500003 becomes 2000001. Whoever makes a new protocol from a copy
    // has to set the ID again afterwards, along with the flag.
    EXPECT_EQ (2000001, copy->KgetID());
    EXPECT_EQ ("Generic", copy->KgetManufacturer());
    EXPECT_EQ (4352, copy->KgetProtocolDescription().KgetRemotePort());

    custom->KcopyDefinition (copy.get());
    EXPECT_TRUE (copy->KisCustom());
    // Comparing the saved texts covers every attribute that is written without naming each one.
    EXPECT_EQ (KTest::KsavedAttributes (*custom), KTest::KsavedAttributes (*copy));

    // Into a definition of another kind only the manufacturer layer goes.
    KManufacturerDefinition other;
    custom->KcopyDefinition (&other);
    EXPECT_EQ ("User Defined", other.KgetManufacturer());
}

TEST_F (GenericProtocolDefinitionTest, ParameterMappingTriesWriteReadWriteReplyReadReply)
{
    const auto custom = protocolFrom (protocolCustomA);
    // The mapping is compared by address, so it must return the protocol's own table and not a
    // copy. The pointers are valid only while the protocol exists.
    const auto* table1 = custom->KgetProtocolDescription().KgetValueTable (1);
    const auto* table2 = custom->KgetProtocolDescription().KgetValueTable (2);
    // Without these checks a missing table would be null and could match a mapping that found
    // nothing.
    ASSERT_NE (nullptr, table1);
    ASSERT_NE (nullptr, table2);

    // Messages: 1 names table 1, 2 none, 3 table 2, 4 a table the protocol lacks.
    struct Case { int write, writeReply, read, readReply; const KGenericValueTable* expected; };
    // The fields stand in the order of the call's arguments, which is not the order of the search.
    // In the second row message 0 does not exist, so the read message 3 gives table 2; a search in
    // argument order would meet write reply 1 first and give table 1. In the fifth row neither
    // message 2 nor message 4 leads to a table, so the result is null.
    const Case cases[] = {
        { 3, 1, 0, 0, table2 },
        { 0, 1, 3, 0, table2 },   // the read message before the write reply
        { 2, 1, 4, 0, table1 },   // no table, a missing table, then the write reply
        { 99, 0, 0, 3, table2 },  // an unknown message is passed over
        { 2, 4, 2, 4, nullptr },
        { 0, 0, 0, 0, nullptr },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.write) + " " + juce::String (c.writeReply) + " " + juce::String (c.read) + " " + juce::String (c.readReply));
        EXPECT_EQ (c.expected, custom->KfindParameterMapping (c.write, c.writeReply, c.read, c.readReply));
    }
}

TEST_F (GenericProtocolDefinitionTest, FillsGenericIdentifierFromTheParameterDefaults)
{
    const auto custom = protocolFrom (protocolCustomA);
    KDSPGenericParameterID id;
    custom->KfillParameterID (&id);

    juce::String command;
    // The key parameter at index 0 has the default "VOL", which is stored as text.
    EXPECT_TRUE (id.KgetString (0, command));
    EXPECT_EQ ("VOL", command);
    juce::uint16 unit = 0;
    // The qualified name calls the base class's reader, which gives the device parameter. Index 0
    // means Unit with its default 7 there, but Command in the key parameters above.
    EXPECT_TRUE (id.KDeviceGenericParameterID::KgetUInt16 (0, unit));
    EXPECT_EQ (7, (int) unit);
    // A null target must be accepted without effect.
    custom->KfillParameterID (nullptr);
}

TEST_F (GenericProtocolDefinitionTest, NameRegistryFollowsTheLibrary)
{
    // The pointer is released because the library takes over the definition.
    library().kaddDefinition (protocolNamed (2500001, "Matrix").release());
    // The registry ignores case, so "MATRIX" counts as taken by "Matrix". A taken name gets a
    // number appended, and a free one comes back unchanged.
    EXPECT_TRUE (library().KhasName ("MATRIX"));
    EXPECT_EQ ("Matrix-1", library().KgetUniqueName ("Matrix"));
    EXPECT_EQ ("Free", library().KgetUniqueName ("Free"));

    // A second protocol of the same name is still added; the registry logs the name.
    library().kaddDefinition (protocolNamed (2500002, "matrix").release());
    EXPECT_NE (nullptr, library().KgetDefinition (2500002));
    EXPECT_TRUE (log.Kcontains ("KUniqueName::KaddName: Duplicate name already exists Name=\"matrix\""));

    // A protocol refused for its ID leaves its name free.
    log.KgetLogFile().deleteFile();
    // The ID 2500001 is still held by "Matrix", which is why this one is refused. Registering the
    // name before the ID is accepted would block it for good.
    auto refused = protocolNamed (2500001, "Refused");
    library().kaddDefinition (refused.release());
    EXPECT_FALSE (library().KhasName ("Refused"));

    // The registry held the name once, for the first protocol, so removing that one frees it even
    // though 2500002 is still in the library under "matrix". Removing the same ID again reports
    // false.
    EXPECT_TRUE (manager.KremoveDefinitionByID (2500001));
    EXPECT_FALSE (manager.KhasName ("Matrix"));
    EXPECT_FALSE (manager.KremoveDefinitionByID (2500001));

    library().kaddDefinition (protocolNamed (2500003, "Scaler").release());
    // Clearing must empty the name registry too, or the names of deleted protocols would stay
    // taken.
    library().kclearDefinitions();
    EXPECT_FALSE (library().KhasName ("Scaler"));
    EXPECT_TRUE (library().KgetDefinitionIDList().isEmpty());
}

TEST_F (GenericProtocolDefinitionTest, ManagerForwardsToTheProtocolLibrary)
{
    loadProtocols();
    EXPECT_TRUE (manager.KhasDefinitionName ("PJLINK"));
    EXPECT_TRUE (manager.KhasName ("Amplifier"));
    EXPECT_EQ ("Amplifier-1", manager.KgetUniqueName ("Amplifier"));
    EXPECT_EQ (3, manager.KgetDefinitionDescriptionList().size());

    // Replacing keeps the registry in step; a name held by another protocol is refused.
    auto clash = protocolNamed (2500001, "PJLINK");
    // The clash passes get() and stays owned by the test, since a refused replacement does not
    // take the definition. The accepted one below is released to the library.
    EXPECT_FALSE (manager.KreplaceDefinition (2500001, clash.get()));
    EXPECT_TRUE (manager.KreplaceDefinition (2500001, protocolNamed (2500001, "Power amplifier").release()));
    // A successful replacement frees the old name and registers the new one in the same step.
    EXPECT_FALSE (manager.KhasName ("Amplifier"));
    EXPECT_TRUE (manager.KhasName ("Power amplifier"));
    EXPECT_EQ (juce::String ("Power amplifier"), manager.KgetDefinition (2500001)->KgetName());
}

TEST_F (GenericProtocolDefinitionTest, UserFileHoldsOnlyCustomProtocols)
{
    loadProtocols();
    ASSERT_TRUE (manager.KupdateCustomGenericProtocolXML());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    const auto written = userFile().loadFileAsString();
    EXPECT_EQ (KTest::KreadGolden ("CustomGenericProtocolConf.xml"), written);
    // No temporary file may remain beside the target after a successful save.
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (userFile().getParentDirectory()));

    juce::String diagnostics;
    // Only a result of malformed fails the test; any other result passes.
    EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (userFile(), diagnostics)) << diagnostics;

    // Read back at start-up: the custom protocols only, custom again, the mark raised.
    KGenericProtocolDefinition::KresetCustomIDHighWaterForTests();
    KDefinitionLibraryManager fresh;
    ASSERT_TRUE (fresh.KgetGenericProtocolLibrary().KloadLibraryConfigFile (KGenericProtocolDefinitionLibrary::kCustomProtocolFileName));
    // The IDs come back in ascending order although 2500002 was loaded first, and the compiled-in
    // 2000001 is absent.
    EXPECT_EQ (juce::Array<int> ({ 2500001, 2500002 }), fresh.KgetGenericProtocolLibrary().KgetDefinitionIDList());
    const auto* reread = dynamic_cast<const KGenericProtocolDefinition*> (fresh.KgetGenericProtocolLibrary().KgetDefinition (2500002));
    ASSERT_NE (nullptr, reread);
    EXPECT_TRUE (reread->KisCustom());
    EXPECT_EQ (KTest::KsavedAttributes (*protocol (2500002)), KTest::KsavedAttributes (*reread));
    // The mark was reset before reading, so this value can only come from the two protocols in the
    // file, of which 2500002 is the higher.
    EXPECT_EQ (2500002, KGenericProtocolDefinition::KgetCustomIDHighWater());
}

TEST_F (GenericProtocolDefinitionTest, UserFileWithoutCustomProtocolsHoldsAnEmptyLibrary)
{
    // With only a compiled-in protocol loaded, the save must still succeed and write a file with
    // an empty library, so that protocols deleted by the user do not come back from an older file.
    documents.Kset ("Protocols_xml", KTest::KmakeDocument (protocolCompiledIn));
    ASSERT_TRUE (library().KloadLibraryXML ("Protocols_xml"));

    ASSERT_TRUE (library().KupdateCustomGenericProtocolXML());
    EXPECT_EQ (KTest::KreadGolden ("CustomGenericProtocolConfEmpty.xml"), userFile().loadFileAsString());
}

TEST_F (GenericProtocolDefinitionTest, FailedSaveNamesItsStepAndKeepsTheFile)
{
    loadProtocols();
    const auto configFolder = userFile().getParentDirectory();

    // The folder is a file: no temporary file can be made.
    ASSERT_TRUE (configFolder.replaceWithText ("not a folder"));
    EXPECT_FALSE (library().KupdateCustomGenericProtocolXML());
    EXPECT_EQ (juce::StringArray ("KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error creating temp file"),
               log.KgetMessages());
    // The obstacle is removed so that the next step can create a real folder at this path.
    ASSERT_TRUE (configFolder.deleteFile());

    // The target is a folder with content: the temporary file cannot take its place.
    log.KgetLogFile().deleteFile();
    // Creating the child also creates its parent folders, which puts a folder where the user file
    // belongs. Its content keeps it from being replaced.
    ASSERT_TRUE (userFile().getChildFile ("keep.txt").create().wasOk());
    EXPECT_FALSE (library().KupdateCustomGenericProtocolXML());
    EXPECT_EQ (juce::StringArray ("KGenericProtocolDefinitionLibrary::KupdateCustomGenericProtocolXML: Error copying temp file"),
               log.KgetMessages());
    // A failed save must leave what was at the target alone and still delete its own temporary
    // file.
    EXPECT_TRUE (userFile().getChildFile ("keep.txt").existsAsFile());
    EXPECT_EQ (juce::StringArray(), KTest::KleftTemporaryFiles (userFile().getParentDirectory()));
}

TEST_F (GenericProtocolDefinitionTest, ExportedPiecesMakeTheSameFile)
{
    loadProtocols();
    const auto golden = KTest::KreadGolden ("CustomGenericProtocolConf.xml");

    // The pieces have to be written as header, protocols in ID order, then footer to match the
    // saved file. The && chain stops at the first piece that fails, so nothing is written after
    // it.
    const auto exportAll = [this] (juce::OutputStream& stream)
    {
        return library().KexportGenericProtocolXMLHeader (&stream)
            && library().KexportGenericProtocolXML (&stream, 2500001)
            && library().KexportGenericProtocolXML (&stream, 2500002)
            && library().KexportGenericProtocolXMLFooter (&stream);
    };

    juce::MemoryOutputStream out;
    ASSERT_TRUE (exportAll (out));
    EXPECT_EQ (golden, out.toString());

    // Every failed write fails its piece; the stream stays the caller's, so the failing
    // stream on the stack is used (and destroyed) normally afterwards.
    KTest::KexpectEveryFailedWriteFails (golden, exportAll);
}

TEST_F (GenericProtocolDefinitionTest, ExportFailuresAreLoggedPerPiece)
{
    loadProtocols();
    // The header and one protocol are written in full first to learn their sizes. One byte less
    // than that lets all but the end through, so the failure falls on the last write of the piece.
    juce::MemoryOutputStream header;
    ASSERT_TRUE (library().KexportGenericProtocolXMLHeader (&header));
    juce::MemoryOutputStream definition;
    ASSERT_TRUE (library().KexportGenericProtocolXML (&definition, 2000001)); // compiled-in ones too

    struct Case { size_t allowance; int piece; const char* line; };
    // The piece is 0 for the header, 1 for the protocol and 2 for the footer. The footer has two
    // messages for its two steps: with 0 bytes the end tag fails, and with 12 bytes the end tag
    // passes and the rest fails.
    const Case cases[] = {
        { 0, 0, "KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLHeader: Error writing header" },
        { header.getDataSize() - 1, 0, "KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLHeader: Error writing header" },
        { definition.getDataSize() - 1, 1, "KGenericProtocolDefinitionLibrary::KexportGenericProtocolXML: Error writing protocol XML" },
        { 0, 2, "KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLFooter: Error writing end tag" },
        { 12, 2, "KGenericProtocolDefinitionLibrary::KexportGenericProtocolXMLFooter: Error writing footer" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.line);
        // Deleting the log for each case lets the check below demand exactly one line.
        log.KgetLogFile().deleteFile();
        KTest::KFailingOutputStream stream (c.allowance);
        const bool written = c.piece == 0 ? library().KexportGenericProtocolXMLHeader (&stream)
                           : c.piece == 1 ? library().KexportGenericProtocolXML (&stream, 2000001)
                                          : library().KexportGenericProtocolXMLFooter (&stream);
        EXPECT_FALSE (written);
        EXPECT_EQ (juce::StringArray (c.line), log.KgetMessages());
    }

    // Nothing to write to, or nothing to write: false without a line.
    log.KgetLogFile().deleteFile();
    juce::MemoryOutputStream out;
    // No protocol has the ID 2000099, so this must fail before anything reaches the stream, as the
    // size check below confirms.
    EXPECT_FALSE (library().KexportGenericProtocolXML (&out, 2000099));
    EXPECT_FALSE (library().KexportGenericProtocolXMLHeader (nullptr));
    EXPECT_FALSE (library().KexportGenericProtocolXML (nullptr, 2000001));
    EXPECT_FALSE (library().KexportGenericProtocolXMLFooter (nullptr));
    EXPECT_EQ (0u, out.getDataSize());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}
