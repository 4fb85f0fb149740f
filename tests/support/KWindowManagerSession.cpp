// The framework's core only: Xlib's macros clash with its window headers.
#include "tests/support/KWindowManagerSession.h"

#include "tests/support/KNetTestSupport.h"

#include <juce_events/juce_events.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <memory>

namespace KTest
{
    namespace
    {
        constexpr int kStartTimeoutMs = 30000;
        // Applied twice in the destructor, to the exit command and then to the window manager
        // itself, so ending a session can take about 20 seconds.
        constexpr int kExitTimeoutMs = 10000;

        /** A connection of the helper's own, kept for the life of the process: a bare server
            resets when its last client leaves. */
        ::Display* display()
        {
            // Opened once, on the first call, and the outcome is kept even when it is null.
            // DISPLAY must therefore be set before anything here first asks for the connection.
            static ::Display* shared = std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr;
            return shared;
        }

        ::Window asWindow (void* handle)
        {
            // The handle is the X window's number carried in a pointer, not an address, and must
            // not be dereferenced.
            return (::Window) reinterpret_cast<unsigned long> (handle);
        }

        // Searches the folders of PATH in order and takes the first match. Relative and empty
        // entries are skipped, as juce::File needs an absolute path; an empty File means not
        // found.
        juce::File findProgram (const juce::String& name)
        {
            for (const auto& folder : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", {}), ":", {}))
                if (auto file = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile (name) : juce::File();
                    file.existsAsFile())
                    return file;
            return {};
        }

        /** The child of the root window that holds the window: the window manager's frame
            around it, or the window itself when it has none. */
        ::Window topLevelOf (::Display* d, ::Window window)
        {
            // Climbs from parent to parent until the next one is the root. With window 5 inside
            // frame 9 on the root, the first round moves to 9 and the second returns 9; without a
            // frame, 5 is returned at once.
            for (;;)
            {
                ::Window root = 0, parent = 0;
                ::Window* children = nullptr;
                unsigned int count = 0;
                if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
                    return 0;
                // Only the parent is wanted, but Xlib allocates the list of children with every
                // answer and leaves it to the caller to free.
                if (children != nullptr)
                    XFree (children);
                if (parent == root || parent == 0)
                    return window;
                window = parent;
            }
        }
    }

    // Builds a shell command that closes every descriptor above 2 inherited from the test process,
    // then becomes openbox. The loop strips the path from each entry, so /proc/123/fd/7 gives 7.
    // Because of exec, openbox takes over the shell's process, and waiting for or killing the
    // child acts on openbox itself.
    juce::StringArray KWindowManagerSession::openboxCommand (const juce::String& option) const
    {
        // Its log and cache go to a folder of its own, not to the home of whoever runs the tests.
        const auto script = "for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; "
                            "exec env HOME='" + home.getFullPathName() + "' XDG_CACHE_HOME='" + home.getFullPathName() + "' '"
                            + findProgram ("openbox").getFullPathName() + "' " + option;
        // Bash is named because the script redirects descriptors by number, and a plain sh need
        // not accept numbers of two digits.
        return { "/bin/bash", "-c", script };
    }

    // Leaves one of three states: a window manager that was already there (no problem, nothing
    // started), one started here, or a text in problem that says why there is none.
    // KrunTestsUnderIt refuses to run while problem is set.
    KWindowManagerSession::KWindowManagerSession (bool mayStart)
    {
        if (display() == nullptr)
        {
            problem = "no display";
            return;
        }
        // A window manager already in charge is used as it is. As started stays null, the
        // destructor will not end it.
        if (kisManaged())
            return;
        if (! mayStart)
        {
            problem = "no window manager runs on the display";
            return;
        }

        const auto openbox = findProgram ("openbox");
        if (openbox == juce::File())
        {
            problem = "openbox is not installed (scripts/install-deps.sh installs it)";
            return;
        }

        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("window-manager", {});
        home.createDirectory();
        started = std::make_unique<juce::ChildProcess>();
        // Stream flags of 0 ask for none of the child's output, as nobody here reads it.
        if (! started->start (openboxCommand ("--sm-disable"), 0))
        {
            // Reset so that the destructor does not try to end a process that never ran; it still
            // removes the folder made above.
            started.reset();
            problem = "openbox did not start";
            return;
        }
        // Starting the process is not enough: it counts as ready once it has announced itself on
        // the root window. On a timeout started is kept, so the destructor still ends the process.
        if (! KpumpMessagesUntil ([this] { return kisManaged(); }, kStartTimeoutMs))
            problem = "openbox did not take the screen within " + juce::String (kStartTimeoutMs / 1000) + " s";
    }

