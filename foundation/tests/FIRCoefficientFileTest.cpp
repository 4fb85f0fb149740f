/*
 * Checks the import of FIR coefficients from a text file into a block of big-endian 32-bit floats.
 * Each test writes its input into the fixture's temporary folder, imports it, and looks at the
 * result, the block and the message together. The rule behind them is that success replaces the
 * block and keeps the message, while refusal sets a localized message and keeps the block.
 */
#include "foundation/KFIRCoefficientFile.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    class FIRCoefficientFile : public ::testing::Test
    {
    protected:
        juce::File write (const juce::String& name, const void* data, size_t size)
        {
            auto file = folder.KgetFolder().getChildFile (name);
            // replaceWithData deletes the file for no bytes; an empty file must exist.
            EXPECT_TRUE (size > 0 ? file.replaceWithData (data, size) : (file.deleteFile() && file.create().wasOk()));
            EXPECT_TRUE (file.existsAsFile());
            return file;
        }

        // Passes the size of the string rather than relying on a terminator, so zero bytes inside
        // the text reach the file.
        juce::File write (const juce::String& name, const std::string& text) { return write (name, text.data(), text.size()); }

        // Turns an imported block back into numbers, so that cases can be written as floats; fewer
        // than four bytes left at the end are ignored.
        static std::vector<float> floatsOf (const juce::MemoryBlock& block)
        {
            std::vector<float> values;
            const auto* bytes = static_cast<const juce::uint8*> (block.getData());
            // Written as i + 4 <= size because size - 4 would wrap around for an empty block.
            for (size_t i = 0; i + 4 <= block.getSize(); i += 4)
            {
                // Puts the most significant byte first whatever the host's byte order: 3F 00 00 00
                // becomes 0x3F000000. The memcpy below then takes over the bits as a float, here
                // 0.5, without converting the integer's value.
                const auto bits = juce::ByteOrder::bigEndianInt (bytes + i);
                float value = 0;
                std::memcpy (&value, &bits, sizeof (value));
                values.push_back (value);
            }
            return values;
        }

        static juce::String row (int number) { return KUtility::KgetLocalizedMessageText (number); }

        KTest::KTemporaryFolder folder;
    };

    // Two bytes can never be an import result, which comes in groups of four, so a block equal to
    // this was left alone.
    const juce::uint8 kUntouched[] = { 0xAA, 0xBB };
}

TEST_F (FIRCoefficientFile, ValuesBecomeBigEndianSingleFloats)
{
    // Content from before the call, to show that a successful import replaces the block instead of
    // appending to it.
    juce::MemoryBlock block ("old content", 11);
    juce::String message ("kept");

    ASSERT_TRUE (KUtility::KimportFIRCoefficientFile (write ("taps.txt", "0.5\r\n-0.25\r\n"), block, 4096, message));

    // 0.5 is 0x3F000000 and -0.25 is 0xBE800000.
    const juce::uint8 expected[] = { 0x3F, 0x00, 0x00, 0x00, 0xBE, 0x80, 0x00, 0x00 };
    EXPECT_EQ (juce::MemoryBlock (expected, sizeof (expected)), block);
    EXPECT_EQ ("kept", message);
}

