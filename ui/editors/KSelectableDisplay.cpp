/*
 * Shows the children of a bound container as views and keeps the selection among them, in separate
 * lists for components, I/O points and links. Changes of the model arrive through KchildAdded and
 * KchildRemoved, which make and remove the views; the views send their selection requests to the
 * Kgui handlers. A drag on the background is posted to the mouse move filter, comes back as the
 * rubber band's shape and ends in kselectRegion. The lists hold plain pointers, so a view has to
 * leave them before it goes. Between KbeginUpdate and KendUpdate, added views become the
 * selection.
 */
#include "ui/editors/KSelectableDisplay.h"

#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIDrawingViews.h"

#include "foundation/KLogger.h"
#include "model/KSizableComponent.h"
#include "project/KUndoableContainer.h"
#include "ui/canvas/KCalvoriaDeviceGUIComponent.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUIModuleComponents.h"
#include "ui/canvas/KGUILink.h"
#include "ui/canvas/KGUINamedComponent.h"
#include "ui/canvas/KGUISizableComponent.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    constexpr juce::uint32 kDisplayBandColour = 0xFF0000FF;
    constexpr juce::uint32 kDisplayPageColour = 0xFFFFFFFF;
    constexpr juce::uint32 kDisplayFrameColour = 0xFF808080;
    constexpr float kDisplayFrameThickness = 5.0f;
    // The change asked for by one wheel event, however far the wheel was turned.
    constexpr float kDisplayZoomStep = 0.01f;

    /** The text of a request of the wrong object type; every display class uses this prefix. */
    void displayLogWrongType (const char* operation)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KBaseEditor::") + operation + ": Trying to handle non-GUI object. Skipped!");
    }

    /** One selection list's rules: select, multiple-select, toggle and deselect. */
    template <typename View>
    struct DisplaySelection
    {
        // A reference to one of the display's own lists, so a short-lived DisplaySelection changes
        // the real selection.
        juce::Array<View*>& list;

        void select (View* view)
        {
            // The view's flag and the list entry change together; setting one alone would let the
            // drawn state and the selection drift apart.
            view->KsetSelected (true);
            list.addIfNotAlreadyThere (view);
        }

        void deselect (View* view)
        {
            view->KsetSelected (false);
            list.removeAllInstancesOf (view);
        }
    };
}

KSelectableDisplay::KSelectableDisplay (KBaseContainer* container) : boundContainer (container)
{
    rubberBand.KsetStroke (juce::Colour (kDisplayBandColour), 1.0f);
    setMouseCursor (juce::MouseCursor::CrosshairCursor);
    if (boundContainer != nullptr)
    {
        boundContainer->KaddContainerListener (this);
        boundContainer->KaddRemovalListener (this);
        // The qualified call skips this class's override, so the size is taken over without the
        // setBounds that the override adds.
        KBaseContainer::KsetContainerSize (boundContainer->KgetContainerWidth(), boundContainer->KgetContainerHeight());
    }
}

KSelectableDisplay::~KSelectableDisplay()
{
    // Asks for the filter without creating it, since a display that was never clicked may be
    // destroyed when no filter exists.
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
        filter->KremoveListener (this);
    // The display stops listening before its views go, so the container does not call back into a
    // half-destroyed object.
    if (boundContainer != nullptr)
    {
        boundContainer->KremoveContainerListener (this);
        boundContainer->KremoveRemovalListener (this);
        boundContainer = nullptr;
    }

    // The lists are emptied without touching the views' selected flags, as the views are about to
    // be removed anyway.
    selectedComponents.clear();
    selectedIOPoints.clear();
    selectedLinks.clear();
    markedLinks.clear();
    displayListeners.Kclear();
    // The band is a member, not a view of the model, so it is detached here rather than by
    // KremoveAllChildren.
    removeChildComponent (&rubberBand);

    // The link views go first, while every point view they join still exists; then the
    // views, while this display still takes their removal.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* view = KgetChild (i)->KasGUIComponent())
            view->KremoveOwnedViews();
    KremoveAllChildren();
}

//==============================================================================
void KSelectableDisplay::KsetContainerSize (int width, int height)
{
    // Keeps the component's position and changes its size; KcontainerResized, by contrast, moves
    // it to the origin.
    KBaseContainer::KsetContainerSize (width, height);
    setBounds (getX(), getY(), width, height);
}