    KWindowManagerSession::~KWindowManagerSession()
    {
        if (started == nullptr)
        {
            home.deleteRecursively();
            return;
        }

        // Asked to leave, the window manager hands its windows back to the screen.
        juce::ChildProcess exit;
        // This second, short-lived openbox only tells the running one to leave. The process
        // started by the constructor is waited for separately and killed only if it does not end
        // in time.
        if (exit.start (openboxCommand ("--exit"), 0))
            exit.waitForProcessToFinish (kExitTimeoutMs);
        if (! started->waitForProcessToFinish (kExitTimeoutMs))
            started->kill();
        home.deleteRecursively();
        // Its last requests reach the framework's windows before the next test.
        KpumpMessagesUntil ([] { return false; }, 100);
    }

    // Runs this same test executable again as a child, limited to the filter. The output is filled
    // even when the tests fail, so that the caller can show it; it is left untouched when the
    // child was not started.
    bool KWindowManagerSession::KrunTestsUnderIt (const juce::String& filter, juce::String& output) const
    {
        constexpr int kChildTimeoutMs = 240000;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        juce::ChildProcess child;
        if (! problem.isEmpty() || ! child.start (juce::StringArray { self.getFullPathName(), "--gtest_filter=" + filter }))
            return false;

        // Read before waiting: a child that fills the pipe would block on its next write and never
        // finish if nobody emptied it.
        output = child.readAllProcessOutput();
        if (! child.waitForProcessToFinish (kChildTimeoutMs))
        {
            child.kill();
            return false;
        }
        // The exit code alone does not do, as skipped tests also end with 0. One skipped test
        // makes the whole run count as failed.
        return child.getExitCode() == 0 && output.contains ("[  PASSED  ]") && ! output.contains ("[  SKIPPED ]");
    }

    // Needs a display connection, which the constructor checks first. The window manager's
    // standard sign is a root window property that names a window of its own.
    bool KWindowManagerSession::kisManaged() const
    {
        auto* d = display();
        // True asks only for an existing atom. If no client has ever used the name on this server,
        // no window manager can have set the property.
        const auto check = XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;

        ::Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        // Asks for a single item. Xlib hands over 32-bit items as longs, the size of a Window,
        // which lets the cast below read the value directly.
        const bool found = XGetWindowProperty (d, DefaultRootWindow (d), check, 0, 1, False, XA_WINDOW, &type, &format,
                                               &count, &remaining, &data) == Success
                           && type == XA_WINDOW && count == 1 && data != nullptr;
        ::Window wmWindow = found ? *reinterpret_cast<::Window*> (data) : 0;
        if (data != nullptr)
            XFree (data);
        if (wmWindow == 0)
            return false;

        // A window manager that died leaves the property naming a window that is gone.
        XWindowAttributes attributes;
        return XGetWindowAttributes (d, wmWindow, &attributes) != 0;
    }

    // Made on the helper's own connection, so the framework does not know this window and sees it
    // as another program's.
    KOtherProgramWindow::KOtherProgramWindow (int x, int y, int width, int height)
    {
        auto* d = display();
        if (d == nullptr)
            return;

        const auto screen = DefaultScreen (d);
        window = XCreateSimpleWindow (d, RootWindow (d, screen), x, y, (unsigned int) width, (unsigned int) height, 0,
                                      BlackPixel (d, screen), WhitePixel (d, screen));
        XStoreName (d, window, "Other Program");
        // Placed where asked, not where the window manager would choose.
        XSizeHints size {};
        size.flags = USPosition | USSize;
        size.x = x;
        size.y = y;
        size.width = width;
        size.height = height;
        // The hints have to be in place before the window is mapped, because the window manager
        // reads them when it takes the window over.
        XSetWMNormalHints (d, window, &size);
        XWMHints hints {};
        // Tells the window manager that this window expects to be given the keyboard focus.
        hints.flags = InputHint;
        hints.input = True;
        XSetWMHints (d, window, &hints);
        XMapWindow (d, window);
        // Xlib buffers its requests; without the flush the window might not appear until a later
        // call sends them.
        XFlush (d);
    }

    KOtherProgramWindow::~KOtherProgramWindow()
    {
        if (window != 0 && display() != nullptr)
        {
            XDestroyWindow (display(), window);
            XFlush (display());
        }
    }

    bool KOtherProgramWindow::KactivateAbove (void* other)
    {
        return window != 0 && KactivateWindow (reinterpret_cast<void*> (window), other);
    }

