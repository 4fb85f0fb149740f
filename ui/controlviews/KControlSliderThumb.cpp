/*
 * Draws the grips of a value control and turns mouse gestures on them into press, drag and release
 * actions for the owner, which does the actual value change. A press joins the shared mouse move
 * filter, the first drag goes straight to the owner, later ones pass through the filter and come
 * back by callback, and the release applies the last pending move before it reports the end.
 * Gestures begun with Ctrl go to the owner as editor events instead. The drag divisor set by the
 * press scales each distance and picks the tint painted over the grip.
 */
#include "ui/controlviews/KControlSliderThumb.h"

#include "foundation/KLogger.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KGUISizableComponent.h"
#include "ui/controlviews/KControlThumbMath.h"

#include <cmath>

namespace
{
    const juce::Colour thumbDarkGrey (0xFF555555);
    const juce::Colour thumbSlate (0xFF2F4F4F);
    const juce::Colour thumbGreen (0xFF008000);

    // A divisor of 1 is a normal drag, 2 to 8 a fine one, and anything above gets the strongest
    // tint.
    constexpr int normalDragDivisor = 1;
    constexpr int fineDragLimit = 8;
    // Sent as the multiplier of a press while Shift is held; without Shift it is 1.
    constexpr int shiftMultiplier = 100;
    constexpr float indicatorSize = 8.0f;

    juce::ColourGradient kshadingGradient (int w, int h)
    {
        // The last argument makes the gradient radial: slate at the top left corner, black at the
        // distance of the opposite corner.
        return juce::ColourGradient (thumbSlate, 0.0f, 0.0f, juce::Colours::black, (float) w, (float) h, true);
    }
}

KControlSliderThumb::KControlSliderThumb (int type, KGUIComponent* ownerView, bool isLocked)
    : thumbType (type), owner (ownerView), locked (isLocked)
{
    // A drawable by default ignores the mouse and paints without clipping. A grip needs the
    // opposite of both.
    setInterceptsMouseClicks (true, true);
    setPaintingIsUnclipped (false);

    if (KisValidType (thumbType))
    {
        kapplyTypeCursor();
        // Only the arrow buttons get a path; KsetThumbSize and paint take a null path to mean that
        // there is no arrow to handle.
        if (thumbType == kUpButton || thumbType == kDownButton)
            arrowPath = std::make_unique<juce::Path>();
    }
    else
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlSliderThumb->KControlSliderThumb: Invalid thumb type!");

    // Comes after the type's cursor so that the stop cursor replaces it.
    if (locked)
        kapplyStopCursor();
}

KControlSliderThumb::~KControlSliderThumb()
{
    // A thumb deleted in mid-drag is still registered with the filter, which would otherwise call
    // a dead object.
    kleaveFilter();
}

bool KControlSliderThumb::KisValidType (int type) noexcept
{
    // The types form one range from the vertical cap to the simple round knob, with 17 as a gap
    // that is not valid.
    return type >= kVerticalSliderCap && type <= kSimpleRoundKnob && type != 17;
}

juce::MouseCursor::StandardCursorType KControlSliderThumb::KgetTypeCursor (int type) noexcept
{
    switch (type)
    {
        case kVerticalSliderCap:
        case kRoundKnob:
        case kTextDialMark:
        case kSimpleVerticalSliderCap:
        case kSimpleRoundKnob:
            return juce::MouseCursor::UpDownResizeCursor;
        case kHorizontalSliderCap:
        case kCompactDragArea:
        case kSimpleHorizontalSliderCap:
            return juce::MouseCursor::LeftRightResizeCursor;
        case kUpButton:
        case kDownButton:
        case kStep1xButton:
        case kStep5xButton:
        case kStep10xButton:
            return juce::MouseCursor::PointingHandCursor;
        default:
            return juce::MouseCursor::NormalCursor;
    }
}