void KSelectableDisplay::KaddChild (KBaseObject* child)
{
    // Sizable views join both the container's child list and the JUCE component, while links join
    // the component alone. The loops over KgetNumChildren therefore do not meet the link views
    // added here. A null child ends in the error log.
    auto* view = child != nullptr ? child->KasGUIComponent() : nullptr;
    if (auto* sizable = dynamic_cast<KGUISizableComponent*> (view))
    {
        KBaseContainer::KaddChild (child);
        addAndMakeVisible (sizable);
        // A new component is put above the earlier ones, so a band in use is raised again to stay
        // visible.
        if (rubberBand.getParentComponent() == this)
            rubberBand.toFront (false);
        sizable->KaddGUIComponentListener (this);
        // The multiple-select handler is used so that views added earlier in the same update stay
        // selected; it does not notify the listeners.
        if (selectOnAdd)
            KguiComponentMultipleSelectRequestHandler (sizable);
        return;
    }

    if (auto* link = dynamic_cast<KGUILink*> (view))
    {
        // With links hidden the view is neither shown nor listened to, and KremoveChild skips it
        // by the same test.
        if (! showLinks)
            return;
        addAndMakeVisible (link);
        link->KaddGUIComponentListener (this);
        if (selectOnAdd)
        {
            // A link added during an update looks fully selected, with its thumbs, bends and both
            // ends marked, before it enters the list.
            link->KshowThumbs (true);
            link->KsetAllBendMarks (true);
            link->KsetStartMark (true);
            link->KsetEndMark (true);
            KguiLinkMultipleSelectRequestHandler (link);
        }
        return;
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KBaseEditor::KaddChild: Invalid GUI component type to add! Skipped!");
}

void KSelectableDisplay::KremoveChild (KBaseObject* child)
{
    auto* view = child != nullptr ? child->KasGUIComponent() : nullptr;
    if (auto* sizable = dynamic_cast<KGUISizableComponent*> (view))
    {
        // The base class removal comes last, after the view has been detached and its listener
        // dropped. The selection lists are not touched here; KchildRemoved deselects the view
        // beforehand.
        removeChildComponent (sizable);
        sizable->KremoveGUIComponentListener (this);
        KBaseContainer::KremoveChild (child);
        return;
    }

    if (auto* link = dynamic_cast<KGUILink*> (view))
    {
        if (! showLinks)
            return;
        removeChildComponent (link);
        link->KremoveGUIComponentListener (this);
        return;
    }

    KUtility::KwriteLog (K_LOG_ERROR, "KBaseEditor::KremoveChild: Invalid GUI component type to remove! Skipped!");
}

//==============================================================================
void KSelectableDisplay::KinstantiateContainerGUIComponent()
{
    if (boundContainer == nullptr)
        return;

    // Every child gets its view, also one behind a gap in the orders (a file read with one):
    // the walk takes the children in ascending order instead of stopping at the gap.
    for (auto* child : boundContainer->KgetChildrenInDisplayOrder())
    {
        // Children that carry the plain view ID have no view class of their own to create.
        if (child->KgetGUIObjectID() == KGUIComponent::kViewGUIObjectID)
            continue;

        // The pointer owns the new object until it has proved to be a view; an object of another
        // kind is destroyed when the loop moves on.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (child->KgetGUIObjectID(), static_cast<KComponent*> (this), child));
        auto* view = made != nullptr ? made->KasGUIComponent() : nullptr;
        if (view == nullptr)
            continue;
        // Ownership is given up here because KaddChild and the display's child list work with raw
        // pointers.
        made.release();

        view->KaddToDisplay();
        KaddChild (view);

        // Position comes from the model, size from the larger of model and view minimum: a model
        // 40 wide whose view needs 60 is shown 60 wide. The log entry is for a sizable view whose
        // model has no size.
        if (auto* sizable = dynamic_cast<KGUISizableComponent*> (view))
        {
            if (auto* model = dynamic_cast<KSizableComponent*> (child))
                sizable->KsetComponentSizeAndPosition (model->KgetX(), model->KgetY(),
                                                       std::max (model->KgetWidth(), sizable->KgetMinimumWidth()),
                                                       std::max (model->KgetHeight(), sizable->KgetMinimumHeight()));
            else
                KUtility::KwriteLog (K_LOG_ERROR, "KGUIComponent->KobtainSizePositionFromDataModel : Null data model");
        }
    }

    // Has to wait until the loop above has made the views, because a link can join two components
    // and the second may come later in the order.
    if (! KreConnectGUIChildComponentLinks())
        KUtility::KwriteLog (K_LOG_WARNING, "KSelectableDisplay::KinstantiateContainerGUIComponent: Cannot re-connect some links!");

    // The link views joined the display with their views, before their ends were attached:
    // a link the model holds no route for is routed and drawn now that both ends are known.
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (KgetChild (i)))
            view->KaddToDisplay();
}

