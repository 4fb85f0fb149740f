#include "services/KDeviceService.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

// A service thread wakes at its period or when asked, in every run of it: a stop that comes
// while the thread works leaves nothing behind for the next start.

namespace
{
    /** Counts its work; while held, the work lasts until the thread is told to exit, as a
        scan that the console's stop finds running. */
    class CountingService : public KDeviceService
    {
    public:
        CountingService() : KDeviceService ("Counting Service", "CountingService", &KNetworkSettings::gallentaServicePeriodMs) {}
        ~CountingService() override { KstopServiceThread(); }

        void KstartWithPeriod (int periodMs)
        {
            KNetworkContext context;
            context.settings.gallentaServicePeriodMs = periodMs;
            KsetNetworkContext (context);
            KstartServiceThread();
        }

        std::atomic<int> works { 0 };
        std::atomic<bool> holdUntilExit { false };

    private:
        void kperformPeriodicWork() override
        {
            ++works;
            while (holdUntilExit && ! threadShouldExit())
                juce::Thread::sleep (1);
        }
    };
}

TEST (DeviceServiceThread, AStopDuringTheWorkLeavesNoWakeForTheNextStart)
{
    CountingService service;
    service.holdUntilExit = true;
    service.KstartWithPeriod (1);
    ASSERT_TRUE (KTest::KwaitUntil ([&service] { return service.works > 0; }, 10000));
    ASSERT_TRUE (service.KstopServiceThread()); // its wake comes while the work runs

    // Started again with a period far beyond the test, the thread works only when asked.
    service.holdUntilExit = false;
    service.works = 0;
    service.KstartWithPeriod (600000);
    EXPECT_FALSE (KTest::KwaitUntil ([&service] { return service.works > 0; }, 300)) << "the last stop's wake ended the first wait";

    service.notify();
    EXPECT_TRUE (KTest::KwaitUntil ([&service] { return service.works > 0; }, 10000));
    EXPECT_EQ (1, service.works.load());
}
