/*
 * Checks hop counting, the loop check and buffer assignment on small graphs of modules wired by
 * hand. Hop counts travel downstream, from an output over its links into the inputs they feed.
 * Assignment then goes level by level: a module draws numbers for its linked outputs, these reach
 * the fed inputs the same way, and a number goes back once all links of its output are released.
 * So the order is startCompile, then hop counts, then assignment, with the process-wide allocators
 * alive while numbers are drawn. The graph and the log of the fixture's world are what the tests
 * share with the code they check.
 */
#include "model/modules/tests/KCompileTestWorld.h"

#include <functional>

namespace
{
    using KCompileTest::CompileModule;
    using KCompileTest::kAudioModule;
    using KCompileTest::kEmptyInput;
    using KCompileTest::kEmptyOutput;
    using KCompileTest::kFirstGeneral;
    using KCompileTest::kInOutModule;
    using KCompileTest::kLogicModule;

    // The test framework builds a new fixture for each test, so modules, log and largest numbers
    // never carry over from one test to the next.
    class CompilePassTest : public ::testing::Test
    {
    protected:
        juce::uint16 idOf (const CompileModule* module) const { return module->KBaseObject::KgetComponentID(); }

        /** What the compiler does for a module at its level: counts it in, then assigns. */
        void assign (CompileModule* module, int level)
        {
            // The flag has to be set first: KassignIOBuffer on a module that is not ready logs an
            // error and assigns nothing. The level must also equal the module's hop count, or the
            // call does nothing and logs nothing.
            module->KsetReadyForIOBufferAssignment (true);
            module->KassignIOBuffer (level, largestAudio, largestLogic);
        }

        KCompileTest::World world;
        // KassignIOBuffer raises these to the highest number drawn of each kind. They start at 0
        // and stay there for a kind of which no number is drawn.
        juce::uint16 largestAudio = 0;
        juce::uint16 largestLogic = 0;
    };
}

//==============================================================================
TEST_F (CompilePassTest, CompileInitialisationStopsAtALinkThatIsNotCompilable)
{
    // Three inputs leave room for a good link on input 0, the plain one on input 1 and another
    // good one on input 2, so the place where the initialisation stops can be seen from both
    // sides.
    auto* source = world.add (kAudioModule, 0, 1);
    auto* target = world.add (kAudioModule, 3, 0);
    auto* first = world.connect (source, 0, target, 0);

    // A plain link second in the list, as a file written by another program could hold.
    auto* output = source->output (0);
    // The pointer owns the link until the output has taken it, so an assertion that leaves the
    // test early does not leak it.
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (90000, output, nullptr));
    auto* plain = dynamic_cast<KLink*> (made.get());
    ASSERT_NE (nullptr, plain);
    ASSERT_TRUE (plain->KinitializeNewLink (0, idOf (source), 0, idOf (target), 1));
    ASSERT_TRUE (output->KaddOutputLink (plain));
    // The link is now in the output's list. Without giving up ownership here, it would be deleted
    // at the end of the test while the output still refers to it.
    made.release();

    auto* third = world.connect (source, 0, target, 2);
    // Set after the compilable links are made, because a number is handed to the links present at
    // the time of the call. It takes both links out of the released state, so a link found
    // released later was released by KcompileInitialization.
    output->KsetIOBuffer (7);
    ASSERT_FALSE (first->KisReleased());
    ASSERT_FALSE (third->KisReleased());

    EXPECT_FALSE (output->KcompileInitialization());
    EXPECT_EQ (juce::StringArray ("KCompilableIO::KcompileInitialization: Error initialize link object"), world.log.KgetMessages());
    // The links are handled in list order: the first is reset before the plain one fails the call,
    // the third is not reached and stays in use.
    EXPECT_TRUE (first->KisReleased());
    EXPECT_FALSE (third->KisReleased());
    // The failure does not spare the point itself: its 7 is gone and 0xffff, the mark for no
    // buffer, stands in its place.
    EXPECT_EQ (0xffff, output->KgetIOBuffer());
    EXPECT_TRUE (output->KisIOBufferReleased());
}