bool KSelectableDisplay::KreConnectGUIChildComponentLinks()
{
    // One failure does not stop the walk: the remaining views are still reconnected, and the
    // result is false if at least one failed.
    bool ok = true;
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        auto* view = dynamic_cast<KGUIConnectivityComponent*> (KgetChild (i));
        if (view == nullptr || view->KreConnectGUIComponentLinks())
            continue;
        ok = false;
        KUtility::KwriteLogText (K_LOG_ERROR, "KSelectableDisplay::KreConnectGUIChildComponentLinks: Error connecting component ID:"
                                                  + juce::String (view->KgetComponentID()) + " Component Name:" + view->KgetComponentName());
    }
    return ok;
}

KGUIComponent* KSelectableDisplay::KgetGUIComponentByOrder (int& order)
{
    // The caller's counter moves on even when nothing is found. Called with 3, this looks for
    // display order 3 and leaves 4, so repeated calls with one variable step through the orders
    // and pass over gaps with a null.
    const int wanted = order++;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* view = KgetChild (i)->KasGUIComponent())
            if (auto* model = view->KgetDataModel(); model != nullptr && model->KgetDisplayOrder() == wanted)
                return view;
    return nullptr;
}

void KSelectableDisplay::KsetDisplayMode (int mode)
{
    // Remembered for views added later, which get it from kshowView. The views present now receive
    // the mode together with the current editable flag.
    displayMode = mode;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* view = KgetChild (i)->KasGUIComponent())
            view->KsetDisplayMode (mode, editable);
    repaint();
}

// Stores the flag and no more; existing views learn of it at the next KsetDisplayMode, so set it
// before the mode.
void KSelectableDisplay::KsetEditable (bool isEditable)
{
    editable = isEditable;
}

// The plain display has no menu, and false makes mouseDown open none. A derived display that adds
// items returns true and handles their IDs in KperformDisplayPopupAction.
bool KSelectableDisplay::KaddDisplayPopupMenuItems (juce::PopupMenu&)
{
    return false;
}

void KSelectableDisplay::KperformDisplayPopupAction (int actionID)
{
    // JUCE reports 0 for a menu closed without a choice, which is no error.
    if (actionID != 0)
        KUtility::KwriteLogText (K_LOG_ERROR, "KGUIComponent->KperformDisplayPopupAction : Invalid Popup menu action ID=" + juce::String (actionID));
}

// Takes effect at the next paint, as no repaint is asked for here. Where the tile applies it wins
// over a custom background.
void KSelectableDisplay::KsetTiledBackground (bool tiled, bool darkTile) noexcept
{
    tiledBackground = tiled;
    darkTileChoice = darkTile;
}

void KSelectableDisplay::KsetCustomBackground (bool custom, juce::Colour colour) noexcept
{
    customBackground = custom;
    backgroundColour = colour;
}

//==============================================================================
void KSelectableDisplay::KclearAllSelection()
{
    // Every view in the lists is called, so they must all still exist; the removed handlers take
    // care of that. Marked links have no flag of their own to reset here. Listeners are not told,
    // which leaves the caller free to notify once after its own changes.
    for (auto* view : selectedComponents)
        view->KsetSelected (false);
    for (auto* point : selectedIOPoints)
        point->KsetSelected (false);
    for (auto* link : selectedLinks)
        link->KsetSelected (false);
    selectedComponents.clearQuick();
    selectedIOPoints.clearQuick();
    selectedLinks.clearQuick();
    markedLinks.clearQuick();
    // clearQuick keeps the arrays' storage, and this gives it back.
    selectedComponents.minimiseStorageOverheads();
    selectedIOPoints.minimiseStorageOverheads();
    selectedLinks.minimiseStorageOverheads();
    markedLinks.minimiseStorageOverheads();
}

void KSelectableDisplay::KnotifySelectableDisplayListeners()
{
    knotify ([this] (KSelectableDisplayListener& l) { l.KdisplaySelectionChanged (this); });
}

void KSelectableDisplay::KaddSelectableDisplayListener (KSelectableDisplayListener* listener)
{
    displayListeners.Kadd (listener);
}

void KSelectableDisplay::KremoveSelectableDisplayListener (KSelectableDisplayListener* listener)
{
    displayListeners.Kremove (listener);
}

void KSelectableDisplay::KsetZoomScale (float factor)
{
    // The scale sits in the component's transform, so the child views follow it and their
    // coordinates stay unscaled. kfillWithTile reads it back from there.
    setTransform (juce::AffineTransform::scale (factor));
}

void KSelectableDisplay::KsetDrawingItemsClickThrough()
{
    drawingItemsClickThrough = true;
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        // The cast gives null for other kinds of view, which are left as they are. Page buttons
        // and web browsers keep their clicks, because they are there to be operated.
        auto* view = dynamic_cast<KGUIDrawingViewBase*> (KgetChild (i));
        const bool active = dynamic_cast<KGUIDrawingPageButtonComponent*> (view) != nullptr
                         || dynamic_cast<KGUIDrawingWebBrowserComponent*> (view) != nullptr;
        // The view itself lets clicks pass to what lies beneath, while its child components can
        // still take them.
        if (view != nullptr && ! active)
            view->setInterceptsMouseClicks (false, true);
    }
}

