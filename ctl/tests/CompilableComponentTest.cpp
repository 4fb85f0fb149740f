/*
 * Checks what control blocks share as compilable components: the block and buffer numbers they
 * save, load and clone, the way a compile hands those numbers out, and when a block asks for a
 * run-time pass. A compile runs in a fixed order: KcompileInitialization on all blocks,
 * KcalculateHopCount from the signal sources, KscheduleAtHop with rising hops, then
 * KassignDynamicIDAndBuffers along the resulting sequence. Buffer numbers are first drawn into the
 * points from allocators shared by all blocks, and only the last step copies them to the block,
 * where the getters and the saved XML find them.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "dsp/KUniquePembraIOBufferID.h"
#include "model/io/KCompilableIO.h"

#include <gtest/gtest.h>

namespace
{
    constexpr int compilableAnd = 800100;       // g1 logic input per channel, g2 logic output per output channel
    constexpr int compilableNConst = 800300;    // signal source, g1 numeric output per channel
    constexpr int compilableNRConv = 800301;    // g1 numeric input and output per channel
    constexpr int compilableNAdd = 800304;      // g1 numeric input per channel, g0 numeric output
    constexpr int compilableNBuffer = 800311;   // g0 logic input, g1 numeric input and output per channel
    constexpr int compilableUdpOut = 800005;    // g1 byte-stream input, no output
    constexpr int compilableLua = 800800;       // user-set points

    // The allocators below are built with 4096. The first two numbers are set aside for
    // unconnected inputs and unconnected outputs, so connected points are numbered from 4098 up.
    constexpr juce::uint16 compilableEmptyInput = 4096;
    constexpr juce::uint16 compilableEmptyOutput = 4097;
    constexpr juce::uint16 compilableFirstGeneral = 4098;

    /** The logic and audio allocators of a compile, active for the scope. */
    class CompilableScopedAllocators
    {
    public:
        // The registration is static and holds pointers to the two members, so it must not outlast
        // this object. The destructor body clears it before the members are destroyed.
        CompilableScopedAllocators() { KCompilableComponent::KsetIOBufferAllocators (&audio, &logic); }
        ~CompilableScopedAllocators() { KCompilableComponent::KclearIOBufferAllocators(); }

        KUniquePembraAudioIOBufferID audio { 4096 };
        KUniquePembraLogicIOBufferID logic { 4096 };
    };

    /** Lets a test give a block another point count than its points. */
    class CompilableCountingBlock : public KCTLCompilableComponent
    {
    public:
        using KCTLCompilableComponent::KsetNumIO;
    };

    class CompilableComponentTest : public ::testing::Test
    {
    protected:
        // Built anew for each test, so blocks, connections and captured log lines do not carry
        // over.
        KCTLTest::KBlockWorld world;
    };
}

//==============================================================================
TEST_F (CompilableComponentTest, OnlyBufferNumbersThatAreSetAreSavedAndTheyLoadBack)
{
    auto block = world.KmakeBlock (compilableAnd, 3, 1);
    ASSERT_NE (nullptr, block);
    block->KsetCompiledID (4);
    block->KsetDynamicID (4);
    // Input 1 is left out on purpose: its number stays 0, which counts as not set, so the saved
    // text must jump from IN_BUF_0 to IN_BUF_2.
    block->KsetInputBuffer (0, 4100);
    block->KsetInputBuffer (2, 4102);
    block->KsetOutputBuffer (0, 4103);

    const auto saved = KTest::KsavedXML (*block);
    EXPECT_TRUE (saved.contains (" DSP_TYPE=\"0\" COMPILED_ID=\"4\" DYNAMIC_ID=\"4\" IN_BUF_0=\"4100\" IN_BUF_2=\"4102\" OUT_BUF_0=\"4103\">"))
        << saved;
    EXPECT_FALSE (saved.contains ("IN_BUF_1"));

    auto loaded = world.KloadBlock (saved);
    ASSERT_NE (nullptr, loaded);
    EXPECT_EQ (4, loaded->KgetDynamicID());
    EXPECT_EQ (4100u, loaded->KgetInputBuffer (0));
    EXPECT_EQ (0u, loaded->KgetInputBuffer (1));
    EXPECT_EQ (4102u, loaded->KgetInputBuffer (2));
    EXPECT_EQ (4103u, loaded->KgetOutputBuffer (0));
    // Saving the loaded block again must give the same text, which also covers attributes that the
    // checks above do not name.
    EXPECT_EQ (saved, KTest::KsavedXML (*loaded));
}

