/*
 * Exercises the table that links the channels of a device side into groups, first in memory and
 * then through its XML file. The table is a single instance reached through KgetInstance, and the
 * fixture deletes it after each test so that the next one starts empty. The file tests save to a
 * temporary application data folder or place a text there and load it into a new instance, because
 * a load adds to the records already held. The last two tests cover saves that fail and files that
 * can be read only in part.
 */
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KLogger.h"

#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <tuple>
#include <vector>

namespace
{
    // The table outlives a test body, so TearDown deletes it; otherwise its records would be
    // counted in the next test. A pointer taken from KgetInstance is not valid after that.
    class DeviceLinkTableTest : public ::testing::Test
    {
    protected:
        void TearDown() override { KDeviceLinkTable::KdeleteInstance(); }
    };
}

TEST_F (DeviceLinkTableTest, GroupsAreCountedPerDeviceAndSideInTableOrder)
{
    auto* table = KDeviceLinkTable::KgetInstance();
    // The arguments are device, side, group and channel: this puts channel 5 of side 1 into group
    // 0. KfindLink takes device, side and channel and returns the group.
    table->KsetLink (7, 1, 0, 5);
    table->KsetLink (7, 1, 0, 2);
    table->KsetLink (7, 0, 0, 3);   // the other side
    table->KsetLink (8, 1, 0, 4);   // another device
    table->KsetLink (7, 1, 1, 6);   // another group

    EXPECT_EQ (2, table->KcountLinkedChannels (7, 1, 0));
    // Positions follow the order in which the links were made, not the channel numbers: 5 was
    // linked before 2.
    EXPECT_EQ (5, table->KgetLinkedChannel (7, 1, 0, 0));
    EXPECT_EQ (2, table->KgetLinkedChannel (7, 1, 0, 1));
    // 0 can also be the number of a linked channel, so the end of a group is known from
    // KcountLinkedChannels and not from this result.
    EXPECT_EQ (0, table->KgetLinkedChannel (7, 1, 0, 2)) << "past the group";
    EXPECT_EQ (1, table->KfindLink (7, 1, 6));
    EXPECT_EQ (-1, table->KfindLink (7, 1, 9));
}

TEST_F (DeviceLinkTableTest, ARelinkedChannelKeepsItsOneRecord)
{
    auto* table = KDeviceLinkTable::KgetInstance();
    table->KsetLink (7, 1, 0, 5);
    table->KremoveLink (7, 1, 5);
    EXPECT_EQ (-1, table->KfindLink (7, 1, 5));
    EXPECT_EQ (0, table->KcountLinkedChannels (7, 1, 0));

    table->KsetLink (7, 1, 3, 5);
    EXPECT_EQ (3, table->KfindLink (7, 1, 5));
    EXPECT_EQ (1, table->KcountLinkedChannels (7, 1, 3));
    // A cleared record stays in the table with group -1. If linking the channel again had added a
    // record, the cleared one would still be counted here.
    EXPECT_EQ (0, table->KcountLinkedChannels (7, 1, -1)) << "no second record was made";

    // A new table starts empty.
    KDeviceLinkTable::KdeleteInstance();
    EXPECT_EQ (-1, KDeviceLinkTable::KgetInstance()->KfindLink (7, 1, 5));
}

namespace
{
    // The top bit plus 5: an ID that lost its top bit on the way through the file would turn up as
    // device 5.
    constexpr juce::uint64 kHighDeviceID = ((juce::uint64) 1 << 63) + 5;

    /** A table in a temporary application data folder, with its file and the temporary file
        of its save. */
    class DeviceLinkFileTest : public DeviceLinkTableTest
    {
    protected:
        juce::File file() const { return appData.KgetAppDataFolder().getChildFile ("DeviceLinks.xml"); }
        juce::StringArray leftTemporaryFiles() const { return KTest::KleftTemporaryFiles (appData.KgetAppDataFolder()); }

        /** Loads the file's text into a fresh table. */
        KDeviceLinkTable* loadFresh (const juce::String& text)
        {
            EXPECT_TRUE (file().replaceWithText (text));
            // The old instance has to go before the load, which would otherwise add to its
            // records. Pointers to it end here, so a caller must go on with the returned one.
            KDeviceLinkTable::KdeleteInstance();
            auto* table = KDeviceLinkTable::KgetInstance();
            table->KloadDeviceLinksXML();
            return table;
        }

