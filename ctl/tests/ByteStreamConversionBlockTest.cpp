/*
 * Checks three blocks that turn byte streams into logic values or numbers: one compares a stream
 * with a constant, one decodes its leading binary bytes, one reads its bytes as number text. A
 * test creates a block, gives its inputs values through the scheduler, runs a pass, then compares
 * the outputs and the collected reports. After 12/9, a report path holds the channel, a zero, and
 * 0 for the input or 1 for the output. Ending a cycle clears the written flags but keeps the
 * values, so a later pass still sees the old inputs.
 */
#include "ctl/tests/KCTLChannelBlockTest.h"

#include "ctl/KCTLByteStreamConversionBlocks.h"

#include <limits>
#include <string>
#include <vector>

namespace
{
    constexpr int streamToLogic = 800506;
    constexpr int streamToNumber = 800507;
    constexpr int streamTextToNumber = 800508;

    using KCTLTest::KstreamValue;

    /** A byte stream of the characters of a text, zero bytes included. */
    juce::var streamOfText (const std::string& text)
    {
        // The size is passed explicitly so that "3.25", a zero byte and "99" arrive as 7 bytes
        // instead of stopping after 4.
        return juce::var (juce::MemoryBlock (text.data(), text.size()));
    }

    using ByteStreamConversionBlockTest = KCTLTest::KChannelBlockTest;
}

//==============================================================================
TEST_F (ByteStreamConversionBlockTest, StreamToLogicIsTrueExactlyForTheConstantBytes)
{
    auto block = KrunConfigured<KCTLBTOL___CComponent> (streamToLogic, { { 2, "01 02" } },
                                                   { KstreamValue ("0102"), KstreamValue ("010203"), KstreamValue ("0201"),
                                                     KstreamValue (""), 5.0 });
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*block, 0));
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ (juce::var (false), scheduler.KgetOutput (*block, c)) << c;

    // The number on channel 4 produces nothing; the empty input equals the remembered empty
    // stream and is not reported.
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 4));
    // Channels 0 to 2 report input and output, channel 3 its output only, which makes 3 * 2 + 1 =
    // 7 reports.
    const auto reports = scheduler.KtakeReports();
    EXPECT_EQ (7, reports.size());
    EXPECT_EQ ("/CTL/BTOL___C/12/9/0/0/0=0102", reports[0]);
    EXPECT_EQ ("/CTL/BTOL___C/12/9/3/0/1=0", reports[6]);

    // An empty constant equals an empty input.
    block->KparameterUpdated (255, 0, 2, "");
    // No input is set here: channel 3 still holds the empty stream of the first pass and is now
    // compared with the new constant.
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*block, 3));
}

TEST_F (ByteStreamConversionBlockTest, StreamToLogicReportsAnInputOnlyWhenItsBytesChange)
{
    auto block = world.KmakeBlock<KCTLBTOL___CComponent> (streamToLogic, 1);
    ASSERT_NE (nullptr, block);
    scheduler.KnumberBlock (*block);
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 0, 0, 0, KstreamValue ("01")));
    // Initialisation loads the stored input, so the value has to be stored before this call.
    // Otherwise the first pass would also report the input 01.
    block->KinitializeProcessControl();

    // The stored input is the remembered one.
    scheduler.KsetInput (*block, 0, KstreamValue ("01"));
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BTOL___C/12/9/0/0/1=0" }), scheduler.KtakeReports());

    // A parameter 0 of a channel sets the remembered input; the forced pass reports the
    // present input because it differs from 0a0b.
    block->KparameterUpdated (0, 0, 0, "0a0b");
    scheduler.KendCycle();
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BTOL___C/12/9/0/0/0=01", "/CTL/BTOL___C/12/9/0/0/1=0" }), scheduler.KtakeReports());

    // Now the remembered input equals the present one, so the pass repeats the output report but
    // not the input report.
    block->KparameterUpdated (0, 0, 0, "01");
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BTOL___C/12/9/0/0/1=0" }), scheduler.KtakeReports());
}

//==============================================================================
TEST_F (ByteStreamConversionBlockTest, StreamToNumberDecodesTheLeadingBytesByDataTypeAndByteOrder)
{
    struct Group
    {
        const char* dataType;
        const char* swap;
        std::vector<juce::var> inputs;
        std::vector<double> expected;
    };

    // Each input gets its own channel. With swap 0 the lowest byte comes first: 2c01 is 0x012c =
    // 300, and with swap 1 the same number is written 012c. Integers are signed, so ff gives -1.
    // Surplus bytes are ignored, a stream too short for its type gives 0, and so does the unknown
    // type 9. The expected 0.1 goes through float because the decoded four bytes are not the
    // double 0.1.
    const Group groups[] = {
        { "0", "0", { KstreamValue ("ff"), KstreamValue ("7f00") }, { -1.0, 127.0 } },
        { "0", "1", { KstreamValue ("80") }, { -128.0 } },
        { "1", "0", { KstreamValue ("2c01"), KstreamValue ("ffff"), KstreamValue ("01") }, { 300.0, -1.0, 0.0 } },
        { "1", "1", { KstreamValue ("012c") }, { 300.0 } },
        { "2", "0", { KstreamValue ("00000080"), KstreamValue ("000000") }, { -2147483648.0, 0.0 } },
        { "2", "1", { KstreamValue ("00000100ff") }, { 256.0 } },
        { "3", "0", { KstreamValue ("0000803f"), KstreamValue ("cdcccc3d") }, { 1.0, (double) 0.1f } },
        { "3", "1", { KstreamValue ("3f800000") }, { 1.0 } },
        { "4", "0", { KstreamValue ("000000000000f03f"), KstreamValue ("000000000000f0") }, { 1.0, 0.0 } },
        { "4", "1", { KstreamValue ("c000000000000000") }, { -2.0 } },
        { "9", "0", { KstreamValue ("01"), KstreamValue ("0102030405060708") }, { 0.0, 0.0 } },
    };

    for (const auto& group : groups)
    {
        SCOPED_TRACE (juce::String ("type ") + group.dataType + " swap " + group.swap);
        auto block = KrunConfigured<KCTLBTON___CComponent> (streamToNumber, { { 2, group.swap }, { 3, group.dataType } }, group.inputs);
        ASSERT_NE (nullptr, block);
        for (size_t c = 0; c < group.inputs.size(); ++c)
            EXPECT_EQ (group.expected[c], (double) scheduler.KgetOutput (*block, (int) c)) << c;

        // The scheduler serves every group, so reports and written flags are dropped before the
        // next block is made.
        scheduler.KtakeReports();
        scheduler.KendCycle();
    }
}

