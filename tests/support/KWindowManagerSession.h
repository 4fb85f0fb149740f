#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** A window manager on the display of the window suites, and what it did with the windows,
    read from the X server. The suites run under a bare server (xvfb-run) where nothing stacks
    or focuses windows; a test about stacking starts openbox for itself and ends it when done.
    Kept free of the framework's window headers: the X11 side uses Xlib, whose macros clash
    with them. Windows are named by the native handles of the framework's peers. Message
    thread. */
namespace KTest
{
    class KWindowManagerSession
    {
    public:
        /** Uses the window manager that runs on the display, or, when allowed, starts openbox
            and waits (at most 30 s) until it manages the screen. The framework's windows
            are managed only by a window manager that ran before the program first reached
            the display: a test program starts one for a child run of its own tests
            (KrunTestsUnderIt). */
        explicit KWindowManagerSession (bool mayStart);

        /** Runs this test program again with the filter, under this window manager; the
            child's output, and whether it ran every test it found and all passed. */
        bool KrunTestsUnderIt (const juce::String& filter, juce::String& output) const;

        /** Ends the window manager it started; one that ran before stays. */
        ~KWindowManagerSession();

        /** Empty when a window manager manages the screen, else why not (for a skip). */
        const juce::String& KgetProblem() const noexcept { return problem; }

    private:
        bool kisManaged() const;
        juce::StringArray openboxCommand (const juce::String& option) const;

        std::unique_ptr<juce::ChildProcess> started;
        juce::File home; // where the started window manager keeps its cache and log
        juce::String problem;

        JUCE_DECLARE_NON_COPYABLE (KWindowManagerSession)
    };

    /** A plain window of another client of the display, as the window of another program that
        the user turns to: the window manager frames it where it is asked to lie and, once
        activated, gives it the focus, and the program's own windows go inactive. Made on the
        helper's connection to the display; gone with this object. */
    class KOtherProgramWindow
    {
    public:
        KOtherProgramWindow (int x, int y, int width, int height);
        ~KOtherProgramWindow();

        /** Asks the window manager to raise and focus it, and waits (at most 20 s) until it
            has the focus and lies above the given window; false when it did not. */
        bool KactivateAbove (void* window);

    private:
        unsigned long window = 0;

        JUCE_DECLARE_NON_COPYABLE (KOtherProgramWindow)
    };

    /** Asks the window manager to raise and focus the window, as a pager or a person's click
        on it would, and waits (at most 20 s) until it is shown with the focus (and lies above
        the other window, when one is given); false when it did not. A window manager may
        leave a new window without the focus (it guards against focus stealing by when the
        window came), so a test that needs an active window asks for it. */
    bool KactivateWindow (void* window, void* above = nullptr);

    /** Where the display has the window's top left corner on the screen (the framework's own
        idea of it can lag behind the window manager's moves); false when it cannot tell. */
    bool KgetScreenOrigin (void* window, int& x, int& y);

    /** A click of the first button at the point of the screen, made by the display's test
        extension as a person's click is: the window manager sees it first (and raises and
        focuses the window under it, as it does for a person), then the window under the
        point. The pointer goes there first, and the button is pressed only once the display
        tells that it is there and the program has seen it arrive (pointerSeen, when given):
        the framework hands a press to the component under the last move it was told of, and
        at times it was told of the press before the move (most likely while the window
        manager held the pointer), so the press went to where the pointer had been before.
        False when the display has no such extension or the pointer was not seen there in
        5 s. */
    bool KclickOnScreen (int x, int y, const std::function<bool()>& pointerSeen = {});

    /** A drag with the first button from one point of the screen to another, made by the
        display's test extension as a person's is: the pointer goes to the start (and the
        press waits for it as KclickOnScreen's does), the button goes down, the pointer moves
        there in the steps, each once the display tells that it has arrived and the program
        has handled what it was sent, and the button comes up at the end. False when the
        display has no such extension or the pointer did not arrive. */
    bool KdragOnScreen (int fromX, int fromY, int toX, int toY, int steps, const std::function<bool()>& pointerSeen = {});

    /** The frame the window manager put round the window (_NET_FRAME_EXTENTS: left, right,
        top, bottom); false while it has told none. */
    bool KgetFrameExtents (void* window, int& left, int& right, int& top, int& bottom);

    /** What the window's size hints (WM_NORMAL_HINTS) say, for a failure's message: whether
        its position was chosen for it (user or program), and its size limits. */
    juce::String KdescribeSizeHints (void* window);

    /** The window that the window's WM_TRANSIENT_FOR names; null when it names none. */
    void* KgetTransientFor (void* window);

    /** True when the window manager has shown the window (it is mapped and viewable). */
    bool KisWindowViewable (void* window);

    /** True when the first window lies above the second in the screen's stacking order (their
        window-manager frames compared). */
    bool KisStackedAbove (void* window, void* other);

    /** True when the keyboard focus of the display is in the window or one of its children. */
    bool KhasInputFocus (void* window);
}