void KSelectableDisplay::KremoveAllChildComponents()
{
    // Without a container there is nothing to remove, and the selection stays as it was.
    if (boundContainer == nullptr)
        return;
    // Done while the views still exist, since it calls each selected one.
    KclearAllSelection();

    // The models are gathered first because each removal shortens the display's child list through
    // KchildRemoved, and a loop over that list would skip entries.
    juce::Array<KBaseObject*> models;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* view = dynamic_cast<KGUISizableComponent*> (KgetChild (i)))
            if (auto* model = view->KgetDataModel())
                models.add (model);

    // Each removal takes its view with it (KchildRemoved); a model already gone with an
    // earlier one is skipped.
    for (auto* model : models)
        if (boundContainer->KisChild (model))
            boundContainer->KremoveChild (model);
}

//==============================================================================
void KSelectableDisplay::KguiSelectOnAddRequestHandler (bool select)
{
    selectOnAdd = select;
}

void KSelectableDisplay::KguiUndoGroupRequestHandler (bool begin)
{
    // A container without undo support ignores the request silently. Begin and end have to come in
    // pairs from the view that asks.
    auto* undoable = dynamic_cast<KUndoableContainer*> (boundContainer);
    if (undoable == nullptr)
        return;
    if (begin)
        undoable->KbeginUndoGroup();
    else
        undoable->KendUndoGroup();
}

void KSelectableDisplay::KguiComponentSelectRequestHandler (KGUIComponent* view)
{
    // Selecting a component that is already selected changes nothing, so a group survives a press
    // on one of its members. Otherwise it replaces the whole selection, I/O points and links
    // included, and the listeners hear of it.
    auto* sizable = dynamic_cast<KGUISizableComponent*> (view);
    if (sizable == nullptr || selectedComponents.contains (sizable))
        return;
    KclearAllSelection();
    DisplaySelection<KGUISizableComponent> { selectedComponents }.select (sizable);
    KnotifySelectableDisplayListeners();
}

// Adds to the selection without notifying, so a caller that selects many views can notify once at
// the end, as mouseUp does.
void KSelectableDisplay::KguiComponentMultipleSelectRequestHandler (KGUIComponent* view)
{
    auto* sizable = dynamic_cast<KGUISizableComponent*> (view);
    if (sizable == nullptr)
        return displayLogWrongType ("KguiComponentMultipleSelectRequestHandler");
    if (! selectedComponents.contains (sizable))
        DisplaySelection<KGUISizableComponent> { selectedComponents }.select (sizable);
}

void KSelectableDisplay::KguiComponentToggleSelectRequestHandler (KGUIComponent* view)
{
    auto* sizable = dynamic_cast<KGUISizableComponent*> (view);
    if (sizable == nullptr)
        return displayLogWrongType ("KguiComponentToggleSelectRequestHandler");
    // Unlike the multiple-select and deselect handlers, a toggle is a complete user action and
    // tells the listeners itself.
    DisplaySelection<KGUISizableComponent> selection { selectedComponents };
    if (selectedComponents.contains (sizable))
        selection.deselect (sizable);
    else
        selection.select (sizable);
    KnotifySelectableDisplayListeners();
}

void KSelectableDisplay::KguiComponentDeSelectRequestHandler (KGUIComponent* view)
{
    auto* sizable = dynamic_cast<KGUISizableComponent*> (view);
    if (sizable == nullptr)
        return displayLogWrongType ("KguiComponentDeSelectRequestHandler");
    // Quiet as well; a view that is not selected is left alone.
    if (selectedComponents.contains (sizable))
        DisplaySelection<KGUISizableComponent> { selectedComponents }.deselect (sizable);
}

void KSelectableDisplay::KguiIOSelectRequestHandler (KGUIComponent* ioView)
{
    // Follows the component rule: a point already selected keeps the current selection, and
    // another one replaces it across the three kinds.
    auto* point = dynamic_cast<KGUIIO*> (ioView);
    if (point == nullptr || selectedIOPoints.contains (point))
        return;
    KclearAllSelection();
    DisplaySelection<KGUIIO> { selectedIOPoints }.select (point);
    KnotifySelectableDisplayListeners();
}

void KSelectableDisplay::KguiIOMultipleSelectRequestHandler (KGUIComponent* ioView)
{
    auto* point = dynamic_cast<KGUIIO*> (ioView);
    if (point == nullptr)
        return displayLogWrongType ("KguiIOMultipleSelectRequestHandler");
    if (! selectedIOPoints.contains (point))
        DisplaySelection<KGUIIO> { selectedIOPoints }.select (point);
}

