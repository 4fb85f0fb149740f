/*
 * Drives the process-wide mouse-move filter through real waits on the message loop and checks who
 * is called, in what order, with which values and how soon. A script registers receivers and posts
 * events; the filter holds the newest event until its wait ends, and pumping the loop lets the
 * delivery reach the receivers' callback. Receivers write into one log shared with the fixture and
 * keep their own delivery times, which the tests compare with the times at which waits began. The
 * filter outlives a single script, so the table test deletes it before each case.
 */
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>

namespace
{
    double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

    // A delivery may come late when the machine is busy, never early; a millisecond of slack
    // covers the timer's rounding.
    constexpr double kEarliestDeliveryMs = KMouseMoveEventFilter::kDeliveryIntervalMs - 1.0;

    /** A receiver that writes every call into the shared log as "<name>:<kind>(a,b,c,d)".
        Its role changes what it does while it is called. */
    class FilterReceiver : public KMouseFilterEventListener
    {
    public:
        enum class Role
        {
            records,            // records every kind
            handlesThumbOnly,   // a thumb: acts on kind 3 only
            removesItself,      // records, then unregisters itself
            removesFirstOther,  // records, then unregisters receiver "A"
            postsOnce           // records, then posts kind 9 once
        };

        // Keeps references to the fixture's log and receiver map, so both must outlive the
        // receiver. The map also owns the receiver itself; it is read when a callback runs, not
        // here, so "A" may be made after "R".
        FilterReceiver (juce::String receiverName, Role receiverRole, juce::StringArray& sharedLog,
                        std::map<juce::String, std::unique_ptr<FilterReceiver>>& all)
            : name (std::move (receiverName)), role (receiverRole), log (sharedLog), others (all)
        {
        }

        // Unregisters so that the filter keeps no pointer to a dead receiver. The lookup must not
        // create: receivers are also destroyed after the filter was deleted, and KgetInstance
        // would bring a new one to life.
        ~FilterReceiver() override
        {
            if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
                filter->KremoveListener (this);
        }

        // Logs first and acts on its role afterwards, so a receiver that removes itself or another
        // still leaves a record of the call that did it.
        void KmouseFilterEventCallback (int kind, int a, int b, int c, int d) override
        {
            // Returns before the log and the time are written: for a thumb, both hold kind 3 calls
            // alone.
            if (role == Role::handlesThumbOnly && kind != 3)
                return;

            // For receiver A, kind 2 and the values 5 to 8 this gives "A:2(5,6,7,8)", the form the
            // expected lists use.
            log.add (name + ":" + juce::String (kind) + "(" + juce::StringArray { juce::String (a), juce::String (b), juce::String (c), juce::String (d) }.joinIntoString (",") + ")");
            deliveredAt.add (nowMs());

            auto& filter = *KMouseMoveEventFilter::KgetInstance();
            if (role == Role::removesItself)
                filter.KremoveListener (this);
            else if (role == Role::removesFirstOther)
                filter.KremoveListener (others.at ("A").get());
            else if (role == Role::postsOnce && ! posted)
            {
                // Without this flag every delivery would post the next event, and a script's
                // "run", which pumps until the filter is idle, would never see it idle.
                posted = true;
                filter.KpostMouseMove (9, 9, 9, 9, 9);
            }
        }

        juce::Array<double> deliveredAt;

    private:
        juce::String name;
        Role role;
        juce::StringArray& log;
        std::map<juce::String, std::unique_ptr<FilterReceiver>>& others;
        bool posted = false;
    };

