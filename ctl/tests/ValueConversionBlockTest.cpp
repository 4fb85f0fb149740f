/*
 * Checks the blocks that turn logic values and numbers into numbers, logic, bytes and text, one
 * value per channel. KrunConfigured makes a block from parameter texts and one input per channel
 * and runs a pass, after which the tests read the outputs and reports. A pass reports an input
 * only when it differs from the one remembered for that channel, while the output of an updated
 * channel is reported each time. The scheduler is shared by all blocks of a test, so loops take
 * the reports and end the cycle before they make the next block.
 */
#include "ctl/tests/KCTLChannelBlockTest.h"

#include "ctl/KCTLValueConversionBlocks.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{
    constexpr int conversionLogicToNumber = 800501;
    constexpr int conversionLogicToStream = 800502;
    constexpr int conversionNumberToLogic = 800503;
    constexpr int conversionNumberToStream = 800504;
    constexpr int conversionNumberToText = 800505;

    const double valueConversionNaN = std::numeric_limits<double>::quiet_NaN();

    using KCTLTest::KstreamValue;

    /** The hexadecimal text of the characters of a text. */
    std::string conversionTextBytes (const std::string& text)
    {
        // Gives the same form as KoutputStream, so the expected text can be compared with the
        // output byte by byte.
        return KCTLValue::KbytesText (juce::MemoryBlock (text.data(), text.size())).toStdString();
    }

    using ValueConversionBlockTest = KCTLTest::KChannelBlockTest;
}

//==============================================================================
TEST_F (ValueConversionBlockTest, LogicToNumberGivesTheOnOrOffValue)
{
    // Parameter 2 is the value for true and parameter 3 the value for false; the two inputs go to
    // channels 0 and 1.
    auto block = KrunConfigured<KCTLLTON___CComponent> (conversionLogicToNumber, { { 2, "5.5" }, { 3, "-1" } }, { true, false });
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (juce::var (5.5), scheduler.KgetOutput (*block, 0));
    EXPECT_EQ (juce::var (-1.0), scheduler.KgetOutput (*block, 1));

    // Only channel 0's input differs from its remembered false.
    EXPECT_EQ (juce::StringArray ({ "/CTL/LTON___C/12/9/0/0/0=1", "/CTL/LTON___C/12/9/0/0/1=5.5", "/CTL/LTON___C/12/9/1/0/1=-1" }),
               scheduler.KtakeReports());

    // Written again with the same values: the outputs again, the inputs not.
    scheduler.KendCycle();
    // An equal value still marks the input as updated, and that is enough for the output to be
    // written and reported again.
    scheduler.KsetInput (*block, 0, true);
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/LTON___C/12/9/0/0/1=5.5" }), scheduler.KtakeReports());

    // Nothing written and value updated clear: nothing at all.
    scheduler.KendCycle();
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));
    // Forced, because the line above has just shown that no pass is due. It proves that the pass
    // itself does nothing without an updated input or flag.
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 1));
}

TEST_F (ValueConversionBlockTest, LogicToNumberStartsFromItsStoredInputsAndSettings)
{
    auto block = world.KmakeBlock<KCTLLTON___CComponent> (conversionLogicToNumber, 1);
    ASSERT_NE (nullptr, block);
    scheduler.KnumberBlock (*block);
    // Stores true as the remembered input of channel 0. The setting below belongs to the block and
    // so uses 255 in place of the channel.
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 0, 0, 0, true));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 255, 0, 2, 2.5));
    block->KinitializeProcessControl();

    // Equal to the restored input, so only the output is reported. Had the stored input been
    // ignored, 9/0/0/0=1 would come first.
    scheduler.KsetInput (*block, 0, true);
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/LTON___C/12/9/0/0/1=2.5" }), scheduler.KtakeReports());
}