// The two block numbers are 16 bits wide: a number beyond them is refused with a line rather
// than read as another block's number.
TEST_F (CompilableComponentTest, BlockNumbersOutsideSixteenBitsReadAsZero)
{
    const struct
    {
        // 65535 is the largest number that fits. Cut to 16 bits, 65537 would read as 1 and -1 as
        // 65535, both of them valid numbers of other blocks, so they must become 0 and be logged.
        const char* text;
        int number;
        bool logged;
    } cases[] = {
        { "65535", 65535, false },
        { "65537", 0, true },
        { "-1", 0, true },
    };

    auto block = world.KmakeBlock (compilableAnd, 2, 1);
    ASSERT_NE (nullptr, block);
    block->KsetCompiledID (4);
    block->KsetDynamicID (5);
    const auto saved = KTest::KsavedXML (*block);
    // The loop below swaps exactly this text. If it were absent, replace would hand back the XML
    // unchanged and the cases would test the numbers 4 and 5 instead of their own.
    ASSERT_TRUE (saved.contains (" COMPILED_ID=\"4\" DYNAMIC_ID=\"5\"")) << saved;

    for (const auto& row : cases)
    {
        SCOPED_TRACE (row.text);
        const auto numbers = juce::String (" COMPILED_ID=\"") + row.text + "\" DYNAMIC_ID=\"" + row.text + "\"";
        auto loaded = world.KloadBlock (saved.replace (" COMPILED_ID=\"4\" DYNAMIC_ID=\"5\"", numbers));
        ASSERT_NE (nullptr, loaded);
        EXPECT_EQ (row.number, loaded->KgetCompiledID());
        EXPECT_EQ (row.number, loaded->KgetDynamicID());
        // The quoted text differs from row to row, so a line logged for an earlier row cannot
        // satisfy a later one.
        EXPECT_EQ (row.logged, world.log.Kcontains (juce::String ("Attribute DYNAMIC_ID=\"") + row.text + "\""));
        EXPECT_EQ (row.logged, world.log.Kcontains (juce::String ("Attribute COMPILED_ID=\"") + row.text + "\""));
    }
}

TEST_F (CompilableComponentTest, ABlockWithoutBufferNumbersSavesNoneAndLoadsZeros)
{
    auto block = world.KmakeBlock (compilableAnd, 2, 1);
    ASSERT_NE (nullptr, block);

    const auto saved = KTest::KsavedXML (*block);
    // The closing bracket right after DYNAMIC_ID shows that no further attribute follows it.
    EXPECT_TRUE (saved.contains (" DYNAMIC_ID=\"0\">")) << saved;
    EXPECT_FALSE (saved.contains ("_BUF_"));

    auto loaded = world.KloadBlock (saved);
    ASSERT_NE (nullptr, loaded);
    // Runs past the points on purpose: the block has inputs 0 and 1 and output 0, and an index
    // beyond them must also read as 0.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (0u, loaded->KgetInputBuffer (i));
        EXPECT_EQ (0u, loaded->KgetOutputBuffer (i));
    }
}

