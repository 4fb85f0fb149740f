/*
 * Checks five blocks that produce, cut, join or compare byte streams: a constant source, an
 * extractor with fixed ranges, an extractor of consecutive fields, a combiner and an if chain.
 * Settings reach a block either as stored values, which initialisation loads, or as text through a
 * parameter update, which marks the block as value updated. The tests then set inputs in the
 * scheduler, run passes and compare outputs, written flags and reports. In the report paths 255
 * stands in the channel's place for what belongs to the whole block. Reports pile up across passes
 * until they are taken.
 */
#include "ctl/tests/KCTLChannelBlockTest.h"

#include "ctl/KCTLByteStreamValueBlocks.h"

#include <vector>

namespace
{
    constexpr int valueConstant = 800400;
    constexpr int valueExtractor = 800401;
    constexpr int valueCombiner = 800402;
    constexpr int valueIf = 800403;
    constexpr int valueVariableExtractor = 800408;

    using ByteStreamValueBlockTest = KCTLTest::KChannelBlockTest;
    using KCTLTest::Kbytes;
    using KCTLTest::KstreamValue;
}

//==============================================================================
TEST_F (ByteStreamValueBlockTest, AConstantIsEmittedWhereItsOutputHasNoValueAndAgainAfterASet)
{
    auto block = world.KmakeBlock<KCTLBCONST_CComponent> (valueConstant, 2);
    ASSERT_NE (nullptr, block);
    scheduler.KnumberBlock (*block);
    // Stored before the initialisation, which loads the constants. Blanks and capital digits are
    // accepted, and the output reads back as 0102ff.
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 0, 0, 0, KstreamValue ("01 02 FF")));
    block->KinitializeProcessControl();

    // The first pass emits every constant; channel 1 holds the empty stream.
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    EXPECT_EQ ("0102ff", KoutputStream (*block, 0));
    EXPECT_EQ ("", KoutputStream (*block, 1));
    // An empty stream is a value like others: the output counts as written and gets a report with
    // nothing after the equals sign.
    EXPECT_TRUE (scheduler.KisOutputUpdated (*block, 1));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BCONST_C/12/9/0/0/0=0102ff", "/CTL/BCONST_C/12/9/1/0/0=" }), scheduler.KtakeReports());

    // Silence while the outputs hold their values and nothing was set.
    scheduler.KendCycle();
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));
    // The block asked for no pass, so one is forced to show that the pass itself also stays
    // silent.
    scheduler.KrunPass (*block);
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());

    // A set with blanks between the pairs; the next pass emits every channel again.
    block->KparameterUpdated (0, 0, 0, "A0 b1");
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // Only channel 0 was set, but channel 1 is emitted and reported again too, since a set
    // concerns the whole block.
    EXPECT_EQ ("a0b1", KoutputStream (*block, 0));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BCONST_C/12/9/0/0/0=a0b1", "/CTL/BCONST_C/12/9/1/0/0=" }), scheduler.KtakeReports());

    // Channel 255, a channel beyond the block and an unknown parameter change nothing.
    for (const auto& [channel, parameter] : { std::pair<int, int> { 255, 0 }, { 2, 0 }, { 0, 1 } })
    {
        // The pass above cleared value updated, so a flag seen here could only come from this
        // call.
        block->KparameterUpdated ((juce::uint8) channel, 0, (juce::uint8) parameter, "ff");
        EXPECT_FALSE (block->KisValueUpdated()) << channel << "/" << parameter;
    }
}