    // Succeeds only when the window is viewable, holds the focus and, if above is given, is
    // stacked over that window. The state is looked at before each request, so a window already
    // active is not asked for at all.
    bool KactivateWindow (void* window, void* above)
    {
        constexpr int kActivateTimeoutMs = 20000;
        constexpr juce::uint32 kRequestIntervalMs = 250;
        auto* d = display();
        if (d == nullptr || window == nullptr)
            return false;

        // Asked as a pager asks, which a window manager does not refuse as focus stealing; asked
        // again while it is not done, as a request that comes before the window manager took
        // the new window over is dropped.
        const auto request = [d, target = asWindow (window)] {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = XInternAtom (d, "_NET_ACTIVE_WINDOW", False);
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;
            event.xclient.data.l[1] = CurrentTime;
            // The message goes to the root window with these two masks, which is how a request
            // reaches the window manager rather than the window it is about.
            XSendEvent (d, DefaultRootWindow (d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
            XFlush (d);
        };

        // Starting from 0 makes the first request go out at once. The difference is unsigned, so
        // it stays right when the millisecond counter wraps round.
        juce::uint32 lastRequestMs = 0;
        return KpumpMessagesUntil ([&] {
            // Events of the helper's own connection are not wanted: the queue is emptied as it fills.
            while (XPending (d) > 0)
            {
                XEvent ignored;
                XNextEvent (d, &ignored);
            }
            if (KisWindowViewable (window) && KhasInputFocus (window) && (above == nullptr || KisStackedAbove (window, above)))
                return true;
            if (juce::Time::getMillisecondCounter() - lastRequestMs >= kRequestIntervalMs)
            {
                request();
                lastRequestMs = juce::Time::getMillisecondCounter();
            }
            return false;
        }, kActivateTimeoutMs);
    }

    // Gives the place of the window's own top left corner on the screen, inside any frame the
    // window manager drew around it.
    bool KgetScreenOrigin (void* window, int& x, int& y)
    {
        auto* d = display();
        ::Window child = 0;
        return d != nullptr && XTranslateCoordinates (d, asWindow (window), DefaultRootWindow (d), 0, 0, &x, &y, &child) != 0;
    }

    namespace
    {
        bool hasTestExtension (::Display* d)
        {
            int eventBase = 0, errorBase = 0, major = 0, minor = 0;
            return d != nullptr && XTestQueryExtension (d, &eventBase, &errorBase, &major, &minor);
        }

        /** Moves the pointer there and waits until the display tells it is there and the
            condition (when given) holds. */
        bool movePointer (::Display* d, int x, int y, const std::function<bool()>& pointerSeen)
        {
            constexpr int kPointerMoveTimeoutMs = 5000;
            // The request carries -1 for the screen, which means the one the pointer is on.
            XTestFakeMotionEvent (d, -1, x, y, CurrentTime);
            XFlush (d);
            return KpumpMessagesUntil ([d, x, y, &pointerSeen] {
                ::Window root = 0, child = 0;
                int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
                unsigned int buttons = 0;
                // The position must match exactly, so a target outside the screen ends in the
                // timeout. The caller's condition is asked only once the pointer has arrived.
                return XQueryPointer (d, DefaultRootWindow (d), &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons) != 0
                    && rootX == x && rootY == y && (pointerSeen == nullptr || pointerSeen());
            }, kPointerMoveTimeoutMs);
        }

        /** Runs the message loop until what was posted before the call has been handled. */
        void handlePosted()
        {
            // Posted messages are handled in order, so when this one runs, those before it are
            // done. The flag is shared with the callback because the wait may time out first, and
            // a late callback must not write to a local that is gone.
            auto handled = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([handled] { *handled = true; });
            KpumpMessagesUntil ([handled] { return *handled; });
        }
    }

    // The press goes out only after the pointer has arrived and pointerSeen, if given, holds, as
    // the framework directs a press by the last move it knows of. True means that the click was
    // sent, not that it has been handled.
    bool KclickOnScreen (int x, int y, const std::function<bool()>& pointerSeen)
    {
        auto* d = display();
        if (! hasTestExtension (d) || ! movePointer (d, x, y, pointerSeen))
            return false;

        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
        XFlush (d);
        return true;
    }

    bool KdragOnScreen (int fromX, int fromY, int toX, int toY, int steps, const std::function<bool()>& pointerSeen)
    {
        auto* d = display();
        if (! hasTestExtension (d) || ! movePointer (d, fromX, fromY, pointerSeen))
            return false;

        XTestFakeButtonEvent (d, 1, True, CurrentTime);
        XFlush (d);
        // A step that fails ends the loop, yet the button is still released below; otherwise it
        // would stay down on the display for whatever runs next.
        bool arrived = true;
        for (int step = 1; step <= steps && arrived; ++step)
        {
            // Multiplied before dividing, so the last step hits the target exactly: from 100 to
            // 200 in 4 steps gives 125, 150, 175 and 200. The caller's condition applies to the
            // start point only, hence the empty function.
            arrived = movePointer (d, fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps, {});
            handlePosted();
        }
        XTestFakeButtonEvent (d, 1, False, CurrentTime);
        XFlush (d);
        return arrived;
    }

    // The four widths are those the window manager puts around the window. On failure the outputs
    // keep the values the caller gave them.
    bool KgetFrameExtents (void* window, int& left, int& right, int& top, int& bottom)
    {
        auto* d = display();
        if (d == nullptr)
            return false;

        const auto extents = XInternAtom (d, "_NET_FRAME_EXTENTS", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        const bool read = XGetWindowProperty (d, asWindow (window), extents, 0, 4, False, XA_CARDINAL, &type, &format, &count, &remaining, &data)
                              == Success
                          && format == 32 && count == 4;
        if (read)
        {
            // Items of format 32 arrive as longs, which take 8 bytes each on 64-bit Linux; reading
            // them as 32-bit integers would give wrong widths.
            const auto* sizes = reinterpret_cast<const long*> (data);
            left = (int) sizes[0];
            right = (int) sizes[1];
            top = (int) sizes[2];
            bottom = (int) sizes[3];
        }
        if (data != nullptr)
            XFree (data);
        return read;
    }

    // Turns the hints into one line a test can compare. A user position with a minimum of 300 by
    // 200 reads "position chosen by the user, at least 300x200"; parts whose flag is not set are
    // left out.
    juce::String KdescribeSizeHints (void* window)
    {
        auto* d = display();
        if (d == nullptr)
            return "no display";

        XSizeHints hints {};
        long supplied = 0;
        if (XGetWMNormalHints (d, asWindow (window), &hints, &supplied) == 0)
            return "no size hints";

        juce::String text;
        // If both position flags are set, the user's wins.
        text << "position " << ((hints.flags & USPosition) != 0 ? "chosen by the user" : ((hints.flags & PPosition) != 0 ? "chosen by the program" : "not chosen"));
        if ((hints.flags & PMinSize) != 0)
            text << ", at least " << hints.min_width << "x" << hints.min_height;
        if ((hints.flags & PMaxSize) != 0)
            text << ", at most " << hints.max_width << "x" << hints.max_height;
        if ((hints.flags & PWinGravity) != 0)
            text << ", gravity " << hints.win_gravity;
        return text;
    }

    // Null stands for no display as well as for no owner. The result has the same form as the
    // handles the other functions take.
    void* KgetTransientFor (void* window)
    {
        ::Window owner = 0;
        if (display() == nullptr || XGetTransientForHint (display(), asWindow (window), &owner) == 0)
            return nullptr;
        return reinterpret_cast<void*> ((unsigned long) owner);
    }

    bool KisWindowViewable (void* window)
    {
        XWindowAttributes attributes;
        // Viewable is more than mapped: every window above it must be mapped too, so a window
        // inside a hidden frame does not count.
        return display() != nullptr && XGetWindowAttributes (display(), asWindow (window), &attributes) != 0
            && attributes.map_state == IsViewable;
    }

    bool KisStackedAbove (void* window, void* other)
    {
        auto* d = display();
        if (d == nullptr)
            return false;

        // Only children of the same parent have an order among themselves, so both windows are
        // first traced to their frames on the root.
        const auto upper = topLevelOf (d, asWindow (window));
        const auto lower = topLevelOf (d, asWindow (other));
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (upper == 0 || lower == 0 || XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
            return false;

        // The root's children, from the bottom of the stack to the top.
        int upperIndex = -1, lowerIndex = -1;
        // If the root's children are 7, 9 and 4, window 4 has index 2 and window 7 index 0, so 4
        // is above 7. An index left at -1 means that the window was not found, and the answer is
        // false.
        for (unsigned int i = 0; i < count; ++i)
        {
            if (children[i] == upper)
                upperIndex = (int) i;
            if (children[i] == lower)
                lowerIndex = (int) i;
        }
        if (children != nullptr)
            XFree (children);
        return upperIndex >= 0 && lowerIndex >= 0 && upperIndex > lowerIndex;
    }

    bool KhasInputFocus (void* window)
    {
        auto* d = display();
        if (d == nullptr)
            return false;

        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus (d, &focus, &revert);
        // The focus may sit on a window inside the one asked about, so the search climbs from the
        // focused window through its parents.
        for (auto w = focus; w != 0;)
        {
            if (w == asWindow (window))
                return true;
            ::Window root = 0, parent = 0;
            ::Window* children = nullptr;
            unsigned int count = 0;
            if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
                return false;
            if (children != nullptr)
                XFree (children);
            // Setting 0 ends the loop below the root, so the focus being elsewhere gives false.
            w = parent == root ? 0 : parent;
        }
        return false;
    }
}
