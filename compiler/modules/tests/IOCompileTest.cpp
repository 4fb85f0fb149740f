#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/modules/KDSPFeedbackModuleComponent.h"
#include "compiler/modules/tests/DSPModuleTestWorld.h"
#include "compiler/modules/tests/IOCardTestWorld.h"
#include "model/io/KCompilableIO.h"
#include "tests/support/KImageDecoder.h"

#include <vector>

namespace
{
    using IOCardWorld = KIOCardTest::World;
    using Words = std::vector<juce::uint16>;

    constexpr juce::uint64 ioCompileDeviceID = 77;
    constexpr int ioCompileGain = 21;
    constexpr int ioCompileFeedback = 64000;

    KCompilableIO* ioCompileInput (KConnectivityComponent& module, int k) { return dynamic_cast<KCompilableIO*> (module.KgetInputPoint (k)); }
    KCompilableIO* ioCompileOutput (KConnectivityComponent& module, int k) { return dynamic_cast<KCompilableIO*> (module.KgetOutputPoint (k)); }

    /** A netlist of two cores into which records are written. */
    struct IOCompileNetlist
    {
        IOCompileNetlist()
        {
            EXPECT_TRUE (netlist->KinitializeNetlistHeader (ioCompileDeviceID, 2));
        }

        /** The module words of a core, read back by the image decoder. */
        Words words (int core)
        {
            netlist->KwriteCoreEndPositions();
            juce::uint32 size = 0;
            const auto* data = netlist->KgetEntireNetlistBuffer (size);
            const auto decoded = KImageDecoder::KdecodePembraNetlist (data, size, (int) netlist->KgetCoreCount());
            EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("; ");
            return decoded.cores.at ((size_t) core).words;
        }

        KDSPKelvanNetlist::Ptr netlist { new KDSPPembraNetlist() };
    };

    /** A feedback module of two channels whose first output feeds a gain module that feeds
        the feedback's first input back: a loop through the feedback. */
    struct FeedbackLoop
    {
        explicit FeedbackLoop (IOCardWorld& w, int channels = 2)
            : world (w),
              feedback (dynamic_cast<KDSPFeedbackModuleComponent*> (world.add (ioCompileFeedback, channels))),
              gain (world.add (ioCompileGain, 1))
        {
            EXPECT_TRUE (feedback != nullptr && gain != nullptr);
            if (feedback == nullptr || gain == nullptr)
                return;

            feedback->KsetDSPType (1);
            gain->KsetDSPType (1);
            world.connect (*feedback, 0, *gain, 0);
            world.connect (*gain, 0, *feedback, 0);
        }

        /** The pipeline's compile up to the netlist: compile start, hop counts from the signal
            sources, the signal outputs last, then the sequence level by level. */
        void sequence()
        {
            sequenceOrder.clear();
            sequenced = 0;
            pointWords = 0;
            juce::uint16 moduleCount = 0;
            for (auto* module : { (KDSPCompilableComponent*) feedback, gain })
                EXPECT_TRUE (module->KcompileInitialization (moduleCount, pointWords));

            modules = moduleCount;
            for (auto* module : { (KDSPCompilableComponent*) feedback, gain })
            {
                if (module->KisSignalSource())
                {
                    EXPECT_TRUE (module->KcalculateHopCount());
                }
            }

            for (auto* module : { (KDSPCompilableComponent*) feedback, gain })
                if (module->KisSignalOutput())
                    module->KsetHopCount (modules);

            for (int hop = 1; hop <= modules; ++hop)
                for (auto* module : { (KDSPCompilableComponent*) feedback, gain })
                    module->KsequenceAtHopCount (hop, sequenceOrder, sequenced, largestAudio, largestLogic);
        }

        IOCardWorld& world;
        KDSPFeedbackModuleComponent* feedback;
        KDSPCompilableComponent* gain;
        KDSPModuleTest::ScopedAllocators allocators { (juce::uint16) 4096 };
        juce::Array<KDSPCompilableComponent*> sequenceOrder;
        juce::uint32 sequenced = 0;
        juce::uint16 pointWords = 0;
        int modules = 0;
        juce::uint16 largestAudio = 0, largestLogic = 0;
    };
}