TEST_F (ByteStreamValueBlockTest, TheFixedExtractorCutsEachChannelsRangeOutOfTheInput)
{
    struct Range { const char* from; const char* to; const char* expected; };
    // From and To count from 0 and both ends belong to the range: 1 to 3 of 10 11 12 13 14 gives
    // 11 12 13. A To beyond the end is cut, so 3 to 100 gives 13 14. A From beyond the end or
    // greater than To gives an empty stream.
    const std::vector<Range> ranges = {
        { "1", "3", "111213" }, { "2", "2", "12" },  { "3", "1", "" },
        { "3", "100", "1314" }, { "5", "9", "" },    { "0", "0", "10" },
        { "-1", "2", "" },      // a negative From would read before the input
        { "-5", "-2", "" },
    };

    auto block = KmakeReady<KCTLBEXTRA_CComponent> (valueExtractor, (int) ranges.size());
    ASSERT_NE (nullptr, block);
    for (size_t c = 0; c < ranges.size(); ++c)
    {
        // Every range gets a channel of its own, so one input and one pass check them together.
        // Parameter 2 is From and parameter 3 is To.
        block->KparameterUpdated ((juce::uint8) c, 0, 2, ranges[c].from);
        block->KparameterUpdated ((juce::uint8) c, 0, 3, ranges[c].to);
    }

    scheduler.KsetInput (*block, 0, KstreamValue ("10 11 12 13 14"));
    scheduler.KrunPass (*block);
    for (size_t c = 0; c < ranges.size(); ++c)
        EXPECT_EQ (ranges[c].expected, KoutputStream (*block, (int) c)) << ranges[c].from << ".." << ranges[c].to;

    const auto reports = scheduler.KtakeReports();
    // One report for the shared input plus one for each of the 8 channels, those with an empty
    // result included.
    ASSERT_EQ ((int) ranges.size() + 1, reports.size());
    EXPECT_EQ ("/CTL/BEXTRA_C/12/9/255/0/0=1011121314", reports[0]);
    EXPECT_EQ ("/CTL/BEXTRA_C/12/9/0/0/1=111213", reports[1]);

    // An empty input gives every channel an empty stream.
    scheduler.KendCycle();
    scheduler.KsetInput (*block, 0, KstreamValue (""));
    scheduler.KrunPass (*block);
    for (size_t c = 0; c < ranges.size(); ++c)
        EXPECT_EQ ("", KoutputStream (*block, (int) c));
}

TEST_F (ByteStreamValueBlockTest, TheFixedExtractorRunsOnAWrittenOrChangedInputOrAfterASet)
{
    // Its range starts from the stored From and To of the channel.
    auto block = KmakeReady<KCTLBEXTRA_CComponent> (valueExtractor, 1, false);
    ASSERT_NE (nullptr, block);
    // Only To is stored. From keeps its default 0, so the range 0 to 1 cuts 1011 out of 101112.
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 0, 0, 3, 1));
    block->KinitializeProcessControl();
    scheduler.KsetInput (*block, 0, KstreamValue ("10 11 12"));
    scheduler.KrunPass (*block);
    scheduler.KtakeReports();

    // Written again with the same bytes: the input is reported again and every channel emitted.
    scheduler.KendCycle();
    scheduler.KsetInput (*block, 0, KstreamValue ("10 11 12"));
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BEXTRA_C/12/9/255/0/0=101112", "/CTL/BEXTRA_C/12/9/0/0/1=1011" }), scheduler.KtakeReports());

    // Neither written nor set: nothing.
    scheduler.KendCycle();
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());

    // A set re-extracts the unchanged input without reporting it.
    block->KparameterUpdated (0, 0, 2, "2");
    // From is now 2 and To still 1, so the range is empty; the channel emits an empty stream
    // instead of keeping 1011.
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BEXTRA_C/12/9/0/0/1=" }), scheduler.KtakeReports());
    EXPECT_FALSE (block->KisValueUpdated());

    // An input of another kind suppresses the pass but still clears value updated.
    block->KparameterUpdated (0, 0, 2, "0");
    // The range 0 to 1 is valid again, so the missing reports come from the number at the input
    // and not from the settings.
    scheduler.KsetInput (*block, 0, 5.0);
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
    EXPECT_FALSE (block->KisValueUpdated());
}

