// Kept free of framework headers: Xlib's macros clash with the framework's names.
#include "app/KNativeDisplay.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace KNativeDisplay
{
    void KprepareForWindows()
    {
        // The connection stays open for the life of the process: a bare server resets, and so
        // forgets its atoms, when its last client disconnects. Held here, it is never taken
        // for a leak.
        static ::Display* display = nullptr;
        if (display != nullptr || std::getenv ("DISPLAY") == nullptr)
            return;

        display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return;

        const char* const names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                      "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_STATE", "_NET_WM_WINDOW_TYPE" };
        for (auto* name : names)
            XInternAtom (display, name, False);

        XSync (display, False);
    }

    void KsurviveProtocolErrors()
    {
        XSetErrorHandler ([] (::Display*, XErrorEvent* event) -> int
        {
            std::fprintf (stderr, "X error %d on request %d ignored\n", (int) event->error_code, (int) event->request_code);
            return 0;
        });
    }
}