TEST_F (ValueConversionBlockTest, LogicToStreamGivesACopyOfTheOnOrOffBytes)
{
    // The bytes are given as hexadecimal text with a space between them. The bytes for false are
    // not set, so channel 1 gives an empty stream and its report ends at the equals sign.
    auto block = KrunConfigured<KCTLLTOB___CComponent> (conversionLogicToStream, { { 2, "01 02" } }, { true, false });
    ASSERT_NE (nullptr, block);
    EXPECT_EQ ("0102", KoutputStream (*block, 0));
    EXPECT_EQ ("", KoutputStream (*block, 1));

    // The remembered inputs start at false: the first true is a change, the first false not.
    EXPECT_EQ (juce::StringArray ({ "/CTL/LTOB___C/12/9/0/0/0=1", "/CTL/LTOB___C/12/9/0/0/1=0102", "/CTL/LTOB___C/12/9/1/0/1=" }),
               scheduler.KtakeReports());
}

//==============================================================================
TEST_F (ValueConversionBlockTest, NumberToLogicComparesInThousandths)
{
    struct Case { const char* constant; const char* comparison; double input; bool expected; };
    // Both sides are multiplied by 1000 and cut to an integer before they are compared. So 0.5009
    // becomes 500 and equals 0.5, while 0.501 becomes 501 and is greater. For 3e9 the product is
    // 3e12, far past the 2147483647 that a 32-bit integer can hold.
    const Case cases[] = {
        { "0.5", "2", 0.5004, false },  // 500 is not greater than 500
        { "0.5", "2", 0.501, true },
        { "0.5", "0", 0.5009, true },
        { "1", "1", 1.0004, false },
        { "1", "3", 0.999, false },
        { "-1", "5", -1.0009, true },
        { "0", "4", valueConversionNaN, true },  // a NaN reads as the lowest integer
        { "0", "4", 3e9, true },            // so does a product beyond 32 bits
        { "1", "7", 1.0, false },           // an unknown operator is never true
        { "1", "-1", 1.0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.constant) + " op " + c.comparison + " " + juce::String (c.input));
        // The comparison is parameter 2 and the constant parameter 3, the reverse of their order
        // in the table.
        auto block = KrunConfigured<KCTLNTOL___CComponent> (conversionNumberToLogic, { { 2, c.comparison }, { 3, c.constant } },
                                                            { c.input });
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (juce::var (c.expected), scheduler.KgetOutput (*block, 0));
        scheduler.KtakeReports();
        scheduler.KendCycle();
    }
}

TEST_F (ValueConversionBlockTest, NumberToLogicReportsItsInputWithThreeDecimalsAndANaNOnEveryPass)
{
    auto block = KrunConfigured<KCTLNTOL___CComponent> (conversionNumberToLogic, {}, { 2.0, valueConversionNaN });
    ASSERT_NE (nullptr, block);
    const auto reports = scheduler.KtakeReports();
    // Two channels with an input and an output report each. It is an assertion because the lines
    // below index into the list.
    ASSERT_EQ (4, reports.size());
    EXPECT_EQ ("/CTL/NTOL___C/12/9/0/0/0=2.000", reports[0]);
    EXPECT_EQ ("/CTL/NTOL___C/12/9/0/0/1=0", reports[1]);
    // The text of a NaN is not fixed here, only the path before it; the second pass is compared
    // with whatever text came out.
    EXPECT_TRUE (reports[2].startsWith ("/CTL/NTOL___C/12/9/1/0/0=")) << reports[2];

    // A NaN never equals its remembered self; 2 does.
    scheduler.KendCycle();
    scheduler.KsetInput (*block, 0, 2.0);
    scheduler.KsetInput (*block, 1, valueConversionNaN);
    scheduler.KrunPass (*block);
    const auto again = scheduler.KtakeReports();
    // Channel 0 reports only its output, channel 1 both its input and its output. That makes three
    // reports, with the NaN input at index 1.
    EXPECT_EQ (3, again.size());
    EXPECT_EQ (reports[2], again[1]);
}

