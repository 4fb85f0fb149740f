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
}
