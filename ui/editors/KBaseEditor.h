#pragma once

#include "ui/canvas/KGUIRectangle.h"
#include "ui/editors/KEditorListener.h"
#include "ui/editors/KSelectableDisplay.h"

#include <functional>
#include <memory>

class KFocusClaim;
class KObjectDefinition;
class KProjectContainer;
class KUndoableContainer;

/** A selectable display that edits its bound container: it takes drops and pastes, copies,
    pastes, deletes and reorders the selection, moves and resizes the selection by mouse
    (through the mouse-move filter) and by arrow keys on the 10-pixel grid, makes every such
    gesture one undo group on an undoable container, keeps the property inspector in step
    with the selection and asks the workspace (its KEditorListeners) to open and close panels.
    Message thread only. */
class KBaseEditor : public KSelectableDisplay,
                    public juce::DragAndDropTarget
{
public:
    explicit KBaseEditor (KBaseContainer* container = nullptr);
    ~KBaseEditor() override;

    // --- editor operations, in their fixed order ---

    /** Stores the edit mode; the tiled background follows edit mode and editable; returns it. */
    virtual bool KsetEditMode (bool editMode);
    /** Puts one dropped or pasted object into the bound container (taking it over on
        success); false without a bound container. */
    virtual bool KdropOrPasteComponentToContainer (KBaseObject* object);

    // --- display operations replaced ---

    void KinstantiateContainerGUIComponent() override;
    void KsetEditable (bool editable) override;
    bool KaddDisplayPopupMenuItems (juce::PopupMenu& menu) override;
    void KperformDisplayPopupAction (int actionID) override;

    /** Hands the selection (or the editor itself when nothing is selected) to the property
        inspector and the container's palette mode to the palette; an editor that serves no
        side panels hands over nothing. */
    void KupdateObjectPropertyDisplay (bool editable);
    /** An editor that only draws its container into a picture (the drawing export) serves no
        side panels: they stay with the editors the user sees. On by default. */
    void KsetServesSidePanels (bool serves) noexcept { servesSidePanels = serves; }
    bool KservesSidePanels() const noexcept { return servesSidePanels; }
    void KdeleteSelection();
    void KcopySelection();
    void KpasteCopyBuffer();

    /** Takes the keyboard focus after a gesture that ended outside the editor's own mouse
        handling (a drop), and keeps it through the window getting its focus back from the
        drag (KFocusClaim). Nothing while the editor does not show. */
    void KtakeKeyboardFocus();

    void KaddEditorListener (KEditorListener* listener);
    void KremoveEditorListener (KEditorListener* listener);

    /** Marks a bound named container modified, and its parents up to the document when the
        flag changed; nothing for any other container. */
    void KsetContainerModified();

    /** How many links the editor has selected; a link view offers its tag and detour
        gestures only when it is the one. */
    virtual int KgetNumSelectedLinks() const { return KgetSelectedLinks().size(); }

    bool KisEditMode() const noexcept { return editMode; }
    bool KhasZoomSlider() const noexcept { return zoomSlider; }
    int KgetDragState() const noexcept { return dragState; }
    bool KisOutlineMode() const noexcept { return outlineMode; }
    int KgetNumOutlines() const noexcept { return outlines.size(); }
    KProjectContainer* KgetProjectContainer() const noexcept { return projectContainer; }

    // --- property operations: forwarded to the bound container ---

    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    // --- requests of the views replaced ---

    void KguiSelectionChangeEndHandler() override;
    /** Links just drawn: the inspector shows the selection (the new links) and the editor
        takes the keyboard focus, so Del and the undo key act on them at once. */
    void KguiLinksDrawnHandler() override;
    void KguiComponentDoubleClickRequestHandler (KGUIComponent* view) override;
    void KguiComponentOpenEditorRequestHandler (KBaseObject* object, int kind) override;
    /** A device view's project configuration opens as the opening by kind of the same number
        (scheduler, control schematic, a control device's design, CAN bus controller); the
        project keeps no web-interface document, so that request opens nothing and an
        information box under the button's text says what the option does. */
    void KguiComponentEditProjectConfigurationRequestHandler (KBaseObject* object, int kind) override;
    void KguiComponentActionRequestHandler (KGUIComponent* view) override;
    void KguiComponentStateQueryHandler (KGUIComponent* view, bool& answer) override;
    void KguiComponentDragStartRequestHandler() override;
    void KguiComponentDragEndRequestHandler() override;
    void KguiComponentMoveRequestHandler (int dx, int dy, int dw, int dh) override;
    void KguiComponentDeleteRequestHandler() override;
    void KguiComponentCopyRequestHandler() override;
    void KguiComponentPasteRequestHandler() override;
    void KguiComponentBringToFrontRequestHandler() override;
    void KguiComponentSendToBackRequestHandler() override;

    void KmouseFilterEventCallback (int kind, int a, int b, int c, int d) override;
    void KcontainerResized (int width, int height) override;
    /** A component that an undo of the bound container takes away: the workspace closes what
        belongs to it (KeditComponentRemoveRequest), as for a deleted one, while the component
        and what it holds still live. */
    void KchildRemoved (KBaseObject* child) override;
    void KbeginUpdate() override;
    /** An undo of the bound container is over: the inspector shows what it left selected
        (the views it put back, else the document), no longer the views it took away. */
    void KendUpdate() override;

    // --- framework ---

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** The popup items of the editor. */
    static constexpr int kPopupPaste = 44;
    static constexpr int kPopupUndo = 45;

    /** The palette's drag kinds that the document editors take. */
    static constexpr int kDragKindDevice = 1;
    static constexpr int kDragKindSystemComponent = 2;
    static constexpr int kDragKindModule = 4;
    static constexpr int kDragKindControlBlock = 5;

protected:
    /** The bound container when it records undo, or null. */
    KUndoableContainer* kgetUndoable() const;
    /** Edit mode, editable and a bound container: the condition of every change. */
    bool kcanChange() const;
    void ksetZoomSlider (bool shown) noexcept { zoomSlider = shown; }

    /** The drag data of a drag that an editor in edit mode (and editable) may take; null
        otherwise. */
    class KDragAndDropData* kgetAcceptableDrag (const SourceDetails& details) const;
    /** Places a dropped object: the new view ends up alone in the selection, a named object
        takes the name, the position is the drop point on the grid; the placing function takes
        it over, or it is deleted when that fails. Then the inspector follows and the editor
        takes the focus. Returns the placed object, or null. */
    /** The general placing of the document editors: an object sticking out of the container
        on the right or at the bottom is moved in (onto the grid), then the container adds it.
        Without object or container the log line "<owner>::KdropOrPasteComponentToContainer:
        Null object or container" and false. */
    bool kaddInsideContainer (KBaseObject* object, const char* owner);
    /** Makes the object of a palette definition with the container as parent and places it at
        the drop point through the placing function (kplaceDroppedObject). */
    KBaseObject* kdropDefinition (const KObjectDefinition& definition, juce::Point<int> at,
                                  const std::function<bool (KBaseObject*)>& place);
    KBaseObject* kplaceDroppedObject (std::unique_ptr<KBaseObject> object, const juce::String& name, juce::Point<int> at,
                                      const std::function<bool (KBaseObject*)>& place);

    template <typename Callback>
    void knotifyEditorListeners (Callback&& callback) { editorListeners.Kcall (std::forward<Callback> (callback)); }

private:
    void kupdateTiledBackground();
    void kapplyMove (int dx, int dy, int dw, int dh);
    void kcomputeSelectionBounds();
    void karrowKey (int dx, int dy);
    void kreorderSelection (bool toFront);

    KProjectContainer* projectContainer = nullptr;
    bool editMode = true;
    bool zoomSlider = false;
    bool servesSidePanels = true;
    KListenerList<KEditorListener> editorListeners;
    juce::OwnedArray<KGUIRectangle> outlines;
    juce::Array<juce::Rectangle<int>> outlineStarts;
    juce::Array<juce::Component*> hiddenViews;
    bool outlineMode = false;
    int lastDelta[4] {};
    int boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;
    int growWidth = 0, growHeight = 0, shrinkWidth = 0, shrinkHeight = 0;
    int areaWidth = 0, areaHeight = 0;
    int dragState = 0;
    bool containerUpdating = false;
    std::unique_ptr<KFocusClaim> focusClaim;

    JUCE_DECLARE_NON_COPYABLE (KBaseEditor)
};