    /** Runs a script of words against the process-wide filter:
        "+X" registers receiver X ("+0" registers null), "-X" removes it, "pK:a,b,c,d" posts kind K with four values,
        "cancel" cancels, "run" pumps the message loop until the filter is idle, "pump" pumps
        it for twice the delivery interval. Receivers: A, B, C record; S removes itself; R
        removes A; T is a thumb (kind 3 only); P posts once. */
    class FilterScript : public ::testing::Test
    {
    protected:
        // Makes the receiver on its first mention, in whichever word that is, and returns the same
        // one until the map is cleared. The name alone picks the role; a name without a special
        // role records.
        FilterReceiver& receiver (const juce::String& name)
        {
            auto& slot = receivers[name];
            if (slot == nullptr)
            {
                using Role = FilterReceiver::Role;
                const auto role = name == "S" ? Role::removesItself
                                : name == "R" ? Role::removesFirstOther
                                : name == "T" ? Role::handlesThumbOnly
                                : name == "P" ? Role::postsOnce
                                              : Role::records;
                slot = std::make_unique<FilterReceiver> (name, role, log, receivers);
            }
            return *slot;
        }

        // A failed assertion in here leaves this function but not the test that called it, so the
        // caller's own checks still run on whatever was logged up to then.
        void run (const juce::String& script)
        {
            auto& filter = *KMouseMoveEventFilter::KgetInstance();
            for (const auto& word : juce::StringArray::fromTokens (script, " ", {}))
            {
                // The exact words are tested before their prefixes. "+0" would otherwise register
                // a receiver named "0", and "pump" would be read as a post of kind 0 with four
                // zeros.
                if (word == "+0")
                    filter.KaddListener (nullptr);
                else if (word.startsWith ("+"))
                    filter.KaddListener (&receiver (word.substring (1)));
                else if (word.startsWith ("-"))
                    filter.KremoveListener (&receiver (word.substring (1)));
                else if (word == "pump")
                {
                    // Twice the interval is long enough for an event that should have been dropped
                    // to show up in the log.
                    const auto until = nowMs() + 2 * KMouseMoveEventFilter::kDeliveryIntervalMs;
                    KTest::KpumpMessagesUntil ([until] { return nowMs() >= until; });
                }
                else if (word.startsWith ("p"))
                {
                    // "p1:10,-20,30,-40" gives the values 10, -20, 30 and -40 from the text after
                    // the colon; the kind is read from "1:10,..." and stops at the colon, giving
                    // 1.
                    const auto values = juce::StringArray::fromTokens (word.fromFirstOccurrenceOf (":", false, false), ",", {});
                    // Asked before the post, since afterwards the filter is waiting in either
                    // case. A post that replaces a waiting event adds no start: "p1:... p2:..."
                    // records one. Taking the time before the post also keeps the measured gap
                    // from coming out shorter than the wait.
                    if (! filter.KisWaiting())
                        waitsStartedAt.add (nowMs());
                    filter.KpostMouseMove (word.substring (1).getIntValue(), values[0].getIntValue(), values[1].getIntValue(),
                                           values[2].getIntValue(), values[3].getIntValue());
                }
                else if (word == "cancel")
                    filter.KcancelMouseMove();
                else if (word == "run")
                    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&filter] { return ! filter.KisWaiting(); }));
                else
                    FAIL() << "unknown word " << word;
            }
        }

        // Members are destroyed in reverse order: the receivers go first, while the log they refer
        // to and this reset still exist.
        KTest::KScopedProcessStateReset stateReset;
        juce::StringArray log;
        juce::Array<double> waitsStartedAt;
        std::map<juce::String, std::unique_ptr<FilterReceiver>> receivers;
    };
}

