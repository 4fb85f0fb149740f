#include "app/KNativeDisplay.h"
#include "bench/KBench.h"
#include "tests/support/KOwnNetwork.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInterfaceState.h"

#include <juce_events/juce_events.h>

namespace KBench
{
    int KrunBenchmarks (int argc, char** argv);
}

// One program, one subcommand per benchmark: console_bench [--smoke] [name...] runs the named
// ones (all when none is named), with --smoke once each at a small size; --list shows what is
// registered.
int main (int argc, char** argv)
{
    // Before any thread starts: the device benchmarks' simulators listen on the fixed ports of
    // the device protocols, which a console or simulator beside them would share.
    KTest::KuseOwnNetwork (true);

    // Benchmarks may open windows: before the framework connects to the display.
    KNativeDisplay::KprepareForWindows();
    KNativeDisplay::KsurviveProtocolErrors();
    juce::ScopedJuceInitialiser_GUI juce;

    // The reset between benchmarks covers the user interface's state too, and puts HOME and
    // the working folder back as the program found them.
    KTest::KrememberStartingEnvironment();
    KTest::KaddUserInterfaceState();
    return KBench::KrunBenchmarks (argc, argv);
}
