#pragma once

#include "foundation/KListenerList.h"
#include "model/KComponent.h"
#include "project/KBaseContainer.h"
#include "project/KContainerListener.h"
#include "ui/canvas/KGUIComponentListener.h"
#include "ui/canvas/KGUIRectangle.h"
#include "ui/editors/KSelectableDisplayListener.h"
#include "ui/widgets/KMouseMoveEventFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

class KGUIIO;
class KGUILink;
class KGUISizableComponent;

/** The surface on which the canvas views of one model container are shown, selected and
    dragged. It keeps one view per child of the bound container (the views are its own
    children as a container, so it owns them, and its child components), follows the container
    as children come and go, keeps the selection of views, IO points and links, selects by
    rubber band (or reads a swipe), turns Ctrl + wheel into zoom steps and passes the display
    mode to every view. The editors derive from it. Message thread only. */
class KSelectableDisplay : public KBaseContainer,
                           public KComponent,
                           public KGUIComponentListener,
                           public KMouseFilterEventListener,
                           public KContainerListener,
                           public juce::Component,
                           public juce::Button::Listener,
                           public juce::DragAndDropContainer
{
public:
    /** Registers with both listener lists of the container (may be null) and takes its size. */
    explicit KSelectableDisplay (KBaseContainer* container);
    /** Leaves the container and the mouse-move filter; the views go with the display. */
    ~KSelectableDisplay() override;

    // --- container operations replaced ---

    void KsetContainerSize (int width, int height) override;
    using KBaseContainer::KaddChild;
    /** Shows a view (sizable views also become children of the container) or a link view. */
    void KaddChild (KBaseObject* child) override;
    void KremoveChild (KBaseObject* child) override;

    // --- display operations ---

    /** Makes the views of every child of the bound container, in ascending display order. */
    virtual void KinstantiateContainerGUIComponent();
    virtual void KsetDisplayMode (int mode);
    virtual void KsetEditable (bool editable);
    /** The display's own items of its right-click menu; none and false here. */
    virtual bool KaddDisplayPopupMenuItems (juce::PopupMenu& menu);
    virtual void KperformDisplayPopupAction (int actionID);

    /** Deselects everything (views, points, links) and forgets the marked links; no
        notification. */
    void KclearAllSelection();
    void KnotifySelectableDisplayListeners();
    bool KreConnectGUIChildComponentLinks();
    /** The view whose model has display order order; order moves on by one either way. */
    KGUIComponent* KgetGUIComponentByOrder (int& order);

    void KaddSelectableDisplayListener (KSelectableDisplayListener* listener);
    void KremoveSelectableDisplayListener (KSelectableDisplayListener* listener);
    /** The display component is scaled uniformly by the factor. */
    void KsetZoomScale (float factor);
    /** Clears the selection, then removes the model of every sizable view from the bound
        container (its view goes with it). */
    void KremoveAllChildComponents();
    /** For run-time pages: the passive drawing views (shapes, lines, labels, pictures) stop
        taking mouse clicks themselves, so that a control drawn over or under them gets the
        press; their children may still take clicks. */
    void KsetDrawingItemsClickThrough();
    bool KisDrawingItemsClickThrough() const noexcept { return drawingItemsClickThrough; }

    // --- state ---

    KBaseContainer* KgetBoundContainer() const noexcept { return boundContainer; }
    int KgetDisplayMode() const noexcept { return displayMode; }
    bool KisEditable() const noexcept { return editable; }
    void KsetSwipeMode (bool swipe) noexcept { swipeMode = swipe; }
    void KsetShowLinks (bool show) noexcept { showLinks = show; }
    void KsetRubberBandRule (bool touching) noexcept { rubberBandRule = touching; }
    void KsetPageFrame (bool frame) noexcept { pageFrame = frame; }
    bool KhasPageFrame() const noexcept { return pageFrame; }
    void KsetTiledBackground (bool tiled, bool darkTile) noexcept;
    /** The canvas tile (a ground with a line along its top row and its left column) made
        smaller, with its own colours and one-pixel lines: what a zoomed-out display draws. */
    static juce::Image KmakeZoomedTile (const juce::Image& tile, int width, int height);
    void KsetCustomBackground (bool custom, juce::Colour colour) noexcept;
    bool KisTiledBackground() const noexcept { return tiledBackground; }
    bool KisDarkTileChoice() const noexcept { return darkTileChoice; }
    bool KhasCustomBackground() const noexcept { return customBackground; }
    juce::Colour KgetBackgroundColour() const noexcept { return backgroundColour; }
    bool KisSelectOnAdd() const noexcept { return selectOnAdd; }

    const juce::Array<KGUISizableComponent*>& KgetSelectedComponents() const noexcept { return selectedComponents; }
    const juce::Array<KGUIIO*>& KgetSelectedIOPoints() const noexcept { return selectedIOPoints; }
    const juce::Array<KGUILink*>& KgetSelectedLinks() const noexcept { return selectedLinks; }
    const juce::Array<KGUILink*>& KgetMarkedLinks() const noexcept { return markedLinks; }
    /** The band while it is drawn (a child component then), for tests and painting. */
    const KGUIRectangle& KgetRubberBand() const noexcept { return rubberBand; }

    // --- requests of the views ---

    void KguiSelectOnAddRequestHandler (bool selectOnAdd) override;
    void KguiUndoGroupRequestHandler (bool begin) override;
    void KguiSelectionChangeStartHandler() override {}
    void KguiSelectionChangeEndHandler() override {}
    void KguiComponentDeSelectRequestHandler (KGUIComponent* view) override;
    void KguiComponentSelectRequestHandler (KGUIComponent* view) override;
    void KguiComponentMultipleSelectRequestHandler (KGUIComponent* view) override;
    void KguiComponentToggleSelectRequestHandler (KGUIComponent* view) override;
    void KguiIODeSelectRequestHandler (KGUIComponent* ioView) override;
    void KguiIOSelectRequestHandler (KGUIComponent* ioView) override;
    void KguiIOMultipleSelectRequestHandler (KGUIComponent* ioView) override;
    void KguiIOToggleSelectRequestHandler (KGUIComponent* ioView) override;
    void KguiLinkDeSelectRequestHandler (KGUIComponent* linkView) override;
    void KguiLinkSelectRequestHandler (KGUIComponent* linkView) override;
    void KguiLinkMultipleSelectRequestHandler (KGUIComponent* linkView) override;
    void KguiLinkToggleSelectRequestHandler (KGUIComponent* linkView) override;
    void KguiLinkStartEndSelectRequestHandler (KGUIComponent* linkView) override;
    void KguiLinkStartEndDeSelectRequestHandler (KGUIComponent* linkView) override;
    void KguiComponentDoubleClickRequestHandler (KGUIComponent*) override {}
    void KguiComponentOpenEditorRequestHandler (KBaseObject*, int) override {}
    void KguiComponentActionRequestHandler (KGUIComponent*) override {}
    void KguiComponentStateQueryHandler (KGUIComponent*, bool& answer) override { answer = false; }
    void KguiComponentRemovedHandler (KGUIComponent* view) override;
    void KguiIORemovedHandler (KGUIComponent* ioView) override;
    void KguiLinkRemovedHandler (KGUIComponent* linkView) override;
    void KguiComponentDanteConnectionRequestHandler (juce::uint32, juce::uint32, juce::uint32) override {}
    void KguiComponentDanteLocateIOObjectRequestHandler (juce::uint32, juce::uint32, juce::uint32, KBaseObject*& object) override
    {
        object = nullptr;
    }
    void KguiRepaintRequestHandler() override { repaint(); }
    void KguiCollectSelectedComponentsHandler (juce::Array<KGUIComponent*>& views) override;
    void KguiSelectionChangedHandler() override { KnotifySelectableDisplayListeners(); }
    void KguiComponentDragStartRequestHandler() override {}
    void KguiComponentDragEndRequestHandler() override {}
    void KguiComponentMoveRequestHandler (int, int, int, int) override {}
    void KguiComponentDeleteRequestHandler() override {}
    void KguiComponentCopyRequestHandler() override {}
    void KguiComponentPasteRequestHandler() override {}
    void KguiComponentBringToFrontRequestHandler() override {}
    void KguiComponentSendToBackRequestHandler() override {}
    /** Preset handling of the selection belongs to the module and control views, which do not
        exist yet: the listeners are told that the content changed. */
    void KguiCopyValueToPresetRequestHandler (int presetNumber) override;
    void KguiRemovePresetRequestHandler (int presetNumber) override;

    // --- the mouse-move filter (kind 2: the rubber band) ---

    void KmouseFilterEventCallback (int kind, int a, int b, int c, int d) override;

    // --- the bound container ---

    void KchildAdded (KBaseObject* child) override;
    void KchildRemoved (KBaseObject* child) override;
    void KcontainerResized (int width, int height) override;
    void KbackgroundChanged (const juce::String&, const juce::String&) override {}
    /** An undo starts: the selection is cleared and what the undo puts back joins it. */
    void KbeginUpdate() override;
    void KendUpdate() override;

    // --- framework ---

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button*) override {}

    /** A swipe needs at least this many pixels in one direction; a band 10 in both. */
    static constexpr int kSwipeThreshold = 50;
    static constexpr int kBandThreshold = 9;