TEST_F (ByteStreamValueBlockTest, TheVariableExtractorSplitsTheInputIntoConsecutiveFields)
{
    // Each channel: variable length ("1") or fixed width, its width and its terminator.
    struct Field { const char* variable; const char* width; const char* terminator; };
    struct Split
    {
        const char* input;
        Field first;
        Field second;
        const char* expectedFirst;
        const char* expectedSecond;
    };

    // A variable field runs to its terminator, which is skipped and belongs to neither field: with
    // 44, which is 0x2c, the first row splits into 4142 and 4344. Without a terminator in the
    // rest, the field takes everything and leaves the next one empty. The width does not limit a
    // variable field, and a fixed field takes terminator bytes as data. Only the low 8 bits of a
    // terminator count: 322 - 256 = 66 = 0x42.
    const Split splits[] = {
        { "41 42 2C 43 44 0D", { "1", "1", "44" }, { "1", "1", "13" }, "4142", "4344" },
        { "41 0D 42 0D", { "1", "1", "13" }, { "1", "1", "13" }, "41", "42" },
        { "41 42 2C 43 44 0D", { "0", "3", "0" }, { "0", "5", "0" }, "41422c", "43440d" },
        { "41 42", { "1", "1", "13" }, { "1", "1", "13" }, "4142", "" },
        { "41 42 43", { "0", "2", "0" }, { "0", "5", "0" }, "4142", "43" },   // cut at the end
        { "41 42 43", { "0", "0", "0" }, { "0", "2", "0" }, "", "4142" },     // width 0 keeps the position
        { "41 42 43", { "0", "-3", "0" }, { "0", "2", "0" }, "", "4142" },
        { "41 42 43", { "1", "1", "322" }, { "0", "9", "0" }, "41", "43" },   // terminator 322 is 0x42
        { "", { "1", "1", "0" }, { "0", "4", "0" }, "", "" },
    };

    for (const auto& split : splits)
    {
        SCOPED_TRACE (split.input);
        // A new block for each row keeps the settings and the last input of one row out of the
        // next.
        auto block = KmakeReady<KCTLBEXVAR_CComponent> (valueVariableExtractor, 2);
        ASSERT_NE (nullptr, block);

        int channel = 0;
        for (const auto& field : { split.first, split.second })
        {
            // Parameter 2 chooses variable length, 3 is the width and 4 the terminator in decimal
            // text. They are set before the pass because the start of the second field depends on
            // the first field's settings.
            block->KparameterUpdated ((juce::uint8) channel, 0, 2, field.variable);
            block->KparameterUpdated ((juce::uint8) channel, 0, 3, field.width);
            block->KparameterUpdated ((juce::uint8) channel, 0, 4, field.terminator);
            ++channel;
        }

        scheduler.KsetInput (*block, 0, KstreamValue (split.input));
        scheduler.KrunPass (*block);
        EXPECT_EQ (split.expectedFirst, KoutputStream (*block, 0));
        EXPECT_EQ (split.expectedSecond, KoutputStream (*block, 1));
        scheduler.KtakeReports();
        scheduler.KendCycle();
    }
}

TEST_F (ByteStreamValueBlockTest, TheVariableExtractorStartsFromItsStoredSettings)
{
    // The definition's defaults: fixed width 1.
    auto block = KmakeReady<KCTLBEXVAR_CComponent> (valueVariableExtractor, 2);
    ASSERT_NE (nullptr, block);
    // Each channel takes one byte, starting where the channel before it stopped; the third byte is
    // left over.
    scheduler.KsetInput (*block, 0, KstreamValue ("41 42 43"));
    scheduler.KrunPass (*block);
    EXPECT_EQ ("41", KoutputStream (*block, 0));
    EXPECT_EQ ("42", KoutputStream (*block, 1));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BEXVAR_C/12/9/255/0/0=414243", "/CTL/BEXVAR_C/12/9/0/0/1=41",
                                    "/CTL/BEXVAR_C/12/9/1/0/1=42" }),
               scheduler.KtakeReports());

    // Stored: channel 0 variable up to 0x42.
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 0, 0, 2, true));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 0, 0, 4, 0x42));
    // Stored values take effect only through an initialisation, here a second one on the same
    // block.
    block->KinitializeProcessControl();
    scheduler.KrunPass (*block);
    EXPECT_EQ ("41", KoutputStream (*block, 0));
    // Channel 1 still has fixed width 1. It gets 43 because the terminator 42 was skipped; with
    // the defaults it got 42.
    EXPECT_EQ ("43", KoutputStream (*block, 1));
}

