/*
 * Checks the foundations that the control-logic blocks share, using Google Test. A table of object
 * IDs, names and base classes drives the first two tests, which have a block world make each
 * block, then compare its class and definition name, its saved XML after a reload and the start of
 * its compile. The other tests pin parameter keys and target paths, start values, value
 * conversions, text parsing and the replaceable clock. The last one runs two numeric modules
 * through a test scheduler, so that a device value passes from one block to the next through a
 * shared buffer.
 */
#include "ctl/tests/KCTLBlockWorld.h"
#include "ctl/tests/KCTLTestScheduler.h"

#include "ctl/KCTLBinaryIOModuleComponent.h"
#include "ctl/KCTLClock.h"
#include "ctl/KCTLCompilableUserDefinedComponent.h"
#include "ctl/KCTLFeedbackModuleComponent.h"
#include "ctl/KCTLLogicIOModuleComponent.h"
#include "ctl/KCTLNetworkBlockComponent.h"
#include "ctl/KCTLNumericIOModuleComponent.h"
#include "ctl/KCTLValues.h"
#include "proxies/KDSPProxy.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    /** The base a block row is made of until its own class is built, or its class. */
    enum class FrameKind
    {
        plain,
        logicIO,
        numericIO,
        binaryIO,
        feedback,
        userDefined,
        network
    };

    // Ties an object ID to the definition name the made block must report and to the class
    // frameIsOfKind looks for.
    struct FrameRow
    {
        int objectID;
        const char* name;
        FrameKind kind;
    };

    // The order matters as well as the content, because the first test compares the IDs as a
    // sequence with the rows of KObjectIDTable. A new block goes in at the same position here as
    // there.
    const FrameRow frameBlockTable[] = {
        { 800000, "LIN____C", FrameKind::logicIO }, { 800001, "NIN____C", FrameKind::numericIO },
        { 800002, "BTCPIN_C", FrameKind::network }, { 800003, "BUDPIN_C", FrameKind::network },
        { 800004, "BTCPOUTC", FrameKind::network }, { 800005, "BUDPOUTC", FrameKind::network },
        { 800006, "BIN____C", FrameKind::binaryIO }, { 800007, "BUDPIO_C", FrameKind::network },
        { 800100, "AND____C", FrameKind::plain },   { 800101, "OR_____C", FrameKind::plain },
        { 800102, "NOT____C", FrameKind::plain },   { 800103, "XOR____C", FrameKind::plain },
        { 800104, "LDELAY_C", FrameKind::plain },   { 800105, "LTIMER_C", FrameKind::plain },
        { 800106, "LTRIG__C", FrameKind::plain },   { 800107, "LFLICK_C", FrameKind::plain },
        { 800108, "LFLIPF_C", FrameKind::plain },   { 800300, "NCONST_C", FrameKind::plain },
        { 800301, "NRCONV_C", FrameKind::plain },   { 800302, "NIF____C", FrameKind::plain },
        { 800303, "NDELAY_C", FrameKind::plain },   { 800304, "NADD___C", FrameKind::plain },
        { 800305, "NSUB___C", FrameKind::plain },   { 800306, "NMULT__C", FrameKind::plain },
        { 800307, "NDIV___C", FrameKind::plain },   { 800309, "NINC___C", FrameKind::plain },
        { 800311, "NBUFFERC", FrameKind::plain },   { 800312, "NINSEL_C", FrameKind::plain },
        { 800313, "NOUTSELC", FrameKind::plain },   { 800314, "NQUEUE_C", FrameKind::plain },
        { 800400, "BCONST_C", FrameKind::plain },   { 800401, "BEXTRA_C", FrameKind::plain },
        { 800402, "BCOMB__C", FrameKind::plain },   { 800403, "BIF____C", FrameKind::plain },
        { 800404, "BDELAY_C", FrameKind::plain },   { 800405, "BBUFFERC", FrameKind::plain },
        { 800406, "BINSEL_C", FrameKind::plain },   { 800407, "BOUTSELC", FrameKind::plain },
        { 800408, "BEXVAR_C", FrameKind::plain },   { 800409, "BQUEUE_C", FrameKind::plain },
        { 800501, "LTON___C", FrameKind::plain },   { 800502, "LTOB___C", FrameKind::plain },
        { 800503, "NTOL___C", FrameKind::plain },   { 800504, "NTOB___C", FrameKind::plain },
        { 800505, "NTOBS__C", FrameKind::plain },   { 800506, "BTOL___C", FrameKind::plain },
        { 800507, "BTON___C", FrameKind::plain },   { 800508, "BSTON__C", FrameKind::plain },
        { 800600, "LFB____C", FrameKind::feedback }, { 800601, "NFB____C", FrameKind::feedback },
        { 800602, "BFB____C", FrameKind::feedback }, { 800603, "LSTORE_C", FrameKind::plain },
        { 800604, "NSTORE_C", FrameKind::plain },   { 800605, "BSTORE_C", FrameKind::plain },
        { 800700, "UIBTN__C", FrameKind::plain },   { 800701, "UISLID_C", FrameKind::plain },
        { 800702, "UIMBTN_C", FrameKind::plain },   { 800703, "UIRBTN_C", FrameKind::plain },
        { 800800, "ULUA___C", FrameKind::userDefined },
    };

    // Tests the kind by dynamic_cast, so a class derived from the named one passes too. The final
    // return is reached only for a value outside the enumerators.
    bool frameIsOfKind (KCTLCompilableComponent& block, FrameKind kind)
    {
        switch (kind)
        {
            case FrameKind::logicIO:     return dynamic_cast<KCTLLogicIOModuleComponent*> (&block) != nullptr;
            case FrameKind::numericIO:   return dynamic_cast<KCTLNumericIOModuleComponent*> (&block) != nullptr;
            case FrameKind::binaryIO:    return dynamic_cast<KCTLBinaryIOModuleComponent*> (&block) != nullptr;
            case FrameKind::feedback:    return dynamic_cast<KCTLFeedbackModuleComponent*> (&block) != nullptr;
            case FrameKind::userDefined: return dynamic_cast<KCTLCompilableUserDefinedComponent*> (&block) != nullptr;
            case FrameKind::network:     return dynamic_cast<KCTLNetworkBlockComponent*> (&block) != nullptr;
            // A plain block is recognised by exclusion: it must be neither an IO module, a
            // feedback module, a user-defined component nor a network block. A plain row whose
            // block gains one of these bases fails here until its kind is changed.
            case FrameKind::plain:       return dynamic_cast<KCTLIOModuleComponent*> (&block) == nullptr
                                             && dynamic_cast<KCTLFeedbackModuleComponent*> (&block) == nullptr
                                             && dynamic_cast<KCTLCompilableUserDefinedComponent*> (&block) == nullptr
                                             && dynamic_cast<KCTLNetworkBlockComponent*> (&block) == nullptr;
        }
        return false;
    }

    // Google Test builds a new fixture for each TEST_F, so every test starts with its own world
    // and sees no blocks or values of another.
    class BlockFrameTest : public ::testing::Test
    {
    protected:
        KCTLTest::KBlockWorld world;
    };
}

