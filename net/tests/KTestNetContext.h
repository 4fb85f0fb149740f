#pragma once

#include "net/KNetworkContext.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

namespace KTest
{
    /** A context for the transport's objects under test: short transport times, a clean-up
        manager of its own and a timer manager that never ticks, so that tests tick the
        objects themselves. */
    class KNetContextFixture : public ::testing::Test
    {
    protected:
        KNetContextFixture()
        {
            cleanup.KstartManager();
            context.settings = KshortNetworkSettings();
            context.timerManager = &timer;
            context.cleanupManager = &cleanup;
        }

        /** Gives the object (a server or client) that many ticks. */
        template <typename TimerListener>
        static void Ktick (TimerListener& listener, int ticks)
        {
            for (int i = 0; i < ticks; ++i)
                listener.KnetworkTimerCallback();
        }

        KNetworkTimerManager timer { KshortNetworkSettings() };
        KNetworkThreadCleanupManager cleanup { KshortNetworkSettings() };
        KNetworkContext context;
    };
}