void KControlSliderThumb::kapplyTypeCursor()
{
    setMouseCursor (KgetTypeCursor (thumbType));
    // The knobs and the drag area change with every value; the rest keep their picture.
    const bool cached = thumbType != kRoundKnob && thumbType != kTextDialMark && thumbType != kCompactDragArea
                        && thumbType != kSimpleRoundKnob;
    // A cached picture is redrawn only after a repaint, so any change to the look of a buffered
    // grip must call repaint, as the colour and highlight setters do.
    setBufferedToImage (cached);
}

void KControlSliderThumb::kapplyStopCursor()
{
    // Without the shared stop cursor the pointer is hidden over the grip.
    setMouseCursor (gStopCursor != nullptr ? *gStopCursor : juce::MouseCursor (juce::MouseCursor::NoCursor));
}

void KControlSliderThumb::KsetNonControllable (bool isLocked)
{
    locked = isLocked;
    if (locked)
        kapplyStopCursor();
    else if (KisValidType (thumbType))
        kapplyTypeCursor();
    else
        KUtility::KwriteLogText (K_LOG_ERROR, "KControlSliderThumb->KsetNonControllable: Invalid thumb type!");
}

// Call this before KsetThumbPosition, which builds the bounds from the size stored here. The size
// alone moves or resizes nothing on screen.
void KControlSliderThumb::KsetThumbSize (int width, int height)
{
    thumbWidth = width;
    thumbHeight = height;

    if (arrowPath == nullptr)
        return;

    const auto w = (float) width;
    const auto h = (float) height;
    // Integer division puts the arrow's tip on a whole pixel. For an up button of 21 by 30 the
    // corners are (5, 25), (10, 5) and (16, 25), which leaves a margin of 5.
    const auto half = (float) (width / 2);
    arrowPath->clear();
    if (thumbType == kUpButton)
        arrowPath->addTriangle (5.0f, h - 5.0f, half, 5.0f, w - 5.0f, h - 5.0f);
    else
        arrowPath->addTriangle (5.0f, 5.0f, w - 5.0f, 5.0f, half, h - 5.0f);
}

void KControlSliderThumb::KsetThumbPosition (int x, int y)
{
    const juce::Rectangle<float> area ((float) x, (float) y, (float) thumbWidth, (float) thumbHeight);
    // Nothing is done when both the shape and the bounds already match. Otherwise the bounds are
    // set last, because setRectangle derives its own.
    if (getRectangle() == juce::Parallelogram<float> (area) && getBounds() == area.toNearestInt())
        return;
    setRectangle (juce::Parallelogram<float> (area));
    setBounds (area.toNearestInt());
}

void KControlSliderThumb::KsetThumbColours (juce::Colour knob, juce::Colour rail)
{
    knobColour = knob;
    railColour = rail;
    repaint();
}

void KControlSliderThumb::KsetHighlighted (bool isHighlighted)
{
    highlighted = isHighlighted;
    repaint();
}

// Divisor 1 gives pink at 40 percent, 2 to 8 red at 30 percent, and larger ones red at 50 percent.
juce::Colour KControlSliderThumb::KgetDragTint (int dragDivisor) noexcept
{
    if (dragDivisor <= normalDragDivisor)
        return juce::Colour (0xFFFFC0CB).withAlpha (0.4f);
    if (dragDivisor <= fineDragLimit)
        return juce::Colour (0xFFFF0000).withAlpha (0.3f);
    return juce::Colour (0xFFFF0000).withAlpha (0.5f);
}

//==============================================================================
bool KControlSliderThumb::kforwardsCtrlGesture (const juce::MouseEvent& event, int kind)
{
    // A gesture is what its press made it, wherever the user lets go of Ctrl or presses it.
    if (kind == kForwardedPress)
        ctrlGesture = event.mods.isCtrlDown();
    // Copied before the release clears the flag, so that the release itself is still forwarded and
    // the owner sees the gesture end.
    const bool forwarded = ctrlGesture;
    if (kind == kForwardedRelease)
        ctrlGesture = false;
    if (! forwarded)
        return false;
    auto* sizable = dynamic_cast<KGUISizableComponent*> (owner);
    // An owner that is not a sizable component cannot take the gesture, so false lets the caller
    // treat it as an ordinary one.
    if (sizable == nullptr)
        return false;
    // Ctrl-gestures select and move the control in the editor instead of changing its value.
    sizable->KforwardMouseEvent (kind, event.getEventRelativeTo (sizable));
    return true;
}

