/*
 * Drives the conversion, flow and value blocks of the control library from creation to
 * destruction. One table pairs object IDs with concrete classes, and each block gets parameters
 * and passes before initialisation, after it and after release. A second test stores settings
 * first and reads the last report of a pass to show that initialisation picks them up. Both use
 * the fixture's scheduler to write inputs, run passes and end cycles.
 */
#include "ctl/tests/KCTLChannelBlockTest.h"

#include "ctl/KCTLByteStreamConversionBlocks.h"
#include "ctl/KCTLByteStreamFlowBlocks.h"
#include "ctl/KCTLByteStreamValueBlocks.h"
#include "ctl/KCTLValueConversionBlocks.h"

#include <functional>
#include <vector>

namespace
{
    struct LifecycleRow
    {
        int objectID;
        const char* name;
        std::function<bool (KCTLCompilableComponent&)> isOwnClass;
    };

    template <typename T>
    std::function<bool (KCTLCompilableComponent&)> lifecycleClass()
    {
        // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, so a
        // wrong class becomes a failed expectation. A class derived from T also matches.
        return [] (KCTLCompilableComponent& block) { return dynamic_cast<T*> (&block) != nullptr; };
    }

    const LifecycleRow lifecycleRows[] = {
        { 800400, "BCONST_C", lifecycleClass<KCTLBCONST_CComponent>() },
        { 800401, "BEXTRA_C", lifecycleClass<KCTLBEXTRA_CComponent>() },
        { 800402, "BCOMB__C", lifecycleClass<KCTLBCOMB__CComponent>() },
        { 800403, "BIF____C", lifecycleClass<KCTLBIF____CComponent>() },
        { 800404, "BDELAY_C", lifecycleClass<KCTLBDELAY_CComponent>() },
        { 800405, "BBUFFERC", lifecycleClass<KCTLBBUFFERCComponent>() },
        { 800406, "BINSEL_C", lifecycleClass<KCTLBINSEL_CComponent>() },
        { 800407, "BOUTSELC", lifecycleClass<KCTLBOUTSELCComponent>() },
        { 800408, "BEXVAR_C", lifecycleClass<KCTLBEXVAR_CComponent>() },
        { 800409, "BQUEUE_C", lifecycleClass<KCTLBQUEUE_CComponent>() },
        { 800501, "LTON___C", lifecycleClass<KCTLLTON___CComponent>() },
        { 800502, "LTOB___C", lifecycleClass<KCTLLTOB___CComponent>() },
        { 800503, "NTOL___C", lifecycleClass<KCTLNTOL___CComponent>() },
        { 800504, "NTOB___C", lifecycleClass<KCTLNTOB___CComponent>() },
        { 800505, "NTOBS__C", lifecycleClass<KCTLNTOBS__CComponent>() },
        { 800506, "BTOL___C", lifecycleClass<KCTLBTOL___CComponent>() },
        { 800507, "BTON___C", lifecycleClass<KCTLBTON___CComponent>() },
        { 800508, "BSTON__C", lifecycleClass<KCTLBSTON__CComponent>() },
    };

    class ChannelBlockLifecycleTest : public KCTLTest::KChannelBlockTest
    {
    protected:
        /** Every parameter a block could be sent, on a channel, the block and beyond it. */
        void lifecycleSetEverything (KCTLCompilableComponent& block)
        {
            // The test makes its blocks with two channels, so 0 and 1 are real channels, 2 lies
            // just past them and 255 addresses the whole block. That makes 4 x 6 = 24 updates per
            // call.
            for (const int channel : { 0, 1, 2, 255 })
                for (int parameter = 0; parameter < 6; ++parameter)
                    block.KparameterUpdated ((juce::uint8) channel, 0, (juce::uint8) parameter, "1");
        }

        /** Every input of the block written with a stream (the first with a number, which the
            selectors read), then a pass. */
        void lifecyclePass (KCTLCompilableComponent& block)
        {
            for (int input = 0; input < block.KgetNumInputIO(); ++input)
                scheduler.KsetInput (block, input, input == 0 ? juce::var (1.0) : KCTLTest::KstreamValue ("0102"));

            // Ending the cycle and dropping the reports keeps one phase of the test from leaking
            // into the next; the reports are not checked here.
            scheduler.KrunPass (block);
            scheduler.KendCycle();
            scheduler.KtakeReports();
        }

