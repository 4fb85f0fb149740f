/*
 * Checks the log writer through the file it leaves on disk: line layout, level filtering, line
 * endings, the start of a new run, switching off and on, and writing from several threads. Apart
 * from the timestamp test, each test first creates a KLogCapture with the configured level, then
 * writes, then reads the text back through the capture. The settings object is shared process
 * state, and some tests change it after the capture exists, so that order matters.
 */
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace
{
    // The level name is padded to seven characters between the asterisks. In this regex syntax a
    // dot does not match a carriage return, so callers strip the line ending before matching.
    const std::regex kLinePattern (R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3} \*(NONE   |ERROR  |WARNING|INFO   |DEBUG  |TUNING )\* .*$)");

    // Splits at line feeds only, so each returned line keeps its trailing carriage return. The
    // empty piece after the last line feed is dropped, but a line holding just a carriage return
    // would still be counted.
    juce::StringArray physicalLines (const juce::String& text)
    {
        juce::StringArray lines;
        lines.addTokens (text, "\n", "");
        lines.removeEmptyStrings (false);
        return lines;
    }
}

TEST (Logger, LineIsTimeStampPaddedLevelTextAndCrLf)
{
    KTest::KLogCapture capture (K_LOG_DEBUG);
    KUtility::KwriteLog (K_LOG_WARNING, "Console->Console: Starting Pembra System");

    const auto text = capture.KgetText();
    ASSERT_TRUE (text.endsWith ("\r\n"));
    const auto line = text.dropLastCharacters (2);

    // The timestamp takes 23 characters: 10 for the date, 1 space and 12 for the time with
    // milliseconds. The space before the asterisk is therefore at index 23.
    EXPECT_EQ (23, line.indexOf (" *"));
    EXPECT_TRUE (std::regex_match (line.toStdString(), kLinePattern)) << line;
    EXPECT_TRUE (line.endsWith (" *WARNING* Console->Console: Starting Pembra System")) << line;
}

TEST (Logger, TimeStampHasFixedWidth)
{
    const auto stamp = KUtility::KgetLogTimeStamp();
    EXPECT_EQ (23, stamp.length());
    EXPECT_TRUE (std::regex_match (stamp.toStdString(), std::regex (R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{3})")));
}

TEST (Logger, LevelNamesArePaddedToSevenCharacters)
{
    KTest::KLogCapture capture (K_LOG_DEBUG);
    const char* expected[] = { "*NONE   * ", "*ERROR  * ", "*WARNING* ", "*INFO   * ", "*DEBUG  * " };

    for (int level = K_LOG_NONE; level <= K_LOG_DEBUG; ++level)
        KUtility::KwriteLogText (level, "x");

    const auto lines = physicalLines (capture.KgetText());
    ASSERT_EQ (5, lines.size());
    // The expected texts begin with the asterisk itself, one place after the space that follows
    // the timestamp, hence 24.
    for (int level = 0; level < 5; ++level)
        EXPECT_EQ (24, lines[level].indexOf (expected[level])) << lines[level];
}

TEST (Logger, ConfiguredLevelDecidesWhatIsWritten)
{
    struct Case { int configured; int level; bool written; };
    // A line is written when its level lies between 0 and the configured level. With 1 configured,
    // levels 0 and 1 pass and 2 is refused. Configured level 5 is the exception: it writes
    // nothing, not even level 0 or 5.
    const Case cases[] = {
        { 1, 0, true }, { 1, 1, true }, { 1, 2, false }, { 1, 4, false },
        { 4, 1, true }, { 4, 4, true }, { 4, 5, false },
        { 5, 0, false }, { 5, 1, false }, { 5, 5, false },
        { 0, 0, true }, { 0, 1, false },
        // levels outside the six names are refused whatever the configuration
        { 4, -1, false }, { 4, 6, false }, { 1, -100, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("configured " + std::to_string (c.configured) + " level " + std::to_string (c.level));
        KTest::KLogCapture capture (c.configured);
        KUtility::KwriteLogText (c.level, "probe");
        // A refused line may leave no file at all, so existence is tested before the text is read.
        EXPECT_EQ (c.written, capture.KgetLogFile().existsAsFile() && capture.KgetText().contains ("probe"));
    }
}

TEST (Logger, InnerLineFeedsBecomeCrLfWithoutASecondTimeStamp)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    // The input mixes three endings. The bare line feed gains a carriage return, the existing pair
    // stays as it is, and the lone carriage return passes through unchanged.
    KUtility::KwriteLogText (K_LOG_ERROR, "first\nsecond\r\nthird\rfourth");

    const auto text = capture.KgetText();
    EXPECT_TRUE (text.endsWith ("* first\r\nsecond\r\nthird\rfourth\r\n")) << text;
    EXPECT_FALSE (text.contains ("\r\r"));
    EXPECT_GT (text.indexOf (" *ERROR  * "), 0);
    // Equal first and last positions mean the level marker occurs once. The check above rules out
    // both being -1.
    EXPECT_EQ (text.indexOf (" *ERROR  * "), text.lastIndexOf (" *ERROR  * "));
}

TEST (Logger, EmptyTextStillGivesALine)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    KUtility::KwriteLog (K_LOG_ERROR, "");
    // A null pointer is accepted and logged like an empty text, so two lines are expected.
    KUtility::KwriteLog (K_LOG_ERROR, nullptr);

    const auto lines = physicalLines (capture.KgetText());
    ASSERT_EQ (2, lines.size());
    EXPECT_TRUE (lines[0].endsWith ("*ERROR  * \r"));
}

TEST (Logger, FirstLineOfARunEmptiesThePreviousFileThenAppends)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    // The old content is put in place after the capture is set up and before the first write,
    // because that first write is what empties the file.
    ASSERT_TRUE (capture.KgetLogFile().replaceWithText ("line of the previous run\r\n"));

    KUtility::KwriteLog (K_LOG_ERROR, "one");
    KUtility::KwriteLog (K_LOG_ERROR, "two");

    const auto text = capture.KgetText();
    EXPECT_FALSE (text.contains ("previous run"));
    EXPECT_EQ (2, physicalLines (text).size());
    EXPECT_LT (text.indexOf ("one"), text.indexOf ("two"));
}

