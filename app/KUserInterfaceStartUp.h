#pragma once

/** The user interface's part of the start-up, beside the core's (startup/KCoreStartUp.h).
    The application calls KstartUserInterface first, so that the core's start-up steps, which
    the console runs in its stages, already find the look-and-feels' factory and ask their
    questions in real boxes; at quit, after the console is gone, KstopUserInterface. The
    window start-up tests call the same entries. */
namespace KConsoleStartUp
{
    /** In this order: the framework's font scan kept to regular files (before any font is
        used), the factory of the five shared look-and-feels (the core's settings
        step makes them with it), the constructors of the user interface's classes with the
        object factory, the framework's alert boxes as the dialog handler, the launcher of the
        control views' dialogs and the opener of the tiles' device setups. Message thread. */
    void KstartUserInterface();

    /** Removes the tiles' setup opener, the control views' dialog launcher, the dialog handler
        and the look-and-feels' factory. Message thread. */
    void KstopUserInterface();
}
