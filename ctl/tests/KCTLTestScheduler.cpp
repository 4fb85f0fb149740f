/*
 * Runs blocks over one set of tables indexed by buffer number: a test writes an input, which marks
 * its buffer present and updated, a pass hands the block the same tables, and the test reads
 * outputs and reports back. Blocks have to be numbered before they are connected, fed or read,
 * since those calls go through the block's own buffer numbers. Updated flags and reports pile up
 * across passes until KendCycle and KtakeReports clear them. The scoped clock puts a file-level
 * time in place of the blocks' wall clock.
 */
#include "ctl/tests/KCTLTestScheduler.h"

#include <gtest/gtest.h>

#include <atomic>

namespace KCTLTest
{
    namespace
    {
        // The clock source is a plain function without an object, so the time it returns has to
        // live here and not in KScopedTestClock.
        std::atomic<juce::int64> schedulerClockNow { 0 };
        std::atomic<bool> schedulerClockLive { false };

        juce::int64 schedulerClockSource()
        {
            return schedulerClockNow.load();
        }

        bool schedulerFlag (const KCTLFlagTable& flags, juce::uint32 buffer)
        {
            // Compares unsigned before the cast, so a number past the table reads as not set
            // instead of being used as an index.
            return buffer < (juce::uint32) flags.size() && flags[(int) buffer] != 0;
        }
    }

    //==============================================================================
    KTestScheduler::KTestScheduler (int bufferCount)
        : storage ((size_t) juce::jmax (1, bufferCount))
    {
        // Entry i points at storage[i], so what a block writes through the table is what
        // KgetBuffer returns.
        for (auto& value : storage)
            values.add (&value);

        presentFlags.insertMultiple (0, 0, (int) storage.size());
        updatedFlags.insertMultiple (0, 0, (int) storage.size());
    }

    KTestScheduler::~KTestScheduler() = default;

    juce::uint32 KTestScheduler::knewBuffer()
    {
        // Numbers run from 1, so the default 256 buffers give 255 usable ones; the next request
        // records a failure but still returns a number.
        EXPECT_LT (nextBuffer, (juce::uint32) storage.size()) << "the scheduler has no buffer left; give it more";
        return nextBuffer++;
    }

    void KTestScheduler::KnumberBlock (KCTLCompilableComponent& block)
    {
        const int inputs = juce::jmin (block.KgetNumInputIO(), KCTLCompilableComponent::kMaxBufferedPoints);
        const int outputs = juce::jmin (block.KgetNumOutputIO(), KCTLCompilableComponent::kMaxBufferedPoints);

        for (int i = 0; i < inputs; ++i)
            block.KsetInputBuffer (i, knewBuffer());

        for (int i = 0; i < outputs; ++i)
            block.KsetOutputBuffer (i, knewBuffer());
    }

    void KTestScheduler::Kconnect (const KCTLCompilableComponent& source, int output, KCTLCompilableComponent& destination, int input)
    {
        // Copies the number the source has now, so both blocks must be numbered first; numbering
        // the destination later would cut the link.
        destination.KsetInputBuffer (input, source.KgetOutputBuffer (output));
    }

    //==============================================================================
    void KTestScheduler::KsetBuffer (juce::uint32 buffer, const juce::var& value)
    {
        // A failed check returns at once and leaves value and flags as they were.
        ASSERT_TRUE (buffer > 0 && buffer < (juce::uint32) storage.size()) << "buffer " << buffer;
        storage[buffer] = value;
        presentFlags.set ((int) buffer, 1);
        updatedFlags.set ((int) buffer, 1);
    }

    void KTestScheduler::KsetInput (const KCTLCompilableComponent& block, int input, const juce::var& value)
    {
        KsetBuffer (block.KgetInputBuffer (input), value);
    }

    juce::var KTestScheduler::KgetBuffer (juce::uint32 buffer) const
    {
        return buffer < (juce::uint32) storage.size() ? storage[buffer] : juce::var();
    }

    juce::var KTestScheduler::KgetOutput (const KCTLCompilableComponent& block, int output) const
    {
        return KgetBuffer (block.KgetOutputBuffer (output));
    }

    bool KTestScheduler::KisPresent (juce::uint32 buffer) const { return schedulerFlag (presentFlags, buffer); }
    bool KTestScheduler::KisUpdated (juce::uint32 buffer) const { return schedulerFlag (updatedFlags, buffer); }

    bool KTestScheduler::KisOutputPresent (const KCTLCompilableComponent& block, int output) const
    {
        return KisPresent (block.KgetOutputBuffer (output));
    }

    bool KTestScheduler::KisOutputUpdated (const KCTLCompilableComponent& block, int output) const
    {
        return KisUpdated (block.KgetOutputBuffer (output));
    }

    //==============================================================================
    void KTestScheduler::KrunPass (KCTLModuleComponent& block)
    {
        block.KprocessControlModule (values, presentFlags, updatedFlags, 0, targets, texts);
        EXPECT_EQ (targets.size(), texts.size()) << "every report has a target entry and a text";
    }

    bool KTestScheduler::KrunIfRequired (KCTLModuleComponent& block)
    {
        if (! block.KisProcessRequired (updatedFlags))
            return false;

        KrunPass (block);
        return true;
    }

    int KTestScheduler::KrunCycle (std::initializer_list<KCTLModuleComponent*> blocks)
    {
        int ran = 0;
        for (auto* block : blocks)
            if (block != nullptr && KrunIfRequired (*block))
                ++ran;

        return ran;
    }

    void KTestScheduler::KendCycle()
    {
        updatedFlags.fill (0);
    }

    juce::StringArray KTestScheduler::KtakeReports()
    {
        juce::StringArray lines;
        // The shorter list sets the count, so a mismatch that KrunPass has reported does not read
        // past an end.
        for (int i = 0; i < juce::jmin (targets.size(), texts.size()); ++i)
            lines.add ((targets[i] != nullptr ? *targets[i] : juce::String ("(none)")) + "=" + texts[i]);

        targets.clear();
        texts.clear();
        return lines;
    }

    juce::StringArray KTestScheduler::KtakeReportsOf (KCTLCompilableComponent& block)
    {
        const auto prefix = "/CTL/" + block.KgetModuleDefinitionName() + "/" + juce::String (block.KgetComponentID()) + "/";
        auto reports = KtakeReports();
        // "/CTL/NOT____C/12/9/0/0/1=0" becomes "9/0/0/1=0". A report without this prefix, such as
        // "(none)=1" or another block's, becomes an empty string and keeps its place.
        for (auto& report : reports)
            report = report.fromFirstOccurrenceOf (prefix, false, false);
        return reports;
    }

    //==============================================================================
    KScopedTestClock::KScopedTestClock (juce::int64 startMillis)
    {
        EXPECT_FALSE (schedulerClockLive.exchange (true)) << "only one test clock at a time";
        // Set before the source is installed, so the first reading already gives the start time.
        schedulerClockNow = startMillis;
        previous = KCTLClock::KsetTimeSource (&schedulerClockSource);
    }

    KScopedTestClock::~KScopedTestClock()
    {
        KCTLClock::KsetTimeSource (previous);
        schedulerClockLive = false;
    }

    void KScopedTestClock::KsetTime (juce::int64 millis) { schedulerClockNow = millis; }
    void KScopedTestClock::Kadvance (juce::int64 millis) { schedulerClockNow += millis; }
    juce::int64 KScopedTestClock::KgetTime() const { return schedulerClockNow.load(); }
}