private:
    template <typename Callback>
    void knotify (Callback&& callback) { displayListeners.Kcall (std::forward<Callback> (callback)); }

    void kshowView (KGUIComponent& view);
    /** Fills the area with the canvas tile, drawn on the screen's pixels when zoomed out. */
    void kfillWithTile (juce::Graphics& g, const juce::Image& tile, juce::Rectangle<int> area);
    juce::Point<int> kdragOffset (const juce::MouseEvent& event) const;
    void kselectRegion (int dx, int dy);

    KBaseContainer* boundContainer = nullptr;
    int displayMode = 0;
    bool drawingItemsClickThrough = false;
    bool pageFrame = false;
    bool editable = true;
    bool swipeMode = false;
    bool selectOnAdd = false;
    bool showLinks = true;
    juce::Array<KGUISizableComponent*> selectedComponents;
    juce::Array<KGUIIO*> selectedIOPoints;
    juce::Array<KGUILink*> selectedLinks;
    juce::Array<KGUILink*> markedLinks;
    bool tiledBackground = false;
    bool darkTileChoice = false;
    // The tile at the size the zoom draws it, made again when the zoom or the tile changes.
    juce::Image zoomedTile, zoomedTileSource;
    bool customBackground = false;
    juce::Colour backgroundColour { 0x00000000 };
    bool rubberBandRule = true;
    KGUIRectangle rubberBand;
    juce::Point<int> mouseDownPoint;
    int lastBand[4] {};
    KListenerList<KSelectableDisplayListener> displayListeners;

    JUCE_DECLARE_NON_COPYABLE (KSelectableDisplay)
};
