#include "services/KInfoRequestCoalescer.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

// How the information requests that the heartbeats of unknown units call for go out: one
// broadcast per window for every unit's first request (the rest of a window shares the
// trailing broadcast at its end), and later requests, whose broadcast answer did not come,
// to the unit alone.

namespace
{
    constexpr int kWindowMs = 250;

    /** What one step did, as text: "broadcast", "trail", "none" or "unicast <address>". */
    juce::String coalescerOutcome (const KInfoRequestCoalescer::KDecision& decision)
    {
        if (decision.broadcast)
            return "broadcast";
        if (decision.unicastAddress.isNotEmpty())
            return "unicast " + decision.unicastAddress;
        return decision.trailing ? "trail" : "none";
    }

    /** One step of a sequence: at a time, a unit's request ("ask"), its heartbeat's address
        ("beat"), its information arriving ("answer"), or the owner's look for a due trailing
        broadcast ("tick", which answers "broadcast" or "none"). */
    struct CoalescerStep
    {
        juce::int64 at;
        const char* event;
        juce::uint64 unit;
        const char* expected;
    };

    juce::String coalescerAddressOf (juce::uint64 unit)
    {
        return "127.0.1." + juce::String ((int) unit);
    }

    void coalescerRun (const std::vector<CoalescerStep>& steps)
    {
        KInfoRequestCoalescer coalescer (kWindowMs);

        for (size_t i = 0; i < steps.size(); ++i)
        {
            const auto& step = steps[i];
            SCOPED_TRACE ("step " + std::to_string (i) + ": " + step.event + " of unit " + std::to_string (step.unit) + " at "
                          + std::to_string (step.at));
            const juce::String event (step.event);
            juce::String outcome ("none");

            if (event == "ask")
                outcome = coalescerOutcome (coalescer.KrequestFor (step.unit, step.at));
            else if (event == "beat")
                coalescer.KnoteSender (step.unit, coalescerAddressOf (step.unit));
            else if (event == "answer")
                coalescer.KforgetDevice (step.unit);
            else if (event == "tick")
                outcome = coalescer.KtakeDueBroadcast (step.at) ? "broadcast" : "none";

            EXPECT_EQ (juce::String (step.expected), outcome);
        }
    }
}

// A site powered on together: three units' first requests share two broadcasts (the first at
// once, the trailing one when the window has passed), however many units ask.
TEST (InfoRequestCoalescer, FirstRequestsOfManyUnitsShareOneBroadcastPerWindow)
{
    coalescerRun ({
        { 0, "beat", 1, "none" },
        { 0, "ask", 1, "broadcast" },
        { 5, "beat", 2, "none" },
        { 5, "ask", 2, "trail" },
        { 9, "beat", 3, "none" },
        { 9, "ask", 3, "none" },        // the trailing broadcast is set already
        { 100, "tick", 0, "none" },
        { 249, "tick", 0, "none" },
        { 250, "tick", 0, "broadcast" },
        { 251, "tick", 0, "none" },     // sent: nothing waits any more
        { 600, "beat", 4, "none" },
        { 600, "ask", 4, "broadcast" }, // a quiet window: at once
    });
}

// The manager asks at a unit's 1st, 2nd, 4th ... heartbeat. Beats every second of four
// units: 1 and 2 answer the first broadcast; 3 never answers; 4 heard none (its answer
// lost) and answers the request sent to it alone. Only the first requests are broadcast.
TEST (InfoRequestCoalescer, LaterRequestsOfAUnitGoToItAloneAtItsHeartbeats)
{
    coalescerRun ({
        // 1st heartbeats
        { 0, "beat", 1, "none" },     { 0, "ask", 1, "broadcast" },
        { 10, "beat", 2, "none" },    { 10, "ask", 2, "trail" },
        { 20, "beat", 3, "none" },    { 20, "ask", 3, "none" },
        { 30, "beat", 4, "none" },    { 30, "ask", 4, "none" },
        { 250, "tick", 0, "broadcast" },
        { 260, "answer", 1, "none" }, { 270, "answer", 2, "none" },
        // 2nd heartbeats: the two that did not answer are asked alone
        { 1020, "beat", 3, "none" },  { 1020, "ask", 3, "unicast 127.0.1.3" },
        { 1030, "beat", 4, "none" },  { 1030, "ask", 4, "unicast 127.0.1.4" },
        { 1040, "answer", 4, "none" },
        { 1250, "tick", 0, "none" },
        // 3rd heartbeat: the manager does not ask; 4th: unit 3 alone again
        { 3020, "beat", 3, "none" },  { 3020, "ask", 3, "unicast 127.0.1.3" },
        { 3250, "tick", 0, "none" },
    });
}

// A unit whose heartbeat's address is not known shares the next broadcast instead; a unit
// whose information came and that asks again later starts afresh with a broadcast; the
// console's own broadcast is shared by the requests of its window.
TEST (InfoRequestCoalescer, WithoutAnAddressOrAfterItsAnswerAUnitSharesABroadcast)
{
    KInfoRequestCoalescer coalescer (kWindowMs);

    EXPECT_EQ ("broadcast", coalescerOutcome (coalescer.KrequestFor (7, 0)));
    EXPECT_EQ ("broadcast", coalescerOutcome (coalescer.KrequestFor (7, 1000))) << "no address: a broadcast again";
    EXPECT_EQ ("trail", coalescerOutcome (coalescer.KrequestFor (7, 1100)));
    EXPECT_TRUE (coalescer.KhasTrailingBroadcast());
    EXPECT_EQ (1000 + kWindowMs, coalescer.KgetDueTime());

    coalescer.KnoteSender (7, "127.0.1.7");
    EXPECT_EQ ("unicast 127.0.1.7", coalescerOutcome (coalescer.KrequestFor (7, 2000)));

    coalescer.KforgetDevice (7);
    EXPECT_EQ (0, coalescer.KgetUnitCount());
    coalescer.KnoteBroadcast (5000);
    EXPECT_FALSE (coalescer.KhasTrailingBroadcast()) << "the console's broadcast took the place of the trailing one";
    EXPECT_EQ ("trail", coalescerOutcome (coalescer.KrequestFor (7, 5100))) << "after its answer the unit starts afresh";
    EXPECT_FALSE (coalescer.KtakeDueBroadcast (5249));
    EXPECT_TRUE (coalescer.KtakeDueBroadcast (5250));

    coalescer.Kreset (0);
    EXPECT_EQ (0, coalescer.KgetUnitCount());
    EXPECT_EQ ("broadcast", coalescerOutcome (coalescer.KrequestFor (8, 5300)));
    EXPECT_EQ ("broadcast", coalescerOutcome (coalescer.KrequestFor (9, 5300))) << "a window of 0 coalesces nothing";
}