TEST_F (FilterScript, DeliversTheNewestEventOncePerWaitToTheReceiversLastRegisteredFirst)
{
    struct Case
    {
        const char* what;
        const char* script;
        juce::StringArray expected;
    };
    // In the self-removal case A, S and B register in that order, so the first event logs B, S, A.
    // S has left by then, and the second event logs B, A.
    const Case cases[] = {
        { "two posts within the wait: one delivery with the second's kind and values",
          "+A p1:1,2,3,4 p2:5,6,7,8 run", { "A:2(5,6,7,8)" } },
        { "a cancelled post is never delivered; the next post waits afresh",
          "+A p1:1,1,1,1 cancel pump p3:2,2,2,2 run", { "A:3(2,2,2,2)" } },
        { "the only receiver removed while an event waits: dropped",
          "+A p1:1,2,3,4 -A run pump", {} },
        { "A then B registered: B first, each once",
          "+A +B p1:10,-20,30,-40 run", { "B:1(10,-20,30,-40)", "A:1(10,-20,30,-40)" } },
        { "a receiver that removes itself: the others are still called once, it is not called again",
          "+A +S +B p2:1,2,3,4 run p2:5,6,7,8 run", { "B:2(1,2,3,4)", "S:2(1,2,3,4)", "A:2(1,2,3,4)", "B:2(5,6,7,8)", "A:2(5,6,7,8)" } },
        { "registered twice, removed once: not called",
          "+A +A -A p1:1,2,3,4 run pump", {} },
        { "every kind reaches every receiver; a thumb acts on kind 3 only",
          "+T +A p1:1,0,0,0 run p2:2,0,0,0 run p0:0,0,0,0 run p3:3,0,0,0 run",
          { "A:1(1,0,0,0)", "A:2(2,0,0,0)", "A:0(0,0,0,0)", "A:3(3,0,0,0)", "T:3(3,0,0,0)" } },
        { "a receiver that removes one not yet called: that one is not called",
          "+A +R +B p1:1,2,3,4 run", { "B:1(1,2,3,4)", "R:1(1,2,3,4)" } },
        { "a post made while a delivery runs is delivered after its own wait",
          "+P p1:1,2,3,4 run run", { "P:1(1,2,3,4)", "P:9(9,9,9,9)" } },
        { "null is ignored", "+0 p1:1,2,3,4 run", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Drops the previous case's registrations and any waiting event. The receivers cleared
        // next then find no instance and leave without creating one.
        KMouseMoveEventFilter::KdeleteInstance();
        receivers.clear();
        log.clear();
        waitsStartedAt.clear();

        run (c.script);
        EXPECT_EQ (c.expected, log);

        const auto& filter = *KMouseMoveEventFilter::KgetInstance();
        EXPECT_FALSE (filter.KisWaiting());
        EXPECT_FALSE (filter.KgetPendingEvent().pending);

        // No receiver is called before the wait that its event started has passed.
        for (auto& [name, r] : receivers)
            for (auto at : r->deliveredAt)
            {
                // Stays negative if no wait had begun by the delivery. Starts are stored in time
                // order, so the last one not later than the delivery wins: with "p2 run p2 run"
                // the second delivery is measured from the second start.
                double latestStart = -1.0;
                for (auto s : waitsStartedAt)
                    if (s <= at)
                        latestStart = s;
                ASSERT_GE (latestStart, 0.0) << name << " was called before any post";
                EXPECT_GE (at - latestStart, kEarliestDeliveryMs) << name;
            }
    }
}

TEST_F (FilterScript, ACancelClearsThePendingEventAndStopsTheWait)
{
    auto& filter = *KMouseMoveEventFilter::KgetInstance();
    filter.KpostMouseMove (2, 11, 12, 13, 14);

    // A copy, which does not follow the filter; it has to be fetched again after the cancel. The
    // loop is not pumped in between, so no delivery can clear the event first.
    auto pending = filter.KgetPendingEvent();
    EXPECT_TRUE (pending.pending);
    EXPECT_EQ (2, pending.kind);
    EXPECT_EQ (13, pending.values[2]);
    EXPECT_TRUE (filter.KisWaiting());

    filter.KcancelMouseMove();
    pending = filter.KgetPendingEvent();
    EXPECT_FALSE (pending.pending);
    EXPECT_EQ (0, pending.kind);
    EXPECT_EQ (0, pending.values[0]);
    EXPECT_EQ (0, pending.values[3]);
    EXPECT_FALSE (filter.KisWaiting());
}

TEST_F (FilterScript, ASteadyDragIsDeliveredEveryFortyMillisecondsAndOnceMoreWhereItStops)
{
    auto& filter = *KMouseMoveEventFilter::KgetInstance();
    auto& a = receiver ("A");
    filter.KaddListener (&a);

    // A drag that posts far faster than the wait: every post while one waits keeps the
    // deadline, so deliveries keep coming while the mouse moves.
    const auto dragEnds = nowMs() + 6 * KMouseMoveEventFilter::kDeliveryIntervalMs;
    int x = 0;
    // The condition itself does the dragging: each time the pump evaluates it, it posts the next
    // x, until six intervals have passed.
    KTest::KpumpMessagesUntil ([&] {
        filter.KpostMouseMove (1, ++x, 0, 0, 0);
        return nowMs() >= dragEnds;
    }, 10000);
    // Counted before the final wait, so the delivery after the last post cannot make up for
    // missing ones during the drag. If posts restarted the wait, this would be about 0; asking for
    // 2 out of six intervals leaves room for a busy machine.
    const int deliveredWhileMoving = log.size();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&filter] { return ! filter.KisWaiting(); }));

    EXPECT_GE (deliveredWhileMoving, 2) << "a post while an event waits must not push its deadline back";
    EXPECT_EQ ("A:1(" + juce::String (x) + ",0,0,0)", log[log.size() - 1]) << "the last position is delivered";
    for (int i = 1; i < a.deliveredAt.size(); ++i)
        EXPECT_GE (a.deliveredAt[i] - a.deliveredAt[i - 1], kEarliestDeliveryMs) << "delivery " << i;
}