void KSelectableDisplay::KguiIOToggleSelectRequestHandler (KGUIComponent* ioView)
{
    auto* point = dynamic_cast<KGUIIO*> (ioView);
    if (point == nullptr)
        return displayLogWrongType ("KguiIOToggleSelectRequestHandler");
    DisplaySelection<KGUIIO> selection { selectedIOPoints };
    if (selectedIOPoints.contains (point))
        selection.deselect (point);
    else
        selection.select (point);
    KnotifySelectableDisplayListeners();
}

void KSelectableDisplay::KguiIODeSelectRequestHandler (KGUIComponent* ioView)
{
    auto* point = dynamic_cast<KGUIIO*> (ioView);
    if (point == nullptr)
        return displayLogWrongType ("KguiIODeSelectRequestHandler");
    if (selectedIOPoints.contains (point))
        DisplaySelection<KGUIIO> { selectedIOPoints }.deselect (point);
}

void KSelectableDisplay::KguiLinkSelectRequestHandler (KGUIComponent* linkView)
{
    // The same rule for links. The marks at their ends are forgotten too, since KclearAllSelection
    // also empties markedLinks.
    auto* link = dynamic_cast<KGUILink*> (linkView);
    if (link == nullptr || selectedLinks.contains (link))
        return;
    KclearAllSelection();
    DisplaySelection<KGUILink> { selectedLinks }.select (link);
    KnotifySelectableDisplayListeners();
}

void KSelectableDisplay::KguiLinkMultipleSelectRequestHandler (KGUIComponent* linkView)
{
    auto* link = dynamic_cast<KGUILink*> (linkView);
    if (link == nullptr)
        return displayLogWrongType ("KguiLinkMultipleSelectRequestHandler");
    if (! selectedLinks.contains (link))
        DisplaySelection<KGUILink> { selectedLinks }.select (link);
}

void KSelectableDisplay::KguiLinkToggleSelectRequestHandler (KGUIComponent* linkView)
{
    auto* link = dynamic_cast<KGUILink*> (linkView);
    if (link == nullptr)
        return displayLogWrongType ("KguiLinkToggleSelectRequestHandler");
    DisplaySelection<KGUILink> selection { selectedLinks };
    if (selectedLinks.contains (link))
        selection.deselect (link);
    else
        selection.select (link);
    KnotifySelectableDisplayListeners();
}

void KSelectableDisplay::KguiLinkDeSelectRequestHandler (KGUIComponent* linkView)
{
    auto* link = dynamic_cast<KGUILink*> (linkView);
    if (link == nullptr)
        return displayLogWrongType ("KguiLinkDeSelectRequestHandler");
    if (selectedLinks.contains (link))
        DisplaySelection<KGUILink> { selectedLinks }.deselect (link);
}

void KSelectableDisplay::KguiLinkStartEndSelectRequestHandler (KGUIComponent* linkView)
{
    auto* link = dynamic_cast<KGUILink*> (linkView);
    if (link == nullptr)
        return displayLogWrongType ("KguiLinkStartEndSelectRequestHandler");
    // Marked links are kept apart from selected ones: a link can be in this list without being in
    // selectedLinks, and its selected flag is not changed here.
    markedLinks.addIfNotAlreadyThere (link);
}

void KSelectableDisplay::KguiLinkStartEndDeSelectRequestHandler (KGUIComponent* linkView)
{
    auto* link = dynamic_cast<KGUILink*> (linkView);
    if (link == nullptr)
        return displayLogWrongType ("KguiLinkStartEndDeSelectRequestHandler");
    markedLinks.removeAllInstancesOf (link);
}

void KSelectableDisplay::KguiComponentRemovedHandler (KGUIComponent* view)
{
    // Drops the pointer without calling the view, which is on its way out. A view of another class
    // casts to null, which the list does not hold, so nothing is removed.
    selectedComponents.removeAllInstancesOf (dynamic_cast<KGUISizableComponent*> (view));
}

void KSelectableDisplay::KguiIORemovedHandler (KGUIComponent* ioView)
{
    selectedIOPoints.removeAllInstancesOf (dynamic_cast<KGUIIO*> (ioView));
}

void KSelectableDisplay::KguiLinkRemovedHandler (KGUIComponent* linkView)
{
    auto* link = dynamic_cast<KGUILink*> (linkView);
    // A link may stand in both lists, so it is taken out of both; a pointer left in one would
    // dangle.
    selectedLinks.removeAllInstancesOf (link);
    markedLinks.removeAllInstancesOf (link);
}

void KSelectableDisplay::KguiCollectSelectedComponentsHandler (juce::Array<KGUIComponent*>& views)
{
    // Adds to what the caller's array already holds and leaves out duplicates, so the result can
    // be built up from several sources.
    for (auto* view : selectedComponents)
        views.addIfNotAlreadyThere (view);
}

