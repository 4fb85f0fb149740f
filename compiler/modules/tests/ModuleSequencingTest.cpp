/*
 * Checks the order in which a schematic's modules are sequenced and the buffer numbers they get on
 * the way. Modules are added and connected in a test world, SequencingRun sequences them, and the
 * tests compare order, counts and the buffers at both ends of a link. The last test covers the
 * stable sort by component ID.
 */
#include "compiler/KSchematicSequencing.h"
#include "compiler/modules/KDSPFeedbackModuleComponent.h"
#include "compiler/modules/tests/DSPModuleTestWorld.h"
#include "compiler/modules/tests/IOCardTestWorld.h"
#include "model/io/KCompilableIO.h"

namespace
{
    using IOCardWorld = KIOCardTest::World;

    constexpr int sequencingGain = 21;
    constexpr int sequencingFeedback = 64000;

    // k must name an existing point, as the cast result is used at once.
    juce::uint16 sequencingOutputBuffer (KDSPCompilableComponent& module, int k)
    {
        return dynamic_cast<KCompilableIO*> (module.KgetOutputPoint (k))->KgetIOBuffer();
    }

    juce::uint16 sequencingInputBuffer (KDSPCompilableComponent& module, int k)
    {
        return dynamic_cast<KCompilableIO*> (module.KgetInputPoint (k))->KgetIOBuffer();
    }

    struct SequencingRun
    {
        // Sequencing runs in the constructor body, when the allocators and counters declared below
        // are already set up. The modules must be connected beforehand.
        explicit SequencingRun (const juce::Array<KDSPCompilableComponent*>& modules)
        {
            counts = KSchematicSequencing::KsequenceModules (modules, sequence, nextAudio, nextLogic);
        }

        KDSPModuleTest::ScopedAllocators allocators { (juce::uint16) 4096 };
        juce::Array<KDSPCompilableComponent*> sequence;
        juce::uint16 nextAudio = 0, nextLogic = 0;
        KSchematicSequencing::Counts counts;
    };
}

// A module comes after its sources: feedback and alone start, gain follows, then after and the
// closing feedback. Within a hop the child order decides, so feedback comes before alone and after
// before the second feedback.
TEST (ModuleSequencing, HopsOrderTheModulesAndTheFeedbackOpensAndClosesItsLoop)
{
    IOCardWorld world;
    // Child order: a gain fed by the loop's gain, the feedback, the loop's gain, a gain
    // without links.
    auto* after = world.add (sequencingGain, 1, 1);
    auto* feedback = dynamic_cast<KDSPFeedbackModuleComponent*> (world.add (sequencingFeedback, 2));
    auto* gain = world.add (sequencingGain, 1, 1);
    auto* alone = world.add (sequencingGain, 0, 0);
    ASSERT_TRUE (after != nullptr && feedback != nullptr && gain != nullptr && alone != nullptr);

    for (auto* module : { after, (KDSPCompilableComponent*) feedback, gain, alone })
        module->KsetDSPType (1);

    world.connect (*feedback, 0, *gain, 0);
    world.connect (*gain, 0, *feedback, 0);
    world.connect (*gain, 0, *after, 0);

    SequencingRun run ({ after, feedback, gain, alone });

    // The feedback counts twice.
    EXPECT_EQ (5, run.counts.moduleCount);
    EXPECT_EQ (5u, run.counts.sequenced);
    EXPECT_EQ ((juce::Array<KDSPCompilableComponent*> { feedback, alone, gain, after, feedback }), run.sequence);

    // Hop 1 numbers the feedback's outputs; its connected input reads the gain's output.
    EXPECT_EQ (4098, sequencingOutputBuffer (*feedback, 0));
    EXPECT_EQ (4098, sequencingInputBuffer (*gain, 0));
    EXPECT_EQ (sequencingOutputBuffer (*gain, 0), sequencingInputBuffer (*feedback, 0));
    EXPECT_EQ (sequencingOutputBuffer (*gain, 0), sequencingInputBuffer (*after, 0));
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

// Each gain waits for the other's output and no feedback module opens the loop, so neither is
// sequenced, although both are counted.
TEST (ModuleSequencing, ALoopWithoutSourceLeavesItsModulesOutOfTheSequence)
{
    IOCardWorld world;
    auto* first = world.add (sequencingGain, 1, 1);
    auto* second = world.add (sequencingGain, 1, 1);
    ASSERT_TRUE (first != nullptr && second != nullptr);
    world.connect (*first, 0, *second, 0);
    world.connect (*second, 0, *first, 0);

    SequencingRun run ({ first, second });

    EXPECT_EQ (2, run.counts.moduleCount);
    EXPECT_EQ (0u, run.counts.sequenced);
    EXPECT_TRUE (run.sequence.isEmpty());
}

// The IDs 7, 3, 7, 1, 3 sort to 1, 3, 3, 7, 7, which are positions 3, 1, 4, 0, 2: equal IDs stay
// in their earlier order.
TEST (ModuleSequencing, SortingByComponentIDKeepsTheSequenceOrderOfEqualIDs)
{
    IOCardWorld world;
    juce::Array<KDSPCompilableComponent*> sequence;
    for (const int id : { 7, 3, 7, 1, 3 })
    {
        auto* module = world.add (sequencingGain, 0, 0);
        ASSERT_NE (nullptr, module);
        module->KsetComponentID ((juce::uint16) id);
        sequence.add (module);
    }

    const auto sorted = KSchematicSequencing::KsortByComponentID (sequence);
    EXPECT_EQ ((juce::Array<KDSPCompilableComponent*> { sequence[3], sequence[1], sequence[4], sequence[0], sequence[2] }), sorted);
}