//==============================================================================
TEST_F (BlockFrameTest, TheFactoryMakesEveryBlockOfTheTableWithItsDefinition)
{
    // Both ends of a row must lie within 800000 to 800800, the upper bound being the ID of
    // ULUA___C. Only the first ID of a row is collected.
    juce::Array<int> tableRows;
    for (const auto& row : KObjectIDTable::KgetRows())
        if (row.first >= 800000 && row.last <= 800800)
            tableRows.add (row.first);

    juce::Array<int> expectedRows;
    for (const auto& row : frameBlockTable)
        expectedRows.add (row.objectID);
    // Array equality covers length and order, so a block missing on either side fails here before
    // the loop looks at single blocks.
    EXPECT_EQ (expectedRows, tableRows);

    for (const auto& row : frameBlockTable)
    {
        SCOPED_TRACE (row.name);
        auto block = world.KmakeBlock (row.objectID);
        // An assertion rather than an expectation, since the next lines dereference the block.
        ASSERT_NE (nullptr, block);
        EXPECT_TRUE (frameIsOfKind (*block, row.kind));
        EXPECT_EQ (juce::String (row.name), block->KgetModuleDefinitionName());
        EXPECT_EQ (1, block->KgetDSPType());
    }
}

TEST_F (BlockFrameTest, EveryBlockSavesLoadsAndStartsItsCompileUnchanged)
{
    for (const auto& row : frameBlockTable)
    {
        SCOPED_TRACE (row.name);
        auto block = world.KmakeBlock (row.objectID);
        ASSERT_NE (nullptr, block);
        // IDs and buffer numbers are set before saving so that the round trip works on a block
        // with assigned values, not on a freshly made one.
        block->KsetCompiledID (3);
        block->KsetDynamicID (3);
        block->KsetInputBuffer (0, 4100);
        block->KsetOutputBuffer (0, 4101);

        const auto saved = KTest::KsavedXML (*block);
        auto loaded = world.KloadBlock (saved);
        ASSERT_NE (nullptr, loaded);
        // Saving the loaded block must give the same text again, so a saved value that loading
        // drops or alters shows up as a difference.
        EXPECT_EQ (saved, KTest::KsavedXML (*loaded));

        // The counters are passed by reference and start at zero, so the 1 expected below is what
        // this single block added. The compile starts from the loaded copy, which shows that a
        // reloaded block can be compiled too.
        juce::uint16 modules = 0, sizes = 0;
        EXPECT_TRUE (loaded->KcompileInitialization (modules, sizes));
        EXPECT_EQ (1, modules);
    }
}

