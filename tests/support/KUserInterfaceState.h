#pragma once

namespace KTest
{
    /** Adds the user interface's process-wide state to the state that every test of a window
        suite must leave as it found it: the font scale with its standard heights, the open
        top-level windows and desktop components, the framework's default look-and-feel, the
        mouse-move filter (made on first use), the receivers of dialog results, the
        heading colours of tree branches and the main window the dialogs belong to.
        Called by the window suites' test program. */
    void KaddUserInterfaceState();
}