TEST (Logger, NothingIsWrittenWithLogToFileOff)
{
    KTest::KLogCapture capture (K_LOG_DEBUG);
    ASSERT_TRUE (capture.KgetLogFile().replaceWithText ("kept"));
    KUtility::KgetSystemSettings().logToFile = false;

    KUtility::KwriteLog (K_LOG_ERROR, "dropped");
    // Opening the log explicitly must also leave the existing file alone while logging is off.
    KUtility::KopenLogFile();

    EXPECT_EQ ("kept", capture.KgetText());

    // Switching it on later makes the file at the next line.
    KUtility::KgetSystemSettings().logToFile = true;
    // Nothing was written while logging was off, so this still counts as the first line of the run
    // and replaces "kept".
    KUtility::KwriteLog (K_LOG_ERROR, "now");
    EXPECT_FALSE (capture.KgetText().contains ("kept"));
    EXPECT_TRUE (capture.KgetText().contains ("now"));
}

TEST (Logger, SwitchingOffAndOnAppendsToTheSameFile)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    KUtility::KwriteLog (K_LOG_ERROR, "before");
    // Here the run has already written a line, so switching back on must append. The line sent in
    // between is lost, not held back for later.
    KUtility::KgetSystemSettings().logToFile = false;
    KUtility::KwriteLog (K_LOG_ERROR, "while off");
    KUtility::KgetSystemSettings().logToFile = true;
    KUtility::KwriteLog (K_LOG_ERROR, "after");

    EXPECT_EQ ((juce::StringArray { "before", "after" }), capture.KgetMessages());
}

TEST (Logger, HexBytesAreLoggedAtErrorLevel)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    const juce::uint8 bytes[] = { 0x01, 0xab };

    KUtility::KlogHexBytes (bytes, "Sending TCP message : ", 2);
    // A count of 0 logs the prefix alone. With 2 bytes, each one becomes two lowercase hex digits
    // and a space, giving "01 ab ".
    KUtility::KlogHexBytes (bytes, "Sending TCP message : ", 0);

    const auto text = capture.KgetText();
    EXPECT_TRUE (text.contains ("*ERROR  * Sending TCP message : 01 ab \r\n"));
    EXPECT_TRUE (text.contains ("*ERROR  * Sending TCP message : \r\n"));
}

TEST (Logger, ConcurrentLinesNeverInterleave)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    constexpr int threads = 4;
    constexpr int linesPerThread = 100;

    std::vector<std::thread> workers;
    // The thread number is captured by value, because the loop variable changes while the workers
    // run.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([t] {
            for (int i = 0; i < linesPerThread; ++i)
                KUtility::KwriteLogText (K_LOG_ERROR, "thread " + juce::String (t) + " line " + juce::String (i) + " end");
        });
    // Joining before the file is read ensures that the 400 expected lines have been written.
    for (auto& w : workers)
        w.join();

    const auto lines = physicalLines (capture.KgetText());
    ASSERT_EQ (threads * linesPerThread, lines.size());
    for (const auto& line : lines)
    {
        // The closing word and the full pattern together catch a line that was cut or mixed with
        // another. The order of lines between threads is not checked.
        ASSERT_TRUE (line.endsWith (" end\r")) << line;
        ASSERT_TRUE (std::regex_match (line.dropLastCharacters (1).toStdString(), kLinePattern)) << line;
    }
}

TEST (Logger, AFolderWhereTheLogBelongsIsNeverDeletedAndNothingIsWritten)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    const auto folder = capture.KgetLogFile();
    // Creating a file below the log path also creates its parent folders, so the log path itself
    // becomes a folder.
    ASSERT_TRUE (folder.getChildFile ("kept.txt").create());

    KUtility::KwriteLog (K_LOG_ERROR, "dropped");

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_TRUE (folder.getChildFile ("kept.txt").existsAsFile());
}

TEST (Logger, NoLogIsMadeWithoutAnAbsoluteDataFolder)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    auto& settings = KUtility::KgetSystemSettings();
    const auto previous = settings.appDataFolder;

    for (const juce::String folder : { "", "relative" })
    {
        SCOPED_TRACE (folder);
        settings.appDataFolder = folder;
        // The reset follows the change of folder so that the next write works out the log path
        // anew. The same pair of steps restores the original folder after the loop.
        KUtility::kresetLogFile();
        KUtility::KwriteLog (K_LOG_ERROR, "dropped");
        // An empty path stands for having no log file. A relative folder gives the same result as
        // an empty one.
        EXPECT_EQ (juce::String(), KUtility::kgetLogFile().getFullPathName());
    }

    settings.appDataFolder = previous;
    KUtility::kresetLogFile();
    // With the original folder back, its log path must still be unused: the dropped lines did not
    // end up there either.
    EXPECT_FALSE (capture.KgetLogFile().exists());
}
