#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The process-wide state that every test must leave as it found it: the settings object
    (with the language of the text tables), the log level, the edition, the active IO buffer
    allocators, the dialog handler, the definition libraries and their document lookup, the
    factory registrations, the look-and-feel factory, the DXF export context, the binary
    protocol's console identity, the generic protocol registrations, what the device services run,
    the Lua driver processors, the proxy processors still at work, HOME and the working folder. The
    test programs check it around every test (a test that leaves it changed fails) and put it back
    afterwards. */
namespace KTest
{
    /** One line "<name>=<value>" per piece of state, in a fixed order. */
    juce::StringArray KdescribeProcessState();

    /** Puts every piece back as the process starts, through the reset each piece has. A
        fixture that changes one of them on purpose calls its reset (or this) in TearDown. */
    void KresetProcessState();

    /** Calls KresetProcessState when it ends. A fixture that changes process-wide state on
        purpose declares it as its first member: members are destroyed last to first, so the
        reset runs after the others (a temporary application-data folder, a log capture) have
        put back what they changed. */
    class KScopedProcessStateReset
    {
    public:
        KScopedProcessStateReset() = default;
        ~KScopedProcessStateReset() { KresetProcessState(); }

    private:
        JUCE_DECLARE_NON_COPYABLE (KScopedProcessStateReset)
    };

    /** The lines of KdescribeProcessState that differ, as "<before> -> <after>". */
    juce::StringArray KcompareProcessState (const juce::StringArray& before, const juce::StringArray& after);

    /** Adds state of a higher layer (the user interface's, in the window suites) to the
        description and to the reset. Called by the test program before the tests run. */
    void KaddProcessState (std::function<juce::StringArray()> describe, std::function<void()> reset);

    /** Takes HOME and the working folder as the program found them: the reset puts them back.
        Called once, before the first reset. */
    void KrememberStartingEnvironment();

    /** KrememberStartingEnvironment, then installs the GoogleTest listener that describes the state when each test starts and
        fails the test when it ends with the state changed; the state is then reset, so that
        one careless test does not fail the ones after it. */
    void KinstallProcessStateCheck();
}
