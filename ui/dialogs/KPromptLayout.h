#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The layout and painting both prompts share. */
namespace KPromptLayout
{
    struct KBoxes
    {
        juce::Rectangle<int> prompt, field, ok, cancel;
    };

    /** w by h with rows of r: the prompt and the field centred, Ok and Cancel along the
        bottom. */
    KBoxes Kcompute (int w, int h, int r);

    /** The shared background and a frame round the full bounds. */
    void Kpaint (juce::Graphics& g, juce::Rectangle<int> bounds);

    /** The prompt label's and buttons' common set-up. */
    void KsetUp (juce::Component& dialog, juce::Label& prompt, int fontHeight, juce::TextButton& ok, juce::TextButton& cancel);
}
