#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class KGUIControlComponent;

/** A cover laid over a control view: the white blocking cover of a live control that may not
    be operated (type 0, swallows the mouse), the orange selection tint (type 1) and the
    transparent edit cover of edit mode (type 2), which takes the mouse for selecting and
    dragging and receives controls dropped onto the view (drawn green while a drop the owner
    accepts is over it). The owner view is not owned and outlives its covers. Message thread. */
class KControlSelectThumb : public juce::DrawableRectangle,
                            public juce::DragAndDropTarget
{
public:
    static constexpr int kBlocking = 0;
    static constexpr int kSelection = 1;
    static constexpr int kEdit = 2;

    KControlSelectThumb (int thumbType, KGUIControlComponent* owner);
    ~KControlSelectThumb() override;

    /** The cover's size; it lies at the owner's origin. Refreshed only when it changed. */
    void KsetThumbSize (int width, int height);

    int KgetThumbType() const noexcept { return thumbType; }
    bool KisDropHighlighted() const noexcept { return dropHighlight; }

    /** The fill of a cover type (highlighted: a drop is over the edit cover). */
    static juce::Colour KgetFillColour (int thumbType, bool highlighted) noexcept;

    // --- drops ---
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // --- framework ---
    void paint (juce::Graphics& g) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

private:
    void kforward (int kind, const juce::MouseEvent& event);

    const int thumbType;
    KGUIControlComponent* const owner; // not owned
    int thumbWidth = 0;
    int thumbHeight = 0;
    bool dropHighlight = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlSelectThumb)
};
