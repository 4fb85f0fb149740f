#include "ui/canvas/KGUIDragableComponent.h"

bool gComponentDragActive = false;
juce::Array<KGUIComponent*> gDraggedComponents;

KGUIDragableComponent::KGUIDragableComponent (KComponent* model) : KGUIExpandableComponent (model) {}

KGUIDragableComponent::~KGUIDragableComponent() = default;

void KGUIDragableComponent::mouseDown (const juce::MouseEvent& event)
{
    if (selected && (! kisLive() || event.mods.isRightButtonDown()))
        ksizableMouseDown (event);
    else if (kisLive() && ! event.mods.isCtrlDown())
    {
        const juce::Component::SafePointer<KGUIDragableComponent> self (this);
        KliveMouseDown (event);
        if (self != nullptr)
            kcallListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangedHandler(); });
    }
    else
        ksizableMouseDown (event);
}

void KGUIDragableComponent::mouseDrag (const juce::MouseEvent& event)
{
    if (kisLive() && ! event.mods.isCtrlDown())
        KliveMouseDrag (event);
    else if (kisEdit())
        ksizableMouseDrag (event);
    else
        KstartComponentDrag (this);
}

void KGUIDragableComponent::mouseUp (const juce::MouseEvent& event)
{
    gComponentDragActive = false;

    if (selected && kisLive() && event.mods.isRightButtonDown())
        ksizableMouseDown (event);
    else if (kisLive() && ! event.mods.isCtrlDown())
        KliveMouseUp (event);
    else if (event.mods.isLeftButtonDown())
        kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragEndRequestHandler(); });
}

void KGUIDragableComponent::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (kisLive() && ! event.mods.isCtrlDown())
        KliveMouseDoubleClick (event);
    else
        kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentDoubleClickRequestHandler (this); });
}

void KGUIDragableComponent::KforwardMouseEvent (int kind, const juce::MouseEvent& event)
{
    switch (kind)
    {
        case 0:
            gComponentDragActive = false;
            if (event.mods.isLeftButtonDown())
                kcallListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragEndRequestHandler(); });
            break;
        case 1:
            ksizableMouseDown (event);
            break;
        case 2:
            if (! kisEdit())
                kcallListeners ([this] (KGUIComponentListener& l) { l.KguiComponentDoubleClickRequestHandler (this); });
            else
                KeditDoubleClick (event);
            break;
        case 3:
            if (kisEdit())
                ksizableMouseDrag (event);
            else
                KstartComponentDrag (this);
            break;
        default:
            break;
    }
}

void KGUIDragableComponent::KliveMouseDown (const juce::MouseEvent&) {}
void KGUIDragableComponent::KliveMouseUp (const juce::MouseEvent&) {}
void KGUIDragableComponent::KliveMouseDoubleClick (const juce::MouseEvent&) {}
void KGUIDragableComponent::KliveMouseDrag (const juce::MouseEvent&) {}
void KGUIDragableComponent::KeditDoubleClick (const juce::MouseEvent&) {}

juce::DragAndDropContainer& KGUIDragableComponent::KgetDragContainerFor (KGUIDragableComponent& view)
{
    juce::DragAndDropContainer* outermost = &view;
    for (auto* found = juce::DragAndDropContainer::findParentDragContainerFor (&view); found != nullptr;
         found = juce::DragAndDropContainer::findParentDragContainerFor (dynamic_cast<juce::Component*> (found)))
        outermost = found;
    return *outermost;
}

void KGUIDragableComponent::KstartComponentDrag (KGUIDragableComponent* view)
{
    if (view == nullptr || gComponentDragActive)
        return;

    gComponentDragActive = true;
    gDraggedComponents.clearQuick();
    gDraggedComponents.add (view);
    juce::Component::beginDragAutoRepeat (50);
    const KDragAndDropData::Ptr data (new KDragAndDropData (KDragAndDropData::kDragKindComponents, &gDraggedComponents));
    // A control is dragged off its panel onto a page beside it: a drag held inside the view,
    // or inside the panel's display, would look for targets only there. The outermost
    // container holds both, and the drag runs over the application's own windows, where a
    // panel may be a window of its own (never outside them: no external drag is offered).
    // The framework draws a picture of the source when it is given none; a transparent pixel
    // keeps the drag without one.
    KgetDragContainerFor (*view).startDragging (juce::var (data.get()), view,
                                                juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true), 1.0), true);
}
