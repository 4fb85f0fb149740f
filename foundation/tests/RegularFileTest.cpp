#include "foundation/KRegularFile.h"
#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    class RegularFile : public ::testing::Test
    {
    protected:
        juce::File fileNamed (const char* name) const { return folder.KgetFolder().getChildFile (name); }

        void link (const char* target, const char* name) const
        {
            ASSERT_EQ (0, ::symlink (target, fileNamed (name).getFullPathName().toRawUTF8()));
        }

        KTest::KTemporaryFolder folder;
    };
}

// Only a regular file, or a link to one, is opened; anything else a path may name is refused at
// once with its reason, and a named pipe is never waited on (a reader that waited would have
// been handed the probe's text).
TEST_F (RegularFile, OnlyRegularFilesAreReadAndEverythingElseSaysWhy)
{
    ASSERT_TRUE (fileNamed ("plain.txt").replaceWithText ("twelve bytes", false, false, nullptr));
    ASSERT_TRUE (fileNamed ("empty.txt").create().wasOk());
    link ("plain.txt", "link.txt");
    link ("missing.txt", "dangling.txt");
    KTest::KFifoOpenProbe pipe (fileNamed ("pipe.txt"));
    ASSERT_TRUE (pipe.KisReady());
    link ("pipe.txt", "pipe-link.txt");
    link ("/proc/self/status", "proc-link.txt");

    struct Case { const char* what; juce::File file; juce::int64 limit; KFileRefusal why; const char* content; };
    const Case cases[] = {
        { "regular file", fileNamed ("plain.txt"), 100, KFileRefusal::none, "twelve bytes" },
        { "exactly at the limit", fileNamed ("plain.txt"), 12, KFileRefusal::none, "twelve bytes" },
        { "one byte above the limit", fileNamed ("plain.txt"), 11, KFileRefusal::tooLarge, "" },
        { "empty file", fileNamed ("empty.txt"), 100, KFileRefusal::none, "" },
        { "link to a file", fileNamed ("link.txt"), 100, KFileRefusal::none, "twelve bytes" },
        { "missing", fileNamed ("missing.txt"), 100, KFileRefusal::missing, "" },
        { "link to nothing", fileNamed ("dangling.txt"), 100, KFileRefusal::missing, "" },
        { "below a plain file", fileNamed ("plain.txt").getChildFile ("inner"), 100, KFileRefusal::missing, "" },
        { "empty path", juce::File(), 100, KFileRefusal::missing, "" },
        { "folder", folder.KgetFolder(), 100, KFileRefusal::notRegularFile, "" },
        { "named pipe", pipe.KgetFile(), 100, KFileRefusal::notRegularFile, "" },
        { "link to a named pipe", fileNamed ("pipe-link.txt"), 100, KFileRefusal::notRegularFile, "" },
        { "device", juce::File ("/dev/null"), 100, KFileRefusal::notRegularFile, "" },
        // The kernel's files call themselves regular and empty, then give bytes; some
        // (/proc/kmsg) would make a read wait for ever.
        { "a kernel file of no size that gives bytes", juce::File ("/proc/self/status"), 1 << 20, KFileRefusal::notRegularFile, "" },
        { "link to such a file", fileNamed ("proc-link.txt"), 1 << 20, KFileRefusal::notRegularFile, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::MemoryBlock bytes ("stale", 5);
        auto why = KFileRefusal::readFailed;
        EXPECT_EQ (c.why == KFileRefusal::none, KUtility::KreadRegularFile (c.file, bytes, c.limit, why));
        EXPECT_EQ (c.why, why);
        EXPECT_EQ (juce::String (c.content), bytes.toString());

        // The stream opens the same files and reads the same bytes.
        KRegularFileInputStream stream (c.file);
        if (c.why == KFileRefusal::tooLarge)
            continue;
        EXPECT_EQ (c.why == KFileRefusal::none, stream.KopenedOk());
        EXPECT_EQ (c.why, stream.KgetRefusal());
        EXPECT_EQ (juce::String (c.content), stream.readEntireStreamAsString());
        EXPECT_TRUE (stream.isExhausted());
    }
}

TEST_F (RegularFile, TheStreamSeeksAndReadsInPieces)
{
    ASSERT_TRUE (fileNamed ("digits.txt").replaceWithText ("0123456789", false, false, nullptr));
    KRegularFileInputStream stream (fileNamed ("digits.txt"));
    ASSERT_TRUE (stream.KopenedOk());
    EXPECT_EQ (10, stream.getTotalLength());

    char piece[4] = {};
    EXPECT_EQ (4, stream.read (piece, 4));
    EXPECT_EQ ("0123", juce::String (piece, 4));
    EXPECT_EQ (4, stream.getPosition());

    EXPECT_TRUE (stream.setPosition (8));
    EXPECT_EQ (2, stream.read (piece, 4));
    EXPECT_EQ ("89", juce::String (piece, 2));
    EXPECT_TRUE (stream.isExhausted());

    EXPECT_TRUE (stream.setPosition (1));
    EXPECT_FALSE (stream.isExhausted());
    EXPECT_EQ ("123456789", stream.readEntireStreamAsString());
    EXPECT_FALSE (stream.setPosition (-1));
}

// What a save may replace: nothing, a regular file or a link to one (the file it names is
// replaced). A folder, a pipe or a device is no document of the user's.
TEST_F (RegularFile, ASaveReplacesOnlyARegularFileOrNothing)
{
    ASSERT_TRUE (fileNamed ("plain.txt").replaceWithText ("x", false, false, nullptr));
    link ("plain.txt", "link.txt");
    link ("later.txt", "dangling.txt");
    KTest::KFifoOpenProbe pipe (fileNamed ("pipe.txt"));
    ASSERT_TRUE (pipe.KisReady());
    link ("pipe.txt", "pipe-link.txt");

    const struct { const char* what; juce::File file; bool replaceable; } cases[] = {
        { "nothing there", fileNamed ("new.txt"), true },
        { "below a plain file", fileNamed ("plain.txt").getChildFile ("inner"), true },
        { "regular file", fileNamed ("plain.txt"), true },
        { "link to a file", fileNamed ("link.txt"), true },
        { "link to a file not made yet", fileNamed ("dangling.txt"), true },
        { "folder", folder.KgetFolder(), false },
        { "named pipe", pipe.KgetFile(), false },
        { "link to a named pipe", fileNamed ("pipe-link.txt"), false },
        { "device", juce::File ("/dev/null"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.replaceable, KUtility::KisRegularFileOrAbsent (c.file));
    }
    EXPECT_FALSE (pipe.KwasOpened());
}
