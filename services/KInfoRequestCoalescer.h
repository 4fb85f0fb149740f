#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Decides how the device-information requests that the heartbeats of unknown units call
    for go out, so that a site of hundreds of units is not asked hundreds of times over.

    A broadcast request is answered by every unit that hears it: one broadcast covers every
    unit heard since the last one. So a unit's first request is met by a broadcast, at most
    one per window: the first request after a quiet window broadcasts at once, and those that
    come within the window share one more broadcast at its end (the trailing broadcast, sent
    when KtakeDueBroadcast says so). A unit that asks again has had a broadcast whose answer
    did not come; it is asked by itself, at the address its heartbeat came from (a unit
    whose address is not known shares the next broadcast instead). Each unit is thus still
    asked at every heartbeat at which its family's manager asks, no later than one window
    after it.

    The times are the caller's steady milliseconds. Not locked: its owner guards it. */
class KInfoRequestCoalescer
{
public:
    /** What to send for one request. */
    struct KDecision
    {
        /** Broadcast the request now. */
        bool broadcast = false;

        /** Send the request to this address alone (empty: not). */
        juce::String unicastAddress;

        /** A trailing broadcast is now due at KgetDueTime: the owner's timer must be told. */
        bool trailing = false;
    };

    explicit KInfoRequestCoalescer (int windowMs) : window (juce::jmax (0, windowMs)) {}

    /** Forgets every unit and broadcast and takes the window. */
    void Kreset (int windowMs);

    /** The unit's heartbeat asks for its information. */
    KDecision KrequestFor (juce::uint64 deviceID, juce::int64 nowMs);

    /** A broadcast that went out for everyone (the console's own discovery): the requests
        of its window share it. */
    void KnoteBroadcast (juce::int64 nowMs);

    /** The address the unit's last datagram came from. */
    void KnoteSender (juce::uint64 deviceID, const juce::String& address);

    /** The address noted last for the unit; empty when none was. */
    juce::String KgetSender (juce::uint64 deviceID) const;

    /** The unit's information arrived: it starts afresh should it ask again. */
    void KforgetDevice (juce::uint64 deviceID);

    /** True when the trailing broadcast is due now, which counts as sent from then on. */
    bool KtakeDueBroadcast (juce::int64 nowMs);

    /** Whether a trailing broadcast waits, and from when it is due. */
    bool KhasTrailingBroadcast() const noexcept { return trailingPending; }
    juce::int64 KgetDueTime() const noexcept { return lastBroadcast + window; }

    /** Units it keeps an address or a request for. */
    int KgetUnitCount() const noexcept { return (int) units.size(); }

private:
    struct Unit
    {
        juce::String address;
        bool covered = false; // a broadcast since its first request has gone or waits
    };

    /** A broadcast now when the window since the last one has passed, otherwise the trailing
        one. */
    KDecision kbroadcastOrTrail (juce::int64 nowMs);

    int window;
    bool broadcastSent = false;
    juce::int64 lastBroadcast = 0;
    bool trailingPending = false;
    std::map<juce::uint64, Unit> units;
};
