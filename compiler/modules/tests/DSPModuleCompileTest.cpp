/*
 * Tests how DSP modules are compiled: drawing buffer numbers, counting point words, sequencing by
 * hop, renumbering across cores and writing the netlist record. The fixture's world holds the
 * modules and their links, and its sequence step gives hops and buffers, which the renumbering
 * passes and the record then read. Record tests mostly skip sequencing and set recognisable
 * buffers by hand, then compare the words an image decoder reads back. Tests that draw numbers or
 * write device channels set up the allocators of a processor family first.
 */
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/KSchematicInterCore.h"
#include "compiler/modules/tests/DSPModuleTestWorld.h"
#include "tests/support/KImageDecoder.h"

#include <functional>
#include <vector>

namespace
{
    using KDSPModuleTest::inputOf;
    using KDSPModuleTest::kAnalogInputModule;
    using KDSPModuleTest::kAnalogOutputModule;
    using KDSPModuleTest::kControlOutputModule;
    using KDSPModuleTest::kGainModule;
    using KDSPModuleTest::kLogicInputModule;
    using KDSPModuleTest::kLogicModule;
    using KDSPModuleTest::kNetworkInputModule;
    using KDSPModuleTest::kOrvoNetworkModule;
    using KDSPModuleTest::kUndefinedModule;
    using KDSPModuleTest::outputOf;
    using KDSPModuleTest::ScopedAllocators;

    using Words = std::vector<juce::uint16>;

    constexpr juce::uint64 compileTestDeviceID = 4242;

    class DSPModuleCompileTest : public ::testing::Test
    {
    protected:
        /** The words the module's record puts into a fresh netlist of its core. */
        Words record (KDSPCompilableComponent& module, bool renumber = false, const KIOBufferRemap& audioMap = {},
                      const KIOBufferRemap& logicMap = {})
        {
            // A netlist with two cores, so that a module on core 0 or on core 1 can be recorded.
            // Since it is new for each call, every record starts right behind the 24 header bytes.
            KDSPKelvanNetlist::Ptr netlist (new KDSPPembraNetlist());
            EXPECT_TRUE (netlist->KinitializeNetlistHeader (compileTestDeviceID, 2));
            // The flag is the fixture's own and is passed by reference without a reset, so a test
            // has to clear it before it expects it to be raised.
            recordEnd = module.KwriteNetlistData (netlist.get(), renumber, audioMap, logicMap, noBufferNumber);
            return wordsOf (*netlist, (int) module.KgetCore());
        }

        /** The module words of one core of a netlist, read back by the image decoder. */
        static Words wordsOf (KDSPKelvanNetlist& netlist, int core)
        {
            // The end positions go in before the buffer is fetched, so the decoder sees where each
            // core's words stop.
            netlist.KwriteCoreEndPositions();
            juce::uint32 size = 0;
            const auto* data = netlist.KgetEntireNetlistBuffer (size);
            const auto decoded = KImageDecoder::KdecodePembraNetlist (data, size, (int) netlist.KgetCoreCount());
            EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("; ");
            // Uses at() so that a core the decoder did not deliver throws and fails the test
            // instead of reading past the vector.
            return decoded.cores.at ((size_t) core).words;
        }

        /** Gives the points their buffers as a compile would. */
        static void setBuffers (KDSPCompilableComponent& module, std::initializer_list<int> inputs, std::initializer_list<int> outputs)
        {
            // Numbers are handed out in point order, and each one needs a point at its index.
            // Points beyond the end of a list keep the buffer they had.
            int i = 0;
            for (auto buffer : inputs)
                inputOf (module, i++)->KsetIOBuffer ((juce::uint16) buffer);

            i = 0;
            for (auto buffer : outputs)
                outputOf (module, i++)->KsetIOBuffer ((juce::uint16) buffer);
        }

        /** A module of the world with its family and its points' buffers 100 + index (inputs)
            and 200 + index (outputs). */
        KDSPCompilableComponent* module (int objectID, int numIn, int numOut, int family)
        {
            auto* made = world.add (objectID, numIn, numOut);
            made->KsetDSPType (family);
            // Goes by the points the module really has, not by numIn: a logic module with 2 input
            // channels has 5 input points and gets 100 to 104, and an analog input module has its
            // points on the output side.
            for (int i = 0; i < made->KgetNumInputIO(); ++i)
                inputOf (*made, i)->KsetIOBuffer ((juce::uint16) (100 + i));
            for (int i = 0; i < made->KgetNumOutputIO(); ++i)
                outputOf (*made, i)->KsetIOBuffer ((juce::uint16) (200 + i));
            return made;
        }

        /** An input module feeding a gain module feeding an output module, two channels each,
            linked channel by channel. */
        struct Chain
        {
            // Borrowed pointers: the modules belong to the world and live as long as the fixture.
            KDSPCompilableComponent* input;
            KDSPCompilableComponent* gain;
            KDSPCompilableComponent* output;
        };

