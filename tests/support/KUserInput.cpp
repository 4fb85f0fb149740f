/*
 * Feeds synthesized mouse, wheel, key and close events into the native peer of the window that
 * holds a component, and runs dialogs the same way. Mouse buttons and moves go through one helper
 * that converts the point to the window's coordinates and sets the framework's process-wide
 * current modifiers around the event. Clicks, double-clicks and drags are built from such single
 * events, in the order move, press, release. Steps whose effect arrives through the message loop,
 * such as focus, a closing editor or a dialog's result, are polled with a timeout.
 */
#include "tests/support/KUserInput.h"

#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "ui/widgets/KAsyncDialog.h"

namespace KTest
{
    namespace
    {
        // The peer belongs to the window, so a nested child gets that of the window around it. The
        // result is dereferenced, which is why the component has to be on the desktop before any
        // input is sent.
        juce::ComponentPeer& peerOf (juce::Component& component)
        {
            auto* peer = component.getPeer();
            jassert (peer != nullptr); // the component must be showing on the desktop
            return *peer;
        }

        void sendMouse (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods,
                        juce::int64 time = juce::Time::currentTimeMillis())
        {
            auto& peer = peerOf (component);
            // The peer expects points relative to its own component. For a child at (10, 20) in
            // the window, the position (5, 5) is sent as (15, 25).
            const auto inPeer = peer.getComponent().getLocalPoint (&component, position.toFloat());

            // The display updates the current modifiers before it hands an event on; some
            // widgets read them rather than the event's.
            juce::ModifierKeys::currentModifiers = mods;
            peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   time);
            // Buttons are dropped after each event but keys stay, so a later KmouseMove still
            // carries a held Shift. A drag therefore has to name its button again in every call.
            juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
        }
    }

    KOnDesktop::KOnDesktop (juce::Component& component, int x, int y)
        : shown (component)
    {
        // The position is set first, as the bounds read below must be those the window will have
        // on the screen.
        shown.setTopLeftPosition (x, y);

        // The display's own pointer is moved off the window before it shows: a window that
        // appears under it gets the display's crossing event, which comes when it comes and,
        // in the middle of a synthesized drag, reaches the window as the button's release at
        // the pointer's place.
        const auto window = shown.getBounds();
        if (window.contains (juce::Desktop::getMousePosition()))
        {
            const auto screen = juce::Desktop::getInstance().getDisplays().getTotalBounds (true);
            // A rectangle's right and bottom edges lie just outside it, hence the 1 taken off: an
            // area of 1920 x 1080 at the origin has its last pixel at (1919, 1079). The first
            // corner outside the window is used; if the window covers all four, the pointer stays
            // where it is.
            for (const auto corner : { screen.getTopLeft(), screen.getBottomRight() - juce::Point<int> (1, 1),
                                       screen.getTopRight() - juce::Point<int> (1, 0), screen.getBottomLeft() - juce::Point<int> (0, 1) })
                if (! window.contains (corner))
                {
                    juce::Desktop::setMousePosition (corner);
                    break;
                }
        }

        shown.addToDesktop (0);
        shown.setVisible (true);
    }

    KOnDesktop::~KOnDesktop()
    {
        shown.removeFromDesktop();
        // The modifiers are global to the process; a key left held here would reach the next
        // test's events.
        juce::ModifierKeys::currentModifiers = {};
    }

    void KmouseMove (juce::Component& component, juce::Point<int> position)
    {
        sendMouse (component, position, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
    }

    void KmouseDown (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
    {
        sendMouse (component, position, mods);
    }

    void KmouseDrag (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
    {
        sendMouse (component, position, mods);
    }

    void KmouseUp (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
    {
        // A release is recognised by the missing button flags: left button plus Shift is sent as
        // Shift alone.
        sendMouse (component, position, mods.withoutMouseButtons());
    }

    void KmouseWheel (juce::Component& component, juce::Point<int> position, float deltaY, juce::ModifierKeys mods, bool inertial)
    {
        auto& peer = peerOf (component);
        const auto inPeer = peer.getComponent().getLocalPoint (&component, position.toFloat());
        juce::MouseWheelDetails wheel;
        wheel.deltaX = 0.0f;
        wheel.deltaY = deltaY;
        wheel.isReversed = false;
        wheel.isSmooth = false;
        wheel.isInertial = inertial;

        juce::ModifierKeys::currentModifiers = mods;
        peer.handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer, juce::Time::currentTimeMillis(), wheel);
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    }

    void Kclick (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
    {
        KmouseMove (component, position);
        KmouseDown (component, position, mods);
        KmouseUp (component, position, mods);
    }

    bool KisPointerSeenOver (juce::Component& component)
    {
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        return under != nullptr && (under == &component || component.isParentOf (under));
    }

    void KdoubleClick (juce::Component& component, juce::Point<int> position, juce::ModifierKeys mods)
    {
        // Both clicks carry the first one's time, so that a slow machine cannot take them apart.
        const auto time = juce::Time::currentTimeMillis();
        KmouseMove (component, position);
        // Press and release go straight to sendMouse because KmouseDown and KmouseUp would each
        // read the clock anew.
        for (int click = 0; click < 2; ++click)
        {
            sendMouse (component, position, mods, time);
            sendMouse (component, position, mods.withoutMouseButtons(), time);
        }
    }

    void Kdrag (juce::Component& component, juce::Point<int> from, juce::Point<int> to, int steps, juce::ModifierKeys mods)
    {
        KmouseMove (component, from);
        KmouseDown (component, from, mods);
        // Positions are whole pixels, multiplied before they are divided: a distance of 10 in 4
        // steps gives 2, 5, 7 and 10, so the last step lands exactly on the end. With 0 steps the
        // release follows the press directly.
        for (int i = 1; i <= steps; ++i)
            KmouseDrag (component, from + (to - from) * i / juce::jmax (1, steps), mods);
        KmouseUp (component, to, mods);
    }

    bool KpressKey (juce::Component& component, const juce::KeyPress& key)
    {
        return peerOf (component).handleKeyPress (key);
    }

    bool KtypeIntoLabel (juce::Label& label, const juce::String& text)
    {
        KdoubleClick (label, label.getLocalBounds().getCentre());
        auto* editor = label.getCurrentTextEditor();
        if (editor == nullptr || ! KtakeFocus (*editor))
            return false;
        // With everything selected, the first typed character replaces the old text instead of
        // adding to it.
        editor->selectAll();
        for (auto c : text)
            KpressKey (*editor, juce::KeyPress (0, juce::ModifierKeys(), c));
        KpressKey (*editor, juce::KeyPress (juce::KeyPress::returnKey));
        return KpumpMessagesUntil ([&label] { return label.getCurrentTextEditor() == nullptr; }, 10000);
    }

    void KcloseWindow (juce::Component& component)
    {
        peerOf (component).handleUserClosingWindow();
    }

    bool KtakeFocus (juce::Component& component, int timeoutMs)
    {
        // The focus is asked for again on each poll until it is granted. Focus on a child does not
        // count, as the false argument excludes children.
        return KpumpMessagesUntil ([&component] {
            if (! component.hasKeyboardFocus (false))
                component.grabKeyboardFocus();
            return component.hasKeyboardFocus (false);
        }, timeoutMs);
    }

    juce::String KrunDialogInWindow (juce::Component& dialog, const juce::String& title, int callbackID,
                                     const std::function<void()>& action)
    {
        juce::StringArray heard;
        KDialogResultRecorder receiver ("R", heard);
        KUtility::KregisterModalDialog (&receiver);
        KUtility::KlaunchAsyncDialog (&dialog, title, false, true, callbackID);
        // The launch does not wait for the dialog, so a window that opened is already modal here.
        // The receiver must be unregistered on this path too, since it is a local object.
        if (juce::Component::getCurrentlyModalComponent() == nullptr)
        {
            KUtility::KunregisterModalDialog (&receiver);
            return "no window";
        }

        action();
        // Waits for all top-level windows to go, not just the dialog's, so no other may be open
        // when this function is called.
        KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; });
        // The result may come after the window has gone. A dialog that reports nothing costs this
        // full second and yields an empty string.
        KpumpMessagesUntil ([&heard] { return ! heard.isEmpty(); }, 1000);
        KUtility::KunregisterModalDialog (&receiver);
        return heard.joinIntoString (",");
    }
}
