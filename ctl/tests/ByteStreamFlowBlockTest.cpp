#include "ctl/tests/KCTLChannelBlockTest.h"

#include "ctl/KCTLByteStreamFlowBlocks.h"

namespace
{
    constexpr int flowDelay = 800404;
    constexpr int flowHolder = 800405;
    constexpr int flowInputSelector = 800406;
    constexpr int flowOutputSelector = 800407;
    constexpr int flowQueue = 800409;

    using KCTLTest::KstreamValue;

    class ByteStreamFlowBlockTest : public KCTLTest::KChannelBlockTest
    {
    protected:
        /** Takes the value of an input away, as a block upstream that never emitted. */
        void flowClearInput (const KCTLCompilableComponent& block, int input)
        {
            scheduler.presentFlags.set ((int) block.KgetInputBuffer (input), 0);
            scheduler.updatedFlags.set ((int) block.KgetInputBuffer (input), 0);
        }

        /** One cycle: a pass when the block asks for one, its reports, then the flags cleared. */
        juce::StringArray flowCycle (KCTLModuleComponent& block)
        {
            scheduler.KrunIfRequired (block);
            scheduler.KendCycle();
            return scheduler.KtakeReports();
        }

        KCTLTest::KScopedTestClock clock;
    };
}

//==============================================================================
TEST_F (ByteStreamFlowBlockTest, TheDelayEmitsEveryWrittenStreamInOrderAfterItsDelay)
{
    auto block = KmakeReady<KCTLBDELAY_CComponent> (flowDelay, 1);
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (200, block->KgetDelay()); // the definition's default
    block->KparameterUpdated (255, 0, 2, "1000");
    EXPECT_EQ (1000, block->KgetDelay());

    const auto start = clock.KgetTime();
    juce::StringArray reported;
    for (const auto* bytes : { "01", "02", "02" })
    {
        scheduler.KsetInput (*block, 0, KstreamValue (bytes));
        reported.addArray (flowCycle (*block));
        clock.Kadvance (100);
    }

    // The written repeat is queued although it is not reported again.
    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/0=01", "/CTL/BDELAY_C/12/9/0/0/0=02" }), reported);
    clock.KsetTime (start + 999);
    EXPECT_TRUE (block->KisProcessRequired (scheduler.updatedFlags));
    EXPECT_EQ (juce::StringArray(), flowCycle (*block));
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));

    clock.KsetTime (start + 5000);
    juce::StringArray emitted;
    while (block->KisProcessRequired (scheduler.updatedFlags))
        emitted.addArray (flowCycle (*block));

    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/1=01", "/CTL/BDELAY_C/12/9/0/0/1=02", "/CTL/BDELAY_C/12/9/0/0/1=02" }),
               emitted);
}

TEST_F (ByteStreamFlowBlockTest, TheDelayReportsChangedInputsAndLetsOneStreamLeavePerPass)
{
    auto block = KmakeReady<KCTLBDELAY_CComponent> (flowDelay, 2);
    ASSERT_NE (nullptr, block);
    block->KparameterUpdated (0, 0, 2, "1000");
    flowCycle (*block);

    const auto start = clock.KgetTime();
    scheduler.KsetInput (*block, 0, KstreamValue ("0a"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/0=0a" }), flowCycle (*block));

    clock.Kadvance (100);
    scheduler.KsetInput (*block, 0, KstreamValue ("0b"));
    scheduler.KsetInput (*block, 1, KstreamValue ("1a"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/0=0b", "/CTL/BDELAY_C/12/9/1/0/0=1a" }), flowCycle (*block));

    // Exactly at the due time of the first; the second of channel 0 and channel 1's are not due.
    clock.KsetTime (start + 1000);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/1=0a" }), flowCycle (*block));

    clock.KsetTime (start + 1100);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/1=0b", "/CTL/BDELAY_C/12/9/1/0/1=1a" }), flowCycle (*block));
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));
}

TEST_F (ByteStreamFlowBlockTest, ADelayChangeQueuesThePresentStreamsAgainAndKeepsPendingDueTimes)
{
    auto block = KmakeReady<KCTLBDELAY_CComponent> (flowDelay, 1);
    ASSERT_NE (nullptr, block);
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 255, 0, 2, 1000));
    block->KinitializeProcessControl();

    const auto start = clock.KgetTime();
    scheduler.KsetInput (*block, 0, KstreamValue ("01"));
    flowCycle (*block); // due at start + 1000

    clock.KsetTime (start + 100);
    block->KparameterUpdated (255, 0, 2, "200");
    EXPECT_EQ (juce::StringArray(), flowCycle (*block)); // queued again, due at start + 300

    // The later entry is due first and leaves first; the earlier keeps its own due time.
    clock.KsetTime (start + 300);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/1=01" }), flowCycle (*block));
    clock.KsetTime (start + 999);
    EXPECT_EQ (juce::StringArray(), flowCycle (*block));
    clock.KsetTime (start + 1000);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BDELAY_C/12/9/0/0/1=01" }), flowCycle (*block));

    // Other parameters and channels beyond the block change nothing; a release drops what is pending.
    block->KparameterUpdated (255, 0, 1, "5");
    block->KparameterUpdated (1, 0, 2, "5");
    EXPECT_EQ (200, block->KgetDelay());
    EXPECT_FALSE (block->KisValueUpdated());

    scheduler.KsetInput (*block, 0, KstreamValue ("02"));
    flowCycle (*block);
    block->KreleaseProcessControl();
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));
}