void KControlSliderThumb::kperformAction (int action, double dx, double dy, int multiplier)
{
    if (owner != nullptr)
        owner->KperformThumbAction (thumbType, action, dx, dy, multiplier);
}

void KControlSliderThumb::kleaveFilter()
{
    // The flag makes repeated calls harmless: release and destructor may both come here. The
    // filter is looked up without creating it, as there is nothing to leave if it does not exist.
    if (! inFilter)
        return;
    inFilter = false;
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
        filter->KremoveListener (this);
}

void KControlSliderThumb::mouseDown (const juce::MouseEvent& event)
{
    // The click count of the press chooses the divisor for the whole gesture; the release puts it
    // back to 1.
    if (! locked)
        divisor = KControlThumbMath::KgetDragDivisor (thumbType, event.getNumberOfClicks());

    if (owner == nullptr)
        return;
    // Tested before the lock, so a locked control can still be selected and moved in the editor.
    if (kforwardsCtrlGesture (event, kForwardedPress))
        return;
    if (locked || ! event.mods.isLeftButtonDown())
        return;

    // The thumb listens only from press to release. The flags are set before the owner hears of
    // the press, so the gesture is complete if that call leads back here.
    KMouseMoveEventFilter::KgetInstance()->KaddListener (this);
    inFilter = true;
    dragging = true;
    firstDrag = true;
    // The owner may rebuild its grips while it handles the press.
    const juce::Component::SafePointer<KControlSliderThumb> self (this);
    kperformAction (kActionPress, 0.0, 0.0, event.mods.isShiftDown() ? shiftMultiplier : 1);
    if (self != nullptr)
        repaint();
}

void KControlSliderThumb::mouseDrag (const juce::MouseEvent& event)
{
    if (kforwardsCtrlGesture (event, kForwardedDrag))
        return;
    // Requiring the dragging flag drops moves whose press was not accepted here.
    if (locked || ! event.mods.isLeftButtonDown() || ! dragging)
        return;

    const auto distance = KGUISizableComponent::KgetRoundedDragDistance (event);
    // The first move skips the filter so the value reacts at once. Dividing as double keeps
    // fractions: 3 pixels at divisor 8 give 0.375.
    if (firstDrag)
    {
        firstDrag = false;
        kperformAction (kActionDrag, distance.x / (double) divisor, distance.y / (double) divisor, 0);
        return;
    }
    // The raw distance is posted; the callback applies the divisor, so it must not be divided here
    // as well.
    KMouseMoveEventFilter::KgetInstance()->KpostMouseMove (kFilterKindThumbDrag, distance.x, distance.y, 0, 0);
}

void KControlSliderThumb::KmouseFilterEventCallback (int kind, int a, int b, int, int)
{
    // Only a drag of this thumb's own gesture counts: the filter tells every listener.
    if (locked || kind != kFilterKindThumbDrag || ! dragging)
        return;
    kperformAction (kActionDrag, a / (double) divisor, b / (double) divisor, 0);
}

