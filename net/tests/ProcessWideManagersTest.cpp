/*
 * Walks the two process-wide network managers through their life in one fixed order: made on first
 * use, found again, shut down, asked for once more. The checks share one process and depend on
 * that order, because the timer manager stays gone once it is deleted. A UDP server started after
 * that point shows that datagrams still arrive without it.
 */
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/tests/KTestUDPServer.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
    // Returns the condition, so a failed check is printed and the caller can go on to the next
    // one.
    bool processWideCheck (bool condition, const char* what)
    {
        if (! condition)
            std::fprintf (stderr, "failed: %s\n", what);
        return condition;
    }

    /** Runs in a process of its own: the process-wide managers cannot be made again there
        once shut down. */
    bool checkProcessWideManagers()
    {
        // Gathered with &=, which does not short-circuit: a later check still runs and prints
        // after an earlier one failed.
        bool ok = true;

        auto* timer = KNetworkTimerManager::KgetInstance();
        ok &= processWideCheck (timer != nullptr, "the timer manager is made on first use");
        ok &= processWideCheck (KNetworkTimerManager::KgetInstance() == timer, "and only once");
        ok &= processWideCheck (KNetworkTimerManager::KfindInstance() == timer, "and can be found");
        ok &= processWideCheck (timer->getThreadName() == "KNetworkTimerThrad" && timer->isThreadRunning(), "its watchdog runs");

        auto* cleanup = KNetworkThreadCleanupManager::KgetInstance();
        ok &= processWideCheck (cleanup != nullptr && KNetworkThreadCleanupManager::KgetInstance() == cleanup,
                                "the clean-up manager is made once");
        ok &= processWideCheck (cleanup->getThreadName() == "KNetworkCleanupThrad" && cleanup->isThreadRunning(),
                                "its thread runs");

        KNetworkTimerManager::KdeleteInstance();
        ok &= processWideCheck (KNetworkTimerManager::KgetInstance() == nullptr, "no timer manager after shutdown");
        ok &= processWideCheck (KNetworkTimerManager::KfindInstance() == nullptr, "none to find either");
        // A second delete finds nothing left to delete and has to return normally for the checks
        // to go on.
        KNetworkTimerManager::KdeleteInstance();

        {
            // A server that starts after shutdown runs without the tick, and still delivers.
            KTest::KRecordingServerListener listener;
            bool bound = false;
            // Declared after the listener it points to, so it is destroyed first.
            KTest::KTestUDPServer server (0, bound, KNetworkContext {});
            server.KaddServerListener (&listener);
            server.startThread();

            KTest::KUdpTestPeer peer;
            peer.KsendTo ("127.0.0.1", server.KgetBoundPort(), "late", 4);
            ok &= processWideCheck (bound && listener.KwaitForCount (1), "the late server delivers");
            ok &= processWideCheck (KNetworkTimerManager::KgetInstance() == nullptr, "and made no timer manager");

            server.KstopServer();
            server.stopThread (5000);
        }

        KNetworkThreadCleanupManager::KdeleteInstance();
        return ok;
    }
}

TEST (ProcessWideNetworkManagers, AreMadeOnFirstUseAndTheTimerManagerNeverReturnsAfterShutdown)
{
    KTest::KexpectTrueInOwnProcess (checkProcessWideManagers);
}
