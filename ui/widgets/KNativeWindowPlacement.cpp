// The framework's X11 declarations give its display connection. Kept out of the unity
// batches: Xlib's macros clash with the names of the files batched after it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/widgets/KNativeWindowPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace KNativeWindowPlacement
{
    bool KkeepPosition (void* window, int x, int y, int width, int height)
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        if (display == nullptr || window == nullptr)
            return false;

        const auto handle = (::Window) reinterpret_cast<unsigned long> (window);
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XSizeHints* hints = XAllocSizeHints();
        if (hints == nullptr)
            return false;

        long supplied = 0;
        if (XGetWMNormalHints (display, handle, hints, &supplied) == 0)
            hints->flags = 0;
        hints->flags |= USPosition | USSize;
        hints->x = x;
        hints->y = y;
        hints->width = width;
        hints->height = height;
        XSetWMNormalHints (display, handle, hints);
        XFree (hints);
        // The window itself goes there too: the framework's record of its place may hold it
        // already while the window still lies where it was made.
        XMoveResizeWindow (display, handle, x, y, (unsigned int) width, (unsigned int) height);
        // Processed before the tie to the owner, which is written on a connection of its own,
        // and before the window is shown.
        XSync (display, False);
        return true;
    }

    namespace
    {
        ::Display* frameworkDisplay()
        {
            auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
            return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
        }
    }

    bool KisShown (void* window)
    {
        auto* display = frameworkDisplay();
        if (display == nullptr || window == nullptr)
            return false;

        juce::XWindowSystemUtilities::ScopedXLock lock;
        XWindowAttributes attributes;
        return XGetWindowAttributes (display, (::Window) reinterpret_cast<unsigned long> (window), &attributes) != 0
            && attributes.map_state == IsViewable;
    }

    bool KannouncePlace (void* window)
    {
        auto* display = frameworkDisplay();
        if (display == nullptr || window == nullptr)
            return false;

        const auto handle = (::Window) reinterpret_cast<unsigned long> (window);
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // The framework reads the place from the server whatever the notice says.
        XEvent event {};
        event.xconfigure.type = ConfigureNotify;
        event.xconfigure.display = display;
        event.xconfigure.event = handle;
        event.xconfigure.window = handle;
        XSendEvent (display, handle, False, StructureNotifyMask, &event);
        XFlush (display);
        return true;
    }
}