void KControlSliderThumb::mouseUp (const juce::MouseEvent& event)
{
    if (kforwardsCtrlGesture (event, kForwardedRelease))
    {
        // A forwarded gesture also set the divisor in mouseDown, so it is reset on this path too.
        divisor = normalDragDivisor;
        return;
    }
    // A release event still carries the button that was released.
    if (locked || ! event.mods.isLeftButtonDown())
        return;

    KMouseMoveEventFilter::KPendingEvent lastMove;
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
    {
        // The pending move is copied before the cancel discards it. Cancelling and leaving the
        // filter then ensure that no queued move arrives after the release.
        lastMove = filter->KgetPendingEvent();
        filter->KcancelMouseMove();
    }
    kleaveFilter();

    // A release within the filter's 40 ms would otherwise drop the newest move, leaving the
    // value short of where the mouse was let go: it is applied now, before the release.
    const juce::Component::SafePointer<KControlSliderThumb> self (this);
    if (lastMove.pending)
    {
        // The callback ignores moves unless dragging is set and divides by the divisor, so both
        // are reset only after this call.
        KmouseFilterEventCallback (lastMove.kind, lastMove.values[0], lastMove.values[1], 0, 0);
        if (self == nullptr)
            return;
    }

    dragging = false;
    divisor = normalDragDivisor;
    // The owner may delete the thumb here as well, so the state is reset beforehand and only the
    // checked repaint follows.
    kperformAction (kActionRelease, 0.0, 0.0, 0);
    if (self != nullptr)
        repaint();
}

bool KControlSliderThumb::hitTest (int x, int y)
{
    if (thumbType != kRoundKnob && thumbType != kSimpleRoundKnob)
        return true;
    // The knobs react only inside their circle. At 40 by 40 the radius is 20: the corner (0, 0) is
    // about 28.3 from the centre and misses, and a point at exactly 20 misses too.
    const auto radius = (double) (thumbWidth / 2);
    const auto dx = (double) x - (double) (thumbWidth / 2);
    const auto dy = (double) y - (double) (thumbHeight / 2);
    return std::sqrt (dx * dx + dy * dy) < radius;
}

//==============================================================================
void KControlSliderThumb::paint (juce::Graphics& g)
{
    const int w = thumbWidth;
    const int h = thumbHeight;

    switch (thumbType)
    {
        case kVerticalSliderCap:
            kpaintSliderCap (g, w, h, true);
            break;
        case kHorizontalSliderCap:
            if (h <= 0)
                return;
            kpaintSliderCap (g, w, h, false);
            break;
        case kRoundKnob:
            kpaintRoundKnob (g, w, h, false);
            break;
        case kSimpleRoundKnob:
            kpaintRoundKnob (g, w, h, true);
            break;
        case kTextDialMark:
            g.setColour (thumbGreen);
            // The mark is 2 pixels high and travels over h - 2, so it stays inside at both ends.
            // With h 102 and proportion 0.25 it lies at y 75; proportion 1 puts it at the top.
            g.fillRect (0, (int) ((1.0f - proportion) * (float) (h - 2)), juce::jmax (w, 1), 2);
            break;
        // The area has no picture of its own; it shows only the tint below during a drag.
        case kCompactDragArea:
            break;
        case kUpButton:
        case kDownButton:
            if (arrowPath != nullptr)
            {
                g.setColour (thumbSlate);
                g.fillPath (*arrowPath);
            }
            break;
        case kStep1xButton:
        case kStep5xButton:
        case kStep10xButton:
            kpaintStepButton (g, w, h);
            break;
        case kSimpleVerticalSliderCap:
        case kSimpleHorizontalSliderCap:
        {
            const auto cap = juce::Rectangle<float> (0.0f, 0.0f, (float) juce::jmax (w, 3), (float) juce::jmax (h, 3));
            g.setColour (knobColour);
            g.fillRoundedRectangle (cap, 6.0f);
            g.setColour (railColour);
            g.drawRoundedRectangle (cap.reduced (1.0f).withPosition (1.0f, 1.0f), 6.0f, 1.0f);
            break;
        }
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KControlSliderThumb->paint: Invalid thumb type!");
            return;
    }

    // Painted last so that the tint lies over the grip. An invalid type has returned before this
    // point.
    if (dragging)
        kpaintDragTint (g, w, h);
}

