#pragma once

#include "ui/widgets/KMouseMoveEventFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class KGUIComponent;

/** One grip of a dial view: the knob, a slider cap, the text-dial level mark, the compact
    dial's drag area, the up and down buttons and the "1x" / "5x" / "10x" buttons. The type,
    fixed at construction, selects the drawing, the cursor and the hit area. The thumb knows
    no values: it draws the proportion its owner hands it and turns presses, drags and releases
    into the owner's KperformThumbAction (action 0 press, 2 drag by a distance, 1 release).
    A drag that starts with a double or triple click is 8 or 16 times slower; the text-dial
    mark is always 8 times slower. Drags after the first go through the process-wide
    mouse-move filter; a release first applies the newest drag still waiting there. With Ctrl held the gesture goes to the owner's editor handling instead.
    The owner is not owned and outlives the thumb. Message thread only. */
class KControlSliderThumb : public KMouseFilterEventListener,
                            public juce::DrawableRectangle
{
public:
    /** The thumb types; 17 is not a type. */
    enum KThumbType : int
    {
        kVerticalSliderCap = 7,
        kHorizontalSliderCap = 8,
        kRoundKnob = 9,
        kTextDialMark = 10,
        kCompactDragArea = 11,
        kUpButton = 12,
        kDownButton = 13,
        kStep1xButton = 14,
        kStep5xButton = 15,
        kStep10xButton = 16,
        kSimpleVerticalSliderCap = 18,
        kSimpleHorizontalSliderCap = 19,
        kSimpleRoundKnob = 20
    };

    /** The thumb actions handed to the owner. */
    static constexpr int kActionPress = 0;
    static constexpr int kActionRelease = 1;
    static constexpr int kActionDrag = 2;

    /** The event kind the thumb posts to the mouse-move filter. */
    static constexpr int kFilterKindThumbDrag = 3;

    static constexpr juce::uint32 kDefaultKnobColour = 0xFF555555;
    static constexpr juce::uint32 kDefaultRailColour = 0xFFFFFFFF;

    /** An invalid type logs and keeps the default cursor; a locked thumb shows the stop cursor. */
    KControlSliderThumb (int thumbType, KGUIComponent* owner, bool locked);

    /** Leaves the mouse-move filter when it is still registered. */
    ~KControlSliderThumb() override;

    static bool KisValidType (int thumbType) noexcept;

    /** Locked: the stop cursor and no drags; unlocked: the type's cursor. */
    void KsetNonControllable (bool locked);
    void KsetThumbSize (int width, int height);
    /** The thumb's rectangle inside its owner; nothing when it is already there. */
    void KsetThumbPosition (int x, int y);
    void KsetThumbColours (juce::Colour knob, juce::Colour rail);
    void KsetHighlighted (bool highlighted);
    /** Stored without a repaint: the owner repaints. */
    void KsetProportion (float proportion) noexcept { this->proportion = proportion; }

    int KgetThumbType() const noexcept { return thumbType; }
    bool KisLocked() const noexcept { return locked; }
    bool KisDragging() const noexcept { return dragging; }
    bool KisHighlighted() const noexcept { return highlighted; }
    int KgetDivisor() const noexcept { return divisor; }
    float KgetProportion() const noexcept { return proportion; }
    int KgetThumbWidth() const noexcept { return thumbWidth; }
    int KgetThumbHeight() const noexcept { return thumbHeight; }
    const juce::Path* KgetArrowPath() const noexcept { return arrowPath.get(); }

    /** The tint drawn over the thumb while a drag of that divisor runs: pink for a normal drag,
        light red for a fine one, stronger red for an extra-fine one. */
    static juce::Colour KgetDragTint (int divisor) noexcept;

    /** The cursor of the type (the normal cursor for an invalid type). */
    static juce::MouseCursor::StandardCursorType KgetTypeCursor (int thumbType) noexcept;

    // --- the mouse-move filter ---
    void KmouseFilterEventCallback (int kind, int a, int b, int c, int d) override;

    // --- framework ---
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    void kapplyTypeCursor();
    void kapplyStopCursor();
    // The kinds of KGUISizableComponent::KforwardMouseEvent a Ctrl-gesture hands on.
    static constexpr int kForwardedRelease = 0;
    static constexpr int kForwardedPress = 1;
    static constexpr int kForwardedDrag = 3;
    /** Hands a press, drag or release of a Ctrl-gesture to the owning view; false for a
        gesture of the thumb's own (a press without Ctrl and what follows it). */
    bool kforwardsCtrlGesture (const juce::MouseEvent& event, int kind);
    void kperformAction (int action, double dx, double dy, int multiplier);
    void kleaveFilter();

    void kpaintSliderCap (juce::Graphics& g, int w, int h, bool vertical) const;
    void kpaintRoundKnob (juce::Graphics& g, int w, int h, bool simple) const;
    void kpaintStepButton (juce::Graphics& g, int w, int h) const;
    void kpaintDragTint (juce::Graphics& g, int w, int h) const;

    const int thumbType;
    KGUIComponent* const owner; // not owned
    bool locked = false;
    int thumbWidth = 0;
    int thumbHeight = 0;
    float proportion = 0.0f;
    bool dragging = false;
    bool ctrlGesture = false; // the gesture began with Ctrl held
    bool firstDrag = false;
    bool highlighted = false;
    bool inFilter = false;
    std::unique_ptr<juce::Path> arrowPath;
    int divisor = 1;
    juce::Colour knobColour { kDefaultKnobColour };
    juce::Colour railColour { kDefaultRailColour };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlSliderThumb)
};
