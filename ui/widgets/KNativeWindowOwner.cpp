// Kept free of framework headers: Xlib's macros clash with the framework's names.
#include "ui/widgets/KNativeWindowOwner.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace KNativeWindowOwner
{
    namespace
    {
        /** A connection of our own, opened once and kept for the life of the process: the
            framework does not share its own, and a window property is the server's, whoever
            writes it. */
        ::Display* sharedDisplay()
        {
            static ::Display* display = std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr;
            return display;
        }
    }

    bool KsetTransientFor (void* window, void* owner)
    {
        auto* display = sharedDisplay();
        if (display == nullptr || window == nullptr || owner == nullptr)
            return false;

        XSetTransientForHint (display, (::Window) reinterpret_cast<unsigned long> (window),
                              (::Window) reinterpret_cast<unsigned long> (owner));
        // Processed before the framework, on its own connection, maps the window.
        XSync (display, False);
        return true;
    }
}