//==============================================================================
TEST_F (BlockFrameTest, ParametersAreNamedByTheirKeyAndTargetPath)
{
    struct Case
    {
        juce::uint8 moduleType, channel, aux, parameter;
        juce::uint32 key;
        const char* path;
    };

    // The key packs four bytes from high to low: module type, channel, aux, parameter. For 5, 0,
    // 1, 255 that is 05 00 01 FF, hence 0x050001FF. The path lists the same four numbers in
    // decimal after the block's name and ID, giving "/CTL/AND____C/12/5/0/1/255".
    const Case cases[] = {
        { 9, 255, 0, 1, 0x09FF0001u, "/CTL/AND____C/12/9/255/0/1" },
        { 0, 3, 0, 2, 0x00030002u, "/CTL/AND____C/12/0/3/0/2" },
        { 5, 0, 1, 255, 0x050001FFu, "/CTL/AND____C/12/5/0/1/255" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        EXPECT_EQ (c.key, KCTLValue::KmakeKey (c.moduleType, c.channel, c.aux, c.parameter));
        EXPECT_EQ (juce::String (c.path), KCTLValue::KmakeTargetPath ("AND____C", 12, c.moduleType, c.channel, c.aux, c.parameter));
    }

    // A block without a definition builds its paths with an empty name.
    EXPECT_EQ ("/CTL//7/9/255/0/0", KCTLValue::KmakeTargetPath ({}, 7, 9, 255, 0, 0));
}

TEST_F (BlockFrameTest, StoredValuesStartUnderTheParameterKeyOrAtTheKindsZero)
{
    auto module = world.KmakeBlock<KCTLNumericIOModuleComponent> (800001);
    ASSERT_NE (nullptr, module);

    // The last value is taken up by this call, so each change to the stored values below is
    // followed by another call before the value is read.
    module->KinitializeProcessControl();
    EXPECT_EQ (0.0, module->KgetLastValue()); // the definition's default

    // The four numbers are the parts of the key, 0x09FF0000 for this parameter. The value 2.5
    // differs from the default, so finding it afterwards shows that the start value came from this
    // entry.
    ASSERT_TRUE (module->KsetCurrentValueByKeyBytes (9, 255, 0, 0, 2.5));
    module->KinitializeProcessControl();
    EXPECT_EQ (2.5, module->KgetLastValue());

    // Without a current-value list the kind's zero.
    module->KdeleteCurrentValueList();
    // The last value was 2.5 until now, so reading 0.0 shows that initialising resets it instead
    // of leaving the old one in place.
    module->KinitializeProcessControl();
    EXPECT_EQ (0.0, module->KgetLastValue());
}

//==============================================================================
TEST_F (BlockFrameTest, ValuesReadTheThreeKindsAndReportInTheirTextForms)
{
    // Integers, booleans and doubles all convert to logic, and a void var counts as false.
    EXPECT_TRUE (KCTLValue::KtoLogic (1));
    EXPECT_TRUE (KCTLValue::KtoLogic (true));
    EXPECT_FALSE (KCTLValue::KtoLogic (0.0));
    EXPECT_FALSE (KCTLValue::KtoLogic (juce::var()));
    EXPECT_EQ (2.5, KCTLValue::KtoNumber ("2.5"));
    EXPECT_EQ (1.0, KCTLValue::KtoNumber (true));

    // The block starts with one byte in it, so the size of 0 afterwards shows that a refused value
    // empties the output. Hex text is refused here although KparseBytes accepts it: KtoBytes wants
    // binary data.
    juce::MemoryBlock bytes ("x", 1);
    EXPECT_FALSE (KCTLValue::KtoBytes ("0aff", bytes));
    EXPECT_EQ (0u, bytes.getSize());
    EXPECT_TRUE (KCTLValue::KtoBytes (juce::MemoryBlock ("\x0a\xff", 2), bytes));
    EXPECT_EQ (juce::MemoryBlock ("\x0a\xff", 2), bytes);

    EXPECT_EQ ("1", KCTLValue::KlogicText (true));
    EXPECT_EQ ("0", KCTLValue::KlogicText (false));
    EXPECT_EQ ("0aff", KCTLValue::KbytesText (juce::MemoryBlock ("\x0a\xff", 2)));
    EXPECT_EQ ("", KCTLValue::KbytesText (juce::MemoryBlock()));

    struct Case
    {
        double value;
        const char* text;
    };

    // Numbers are written with six significant digits and no trailing zeros, as printf's %g does.
    // So 123456.7 becomes "123457", 1000000 switches to "1e+06", and 0.0001 stays plain while
    // 0.00001 becomes "1e-05". Large values lose digits: 2147483647 reads back from its text as
    // 2147480000.
    const Case numbers[] = { { 0.5, "0.5" }, { 100.0, "100" }, { 1000000.0, "1e+06" }, { 2147483647.0, "2.14748e+09" },
                             { -2.5, "-2.5" }, { 0.00001, "1e-05" }, { 0.0001, "0.0001" }, { 123456.7, "123457" } };

    for (const auto& c : numbers)
        EXPECT_EQ (juce::String (c.text), KCTLValue::KnumberText (c.value)) << c.value;
}

TEST_F (BlockFrameTest, ParameterTextsAreParsedByTheParametersKind)
{
    struct LogicCase
    {
        const char* text;
        bool value;
    };

    // The match is exact: "1" is true, while "true" and even " 1" with a leading space are false.
    const LogicCase logic[] = { { "1", true }, { "true", false }, { "TRUE", false }, { " 1", false }, { "0", false }, { "", false } };
    for (const auto& c : logic)
        EXPECT_EQ (c.value, KCTLValue::KparseLogic (c.text)) << c.text;

    struct IntegerCase
    {
        const char* text;
        int value;
    };

    // Leading space and a sign are accepted and reading stops at the first character that is not a
    // digit, so " -12abc" gives -12. Text without leading digits gives 0, and a number too large
    // for an int is held at 2147483647.
    const IntegerCase integers[] = { { " -12abc", -12 }, { "+7", 7 }, { "x5", 0 }, { "", 0 }, { "99999999999", 2147483647 } };
    for (const auto& c : integers)
        EXPECT_EQ (c.value, KCTLValue::KparseInteger (c.text)) << c.text;

    EXPECT_EQ (2.5, KCTLValue::KparseNumber ("2.5"));
    EXPECT_EQ (150.0, KCTLValue::KparseNumber ("1.5e2"));
    // Each pair of hex digits makes one byte, whatever the letter case and with spaces skipped;
    // empty text gives an empty block.
    EXPECT_EQ (juce::MemoryBlock ("\x0a\xff", 2), KCTLValue::KparseBytes ("0aff"));
    EXPECT_EQ (juce::MemoryBlock ("\x0a\xff", 2), KCTLValue::KparseBytes ("0A FF"));
    EXPECT_EQ (0u, KCTLValue::KparseBytes ("").getSize());
}

//==============================================================================
TEST_F (BlockFrameTest, BlocksReadTheWallClockThroughASeamThatTestsReplace)
{
    // Two readings of the system's clock enclose the one under test, so no exact time has to
    // match. The first is used again at the end of the test.
    const auto before = juce::Time::currentTimeMillis();
    const auto now = KCTLClock::KgetCurrentTimeMillis();
    EXPECT_GE (now, before);
    EXPECT_LE (now, juce::Time::currentTimeMillis());

    {
        // The inner braces end this object's life, and with it the replacement of the clock,
        // before the checks that follow them.
        KCTLTest::KScopedTestClock clock (5000);
        EXPECT_EQ (5000, KCTLClock::KgetCurrentTimeMillis());
        clock.Kadvance (200);
        EXPECT_EQ (5200, KCTLClock::KgetCurrentTimeMillis());
        // The time can also be set backwards, from 5200 to 100, and the blocks' clock follows.
        clock.KsetTime (100);
        EXPECT_EQ (100, clock.KgetTime());
        EXPECT_EQ (100, KCTLClock::KgetCurrentTimeMillis());
    }

    // Had the test clock stayed in place, this would read 100, far below the earlier system time.
    EXPECT_GE (KCTLClock::KgetCurrentTimeMillis(), before);
    EXPECT_EQ (nullptr, KCTLClock::KsetTimeSource (nullptr)); // the system's clock was back
}

TEST_F (BlockFrameTest, TheTestSchedulerCarriesOutputsToConnectedInputsWithinACycle)
{
    // A numeric module bound to a device feeds a second one through a shared buffer.
    struct CycleProxy : KDSPProxy
    {
        CycleProxy() { KobjectInitialize(); }
        // Accepts each update without sending anything, so the test needs no network.
        bool KupdateNetwork (const juce::var&, bool) override { return true; }
        void hold (const juce::var& value) { KsetValueFromNetwork (value); kmarkValueReceived(); }
    };

    // The last argument is the ID that appears in the block's target path, which lets the two
    // reports below be told apart as 20 and 21.
    auto reader = world.KmakeBlock<KCTLNumericIOModuleComponent> (800001, -1, -1, 20);
    auto writer = world.KmakeBlock<KCTLNumericIOModuleComponent> (800001, -1, -1, 21);
    ASSERT_TRUE (reader != nullptr && writer != nullptr);

    KCTLTest::KTestScheduler scheduler;
    scheduler.KnumberBlock (*reader);
    scheduler.KnumberBlock (*writer);
    // Connecting makes both points name one buffer, so what the reader writes is what the writer
    // reads, with no copying between them.
    scheduler.Kconnect (*reader, 0, *writer, 0);
    EXPECT_EQ (reader->KgetOutputBuffer (0), writer->KgetInputBuffer (0));
    EXPECT_EQ (4u, writer->KgetOutputBuffer (0));

    CycleProxy source, sink;
    for (auto* module : { reader.get(), writer.get() })
    {
        // The ranges are given as maximum before minimum. With the UI at 0 to 10 and the device at
        // 0 to 100, a device value of 70 becomes 70 / 100 * 10 = 7.
        module->KsetUIRange (10.0, 0.0, 1.0);
        module->KsetDSPRange (100, 0);
        module->KinitializeProcessControl();
    }
    reader->KsetOutputDevice (&source);
    writer->KsetOutputDevice (&sink);
    source.hold (70);

    // The reader comes first in the list, so its output is there when the writer runs and one
    // cycle carries the value through both. Each block reports the 7 under its own path.
    EXPECT_EQ (2, scheduler.KrunCycle ({ reader.get(), writer.get() }));
    EXPECT_EQ (juce::var (7.0), scheduler.KgetOutput (*writer, 0));
    EXPECT_EQ (juce::StringArray ({ "/CTL/NIN____C/20/9/255/0/0=7", "/CTL/NIN____C/21/9/255/0/0=7" }), scheduler.KtakeReports());

    // Ending the cycle clears the updated mark but keeps the value, so an output can be present
    // without counting as new.
    scheduler.KendCycle();
    EXPECT_FALSE (scheduler.KisOutputUpdated (*writer, 0));
    EXPECT_TRUE (scheduler.KisOutputPresent (*writer, 0));
}
