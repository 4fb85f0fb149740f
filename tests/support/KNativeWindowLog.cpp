// The framework's core only: Xlib's macros clash with its window headers.
#include "tests/support/KNativeWindowLog.h"

#include "tests/support/KNetTestSupport.h"

#include <X11/Xlib.h>

#include <cstdlib>
#include <map>

namespace KTest
{
    struct KNativeWindowLog::Private
    {
        ::Display* display = nullptr;
        std::map<::Window, juce::Rectangle<int>> bounds; // the top-level windows' latest place and size
    };

    KNativeWindowLog::KNativeWindowLog()
        : native (std::make_unique<Private>())
    {
        native->display = std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr;
        if (native->display == nullptr)
        {
            problem = "no display";
            return;
        }

        // Selecting this mask on the root window reports its direct children only. The sync makes
        // the server process the selection before the constructor returns, so a window made right
        // afterwards is not missed.
        XSelectInput (native->display, DefaultRootWindow (native->display), SubstructureNotifyMask);
        XSync (native->display, False);
    }

    KNativeWindowLog::~KNativeWindowLog()
    {
        if (native->display != nullptr)
            XCloseDisplay (native->display);
    }

    void KNativeWindowLog::kreadNotices()
    {
        auto* display = native->display;
        if (display == nullptr)
            return;

        // Asks the server for a reply, so that every notice it sent before is in.
        XSync (display, False);
        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);
            switch (event.type)
            {
                case CreateNotify:
                {
                    const auto& e = event.xcreatewindow;
                    native->bounds[e.window] = { e.x, e.y, e.width, e.height };
                    ++made;
                    break;
                }
                case ConfigureNotify:
                {
                    const auto& e = event.xconfigure;
                    native->bounds[e.window] = { e.x, e.y, e.width, e.height };
                    break;
                }
                case MapNotify:
                {
                    const auto window = event.xmap.window;
                    // The bounds are copied, so later moves leave the entry alone: a window made
                    // at 0,0, moved to 20,30 and then mapped is listed at 20,30. A window with no
                    // earlier notice gets an empty rectangle.
                    shown.push_back ({ reinterpret_cast<void*> (window), native->bounds[window] });
                    break;
                }
                case DestroyNotify:
                    // The server may reuse a window's ID, so its old bounds must go; entries in
                    // shown stay.
                    native->bounds.erase (event.xdestroywindow.window);
                    break;
                default:
                    break;
            }
        }
    }

    // A showing logged before the call counts too, so the wait can end at once.
    bool KNativeWindowLog::KwaitUntilShown (void* window, int timeoutMs)
    {
        const auto wasShown = [this, window] {
            for (const auto& s : shown)
                if (s.window == window)
                    return true;
            return false;
        };

        return KpumpMessagesUntil ([this, &wasShown] {
            // The notices come in on the log's own connection, which the message loop does not
            // read, so they are fetched at each check.
            kreadNotices();
            return wasShown();
        }, timeoutMs);
    }
}
