#pragma once

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <vector>

/** The native top-level windows that the display made and showed while a log was kept, read
    from the X server's notices on a connection of the log's own. Under a bare server (the
    window suites' xvfb-run) every window the framework shows is a child of the root window, so
    the log sees each one made, placed and shown, also those the framework takes away at once.
    Kept free of the framework's window headers: the X11 side uses Xlib, whose macros clash
    with them. Windows are named by the native handles of the framework's peers. Message
    thread. */
namespace KTest
{
    class KNativeWindowLog
    {
    public:
        /** A window as the display showed it: its place and size on the screen at that moment. */
        struct KShown
        {
            void* window = nullptr;
            juce::Rectangle<int> bounds;
        };

        /** Starts listening; the log holds what happens from here on. */
        KNativeWindowLog();
        ~KNativeWindowLog();

        /** Empty when the log listens, else why not (no display). */
        const juce::String& KgetProblem() const noexcept { return problem; }

        /** Takes in the notices the server has sent, pumping the message loop, until the window
            was shown or the time is up; true when it was shown. */
        bool KwaitUntilShown (void* window, int timeoutMs = 5000);

        /** Every showing of a top-level window so far, in order (a window shown twice is listed
            twice). */
        const std::vector<KShown>& KgetShown() const noexcept { return shown; }

        /** How many top-level windows were made so far. */
        int KgetNumMade() const noexcept { return made; }

    private:
        void kreadNotices();

        struct Private;
        std::unique_ptr<Private> native;
        std::vector<KShown> shown;
        int made = 0;
        juce::String problem;

        JUCE_DECLARE_NON_COPYABLE (KNativeWindowLog)
    };
}