TEST_F (ByteStreamValueBlockTest, TheCombinerJoinsItsInputsWhenAllHaveAValueAndOneChanged)
{
    auto block = KmakeReady<KCTLBCOMB__CComponent> (valueCombiner, 3);
    ASSERT_NE (nullptr, block);

    // One input absent: nothing emitted, the changed present inputs still reported.
    scheduler.KsetInput (*block, 0, KstreamValue ("01 02"));
    scheduler.KsetInput (*block, 1, KstreamValue ("03"));
    scheduler.KrunPass (*block);
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BCOMB__C/12/9/0/0/0=0102", "/CTL/BCOMB__C/12/9/1/0/0=03" }), scheduler.KtakeReports());

    // The third input holds a number: it counts as present but adds nothing and changes
    // nothing; a written stream input joins the others.
    scheduler.KendCycle();
    scheduler.KsetInput (*block, 2, 7.0);
    // All three inputs are present now, but a number does not count as a change and no stream was
    // written in this cycle, so nothing is joined.
    scheduler.KrunPass (*block);
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));

    // The bytes are the same as before. Writing them is enough to report the input and to join
    // 0102 and 03, in channel order, while the number adds nothing.
    scheduler.KsetInput (*block, 0, KstreamValue ("01 02"));
    scheduler.KrunPass (*block);
    EXPECT_EQ ("010203", KoutputStream (*block, 0));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BCOMB__C/12/9/0/0/0=0102", "/CTL/BCOMB__C/12/9/255/0/1=010203" }), scheduler.KtakeReports());

    // A change of one input joins all again.
    scheduler.KendCycle();
    scheduler.KsetInput (*block, 2, KstreamValue ("ff"));
    scheduler.KrunPass (*block);
    EXPECT_EQ ("010203ff", KoutputStream (*block, 0));
    // The block's own copy of the joined stream must match what it put on the output.
    EXPECT_EQ (juce::String ("010203ff"), KCTLValue::KbytesText (block->KgetCombined()));

    // Value updated alone (a parameter set) emits nothing.
    scheduler.KendCycle();
    scheduler.KtakeReports();
    // Unlike the fixed extractor, which extracts again after a set, the combiner needs a written
    // or changed input.
    block->KparameterUpdated (255, 0, 0, "");
    EXPECT_TRUE (block->KisValueUpdated());
    scheduler.KrunPass (*block);
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());

    // A new initialisation forgets the last inputs, so the present ones count as changed.
    block->KinitializeProcessControl();
    scheduler.KrunPass (*block);
    EXPECT_TRUE (scheduler.KisOutputUpdated (*block, 0));
    EXPECT_EQ ("010203ff", KoutputStream (*block, 0));
}

