#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An outline rectangle bound to no model: the rubber band of a region selection and the
    outlines that stand in for views while a selection is dragged. Message thread. */
class KGUIRectangle : public juce::DrawableRectangle
{
public:
    /** Transparent fill, red outline 2 pixels thick. */
    KGUIRectangle();
    ~KGUIRectangle() override;

    void KsetRectangleBounds (int x, int y, int width, int height);
    /** The saved start plus the deltas, not clamped (a width may become negative). */
    void KmoveFromStart (int dx, int dy, int dw, int dh);
    void KsaveStart();
    void KclearStart();
    void KsetStroke (juce::Colour colour, float thickness);

    juce::Rectangle<int> KgetRectangle() const noexcept { return current; }
    juce::Rectangle<int> KgetStart() const noexcept { return start; }

private:
    juce::Rectangle<int> current, start;
    juce::Colour stroke { 0xFFFF0000 };

    JUCE_DECLARE_NON_COPYABLE (KGUIRectangle)
};
