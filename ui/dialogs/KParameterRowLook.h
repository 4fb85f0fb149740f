#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The look of the caption labels and value editors of the parameter dialogs (generic
    control detail, device IP mapping). */
namespace KParameterRowLook
{
    /** 15-point, right-aligned, in the caption colour, taking no mouse clicks. */
    void KstyleLabel (juce::Label& label);

    /** 15-point black text on the editable field colour. */
    void KstyleEditor (juce::TextEditor& editor);

    /** A framed section with its title in the top left corner, 50 pixels in from both sides. */
    void KdrawSection (juce::Graphics& g, int width, int top, int height, const juce::String& title, int titleWidth);
}