TEST_F (CompilePassTest, PointOperationsOfAnotherBehaviourAreLoggedAndChangeNothing)
{
    auto* source = world.add (kAudioModule, 1, 1);
    auto* target = world.add (kAudioModule, 1, 0);
    // Created with no inputs and no outputs, yet input (0) can be used below: that is the in-out
    // point this kind of module has anyway.
    auto* bus = world.add (kInOutModule, 0, 0);
    world.connect (source, 0, target, 0);
    auto* output = source->output (0);
    auto* input = target->input (0);

    // The actions capture the points by reference and run in the loop below, so output, input and
    // bus must outlive the table. A query also checks the fallback value it returns after logging.
    struct Case { const char* message; std::function<void()> act; };
    const Case cases[] = {
        { "KCompilableIO::KgetInputHopCount: Invalid IO point behaviour!", [&] { EXPECT_EQ (-1, output->KgetInputHopCount()); } },
        { "KCompilableIO::KsetInputHopCount: Invalid IO point behaviour!", [&] { output->KsetInputHopCount (5); } },
        { "KCompilableIO::KsetOutputHopCount: Invalid IO point behaviour!", [&] { input->KsetOutputHopCount (5); } },
        { "KCompilableIO::KisAllOutputLinkReleased: Invalid IO point behaviour!", [&] { EXPECT_TRUE (input->KisAllOutputLinkReleased()); } },
        { "KCompilableIO::KisConnectedToDifferentCore: Invalid IO point behaviour!",
          [&] { EXPECT_FALSE (input->KisConnectedToDifferentCore (3)); } },
        { "KCompilableIO::KsetInputHopCount: Invalid IO point behaviour!", [&] { bus->input (0)->KsetInputHopCount (5); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        // A new capture for each case keeps the messages apart, so the comparison also proves that
        // the call logged exactly one error.
        KTest::KLogCapture capture (K_LOG_ERROR);
        c.act();
        EXPECT_EQ (juce::StringArray (c.message), capture.KgetMessages());
        // -1 means no hop count. The 5 passed in by the setters must not have reached the input,
        // neither directly nor over the link from the output.
        EXPECT_EQ (-1, input->KgetInputHopCount());
    }

    // An output without links has nothing to wait for.
    auto* unlinked = world.add (kAudioModule, 0, 1);
    EXPECT_TRUE (unlinked->output (0)->KisAllOutputLinkReleased());
}

TEST_F (CompilePassTest, OutputBufferReachesEveryLinkAndEveryInputItFeeds)
{
    auto* source = world.add (kAudioModule, 0, 1);
    auto* a = world.add (kAudioModule, 1, 0);
    auto* b = world.add (kAudioModule, 1, 0);
    auto* toA = world.connect (source, 0, a, 0);
    auto* toB = world.connect (source, 0, b, 0);

    // One call on the output is enough: it passes the number to both links, and each link passes
    // it to the input at its far end.
    source->output (0)->KsetIOBuffer (7);

    for (auto* link : { toA, toB })
    {
        EXPECT_EQ (7, link->KgetLinkIOBuffer());
        EXPECT_FALSE (link->KisReleased());
    }

    for (auto* point : { source->output (0), a->input (0), b->input (0) })
    {
        EXPECT_EQ (7, point->KgetIOBuffer());
        EXPECT_FALSE (point->KisIOBufferReleased());
    }

    // An input keeps what it is given.
    a->input (0)->KsetIOBuffer (9);
    // The 9 stays on a's input. It goes neither back up to the link nor across to b, which both
    // keep the 7 from the output.
    EXPECT_EQ (7, toA->KgetLinkIOBuffer());
    EXPECT_EQ (7, b->input (0)->KgetIOBuffer());
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CompilePassTest, LinkHandsOnlyToAConnectedInputWithinTheDestinationsInputs)
{
    auto* source = world.add (kAudioModule, 0, 1);
    auto* target = world.add (kAudioModule, 2, 0);

    // Made without a parent and never given a destination. No output holds this link, so the test
    // owns it.
    std::unique_ptr<KCompilableLink> loose (dynamic_cast<KCompilableLink*> (KBaseObject::KcreateObject (90001, nullptr, nullptr)));
    ASSERT_NE (nullptr, loose);

    struct Case
    {
        const char* name;
        int destinationIndex;           // -1: the link without a destination
        juce::StringArray messages;     // of KsetLinkIOBuffer, then KsetDestInputHopCount
        // Handing over a buffer marks the link as in use as soon as its destination module is
        // found, even if that module then refuses the index. With no module to hand to, the link
        // is released afterwards.
        bool releasedAfter;
    };

    // The target has two inputs, so index 2 is the first one out of range, while index 1 exists
    // but has no link. The two are refused with different messages.
    const Case cases[] = {
        { "index equal to the input count", 2,
          { "KCompilableComponent::KsetComponentInputIOBuffer: Invalid Input point index!",
            "KCompilableComponent::KsetComponentInputHopCount: Invalid Input point index!" }, false },
        { "unconnected input", 1,
          { "KCompilableComponent::KsetComponentInputIOBuffer: Invalid Input point or non connected input point!",
            "KCompilableComponent::KsetComponentInputHopCount: Invalid Input point or non connected input point!" }, false },
        { "no destination module", -1,
          { "KCompilableLink::KsetLinkIOBuffer: Cannot locate destination object",
            "KCompilableLink::KsetDestInputHopCount: Cannot locate destination object" }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KCompilableLink* link = loose.get();
        if (c.destinationIndex >= 0)
        {
            link = world.connect (source, 0, target, 0);
            ASSERT_NE (nullptr, link);
            // The link is made on input 0 and only then pointed elsewhere. That way input 1 really
            // is unconnected when the link tries to reach it.
            link->KsetDestinationIndex (c.destinationIndex);
        }

        KTest::KLogCapture capture (K_LOG_ERROR);
        link->KsetLinkIOBuffer (9);
        link->KsetDestInputHopCount (3);

        EXPECT_EQ (c.messages, capture.KgetMessages());
        // The link keeps the number itself in all three cases, although no input has accepted it.
        EXPECT_EQ (9, link->KgetLinkIOBuffer());
        EXPECT_EQ (c.releasedAfter, link->KisReleased());
        // A refused call must leave the unconnected input as it was: 0xffff for no buffer, -1 for
        // no hop count.
        EXPECT_EQ (0xffff, target->input (1)->KgetIOBuffer());
        EXPECT_EQ (-1, target->input (1)->KgetInputHopCount());

        // Takes the link off again so that the next case can connect the same output and input.
        // The loose link is kept for the checks after the loop.
        if (c.destinationIndex >= 0)
            source->output (0)->KremoveLinkNotifyRemoved (link);
    }

    // Whatever is not a compilable module counts as done, on core 0, with no fixed buffers.
    KTest::KLogCapture capture (K_LOG_ERROR);
    // The call logs an error but still answers true, so a link that leads nowhere does not hold
    // the compile up.
    EXPECT_TRUE (loose->KcompileDestinationObject());
    EXPECT_EQ (juce::StringArray ("KCompilableLink::KcompileDestinationObject: Non compilable destionation object"), capture.KgetMessages());
    EXPECT_EQ (0, loose->KgetDestinationCore());
    EXPECT_EQ (65535, loose->KgetDestinationPhysicalIOBuffer());
    EXPECT_EQ (65535, loose->KgetSourcePhysicalIOBuffer());
}

TEST_F (CompilePassTest, LinkReadsTheFixedBufferOfAPhysicalPointAtEitherEnd)
{
    auto* source = world.add (kAudioModule, 0, 1);
    auto* sink = world.add (kAudioModule, 1, 0);
    CompileModule* card = nullptr;
    {
        // While this object lives, modules are created as CardModule. The block ends its life
        // right after the card is made; source and sink were built before it and are ordinary
        // modules.
        KTest::KScopedConstructor cards ("KDSPCompilableComponent", [] (void*) { return std::make_unique<KCompileTest::CardModule>(); });
        card = world.add (kAudioModule, 2, 2);
    }

    auto* intoCard = world.connect (source, 0, card, 1);
    auto* outOfCard = world.connect (card, 1, sink, 0);

    // Point 1 of the card answers 101 both as an input and as an output. The end of each link that
    // sits on an ordinary module answers 65535, meaning no fixed buffer.
    EXPECT_EQ (101, intoCard->KgetDestinationPhysicalIOBuffer());
    EXPECT_EQ (65535, intoCard->KgetSourcePhysicalIOBuffer());
    EXPECT_EQ (101, outOfCard->KgetSourcePhysicalIOBuffer());
    EXPECT_EQ (65535, outOfCard->KgetDestinationPhysicalIOBuffer());
}

TEST_F (CompilePassTest, DestinationsAreCompiledOnceEachUntilAllAreReady)
{
    // The source's one output feeds x twice and y once; y waits for z as well.
    auto* source = world.add (kAudioModule, 0, 1);
    auto* x = world.add (kAudioModule, 2, 0);
    auto* y = world.add (kAudioModule, 2, 0);
    auto* z = world.add (kAudioModule, 0, 1);
    world.connect (source, 0, x, 0);
    world.connect (source, 0, x, 1);
    world.connect (source, 0, y, 0);
    world.connect (z, 0, y, 1);
    world.startCompile();

    auto* output = source->output (0);
    // Set by hand rather than through the source's own pass, which would already call x and y and
    // upset the call counts below.
    output->KsetOutputHopCount (1);

    juce::Array<juce::uint16> visited;
    // The answer is false because y still lacks the count from z. That does not cut the round
    // short for the others: x is finished in the same call.
    EXPECT_FALSE (output->KcompileDestinationObjects (visited));
    EXPECT_EQ (juce::Array<juce::uint16> ({ idOf (x), idOf (y) }), visited);
    // x hangs on two links but is called once, because its ID is in the visited list by the time
    // the second link is handled.
    EXPECT_EQ (1, x->hopCountCalls);
    EXPECT_EQ (1, y->hopCountCalls);
    // One more than the 1 of the output. y stays at -1, as its second input has no count yet.
    EXPECT_EQ (2, x->KgetHopCount());
    EXPECT_EQ (-1, y->KgetHopCount());

    // z's pass reaches y, which is then done.
    EXPECT_TRUE (z->KcalculateHopCount());
    // z has no inputs and takes 1, so both inputs of y now hold 1 and y becomes 2. This is the
    // second call y gets.
    EXPECT_EQ (2, y->KgetHopCount());
    EXPECT_EQ (2, y->hopCountCalls);

    // The output tries again after the failure, and then no more.
    visited.clear();
    // The list is emptied first, since modules still in it would be skipped. Both destinations are
    // asked again, x included although it was done: x goes from 1 call to 2, y from 2 to 3.
    EXPECT_TRUE (output->KcompileDestinationObjects (visited));
    EXPECT_EQ (2, x->hopCountCalls);
    EXPECT_EQ (3, y->hopCountCalls);

    visited.clear();
    // The success is remembered by the output, which now answers true without visiting anything.
    // The empty list and the unchanged call counts show it.
    EXPECT_TRUE (output->KcompileDestinationObjects (visited));
    EXPECT_TRUE (visited.isEmpty());
    EXPECT_EQ (2, x->hopCountCalls);
    EXPECT_EQ (3, y->hopCountCalls);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CompilePassTest, OutputKnowsWhetherItLeadsToAnotherCore)
{
    auto* twoCores = world.add (kAudioModule, 0, 1);
    auto* oneCore = world.add (kAudioModule, 0, 1);
    auto* unlinked = world.add (kAudioModule, 0, 1);
    auto* onZero = world.add (kAudioModule, 2, 0);
    auto* onOne = world.add (kAudioModule, 1, 0);
    // onZero is left on core 0, so the two destinations of twoCores lie on different cores.
    onOne->dspCore = 1;
    world.connect (twoCores, 0, onZero, 0);
    world.connect (twoCores, 0, onOne, 0);
    world.connect (oneCore, 0, onZero, 1);

    struct Case { CompileModule* module; int core; bool different; };
    // One destination on another core is enough for true. twoCores feeds cores 0 and 1, so it is
    // true from either; oneCore feeds core 0 alone and is true only when asked from core 1; an
    // output without links is false.
    const Case cases[] = { { twoCores, 0, true }, { twoCores, 1, true }, { oneCore, 0, false }, { oneCore, 1, true }, { unlinked, 1, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (idOf (c.module)) + " core " + juce::String (c.core));
        EXPECT_EQ (c.different, c.module->output (0)->KisConnectedToDifferentCore (c.core));
    }
}

//==============================================================================
TEST_F (CompilePassTest, LoopCheckFindsAWayBackToTheOrigin)
{
    auto* a = world.add (kAudioModule, 1, 1);
    auto* b = world.add (kAudioModule, 1, 1);
    auto* c = world.add (kAudioModule, 1, 1);
    auto* d = world.add (kAudioModule, 1, 1);
    // Only a, b and c are chained; d stays apart. The last argument of the checks below numbers
    // the walk and differs each time, because a module already marked with that number ends the
    // walk there.
    world.connect (a, 0, b, 0);
    world.connect (b, 0, c, 0);

    // Would a link from the origin into the module close a loop?
    EXPECT_FALSE (a->KisLoopFree (c, 0, 1)); // c to a: a, b, c
    EXPECT_TRUE (d->KisLoopFree (c, 0, 2));  // c to d
    EXPECT_TRUE (b->KisLoopFree (d, 0, 3));  // d to b
    EXPECT_FALSE (a->KisLoopFree (a, 0, 4)); // a to itself
}

TEST_F (CompilePassTest, LoopCheckVisitsEachModuleOncePerWalk)
{
    // start feeds left and right, both feed join, join feeds end.
    auto* start = world.add (kAudioModule, 0, 1);
    auto* left = world.add (kAudioModule, 1, 1);
    auto* right = world.add (kAudioModule, 1, 1);
    auto* join = world.add (kAudioModule, 2, 1);
    auto* end = world.add (kAudioModule, 1, 0);
    auto* elsewhere = world.add (kAudioModule, 0, 1);
    world.connect (start, 0, left, 0);
    world.connect (start, 0, right, 0);
    world.connect (left, 0, join, 0);
    world.connect (right, 0, join, 1);
    world.connect (join, 0, end, 0);

    EXPECT_TRUE (start->KisLoopFree (elsewhere, 0, 10));
    // left and right both ask join, which makes two calls, but join goes on to end only the first
    // time. Without the mark, the work would double at each such fork and join.
    EXPECT_EQ (2, join->loopCheckCalls);
    EXPECT_EQ (1, end->loopCheckCalls);

    // The same walk again ends at its first module.
    EXPECT_TRUE (start->KisLoopFree (elsewhere, 0, 10));
    // start already carries the number 10 and answers at once, so left is not asked a second time.
    EXPECT_EQ (1, left->loopCheckCalls);
    EXPECT_EQ (1, end->loopCheckCalls);

    EXPECT_TRUE (start->KisLoopFree (elsewhere, 0, 11));
    // A new number makes the old marks void, and the walk covers the whole graph once more.
    EXPECT_EQ (2, end->loopCheckCalls);
}

//==============================================================================
TEST_F (CompilePassTest, ModuleWaitsForItsLastSourceAndTakesTheLargestHopCount)
{
    // early feeds late's input 0 directly; a chain of three feeds its input 1.
    auto* early = world.add (kAudioModule, 0, 1);
    auto* chainStart = world.add (kAudioModule, 0, 1);
    auto* chainMiddle = world.add (kAudioModule, 1, 1);
    auto* chainEnd = world.add (kAudioModule, 1, 1);
    auto* late = world.add (kAudioModule, 2, 0);
    // Both are signal sources, so each takes hop count 1 and can start a pass of its own.
    early->signalSource = chainStart->signalSource = true;
    world.connect (early, 0, late, 0);
    world.connect (chainStart, 0, chainMiddle, 0);
    world.connect (chainMiddle, 0, chainEnd, 0);
    world.connect (chainEnd, 0, late, 1);
    world.startCompile();

    // False does not mean that early failed: it has its count of 1, but late, which it feeds,
    // still waits for input 1.
    EXPECT_FALSE (early->KcalculateHopCount());
    EXPECT_EQ (1, early->KgetHopCount());
    EXPECT_EQ (-1, late->KgetHopCount());
    EXPECT_EQ (1, late->hopCountCalls);

    EXPECT_TRUE (chainStart->KcalculateHopCount());
    // The chain counts 1, 2, 3. late then takes the larger of its inputs, 1 and 3, plus one, which
    // makes 4.
    EXPECT_EQ (3, chainEnd->KgetHopCount());
    EXPECT_EQ (4, late->KgetHopCount());
    // An input holds the count of the module that feeds it, here 3, and not that of its own
    // module.
    EXPECT_EQ (3, late->input (1)->KgetInputHopCount());

    // Asked again, early finds late done and can answer true. The count of late stays 4 and is not
    // recomputed from the 1 of early.
    EXPECT_TRUE (early->KcalculateHopCount());
    EXPECT_TRUE (late->KisHopCountAssigned());
    EXPECT_EQ (4, late->KgetHopCount());
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CompilePassTest, SignalSourceStartsAtOneWhateverItsInputs)
{
    auto* waiting = world.add (kAudioModule, 1, 1);
    auto* source = world.add (kAudioModule, 1, 1);
    source->signalSource = true;
    world.connect (waiting, 0, source, 0);
    world.startCompile();

    EXPECT_TRUE (source->KcalculateHopCount());
    EXPECT_EQ (1, source->KgetHopCount());
    // The pass runs downstream only. The module feeding the source is not given a count, and the
    // source does not wait for one, which is how a signal source breaks a loop.
    EXPECT_EQ (-1, waiting->KgetHopCount());
}

TEST_F (CompilePassTest, ConnectedInOutPointStopsTheHopCount)
{
    auto* source = world.add (kAudioModule, 0, 1);
    auto* bus = world.add (kInOutModule, 0, 0);
    source->signalSource = true;
    world.connect (source, 0, bus, 0);
    world.startCompile();

    EXPECT_TRUE (bus->input (0)->KisConnected());
    // A connected in-out point is asked for its input hop count like an input, but refuses and
    // logs an error. The module therefore gets no count, whatever its source has.
    EXPECT_FALSE (bus->KcalculateHopCount());
    EXPECT_TRUE (world.log.Kcontains ("KCompilableIO::KgetInputHopCount: Invalid IO point behaviour!"));
    EXPECT_EQ (-1, bus->KgetHopCount());
}

//==============================================================================
TEST_F (CompilePassTest, AllocatorsOfACompileAreTheProcessWidePair)
{
    {
        // The pair registers itself in the two global pointers when built and clears them when
        // destroyed; the inner block ends its life before the checks that follow. A test that
        // assigns buffers must keep one in scope throughout.
        KCompileTest::ScopedAllocators allocators;
        EXPECT_EQ (&allocators.audio, gActiveAudioIOBufferID);
        EXPECT_EQ (&allocators.logic, gActiveLogicIOBufferID);
    }

    EXPECT_EQ (nullptr, gActiveAudioIOBufferID);
    EXPECT_EQ (nullptr, gActiveLogicIOBufferID);
}

TEST_F (CompilePassTest, BufferIsGivenBackOnlyWhenEveryLinkOfItsOutputIsReleased)
{
    // source feeds a and b; a and b feed sink, whose output is unconnected; b's second input too.
    KCompileTest::ScopedAllocators allocators;
    auto* source = world.add (kLogicModule, 0, 1);
    auto* a = world.add (kLogicModule, 1, 1);
    auto* b = world.add (kLogicModule, 2, 1);
    auto* sink = world.add (kLogicModule, 2, 1);
    source->signalSource = true;
    auto* toA = world.connect (source, 0, a, 0);
    auto* toB = world.connect (source, 0, b, 0);
    world.connect (a, 0, sink, 0);
    world.connect (b, 0, sink, 1);
    world.startCompile();

    // a reaches the sink before b does: the first pass leaves a to be asked again, but every
    // module has its hop count.
    EXPECT_FALSE (source->KcalculateHopCount());
    ASSERT_EQ (2, a->KgetHopCount());
    ASSERT_EQ (2, b->KgetHopCount());
    // source has 1, a and b have 2, and the sink takes the larger of 2 and 2, plus one. These
    // counts are the levels at which the modules are assigned below.
    ASSERT_EQ (3, sink->KgetHopCount());

    assign (source, 1);
    EXPECT_EQ (kFirstGeneral, source->output (0)->KgetIOBuffer());
    EXPECT_EQ (kFirstGeneral, toA->KgetLinkIOBuffer());
    EXPECT_EQ (kFirstGeneral, b->input (0)->KgetIOBuffer());

    // a draws kFirstGeneral + 1 for its output and lets go of its own link. The source's output
    // still has the link to b in use, so its number does not go back yet.
    assign (a, 2);
    EXPECT_TRUE (toA->KisReleased());
    EXPECT_FALSE (toB->KisReleased());
    EXPECT_TRUE (source->givenBack.isEmpty());

    // The source's buffer is still taken, so b draws the next one.
    assign (b, 2);
    EXPECT_EQ (kEmptyInput, b->input (1)->KgetIOBuffer());
    EXPECT_EQ (kFirstGeneral + 2, b->output (0)->KgetIOBuffer());
    // b was the last reader, so the number goes back during b's assignment, but after b has drawn
    // its own. In the other order b could be given the very buffer it reads from.
    EXPECT_EQ (juce::Array<int> ({ kFirstGeneral }), source->givenBack);
    EXPECT_TRUE (source->output (0)->KisIOBufferReleased());

    assign (sink, 3);
    EXPECT_EQ (kEmptyOutput, sink->output (0)->KgetIOBuffer());
    // The inputs still show their numbers although those have gone back by now: releasing returns
    // a number to the allocator and does not wipe it from the points that used it.
    EXPECT_EQ (kFirstGeneral + 1, sink->input (0)->KgetIOBuffer());
    EXPECT_EQ (kFirstGeneral + 2, sink->input (1)->KgetIOBuffer());
    EXPECT_EQ (juce::Array<int> ({ kFirstGeneral + 1 }), a->givenBack);
    EXPECT_EQ (juce::Array<int> ({ kFirstGeneral + 2 }), b->givenBack);
    // An output without a link gets kEmptyOutput instead of a drawn number, so the sink has
    // nothing to give back.
    EXPECT_TRUE (sink->givenBack.isEmpty());

    EXPECT_EQ (kFirstGeneral + 2, largestLogic);
    EXPECT_EQ (0, largestAudio);
    EXPECT_EQ (kFirstGeneral, KUniqueLogicIOBufferID::KgetNextIOBufferID()); // every number came back
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CompilePassTest, CompileOfAChainReusesNoAudioNumberAndReleasesUpstream)
{
    KCompileTest::ScopedAllocators allocators;
    auto* source = world.add (kAudioModule, 1, 1);
    // Only the second output is linked. The first must not use up a number, so the sink reads
    // kFirstGeneral + 1 and not + 2.
    auto* middle = world.add (kAudioModule, 1, 2);
    auto* sink = world.add (kAudioModule, 1, 0);
    source->signalSource = true;
    world.connect (source, 0, middle, 0);
    world.connect (middle, 1, sink, 0);

    // Runs the whole sequence, hop counts and then assignment, where other tests take the steps
    // one at a time.
    world.compile (largestAudio, largestLogic);

    EXPECT_EQ (kEmptyInput, source->input (0)->KgetIOBuffer());
    EXPECT_EQ (kFirstGeneral, middle->input (0)->KgetIOBuffer());
    EXPECT_EQ (kEmptyOutput, middle->output (0)->KgetIOBuffer());
    EXPECT_EQ (kFirstGeneral + 1, sink->input (0)->KgetIOBuffer());
    EXPECT_EQ (juce::Array<int> ({ kFirstGeneral }), source->givenBack);
    EXPECT_EQ (juce::Array<int> ({ kFirstGeneral + 1 }), middle->givenBack);
    // Two numbers were needed, as middle draws its output while it still holds the source's
    // buffer. Neither the unconnected input nor the unlinked output adds to this.
    EXPECT_EQ (kFirstGeneral + 1, largestAudio);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CompilePassTest, ReleasingStaysLinearAlongAChainWhoseOutputsWaitForTheLastModule)
{
    // Each module of the chain feeds the next and the mixer, which comes last: every output
    // waits until the end, and each release must not walk back up the whole chain.
    constexpr int length = 20;
    KCompileTest::ScopedAllocators allocators;
    // One input for each module of the chain, so the mixer cannot be assigned before the last of
    // them has its count.
    auto* mixer = world.add (kLogicModule, length, 0);
    juce::Array<CompileModule*> chain;
    for (int i = 0; i < length; ++i)
    {
        chain.add (world.add (kLogicModule, i == 0 ? 0 : 1, 1));
        if (i > 0)
            world.connect (chain[i - 1], 0, chain[i], 0);
        // The same output feeds the next module and the mixer. Its link to the next module is
        // released early, the one to the mixer only at the very end.
        world.connect (chain[i], 0, mixer, i);
    }

    chain[0]->signalSource = true;
    world.compile (largestAudio, largestLogic);
    // Module i of the chain has count i + 1, so the last has 20 and the mixer, one beyond it, 21.
    ASSERT_EQ (length + 1, mixer->KgetHopCount());

    // Its own assignment, and one call for each of its links as it is released.
    int calls = 0;
    for (auto* module : world.modules)
    {
        EXPECT_LE (module->releaseCalls, 3);
        calls += module->releaseCalls;
    }

    // At most 63 calls for the 21 modules. If each release walked back up the chain, the total
    // would grow with the square of the length instead.
    EXPECT_LE (calls, 3 * (length + 1));
    // Two links are released for most outputs, yet the number may go back just once; a second
    // return could free a number already in use elsewhere.
    for (auto* module : chain)
        EXPECT_EQ (1, module->givenBack.size());

    // The chain held its buffers until the mixer read them: length numbers at once.
    EXPECT_EQ (kFirstGeneral + length - 1, largestLogic);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (CompilePassTest, BuffersAreAssignedOnlyAtTheModulesLevelOnceItIsReady)
{
    KCompileTest::ScopedAllocators allocators;
    auto* source = world.add (kAudioModule, 0, 1);
    auto* module = world.add (kAudioModule, 1, 1);
    source->signalSource = true;
    world.connect (source, 0, module, 0);
    world.startCompile();
    ASSERT_TRUE (source->KcalculateHopCount());
    ASSERT_EQ (2, module->KgetHopCount());

    // The level is right but the ready flag is missing, so this logs one error and assigns
    // nothing.
    module->KassignIOBuffer (2, largestAudio, largestLogic);
    EXPECT_EQ (juce::StringArray ("KCompilableComponent::KassignIOBuffer: Module not ready for assignment"), world.log.KgetMessages());

    module->KsetReadyForIOBufferAssignment (true);
    // Now ready, but asked at level 1 while its hop count is 2. That is no error: the module is
    // passed over without a message, as the single logged message at the end confirms.
    module->KassignIOBuffer (1, largestAudio, largestLogic);
    EXPECT_EQ (0xffff, module->output (0)->KgetIOBuffer());

    module->KassignIOBuffer (2, largestAudio, largestLogic);
    EXPECT_EQ (kEmptyOutput, module->output (0)->KgetIOBuffer());
    EXPECT_EQ (1, world.log.KgetMessages().size());
}

TEST_F (CompilePassTest, ReleasingThroughAnInOutPointEnds)
{
    // The bus module's in-out point is fed by the source; its output feeds the sink.
    KCompileTest::ScopedAllocators allocators;
    auto* source = world.add (kAudioModule, 0, 1);
    auto* bus = world.add (kInOutModule, 0, 1);
    auto* sink = world.add (kAudioModule, 1, 0);
    world.connect (source, 0, bus, 0);
    world.connect (bus, 0, sink, 0);
    world.startCompile();
    // The counts are set by hand because the hop-count pass stops at a module whose in-out point
    // is connected.
    source->KsetHopCount (1);
    bus->KsetHopCount (2);
    sink->KsetHopCount (3);

    assign (source, 1);
    EXPECT_EQ (kFirstGeneral, bus->input (0)->KgetIOBuffer());

    // Its output still waits for the sink: the bus lets go of its in-out point once.
    assign (bus, 2);
    // The bus has read its in-out point and releases it at its own level, but its output number,
    // kFirstGeneral + 1, must last until the sink has read it.
    EXPECT_TRUE (bus->input (0)->KisIOBufferReleased());
    EXPECT_TRUE (bus->givenBack.isEmpty());

    assign (sink, 3);
    // The bus gives back just the number it drew itself, and once. kFirstGeneral, which arrived at
    // its in-out point, was drawn by the source.
    EXPECT_EQ (juce::Array<int> ({ kFirstGeneral + 1 }), bus->givenBack);
}

TEST_F (CompilePassTest, CompileStateIsNotCloned)
{
    auto* module = world.add (kAudioModule, 0, 1);
    module->signalSource = true;
    world.startCompile();
    ASSERT_TRUE (module->KcalculateHopCount());

    // Added after startCompile and never part of a pass, so a hop count on the copy could only
    // have come from the clone.
    auto* copy = world.add (kAudioModule, 0, 1);
    module->KobjectClone (copy, true);
    EXPECT_EQ (1, module->KgetHopCount());
    EXPECT_EQ (-1, copy->KgetHopCount());
    EXPECT_FALSE (copy->KisHopCountAssigned());
}
