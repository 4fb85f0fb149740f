#pragma once

namespace KNativeDisplay
{
    /** Call before the framework first connects to the display. Makes sure the window-manager atoms that the framework writes as window properties
        exist on the X server. A bare server without a window manager (Xvfb, as the console
        runs on a machine without a display) does not have them yet, and writing a property
        under a missing atom ends the process. Does nothing when no display is set. */
    void KprepareForWindows();
}
