#include "foundation/KMemoryBlockText.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

namespace
{
    const juce::uint8 kKnownBytes[] = { 0x00, 0x01, 0x02, 0xff, 0x80 };

    juce::MemoryBlock known() { return juce::MemoryBlock (kKnownBytes, sizeof (kKnownBytes)); }

    // A block that the cases start from, so that "unchanged" can be seen.
    juce::MemoryBlock before() { return juce::MemoryBlock ("old", 3); }

    struct BlockCase
    {
        const char* text;
        bool taken;
        size_t bytes; // size after a taken text
    };

    const BlockCase kBlockCases[] = {
        { "5..Df.+CH", true, 5 },              // what the framework writes for kKnownBytes
        { "0.", true, 0 },                     // an empty block
        { "1.AB", true, 1 },                   // twelve bits carry one byte
        { "3.AA AA", true, 3 },                // a blank carries nothing and is skipped
        { "-1.ABCD", false, 0 },               // negative: would be a size of 2^64 - 1
        { "4294967295.ABCD", false, 0 },       // wraps to -1 in 32 bits
        { "2000000000.ABCD", false, 0 },       // 2 GB of zeros from four characters
        { "99999999999999999999999.AB", false, 0 }, // beyond 64 bits
        { "67108865.AB", false, 0 },           // above the bound
        { "4.ABCD", false, 0 },                // one byte more than the characters carry
        { "3.AA  A", false, 0 },               // blanks are no characters
        { "2.AB", false, 0 },
        { ".AB", false, 0 },                   // no count
        { "+1.AB", false, 0 },
        { "x1.AB", false, 0 },
        { "1 .AB", false, 0 },
        { "AQ", false, 0 },                    // no full stop
        { "-0.", false, 0 },                   // digits only
    };
}

TEST (MemoryBlockText, CountIsCheckedAgainstItsCharactersAndTheBoundBeforeAllocating)
{
    for (const auto& c : kBlockCases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        KTest::KLogCapture capture (K_LOG_ERROR);
        auto block = before();

        EXPECT_EQ (c.taken, KUtility::KdecodeMemoryBlockText (c.text, block, "Refused"));

        EXPECT_EQ (c.taken ? c.bytes : before().getSize(), block.getSize());
        if (! c.taken)
        {
            EXPECT_EQ (before(), block);
        }
        EXPECT_EQ (c.taken ? juce::StringArray() : juce::StringArray { "Refused" }, capture.KgetMessages());
    }

    auto block = before();
    ASSERT_TRUE (KUtility::KdecodeMemoryBlockText (known().toBase64Encoding(), block, "Refused"));
    EXPECT_EQ (known(), block);
}

TEST (MemoryBlockText, BoundIsTheCallersAndAnEmptyTextIsQuiet)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    auto block = before();

    EXPECT_FALSE (KUtility::KdecodeMemoryBlockText ("", block, "Refused"));
    EXPECT_TRUE (capture.KgetMessages().isEmpty());

    EXPECT_FALSE (KUtility::KdecodeMemoryBlockText ("5..Df.+CH", block, "Refused", 4));
    EXPECT_TRUE (KUtility::KdecodeMemoryBlockText ("5..Df.+CH", block, "Refused", 5));
    EXPECT_EQ (known(), block);
    EXPECT_EQ (juce::StringArray { "Refused" }, capture.KgetMessages());
}

TEST (MemoryBlockText, AttributeReadsLikeAnAbsentOneWhenBad)
{
    KTest::KLogCapture capture (K_LOG_ERROR);
    juce::XmlElement element ("COMPONENT");
    auto block = before();

    EXPECT_FALSE (KUtility::KreadMemoryBlockAttribute (element, "IMAGE_DATA", block));
    element.setAttribute ("IMAGE_DATA", "");
    EXPECT_FALSE (KUtility::KreadMemoryBlockAttribute (element, "IMAGE_DATA", block));
    EXPECT_TRUE (capture.KgetMessages().isEmpty());

    // A long text is shown by its start only.
    element.setAttribute ("IMAGE_DATA", "2000000000." + juce::String::repeatedString ("A", 100));
    EXPECT_FALSE (KUtility::KreadMemoryBlockAttribute (element, "IMAGE_DATA", block));
    EXPECT_EQ (before(), block);
    EXPECT_EQ ((juce::StringArray { "Attribute IMAGE_DATA=\"2000000000.AAAAAAAAAAAAAAAAAAAAA...\" of COMPONENT is no memory block "
                                    "of at most 67108864 bytes that its characters carry; left out" }),
               capture.KgetMessages());

    element.setAttribute ("IMAGE_DATA", "5..Df.+CH");
    EXPECT_TRUE (KUtility::KreadMemoryBlockAttribute (element, "IMAGE_DATA", block));
    EXPECT_EQ (known(), block);
}