//==============================================================================
TEST_F (ValueConversionBlockTest, NumberToStreamEncodesByDataTypeAndByteOrder)
{
    // Data type and byte order are settings of the whole block, so inputs that share them run
    // together as the channels of one block.
    struct Group
    {
        const char* dataType;
        const char* swap;
        std::vector<juce::var> inputs;
        std::vector<std::string> expected;
    };

    // Neighbouring floats are 2^104 apart at this size, so adding 2^102 goes a quarter of a step
    // past the largest one. The nearest float is still the largest, not infinity.
    const double aboveLargestFloat = (double) std::numeric_limits<float>::max() + std::ldexp (1.0, 102); // rounds down to it

    // Bytes come out lowest first unless swapped. For type 1, 300.7 is cut to 300 = 0x012c and
    // gives 2c01, or 012c when swapped; 70000 = 0x11170 keeps its low 16 bits and gives 7011. For
    // type 2, 1e10 does not fit and gives the lowest integer, 0x80000000. For type 3, 1e39 becomes
    // infinity. Types 5 and -1 give an empty stream.
    const Group groups[] = {
        { "0", "0", { 255.0, 256.0, -1.0, 3.9, 3e9 }, { "ff", "00", "ff", "03", "00" } },
        { "0", "1", { 255.0 }, { "ff" } },
        { "1", "0", { 300.7, -1.5, 70000.0 }, { "2c01", "ffff", "7011" } },
        { "1", "1", { 300.7 }, { "012c" } },
        { "2", "0", { 1e10, -2.0, valueConversionNaN, 256.0 }, { "00000080", "feffffff", "00000080", "00010000" } },
        { "2", "1", { 1e10, 256.0 }, { "80000000", "00000100" } },
        { "3", "0", { 1.0, 1e39, -1e39, aboveLargestFloat }, { "0000803f", "0000807f", "000080ff", "ffff7f7f" } },
        { "3", "1", { 1.0 }, { "3f800000" } },
        { "4", "0", { 1.0 }, { "000000000000f03f" } },
        { "4", "1", { 1.0, -2.0 }, { "3ff0000000000000", "c000000000000000" } },
        { "5", "0", { 1.0 }, { "" } },
        { "-1", "1", { 1.0 }, { "" } },
    };

    for (const auto& group : groups)
    {
        SCOPED_TRACE (juce::String ("type ") + group.dataType + " swap " + group.swap);
        auto block = KrunConfigured<KCTLNTOB___CComponent> (conversionNumberToStream, { { 2, group.dataType }, { 3, group.swap } },
                                                            group.inputs);
        ASSERT_NE (nullptr, block);
        // The position in the group is also the channel number. The input is printed on failure,
        // since the trace names only the settings.
        for (size_t c = 0; c < group.inputs.size(); ++c)
            EXPECT_EQ (group.expected[c], KoutputStream (*block, (int) c)) << (double) group.inputs[c];

        scheduler.KtakeReports();
        scheduler.KendCycle();
    }
}

TEST_F (ValueConversionBlockTest, NumberToStreamReportsTheInputAsANumberAndTheOutputInHex)
{
    auto block = KrunConfigured<KCTLNTOB___CComponent> (conversionNumberToStream, { { 2, "1" } }, { 300.7 });
    ASSERT_NE (nullptr, block);
    // The input is reported as it arrived, 300.7, although only 300 is encoded.
    EXPECT_EQ (juce::StringArray ({ "/CTL/NTOB___C/12/9/0/0/0=300.7", "/CTL/NTOB___C/12/9/0/0/1=2c01" }), scheduler.KtakeReports());

    // "true" is not "1": no swap.
    block->KparameterUpdated (255, 0, 3, "true");
    scheduler.KrunPass (*block);
    // A swap would have given 012c, as the byte order table shows for the same input.
    EXPECT_EQ ("2c01", KoutputStream (*block, 0));
}

