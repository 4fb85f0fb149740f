// The framework's X11 declarations give its display connection. Kept out of the unity
// batches: Xlib's macros clash with the names of the files batched after it.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "ui/widgets/KWindowEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    ::Display* frameworkDisplay()
    {
        auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
        return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
    }
}

KWindowEventQueueWatcher::KWindowEventQueueWatcher()
{
    startTimer (kCheckIntervalMs);
}

KWindowEventQueueWatcher::~KWindowEventQueueWatcher()
{
    stopTimer();
    if (auto* display = frameworkDisplay(); display != nullptr && wakeWindow != 0)
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XDestroyWindow (display, (::Window) wakeWindow);
        XFlush (display);
    }
}

bool KWindowEventQueueWatcher::KwakeForWaitingEvents()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* display = frameworkDisplay();
    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Only what was read already: looking reads nothing more from the server.
    if (XEventsQueued (display, QueuedAlready) == 0)
        return false;

    // A window of the framework's own connection that the framework does not know: the
    // message wakes its handling, which then takes every waiting event first and ignores
    // this one.
    if (wakeWindow == 0)
        wakeWindow = (unsigned long) XCreateWindow (display, DefaultRootWindow (display), -1, -1, 1, 1, 0, 0, InputOnly,
                                                    CopyFromParent, 0, nullptr);

    XEvent wake {};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = (::Window) wakeWindow;
    wake.xclient.message_type = XA_INTEGER;
    wake.xclient.format = 32;
    XSendEvent (display, (::Window) wakeWindow, False, NoEventMask, &wake);
    XFlush (display);
    return true;
}

void KWindowEventQueueWatcher::timerCallback()
{
    KwakeForWaitingEvents();
}
