// Xlib last: its macros clash with the framework's names.
#include "app/KNativeDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

// A request on a window that is already gone (as when a window closes while the framework
// still asks about it) must not end a program that opens windows outside the application.
TEST (NativeDisplay, AProtocolErrorIsSurvived)
{
    KNativeDisplay::KsurviveProtocolErrors();

    ::Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (nullptr, display) << "the window suites run under a display";

    const auto gone = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
    XDestroyWindow (display, gone);

    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    EXPECT_EQ (0, XQueryTree (display, gone, &root, &parent, &children, &count));
    XSync (display, False);

    if (children != nullptr)
        XFree (children);
    XCloseDisplay (display);
}