TEST_F (ByteStreamConversionBlockTest, AnEmptyStreamEndsAPassOfStreamToNumber)
{
    auto block = KmakeReady<KCTLBTON___CComponent> (streamToNumber, 3);
    ASSERT_NE (nullptr, block);
    block->KparameterUpdated (255, 0, 3, "1");
    // Makes the remembered input of channel 1 differ from the empty stream; if both were empty,
    // the empty input would not show up in the reports.
    block->KparameterUpdated (1, 0, 0, "aa");

    scheduler.KsetInput (*block, 0, KstreamValue ("2c01"));
    scheduler.KsetInput (*block, 1, KstreamValue (""));
    scheduler.KsetInput (*block, 2, KstreamValue ("0100"));
    scheduler.KrunPass (*block);

    EXPECT_EQ (juce::var (300.0), scheduler.KgetOutput (*block, 0));
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 1));
    // Channel 2 holds a decodable stream, yet it is neither reported nor converted, because the
    // pass stops at channel 1.
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 2));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BTON___C/12/9/0/0/0=2c01", "/CTL/BTON___C/12/9/0/0/1=300", "/CTL/BTON___C/12/9/1/0/0=" }),
               scheduler.KtakeReports());
    // The early end of the pass must still clear value updated.
    EXPECT_FALSE (block->KisValueUpdated());
}

//==============================================================================
TEST_F (ByteStreamConversionBlockTest, StreamTextToNumberReadsTheCharactersUpToTheFirstZeroByte)
{
    struct Case { const char* dataType; std::string text; double expected; };
    // Types 0 and 2 read an integer, clamped to the 32-bit range, and stop at the first character
    // that does not fit, so 3.9 gives 3. Types 3 and 4 also take fractions and exponents; type 3
    // rounds to float, where 1e39 is too large and becomes infinity. The literal "\xff" "12" is
    // split because a hex escape would otherwise swallow the digits after it.
    const Case cases[] = {
        { "2", " -42abc", -42.0 },
        { "2", "99999999999", 2147483647.0 },
        { "2", "-99999999999", -2147483648.0 },
        { "0", "1000", 1000.0 },                       // not limited to 8 bits
        { "2", "3.9", 3.0 },
        { "4", std::string ("3.25\0" "99", 7), 3.25 },
        { "4", "1e3", 1000.0 },
        { "4", "abc", 0.0 },
        { "4", "", 0.0 },
        { "4", " 12\xff", 12.0 },
        { "4", "\xff" "12", 0.0 },
        { "3", "0.1", (double) 0.1f },                 // 0.10000000149011612
        { "3", "1e39", std::numeric_limits<double>::infinity() },
        { "9", "5", 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("type ") + c.dataType + " bytes " + KCTLTest::KstreamText (streamOfText (c.text)));
        auto block = KrunConfigured<KCTLBSTON__CComponent> (streamTextToNumber, { { 2, c.dataType } }, { streamOfText (c.text) });
        ASSERT_NE (nullptr, block);
        EXPECT_EQ (c.expected, (double) scheduler.KgetOutput (*block, 0));
        scheduler.KtakeReports();
        scheduler.KendCycle();
    }
}

TEST_F (ByteStreamConversionBlockTest, StreamTextToNumberEmitsOnEveryWrittenInputAndReportsChangesOnly)
{
    auto block = KrunConfigured<KCTLBSTON__CComponent> (streamTextToNumber, { { 2, "4" } }, { streamOfText ("2.5") });
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BSTON__C/12/9/0/0/0=322e35", "/CTL/BSTON__C/12/9/0/0/1=2.5" }), scheduler.KtakeReports());

    scheduler.KendCycle();
    // The same bytes are written again: the output is emitted and reported once more, while the
    // unchanged input is not.
    scheduler.KsetInput (*block, 0, streamOfText ("2.5"));
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BSTON__C/12/9/0/0/1=2.5" }), scheduler.KtakeReports());

    // An input of another kind produces nothing.
    scheduler.KendCycle();
    scheduler.KsetInput (*block, 0, 7.0);
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
    // The written flag is checked, not the presence of a value, since the earlier passes already
    // gave this output one.
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
}