TEST_F (CompilableComponentTest, OnlyTheFirst64PointsHaveBufferNumbers)
{
    // An enable input and 64 channels: 65 inputs.
    auto block = world.KmakeBlock (compilableNBuffer, 64, 1);
    ASSERT_NE (nullptr, block);
    ASSERT_EQ (65, block->KgetNumInputIO());

    // Input i is given 5000 + i, so input 63 holds 5063. Input 64 is a real point of the block,
    // but its number is dropped without effect and reads back as 0.
    for (int i = 0; i < 65; ++i)
        block->KsetInputBuffer (i, (juce::uint32) (5000 + i));

    EXPECT_EQ (5063u, block->KgetInputBuffer (63));
    EXPECT_EQ (0u, block->KgetInputBuffer (64));

    const auto saved = KTest::KsavedXML (*block);
    EXPECT_TRUE (saved.contains ("IN_BUF_63=\"5063\""));
    EXPECT_FALSE (saved.contains ("IN_BUF_64"));

    // A number of the file beyond the points the block expects is not read.
    auto small = world.KloadBlock (R"(<COMPONENT DEF_ID="800100" NUM_IN="2" NUM_OUT="1" NUM_IN_IO="2" IN_BUF_1="7" IN_BUF_2="9"/>)");
    // The block expects two inputs, so index 1 is read and index 2 is ignored although it is far
    // below the limit of 64.
    ASSERT_NE (nullptr, small);
    EXPECT_EQ (7u, small->KgetInputBuffer (1));
    EXPECT_EQ (0u, small->KgetInputBuffer (2));
}

TEST_F (CompilableComponentTest, CloneCopiesTheBufferNumbersButNotTheDynamicID)
{
    auto source = world.KmakeBlock (compilableAnd, 2, 1);
    auto target = world.KmakeBlock (compilableAnd, 2, 1);
    ASSERT_TRUE (source != nullptr && target != nullptr);
    source->KsetDynamicID (6);
    source->KsetInputBuffer (1, 4200);
    source->KsetOutputBuffer (0, 4201);
    target->KsetDynamicID (2);

    // The target starts with its own dynamic ID 2 and the source has 6, so a copied ID would show.
    // The ID is a block's place in the execution order, which a clone does not share.
    source->KobjectClone (target.get(), true);

    EXPECT_EQ (4200u, target->KgetInputBuffer (1));
    EXPECT_EQ (4201u, target->KgetOutputBuffer (0));
    EXPECT_EQ (2, target->KgetDynamicID());
}

TEST_F (CompilableComponentTest, EveryBlockIsOfControlLogicTypeWhateverItsFileSays)
{
    // The file asks for type 0, yet the getter must return 1: the attribute has no say in it.
    auto block = world.KloadBlock (R"(<COMPONENT DEF_ID="800100" NUM_IN="2" NUM_OUT="1" DSP_TYPE="0"/>)");
    ASSERT_NE (nullptr, block);
    EXPECT_EQ (1, block->KgetDSPType());
    for (int valueType = 0; valueType <= 4; ++valueType)
        EXPECT_EQ (1, block->KgetParameterProcessorType (valueType));
}

//==============================================================================
TEST_F (CompilableComponentTest, ControlPointsDrawFromTheActiveLogicAllocator)
{
    auto block = world.KmakeBlock (compilableAnd, 2, 1);
    ASSERT_NE (nullptr, block);
    CompilableScopedAllocators allocators;

    // The three control types share one allocator, which lives across the loop. Each round uses up
    // two general numbers, 4098 and 4099 in the first and 4100 and 4101 in the second, so the
    // checks compare with next and not with fixed values.
    for (int type : { K_IO_CTL_LOGIC, K_IO_CTL_NUMERIC, K_IO_CTL_BYTE_STREAM })
    {
        SCOPED_TRACE (type);
        juce::uint16 audio = 0, logic = 0;
        EXPECT_EQ (compilableEmptyInput, block->KgetEmptyInputIOBuffer (type, audio, logic));
        EXPECT_EQ (compilableEmptyOutput, block->KgetEmptyOutputIOBuffer (type, audio, logic));
        // The last argument keeps the largest number drawn so far: 4097 after the two empty
        // buffers, then the first general number. The audio argument stays 0 since control points
        // do not draw from the audio allocator.
        EXPECT_EQ (compilableEmptyOutput, logic);

        const auto next = block->KgetNextIOBuffer (type, audio, logic);
        EXPECT_EQ (next, logic);
        EXPECT_EQ (0, audio);

        // Given back, it is not handed out again within the compile.
        block->KreleaseIOBuffer (type, next);
        EXPECT_EQ (next + 1, block->KgetNextIOBuffer (type, audio, logic));
    }
}