//==============================================================================
TEST_F (ByteStreamFlowBlockTest, TheHolderPassesItsInputsOnAWrittenTrueEnableInRisingEdgeMode)
{
    auto block = KmakeReady<KCTLBBUFFERCComponent> (flowHolder, 2);
    ASSERT_NE (nullptr, block);
    EXPECT_FALSE (block->KisLevelTriggered());

    // Without enable nothing passes; the inputs are reported.
    scheduler.KsetInput (*block, 1, KstreamValue ("01"));
    scheduler.KsetInput (*block, 2, KstreamValue ("02"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/0/0/1=01", "/CTL/BBUFFERC/12/9/1/0/1=02" }), flowCycle (*block));
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));

    scheduler.KsetInput (*block, 0, true);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/255/0/0=1", "/CTL/BBUFFERC/12/9/0/0/2=01", "/CTL/BBUFFERC/12/9/1/0/2=02" }),
               flowCycle (*block));

    // An input changing while the enable stays true does not pass ...
    scheduler.KsetInput (*block, 1, KstreamValue ("03"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/0/0/1=03" }), flowCycle (*block));
    EXPECT_EQ ("01", KoutputStream (*block, 0));

    // ... until true is written again.
    scheduler.KsetInput (*block, 0, true);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/0/0/2=03", "/CTL/BBUFFERC/12/9/1/0/2=02" }), flowCycle (*block));

    // False passes nothing and the outputs keep their values.
    scheduler.KsetInput (*block, 0, false);
    scheduler.KsetInput (*block, 1, KstreamValue ("04"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/255/0/0=0", "/CTL/BBUFFERC/12/9/0/0/1=04" }), flowCycle (*block));
    EXPECT_EQ ("03", KoutputStream (*block, 0));
}

TEST_F (ByteStreamFlowBlockTest, TheHolderPassesOnEveryPassWhileEnabledInLevelMode)
{
    auto block = KmakeReady<KCTLBBUFFERCComponent> (flowHolder, 1);
    ASSERT_NE (nullptr, block);
    block->KparameterUpdated (1, 0, 3, "1"); // the enable input counts among the channels accepted
    EXPECT_TRUE (block->KisLevelTriggered());

    scheduler.KsetInput (*block, 0, true);
    scheduler.KsetInput (*block, 1, KstreamValue ("aa"));
    flowCycle (*block);

    for (int pass = 0; pass < 2; ++pass)
    {
        scheduler.KrunPass (*block);
        EXPECT_TRUE (scheduler.KisOutputUpdated (*block, 0)) << pass;
        EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/0/0/2=aa" }), scheduler.KtakeReports());
        scheduler.KendCycle();
    }

    // The enable input losing its value counts as false.
    flowClearInput (*block, 0);
    scheduler.KrunPass (*block);
    EXPECT_FALSE (scheduler.KisOutputUpdated (*block, 0));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/255/0/0=0" }), scheduler.KtakeReports());

    // "true" is not "1"; a channel beyond the inputs is not taken.
    block->KparameterUpdated (255, 0, 3, "true");
    EXPECT_FALSE (block->KisLevelTriggered());
    block->KparameterUpdated (2, 0, 3, "1");
    EXPECT_FALSE (block->KisLevelTriggered());
}

//==============================================================================
TEST_F (ByteStreamFlowBlockTest, TheQueueLetsOneStreamLeavePerPassInArrivalOrder)
{
    auto block = KmakeReady<KCTLBQUEUE_CComponent> (flowQueue, 3);
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (juce::StringArray(), flowCycle (*block));

    scheduler.KsetInput (*block, 0, KstreamValue ("01"));
    scheduler.KsetInput (*block, 2, KstreamValue ("03"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BQUEUE_C/12/9/0/0/0=01", "/CTL/BQUEUE_C/12/9/2/0/0=03", "/CTL/BQUEUE_C/12/9/255/0/1=01" }),
               flowCycle (*block));

    // A stream written again with the same bytes is queued behind the one still waiting.
    scheduler.KsetInput (*block, 0, KstreamValue ("01"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BQUEUE_C/12/9/0/0/0=01", "/CTL/BQUEUE_C/12/9/255/0/1=03" }), flowCycle (*block));

    EXPECT_TRUE (block->KisProcessRequired (scheduler.updatedFlags));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BQUEUE_C/12/9/255/0/1=01" }), flowCycle (*block));
    EXPECT_FALSE (block->KisProcessRequired (scheduler.updatedFlags));

    // A new initialisation drops the queue.
    scheduler.KsetInput (*block, 1, KstreamValue ("02"));
    scheduler.KsetInput (*block, 2, KstreamValue ("04"));
    scheduler.KrunPass (*block);
    scheduler.KendCycle();
    scheduler.KtakeReports(); // before the paths go with the release
    block->KinitializeProcessControl();
    scheduler.KrunPass (*block); // the last inputs start empty: the present streams count as new
    EXPECT_EQ ("01", KoutputStream (*block, 0));
}

//==============================================================================
TEST_F (ByteStreamFlowBlockTest, TheInputSelectorPassesTheSelectedInputOnASelectionChangeOrAWrite)
{
    auto block = KmakeReady<KCTLBINSEL_CComponent> (flowInputSelector, 4);
    ASSERT_NE (nullptr, block);
    const char* streams[] = { "0a", "0b", "0c", "0d" };
    for (int c = 0; c < 4; ++c)
        scheduler.KsetInput (*block, c + 1, KstreamValue (streams[c]));
    flowCycle (*block);

    struct Case
    {
        double select;
        juce::StringArray reports;
        bool flagLeftSet;
    };

    const Case cases[] = {
        { 2.9, { "/CTL/BINSEL_C/12/9/255/0/0=2", "/CTL/BINSEL_C/12/9/255/0/2=0b" }, false },
        { 2.1, {}, false },                                      // the same channel, not written
        { 0.5, { "/CTL/BINSEL_C/12/9/255/0/0=0" }, true },      // selects nothing
        { 5.0, { "/CTL/BINSEL_C/12/9/255/0/0=5" }, true },      // beyond the 4 channels
        { -3.0, { "/CTL/BINSEL_C/12/9/255/0/0=4294967295" }, true },
        { 4.0, { "/CTL/BINSEL_C/12/9/255/0/0=4", "/CTL/BINSEL_C/12/9/255/0/2=0d" }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.select);
        block->KparameterUpdated (255, 0, 0, ""); // value updated, to see whether a pass clears it
        scheduler.KsetInput (*block, 0, c.select);
        scheduler.KrunPass (*block);
        EXPECT_EQ (c.reports, scheduler.KtakeReports());
        EXPECT_EQ (c.flagLeftSet, block->KisValueUpdated());
        scheduler.KendCycle();
    }

    // The selected input written: emitted, also with its bytes unchanged.
    scheduler.KsetInput (*block, 4, KstreamValue ("0d"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BINSEL_C/12/9/255/0/2=0d" }), flowCycle (*block));

    // The selection outlives a new initialisation.
    block->KinitializeProcessControl();
    scheduler.KsetInput (*block, 0, 4.0);
    scheduler.KrunPass (*block);
    EXPECT_FALSE (scheduler.KtakeReports().contains ("/CTL/BINSEL_C/12/9/255/0/0=4"));
}

TEST_F (ByteStreamFlowBlockTest, TheInputSelectorEmitsNothingForAnInputWithoutValue)
{
    auto block = KmakeReady<KCTLBINSEL_CComponent> (flowInputSelector, 2);
    ASSERT_NE (nullptr, block);
    scheduler.KsetInput (*block, 2, KstreamValue ("0b"));
    scheduler.KsetInput (*block, 0, 1.0);
    scheduler.KrunPass (*block);

    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BINSEL_C/12/9/255/0/0=1", "/CTL/BINSEL_C/12/9/1/0/1=0b" }), scheduler.KtakeReports());
    EXPECT_TRUE (block->KisValueUpdated());
}

TEST_F (ByteStreamFlowBlockTest, TheOutputSelectorSendsItsInputToTheSelectedOutputOnly)
{
    auto block = KmakeReady<KCTLBOUTSELCComponent> (flowOutputSelector, 3);
    ASSERT_NE (nullptr, block);

    scheduler.KsetInput (*block, 0, 3.0);
    scheduler.KsetInput (*block, 1, KstreamValue ("aa"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BOUTSELC/12/9/255/0/0=3", "/CTL/BOUTSELC/12/9/255/0/1=aa", "/CTL/BOUTSELC/12/9/2/0/2=aa" }),
               flowCycle (*block));
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 0));

    // A change of selection sends the present input; output 3 keeps its value.
    scheduler.KsetInput (*block, 0, 1.0);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BOUTSELC/12/9/255/0/0=1", "/CTL/BOUTSELC/12/9/0/0/2=aa" }), flowCycle (*block));
    EXPECT_EQ ("aa", KoutputStream (*block, 2));

    // A written input goes to the selected output; out of range nothing goes and value
    // updated stays.
    scheduler.KsetInput (*block, 1, KstreamValue ("bb"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BOUTSELC/12/9/255/0/1=bb", "/CTL/BOUTSELC/12/9/0/0/2=bb" }), flowCycle (*block));

    block->KparameterUpdated (255, 0, 0, "");
    scheduler.KsetInput (*block, 0, -1.0);
    scheduler.KsetInput (*block, 1, KstreamValue ("cc"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BOUTSELC/12/9/255/0/0=4294967295", "/CTL/BOUTSELC/12/9/255/0/1=cc" }), flowCycle (*block));
    EXPECT_TRUE (block->KisValueUpdated());
    EXPECT_EQ ("bb", KoutputStream (*block, 0));

    // An input of another kind sends nothing.
    scheduler.KsetInput (*block, 0, 2.0);
    scheduler.KsetInput (*block, 1, 7.0);
    EXPECT_EQ (juce::StringArray ({ "/CTL/BOUTSELC/12/9/255/0/0=2" }), flowCycle (*block));
    EXPECT_FALSE (scheduler.KisOutputPresent (*block, 1));
}

TEST_F (ByteStreamFlowBlockTest, TheHolderStartsFromItsStoredEnableStateAndMode)
{
    auto block = world.KmakeBlock<KCTLBBUFFERCComponent> (flowHolder, 1);
    ASSERT_NE (nullptr, block);
    scheduler.KnumberBlock (*block);
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (9, 255, 0, 0, true));
    ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 255, 0, 3, true));
    block->KinitializeProcessControl();
    EXPECT_TRUE (block->KisLevelTriggered());

    // The stored enable state is true: a true enable is no change; level mode passes.
    scheduler.KsetInput (*block, 0, true);
    scheduler.KsetInput (*block, 1, KstreamValue ("aa"));
    EXPECT_EQ (juce::StringArray ({ "/CTL/BBUFFERC/12/9/0/0/1=aa", "/CTL/BBUFFERC/12/9/0/0/2=aa" }), flowCycle (*block));
}
