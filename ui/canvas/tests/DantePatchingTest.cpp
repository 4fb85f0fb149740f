/*
 * Tests the patching decisions themselves, with point models and a recording device but no views.
 * A patch request first compares the two sample rates, then asks the receiving device, and leaves
 * a pending mark on the receive point only if that device accepted. A removal request marks the
 * link under the same condition. The tables pair each outcome with the marks, warnings, log lines
 * and request count it must leave behind.
 */
#include "ui/canvas/KGUISystemDanteConnectionDetail.h"

#include "discovery/KDantePhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "model/system/KSystemIO.h"
#include "model/system/KSystemLink.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KScriptedDialogAnswerer.h"

namespace
{
    /** A discovered Dante device that records the requests it is handed and answers as told. */
    class DanteRequestRecorder : public KDantePhysicalDevice
    {
    public:
        explicit DanteRequestRecorder (bool acceptsIn) : KDantePhysicalDevice (nullptr), accepts (acceptsIn) {}

        // Logs first and answers after, so a refusal still shows up as one request. That tells
        // "refused" apart from "not asked".
        bool KaddDanteSubscription (juce::int32 c, const juce::String& device, const juce::String& channel) override
        {
            requests.add ("subscribe " + juce::String (c) + " " + channel + "@" + device);
            return accepts;
        }

        bool KremoveDanteSubscription (juce::int32 c) override
        {
            requests.add ("unsubscribe " + juce::String (c));
            return accepts;
        }

        bool accepts;
        juce::StringArray requests;
    };

    struct PatchCase
    {
        const char* name;
        juce::int64 transmitRate, receiveRate;
        int target; // 0 none, 1 accepting, 2 refusing
        KDantePatching::KOutcome outcome;
        // A value of -1 means no mark. The transmit mark is compared only for a rate mismatch; in
        // the other cases the transmit point must keep the mark it had.
        int receiveMark, transmitMark; // marker positions afterwards
        bool warned;
        int requestCount;
    };

    class DantePatchingTest : public ::testing::Test
    {
    protected:
        // The two channels get different numbers, 5 and 2, so a request that used the transmit
        // point's number would be noticed.
        DantePatchingTest()
        {
            receivePoint.KobjectInitialize();
            transmitPoint.KobjectInitialize();
            receivePoint.KsetIOBehaviour (0);
            transmitPoint.KsetIOBehaviour (1);
            receivePoint.KsetNumber (5);
            transmitPoint.KsetNumber (2);
        }

        KSystemDanteConnectionDetailIO receivePoint, transmitPoint;
    };
}

