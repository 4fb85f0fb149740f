/*
 * Checks the text dumps a DSP netlist writes for debugging: a file per core that holds its block
 * as hexadecimal words, and one file that prints the parameter sections. The tests fill a netlist
 * in memory, ask for a dump and read it back through KdebugLines, which also checks the line ends
 * and drops blank lines. Line indexes in the expectations therefore count printed lines only. They
 * follow from the section sizes: a core dump prints four bytes per line, a section row sixteen.
 */
#include "ImagesTestSupport.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPPembraNetlist.h"

namespace
{
    class NetlistDebugFile : public KImagesTest::KImagesFixture
    {
    protected:
        /** The lines of a debug file; every line must end with CR LF. */
        juce::StringArray KdebugLines (const juce::String& name) const
        {
            const auto text = KappDataFile (name).loadFileAsString();
            EXPECT_TRUE (text.endsWith ("\r\n")) << name;
            // Once the CR LF pairs are taken out, a line feed is left only if some line ended
            // without its CR, so one search covers the whole file.
            EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << name;
            // Blank lines (the titles' leading line ends) are left out.
            auto lines = juce::StringArray::fromTokens (text, "\n", "");
            // Splitting at LF leaves the CR on each token. It has to go first, or a blank line
            // would still hold one character and survive the removal below.
            for (auto& line : lines)
                line = line.trimCharactersAtEnd ("\r");
            lines.removeEmptyStrings (false);
            return lines;
        }
    };

    /** Two cores of 512 bytes each: a netlist of 1024 bytes in all. */
    class SmallTwoCoreNetlist : public KDSPKelvanNetlist
    {
    public:
        // Nothing follows the core blocks here, so there is no ID, trigger or text section for a
        // parameter dump to list.
        void KallocateNetlistBuffer (juce::uint32 cores) override { kprepareBuffer (cores, 512, cores * 512); }
        void KdumpParamDebugFile() override {}
    };
}

TEST_F (NetlistDebugFile, EachCoreWritesItsOwnBlockAsWords)
{
    SmallTwoCoreNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));
    ASSERT_TRUE (netlist.KwriteBinaryDataArray (1, 0x1234));

    netlist.KwriteDebugFile (0);
    netlist.KwriteDebugFile (1);

    const auto core0 = KdebugLines ("DSP_debug_0.txt");
    const auto core1 = KdebugLines ("DSP_debug_1.txt");
    // 512 bytes at four bytes per line give 128 lines.
    ASSERT_EQ (128, core0.size());
    ASSERT_EQ (128, core1.size());
    EXPECT_EQ ("0x00000000,", core0[0]);
    EXPECT_EQ ("0xffffffff,", core0[6]);
    EXPECT_EQ ("0x1234ffff,", core1[6]);
    EXPECT_EQ ("0xffffffff,", core1[127]);
}

TEST_F (NetlistDebugFile, PembraCoreDumpIsItsBlockOfEightKilobytes)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));
    netlist.KwriteCoreEndPositions();

    netlist.KwriteDebugFile (1);
    const auto lines = KdebugLines ("DSP_debug_1.txt");
    ASSERT_EQ (2048, lines.size());
    // No word was written, so the position of core 1 is still 24 = 0x0018. It sits in the upper
    // half of the block's last four bytes.
    EXPECT_EQ ("0x00180000,", lines[2047]); // the end word of core 1
    EXPECT_FALSE (KappDataFile ("DSP_debug_0.txt").exists());
}

TEST_F (NetlistDebugFile, DumpReplacesAnEarlierFileAndLeavesAFolderAlone)
{
    SmallTwoCoreNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 2));
    netlist.KwriteDebugFile (0);
    netlist.KwriteDebugFile (0);
    // Appending the second dump to the first would give 256 lines.
    EXPECT_EQ (128, KdebugLines ("DSP_debug_0.txt").size());

    ASSERT_TRUE (KappDataFile ("DSP_debug_1.txt").createDirectory().wasOk());
    netlist.KwriteDebugFile (1);
    EXPECT_TRUE (KappDataFile ("DSP_debug_1.txt").isDirectory());

    netlist.KwriteDebugFile (2); // no such core
    EXPECT_FALSE (KappDataFile ("DSP_debug_2.txt").exists());
}

TEST_F (NetlistDebugFile, NetlistWithoutCoresWritesNothing)
{
    KDSPPembraNetlist empty;
    // A fresh netlist already counts one core, so index 0 alone does not rule the dump out; the
    // missing buffer must. After the initialisation with 0 cores there is a buffer, but no core
    // block in it.
    empty.KwriteDebugFile (0); // no buffer yet
    ASSERT_TRUE (empty.KinitializeNetlistHeader (KImagesTest::kDeviceID, 0));
    empty.KwriteDebugFile (0);
    EXPECT_FALSE (KappDataFile ("DSP_debug_0.txt").exists());
}