TEST_F (CompilableComponentTest, OtherPointTypesAreRefusedWithTheirOperationsLine)
{
    auto block = world.KmakeBlock (compilableAnd, 2, 1);
    ASSERT_NE (nullptr, block);
    CompilableScopedAllocators allocators;

    for (int type : { K_IO_LOCAL_AUDIO, K_IO_LOCAL_LOGIC, K_IO_SYSTEM_USB })
    {
        SCOPED_TRACE (type);
        // A fresh capture for each type, so the list compared below holds exactly the four lines
        // of this round, in call order.
        KTest::KLogCapture log (K_LOG_ERROR);
        // Starting from 7 instead of 0 makes a stray write visible, even a write of 0.
        juce::uint16 audio = 7, logic = 7;

        EXPECT_EQ (0, block->KgetNextIOBuffer (type, audio, logic));
        EXPECT_EQ (0, block->KgetEmptyInputIOBuffer (type, audio, logic));
        EXPECT_EQ (0, block->KgetEmptyOutputIOBuffer (type, audio, logic));
        block->KreleaseIOBuffer (type, 4100);

        EXPECT_EQ (7, audio);
        EXPECT_EQ (7, logic);
        EXPECT_EQ (juce::StringArray ({ "KCTLCompilableComponent::KgetNextIOBuffer: Invalid point type!",
                                        "KCTLCompilableComponent::KgetEmptyInputIOBuffer: Invalid point type!",
                                        "KCTLCompilableComponent::KgetEmptyOutputIOBuffer: Invalid point type!",
                                        "KCTLCompilableComponent::KreleaseIOBuffer: Invalid point type!" }),
                   log.KgetMessages());
    }

    // A refused type used no number.
    juce::uint16 audio = 0, logic = 0;
    EXPECT_EQ (compilableFirstGeneral, block->KgetNextIOBuffer (K_IO_CTL_LOGIC, audio, logic));
}

//==============================================================================
TEST_F (CompilableComponentTest, CompileStartCountsTheBlockAndItsSizes)
{
    struct Case
    {
        int objectID;
        int numIn;
        int numOut;
        // The amount by which one block raises the size total. Where one side has no points, the
        // other side counts twice; a block with neither adds just 1.
        int expectedSize; // inputs (or outputs) + outputs (or inputs) + 1
    };

    const Case cases[] = {
        { compilableAnd, 3, 1, 3 + 1 + 1 },
        { compilableNConst, 4, 1, 4 + 4 + 1 },    // no inputs: 2 x nOut + 1
        { compilableUdpOut, 1, 0, 1 + 1 + 1 },    // no outputs: 2 x nIn + 1
        { compilableLua, 1, 1, 1 },               // no points at all
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.objectID);
        auto block = world.KmakeBlock (c.objectID, c.numIn, c.numOut);
        ASSERT_NE (nullptr, block);
        // A value other than -1 is planted so that the check below proves a reset and not merely
        // an untouched default.
        block->KsetHopCount (5);

        // Both totals run on from block to block, so they start above zero here to show that the
        // call adds to them: the first case gives 11 modules and a size of 105.
        juce::uint16 modules = 10, sizes = 100;
        EXPECT_TRUE (block->KcompileInitialization (modules, sizes));
        EXPECT_EQ (11, modules);
        EXPECT_EQ (100 + c.expectedSize, sizes);
        EXPECT_EQ (-1, block->KgetHopCount());
    }
}

TEST_F (CompilableComponentTest, CompileStartSizesWrapAt16Bits)
{
    auto block = world.KmakeBlock (compilableAnd, 2, 1);
    ASSERT_NE (nullptr, block);

    // Both counters are one step from overflow or nearly so: 65535 + 1 wraps to 0. The wrap is not
    // treated as an error, and the call still returns true.
    juce::uint16 modules = 65535, sizes = 65534;
    EXPECT_TRUE (block->KcompileInitialization (modules, sizes));
    EXPECT_EQ (0, modules);
    EXPECT_EQ (2, sizes); // 65534 + 2 + 1 + 1
}

