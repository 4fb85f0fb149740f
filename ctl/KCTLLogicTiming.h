#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the logic timing blocks (delay, timer, trigger queue, flicker filter, flip-flop)
    share: due times as signed 64-bit milliseconds of KCTLClock, kept in lists between passes,
    and the channels their parameter changes accept. Any thread; the caller holds the block's
    lock. */
namespace KCTLLogicTiming
{
    /** A configured duration (signed 32-bit milliseconds) after a time, widened first so
        that the sum cannot overflow. */
    inline juce::int64 Kafter (juce::int64 time, juce::int32 duration) noexcept
    {
        return time + (juce::int64) duration;
    }

    /** Hands every entry that is due (not after now) to the callback in list order and
        removes it; the entries still to come stay in their order. */
    template <typename Callback>
    void KconsumeDue (std::vector<juce::int64>& dueTimes, juce::int64 now, Callback&& onDue)
    {
        size_t kept = 0;
        for (size_t i = 0; i < dueTimes.size(); ++i)
        {
            const auto time = dueTimes[i];
            if (time <= now)
                onDue (time);
            else
                dueTimes[kept++] = time;
        }

        dueTimes.resize (kept);
    }

    /** A parameter change of these blocks names the module channel (255) or a channel below
        the block's input count. */
    inline bool KisChannelAccepted (juce::uint8 channel, int inputCount) noexcept
    {
        return channel == 255 || (int) channel < inputCount;
    }
}