void KSelectableDisplay::KguiCopyValueToPresetRequestHandler (int presetNumber)
{
    // Each selected view stores its own model's values, in selection order; each view checks
    // its model and logs one that takes no part in presets.
    const auto preset = (juce::uint16) presetNumber;
    // Walks a copy, so a view that causes a selection change while storing does not disturb the
    // loop. Views of other classes are passed over.
    for (auto* view : juce::Array<KGUISizableComponent*> (selectedComponents))
    {
        if (auto* module = dynamic_cast<KGUIDSPModuleComponent*> (view))
            module->KcopyValueToPreset (preset);
        else if (auto* control = dynamic_cast<KGUIControlComponent*> (view))
            control->KcopyValueToPreset (preset);
        else if (auto* device = dynamic_cast<KCalvoriaDeviceGUIComponent*> (view))
            device->KcopyValueToPreset (presetNumber);
    }
    // Sent once after the whole loop, not for each view.
    knotify ([this] (KSelectableDisplayListener& l) { l.KselectableDisplayContentChanged (this); });
}

void KSelectableDisplay::KguiRemovePresetRequestHandler (int presetNumber)
{
    // The same views as for storing: a device view whose model takes no part in presets logs
    // and removes nothing.
    const auto preset = (juce::uint16) presetNumber;
    // A copy again, for the same reason as when storing.
    for (auto* view : juce::Array<KGUISizableComponent*> (selectedComponents))
    {
        if (auto* module = dynamic_cast<KGUIDSPModuleComponent*> (view))
            module->KremovePreset (preset);
        else if (auto* control = dynamic_cast<KGUIControlComponent*> (view))
            control->KremovePreset (preset);
        else if (auto* device = dynamic_cast<KCalvoriaDeviceGUIComponent*> (view))
            device->KremovePreset (presetNumber);
    }
    knotify ([this] (KSelectableDisplayListener& l) { l.KselectableDisplayContentChanged (this); });
}

//==============================================================================
void KSelectableDisplay::KmouseFilterEventCallback (int kind, int a, int b, int c, int d)
{
    // Kind 2 is the band message that mouseDrag posts: start point in a and b, signed drag
    // distance in c and d.
    if (kind != 2)
        return;

    lastBand[0] = a;
    lastBand[1] = b;
    lastBand[2] = c;
    lastBand[3] = d;
    // Built from three corners: start 100, 50 with distance 30, 20 gives 100, 50 then 130, 50 and
    // 100, 70. Negative distances simply put the corners on the other side of the start point.
    const juce::Parallelogram<float> shape ({ (float) a, (float) b }, { (float) (a + c), (float) b }, { (float) a, (float) (b + d) });
    // An unchanged shape is not set again, which saves a repaint.
    if (rubberBand.getRectangle() == shape)
        return;
    rubberBand.setRectangle (shape);
    rubberBand.repaint();
}

//==============================================================================
void KSelectableDisplay::kshowView (KGUIComponent& view)
{
    // The mode goes first, so the view already has it when it is put on the display.
    view.KsetDisplayMode (displayMode, editable);
    view.KaddToDisplay();
}

void KSelectableDisplay::KchildAdded (KBaseObject* child)
{
    // Children without a size and position get no view from here.
    if (dynamic_cast<KSizableComponent*> (child) == nullptr)
        return;

    auto* view = child->KcreateGUIComponent (static_cast<KComponent*> (this));
    if (view == nullptr)
        return;
    // The view becomes a child of the display before it is given its mode and shown.
    KaddChild (view);
    kshowView (*view);
}

void KSelectableDisplay::KchildRemoved (KBaseObject* child)
{
    if (dynamic_cast<KSizableComponent*> (child) == nullptr)
        return;

    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        // The view is found by its model, as the container knows nothing of views.
        auto* view = KgetChild (i)->KasGUIComponent();
        if (view == nullptr || view->KgetDataModel() != child)
            continue;
        // Deselecting, leaving the display and giving up owned views all need a live view, so
        // KremoveChild comes last. The loop ends there because the child list has changed under
        // it.
        KguiComponentDeSelectRequestHandler (view);
        view->KremoveFromDisplay();
        view->KremoveOwnedViews();
        KremoveChild (view);
        return;
    }
}

void KSelectableDisplay::KcontainerResized (int width, int height)
{
    setBounds (0, 0, width, height);
}

void KSelectableDisplay::KbeginUpdate()
{
    // Starts from an empty selection, so that after KendUpdate the views added in between are what
    // is selected.
    KclearAllSelection();
    selectOnAdd = true;
}

void KSelectableDisplay::KendUpdate()
{
    selectOnAdd = false;
}