TEST_F (FilterScript, APostFromAnotherThreadIsDeliveredOnTheMessageThread)
{
    auto& filter = *KMouseMoveEventFilter::KgetInstance();
    bool onMessageThread = false;

    // Sets the flag to true only when called on the message thread. A call on another thread
    // leaves it false, and the pump below then ends without success.
    struct ThreadCheck : KMouseFilterEventListener
    {
        bool& flag;
        explicit ThreadCheck (bool& f) : flag (f) {}
        void KmouseFilterEventCallback (int, int, int, int, int) override { flag = juce::MessageManager::getInstance()->isThisTheMessageThread(); }
    } check (onMessageThread);
    filter.KaddListener (&check);

    // A thread of our own, joined: the framework's launched threads delete themselves while
    // the launching thread may still hold their start lock.
    std::thread poster ([&filter] { filter.KpostMouseMove (3, 1, 2, 0, 0); });
    // Joined before the loop is pumped, so the post is complete and the poster gone by the time
    // the delivery is awaited.
    poster.join();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&onMessageThread] { return onMessageThread; }));
    // This listener does not unregister itself, so it must be removed before it goes out of scope;
    // the filter lives on after the test body.
    filter.KremoveListener (&check);
}

TEST_F (FilterScript, TheInstanceIsMadeOnFirstUseAndDeletedOnRequest)
{
    // Starts from no instance, whatever used the filter earlier in the process.
    KMouseMoveEventFilter::KdeleteInstance();
    EXPECT_EQ (nullptr, KMouseMoveEventFilter::KgetInstanceWithoutCreating());

    auto* filter = KMouseMoveEventFilter::KgetInstance();
    ASSERT_NE (nullptr, filter);
    EXPECT_EQ (filter, KMouseMoveEventFilter::KgetInstance());
    EXPECT_EQ (0, filter->KgetNumListeners());
    EXPECT_FALSE (filter->KgetPendingEvent().pending);

    // Deleting it with an event waiting stops the wait; nothing is delivered afterwards.
    auto& a = receiver ("A");
    filter->KaddListener (&a);
    filter->KpostMouseMove (1, 1, 1, 1, 1);
    KMouseMoveEventFilter::KdeleteInstance();
    EXPECT_EQ (nullptr, KMouseMoveEventFilter::KgetInstanceWithoutCreating());
    const auto until = nowMs() + 2 * KMouseMoveEventFilter::kDeliveryIntervalMs;
    KTest::KpumpMessagesUntil ([until] { return nowMs() >= until; });
    EXPECT_TRUE (log.isEmpty());
    // Asked again after pumping: neither a late timer nor anything else run by the loop may have
    // made a new instance.
    EXPECT_EQ (nullptr, KMouseMoveEventFilter::KgetInstanceWithoutCreating());
}
