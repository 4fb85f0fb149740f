#pragma once

#include "ui/canvas/KDragAndDropData.h"
#include "ui/canvas/KGUIExpandableComponent.h"

/** The base of the control-page item views: in edit mode (display mode 0) a sizable view; in
    live mode (1) it hands its mouse to the live hooks its subclasses fill in; with Ctrl in live
    mode, or in any other mode, a drag starts a drag-and-drop of the view. Message thread. */
class KGUIDragableComponent : public KGUIExpandableComponent,
                              public juce::DragAndDropContainer
{
public:
    explicit KGUIDragableComponent (KComponent* model);
    ~KGUIDragableComponent() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    /** Kind 0 up, 1 down, 2 double click, 3 drag, passed on by a child of the view. */
    void KforwardMouseEvent (int kind, const juce::MouseEvent& event) override;

    virtual void KliveMouseDown (const juce::MouseEvent& event);
    virtual void KliveMouseUp (const juce::MouseEvent& event);
    virtual void KliveMouseDoubleClick (const juce::MouseEvent& event);
    virtual void KliveMouseDrag (const juce::MouseEvent& event);
    virtual void KeditDoubleClick (const juce::MouseEvent& event);

    /** Starts a drag-and-drop of the view (kind 7, gDraggedComponents holding just the view,
        no picture) unless one is already under way in this gesture. It runs in the view's
        outermost drag container, over every window of the application. */
    static void KstartComponentDrag (KGUIDragableComponent* view);

    /** The outermost drag-and-drop container among the view's parents (the console in the
        main window), or the view itself when it has none. */
    static juce::DragAndDropContainer& KgetDragContainerFor (KGUIDragableComponent& view);

private:
    bool kisLive() const noexcept { return displayMode == 1; }
    bool kisEdit() const noexcept { return displayMode == 0; }

    JUCE_DECLARE_NON_COPYABLE (KGUIDragableComponent)
};