TEST (IOCompile, PembraIOModulesPairEachSignalWithTheBufferOfItsCardChannel)
{
    IOCardWorld world;
    KDSPModuleTest::ScopedAllocators allocators ((juce::uint16) 4096);

    struct Case
    {
        const char* what;
        int cardID;
        int slot;
        juce::uint16 base;
        int moduleID;
        Words words;
    };

    // Module points carry 100 + k (inputs) and 200 + k (outputs); only channel 0 is linked to the
    // card, channel 1 takes the empty buffer of its side.
    const Case cases[] = {
        { "analog input card into the input module", 65527, 2, 0, 116, { 116, 2, 2, 0, 2, 200, 4096, 201 } },
        { "output module into the Dante output card", 65524, 31, 64, 117, { 117, 2, 2, 0, 100, 64, 101, 4097 } },
        { "logic output module into a GPIO card", 65522, 2, 0, 119, { 119, 2, 2, 0, 0x8064, 0x8002, 0x8065, 0x9001 } },
        { "control input card into the control input module", 65521, 3, 256, 122, { 122, 2, 2, 0, 0x8104, 0x80c8, 0x9000, 0x80c9 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* card = world.placeCard (c.cardID, c.slot, 2);
        auto* module = world.add (c.moduleID, 2);
        ASSERT_TRUE (card != nullptr && module != nullptr);
        card->KsetBufferBase (c.base);
        module->KsetDSPType (1);

        // The card's channel 0 and the module's physical point 0 are joined.
        if (card->KisInputCard())
            world.connect (*card, 0, *module, 0);
        else
            world.connect (*module, 0, *card, 0);

        for (int k = 0; k < 2; ++k)
        {
            if (auto* input = ioCompileInput (*module, k); input != nullptr && input->KgetPointInfo().pointType < K_IO_PHYSICAL_AUDIO)
                input->KsetIOBuffer ((juce::uint16) (100 + k));
            if (auto* output = ioCompileOutput (*module, k); output != nullptr && output->KgetPointInfo().pointType < K_IO_PHYSICAL_AUDIO)
                output->KsetIOBuffer ((juce::uint16) (200 + k));
        }

        IOCompileNetlist netlist;
        bool noBufferNumber = false;
        module->KwriteNetlistData (netlist.netlist.get(), false, {}, {}, noBufferNumber);
        EXPECT_EQ (c.words, netlist.words (0));
        EXPECT_FALSE (noBufferNumber);
    }

    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST (IOCompile, FeedbackStandsFirstAndLastAndCountsTwice)
{
    IOCardWorld world;
    FeedbackLoop loop (world);
    ASSERT_NE (nullptr, loop.feedback);
    loop.sequence();

    // One module more than the schematic holds; the point words of both halves.
    EXPECT_EQ (3, loop.modules);
    EXPECT_EQ (2 * 5 + 3, loop.pointWords);
    EXPECT_EQ (3u, loop.sequenced);
    ASSERT_EQ (3, loop.sequenceOrder.size());
    EXPECT_EQ (loop.feedback, loop.sequenceOrder.getFirst());
    EXPECT_EQ (loop.gain, loop.sequenceOrder[1]);
    EXPECT_EQ (loop.feedback, loop.sequenceOrder.getLast());

    // Hop 1 numbered the outputs (the unconnected one the empty output), the last hop only the
    // unconnected input; the connected input holds the gain's output buffer.
    EXPECT_EQ (4098, ioCompileOutput (*loop.feedback, 0)->KgetIOBuffer());
    EXPECT_EQ (4097, ioCompileOutput (*loop.feedback, 1)->KgetIOBuffer());
    EXPECT_EQ (4098, ioCompileInput (*loop.gain, 0)->KgetIOBuffer());
    EXPECT_EQ (4099, ioCompileOutput (*loop.gain, 0)->KgetIOBuffer());
    EXPECT_EQ (4099, ioCompileInput (*loop.feedback, 0)->KgetIOBuffer());
    EXPECT_EQ (4096, ioCompileInput (*loop.feedback, 1)->KgetIOBuffer());

    // The feedback's outputs stay reserved for the whole netlist, though the gain has read them.
    EXPECT_FALSE (ioCompileOutput (*loop.feedback, 0)->KisIOBufferReleased());
    EXPECT_EQ (4099, loop.allocators.audio->KgetLargestIOBufferID());
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();

    // A link may close the loop through the feedback; a loop around it is refused.
    EXPECT_TRUE (loop.gain->KisLoopFree (loop.feedback, 0, 901));
    EXPECT_TRUE (loop.feedback->KisLoopFree (loop.gain, 0, 902));
    auto* other = world.add (ioCompileGain, 1);
    ASSERT_NE (nullptr, other);
    world.connect (*loop.gain, 0, *other, 0);
    EXPECT_FALSE (loop.gain->KisLoopFree (other, 0, 903));
}

TEST (IOCompile, FeedbackWritesOneHalfRecordPerCore)
{
    // Outputs 4098, then the empty output 4097; inputs 4099, then the empty input 4096.
    struct Case { const char* what; bool renumber; Words core0; Words core1; };
    const Case cases[] = {
        { "as numbered", false, { 150, 4, 4, 0, 128, 4098, 129, 4097, 130, 4097, 131, 4097 },
          { 150, 4, 4, 0, 4099, 128, 4096, 129, 4096, 130, 4096, 131 } },
        // Through the audio map; a buffer the map lacks becomes 0.
        { "renumbered", true, { 150, 4, 4, 0, 128, 11, 129, 12, 130, 12, 131, 12 },
          { 150, 4, 4, 0, 0, 128, 10, 129, 10, 130, 10, 131 } },
    };
    const KIOBufferRemap audioMap { { 4096, 10 }, { 4097, 12 }, { 4098, 11 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        IOCardWorld world;
        FeedbackLoop loop (world, 4);
        ASSERT_NE (nullptr, loop.feedback);
        loop.sequence();

        IOCompileNetlist netlist;
        bool noBufferNumber = false;
        const auto end0 = loop.feedback->KwriteNetlistData (netlist.netlist.get(), c.renumber, audioMap, {}, noBufferNumber);
        const auto end1 = loop.feedback->KwriteNetlistData (netlist.netlist.get(), c.renumber, audioMap, {}, noBufferNumber);
        EXPECT_EQ (0, end0 % 4);
        EXPECT_EQ (0, end1 % 4);
        EXPECT_EQ (c.core0, netlist.words (0));
        EXPECT_EQ (c.core1, netlist.words (1));
        EXPECT_FALSE (noBufferNumber);
    }
}

TEST (IOCompile, EveryCompileStartsTheFeedbackOnCore0Again)
{
    IOCardWorld world;
    FeedbackLoop loop (world, 1);
    ASSERT_NE (nullptr, loop.feedback);
    loop.sequence();

    // A compile that stopped after the first half record and after one core count.
    IOCompileNetlist stopped;
    bool noBufferNumber = false;
    KDSPCoreCounts modules {}, words {};
    loop.feedback->KwriteNetlistData (stopped.netlist.get(), false, {}, {}, noBufferNumber);
    loop.feedback->KaddToCoreCounts (modules, words);

    loop.sequence();
    IOCompileNetlist next;
    loop.feedback->KwriteNetlistData (next.netlist.get(), false, {}, {}, noBufferNumber);
    EXPECT_EQ (6u, next.words (0).size());
    EXPECT_TRUE (next.words (1).empty());

    modules = {};
    loop.feedback->KaddToCoreCounts (modules, words);
    EXPECT_EQ ((KDSPCoreCounts { 1, 0 }), modules);
}

TEST (IOCompile, FeedbackHalfRecordsAlignAndRefuseANullNetlist)
{
    IOCardWorld world;
    KDSPModuleTest::ScopedAllocators allocators ((juce::uint16) 4096);
    auto* feedback = dynamic_cast<KDSPFeedbackModuleComponent*> (world.add (ioCompileFeedback, 1));
    ASSERT_NE (nullptr, feedback);
    for (int k = 0; k < 1; ++k)
    {
        ioCompileInput (*feedback, k)->KsetIOBuffer (5);
        ioCompileOutput (*feedback, k)->KsetIOBuffer (6);
    }

    // A null netlist neither writes nor turns to the other core.
    bool noBufferNumber = false;
    EXPECT_EQ (0, feedback->KwriteNetlistData (nullptr, false, {}, {}, noBufferNumber));
    EXPECT_EQ (juce::StringArray ("KDSPFeedbackModuleComponent::KwriteNetlistData: null netlist parameter"), world.log.KgetMessages());

    // After a record that ended off a four-byte boundary, a 0 word brings it back.
    IOCompileNetlist netlist;
    netlist.netlist->KwriteBinaryDataArray (0, 7);
    EXPECT_EQ (0, feedback->KwriteNetlistData (netlist.netlist.get(), false, {}, {}, noBufferNumber) % 4);
    EXPECT_EQ ((Words { 7, 150, 1, 1, 0, 128, 6, 0 }), netlist.words (0));
    EXPECT_TRUE (netlist.words (1).empty());

    // A buffer that could not be given reaches the caller.
    ioCompileInput (*feedback, 0)->KsetIOBuffer (0xffff);
    feedback->KwriteNetlistData (netlist.netlist.get(), false, {}, {}, noBufferNumber);
    EXPECT_TRUE (noBufferNumber);
}

TEST (IOCompile, FeedbackCountsAlternateCoresAndRenumbersEveryOutputFirst)
{
    IOCardWorld world;
    FeedbackLoop loop (world);
    ASSERT_NE (nullptr, loop.feedback);
    loop.sequence();

    KDSPCoreCounts modules {}, words {};
    for (int call = 0; call < 3; ++call)
        EXPECT_TRUE (loop.feedback->KaddToCoreCounts (modules, words));
    EXPECT_EQ ((KDSPCoreCounts { 2, 1 }), modules);
    EXPECT_EQ ((KDSPCoreCounts { 10, 5 }), words);

    // The first form takes every connected output, whatever core its destination runs on; the
    // second adds nothing.
    KIOBufferRemap audioMap, logicMap;
    juce::uint16 nextAudio = 20, nextLogic = 40;
    loop.feedback->KreMapInterCoreIOBuffers (audioMap, nextAudio, logicMap, nextLogic);
    EXPECT_EQ ((KIOBufferRemap { { 4098, 20 } }), audioMap);
    loop.feedback->KreMapInterCoreIOBuffers (audioMap, nextAudio, logicMap, nextLogic);
    loop.feedback->KreMapOutputIOBuffers (audioMap, nextAudio, logicMap, nextLogic);
    EXPECT_EQ (1u, audioMap.size());
    EXPECT_EQ (21, nextAudio);
    EXPECT_TRUE (logicMap.empty());
    EXPECT_EQ (40, nextLogic);
}

TEST (IOCompile, FeedbackAssignsOnlyAtItsTwoHopsOnceSequenced)
{
    IOCardWorld world;
    FeedbackLoop loop (world);
    ASSERT_NE (nullptr, loop.feedback);

    juce::uint16 moduleCount = 0, pointWords = 0, audio = 0, logic = 0;
    ASSERT_TRUE (loop.feedback->KcompileInitialization (moduleCount, pointWords));
    loop.feedback->KsetHopCount (3);

    loop.feedback->KassignIOBuffer (1, audio, logic);
    loop.feedback->KassignIOBuffer (2, audio, logic);
    EXPECT_EQ (juce::StringArray ({ "KDSPFeedbackModuleComponent::KassignIOBuffer: Module not ready for assignment",
                                    "KDSPFeedbackModuleComponent::KassignIOBuffer: coding logic issue. Calling assign IO buffer at wrong hop count!" }),
               world.log.KgetMessages());
    EXPECT_EQ (0xffff, ioCompileOutput (*loop.feedback, 0)->KgetIOBuffer());

    // Hop 2 is neither: sequencing passes it by.
    juce::Array<KDSPCompilableComponent*> order;
    juce::uint32 sequenced = 0;
    loop.feedback->KsequenceAtHopCount (2, order, sequenced, audio, logic);
    EXPECT_EQ (0u, sequenced);
    EXPECT_TRUE (order.isEmpty());
}
