#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What a person does to a window, synthesized for the window suites: presses, drags and keys
    go in through the window's native peer, as the display's events do, so hit-testing, modal
    blocking, focus and key traversal behave as for a real user. The component must be showing
    on the desktop (see KOnDesktop). Message thread. */
namespace KTest
{
    /** Shows a component on the desktop for the lifetime of this object, at (x, y) with its
        present size, and takes it off again, so that no desktop component outlives a test. */
    class KOnDesktop
    {
    public:
        explicit KOnDesktop (juce::Component& component, int x = 40, int y = 40);
        ~KOnDesktop();

    private:
        juce::Component& shown;
        JUCE_DECLARE_NON_COPYABLE (KOnDesktop)
    };

    /** Moves the mouse to the point (in the component's coordinates) with no button held. */
    void KmouseMove (juce::Component& component, juce::Point<int> position);

    /** Presses a mouse button at the point; mods names the button (left by default) and any
        keys held. */
    void KmouseDown (juce::Component& component, juce::Point<int> position,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Moves the mouse with the button held. */
    void KmouseDrag (juce::Component& component, juce::Point<int> position,
                     juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Releases every button at the point; keys in mods stay held for the release. */
    void KmouseUp (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods = {});

    /** Move, press and release at the point. */
    void Kclick (juce::Component& component, juce::Point<int> position,
                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** True once the framework has been told that the pointer lies over the component (or
        one inside it): a press of the display's own goes to the component under the last
        move the framework was told of. */
    bool KisPointerSeenOver (juce::Component& component);

    /** Two clicks at the point that make a double-click however long the machine takes
        between them. */
    void KdoubleClick (juce::Component& component, juce::Point<int> position,
                       juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Press at from, drag through the steps to to, release there. */
    void Kdrag (juce::Component& component, juce::Point<int> from, juce::Point<int> to, int steps = 4,
                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

    /** Turns the mouse wheel over the point by deltaY (positive away from the user), with the
        keys of mods held. */
    void KmouseWheel (juce::Component& component, juce::Point<int> position, float deltaY, juce::ModifierKeys mods = {},
                      bool inertial = false);

    /** A key pressed in the window that holds the component: it goes to the focused component
        and up its parents, and an unused Tab moves the focus, as a typed key does. */
    bool KpressKey (juce::Component& component, const juce::KeyPress& key);

    /** The user double-clicks the label to open its editor, types the text over what it
        holds and presses Enter. False when the editor does not open, take the keyboard focus
        or close again (the editor hears Enter through a posted message). */
    bool KtypeIntoLabel (juce::Label& label, const juce::String& text);

    /** The user closes the window that holds the component (its title-bar close button or the
        window manager's close). */
    void KcloseWindow (juce::Component& component);

    /** Launches the dialog component in its window under the callback ID, with a receiver
        registered, runs the action (which is to end it), waits until the window has gone
        and answers what the receiver heard as "R:<callback ID>=<result>" ("" when nothing;
        "no window" when none opened). */
    juce::String KrunDialogInWindow (juce::Component& dialog, const juce::String& title, int callbackID,
                                     const std::function<void()>& action);

    /** Gives the component the keyboard focus and waits on the message loop until the display
        has granted it; false when it never did. */
    bool KtakeFocus (juce::Component& component, int timeoutMs = 5000);
}