TEST_F (FIRCoefficientFile, NumbersAreSplitOnlyAtLineEndsBlanksAndCommas)
{
    // An empty values list also stands for an expected refusal, so no separate flag is needed.
    struct Case { const char* name; std::string text; std::vector<float> values; };
    // After a tab or semicolon no second number starts, so only the leading 0.5 counts. The zero
    // byte case gives its length, 5, because a string built from the bare literal would end at
    // that byte.
    const Case cases[] = {
        { "commas without a final separator", "1,2,3", { 1.0f, 2.0f, 3.0f } },
        { "minus sign kept", "0.1,-0.2", { 0.1f, -0.2f } },
        { "plus sign and blanks", "  +0.75  0.125 ", { 0.75f, 0.125f } },
        { "tab is no separator", "0.5\t0.25", { 0.5f } },
        { "semicolon is no separator", "0.5;0.25", { 0.5f } },
        { "exponent", "1e-3\n", { 0.001f } },
        { "lone sign and point", "- . 2", { 0.0f, 0.0f, 2.0f } },
        { "heading with digits", "FIR 48 taps\n0.5\n", { 48.0f, 0.5f } },
        { "last byte alone", "abc 7", { 7.0f } },
        { "text around numbers", "x=3,y", { 3.0f } },
        { "non-ASCII unit drops the number", "1.5\xC2\xB5s 2.5\n", { 2.5f } },
        { "non-ASCII byte ending the data", "1.5\xC2", {} },
        { "zero byte inside a number", std::string ("4\0" "9 6", 5), { 4.0f, 6.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MemoryBlock block;
        juce::String message;
        const auto file = write ("case.txt", c.text);
        const bool ok = KUtility::KimportFIRCoefficientFile (file, block, 4096, message);

        // One number is enough for success, and a file that yields none is refused.
        EXPECT_EQ (! c.values.empty(), ok);
        EXPECT_EQ (c.values, floatsOf (block));
        if (c.values.empty())
        {
            EXPECT_EQ (row (402), message);
        }
    }
}

TEST_F (FIRCoefficientFile, RefusedFilesGiveTheirMessageAndLeaveTheBlock)
{
    const auto missing = folder.KgetFolder().getChildFile ("missing.txt");
    const auto empty = write ("empty.txt", std::string());
    const auto letters = write ("letters.txt", "no coefficients here\r\n");

    struct Case { const char* name; juce::File file; juce::String expected; };
    const Case cases[] = {
        { "empty path", juce::File(), row (401) },
        { "missing file", missing, row (401) + missing.getFullPathName() },
        { "folder", folder.KgetFolder(), row (401) + folder.KgetFolder().getFullPathName() },
        { "empty file", empty, row (402) },
        { "no number characters", letters, row (402) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Filled anew for each case, so that a change made by one refusal cannot hide in the next.
        juce::MemoryBlock block (kUntouched, sizeof (kUntouched));
        juce::String message;

        EXPECT_FALSE (KUtility::KimportFIRCoefficientFile (c.file, block, 4096, message));
        // Message 401 is a prefix for the path, so an empty path leaves the prefix alone.
        EXPECT_EQ (c.expected, message);
        EXPECT_EQ (juce::MemoryBlock (kUntouched, sizeof (kUntouched)), block);
    }

    // Fixes the wording itself, which the comparisons through row() would not notice changing.
    EXPECT_EQ ("Cannot open file : ", row (401));
    EXPECT_EQ ("No coefficient data available in file! Please select the correct file and retry.", row (402));
}

TEST_F (FIRCoefficientFile, CountUpToTheMaximumOfTapsIsAccepted)
{
    juce::String lines;
    for (int i = 0; i < 4097; ++i)
        lines << "0.001\n";
    const auto text = lines.toStdString();
    // Each line "0.001\n" has 6 characters, so the first 4096 * 6 = 24576 of them are exactly 4096
    // whole lines.
    const auto exact = write ("4096.txt", text.substr (0, 4096 * 6));
    const auto over = write ("4097.txt", text);

    juce::MemoryBlock block;
    juce::String message;
    ASSERT_TRUE (KUtility::KimportFIRCoefficientFile (exact, block, 4096, message));
    // Four bytes for each value: 16384.
    EXPECT_EQ (4096u * 4, block.getSize());

    juce::MemoryBlock untouched (kUntouched, sizeof (kUntouched));
    EXPECT_FALSE (KUtility::KimportFIRCoefficientFile (over, untouched, 4096, message));
    // The count stands between two message rows and is the number found in the file, not the
    // maximum.
    EXPECT_EQ (row (403) + "4097" + row (404), message);
    EXPECT_EQ ("Number of coefficient data is : 4097 which is larger than the max number of Tap defined in FIR filter. "
               "Either increase the number of Tap or decrease the number of coefficients in file.",
               message);
    EXPECT_EQ (juce::MemoryBlock (kUntouched, sizeof (kUntouched)), untouched);

    const auto one = write ("one.txt", "1\n");
    // A maximum of zero or less does not mean unlimited: a single value is already too many and is
    // reported as 1.
    for (const int maximum : { 0, -5 })
    {
        SCOPED_TRACE (maximum);
        EXPECT_FALSE (KUtility::KimportFIRCoefficientFile (one, block, maximum, message));
        EXPECT_EQ (row (403) + "1" + row (404), message);
    }
}

TEST_F (FIRCoefficientFile, MessagesFollowTheCurrentMessageLanguage)
{
    // The message language outlives the test, so the destructor puts it back to 0 on every way
    // out.
    struct LanguageReset { ~LanguageReset() { KUtility::KsetMessageLanguage (0); } } reset;
    KUtility::KsetMessageLanguage (1);

    juce::MemoryBlock block;
    juce::String message;
    EXPECT_FALSE (KUtility::KimportFIRCoefficientFile (write ("empty.txt", std::string()), block, 16, message));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (402), message);
    EXPECT_TRUE (message.isNotEmpty());
}
