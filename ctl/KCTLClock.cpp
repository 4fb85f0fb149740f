#include "ctl/KCTLClock.h"

#include <atomic>

namespace
{
    juce::int64 clockSystemTime()
    {
        return juce::Time::currentTimeMillis();
    }

    // Blocks of an executor may read the clock on any thread while a test swaps it.
    std::atomic<KCTLClock::KTimeSource> clockSource { &clockSystemTime };
}

namespace KCTLClock
{
    juce::int64 KgetCurrentTimeMillis()
    {
        return clockSource.load()();
    }

    KTimeSource KsetTimeSource (KTimeSource source)
    {
        const auto previous = clockSource.exchange (source != nullptr ? source : &clockSystemTime);
        return previous == &clockSystemTime ? nullptr : previous;
    }
}
