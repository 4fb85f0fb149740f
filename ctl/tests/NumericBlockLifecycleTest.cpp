/*
 * Runs every numeric block in the table through its whole life, with one channel and with 64: used
 * before initialisation, initialised, initialised again without a release, and used after release.
 * At each stage all parameters are set and passes are run. Apart from the class and the request
 * for a pass after initialisation, no result is compared, so the test mostly shows that these
 * calls return in any of these states.
 */
#include "ctl/tests/KCTLNumericBlockTest.h"

#include "ctl/KCTLNADD___CComponent.h"
#include "ctl/KCTLNBUFFERCComponent.h"
#include "ctl/KCTLNCONST_CComponent.h"
#include "ctl/KCTLNDELAY_CComponent.h"
#include "ctl/KCTLNDIV___CComponent.h"
#include "ctl/KCTLNIF____CComponent.h"
#include "ctl/KCTLNINC___CComponent.h"
#include "ctl/KCTLNINSEL_CComponent.h"
#include "ctl/KCTLNMULT__CComponent.h"
#include "ctl/KCTLNOUTSELCComponent.h"
#include "ctl/KCTLNQUEUE_CComponent.h"
#include "ctl/KCTLNRCONV_CComponent.h"
#include "ctl/KCTLNSUB___CComponent.h"

namespace
{
    using LifecycleTest = KCTLTest::KNumericBlockTest;

    struct NumericLifecycleRow
    {
        int objectID;
        const char* name;
        // Tells whether a block is of the class the row expects; a plain function pointer, so that
        // rows for unrelated classes fit in one array.
        bool (*isItsClass) (KCTLCompilableComponent&);
    };

    template <typename Block>
    bool lifecycleIs (KCTLCompilableComponent& block)
    {
        // The pointer form of the cast gives null for another class, where the reference form
        // would throw.
        return dynamic_cast<Block*> (&block) != nullptr;
    }

    const NumericLifecycleRow numericLifecycleRows[] = {
        { 800300, "NCONST_C", &lifecycleIs<KCTLNCONST_CComponent> }, { 800301, "NRCONV_C", &lifecycleIs<KCTLNRCONV_CComponent> },
        { 800302, "NIF____C", &lifecycleIs<KCTLNIF____CComponent> }, { 800303, "NDELAY_C", &lifecycleIs<KCTLNDELAY_CComponent> },
        { 800304, "NADD___C", &lifecycleIs<KCTLNADD___CComponent> }, { 800305, "NSUB___C", &lifecycleIs<KCTLNSUB___CComponent> },
        { 800306, "NMULT__C", &lifecycleIs<KCTLNMULT__CComponent> }, { 800307, "NDIV___C", &lifecycleIs<KCTLNDIV___CComponent> },
        { 800309, "NINC___C", &lifecycleIs<KCTLNINC___CComponent> }, { 800311, "NBUFFERC", &lifecycleIs<KCTLNBUFFERCComponent> },
        { 800312, "NINSEL_C", &lifecycleIs<KCTLNINSEL_CComponent> }, { 800313, "NOUTSELC", &lifecycleIs<KCTLNOUTSELCComponent> },
        { 800314, "NQUEUE_C", &lifecycleIs<KCTLNQUEUE_CComponent> },
    };

    /** Parameter sets of every parameter a numeric block has, and one beyond, on the first,
        the last and beyond the last channel and on the block itself. */
    void lifecycleSetEverything (KCTLCompilableComponent& block)
    {
        // With 64 channels, 63 is the last one and 64 and 65 lie beyond; with one channel only 0
        // exists. 255 addresses the block itself.
        for (const int channel : { 0, 1, 62, 63, 64, 65, 254, 255 })
            for (juce::uint8 parameter = 0; parameter <= 8; ++parameter)
                block.KparameterUpdated ((juce::uint8) channel, 0, parameter, "1");
    }
}

TEST_F (LifecycleTest, EveryNumericBlockIsMadeAsItsClassAndRunsSafelyOutsideItsLifecycle)
{
    KCTLTest::KScopedTestClock clock;

    for (const auto& row : numericLifecycleRows)
    {
        for (const int channels : { 1, 64 })
        {
            SCOPED_TRACE (juce::String (row.name) + " with " + juce::String (channels) + " channels");
            // Each block gets tables of its own, so no flag or value of the previous one reaches
            // it. Declared before the block, they also outlive it.
            KCTLTest::KTestScheduler tables;
            auto block = world.KmakeBlock (row.objectID, channels);
            ASSERT_NE (nullptr, block);
            EXPECT_TRUE (row.isItsClass (*block));
            tables.KnumberBlock (*block);

            // Before the first initialisation, nothing to work on.
            lifecycleSetEverything (*block);
            tables.KrunPass (*block);
            tables.KtakeReports();

            block->KinitializeProcessControl();
            // The cap matters for the input selector: with 64 channels it has 65 inputs, and the
            // last has no buffer to write to.
            for (int input = 0; input < juce::jmin (block->KgetNumInputIO(), 64); ++input)
                tables.KsetInput (*block, input, 1.0);

            lifecycleSetEverything (*block);
            EXPECT_TRUE (tables.KrunIfRequired (*block));
            tables.KtakeReports();

            clock.Kadvance (1000000);
            // A second initialisation on purpose without a release, with the clock moved on since
            // the first.
            block->KinitializeProcessControl();
            tables.KrunPass (*block);
            tables.KtakeReports();

            // After release, until the next initialisation.
            block->KreleaseProcessControl();
            lifecycleSetEverything (*block);
            // The answer is ignored; after a release the call only has to return.
            block->KisProcessRequired (tables.updatedFlags);
            tables.KrunPass (*block);
            tables.KtakeReports();
        }
    }
}
