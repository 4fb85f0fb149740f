#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <initializer_list>

/** The shared frame of the tabbed device setup dialogs: the Done button's place, the sizes of
    the scroll windows and of the screens they view, and the outline. */
namespace KSetupDialogFrame
{
    /** Screens narrower than this scroll sideways in their windows. */
    constexpr int kMinScreenWidth = 480;

    /** Lays out Done and sizes every window and screen for a dialog of the size; each screen
        keeps its height. */
    void Klayout (juce::Rectangle<int> dialog, juce::Button& done, std::initializer_list<juce::Component*> windows,
                  std::initializer_list<juce::Component*> screens);

    /** The same for dialogs that keep their windows in a list: each window's viewed
        component is its screen. */
    void KlayoutWindows (juce::Rectangle<int> dialog, juce::Button& done, const juce::Array<juce::Viewport*>& windows);

    /** The one-pixel mid-grey outline around the dialog. */
    void KpaintOutline (juce::Graphics& g, juce::Rectangle<int> dialog);
}
