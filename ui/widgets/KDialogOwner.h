#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Which window a dialog belongs to. Under a window manager a new top-level window that is
    tied to no other may open behind the window the user works in; a modal dialog hidden there
    leaves the console looking frozen. Every window of the console that opens on its own
    (dialog windows, message boxes, file choosers) is tied to its owner before it is shown, and
    the window manager then keeps it in front of that owner. Message thread. */
namespace KUtility
{
    /** The console's main window, which the dialogs stay in front of when no other dialog is
        open; not owned, forgotten when it is deleted; null forgets it. The main window
        registers itself. */
    void KsetMainWindow (juce::Component* window);
    juce::Component* KgetMainWindow();

    /** The window a new dialog belongs to: the front-most modal window that is showing (a box
        opened from a dialog stays with that dialog), else the main window when it shows; null
        when there is neither. */
    juce::Component* KgetDialogOwner (const juce::Component& dialog);

    /** Ties a dialog's top-level window to its owner (KgetDialogOwner) and places it centred
        on that owner (on the main display's work area without one), inside the work area of
        the owner's display, where the window manager then keeps it: every dialog and box
        opens over the window it belongs to, the first time and every time after. Call once
        the window is on the desktop and as the last step before it is shown, as a window
        manager reads the tie and the place when the window appears. False, placing it all
        the same, without an owner or a native window. */
    bool KtieDialogToOwner (juce::Component& dialog);

    /** Where KtieDialogToOwner places a window of the size (its content, without a frame)
        whose owner's content lies at ownerBounds, on a display whose work area is workArea:
        centred on the owner, moved and at last shrunk to lie inside the work area, with
        frameRoom kept free round it for the frame of a window with a native title bar. */
    juce::Rectangle<int> KgetDialogPlace (juce::Rectangle<int> size, juce::Rectangle<int> ownerBounds, juce::Rectangle<int> workArea,
                                          juce::BorderSize<int> frameRoom);
}
