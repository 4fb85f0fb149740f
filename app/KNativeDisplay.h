#pragma once

namespace KNativeDisplay
{
    /** Call before the framework first connects to the display. Makes sure the window-manager atoms that the framework writes as window properties
        exist on the X server. A bare server without a window manager (Xvfb, as the console
        runs on a machine without a display) does not have them yet, and writing a property
        under a missing atom ends the process. Does nothing when no display is set. */
    void KprepareForWindows();

    /** For programs that open windows without being the framework's application (the test
        and benchmark programs): answers X protocol errors as the framework does for its
        application, with a line on stderr, where Xlib's default would end the process. A
        request on a window that is being destroyed is one, and under load it happens. */
    void KsurviveProtocolErrors();
}