//==============================================================================
juce::Point<int> KSelectableDisplay::kdragOffset (const juce::MouseEvent& event) const
{
    // The same rounding as for dragging components.
    return KGUISizableComponent::KgetRoundedDragDistance (event);
}

void KSelectableDisplay::mouseDown (const juce::MouseEvent& event)
{
    // The filter hands the band's moves back to this display while the button is down; mouseUp and
    // the destructor take the listener off again.
    KMouseMoveEventFilter::KgetInstance()->KaddListener (this);

    if (event.mods.isPopupMenu())
    {
        juce::PopupMenu menu;
        if (! KaddDisplayPopupMenuItems (menu) || menu.getNumItems() == 0)
            return;
        // The menu is answered later, when the display may already be gone; the safe pointer turns
        // null in that case and the choice is dropped.
        const juce::Component::SafePointer<KSelectableDisplay> self (this);
        menu.showMenuAsync (juce::PopupMenu::Options(), [self] (int result)
        {
            if (self != nullptr)
                self->KperformDisplayPopupAction (result);
        });
        return;
    }

    if (! event.mods.isLeftButtonDown())
        return;

    // Kept in swipe mode too, though no band is shown then; it is the fixed corner for the drag
    // and for kselectRegion.
    mouseDownPoint = event.getMouseDownPosition();
    if (swipeMode)
        return;
    // Starts as a single pixel, so a band left over from an earlier drag does not flash up.
    rubberBand.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> ((float) mouseDownPoint.x, (float) mouseDownPoint.y, 1.0f, 1.0f)));
    addAndMakeVisible (rubberBand);
    rubberBand.toFront (false);
}

void KSelectableDisplay::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;
    const auto offset = kdragOffset (event);
    // The band is not changed directly: the move goes through the filter and returns in
    // KmouseFilterEventCallback. In swipe mode mouseDown did not add the band, so it stays out of
    // sight.
    KMouseMoveEventFilter::KgetInstance()->KpostMouseMove (2, mouseDownPoint.x, mouseDownPoint.y, offset.x, offset.y);
}

void KSelectableDisplay::mouseUp (const juce::MouseEvent& event)
{
    if (auto* filter = KMouseMoveEventFilter::KgetInstanceWithoutCreating())
        filter->KremoveListener (this);
    // In mouseUp JUCE gives the buttons held just before the release, so the left button still
    // counts as down.
    if (! event.mods.isLeftButtonDown())
        return;

    const auto offset = kdragOffset (event);
    if (swipeMode)
    {
        // A movement within the threshold on both axes is no swipe.
        if (offset.x > -kSwipeThreshold && offset.x < kSwipeThreshold && offset.y > -kSwipeThreshold && offset.y < kSwipeThreshold)
            return;
        // The longer axis decides: 0 is up, 1 down, 2 left and 3 right. An offset of 40, -10 gives
        // 3, and an equal one such as 20, 20 counts as vertical and gives 1.
        const int direction = std::abs (offset.y) < std::abs (offset.x) ? (offset.x > 0 ? 3 : 2) : (offset.y > 0 ? 1 : 0);
        knotify ([direction] (KSelectableDisplayListener& l) { l.KselectableDisplaySwipe (direction); });
        return;
    }

    removeChildComponent (&rubberBand);
    // Runs for a plain click too: the region is then too small to select anything, so a click on
    // the background clears the selection and the listeners are told.
    KclearAllSelection();
    kselectRegion (offset.x, offset.y);
    KnotifySelectableDisplayListeners();
}

void KSelectableDisplay::kselectRegion (int dx, int dy)
{
    // Both directions must exceed the threshold, so a long but flat drag selects nothing.
    const bool wide = dx > kBandThreshold || dx < -kBandThreshold;
    const bool tall = dy > kBandThreshold || dy < -kBandThreshold;
    if (! wide || ! tall)
        return;

    const int mx = mouseDownPoint.x;
    const int my = mouseDownPoint.y;
    // With the rule switched on, a downward drag asks for enclosed views only and an upward one
    // does not; with it off, enclosed is required whatever the direction.
    const bool enclosedOnly = ! rubberBandRule || dy > 0;
    // The drag may go either way, so the edges are put in order: a press at x 100 with dx of -30
    // gives left 70 and right 100.
    const int left = std::min (mx, mx + dx);
    const int right = std::max (mx, mx + dx);
    const int top = std::min (my, my + dy);
    const int bottom = std::max (my, my + dy);

    // The views are collected before they are asked, because their answers come back into this
    // display as selection requests.
    std::vector<KGUIComponent*> views;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* view = KgetChild (i)->KasGUIComponent())
            views.push_back (view);
    for (auto* view : views)
        view->KselectInRegion (left, top, right, bottom, enclosedOnly);
}