//==============================================================================
TEST_F (ValueConversionBlockTest, NumberToTextWritesFixedPointTextPaddedToItsWidth)
{
    struct Case { const char* decimals; const char* width; const char* left; double input; std::string expected; };
    // Decimals are held to 0..10 and the width to 0..20: 99 decimals give ten zeros, -4 gives none
    // so that 1.75 rounds to 2, and the width 2147483648, one past the largest 32-bit integer,
    // still ends at 20. The width is a minimum, so 123.46 with its six characters passes a width
    // of 2 whole.
    const Case cases[] = {
        { "2", "0", "0", 3.14159, "3.14" },
        { "2", "6", "0", 3.14159, "  3.14" },
        { "2", "6", "1", 3.14159, "3.14  " },
        { "2", "2", "0", 123.456, "123.46" },  // a longer text is not cut
        { "1", "0", "0", -1.5, "-1.5" },
        { "0", "0", "0", 2.5, "2" },           // the exact binary value, ties to even
        { "2", "0", "0", -0.001, "-0.00" },    // the sign stays where only zeros show
        { "2", "0", "0", 0.0, "0.00" },
        { "3", "4", "2", 7.0, "7.000" },       // left justify needs the integer 1
        // Settings outside the ranges (from texts) are clamped when the format is built.
        { "99", "0", "0", 1.0, "1.0000000000" },
        { "-4", "0", "0", 1.75, "2" },
        { "0", "2147483648", "0", 1.0, std::string (19, ' ') + "1" },
        { "0", "-3", "0", 1.0, "1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.decimals) + "/" + c.width + "/" + c.left + " " + juce::String (c.input));
        auto block = KrunConfigured<KCTLNTOBS__CComponent> (conversionNumberToText, { { 2, c.decimals }, { 3, c.width }, { 4, c.left } },
                                                            { c.input });
        ASSERT_NE (nullptr, block);
        // Compared as hexadecimal text, where each padding space shows as 20 and its side can be
        // seen in a failure.
        EXPECT_EQ (conversionTextBytes (c.expected), KoutputStream (*block, 0));
        scheduler.KtakeReports();
        scheduler.KendCycle();
    }
}

//==============================================================================
TEST_F (ValueConversionBlockTest, ParameterSetsReachOnlyTheBlockAndItsChannels)
{
    auto block = KmakeReady<KCTLLTON___CComponent> (conversionLogicToNumber, 8);
    ASSERT_NE (nullptr, block);
    // Clears the flag the preparation may have left, so that the first set below is judged on its
    // own.
    scheduler.KrunPass (*block);

    // The flagged member says whether the change must set value updated, which is also how a
    // refused change is told from one that is taken without effect.
    struct Set { int channel; int parameter; const char* text; bool flagged; };
    const Set sets[] = {
        { 70, 2, "9", false },   // beyond the 8 channels
        { 255, 4, "9", false },  // a parameter LTON does not have
        { 255, 0, "1", false },  // a channel's input needs a channel
        { 255, 1, "1", false },
        { 3, 1, "1", true },     // taken, changes nothing a pass reads
        { 3, 2, "4", true },     // a channel reaches the block's settings too
        { 0, 0, "1", true },
    };

    for (const auto& set : sets)
    {
        block->KparameterUpdated ((juce::uint8) set.channel, 0, (juce::uint8) set.parameter, set.text);
        EXPECT_EQ (set.flagged, block->KisValueUpdated()) << set.channel << "/" << set.parameter;
        // Uses up the flag before the next set; otherwise one accepted change would make a refused
        // one after it look accepted.
        scheduler.KrunPass (*block);
        scheduler.KtakeReports();
    }

    // Channel 0's remembered input is true now: a true input is not reported, On is 4.
    scheduler.KsetInput (*block, 0, true);
    scheduler.KrunPass (*block);
    // Both values come from the loop: the set for channel 0 made its remembered input true, and
    // the set sent to channel 3 changed the On value of the whole block to 4.
    EXPECT_EQ (juce::StringArray ({ "/CTL/LTON___C/12/9/0/0/1=4" }), scheduler.KtakeReports());

    // Before an initialisation and after a release only the block itself is reached.
    block->KreleaseProcessControl();
    EXPECT_EQ (0, block->KgetChannelCount());
    // Clears any flag still set, and must do so with no channels left. The same channel 0 set that
    // was taken above is then refused, while a setting sent to 255 is still taken.
    scheduler.KrunPass (*block);
    block->KparameterUpdated (0, 0, 0, "0");
    EXPECT_FALSE (block->KisValueUpdated());
    block->KparameterUpdated (255, 0, 3, "1");
    EXPECT_TRUE (block->KisValueUpdated());
}
