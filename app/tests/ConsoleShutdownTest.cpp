#include "app/KQoConsole.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace
{
    std::atomic<bool> witnessDeleted { false };

    /** A socket thread stand-in that takes a while to wind down once asked to stop. */
    class WitnessThread : public juce::Thread
    {
    public:
        WitnessThread() : juce::Thread ("Witness") {}

        ~WitnessThread() override
        {
            stopThread (5000);
            witnessDeleted = true;
        }

        void run() override
        {
            while (! threadShouldExit())
                wait (-1);
            juce::Thread::sleep (100);
        }
    };

    /** Runs in a process of its own, as it ends the process-wide network managers. */
    bool shutDownConsoleWithNetworkManagers()
    {
        bool ok = KNetworkTimerManager::KgetInstance() != nullptr;

        auto witness = std::make_unique<WitnessThread>();
        witness->startThread();
        KNetworkThreadCleanupManager::KgetInstance()->KaddThread (std::move (witness));

        std::make_unique<KQoConsole>().reset();

        if (KNetworkTimerManager::KgetInstance() != nullptr)
        {
            std::fputs ("the timer manager outlived the console\n", stderr);
            ok = false;
        }

        if (! witnessDeleted)
        {
            std::fputs ("a handed-over thread outlived the console\n", stderr);
            ok = false;
        }

        return ok;
    }
}

TEST (ConsoleShutdown, EndsTheNetworkTimerAndCleansUpHandedOverThreads)
{
    KTest::KexpectTrueInOwnProcess (shutDownConsoleWithNetworkManagers);
}

TEST (ConsoleShutdown, DeletesTheMouseMoveFilter)
{
    auto* filter = KMouseMoveEventFilter::KgetInstance();
    filter->KpostMouseMove (1, 10, 10, 0, 0);

    std::make_unique<KQoConsole>().reset();
    EXPECT_EQ (nullptr, KMouseMoveEventFilter::KgetInstanceWithoutCreating());
}