        Chain chain()
        {
            // Device modules take their channel count as the first number, even the input module,
            // whose two points are outputs.
            Chain c { world.add (kAnalogInputModule, 2, 0), world.add (kGainModule, 2, 2), world.add (kAnalogOutputModule, 2, 0) };
            for (int channel = 0; channel < 2; ++channel)
            {
                world.connect (c.input, channel, c.gain, channel);
                world.connect (c.gain, channel, c.output, channel);
            }
            return c;
        }

        /** The chain with the gain and output modules on core 1, sequenced. */
        Chain sequencedAcrossCores()
        {
            auto c = chain();
            // With the input module left on core 0, only its two buffers cross to the other core.
            // The two from gain to output stay within core 1.
            c.gain->KsetCore (1);
            c.output->KsetCore (1);

            juce::uint16 nextAudio = 0, nextLogic = 0;
            // The counters are local because the tests that use this chain read the buffers from
            // the points.
            world.sequence (nextAudio, nextLogic);
            return c;
        }

        KDSPModuleTest::World world;
        juce::uint16 recordEnd = 0;
        // Shared by all record calls of a test, so a value left by an earlier call is still there
        // for the next.
        bool noBufferNumber = false;
        juce::uint16 largestAudio = 0;
        juce::uint16 largestLogic = 0;
    };
}

