#pragma once

/** The user interface's part of the start-up, beside the core's (startup/KCoreStartUp.h).
    The application calls KstartUserInterface first, so that the core's start-up already
    finds its look-and-feels' factory and asks its questions in real boxes, then
    KConsoleStartUp::KstartCore; at quit KstopCore, then KstopUserInterface. The window
    start-up test calls the same entries. */
namespace KConsoleStartUp
{
    /** In this order: the factory of the five shared look-and-feels (the core's settings
        step makes them with it), the constructors of the user interface's classes with the
        object factory, and the framework's alert boxes as the dialog handler. Message
        thread. */
    void KstartUserInterface();

    /** Removes the dialog handler and the look-and-feels' factory. Message thread. */
    void KstopUserInterface();
}
