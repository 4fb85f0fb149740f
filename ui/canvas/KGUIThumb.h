#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KGUIComponent;

/** The small square handle that resizes a sizable view (and bends a link). It lives among the
    display's children and reports presses, drags and releases of the left button to its
    owner as thumb actions 0, 2 and 1; a double-click goes to its owner as one on the owner.
    Message thread. */
class KGUIThumb : public juce::DrawableRectangle
{
public:
    /** Kinds 0 to 3 are the corners top left, top right, bottom left, bottom right; the kind
        chooses the mouse cursor. */
    KGUIThumb (int kind, juce::Colour fillColour, KGUIComponent* owner);
    ~KGUIThumb() override;

    /** Moves the handle's top-left corner to (x, y) in the parent's coordinates. */
    void KsetThumbPosition (int x, int y);

    int KgetKind() const noexcept { return kind; }
    int KgetUserValue() const noexcept { return userValue; }
    void KsetUserValue (int value) noexcept { userValue = value; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    static constexpr int kThumbSize = 8;

private:
    int kind;
    KGUIComponent* owner;
    juce::Colour fill;
    int userValue = -1;
    juce::Rectangle<float> area { 0.0f, 0.0f, (float) kThumbSize, (float) kThumbSize };

    JUCE_DECLARE_NON_COPYABLE (KGUIThumb)
};
