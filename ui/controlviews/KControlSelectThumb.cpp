/*
 * Paints a flat tint over a control view and passes mouse events and drops on to the owner view.
 * The type fixed at construction decides the behaviour: the blocking cover forwards no mouse
 * events, and only the edit cover takes drops. A drop highlight is switched on while the drag is
 * being queried and off again on exit or after the drop.
 */
#include "ui/controlviews/KControlSelectThumb.h"

#include "ui/canvas/KDragAndDropData.h"
#include "ui/controlviews/KGUIControlComponent.h"

KControlSelectThumb::KControlSelectThumb (int type, KGUIControlComponent* ownerView) : thumbType (type), owner (ownerView)
{
    // A drawable lets the mouse through by default; a cover is there to take it.
    setInterceptsMouseClicks (true, true);
    setMouseCursor (juce::MouseCursor::UpDownLeftRightResizeCursor);
}

KControlSelectThumb::~KControlSelectThumb() = default;

void KControlSelectThumb::KsetThumbSize (int width, int height)
{
    thumbWidth = width;
    thumbHeight = height;
    const juce::Rectangle<float> area (0.0f, 0.0f, (float) width, (float) height);
    // Both the shape and the component bounds must match before the refresh is skipped, since
    // either can change without the other. setRectangle makes the drawable work out bounds of its
    // own, so setBounds follows it to have the last word.
    if (getRectangle() == juce::Parallelogram<float> (area) && getBounds() == area.toNearestInt())
        return;
    setRectangle (juce::Parallelogram<float> (area));
    setBounds (area.toNearestInt());
    repaint();
}

juce::Colour KControlSelectThumb::KgetFillColour (int type, bool highlighted) noexcept
{
    switch (type)
    {
        case kBlocking:
            return juce::Colours::white.withAlpha (0.7f);
        case kSelection:
            return juce::Colour (255, 165, 0).withAlpha (0.3f);
        case kEdit:
            return highlighted ? juce::Colour (0, 128, 0).withAlpha (0.7f) : juce::Colour (0x00000000);
        default:
            return juce::Colour (0x00000000);
    }
}

bool KControlSelectThumb::isInterestedInDragSource (const SourceDetails& details)
{
    if (thumbType != kEdit || owner == nullptr)
        return false;
    const bool accepted = owner->KcanAcceptDrop (KDragAndDropData::KfromDescription (details.description));
    // The query doubles as the start of the highlight, and the flag avoids a repaint when it is
    // asked again.
    if (accepted && ! dropHighlight)
    {
        dropHighlight = true;
        repaint();
    }
    return accepted;
}

void KControlSelectThumb::itemDragExit (const SourceDetails&)
{
    dropHighlight = false;
    repaint();
}

void KControlSelectThumb::itemDropped (const SourceDetails& details)
{
    if (thumbType != kEdit || owner == nullptr)
        return;
    // The owner may delete this cover while it handles the drop, so members are touched afterwards
    // only if the safe pointer still holds.
    const juce::Component::SafePointer<KControlSelectThumb> self (this);
    owner->KhandleThumbDrop (KGUIControlComponent::kThumbDropMerge, KDragAndDropData::KfromDescription (details.description));
    if (self == nullptr)
        return;
    dropHighlight = false;
    repaint();
}

void KControlSelectThumb::paint (juce::Graphics& g)
{
    g.setColour (KgetFillColour (thumbType, dropHighlight));
    g.fillRect (0, 0, thumbWidth, thumbHeight);
}

bool KControlSelectThumb::hitTest (int, int)
{
    // Replaces the drawable's own test against its shape, so the whole area catches the mouse even
    // where the fill is transparent.
    return true;
}

void KControlSelectThumb::kforward (int kind, const juce::MouseEvent& event)
{
    // The blocking cover swallows the mouse: a blocked control takes no input.
    if (thumbType == kBlocking || owner == nullptr)
        return;
    owner->KforwardMouseEvent (kind, event.getEventRelativeTo (owner));
}

// The kind numbers sent to the owner are 1 for press, 3 for drag, 0 for release and 2 for double
// click.
void KControlSelectThumb::mouseDown (const juce::MouseEvent& event) { kforward (1, event); }
void KControlSelectThumb::mouseDrag (const juce::MouseEvent& event) { kforward (3, event); }
void KControlSelectThumb::mouseUp (const juce::MouseEvent& event) { kforward (0, event); }
void KControlSelectThumb::mouseDoubleClick (const juce::MouseEvent& event) { kforward (2, event); }
