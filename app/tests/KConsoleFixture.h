#pragma once

#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/KUserInterfaceStartUp.h"
#include "foundation/KSystemSettings.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace KTest
{
    /** A whole console for a test: the user interface's seams started, a scripted answerer for
        the question boxes and a window the test opens. Skips when there is no display. A test
        sets its own quit handler; the end closes the window, waits until the desktop is empty
        and clears the quit handler. */
    class KConsoleFixture : public ::testing::Test
    {
    protected:
        // Loading every library takes a while on a loaded machine, more under the sanitizers.
        static constexpr int kStartUpTimeoutMs = 120000;

        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";

            KConsoleStartUp::KstartUserInterface();
            answerer.emplace();
            started = true;
        }

        void TearDown() override
        {
            if (! started)
                return;
            window.reset();
            // Closed dialog windows delete themselves on the message loop.
            KpumpMessagesUntil ([] { return juce::Desktop::getInstance().getNumComponents() == 0; });
            KQoConsole::ksetQuitRequestHandler ({});
            answerer.reset();
            KConsoleStartUp::KstopUserInterface();
        }

        /** The next start sees these local addresses and runs these services. */
        static void useAddresses (juce::StringArray addresses, KNetworkContext services = {})
        {
            KConsoleStartUp::KCoreStartUpOptions options;
            options.listLocalIPAddresses = [addresses] { return addresses; };
            options.networkContext = services;
            KConsoleStartUp::KsetConsoleOptions (options);
        }

        /** The next start runs these services on the loopback address alone, patient enough for
            simulated units on a loaded machine: a reply or connect merely late ends no read or
            load, and a first read that fails is tried again soon. */
        static void useLoopbackUnits (KNetworkContext& services)
        {
            auto& net = services.settings;
            net.replyBudgetMs = 20000;
            net.connectWaitMs = 5000;
            net.pembraOnlineReadRetryWaitMs = 100;
            net.calvoriaOnlineReadRetryWaitMs = 100;
            useAddresses ({ "127.0.0.1" }, services);
        }

        /** The next start finds no address and is told yes when it asks whether to edit offline. */
        void startOffline()
        {
            useAddresses ({});
            answerer->KaddAnswer (0);
        }

        /** Opens the window, waits until stage two has ended and gives the test a fresh answerer. */
        void startConsole()
        {
            openWindow();
            ASSERT_TRUE (KpumpMessagesUntil ([this] { return console().kisStageTwoDone(); }, kStartUpTimeoutMs));
            answerer.emplace();
        }

        /** Opens the console as a later start does: a first start on the account (no
            application data folder yet) is settled beforehand, as the console's own first
            start would leave it but without its language and region questions. */
        virtual void openWindow()
        {
            KConsoleStartUp::KprepareFoldersAndSettings (KConsoleStartUp::KgetConsoleOptions());
            window = std::make_unique<KQoConsoleWindow>();
        }

        KQoConsole& console() const { return *window->kgetConsole(); }
        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        KScopedProcessStateReset stateReset;
        std::optional<KScriptedDialogAnswerer> answerer;
        std::unique_ptr<KQoConsoleWindow> window;
        bool started = false;
    };
}