TEST_F (CompilableComponentTest, CompileStartWithoutModuleDefinitionFails)
{
    // Registered for this scope only, it makes 800990 an ID that is found but is no module
    // definition, while 800991 is not found at all.
    KTest::KScopedDefinition plain (K_LIBRARY_CTL, 800990, "PLAIN__C", "not a module definition");

    for (int objectID : { 800990, 800991 }) // a definition of another kind, and none
    {
        SCOPED_TRACE (objectID);
        auto block = world.KmakeBlock (compilableAnd, 2, 1);
        ASSERT_NE (nullptr, block);

        KTest::KLogCapture log (K_LOG_ERROR);
        // The block is made under a valid ID and switched afterwards, so it is complete and only
        // the lookup of its definition can fail. On failure both totals must stay as they were.
        block->KsetObjectID (objectID);
        juce::uint16 modules = 0, sizes = 0;
        EXPECT_FALSE (block->KcompileInitialization (modules, sizes));
        EXPECT_TRUE (log.Kcontains ("KCTLCompilableComponent::KcompileInitialization: Connot obtain module definition!"));
        EXPECT_EQ (0, modules);
        EXPECT_EQ (0, sizes);
    }
}

TEST_F (CompilableComponentTest, CompileStartLogsAPointArrayOfAnotherSizeAndInitialisesThePointsItHas)
{
    // Swaps in the counting class under the name from which the AND block is constructed, so it
    // has to be in place before KmakeBlock runs.
    KTest::KScopedConstructor counting ("KCTLAND____CComponent", [] (void*) { return std::make_unique<CompilableCountingBlock>(); });
    auto block = world.KmakeBlock<CompilableCountingBlock> (compilableAnd, 2, 1);
    ASSERT_NE (nullptr, block);

    auto* point = dynamic_cast<KCompilableIO*> (block->KgetInputPoint (1));
    ASSERT_NE (nullptr, point);
    // A number left over from before; compile start must clear it even though the sizes disagree.
    point->KsetIOBuffer (4321);
    // Claims three inputs while the point array still holds two. The output count stays right, so
    // only the input line may be logged, and the mismatch does not make the call fail.
    block->KsetNumIO (3, 1);

    KTest::KLogCapture log (K_LOG_ERROR);
    juce::uint16 modules = 0, sizes = 0;
    EXPECT_TRUE (block->KcompileInitialization (modules, sizes));
    EXPECT_EQ (juce::StringArray ({ "KCTLCompilableComponent::KcompileInitialization: Input point array size invalid" }),
               log.KgetMessages());
    EXPECT_EQ (KCompilableIO::kNoIOBuffer, point->KgetIOBuffer());
}