void KControlSliderThumb::kpaintSliderCap (juce::Graphics& g, int w, int h, bool vertical) const
{
    // The minimum sizes keep the fills below positive: 14 less 13 leaves a white bar of length 1,
    // and 4 less 3 a face 1 pixel thick.
    const int wide = vertical ? juce::jmax (w, 14) : juce::jmax (w, 4);
    const int high = vertical ? juce::jmax (h, 4) : juce::jmax (h, 14);
    const auto fw = (float) wide;
    const auto fh = (float) high;

    g.setColour (thumbDarkGrey);
    g.fillRoundedRectangle (0.0f, 0.0f, 4.0f, fh, 5.0f);
    g.fillRoundedRectangle (0.0f, 0.0f, fw, 4.0f, 5.0f);
    g.fillRoundedRectangle ((float) (w - 1), 0.0f, 1.0f, fh, 5.0f);
    g.fillRoundedRectangle (0.0f, (float) (h - 1), fw, 1.0f, 5.0f);

    g.setGradientFill (kshadingGradient (wide, high));
    g.fillRoundedRectangle (2.0f, 2.0f, fw - 3.0f, fh - 3.0f, 2.0f);

    g.setColour (juce::Colours::white);
    if (vertical)
        g.fillRoundedRectangle (7.0f, (float) ((h - 3) / 2), fw - 13.0f, 4.0f, 2.0f);
    else if (h > 13)
        g.fillRoundedRectangle ((float) ((w - 3) / 2), 7.0f, 4.0f, fh - 13.0f, 2.0f);
}

void KControlSliderThumb::kpaintRoundKnob (juce::Graphics& g, int w, int h, bool simple) const
{
    // At least 17, because the inner disc is inset by 8 on each side and would otherwise vanish.
    const auto fw = (float) juce::jmax (w, 17);
    const auto fh = (float) juce::jmax (h, 17);

    g.setColour (simple ? railColour : thumbDarkGrey);
    g.fillEllipse (2.0f, 2.0f, fw - 4.0f, fh - 4.0f);
    if (simple)
        g.setColour (knobColour);
    else
        g.setGradientFill (kshadingGradient ((int) fw, (int) fh));
    g.fillEllipse (8.0f, 8.0f, fw - 16.0f, fh - 16.0f);

    // Proportion 1 at the lower left (225 degrees), 0 at the lower right (-45 degrees).
    const float angle = proportion * 1.5f * juce::MathConstants<float>::pi - juce::MathConstants<float>::pi / 4.0f;
    // Leaves room for the 8 pixel mark at the far edge. With w 48 the radius is 20: proportion 1
    // puts the mark at (5, 34) and proportion 0 at (34, 34). Sine is subtracted because y grows
    // downwards.
    const int radius = (w - 8) / 2;
    const auto markX = (float) (int) ((1.0f + std::cos (angle)) * (float) radius);
    const auto markY = (float) (int) ((1.0f - std::sin (angle)) * (float) radius);
    g.setColour (thumbGreen);
    g.fillEllipse (markX, markY, indicatorSize, indicatorSize);
}

void KControlSliderThumb::kpaintStepButton (juce::Graphics& g, int w, int h) const
{
    const juce::Rectangle<int> face (0, 0, juce::jmax (w, 1), juce::jmax (h, 1));
    g.setColour (highlighted ? thumbSlate : juce::Colours::black);
    g.fillRoundedRectangle (face.toFloat(), 2.0f);

    const char* text = thumbType == kStep1xButton ? "1x" : (thumbType == kStep5xButton ? "5x" : "10x");
    g.setColour (juce::Colours::white);
    // The text follows the button's height with 3 pixels to spare, and the font height never falls
    // below 1.
    g.setFont ((float) juce::jmax (1, h - 3));
    g.drawText (text, face, juce::Justification::centred, true);
}

void KControlSliderThumb::kpaintDragTint (juce::Graphics& g, int w, int h) const
{
    g.setColour (KgetDragTint (divisor));
    // The tint follows the grip's outline. In the compact area it doubles as a level bar from the
    // left: width 120 at proportion 0.25 fills 30 pixels.
    if (thumbType == kRoundKnob || thumbType == kSimpleRoundKnob)
        g.fillEllipse (0.0f, 0.0f, (float) w, (float) h);
    else if (thumbType == kCompactDragArea)
        g.fillRect (0, 0, (int) ((float) w * proportion), h);
    else
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 2.0f);
}