        // Built before the test body and destroyed after it, so the clock outlives the blocks,
        // which are local to the body.
        KCTLTest::KScopedTestClock clock;
    };
}

TEST_F (ChannelBlockLifecycleTest, EveryBlockIsItsOwnClassAndSafeBeforeInitialisationAndAfterRelease)
{
    for (const auto& row : lifecycleRows)
    {
        SCOPED_TRACE (row.name);
        auto block = KmakeReady<KCTLCompilableComponent> (row.objectID, 2, false);
        ASSERT_NE (nullptr, block);
        EXPECT_TRUE (row.isOwnClass (*block));
        EXPECT_EQ (juce::String (row.name), block->KgetModuleDefinitionName());

        // Before an initialisation there are no channels to read or write.
        lifecycleSetEverything (*block);
        lifecyclePass (*block);

        // Initialisation asks for one pass and may be repeated.
        block->KinitializeProcessControl();
        block->KinitializeProcessControl();
        // Asked before this phase writes an input, so the request cannot be put down to a new
        // input value.
        EXPECT_TRUE (block->KisProcessRequired (scheduler.updatedFlags));
        lifecyclePass (*block);
        lifecycleSetEverything (*block);
        lifecyclePass (*block);

        block->KreleaseProcessControl();
        lifecycleSetEverything (*block);
        lifecyclePass (*block);

        // Destroyed initialised.
        block->KinitializeProcessControl();
    }
}

TEST_F (ChannelBlockLifecycleTest, EveryConverterStartsFromItsStoredSettings)
{
    struct Stored { juce::uint8 parameter; juce::var value; };
    struct Row
    {
        int objectID;
        std::vector<Stored> settings; // per block, module type 0
        juce::var input;
        // The last report expected: an address, then the value, with byte streams as hex digits.
        const char* outputReport;
    };

    // Some values worked by hand: 300 is 1 x 256 + 44, hence the bytes 01 2c, and BTON___C turns
    // the same bytes back into 300. The number 2.0 becomes 32 2e 30 20 20, the text 2.0 and two
    // spaces; 34 32 is the text 42.
    const Row rows[] = {
        { 800501, { { 2, 2.5 }, { 3, -4.0 } }, false, "/CTL/LTON___C/12/9/0/0/1=-4" },
        { 800502, { { 2, KCTLTest::KstreamValue ("aa") } }, true, "/CTL/LTOB___C/12/9/0/0/1=aa" },
        { 800503, { { 2, 2 }, { 3, 0.5 } }, 0.501, "/CTL/NTOL___C/12/9/0/0/1=1" },
        { 800504, { { 2, 1 }, { 3, 1 } }, 300.0, "/CTL/NTOB___C/12/9/0/0/1=012c" },
        { 800505, { { 2, 1 }, { 3, 5 }, { 4, true } }, 2.0, "/CTL/NTOBS__C/12/9/0/0/1=322e302020" },
        { 800506, { { 2, KCTLTest::KstreamValue ("0102") } }, KCTLTest::KstreamValue ("0102"), "/CTL/BTOL___C/12/9/0/0/1=1" },
        { 800507, { { 2, 1 }, { 3, 1 } }, KCTLTest::KstreamValue ("012c"), "/CTL/BTON___C/12/9/0/0/1=300" },
        { 800508, { { 2, 2 } }, KCTLTest::KstreamValue ("3432"), "/CTL/BSTON__C/12/9/0/0/1=42" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.objectID);
        auto block = KmakeReady<KCTLCompilableComponent> (row.objectID, 1, false);
        ASSERT_NE (nullptr, block);
        // Stored under channel 255 before initialisation, with no KparameterUpdated call from the
        // test, so the expected output depends on initialisation reading these values.
        for (const auto& stored : row.settings)
            ASSERT_TRUE (block->KsetCurrentValueByKeyBytes (0, 255, 0, stored.parameter, stored.value));

        block->KinitializeProcessControl();
        scheduler.KsetInput (*block, 0, row.input);
        scheduler.KrunPass (*block);
        const auto reports = scheduler.KtakeReports();
        EXPECT_EQ (juce::String (row.outputReport), reports[reports.size() - 1]);
        scheduler.KendCycle();
    }
}
