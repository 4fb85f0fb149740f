#pragma once

#include "ctl/KCTLClock.h"
#include "ctl/KCTLCompilableComponent.h"

#include <initializer_list>
#include <vector>

/** What the block tests run blocks with, since the console itself runs no control logic: a
    deterministic scheduler that owns the run-time tables a control schematic shares, and a
    clock the tests move by hand.

    A typical block test:

        KCTLTest::KTestScheduler scheduler;
        scheduler.KnumberBlock (*block);              // inputs 1.., outputs after them
        block->KinitializeProcessControl();
        scheduler.KsetInput (*block, 0, true);        // value, present, updated
        scheduler.KrunIfRequired (*block);            // pass test, then one pass
        EXPECT_EQ (juce::var (true), scheduler.KgetOutput (*block, 0));
        EXPECT_EQ (juce::StringArray ({ "/CTL/NOT____C/12/9/0/0/1=0" }), scheduler.KtakeReports());
        scheduler.KendCycle();                        // updated flags cleared

    Time: a KScopedTestClock replaces the blocks' wall clock (KCTLClock) for its lifetime and
    moves only when the test says so. Message thread; one scheduler per test. */
namespace KCTLTest
{
    /** The run-time tables of one control schematic, indexed by IO buffer number: a variant
        per buffer, the present and updated flags, and the report lists of the passes. Buffer
        0 means "no buffer" and is never handed out. */
    class KTestScheduler
    {
    public:
        static constexpr int kDefaultBufferCount = 256;

        explicit KTestScheduler (int bufferCount = kDefaultBufferCount);
        ~KTestScheduler();

        // --- numbering blocks as a compile would ---

        /** Gives every input point and then every output point of the block (up to 64 each)
            a fresh buffer number, counting up from 1 across all blocks numbered. */
        void KnumberBlock (KCTLCompilableComponent& block);

        /** Lets an input of the destination read the buffer of an output of the source. */
        void Kconnect (const KCTLCompilableComponent& source, int output, KCTLCompilableComponent& destination, int input);

        // --- the value table ---

        /** Stores a value in a buffer and marks it present and updated, as an upstream block
            emitting it would. */
        void KsetBuffer (juce::uint32 buffer, const juce::var& value);
        void KsetInput (const KCTLCompilableComponent& block, int input, const juce::var& value);

        /** The value of a buffer (void outside the table). */
        juce::var KgetBuffer (juce::uint32 buffer) const;
        juce::var KgetOutput (const KCTLCompilableComponent& block, int output) const;

        bool KisPresent (juce::uint32 buffer) const;
        bool KisUpdated (juce::uint32 buffer) const;
        bool KisOutputPresent (const KCTLCompilableComponent& block, int output) const;
        bool KisOutputUpdated (const KCTLCompilableComponent& block, int output) const;

        // --- running ---

        /** One processing pass of the block, whatever its pass test says. */
        void KrunPass (KCTLModuleComponent& block);

        /** The block's pass test with the updated flags, and a pass when it answers true;
            returns the answer. */
        bool KrunIfRequired (KCTLModuleComponent& block);

        /** KrunIfRequired for each block in the given order; returns how many ran. The
            updated flags stay until KendCycle, so later blocks see what earlier ones emitted. */
        int KrunCycle (std::initializer_list<KCTLModuleComponent*> blocks);

        /** Ends a cycle: every updated flag cleared; values and present flags stay. */
        void KendCycle();

        // --- reports ---

        /** The reports of the passes since the last take, as "target=text" ("(none)" for a
            report without a target), in the order the blocks made them; the lists are then
            emptied. */
        juce::StringArray KtakeReports();

        /** KtakeReports with the block's own prefix ("/CTL/<name>/<component ID>/") cut
            from each target, so that a test reads "9/255/0/1=1". */
        juce::StringArray KtakeReportsOf (KCTLCompilableComponent& block);

        // The tables themselves, for a test that calls a block's operations directly.
        KCTLValueTable values;
        KCTLFlagTable presentFlags;
        KCTLFlagTable updatedFlags;
        KCTLTargetList targets;
        juce::StringArray texts;

    private:
        juce::uint32 knewBuffer();

        std::vector<juce::var> storage; // never resized: the value table points into it
        juce::uint32 nextBuffer = 1;

        JUCE_DECLARE_NON_COPYABLE (KTestScheduler)
    };

    /** Replaces the blocks' wall clock by a clock that only moves when told, for the lifetime
        of this object; the clock installed before comes back afterwards. One at a time. */
    class KScopedTestClock
    {
    public:
        /** 2023-11-14 22:13:20 UTC, an arbitrary fixed start. */
        static constexpr juce::int64 kDefaultStart = 1700000000000;

        explicit KScopedTestClock (juce::int64 startMillis = kDefaultStart);
        ~KScopedTestClock();

        void KsetTime (juce::int64 millis);
        void Kadvance (juce::int64 millis);
        juce::int64 KgetTime() const;

    private:
        KCTLClock::KTimeSource previous;

        JUCE_DECLARE_NON_COPYABLE (KScopedTestClock)
    };
}