void KSelectableDisplay::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Movement that runs on after the fingers have left the pad neither zooms nor scrolls.
    if (wheel.isInertial)
        return;
    if (event.mods.isCtrlDown() && wheel.deltaY != 0.0f)
    {
        // Only the sign of the movement counts, so fast and slow turns zoom by the same step for
        // each event.
        const float step = wheel.deltaY > 0.0f ? kDisplayZoomStep : -kDisplayZoomStep;
        knotify ([step] (KSelectableDisplayListener& l) { l.KzoomStepRequested (step); });
        return;
    }
    // JUCE's default hands the event to the parent, which lets a surrounding viewport scroll.
    juce::Component::mouseWheelMove (event, wheel);
}

void KSelectableDisplay::kfillWithTile (juce::Graphics& g, const juce::Image& tile, juce::Rectangle<int> area)
{
    // The determinant is the factor by which areas grow, so its root is the zoom: a scale of 0.5
    // has determinant 0.25 and gives 0.5 back.
    const float scale = std::sqrt (std::abs (getTransform().getDeterminant()));
    if (scale >= 1.0f)
    {
        g.setTiledImageFill (tile, 0, 0, 1.0f);
        g.fillRect (area);
        return;
    }

    // Zoomed out, the tile's one-pixel lines fall between the pixels that the scaled drawing
    // samples: only every few lines showed, dotted, like the grid of before the zoom left
    // behind. The tile is drawn on the screen's pixels at the zoomed size instead.
    const int width = juce::jmax (2, juce::roundToInt ((float) tile.getWidth() * scale));
    // Two pixels are the least that can hold a line and some ground: 20 pixels at scale 0.05 would
    // round to 1 and become 2.
    const int height = juce::jmax (2, juce::roundToInt ((float) tile.getHeight() * scale));
    // The tile is rebuilt when its source or its rounded size changes, not at each paint. JUCE
    // compares images by the pixel data they share, so this test is cheap.
    if (zoomedTileSource != tile || zoomedTile.getWidth() != width || zoomedTile.getHeight() != height)
    {
        zoomedTile = KmakeZoomedTile (tile, width, height);
        zoomedTileSource = tile;
    }
    // Restores the transform on leaving, so later drawing is scaled as usual.
    const juce::Graphics::ScopedSaveState state (g);
    // Cancels the component's zoom: at scale 0.5 the drawing is doubled first, and one tile pixel
    // lands on one pixel of the zoomed display.
    g.addTransform (juce::AffineTransform::scale (1.0f / scale));
    g.setTiledImageFill (zoomedTile, 0, 0, 1.0f);
    // The area has to be scaled to match: 200 units at 0.5 become 100. Rounding outwards keeps a
    // strip at the edge from staying unpainted.
    g.fillRect ((area.toFloat() * scale).getSmallestIntegerContainer());
}

juce::Image KSelectableDisplay::KmakeZoomedTile (const juce::Image& tile, int width, int height)
{
    // A canvas tile is a ground with a line along its top row and its left column: the same,
    // smaller, with its own colours and one-pixel lines.
    juce::Image zoomed (juce::Image::ARGB, width, height, true);
    // The middle pixel stands for the ground, being clear of the lines along the top and left
    // edges.
    const int middleX = tile.getWidth() / 2, middleY = tile.getHeight() / 2;
    // The top row samples row 0 and the left column samples column 0, so the lines stay one pixel
    // wide at any size; the corner comes from pixel 0, 0.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            zoomed.setPixelAt (x, y, tile.getPixelAt (x == 0 ? 0 : middleX, y == 0 ? 0 : middleY));
    return zoomed;
}

void KSelectableDisplay::paint (juce::Graphics& g)
{
    // Filling just the clip region keeps small repaints cheap.
    const auto area = g.getClipBounds();
    // The tile belongs to display mode 0; in other modes a tiled display falls through to the
    // custom colour if one is set. A page frame rules out both.
    if (tiledBackground && displayMode == 0 && ! pageFrame)
    {
        const auto& tile = darkTileChoice ? gImageTile : gImageTransparentTileBlack;
        if (tile.isValid())
            kfillWithTile (g, tile, area);
    }
    else if (customBackground && ! pageFrame)
    {
        g.setColour (backgroundColour);
        g.fillRect (area);
    }

    if (pageFrame && boundContainer != nullptr)
    {
        // The page fills the clip region, but the frame follows the container's full size, so a
        // partial repaint draws the right piece of it. It comes second because the page fill would
        // cover it.
        g.setColour (juce::Colour (kDisplayPageColour));
        g.fillRect (area);
        g.setColour (juce::Colour (kDisplayFrameColour));
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float) boundContainer->KgetContainerWidth(), (float) boundContainer->KgetContainerHeight()),
                    kDisplayFrameThickness);
    }
}
