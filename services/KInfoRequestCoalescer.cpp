/*
 * Turns each request into a broadcast, a unicast or a wait, using one map entry per unit and one
 * clock shared by all units. A unit's first request, and a later one with no address noted, goes
 * through kbroadcastOrTrail. Both that method and KtakeDueBroadcast record their broadcasts with
 * KnoteBroadcast, which also cancels a waiting one.
 */
#include "services/KInfoRequestCoalescer.h"

void KInfoRequestCoalescer::Kreset (int windowMs)
{
    window = juce::jmax (0, windowMs);
    broadcastSent = false;
    lastBroadcast = 0;
    trailingPending = false;
    units.clear();
}

KInfoRequestCoalescer::KDecision KInfoRequestCoalescer::KrequestFor (juce::uint64 deviceID, juce::int64 nowMs)
{
    auto& unit = units[deviceID];

    if (! unit.covered)
    {
        unit.covered = true;
        return kbroadcastOrTrail (nowMs);
    }

    // The broadcast that covered it went, and its answer did not come.
    if (unit.address.isNotEmpty())
    {
        KDecision decision;
        decision.unicastAddress = unit.address;
        return decision;
    }

    return kbroadcastOrTrail (nowMs);
}

KInfoRequestCoalescer::KDecision KInfoRequestCoalescer::kbroadcastOrTrail (juce::int64 nowMs)
{
    KDecision decision;

    if (! broadcastSent || nowMs - lastBroadcast >= window)
    {
        KnoteBroadcast (nowMs);
        decision.broadcast = true;
        return decision;
    }

    // With a window of 1000 and a broadcast at 5000, a request at 5400 returns trailing true and
    // falls due at 6000; one at 5600 returns an empty decision, so the timer is told once.
    decision.trailing = ! trailingPending;
    trailingPending = true;
    return decision;
}

void KInfoRequestCoalescer::KnoteBroadcast (juce::int64 nowMs)
{
    broadcastSent = true;
    lastBroadcast = nowMs;
    trailingPending = false;
}

void KInfoRequestCoalescer::KnoteSender (juce::uint64 deviceID, const juce::String& address)
{
    if (address.isNotEmpty())
        units[deviceID].address = address;
}

juce::String KInfoRequestCoalescer::KgetSender (juce::uint64 deviceID) const
{
    const auto found = units.find (deviceID);
    return found != units.end() ? found->second.address : juce::String();
}

void KInfoRequestCoalescer::KforgetDevice (juce::uint64 deviceID)
{
    units.erase (deviceID);
}

bool KInfoRequestCoalescer::KtakeDueBroadcast (juce::int64 nowMs)
{
    if (! trailingPending || nowMs - lastBroadcast < window)
        return false;

    KnoteBroadcast (nowMs);
    return true;
}
