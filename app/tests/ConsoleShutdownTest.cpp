#include "app/KQoConsole.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KControlDSPData.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "services/KDeviceServices.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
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

    /** Runs in a process of its own: the services run on the process-wide managers, which
        the console ends. */
    bool shutDownConsoleWithRunningServices()
    {
        auto& settings = KUtility::KgetSystemSettings();
        settings.noNetworkInterface = false;
        settings.localIPAddresses = {};
        settings.systemDeviceID = std::make_unique<KCalvoriaDeviceID>();

        KTest::KUdpPortReservations ports;
        KNetworkContext context;
        context.settings = KTest::KserviceTestSettings (ports);
        if (! KDeviceServices::KstartDeviceServices (context) || KTest::KrunningDeviceServices().size() != 6)
        {
            std::fputs ("the services did not start\n", stderr);
            return false;
        }

        std::make_unique<KQoConsole>().reset();

        const auto running = KTest::KrunningDeviceServices();
        if (! running.isEmpty())
        {
            std::fputs (("the console left services running: " + running.joinIntoString (", ") + "\n").toRawUTF8(), stderr);
            return false;
        }

        return KNetworkTimerManager::KgetInstance() == nullptr;
    }
}

TEST (ConsoleShutdown, EndsTheNetworkTimerAndCleansUpHandedOverThreads)
{
    // The console keeps its settings in the home that the own process inherits.
    KTest::KTemporaryAppData appData;
    KTest::KexpectTrueInOwnProcess (shutDownConsoleWithNetworkManagers);
}

TEST (ConsoleShutdown, StopsTheDeviceServicesBeforeTheNetworkManagersGo)
{
    KTest::KTemporaryAppData appData;
    KTest::KexpectTrueInOwnProcess (shutDownConsoleWithRunningServices);
}

TEST (ConsoleShutdown, DeletesTheMouseMoveFilter)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KTemporaryAppData appData;
    auto* filter = KMouseMoveEventFilter::KgetInstance();
    filter->KpostMouseMove (1, 10, 10, 0, 0);

    std::make_unique<KQoConsole>().reset();
    EXPECT_EQ (nullptr, KMouseMoveEventFilter::KgetInstanceWithoutCreating());
}

// A card page or a bound control makes the shared processor model on first use. The console
// ends it with the other shared objects: left to static destruction, it went after the leak
// checks, and every exit after a card page had been opened reported thousands of objects.
TEST (ConsoleShutdown, DeletesTheSharedProcessorModel)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KTemporaryAppData appData;
    ASSERT_NE (nullptr, KControlDSPData::KgetInstance());

    std::make_unique<KQoConsole>().reset();
    EXPECT_EQ (nullptr, KControlDSPData::KfindInstance());
}
