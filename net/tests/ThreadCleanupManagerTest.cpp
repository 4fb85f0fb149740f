/*
 * Checks how a manager stops and deletes the threads whose ownership it is given. Small worker
 * threads write to one shared, locked journal: "s" from their own run() and "d" from their
 * destructor, on whichever thread deletes them, so the order of the entries shows when each was
 * stopped and deleted. The workers keep a reference to the journal, so a test must declare it
 * before the manager, which may still be deleting threads while it is destroyed itself.
 */
#include "net/KNetworkThreadCleanupManager.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    /** What the handed-over threads did, in order: "s1" when thread 1 noticed it was asked to
        stop, "d1" when it was deleted. */
    struct CleanupJournal
    {
        void Kadd (const std::string& event)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            events.push_back (event);
        }

        std::vector<std::string> Kget() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return events;
        }

        int KcountDeleted() const
        {
            int n = 0;
            // Kget() returns a copy, so the lock is not held while counting; every event starts
            // with a letter, so e[0] is valid.
            for (const auto& e : Kget())
                n += e[0] == 'd' ? 1 : 0;
            return n;
        }

        mutable std::mutex mutex;
        std::vector<std::string> events;
    };

    /** Waits to be asked to stop, then takes its time to wind down. */
    class JournalThread : public juce::Thread
    {
    public:
        JournalThread (int n, CleanupJournal& j, int windDownMs = 0)
            : juce::Thread ("Journal " + juce::String (n)), number (std::to_string (n)), journal (j), windDown (windDownMs)
        {
        }

        ~JournalThread() override
        {
            // Must come first: run() still uses the members, and waiting for it here puts "d"
            // after "s" even if nobody stopped the thread before deleting it.
            stopThread (5000);
            journal.Kadd ("d" + number);
        }

        void run() override
        {
            // wait (-1) has no timeout. stopThread() sets the exit flag and also wakes the thread;
            // after any other wake-up the loop goes back to waiting.
            while (! threadShouldExit())
                wait (-1);

            // Written before the sleep, so the wind-down time lies between "s" and "d".
            journal.Kadd ("s" + number);
            if (windDown > 0)
                juce::Thread::sleep (windDown);
        }

    private:
        std::string number;
        CleanupJournal& journal;
        int windDown;
    };

    std::unique_ptr<juce::Thread> startedJournalThread (int n, CleanupJournal& journal, int windDownMs = 0)
    {
        auto thread = std::make_unique<JournalThread> (n, journal, windDownMs);
        thread->startThread();
        return thread;
    }

    const char* const kSlowStopLine = "KNetworkThreadCleanupManager::run: **** Thread stopped using more than ";
}

TEST (ThreadCleanupManager, StopsAndDeletesHandedOverThreadsOneAtATimeInOrder)
{
    CleanupJournal journal;
    KNetworkThreadCleanupManager manager (KTest::KshortNetworkSettings());

    // Queued before the clean-up thread runs, so that all four wait in the queue together.
    for (int n = 1; n <= 4; ++n)
        manager.KaddThread (startedJournalThread (n, journal));
    manager.KaddThread (nullptr);
    manager.KstartManager();

    // "d" is the last entry of a thread, so four of them mean that all eight entries are in.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return journal.KcountDeleted() == 4; }));
    EXPECT_EQ ((std::vector<std::string> { "s1", "d1", "s2", "d2", "s3", "d3", "s4", "d4" }), journal.Kget());
}

TEST (ThreadCleanupManager, LogsOnlyAThreadThatTakesLongerThanTheLimitToStop)
{
    KTest::KLogCapture capture;
    auto settings = KTest::KshortNetworkSettings();
    settings.slowStopReportMs = 100;

    CleanupJournal journal;
    KNetworkThreadCleanupManager manager (settings);
    manager.KstartManager();
    manager.KaddThread (startedJournalThread (1, journal));
    // Sleeps 250 ms after the stop request, past the 100 ms limit set above; threads 1 and 3 have
    // no wind-down.
    manager.KaddThread (startedJournalThread (2, journal, 250));
    manager.KaddThread (startedJournalThread (3, journal));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return journal.KcountDeleted() == 3; }));

    juce::StringArray reports;
    for (const auto& m : capture.KgetMessages())
        if (m.startsWith (kSlowStopLine))
            reports.add (m);

    ASSERT_EQ (1, reports.size()) << reports.joinIntoString ("\n");
    EXPECT_TRUE (reports[0].startsWith (juce::String (kSlowStopLine) + "100ms : "));
    EXPECT_GE (reports[0].fromLastOccurrenceOf (": ", false, false).getIntValue(), 250);
}

TEST (ThreadCleanupManager, DeletionStopsAndDeletesWhatIsStillQueued)
{
    CleanupJournal journal;
    {
        // Never started: everything handed over stays queued until the manager goes.
        KNetworkThreadCleanupManager manager (KTest::KshortNetworkSettings());
        for (int n = 1; n <= 3; ++n)
            manager.KaddThread (startedJournalThread (n, journal));
        EXPECT_EQ (0, journal.KcountDeleted());
    }

    // Read without waiting, because the manager's destructor has to finish all three threads
    // before it returns.
    EXPECT_EQ ((std::vector<std::string> { "s1", "d1", "s2", "d2", "s3", "d3" }), journal.Kget());
}
