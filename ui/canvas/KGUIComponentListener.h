#pragma once

#include <juce_core/juce_core.h>

class KGUIComponent;
class KBaseObject;

/** What a canvas view asks of the display that shows it. A view never changes the selection
    or the model's structure itself: it sends one of these requests and the display (or its
    editor) decides. The operations keep their fixed order; every one of them is called on
    the message thread, the most recently registered display first. */
class KGUIComponentListener
{
public:
    virtual ~KGUIComponentListener() = default;

    virtual void KguiSelectOnAddRequestHandler (bool selectOnAdd) = 0;
    virtual void KguiUndoGroupRequestHandler (bool begin) = 0;
    virtual void KguiSelectionChangeStartHandler() = 0;
    virtual void KguiSelectionChangeEndHandler() = 0;
    virtual void KguiComponentDeSelectRequestHandler (KGUIComponent* view) = 0;
    virtual void KguiComponentSelectRequestHandler (KGUIComponent* view) = 0;
    virtual void KguiComponentMultipleSelectRequestHandler (KGUIComponent* view) = 0;
    virtual void KguiComponentToggleSelectRequestHandler (KGUIComponent* view) = 0;
    virtual void KguiIODeSelectRequestHandler (KGUIComponent* ioView) = 0;
    virtual void KguiIOSelectRequestHandler (KGUIComponent* ioView) = 0;
    virtual void KguiIOMultipleSelectRequestHandler (KGUIComponent* ioView) = 0;
    virtual void KguiIOToggleSelectRequestHandler (KGUIComponent* ioView) = 0;
    virtual void KguiLinkDeSelectRequestHandler (KGUIComponent* linkView) = 0;
    virtual void KguiLinkSelectRequestHandler (KGUIComponent* linkView) = 0;
    virtual void KguiLinkMultipleSelectRequestHandler (KGUIComponent* linkView) = 0;
    virtual void KguiLinkToggleSelectRequestHandler (KGUIComponent* linkView) = 0;
    virtual void KguiLinkStartEndSelectRequestHandler (KGUIComponent* linkView) = 0;
    virtual void KguiLinkStartEndDeSelectRequestHandler (KGUIComponent* linkView) = 0;
    virtual void KguiComponentDoubleClickRequestHandler (KGUIComponent* view) = 0;
    /** Opens a container editor of the object; kind 1 to 5 chooses which. */
    virtual void KguiComponentOpenEditorRequestHandler (KBaseObject* object, int kind) = 0;
    virtual void KguiComponentActionRequestHandler (KGUIComponent* view) = 0;
    /** Sets answer to whether an editor is open for the view's object. */
    virtual void KguiComponentStateQueryHandler (KGUIComponent* view, bool& answer) = 0;
    virtual void KguiComponentRemovedHandler (KGUIComponent* view) = 0;
    virtual void KguiIORemovedHandler (KGUIComponent* ioView) = 0;
    virtual void KguiLinkRemovedHandler (KGUIComponent* linkView) = 0;
    /** The three words belong to the Dante views; the canvas only passes them on. */
    virtual void KguiComponentDanteConnectionRequestHandler (juce::uint32 first, juce::uint32 second, juce::uint32 third) = 0;
    virtual void KguiComponentDanteLocateIOObjectRequestHandler (juce::uint32 first, juce::uint32 second, juce::uint32 third,
                                                                 KBaseObject*& object) = 0;
    virtual void KguiRepaintRequestHandler() = 0;
    /** Appends every selected view not yet in the list. */
    virtual void KguiCollectSelectedComponentsHandler (juce::Array<KGUIComponent*>& views) = 0;
    virtual void KguiSelectionChangedHandler() = 0;
    virtual void KguiComponentDragStartRequestHandler() = 0;
    virtual void KguiComponentDragEndRequestHandler() = 0;
    /** Moves the selection by (dx, dy) and resizes it by (dw, dh), measured from the drag start. */
    virtual void KguiComponentMoveRequestHandler (int dx, int dy, int dw, int dh) = 0;
    virtual void KguiComponentDeleteRequestHandler() = 0;
    virtual void KguiComponentCopyRequestHandler() = 0;
    virtual void KguiComponentPasteRequestHandler() = 0;
    virtual void KguiComponentBringToFrontRequestHandler() = 0;
    virtual void KguiComponentSendToBackRequestHandler() = 0;
    virtual void KguiCopyValueToPresetRequestHandler (int presetNumber) = 0;
    virtual void KguiRemovePresetRequestHandler (int presetNumber) = 0;

    /** The project-wide configurations of a processor that its device view asks for. */
    enum KProjectConfigurationKind
    {
        kWebInterfaceConfiguration = 0,
        kSchedulerConfiguration = 1,
        kControllerConfiguration = 2,
        kTapviewWithIDConfiguration = 3,    ///< a control device's Tapview design, listed with its component ID
        kTapviewWithoutIDConfiguration = 4, ///< the same for a control device listed without one
        kCANBusConfiguration = 5
    };

    /** A device view asks for a project-wide configuration of its processor, one of
        KProjectConfigurationKind; for the two Tapview kinds the object is that control
        device, else the view. Nothing by default: only the editors open them. */
    virtual void KguiComponentEditProjectConfigurationRequestHandler (KBaseObject* object, int kind) {}

    /** A device view is about to replace its device's content (a design import): editors of
        its children close before they go. Nothing by default. */
    virtual void KguiComponentContentChangeHandler (KGUIComponent* view) {}

    /** Links were drawn by dragging from a point onto another (they were added selected). The
        drag's picture held the keyboard focus, and the pointer never reached the display: an
        editor takes the focus and shows what is selected, so that the keys act on the new
        links. Nothing by default. */
    virtual void KguiLinksDrawnHandler() {}
};
