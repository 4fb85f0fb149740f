/*
 * Derives the frame of a setup dialog from its width and height alone; KlayoutWindows builds on
 * Klayout, pairing each window with the component it views.
 */
#include "ui/setup/KSetupDialogFrame.h"

namespace KSetupDialogFrame
{
    void Klayout (juce::Rectangle<int> dialog, juce::Button& done, std::initializer_list<juce::Component*> windows,
                  std::initializer_list<juce::Component*> screens)
    {
        const auto w = dialog.getWidth();
        const auto h = dialog.getHeight();
        done.setBounds ((w - 4 - 70) / 2, h - 44, 70, 30);
        // The two cases meet without a jump: a width of 504 gives 504 - 24 = 480, the minimum, and
        // 600 gives 576, 20 less than its window.
        const int screenWidth = w - 4 >= 500 ? w - 24 : kMinScreenWidth;
        for (auto* window : windows)
            window->setSize (w - 4, h - 79);
        for (auto* screen : screens)
            screen->setSize (screenWidth, screen->getHeight());
    }

    void KlayoutWindows (juce::Rectangle<int> dialog, juce::Button& done, const juce::Array<juce::Viewport*>& windows)
    {
        // The empty lists place Done even when there is no window, or none that views a screen.
        Klayout (dialog, done, {}, {});
        for (auto* window : windows)
            if (auto* screen = window->getViewedComponent())
                Klayout (dialog, done, { window }, { screen });
    }

    void KpaintOutline (juce::Graphics& g, juce::Rectangle<int> dialog)
    {
        g.setColour (juce::Colour (0xFF808080));
        g.drawRect (dialog.toFloat(), 1.0f);
    }
}
