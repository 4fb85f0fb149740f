/*
 * Draws a small square handle and turns left-button presses, drags and releases on it into
 * KperformThumbAction calls on the owner view, passing the handle's kind and user value along. The
 * handle resizes nothing itself and does not follow the pointer here; it moves when
 * KsetThumbPosition is called.
 */
#include "ui/canvas/KGUIThumb.h"

#include "ui/canvas/KGUIComponent.h"
#include "ui/canvas/KGUISizableComponent.h"

namespace
{
    // Kinds outside this list get the normal cursor, so a new kind works without an entry here.
    juce::MouseCursor thumbCursorForKind (int kind)
    {
        switch (kind)
        {
            case 0:  return juce::MouseCursor::TopLeftCornerResizeCursor;
            case 1:  return juce::MouseCursor::TopRightCornerResizeCursor;
            case 2:  return juce::MouseCursor::BottomLeftCornerResizeCursor;
            case 3:  return juce::MouseCursor::BottomRightCornerResizeCursor;
            case 4:  return juce::MouseCursor::LeftRightResizeCursor;
            case 5:  return juce::MouseCursor::UpDownResizeCursor;
            case 6:  return juce::MouseCursor::UpDownLeftRightResizeCursor;
            case 17: return juce::MouseCursor::PointingHandCursor;
            default: return juce::MouseCursor::NormalCursor;
        }
    }
}

KGUIThumb::KGUIThumb (int thumbKind, juce::Colour fillColour, KGUIComponent* ownerView)
    : kind (thumbKind), owner (ownerView), fill (fillColour)
{
    // The assertion acts in debug builds alone, so the handlers below test the owner again before
    // using it.
    jassert (owner != nullptr);
    setFill (juce::FillType (fill));
    setStrokeThickness (0.0f);
    setRectangle (juce::Parallelogram<float> (area));
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);
    setMouseCursor (thumbCursorForKind (kind));
}

KGUIThumb::~KGUIThumb() = default;

void KGUIThumb::KsetThumbPosition (int x, int y)
{
    const juce::Rectangle<float> moved ((float) x, (float) y, (float) kThumbSize, (float) kThumbSize);
    // An unchanged position returns early and spares the rectangle's path a rebuild. Both sides
    // come from integers, so the exact comparison works for ordinary coordinates.
    if (moved == area)
        return;
    area = moved;
    setRectangle (juce::Parallelogram<float> (area));
}

void KGUIThumb::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown() && ! event.mods.isRightButtonDown() && owner != nullptr)
        owner->KperformThumbAction (kind, 0, 0.0, 0.0, userValue);
}

void KGUIThumb::mouseDrag (const juce::MouseEvent& event)
{
    if (event.mods.isLeftButtonDown() && ! event.mods.isRightButtonDown() && owner != nullptr)
    {
        const auto delta = KGUISizableComponent::KgetRoundedDragDistance (event);
        owner->KperformThumbAction (kind, 2, (double) delta.x, (double) delta.y, userValue);
    }
}

void KGUIThumb::mouseUp (const juce::MouseEvent& event)
{
    // JUCE keeps the released button in the modifiers of a mouse-up, so this test holds although
    // the button is already up.
    if (event.mods.isLeftButtonDown() && ! event.mods.isRightButtonDown() && owner != nullptr)
        owner->KperformThumbAction (kind, 1, 0.0, 0.0, userValue);
}

void KGUIThumb::mouseDoubleClick (const juce::MouseEvent& event)
{
    // The handle lies on its view's corner, where the pointer rests after a drop that snapped
    // the view to the grid: a double-click there is one on the view.
    if (auto* view = dynamic_cast<juce::Component*> (owner))
        view->mouseDoubleClick (event.getEventRelativeTo (view));
}