//==============================================================================
TEST_F (DSPModuleCompileTest, BufferSlotsDrawFromTheAllocatorOfThePointType)
{
    struct Case
    {
        const char* family;
        // A function rather than an object, so that each family's allocators are created in their
        // own pass of the loop and gone before the next family's are set up.
        std::function<std::unique_ptr<ScopedAllocators>()> allocators;
        int firstAudio, emptyAudioIn, emptyAudioOut, firstLogic, emptyLogicIn, emptyLogicOut;
    };
    const Case cases[] = {
        // 8 analog channels, no network: 0-15 fixed, 16 and 17 empty, 18 on general. Logic:
        // 4 logic, 2 control, 1 trigger: 0-12 fixed, 13 and 14 empty, 15 on.
        { "Calvoria", [] { return std::make_unique<ScopedAllocators> (8, 0, 0, 4, 2, 1); }, 18, 16, 17, 15, 13, 14 },
        { "Pembra", [] { return std::make_unique<ScopedAllocators> ((juce::uint16) 4096); }, 4098, 4096, 4097, 4098, 4096, 4097 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.family);
        // Has to stay in scope for the whole pass, as every call on the module below draws from
        // these allocators.
        const auto allocators = c.allocators();
        auto module = world.create (kGainModule);
        juce::uint16 audio = 0, logic = 0;

        EXPECT_EQ (c.firstAudio, module->KgetNextIOBuffer (0, audio, logic));
        EXPECT_EQ (c.firstLogic, module->KgetNextIOBuffer (1, audio, logic));
        // Type 6 continues the numbering of type 1: both are logic buffers, while type 0 draws
        // from the audio range.
        EXPECT_EQ (c.firstLogic + 1, module->KgetNextIOBuffer (6, audio, logic));
        // The counters hold the last number handed out, not the next free one: for Pembra audio is
        // 4098 after one draw and logic 4099 after two.
        EXPECT_EQ (c.firstAudio, audio);
        EXPECT_EQ (c.firstLogic + 1, logic);

        // A number given back is the next one handed out.
        module->KreleaseIOBuffer (0, (juce::uint16) c.firstAudio);
        // Released as type 6 and drawn again as type 1 below, which shows that the two types share
        // one pool.
        module->KreleaseIOBuffer (6, (juce::uint16) c.firstLogic);
        EXPECT_EQ (c.firstAudio, module->KgetNextIOBuffer (0, audio, logic));
        EXPECT_EQ (c.firstLogic, module->KgetNextIOBuffer (1, audio, logic));

        // Cleared so that the checks at the end of the pass show what the empty buffers alone do
        // to the counters.
        audio = logic = 0;
        EXPECT_EQ (c.emptyAudioIn, module->KgetEmptyInputIOBuffer (0, audio, logic));
        // Unconnected inputs and outputs have separate empty buffers, 16 and 17 for Calvoria
        // audio, so an open output does not write into what an open input reads.
        EXPECT_EQ (c.emptyAudioOut, module->KgetEmptyOutputIOBuffer (0, audio, logic));
        EXPECT_EQ (c.emptyLogicIn, module->KgetEmptyInputIOBuffer (1, audio, logic));
        EXPECT_EQ (c.emptyLogicOut, module->KgetEmptyOutputIOBuffer (6, audio, logic));
        EXPECT_EQ (c.emptyAudioOut, audio);
        EXPECT_EQ (c.emptyLogicOut, logic);
    }

    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (DSPModuleCompileTest, OtherPointTypesHaveNoBuffers)
{
    ScopedAllocators allocators ((juce::uint16) 4096);
    auto module = world.create (kGainModule);

    for (int type : { 2, 4, 14, 17 })
    {
        SCOPED_TRACE (type);
        // A capture of its own for each type, so that the four expected messages are compared
        // without those of the earlier types.
        KTest::KLogCapture capture (K_LOG_ERROR);
        juce::uint16 audio = 7, logic = 7;
        EXPECT_EQ (0, module->KgetNextIOBuffer (type, audio, logic));
        module->KreleaseIOBuffer (type, 4098);
        EXPECT_EQ (0, module->KgetEmptyInputIOBuffer (type, audio, logic));
        EXPECT_EQ (0, module->KgetEmptyOutputIOBuffer (type, audio, logic));
        // A refused type must leave both counters alone; their start value of 7 would expose a
        // reset to 0.
        EXPECT_EQ (7, audio);
        EXPECT_EQ (7, logic);
        // One line for each of the four calls, in call order. The release is reported too,
        // although it returns nothing.
        EXPECT_EQ (juce::StringArray ({ "KDSPModuleComponent::KgetNextIOBuffer: Invalid point type!",
                                        "KDSPModuleComponent::KreleaseIOBuffer: Invalid point type!",
                                        "KDSPModuleComponent::KgetEmptyInputIOBuffer: Invalid point type!",
                                        "KDSPModuleComponent::KgetEmptyOutputIOBuffer: Invalid point type!" }),
                   capture.KgetMessages());
    }
}

TEST_F (DSPModuleCompileTest, AnExhaustedGeneralRangeAnswers65535)
{
    // Base 65521: the general range holds 65523 alone.
    ScopedAllocators allocators ((juce::uint16) 65521);
    auto module = world.create (kGainModule);
    juce::uint16 audio = 0, logic = 0;

    // 65521 and 65522 are the empty buffers, so the first general number is base + 2.
    EXPECT_EQ (65523, module->KgetNextIOBuffer (0, audio, logic));
    EXPECT_EQ (65535, module->KgetNextIOBuffer (0, audio, logic));
    // The counter follows the failed draw as well, so a caller can see the exhaustion in the
    // counter or in the result.
    EXPECT_EQ (65535, audio);
    EXPECT_EQ (juce::StringArray ("KUniqueAudioIOBufferID::KgetNextIOBufferID: Object ID exceed maximum count"), world.log.KgetMessages());

    // Logic has its own range: it still gives 65523 after audio has run out.
    EXPECT_EQ (65523, module->KgetNextIOBuffer (1, audio, logic));
    EXPECT_EQ (65535, module->KgetNextIOBuffer (6, audio, logic));
    // The audio message is already in this log, so the logic message is searched for rather than
    // compared with the whole list.
    EXPECT_TRUE (world.log.Kcontains ("KUniqueLogicIOBufferID::KgetNextIOBufferID: Object ID exceed maximum count"));
}

//==============================================================================
TEST_F (DSPModuleCompileTest, CompileStartCountsThePointWordsOnTheSideThatHasPoints)
{
    struct Case { const char* what; int objectID, numIn, numOut, pointWords; };
    // A gain module counts each point once and adds one word: 2 + 1 + 1 = 4. A device module
    // counts its 8 points twice, since each buffer is paired with a device channel: 8 + 8 + 1 =
    // 17. The added word remains without any points.
    const Case cases[] = {
        { "inputs and outputs", kGainModule, 2, 1, 2 + 1 + 1 },
        { "outputs only", kAnalogInputModule, 8, 0, 8 + 8 + 1 },
        { "inputs only", kAnalogOutputModule, 8, 0, 8 + 8 + 1 },
        { "neither", kGainModule, 0, 0, 1 },
    };

    // Starting above zero shows that the call adds to the caller's totals: the words go 10, 14,
    // 31, 48, 49 and the modules from 3 to 7.
    juce::uint16 modules = 3, pointWords = 10;
    int expectedWords = 10;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* module = world.add (c.objectID, c.numIn, c.numOut);
        EXPECT_EQ (c.pointWords, module->KgetPointWordCount());
        EXPECT_TRUE (module->KcompileInitialization (modules, pointWords));
        expectedWords += c.pointWords;
        EXPECT_EQ (expectedWords, pointWords);
    }
    EXPECT_EQ (7, modules);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (DSPModuleCompileTest, CompileStartClearsTheLastCompileAndNeedsADefinition)
{
    auto* module = world.add (kGainModule, 1, 1);
    // Every figure gets a value that differs from its state after a compile start, so that a field
    // left uncleared is noticed.
    module->KsetHopCount (4);
    module->KsetMIPS (12.0);
    module->KsetMemory ({ 1, 2, 3, 4, 5, 6, 7 });
    module->KgetResourceCounters()[0] = 99;
    module->KsetCore (1);
    outputOf (*module, 0)->KsetIOBuffer (4100);

    juce::uint16 modules = 0, pointWords = 0;
    ASSERT_TRUE (module->KcompileInitialization (modules, pointWords));
    EXPECT_EQ (-1, module->KgetHopCount());
    EXPECT_EQ (0.0, module->KgetMIPS());
    EXPECT_EQ (KDSPCompilableComponent::MemoryFigures {}, module->KgetMemory());
    EXPECT_EQ (0u, module->KgetResourceCounters()[0]);
    EXPECT_EQ (1u, module->KgetCore()); // the placement is the project's
    // 65535 marks a point without a buffer; it is the same number an exhausted allocator returns.
    EXPECT_EQ (65535, outputOf (*module, 0)->KgetIOBuffer());

    auto undefined = world.create (kUndefinedModule);
    EXPECT_FALSE (undefined->KcompileInitialization (modules, pointWords));
    // Still 1 from the first module: the refused one must not be counted.
    EXPECT_EQ (1, modules);
    EXPECT_EQ (juce::StringArray ("KDSPCompilableComponent::KcompileInitialization: Connot obtain module definition!"),
               world.log.KgetMessages());
}

TEST_F (DSPModuleCompileTest, CoreCountsGoToTheModulesCore)
{
    auto* first = world.add (kGainModule, 2, 1);
    auto* second = world.add (kGainModule, 1, 1);
    second->KsetCore (1);

    KDSPCoreCounts modules {}, pointWords {};
    EXPECT_TRUE (first->KaddToCoreCounts (modules, pointWords));
    // Called twice on purpose. Each call adds the module again, so core 1 ends at 2 modules and 3
    // + 3 = 6 words, and a compile has to call this once per module.
    EXPECT_TRUE (second->KaddToCoreCounts (modules, pointWords));
    EXPECT_TRUE (second->KaddToCoreCounts (modules, pointWords));
    EXPECT_EQ ((KDSPCoreCounts { 1, 2 }), modules);
    EXPECT_EQ ((KDSPCoreCounts { 4, 6 }), pointWords);

    // A core the netlist has no room for, as a damaged file can name, is refused.
    second->KsetCore (2);
    EXPECT_FALSE (second->KaddToCoreCounts (modules, pointWords));
    // The refusal comes before anything is added, so the totals of the two valid cores stay as
    // they were.
    EXPECT_EQ ((KDSPCoreCounts { 1, 2 }), modules);
    EXPECT_EQ (juce::StringArray ("KDSPCompilableComponent::KaddToCoreCounts: Invalid core number:2"), world.log.KgetMessages());
}

TEST_F (DSPModuleCompileTest, SequencingTakesEachModuleAtItsHopAndAssignsItsBuffers)
{
    ScopedAllocators allocators ((juce::uint16) 4096);
    // The binding follows the order of the members of Chain, so reordering them would silently
    // swap the modules here.
    const auto [input, gain, output] = chain();

    juce::uint16 nextAudio = 0, nextLogic = 0;
    world.sequence (nextAudio, nextLogic);

    EXPECT_EQ (juce::Array<KDSPCompilableComponent*> ({ input, gain, output }), world.sequenced);
    EXPECT_EQ (1, input->KgetHopCount());
    EXPECT_EQ (2, gain->KgetHopCount());
    EXPECT_EQ (4098, outputOf (*input, 0)->KgetIOBuffer());
    EXPECT_EQ (4099, outputOf (*input, 1)->KgetIOBuffer());
    // An input takes over the buffer of the output it is linked to and draws none itself. The four
    // numbers 4098 to 4101 thus belong to the two outputs of the input module and the two of the
    // gain module.
    EXPECT_EQ (4098, inputOf (*gain, 0)->KgetIOBuffer());
    EXPECT_EQ (4100, outputOf (*gain, 0)->KgetIOBuffer());
    EXPECT_EQ (4101, inputOf (*output, 1)->KgetIOBuffer());
    // The last number given, with 4102 being the next free one.
    EXPECT_EQ (4101, nextAudio);

    // Another hop leaves a module alone.
    juce::Array<KDSPCompilableComponent*> sequence;
    juce::uint32 count = 0;
    // The gain module sits at hop 2, so a request for hop 5 must neither add it to the sequence
    // nor draw new buffers.
    gain->KsequenceAtHopCount (5, sequence, count, nextAudio, nextLogic);
    EXPECT_TRUE (sequence.isEmpty());
    EXPECT_EQ (0u, count);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (DSPModuleCompileTest, RenumberingTakesCrossCoreBuffersFirstAndEachBufferOnce)
{
    ScopedAllocators allocators ((juce::uint16) 4096);
    sequencedAcrossCores();

    KIOBufferRemap audioMap, logicMap;
    juce::uint16 audioCounter = 20, logicCounter = 30;
    // This pass has to run over all modules before the output pass starts. Mixed into one loop, a
    // module's local buffers could take numbers between those of later cross-core buffers, which
    // then would not form one block.
    for (auto* module : world.sequenced)
        module->KreMapInterCoreIOBuffers (audioMap, audioCounter, logicMap, logicCounter);
    EXPECT_EQ ((KIOBufferRemap { { 4098, 20 }, { 4099, 21 } }), audioMap);

    for (auto* module : world.sequenced)
        module->KreMapOutputIOBuffers (audioMap, audioCounter, logicMap, logicCounter);
    // Buffers already in the map keep their number, so the second pass adds only 4100 and 4101,
    // the ones that stay on core 1.
    EXPECT_EQ ((KIOBufferRemap { { 4098, 20 }, { 4099, 21 }, { 4100, 22 }, { 4101, 23 } }), audioMap);
    // Unlike the counters of sequencing, this one holds the next free number: 20 plus four buffers
    // is 24.
    EXPECT_EQ (24, audioCounter);
    EXPECT_TRUE (logicMap.empty());
    EXPECT_EQ (30, logicCounter);

    // Outputs sharing a buffer give it one number; logic buffers go to the logic map.
    auto* logic = module (kLogicModule, 1, 1, 1);
    auto* sink = world.add (kLogicModule, 1, 0);
    world.connect (logic, 0, sink, 0);
    world.connect (logic, 0, sink, 1);
    world.connect (logic, 1, sink, 2);
    // Both outputs get the same buffer by hand. The first one maps 5000 to 30, and the second
    // finds it in the map and leaves the counter at 31.
    setBuffers (*logic, {}, { 5000, 5000 });
    logic->KreMapOutputIOBuffers (audioMap, audioCounter, logicMap, logicCounter);
    EXPECT_EQ ((KIOBufferRemap { { 5000, 30 } }), logicMap);
    EXPECT_EQ (31, logicCounter);
    EXPECT_EQ (24, audioCounter);
}

TEST_F (DSPModuleCompileTest, AMultiCoreDesignNumbersItsCrossCoreBuffersFirstAndPaysForThem)
{
    ScopedAllocators allocators ((juce::uint16) 4096);
    sequencedAcrossCores();

    for (const juce::uint32 cores : { 1u, 2u })
    {
        SCOPED_TRACE ((int) cores);
        KIOBufferRemap audioMap, logicMap;
        // The four numbers are the first audio and logic numbers for renumbering, 20 and 30,
        // followed by the last ones after sequencing, 40 and 50.
        const auto result = KSchematicInterCore::KremapBuffers (world.sequenced, cores, { 20, 30, 40, 50 }, audioMap, logicMap);

        // One core renumbers nothing: the last numbers are the free ones after sequencing.
        EXPECT_EQ (cores == 2, result.multiCore);
        // The last cross-core number is the first plus the count minus one: 20 + 2 - 1 = 21.
        EXPECT_EQ (cores == 2 ? 21 : 40, result.lastAudioBuffer) << "two buffers cross to core 1";
        // No logic buffer crosses, so the last number lies one below the first, 30 - 1 = 29, which
        // makes the range empty.
        EXPECT_EQ (cores == 2 ? 29 : 50, result.lastLogicBuffer);
        // The map holds all four buffers, not just the two that cross, because the local ones are
        // renumbered after them.
        EXPECT_EQ (cores == 2 ? 4u : 0u, audioMap.size());
    }

    // 300 per transferred buffer, of the MIPS of one core.
    EXPECT_DOUBLE_EQ (6.0, KSchematicInterCore::KgetTransferMIPSFigure (20, 21, 10000));
    // First and last are inclusive, so 20 to 20 is one buffer: 300 of 10000 is 3 percent. The call
    // above has two buffers and gives 6.
    EXPECT_DOUBLE_EQ (3.0, KSchematicInterCore::KgetTransferMIPSFigure (20, 20, 10000));
    // A core figure of 0 answers 0 and must not lead to a division by zero.
    EXPECT_DOUBLE_EQ (0.0, KSchematicInterCore::KgetTransferMIPSFigure (20, 21, 0));
}

//==============================================================================
TEST_F (DSPModuleCompileTest, RecordListsCountsBandsAndBuffersAndEndsOnAFourByteBoundary)
{
    // A word takes two bytes. The padded case is 24 + 14 = 38, which a zero word brings to 40; the
    // aligned one is 24 + 12 = 36 and gets none.
    struct Case { const char* what; int numIn, numOut; Words words; int end; };
    const Case cases[] = {
        // 24 header bytes and 7 words end 2 past a multiple of 4: a zero word follows.
        { "padded", 2, 1, { 21, 2, 1, 0, 100, 101, 200, 0 }, 40 },
        { "aligned", 1, 1, { 21, 1, 1, 0, 100, 200 }, 36 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* gain = module (kGainModule, c.numIn, c.numOut, 1);
        EXPECT_EQ (c.words, record (*gain));
        // The end position includes the header and the padding word, so the next record can start
        // there directly.
        EXPECT_EQ (c.end, recordEnd);
    }

    // Logic and control buffers carry bit 15; the group's fixed point comes first.
    auto* logic = module (kLogicModule, 2, 1, 1);
    // Two logic input channels make 5 points, one fixed and two per channel, and one output
    // channel makes 2. Buffer 100 becomes 0x8000 + 0x64 = 0x8064. The 11 words end at byte 46, so
    // a zero word follows.
    EXPECT_EQ ((Words { 22, 5, 2, 0, 0x8064, 0x8065, 0x8066, 0x8067, 0x8068, 0x80c8, 0x80c9, 0 }), record (*logic));
    EXPECT_FALSE (noBufferNumber);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (DSPModuleCompileTest, RenumberingMapsBuffersFrom4096On)
{
    const KIOBufferRemap audioMap { { 4096, 7 } };
    // The same buffer number has a different target in each map, so a lookup in the wrong one
    // would show as 7 instead of 3 or the reverse.
    const KIOBufferRemap logicMap { { 4096, 3 } };

    auto* gain = module (kGainModule, 2, 1, 1);
    setBuffers (*gain, { 4095, 4096 }, { 5000 });
    // 4095 lies below the limit and is kept, 4096 becomes 7 through the audio map, and 5000 is
    // above the limit without an entry and becomes 0. The last zero is padding.
    EXPECT_EQ ((Words { 21, 2, 1, 0, 4095, 7, 0, 0 }), record (*gain, true, audioMap, logicMap));
    // The same buffers without renumbering: the maps are left out and each number is written as it
    // stands.
    EXPECT_EQ ((Words { 21, 2, 1, 0, 4095, 4096, 5000, 0 }), record (*gain));

    auto* logic = module (kLogicModule, 1, 1, 1);
    setBuffers (*logic, { 4095, 4096, 4100 }, { 4096, 6000 });
    // Bit 15 is added after the lookup: 4096 maps to 3 and is written as 0x8003, while 4100 and
    // 6000 have no entry and leave the bare 0x8000. 4095 is 0x0fff and becomes 0x8fff.
    EXPECT_EQ ((Words { 22, 3, 2, 0, 0x8fff, 0x8003, 0x8000, 0x8003, 0x8000, 0 }), record (*logic, true, audioMap, logicMap));
    EXPECT_EQ ((Words { 22, 3, 2, 0, 0x8fff, 0x9000, 0x9004, 0x9000, 0x9770, 0 }), record (*logic));
}

TEST_F (DSPModuleCompileTest, DeviceModulesCountTheirChannelsOnTheDevicesSide)
{
    ScopedAllocators allocators (8, 0, 0, 4, 2, 1);

    // An input module has 8 outputs and no inputs, an output module the other way round:
    // both count 8 and 8. Each channel's buffer word is paired with its device channel.
    auto* input = module (kAnalogInputModule, 8, 0, 0);
    // For an input module the device channel comes before the buffer, as source and destination:
    // channels 0 to 7 with buffers 200 to 207.
    EXPECT_EQ ((Words { 512, 8, 8, 0, 0, 200, 1, 201, 2, 202, 3, 203, 4, 204, 5, 205, 6, 206, 7, 207 }), record (*input));
    // 4 + 16 words are 40 bytes, and with the 24 of the header they end at 64, so no padding is
    // needed.
    EXPECT_EQ (64, recordEnd);

    auto* output = module (kAnalogOutputModule, 8, 0, 0);
    // The order in a pair turns round for an output module: buffer first, then device channel. The
    // output channels start at 8, behind the 8 analog inputs.
    EXPECT_EQ ((Words { 513, 8, 8, 0, 100, 8, 101, 9, 102, 10, 103, 11, 104, 12, 105, 13, 106, 14, 107, 15 }), record (*output));
    EXPECT_FALSE (noBufferNumber);
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (DSPModuleCompileTest, ChannelWordsByFamilyKindAndFlag)
{
    struct Case
    {
        const char* what;
        int objectID;
        int family;
        Words words;
    };
    // The first four words are the definition's number, the two counts and the bands. Then comes
    // one pair per point, source before destination. Logic and control numbers carry bit 15 in
    // both halves of a Calvoria or Pembra pair, while the IO units' channel numbers go without it.
    // Their modules have three points per channel, and the second channel's numbers are one
    // higher: 64, 64, 320 and then 65, 65, 321.
    const Case cases[] = {
        // Calvoria: the device's channels of the kind (network inputs follow the 8 analog
        // ones); an input point takes an output channel.
        { "Calvoria network input", kNetworkInputModule, 0, { 514, 2, 2, 0, 8, 200, 9, 201 } },
        { "Calvoria logic input", kLogicInputModule, 0, { 515, 2, 2, 0, 0x8000, 0x80c8, 0x8001, 0x80c9 } },
        { "Calvoria control output", kControlOutputModule, 0, { 516, 2, 2, 0, 0x8064, 0x8004, 0x8065, 0x8005 } },
        // Pembra: the card point's buffer, else the empty buffer on the partner's side.
        { "Pembra input", kAnalogInputModule, 1, { 512, 2, 2, 0, 4096, 200, 4096, 201 } },
        { "Pembra output", kAnalogOutputModule, 1, { 513, 2, 2, 0, 100, 4097, 101, 4097 } },
        { "Pembra logic input", kLogicInputModule, 1, { 515, 2, 2, 0, 0x9000, 0x80c8, 0x9000, 0x80c9 } },
        { "Pembra control output", kControlOutputModule, 1, { 516, 2, 2, 0, 0x8064, 0x9001, 0x8065, 0x9001 } },
        // The IO units' network modules: the channel behind the network card bases, in either family.
        { "IO unit, Calvoria", kOrvoNetworkModule, 0,
          { 137, 6, 6, 0, 64, 200, 64, 0x80c9, 320, 0x80ca, 65, 203, 65, 0x80cc, 321, 0x80cd } },
        { "IO unit, Pembra", kOrvoNetworkModule, 1,
          { 137, 6, 6, 0, 64, 200, 64, 0x80c9, 320, 0x80ca, 65, 203, 65, 0x80cc, 321, 0x80cd } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Four network channels are set up here for Calvoria; with none, the network input row
        // would run out at its first channel. Family 1 gets the Pembra allocators with base 4096,
        // whose empty buffers are 4096 and 4097.
        auto allocators = c.family == 0 ? std::make_unique<ScopedAllocators> (8, 4, 0, 4, 2, 1)
                                        : std::make_unique<ScopedAllocators> ((juce::uint16) 4096);
        auto* made = module (c.objectID, 2, 0, c.family);
        EXPECT_EQ (c.words, record (*made));
        EXPECT_FALSE (noBufferNumber);
    }

    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}

TEST_F (DSPModuleCompileTest, AnUnknownFamilyWritesNoChannelWords)
{
    ScopedAllocators allocators ((juce::uint16) 4096);
    // Family 2 is neither Calvoria (0) nor Pembra (1), so no channel can be chosen. Only the two
    // buffer words follow the header words.
    auto* input = module (kAnalogInputModule, 2, 0, 2);
    EXPECT_EQ ((Words { 512, 2, 2, 0, 200, 201 }), record (*input));
    // One line per point, since the family is looked at for each channel word.
    EXPECT_EQ (juce::StringArray ({ "KDSPCompilableComponent::KwriteNetlistData: Invalid DSP device Type:2",
                                    "KDSPCompilableComponent::KwriteNetlistData: Invalid DSP device Type:2" }),
               world.log.KgetMessages());
}

TEST_F (DSPModuleCompileTest, NumbersThatCouldNotBeGivenAreReportedToTheCaller)
{
    // Eight analog channels each way for nine channels: the ninth channel word is 65535.
    struct Exhausted { int objectID; size_t lastChannelWord; int eighthChannel; const char* message; };
    // The index of the ninth channel word follows from the pair order: 4 header words and 8 full
    // pairs put it at 20 when the channel comes first, for inputs, and at 21 when it comes second,
    // for outputs.
    const Exhausted exhausted[] = {
        { kAnalogOutputModule, 21, 15, "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogOutputID: Object ID exceed maximum count" },
        { kAnalogInputModule, 20, 7, "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogInputID: Object ID exceed maximum count" },
    };

    for (const auto& c : exhausted)
    {
        SCOPED_TRACE (c.objectID);
        // New allocators for each case, because the nine draws of one module use up its whole
        // channel range.
        ScopedAllocators allocators (8, 0, 0, 4, 2, 1);
        KTest::KLogCapture capture (K_LOG_ERROR);
        noBufferNumber = false;
        auto* device = module (c.objectID, 9, 0, 0);
        const auto words = record (*device);
        ASSERT_EQ (4u + 18u, words.size());
        // One pair earlier the numbering is still valid: 7 is the last input channel and 15 the
        // last output channel.
        EXPECT_EQ (c.eighthChannel, words[c.lastChannelWord - 2]);
        EXPECT_EQ (65535, words[c.lastChannelWord]);
        EXPECT_TRUE (noBufferNumber);
        EXPECT_EQ (juce::StringArray (c.message), capture.KgetMessages());
    }

    // Without network channels the first one is exhausted already.
    {
        // The second argument is the number of network channels, here 0, so both channel words are
        // 65535 while the buffers 200 and 201 are still written.
        ScopedAllocators allocators (8, 0, 0, 4, 2, 1);
        noBufferNumber = false;
        auto* network = module (kNetworkInputModule, 2, 0, 0);
        EXPECT_EQ ((Words { 514, 2, 2, 0, 65535, 200, 65535, 201 }), record (*network));
        EXPECT_TRUE (noBufferNumber);
    }

    // A buffer that was never given, or could not be: also through the maps.
    struct Case { bool renumber; };
    for (const auto& c : { Case { false }, Case { true } })
    {
        SCOPED_TRACE (c.renumber);
        noBufferNumber = false;
        auto* gain = module (kGainModule, 1, 1, 1);
        setBuffers (*gain, { 4098 }, { 65535 });
        // The map even has an entry for 65535. The flag must go up all the same, or renumbering
        // would hide a buffer that was never given.
        record (*gain, c.renumber, { { 4098, 1 }, { 65535, 2 } });
        EXPECT_TRUE (noBufferNumber);
    }

    // A complete record leaves the caller's flag as it was.
    auto* gain = module (kGainModule, 1, 1, 1);
    noBufferNumber = false;
    record (*gain);
    EXPECT_FALSE (noBufferNumber);
    // The flag is only ever raised by a record, so a caller can pass one flag through all modules
    // and check it once at the end.
    noBufferNumber = true;
    record (*gain);
    EXPECT_TRUE (noBufferNumber);
}

TEST_F (DSPModuleCompileTest, MissingPointsAreLoggedAndSkipped)
{
    auto* gain = module (kGainModule, 2, 1, 1);
    // Changes the channel count after the points were made, so count and points no longer agree.
    gain->KsetNumInputs (3); // the record expects a third channel the module has no point for

    // The count word stays at 2, the points that exist, and the output buffer follows directly
    // without a gap for the third channel.
    EXPECT_EQ ((Words { 21, 2, 1, 0, 100, 101, 200, 0 }), record (*gain));
    EXPECT_EQ (juce::StringArray ("KDSPCompilableComponent::KwriteNetlistData: unmatch Input point type:0"), world.log.KgetMessages());
}

TEST_F (DSPModuleCompileTest, NoRecordWithoutNetlistOrDefinition)
{
    auto* gain = module (kGainModule, 1, 1, 1);
    bool flag = false;
    // An end position of 0 stands for "no record", as a real one lies behind the 24 header bytes.
    EXPECT_EQ (0, gain->KwriteNetlistData (nullptr, false, {}, {}, flag));

    auto undefined = world.create (kUndefinedModule);
    KDSPKelvanNetlist::Ptr netlist (new KDSPPembraNetlist());
    ASSERT_TRUE (netlist->KinitializeNetlistHeader (compileTestDeviceID, 1));
    EXPECT_EQ (0, undefined->KwriteNetlistData (netlist.get(), false, {}, {}, flag));
    // The position of core 0 is still at the end of the header, so the failed call has written
    // nothing, not even a first word.
    EXPECT_EQ (24, netlist->KgetNetlistPos (0));
    EXPECT_EQ (juce::StringArray ({ "KDSPCompilableComponent::KwriteNetlistData: null netlist parameter",
                                    "KDSPCompilableComponent::KwriteNetlistData: Connot obtain module definition!" }),
               world.log.KgetMessages());
}

TEST_F (DSPModuleCompileTest, CompiledChainOfAPembraProcessor)
{
    ScopedAllocators allocators ((juce::uint16) 4096);
    chain();
    world.add (kLogicModule, 1, 1); // nothing linked: sequenced at the first hop
    // The family is set after the last module was added and before sequencing, so that all of
    // them, the unlinked logic module included, are compiled as Pembra.
    for (auto* m : world.modules)
        m->KsetDSPType (1);

    juce::uint16 nextAudio = 0, nextLogic = 0;
    world.sequence (nextAudio, nextLogic);

    KDSPKelvanNetlist::Ptr netlist (new KDSPPembraNetlist());
    ASSERT_TRUE (netlist->KinitializeNetlistHeader (compileTestDeviceID, 1));
    KDSPCoreCounts modules {}, pointWords {};
    bool flag = false;
    // Goes through the sequenced order and not the order of adding, so the records stand in the
    // netlist in the order the hops gave.
    for (auto* m : world.sequenced)
    {
        EXPECT_TRUE (m->KaddToCoreCounts (modules, pointWords));
        m->KwriteNetlistData (netlist.get(), false, {}, {}, flag);
    }

    // The header counts are filled in after the loop, as the totals of core 0 are complete only
    // then.
    netlist->KsetHeaderNumOfModule (0, modules[0]);
    netlist->KsetHeaderNumOfIOPin (0, pointWords[0]);
    netlist->KwriteCoreEndPositions();
    // Also covers the logic module without links: a point left at 65535 would have raised the
    // flag.
    EXPECT_FALSE (flag);

    juce::uint32 size = 0;
    const auto* data = netlist->KgetFilledNetlistBuffer (size);
    const auto decoded = KImageDecoder::KdecodePembraNetlist (data, size, 1);
    EXPECT_TRUE (decoded.problems.isEmpty()) << decoded.problems.joinIntoString ("; ");
    // Compares the decoder's listing with a stored text, so a deliberate change to the record
    // format needs a new golden file.
    KDSPModuleTest::expectGolden (decoded.listing, "pembra_module_records.txt");
    EXPECT_TRUE (world.log.KgetMessages().isEmpty()) << world.log.KgetText();
}
