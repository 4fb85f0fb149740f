#pragma once

#include <juce_core/juce_core.h>

/** The wall clock of the timed control-logic blocks (delays, timers, pulse widths, filters):
    milliseconds since 1970, as seconds times 1000 plus the millisecond part. Blocks read it
    through this seam so that tests can run time forward without waiting; a test installs its
    own source and puts the system clock back when it ends. Any thread. */
namespace KCTLClock
{
    /** A source of the time in milliseconds; it must be callable from any thread. */
    using KTimeSource = juce::int64 (*)();

    /** The time from the installed source (the system's wall clock unless a test installed
        another). */
    juce::int64 KgetCurrentTimeMillis();

    /** Installs a source, or the system's wall clock for null; returns the source installed
        before (null for the system's clock), so that the caller can put it back. */
    KTimeSource KsetTimeSource (KTimeSource source);
}