        static juce::String envelope (const juce::String& content)
        {
            // The content goes in unchecked, which lets a case pass broken XML inside an intact
            // header.
            return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n<KELVAN_HEADER XML_TYPE=\"16\"></KELVAN_HEADER>"
                   + content + "</KELVAN>";
        }

        static juce::String device (const juce::String& attributes)
        {
            // The attributes are raw text, so a case can leave one out, misspell it or give it an
            // odd value.
            return "\n<DEVICE " + attributes + ">\n</DEVICE>";
        }

        void expectWellFormed()
        {
            juce::String diagnostics;
            // Any result other than malformed passes.
            EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file(), diagnostics)) << diagnostics;
        }

        // Destroyed only after TearDown has run, so the table is deleted while this object still
        // exists.
        KTest::KTemporaryAppData appData;
    };
}

TEST_F (DeviceLinkTableTest, QueriesFollowTheFirstRecordOfAKey)
{
    // One change to a table that holds channels 5 and 6 in group 0, and the answers expected
    // afterwards.
    struct Case
    {
        const char* name;
        std::function<void (KDeviceLinkTable&)> act;
        int findGroup;   // KfindLink (7, 1, 5)
        int countOld;    // KcountLinkedChannels (7, 1, 0)
        int countNew;    // KcountLinkedChannels (7, 1, 2)
    };

    // Regrouping channel 5 leaves channel 6 alone in group 0, so both counts are 1. In the last
    // row the new link lies on side 0, so the counts for side 1 stay at 2 and 0.
    const Case cases[] = {
        { "regrouping changes the record", [] (KDeviceLinkTable& t) { t.KsetLink (7, 1, 2, 5); }, 2, 1, 1 },
        { "clearing keeps the record", [] (KDeviceLinkTable& t) { t.KremoveLink (7, 1, 5); }, -1, 1, 0 },
        { "absent key is not removed", [] (KDeviceLinkTable& t) { t.KremoveLink (7, 1, 99); }, 0, 2, 0 },
        { "the other side is another key", [] (KDeviceLinkTable& t) { t.KsetLink (7, 0, 2, 5); }, 0, 2, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // TearDown runs once after the whole test, so each row has to drop the table of the row
        // before.
        KDeviceLinkTable::KdeleteInstance();
        auto& table = *KDeviceLinkTable::KgetInstance();
        table.KsetLink (7, 1, 0, 5);
        table.KsetLink (7, 1, 0, 6);
        c.act (table);

        EXPECT_EQ (c.findGroup, table.KfindLink (7, 1, 5));
        EXPECT_EQ (c.countOld, table.KcountLinkedChannels (7, 1, 0));
        EXPECT_EQ (c.countNew, table.KcountLinkedChannels (7, 1, 2));
        EXPECT_EQ (0, table.KgetLinkedChannel (7, 1, 0, c.countOld)) << "n at the count";
        EXPECT_EQ (-1, table.KfindLink (9, 1, 5)) << "absent device";
    }
}

TEST_F (DeviceLinkFileTest, EmptyAndClearedTablesWriteAnEmptyLinkList)
{
    const auto golden = KTest::KreadGoldenFile (KFOUNDATION_GOLDEN_FOLDER, "device-links-empty.xml");
    // Stops at an empty golden text, since comparing with it would say nothing about the save.
    ASSERT_TRUE (golden.isNotEmpty());

    auto* table = KDeviceLinkTable::KgetInstance();
    ASSERT_TRUE (table->KsaveDeviceLinksXML());
    EXPECT_EQ (golden, file().loadFileAsString());
    expectWellFormed();
    EXPECT_EQ (juce::StringArray(), leftTemporaryFiles());

    // The table now holds one record without a link, yet the file has to equal that of a table
    // that never had one.
    table->KsetLink (7, 1, 0, 5);
    table->KremoveLink (7, 1, 5);
    ASSERT_TRUE (table->KsaveDeviceLinksXML());
    EXPECT_EQ (golden, file().loadFileAsString()) << "a cleared link is left out";
}

TEST_F (DeviceLinkFileTest, ALinkIsWrittenAsOneDeviceElementAndReadBack)
{
    const auto golden = KTest::KreadGoldenFile (KFOUNDATION_GOLDEN_FOLDER, "device-links-one.xml");
    ASSERT_TRUE (golden.isNotEmpty());

    auto* table = KDeviceLinkTable::KgetInstance();
    table->KsetLink (1234, 1, 2, 5);
    ASSERT_TRUE (table->KsaveDeviceLinksXML());
    EXPECT_EQ (golden, file().loadFileAsString());
    expectWellFormed();

    // The golden text, not the saved one, is loaded, so reading is checked independently of
    // writing. The pointer is taken anew because the old table is gone.
    table = loadFresh (golden);
    EXPECT_EQ (1, table->KgetNumRecords());
    EXPECT_EQ (2, table->KfindLink (1234, 1, 5));
}

TEST_F (DeviceLinkFileTest, ReusedRecordKeepsItsPlaceInTheFile)
{
    auto* table = KDeviceLinkTable::KgetInstance();
    table->KsetLink (1, 0, 0, 1);
    table->KsetLink (2, 0, 0, 2);
    // Clearing and linking channel 1 again must reuse its record. A record added at the end would
    // put device 1 behind device 2 in the file.
    table->KremoveLink (1, 0, 1);
    table->KsetLink (1, 0, 3, 1);
    ASSERT_TRUE (table->KsaveDeviceLinksXML());

    const auto text = file().loadFileAsString();
    EXPECT_LT (text.indexOf ("ID=\"1\""), text.indexOf ("ID=\"2\""));
}

TEST_F (DeviceLinkFileTest, IDsAboveTheSignedRangeComeBack)
{
    auto* table = KDeviceLinkTable::KgetInstance();
    table->KsetLink (kHighDeviceID, 0, 1, 3);
    // The largest ID together with the largest 8-bit channel number.
    table->KsetLink (std::numeric_limits<juce::uint64>::max(), 1, 0, 255);
    ASSERT_TRUE (table->KsaveDeviceLinksXML());
    EXPECT_TRUE (file().loadFileAsString().contains ("ID=\"9223372036854775813\""));

    table = loadFresh (file().loadFileAsString());
    EXPECT_EQ (1, table->KfindLink (kHighDeviceID, 0, 3));
    EXPECT_EQ (0, table->KfindLink (std::numeric_limits<juce::uint64>::max(), 1, 255));
    EXPECT_EQ (-1, table->KfindLink (5, 0, 3)) << "not wrapped into a small ID";
}

TEST_F (DeviceLinkFileTest, ReadingAppendsInDocumentOrderAndStopsAtAnUnlinkedRecord)
{
    // The records field is the size of the table after the load. A group of -1 in links means that
    // the channel must not be found.
    struct Case
    {
        const char* name;
        juce::String content;
        int records;
        std::vector<std::tuple<juce::uint64, int, int, int>> links; // device, side, channel, group
    };

    // The first record puts channel 1 of side 0 into group 0, the second channel 2 of side 1 into
    // group 1.
    const auto one = device ("ID=\"10\" IO=\"0\" CH=\"1\" LINK_CH=\"0\"");
    const auto two = device ("ID=\"10\" IO=\"1\" CH=\"2\" LINK_CH=\"1\"");

    // A record without a usable group ends the whole load, later link lists included, but keeps
    // the records before it; a text that is not well-formed XML gives none at all. Element names
    // match in any case, attribute names only exactly. Numbers are read leniently: " 12abc" gives
    // device 12, the absent IO gives side 0, channel 258 is cut to 8 bits and becomes 2, and "+1x"
    // gives group 1.
    const Case cases[] = {
        { "third without LINK_CH", "\n<DEVICE_LINKS>" + one + two + device ("ID=\"10\" IO=\"0\" CH=\"3\"")
                                       + device ("ID=\"10\" IO=\"0\" CH=\"4\" LINK_CH=\"0\"") + "\n</DEVICE_LINKS>\n",
          2, { { 10, 0, 1, 0 }, { 10, 1, 2, 1 }, { 10, 0, 3, -1 }, { 10, 0, 4, -1 } } },
        { "a negative group ends the load", "\n<DEVICE_LINKS>" + one + device ("ID=\"10\" IO=\"0\" CH=\"3\" LINK_CH=\"-2\"")
                                                + "</DEVICE_LINKS><DEVICE_LINKS>" + two + "</DEVICE_LINKS>",
          1, { { 10, 0, 1, 0 }, { 10, 1, 2, -1 } } },
        { "two link lists", "\n<DEVICE_LINKS>" + one + "</DEVICE_LINKS><device_links>" + two + "</device_links>",
          2, { { 10, 0, 1, 0 }, { 10, 1, 2, 1 } } },
        { "equal keys all appended, the first answers",
          "<DEVICE_LINKS>" + one + device ("ID=\"10\" IO=\"0\" CH=\"1\" LINK_CH=\"3\"") + "</DEVICE_LINKS>", 2, { { 10, 0, 1, 0 } } },
        { "leading numbers, missing fields and other elements",
          "<DEVICE_LINKS><OTHER/>" + device ("ID=\" 12abc\" CH=\"258\" LINK_CH=\"+1x\" EXTRA=\"1\"") + "</DEVICE_LINKS><DEVICE LINK_CH=\"1\"/>",
          1, { { 12, 0, 2, 1 } } },
        { "attribute names are exact", "<DEVICE_LINKS>" + device ("id=\"10\" IO=\"0\" CH=\"1\" link_ch=\"0\"") + "</DEVICE_LINKS>",
          0, { { 10, 0, 1, -1 } } },
        { "not XML", "<DEVICE_LINKS><DEVICE", 0, {} },
        { "cut inside an end tag", "<DEVICE_LINKS>" + one + "</DEVICE_LI", 0, { { 10, 0, 1, -1 } } },
        { "nested too deep", "<DEVICE_LINKS>" + one + "</DEVICE_LINKS>" + KTest::KdeeplyNestedElements(), 0, { { 10, 0, 1, -1 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* table = loadFresh (envelope (c.content));
        EXPECT_EQ (c.records, table->KgetNumRecords());
        for (const auto& [deviceID, side, channel, group] : c.links)
            EXPECT_EQ (group, table->KfindLink (deviceID, side, (juce::uint8) channel)) << deviceID << "/" << side << "/" << channel;
    }

    // Loading appends to what the table holds.
    auto* table = loadFresh (envelope ("<DEVICE_LINKS>" + one + "</DEVICE_LINKS>"));
    // The same file again: its one record is added a second time, without a check for equal keys,
    // which makes two.
    table->KloadDeviceLinksXML();
    EXPECT_EQ (2, table->KgetNumRecords());

    // No file: nothing.
    ASSERT_TRUE (file().deleteFile());
    KDeviceLinkTable::KdeleteInstance();
    KDeviceLinkTable::KgetInstance()->KloadDeviceLinksXML();
    EXPECT_EQ (0, KDeviceLinkTable::KgetInstance()->KgetNumRecords());
}

TEST_F (DeviceLinkFileTest, AFailedSaveAnswersFalseAndKeepsThePreviousFile)
{
    auto* table = KDeviceLinkTable::KgetInstance();
    table->KsetLink (1234, 1, 2, 5);
    ASSERT_TRUE (table->KsaveDeviceLinksXML());
    const auto before = file().loadFileAsString();

    // These links make the new content far longer than the saved file, so the size limit set below
    // is reached in the middle of the records.
    for (int channel = 0; channel < 200; ++channel)
        table->KsetLink (99, 0, 1, (juce::uint8) channel);

    juce::MemoryOutputStream content;
    ASSERT_TRUE (table->KwriteDeviceLinks (content));
    // The complete text tells the helper what a full write looks like; the lambda repeats that
    // write on the streams the helper hands it and passes on the result.
    KTest::KexpectEveryFailedWriteFails (content.toString(), [table] (juce::OutputStream& stream) { return table->KwriteDeviceLinks (stream); });

    {
        // The disk refuses the file half-way through the records.
        const KTest::KScopedFileSizeLimit limit (before.getNumBytesAsUTF8() + 200);
        EXPECT_FALSE (table->KsaveDeviceLinksXML());
    }
    // The size limit ended with the block above. The refused save must have left the earlier file
    // as it was and no temporary file beside it.
    EXPECT_EQ (before, file().loadFileAsString());
    EXPECT_EQ (juce::StringArray(), leftTemporaryFiles());

    // A folder of the name the temporary file once had is no obstacle, and stays.
    const auto folderOfTheOldName = appData.KgetAppDataFolder().getChildFile ("temp_DeviceLinks.xml");
    ASSERT_TRUE (folderOfTheOldName.createDirectory());
    EXPECT_TRUE (table->KsaveDeviceLinksXML());
    EXPECT_TRUE (folderOfTheOldName.isDirectory());
}

// A link file that is read only in part (cut short, or ended by a record without a link group),
// or that is a document of another kind, is kept beside it under a name that says so, with one log line, before the save at exit
// writes the table over it; a later refused file does not take an earlier copy's place. An
// empty file and a whole one are read without a word. Before, a cut file was dropped in
// silence and the save at exit wrote an empty table over the user's links.
TEST_F (DeviceLinkTableTest, AFileReadOnlyInPartIsKeptBeforeTheTableIsSavedOverIt)
{
    // The capture brings its own application data folder, which is why this test uses the plain
    // fixture and not the one for files.
    KTest::KLogCapture log (K_LOG_ERROR);
    const auto file = log.KgetAppData().KgetAppDataFolder().getChildFile ("DeviceLinks.xml");
    // The group is passed as a finished attribute, so an empty text makes a record without
    // LINK_CH.
    const auto record = [] (int channel, const char* group)
    {
        return "\n<DEVICE ID=\"1234\" IO=\"0\" CH=\"" + juce::String (channel) + "\"" + group + ">\n</DEVICE>";
    };
    // KELVAN and DEVICE_LINKS are left open here; each case closes them or leaves the document cut
    // short.
    const juce::String head = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n"
                              "  <KELVAN_HEADER XML_TYPE=\"16\"></KELVAN_HEADER>\n<DEVICE_LINKS>";
    const auto fourRecords = head + record (0, " LINK_CH=\"0\"") + record (1, " LINK_CH=\"0\"") + record (2, " LINK_CH=\"1\"")
                           + record (3, " LINK_CH=\"1\"");

    struct Case
    {
        const char* what;
        juce::String text;
        int recordsRead;
        const char* keptAs; // null: nothing kept, nothing logged
        const char* reason; // the start of the log line's reason
    };
    // The order of the rows matters: they share one folder, and the copies kept by earlier rows
    // push the next name on to -2 and -3. In the second row the record for channel 4 has no group,
    // so channel 5 behind it is not read either and 4 records remain.
    const Case cases[] = {
        { "four whole records, the end missing", fourRecords + "\n<DEVI", 0, "DeviceLinks.xml.refused", "(" },
        { "a record without a link group", fourRecords + record (4, "") + record (5, " LINK_CH=\"2\"") + "\n</DEVICE_LINKS>\n</KELVAN>",
          4, "DeviceLinks.xml.refused-2", "(a record without a link group ends what can be read)" },
        // A well-formed document of another kind holds no table: read as an empty one, it
        // was written over with it at exit.
        { "a project under its name",
          "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<KELVAN>\n  <KELVAN_HEADER XML_TYPE=\"4\"></KELVAN_HEADER>\n"
          "<PROJECT DEF_ID=\"130001\" NAME=\"Main hall\">\n</PROJECT>\n</KELVAN>",
          0, "DeviceLinks.xml.refused-3", "(it holds no DEVICE_LINKS element)" },
        { "empty", "", 0, nullptr, "" },
        { "whole", fourRecords + "\n</DEVICE_LINKS>\n</KELVAN>", 4, nullptr, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The null line ending writes the text unchanged, so the file and its kept copy can be
        // compared with it character by character.
        ASSERT_TRUE (file.replaceWithText (c.text, false, false, nullptr));
        // One capture spans all rows, so a row is judged by how many lines it adds: none or one.
        const int linesBefore = log.KcountLines ("was refused");
        KDeviceLinkTable::KdeleteInstance();
        auto* table = KDeviceLinkTable::KgetInstance();
        table->KloadDeviceLinksXML();
        EXPECT_EQ (c.recordsRead, table->KgetNumRecords());

        if (c.keptAs == nullptr)
        {
            EXPECT_EQ (linesBefore, log.KcountLines ("was refused"));
            EXPECT_EQ (c.text, file.loadFileAsString());
            continue;
        }

        EXPECT_EQ (linesBefore + 1, log.KcountLines ("was refused")) << log.KgetText();
        // Only the start of the reason is compared. For the cut file that is just the bracket,
        // which leaves the wording of the XML error open.
        EXPECT_TRUE (log.Kcontains ("KDeviceLinkTable::KloadDeviceLinksXML: The device link file " + file.getFullPathName() + " was refused "
                                    + c.reason));
        EXPECT_TRUE (log.Kcontains (juce::String ("; kept as ") + c.keptAs + ", "));
        const auto kept = file.getSiblingFile (c.keptAs);
        EXPECT_EQ (c.text, kept.loadFileAsString());

        // The save at exit writes what was read beside the kept copy, which stays.
        ASSERT_TRUE (table->KsaveDeviceLinksXML());
        // Channel 3 is the last of the four readable records, so it is in the new file exactly
        // when the load got that far. After a load of 0 records the new file has lost it, and only
        // the kept copy still holds the original text.
        EXPECT_EQ (c.recordsRead > 0, file.loadFileAsString().contains ("CH=\"3\""));
        EXPECT_EQ (c.text, kept.loadFileAsString());
    }
}