TEST_F (DantePatchingTest, DropDecisionFollowsRatesAndClearsPendingMarkWhenNothingWasSent)
{
    using O = KDantePatching::KOutcome;
    // The 130 is the position handed to the request, and it ends up on the receive point only when
    // the request was accepted. A rate of 0 on either side skips the mismatch check, so 0 against
    // 96000 still asks.
    const PatchCase cases[] = {
        { "48000 against 96000 warns", 48000, 96000, 1, O::rateMismatch, -1, -1, true, 0 },
        { "equal rates request", 48000, 48000, 1, O::requested, 130, -1, false, 1 },
        { "transmit rate 0 requests", 0, 96000, 1, O::requested, 130, -1, false, 1 },
        { "receive rate 0 requests", 96000, 0, 1, O::requested, 130, -1, false, 1 },
        { "refused request is not pending", 48000, 48000, 2, O::refused, -1, -1, false, 1 },
        { "no Dante device to ask", 48000, 48000, 0, O::notAsked, -1, -1, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KScriptedDialogAnswerer answerer;
        KTest::KLogCapture log;
        // Targets 0 and 2 both build a refusing recorder, but for 0 it is not passed on, so its
        // request count must stay 0.
        DanteRequestRecorder device (c.target == 1);
        // The points are shared by all cases, so both marks are reset here. The 7 on the transmit
        // point is an old mark that a rate mismatch has to clear and every other outcome has to
        // leave alone.
        receivePoint.KclearMarkerPosition();
        transmitPoint.KsetMarkerPosition (7);

        // The transmit side supplies the rate and the two names and has no device to ask; the
        // receive side supplies its rate and the device that gets the request.
        KDantePatching::KDeviceSide transmit { c.transmitRate, "Stage Box", "Mic 3", nullptr };
        KDantePatching::KDeviceSide receive { c.receiveRate, {}, {}, c.target == 0 ? nullptr : &device };
        EXPECT_EQ (c.outcome, KDantePatching::KrequestPatch (receivePoint, transmitPoint, 130, transmit, receive));

        EXPECT_EQ (c.receiveMark, receivePoint.KgetMarkerPosition());
        EXPECT_EQ (c.outcome == O::rateMismatch ? c.transmitMark : 7, transmitPoint.KgetMarkerPosition());

        // Must stop the test on failure, because the first warning is indexed further down.
        ASSERT_EQ (c.warned ? 1u : 0u, answerer.KgetRequests().size());
        EXPECT_EQ (c.requestCount, device.requests.size());
        if (c.requestCount == 1)
        {
            EXPECT_EQ ("subscribe 5 Mic 3@Stage Box", device.requests[0]);
        }
        if (c.warned)
        {
            // The localized text is followed by both rates, the transmit rate first: "48000 --
            // 96000".
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (KDantePatching::kMessageRateMismatch) + "48000 -- 96000",
                       answerer.KgetRequests()[0].message);
            EXPECT_TRUE (log.Kcontains ("KGUISystemDanteConnectionDetailIO::KhandleDropItem: mismatch on sampling rate :48000->96000"));
        }
        // A refusal is logged exactly once. Having no device to ask is not logged this way, and
        // neither is a mismatch.
        EXPECT_EQ (c.outcome == O::refused ? 1 : 0, log.KcountLines ("was not sent"));
    }
}

TEST_F (DantePatchingTest, RemovalIsMarkedOnlyWhenTheRequestWentOut)
{
    struct RemovalCase
    {
        const char* name;
        int target;
        KDantePatching::KOutcome outcome;
        bool marked;
    };
    using O = KDantePatching::KOutcome;
    // The link may show a removal as requested only if the device took the request. Otherwise it
    // would look as if it were about to go while the subscription stays.
    const RemovalCase cases[] = {
        { "accepted", 1, O::requested, true },
        { "refused", 2, O::refused, false },
        { "no device", 0, O::notAsked, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new link for each case, so the removal mark starts out unset.
        KSystemDanteConnectionDetailLink link;
        link.KobjectInitialize();
        DanteRequestRecorder device (c.target == 1);
        EXPECT_EQ (c.outcome, KDantePatching::KrequestRemoval (link, c.target == 0 ? nullptr : &device, 5));
        EXPECT_EQ (c.marked, link.KisRemovalRequested());
        EXPECT_EQ (c.target == 0 ? 0 : 1, device.requests.size());
        if (c.target != 0)
        {
            EXPECT_EQ ("unsubscribe 5", device.requests[0]);
        }
    }
}

TEST (DantePatchingRules, RateMismatchNeedsTwoKnownDifferentRates)
{
    struct Case
    {
        juce::int64 transmit, receive;
        bool mismatch;
    };
    // Both orders of 48000 and 96000 are listed because the check must not depend on which side is
    // faster. A 0 means the rate is not known, so 0 against 48000 is no mismatch, and neither is 0
    // against 0.
    const Case cases[] = { { 48000, 96000, true }, { 96000, 48000, true }, { 48000, 48000, false },
                           { 0, 48000, false }, { 48000, 0, false }, { 0, 0, false } };
    for (const auto& c : cases)
        EXPECT_EQ (c.mismatch, KDantePatching::KisRateMismatch (c.transmit, c.receive)) << c.transmit << " " << c.receive;
}

TEST (DanteDiscoveredDevice, SubscriptionRequestsAnswerFalseWithoutATransport)
{
    // The base class itself, built on a null pointer: both requests must return false, which
    // callers then treat as a refusal.
    KDantePhysicalDevice device (nullptr);
    EXPECT_FALSE (device.KaddDanteSubscription (0, "Stage Box", "Mic 1"));
    EXPECT_FALSE (device.KremoveDanteSubscription (0));
}