TEST_F (ByteStreamValueBlockTest, TheIfChainSetsTheFirstEqualConstantAndItsNumber)
{
    auto block = world.KmakeBlock<KCTLBIF____CComponent> (valueIf, 3);
    ASSERT_NE (nullptr, block);
    ASSERT_EQ (1, block->KgetNumInputIO());
    // Output 0 carries the number of the matching constant, and outputs 1 to 3 the states of
    // channels 0 to 2.
    ASSERT_EQ (4, block->KgetNumOutputIO());
    scheduler.KnumberBlock (*block);
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 0, 0, 3, KstreamValue ("01")));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 1, 0, 3, KstreamValue ("02")));
    // The same constant as channel 0, so that an input of 01 matches twice and the order of the
    // search becomes visible.
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 2, 0, 3, KstreamValue ("01")));
    block->KinitializeProcessControl();

    // The condition is the matching channel counted from 1, so 02 on channel 1 gives 2. A
    // condition of 0 means that no constant was equal.
    struct Case { const char* input; double condition; bool states[3]; };
    const Case cases[] = {
        { "01", 1.0, { true, false, false } },  // the later equal constant stays false
        { "02", 2.0, { false, true, false } },
        { "03", 0.0, { false, false, false } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.input);
        scheduler.KsetInput (*block, 0, KstreamValue (c.input));
        scheduler.KrunPass (*block);
        EXPECT_EQ (juce::var (c.condition), scheduler.KgetOutput (*block, 0));
        for (int channel = 0; channel < 3; ++channel)
        {
            EXPECT_EQ (juce::var (c.states[channel]), scheduler.KgetOutput (*block, channel + 1)) << channel;
            // False states and unchanged ones are written too, so a block downstream sees all the
            // states after each evaluation.
            EXPECT_TRUE (scheduler.KisOutputUpdated (*block, channel + 1));
        }
        scheduler.KendCycle();
    }

    const auto reports = scheduler.KtakeReports();
    // Each of the 3 cases reports the input, 3 states and the number, which makes 3 * 5 = 15. The
    // number comes last although it is output 0.
    ASSERT_EQ (15, reports.size());
    EXPECT_EQ (juce::StringArray ({ "/CTL/BIF____C/12/9/255/0/0=01", "/CTL/BIF____C/12/9/0/0/2=1", "/CTL/BIF____C/12/9/1/0/2=0",
                                    "/CTL/BIF____C/12/9/2/0/2=0", "/CTL/BIF____C/12/9/255/0/1=1" }),
               juce::StringArray (reports.strings.begin(), 5));

    // An empty input equals an empty constant.
    block->KparameterUpdated (1, 0, 3, "");
    scheduler.KsetInput (*block, 0, KstreamValue (""));
    scheduler.KrunPass (*block);
    // Channel 1 now holds the empty constant. Channel 0 still holds 01 and does not match, so the
    // number is 2.
    EXPECT_EQ (juce::var (2.0), scheduler.KgetOutput (*block, 0));
    scheduler.KtakeReports();

    // Neither written nor set: the input is reported all the same, nothing is evaluated.
    scheduler.KendCycle();
    scheduler.KrunPass (*block);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BIF____C/12/9/255/0/0=" }), scheduler.KtakeReports());
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
}

TEST_F (ByteStreamValueBlockTest, TheIfChainTakesItsParametersOnlyWhereTheyExist)
{
    auto block = KmakeReady<KCTLBIF____CComponent> (valueIf, 2);
    ASSERT_NE (nullptr, block);
    scheduler.KrunPass (*block);

    struct Set { int channel; int parameter; bool flagged; };
    // Parameter 0 is accepted for 255, and parameters 1 to 3 for a channel of the block. The
    // constant, parameter 3, does not exist for 255. With two channels, 2 and 9 lie beyond the
    // block, and parameter 4 is unknown.
    const Set sets[] = {
        { 255, 0, true }, { 1, 1, true },  { 0, 2, true },  { 255, 2, false },
        { 1, 3, true },   { 255, 3, false }, { 2, 3, false }, { 0, 4, false }, { 9, 0, false },
    };

    for (const auto& set : sets)
    {
        block->KparameterUpdated ((juce::uint8) set.channel, 0, (juce::uint8) set.parameter, "07");
        EXPECT_EQ (set.flagged, block->KisValueUpdated()) << set.channel << "/" << set.parameter;
        // The pass clears value updated; without it, a set that should be ignored would still show
        // the flag of the one before.
        scheduler.KrunPass (*block);
    }

    // The constant of channel 1 took the text.
    scheduler.KsetInput (*block, 0, KstreamValue ("07"));
    scheduler.KrunPass (*block);
    // Number 2 also shows that the constant of channel 0 was left alone: had it taken 07 as well,
    // it would have matched first and given 1.
    EXPECT_EQ (juce::var (2.0), scheduler.KgetOutput (*block, 0));
}
