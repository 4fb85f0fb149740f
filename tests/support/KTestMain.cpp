#include "dsp/KControlDSPData.h"
#include "foundation/KDeviceLinkTable.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KProxyProcessorPool.h"
#include "tests/support/KExpectedAssertion.h"
#include "tests/support/KOwnNetwork.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSanitizerReports.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <juce_events/juce_events.h>

#if CONSOLE_GUI_TESTS
 #include "app/KNativeDisplay.h"
 #include <juce_gui_basics/juce_gui_basics.h>
 #include "tests/support/KUserInterfaceState.h"
#endif

// Every test executable runs with a message manager, as the console's model objects assume
// one; the window suites additionally need a display (the test command runs under xvfb-run).
// A framework assertion fails the running test, and so do a test that leaves process-wide
// state changed and a report of ThreadSanitizer while it runs.
int main (int argc, char** argv)
{
    // Before any thread starts: the simulated units and the console under test listen on the
    // fixed ports of the device protocols, which programs beside this one may use too.
   #if CONSOLE_GUI_TESTS
    KTest::KuseOwnNetwork (true);
   #else
    KTest::KuseOwnNetwork (false);
   #endif

    ::testing::InitGoogleTest (&argc, argv);

   #if CONSOLE_GUI_TESTS
    KNativeDisplay::KprepareForWindows();
    KNativeDisplay::KsurviveProtocolErrors();
   #endif

    juce::ScopedJuceInitialiser_GUI juce;
    KTest::KinstallAssertionHook();

   #if CONSOLE_GUI_TESTS
    // Without a display the framework's windows and drags reach a missing screen (a dropped
    // drag snaps back by measuring it), so a run would end in a crash part way through.
    if (! ::testing::GTEST_FLAG (list_tests) && juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        std::fprintf (stderr, "The window tests need a display: run them under xvfb-run -a\n");
        KTest::KremoveAssertionHook();
        return 1;
    }

    KTest::KaddUserInterfaceState();
   #endif
    KTest::KinstallProcessStateCheck();
    KTest::KinstallSanitizerReportCheck();

    const int result = RUN_ALL_TESTS();

    KTest::KresetProcessState();

    // As the console does at exit: not left to static destruction, which runs after the
    // leak checks.
    KProxyProcessorPool::KreleaseInstance();

    // The shared objects that bound controls make on first use; their proxies are event
    // objects and go while the message manager still stands.
    KDSPProxyManager::KdeleteInstance();
    KControlDSPData::KdeleteInstance();
    KDeviceLinkTable::KdeleteInstance();
    // The network tick that a test's connection started, with its watchdog thread.
    KNetworkTimerManager::KdeleteInstance();

    KTest::KremoveAssertionHook();
    return result;
}