TEST_F (NetlistDebugFile, PembraParameterDumpListsSectionsTriggersAndRecords)
{
    KDSPPembraNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    for (juce::uint16 id : { 10, 11, 12 })
        ASSERT_TRUE (netlist.KaddPermID (id));
    ASSERT_TRUE (netlist.KsetActionTrigger (1, 1, 0x0203));
    ASSERT_TRUE (netlist.KaddNextPresetValueToBuffer ("/DSP/PEMGAIN_/10/3/0/0/1", -60));
    ASSERT_TRUE (netlist.KaddNextStringSegmentToBuffer ("/CTL/LUA/4/0/0/0/2", "print"));
    ASSERT_TRUE (netlist.KaddNextStringSegmentToBuffer ("/CTL/LUA/4/0/0/0/3", ""));
    netlist.KdumpParamDebugFile();

    const auto lines = KdebugLines ("DSP_paramDebug.txt");
    const auto text = KappDataFile ("DSP_paramDebug.txt").loadFileAsString();
    // Compared on the raw text, because KdebugLines drops the two leading line ends. IDs are
    // stored high byte first, so 10, 11 and 12 read 00 0a 00 0b 00 0c.
    EXPECT_TRUE (text.startsWith ("\r\n\r\n******** Perm ID Section *********** \r\n000000: 00 0a 00 0b  00 0c ff ff    ff ff ff ff  ff ff ff ff \r\n"));

    // 1 + 256 rows, 1 + 256 rows, the trigger title, 64 channels of 1 + 16 lines, the
    // parameter title and three records.
    ASSERT_EQ (257 + 257 + 1 + 64 * 17 + 1 + 3, lines.size());
    EXPECT_EQ ("004080: ff ff ff ff  ff ff ff ff    ff ff ff ff  ff ff ff ff ", lines[256]);
    EXPECT_EQ ("******** Action Trigger section *********** ", lines[514]);
    EXPECT_EQ ("     * Channel : 1", lines[515 + 17]);
    EXPECT_EQ ("        01 02 03 ff  ff ff ff ff    ff ff ff ff  ff ff ff ff", lines[516 + 17]);
    EXPECT_EQ ("******** Parameter section *********** ", lines[515 + 64 * 17]);
    EXPECT_EQ ("/DSP/PEMGAIN_/10/3/0/0/1 : -60", lines[516 + 64 * 17]);
    EXPECT_EQ ("/CTL/LUA/4/0/0/0/2 : print", lines[517 + 64 * 17]);
    EXPECT_EQ ("/CTL/LUA/4/0/0/0/3 : Null Data", lines[518 + 64 * 17]);
}

TEST_F (NetlistDebugFile, CalvoriaParameterDumpListsEverySectionInOrder)
{
    KDSPCalvoriaNetlist netlist;
    ASSERT_TRUE (netlist.KinitializeNetlistHeader (KImagesTest::kDeviceID, 1));
    for (juce::uint32 value : { (juce::uint32) -20, 7u })
        ASSERT_TRUE (netlist.KaddDefaultValue (value));
    ASSERT_TRUE (netlist.KaddModuleName ("GAIN"));
    ASSERT_TRUE (netlist.KaddModuleName ("CPU____0"));
    netlist.KdumpParamDebugFile();

    const auto lines = KdebugLines ("DSP_paramDebug.txt");
    const char* titles[] = { "******** Module Number Section *********** ", "******** Channel Number Section *********** ",
                             "******** Aux Number Section *********** ", "******** Parameter Number Section *********** ",
                             "******** Mod Type Section *********** ", "******** Default Value Section *********** ",
                             "******** Module Name Section *********** ", "******** Network Config Section *********** ",
                             "******** Perm ID Section *********** ", "******** Dynamic ID Section *********** " };
    // Rows are section bytes / 16: 4096 entries of two bytes make 512 rows, the four-byte default
    // values 1024, and 512 names of eight bytes 256.
    const int rows[] = { 512, 512, 512, 512, 256, 1024, 256, 64, 64, 64 };

    int line = 0;
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE (titles[i]);
        // Past its end a StringArray yields empty strings, so a short file is stopped here instead
        // of failing at every later title.
        ASSERT_LT (line, lines.size());
        EXPECT_EQ (juce::String (titles[i]), lines[line]);
        line += 1 + rows[i];
    }
    EXPECT_EQ (line, lines.size());

    const auto defaults = lines.indexOf ("******** Default Value Section *********** ") + 1;
    // -20 is stored as ff ff ff ec. The bracketed column repeats each four bytes as a signed
    // number, which makes the unused fill read -1.
    EXPECT_EQ ("000000: ff ff ff ec  00 00 00 07    ff ff ff ff  ff ff ff ff      (       -20,          7,         -1,         -1)",
               lines[defaults]);
    const auto names = lines.indexOf ("******** Module Name Section *********** ") + 1;
    EXPECT_EQ ("000000: 47 41 49 4e  00 00 00 00    43 50 55 5f  5f 5f 5f 30      (GAIN.... CPU____0)", lines[names]);
}