//==============================================================================
TEST_F (CompilableComponentTest, ACompileNumbersTheBlocksInExecutionOrderAndCopiesTheirBuffers)
{
    // constant -> range convertor -> input 0 of a two-input adder; the adder's input 1 and
    // its output stay unconnected.
    auto* adder = world.KaddBlock (compilableNAdd, 2, 1);
    auto* convertor = world.KaddBlock (compilableNRConv, 1, 1);
    auto* constant = world.KaddBlock (compilableNConst, 1, 1);
    ASSERT_TRUE (adder != nullptr && convertor != nullptr && constant != nullptr);
    ASSERT_NE (nullptr, world.Kconnect (*constant, 0, *convertor, 0));
    ASSERT_NE (nullptr, world.Kconnect (*convertor, 0, *adder, 0));

    CompilableScopedAllocators allocators;
    const juce::Array<KCTLCompilableComponent*> blocks { adder, convertor, constant };

    juce::uint16 modules = 0, sizes = 0;
    // Finish this for all blocks before counting hops: it resets the hop count to -1 and would
    // wipe a count that had already reached a block.
    for (auto* block : blocks)
        ASSERT_TRUE (block->KcompileInitialization (modules, sizes));
    EXPECT_EQ (3, modules);

    // Only the constant is a source, and the call on it has to reach the convertor and the adder
    // through their connections, or they would never be placed.
    for (auto* block : blocks)
        if (block->KisSignalSource())
            block->KcalculateHopCount();

    juce::Array<KCTLCompilableComponent*> sequence;
    int placed = 0;
    juce::uint16 largestAudio = 0, largestLogic = 0;
    // A block is placed when the hop equals its own count: the constant at 1, the convertor at 2,
    // the adder at 3. Hops must rise so that a block comes after those that feed it. Placing also
    // draws the buffers of its points and raises the largest numbers.
    for (int hop = 1; hop <= 3; ++hop)
        for (auto* block : blocks)
            block->KscheduleAtHop (hop, sequence, placed, largestAudio, largestLogic);

    ASSERT_EQ (3, placed);
    ASSERT_EQ ((juce::Array<KCTLCompilableComponent*> { constant, convertor, adder }), sequence);

    juce::uint16 next = 0;
    // Each call gives the block the current value of next as its ID, advances next, and copies the
    // buffer numbers from the points to the block. Until then the block's own numbers are not
    // those of this compile.
    for (auto* block : sequence)
        EXPECT_TRUE (block->KassignDynamicIDAndBuffers (next));

    EXPECT_EQ (3, next);
    for (int i = 0; i < sequence.size(); ++i)
    {
        EXPECT_EQ (i, sequence[i]->KgetDynamicID());
        EXPECT_EQ (i, sequence[i]->KgetCompiledID());
    }

    // Numbers given back are not handed out again within the compile.
    EXPECT_EQ (compilableFirstGeneral, constant->KgetOutputBuffer (0));
    // Both ends of a connection hold one number: 4098 joins constant and convertor, 4099 joins
    // convertor and adder. The adder's free input reads 4096 and its free output writes 4097, so
    // 4099 remains the largest.
    EXPECT_EQ (compilableFirstGeneral, convertor->KgetInputBuffer (0));
    EXPECT_EQ (compilableFirstGeneral + 1u, convertor->KgetOutputBuffer (0));
    EXPECT_EQ (compilableFirstGeneral + 1u, adder->KgetInputBuffer (0));
    EXPECT_EQ (compilableEmptyInput, adder->KgetInputBuffer (1));
    EXPECT_EQ (compilableEmptyOutput, adder->KgetOutputBuffer (0));
    EXPECT_EQ (compilableFirstGeneral + 1, largestLogic);
    EXPECT_EQ (0, largestAudio);
}

//==============================================================================
TEST_F (CompilableComponentTest, ABlockNeedsAPassAfterInitialisationAParameterOrAnUpdatedInput)
{
    // The frame's own run-time defaults on the AND block's points, not the gate's pass.
    KTest::KScopedConstructor frameDefaults ("KCTLAND____CComponent", [] (void*) { return std::make_unique<KCTLCompilableComponent>(); });
    auto block = world.KmakeBlock (compilableAnd, 2, 1);
    auto source = world.KmakeBlock (compilableNConst, 0, 1); // a block without inputs
    ASSERT_TRUE (block != nullptr && source != nullptr);

    KCTLTest::KTestScheduler scheduler;
    // Without numbers each point of a block reads 0, and a written output could not be told apart
    // from an updated input in the checks below.
    scheduler.KnumberBlock (*block);
    scheduler.KnumberBlock (*source);

    // A block that has just been made asks for nothing, with or without inputs.
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));
    EXPECT_FALSE (scheduler.KrunIfRequired (*source));

    block->KinitializeProcessControl();
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // The pass itself withdraws the request, which is why the second try does not run.
    EXPECT_FALSE (block->KisValueUpdated());
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));

    // An updated input asks for a pass; a written output of the block itself does not.
    scheduler.KsetBuffer (block->KgetOutputBuffer (0), true);
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));
    scheduler.KsetInput (*block, 1, true);
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // The input's buffer still holds true, but its update mark ends with the cycle: an update asks
    // for a pass, not the value that stays behind.
    scheduler.KendCycle();
    EXPECT_FALSE (scheduler.KrunIfRequired (*block));

    // The default parameter change asks for a pass whatever its arguments.
    block->KparameterUpdated (200, 7, 99, "anything");
    EXPECT_TRUE (scheduler.KrunIfRequired (*block));
    // Passes of the plain frame write no output, so the scheduler has nothing to report.
    EXPECT_EQ (juce::StringArray(), scheduler.KtakeReports());
}
