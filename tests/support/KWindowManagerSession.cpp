// The framework's core only: Xlib's macros clash with its window headers.
#include "tests/support/KWindowManagerSession.h"

#include "tests/support/KNetTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

namespace KTest
{
    namespace
    {
        constexpr int kStartTimeoutMs = 30000;
        constexpr int kExitTimeoutMs = 10000;

        /** A connection of the helper's own, kept for the life of the process: a bare server
            resets when its last client leaves. */
        ::Display* display()
        {
            static ::Display* shared = std::getenv ("DISPLAY") != nullptr ? XOpenDisplay (nullptr) : nullptr;
            return shared;
        }

        ::Window asWindow (void* handle)
        {
            return (::Window) reinterpret_cast<unsigned long> (handle);
        }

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
            for (;;)
            {
                ::Window root = 0, parent = 0;
                ::Window* children = nullptr;
                unsigned int count = 0;
                if (XQueryTree (d, window, &root, &parent, &children, &count) == 0)
                    return 0;
                if (children != nullptr)
                    XFree (children);
                if (parent == root || parent == 0)
                    return window;
                window = parent;
            }
        }
    }

    juce::StringArray KWindowManagerSession::openboxCommand (const juce::String& option) const
    {
        // Its log and cache go to a folder of its own, not to the home of whoever runs the tests.
        const auto script = "for fd in /proc/$$/fd/*; do n=${fd##*/}; [ \"$n\" -gt 2 ] && eval \"exec $n>&-\"; done; "
                            "exec env HOME='" + home.getFullPathName() + "' XDG_CACHE_HOME='" + home.getFullPathName() + "' '"
                            + findProgram ("openbox").getFullPathName() + "' " + option;
        return { "/bin/bash", "-c", script };
    }

    KWindowManagerSession::KWindowManagerSession (bool mayStart)
    {
        if (display() == nullptr)
        {
            problem = "no display";
            return;
        }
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
        if (! started->start (openboxCommand ("--sm-disable"), 0))
        {
            started.reset();
            problem = "openbox did not start";
            return;
        }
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
        if (exit.start (openboxCommand ("--exit"), 0))
            exit.waitForProcessToFinish (kExitTimeoutMs);
        if (! started->waitForProcessToFinish (kExitTimeoutMs))
            started->kill();
        home.deleteRecursively();
        // Its last requests reach the framework's windows before the next test.
        KpumpMessagesUntil ([] { return false; }, 100);
    }

    bool KWindowManagerSession::KrunTestsUnderIt (const juce::String& filter, juce::String& output) const
    {
        constexpr int kChildTimeoutMs = 240000;
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
        juce::ChildProcess child;
        if (! problem.isEmpty() || ! child.start (juce::StringArray { self.getFullPathName(), "--gtest_filter=" + filter }))
            return false;

        output = child.readAllProcessOutput();
        if (! child.waitForProcessToFinish (kChildTimeoutMs))
        {
            child.kill();
            return false;
        }
        return child.getExitCode() == 0 && output.contains ("[  PASSED  ]") && ! output.contains ("[  SKIPPED ]");
    }

    bool KWindowManagerSession::kisManaged() const
    {
        auto* d = display();
        const auto check = XInternAtom (d, "_NET_SUPPORTING_WM_CHECK", True);
        if (check == None)
            return false;

        ::Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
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
        return display() != nullptr && XGetWindowAttributes (display(), asWindow (window), &attributes) != 0
            && attributes.map_state == IsViewable;
    }

    bool KisStackedAbove (void* window, void* other)
    {
        auto* d = display();
        if (d == nullptr)
            return false;

        const auto upper = topLevelOf (d, asWindow (window));
        const auto lower = topLevelOf (d, asWindow (other));
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (upper == 0 || lower == 0 || XQueryTree (d, DefaultRootWindow (d), &root, &parent, &children, &count) == 0)
            return false;

        // The root's children, from the bottom of the stack to the top.
        int upperIndex = -1, lowerIndex = -1;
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
            w = parent == root ? 0 : parent;
        }
        return false;
    }
}
