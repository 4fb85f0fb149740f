/*
 * Draws one link on the canvas as a stroked path between two component views, and lets the user
 * select, bend, tag and delete it. The route (ends, bends, bend marks) is the working state:
 * KobtainDataFromModel loads it, KLinkRouter computes and edits it, KupdatePathPosition turns it
 * into the path, labels and thumb positions, and KupdateDataModel writes it back.
 * KreConnectGUILinks has to find the end views before an end can follow its point or a route can
 * be computed. Mouse handlers mark bends and send requests to the listeners; a drag is then
 * applied through KstartDrag, KsetComponentSizeAndPosition and KendDrag.
 */
#include "ui/canvas/KGUILink.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/editors/KBaseEditor.h"

#include <cmath>

// Shared by the link views: set when a press hits a bend or a detour has been inserted, cleared by
// mouseUp. While it is set, mouseDrag forwards plain move requests, and KupdatePathPosition keeps
// the thumbs on their bends.
bool gLinkThumbDragActive = false;
// Set by mouseDown once a bend drag has been requested and cleared by mouseUp; like the flag above
// it makes KupdatePathPosition move the thumbs along.
bool gLinkThumbsShown = false;

namespace
{
    constexpr int kTagConflictMessage = 432;
    constexpr int kTagTitleMessage = 430;
    constexpr int kTagPromptMessage = 431;
    constexpr int kBreakIntoTagText = 887;
    constexpr int kResumeWireText = 888;
    constexpr int kDeleteText = 89;
    constexpr int kBendThumbKind = 6;
    // Length of the piece of wire left at either end of a tagged link; the tag label begins where
    // this stub stops.
    constexpr int kTagStub = 10;
    constexpr int kLabelWidth = 50;
    constexpr int kLabelHeight = 10;

    /** Cut toward zero to a multiple of 10, as the link ends are kept. */
    int linkCutToGrid (int v) noexcept
    {
        // Integer division drops the remainder toward zero, so 37 becomes 30 and -7 becomes 0.
        return v / 10 * 10;
    }

    // Tests a square, not a circle, with the border included: at distance 5 an offset of (5, 5) is
    // near and (6, 0) is not.
    bool linkNear (juce::Point<int> a, juce::Point<int> b, int distance) noexcept
    {
        return std::abs (a.x - b.x) <= distance && std::abs (a.y - b.y) <= distance;
    }

    /** One side of a component view as the channel searches see it: the columns and rows
        that the links of its point views already take. */
    KLinkChannelSide linkChannelSideOf (KGUIConnectivityComponent* view, bool inputs)
    {
        // The two queries handed out below keep this pointer, so a query made after the view has
        // been deleted answers false instead of reaching a dead object.
        const juce::Component::SafePointer<KGUIConnectivityComponent> safe (view);
        const auto anyPoint = [safe, inputs] (const std::function<bool (KGUIIO&)>& test)
        {
            // The count is read again on each query, so point views added or removed since the
            // side was built are taken into account; null entries are skipped.
            const int count = safe == nullptr ? 0 : (inputs ? safe->KgetNumInputPointViews() : safe->KgetNumOutputPointViews());
            for (int i = 0; i < count; ++i)
                if (auto* p = inputs ? safe->KgetInputPointView (i) : safe->KgetOutputPointView (i); p != nullptr && test (*p))
                    return true;
            return false;
        };

        KLinkChannelSide side;
        // Unlike the queries, this count is a snapshot from the moment the side is built. The view
        // is used directly here and must not be null.
        side.pointCount = inputs ? view->KgetNumInputPointViews() : view->KgetNumOutputPointViews();
        side.usesColumn = [anyPoint] (int column) { return anyPoint ([column] (KGUIIO& p) { return p.KhasLinkOnVerticalChannel (column); }); };
        side.usesRow = [anyPoint] (int row) { return anyPoint ([row] (KGUIIO& p) { return p.KhasLinkOnHorizontalChannel (row); }); };
        return side;
    }
}

// The fill is transparent so that only the stroke of the path shows. The stroke is set directly
// rather than through ksetWire, which would see its cached values unchanged and pass nothing on.
KGUILink::KGUILink (KComponent* model) : KGUIComponent (model)
{
    setFill (juce::FillType (juce::Colours::transparentBlack));
    setStrokeFill (juce::FillType (wireColour));
    setStrokeThickness (wireThickness);
}

// Labels and thumbs are children of the editor, not of this view, but are owned here; deleting
// them also takes them off the editor.
KGUILink::~KGUILink()
{
    kdeleteLabels();
    kdeleteThumbs();
}

// Gives null both without a model and for a model of another type, so callers test the result
// before use.
KLink* KGUILink::KgetLinkModel() const
{
    return dynamic_cast<KLink*> (dataModel);
}

// Passes on only what differs from the cached colour and thickness, so repeated calls with the
// same values cost nothing. Changes that go round this method would leave the cache out of step
// with the stroke.
void KGUILink::ksetWire (juce::Colour colour, float thickness)
{
    if (colour != wireColour)
    {
        wireColour = colour;
        setStrokeFill (juce::FillType (colour));
    }
    if (! juce::approximatelyEqual (thickness, wireThickness))
    {
        wireThickness = thickness;
        setStrokeThickness (thickness);
    }
}

//==============================================================================
void KGUILink::KobjectInitialize()
{
    setFill (juce::FillType (juce::Colours::transparentBlack));
    ksetWire (wireColour, 1.0f);
    setInterceptsMouseClicks (true, false);
    setAlwaysOnTop (true);

    // Everything taken from an earlier use of the view is dropped here. Only the end addresses are
    // read back below; route, tag and in-out state stay empty until KobtainDataFromModel runs.
    wholeSelected = false;
    inOutSource = 0;
    route = {};
    savedRoute.reset();
    routed = false;
    hasTag = false;
    tag = {};
    startMark = endMark = false;
    origin = {};
    pressPoint = {};
    hasPressPoint = false;
    dragSnapshot.reset();
    kdeleteThumbs();
    kdeleteLabels();
    // The views are forgotten without disconnecting from their points; KremoveOwnedViews is the
    // method that does that. KreConnectGUILinks finds them again.
    sourceView = nullptr;
    destinationView = nullptr;

    if (auto* link = KgetLinkModel())
        link->KgetEnds (sourceID, sourceIndex, destinationID, destinationIndex);

    KGUIComponent::KobjectInitialize();
}

// Loads the route, tag and end addresses, then rebuilds the thumbs to match. Without a link model
// the present state is kept.
void KGUILink::KobtainDataFromModel()
{
    auto* link = KgetLinkModel();
    if (link == nullptr)
        return;

    link->KgetEnds (sourceID, sourceIndex, destinationID, destinationIndex);
    inOutSource = link->KgetInOut();
    route.routeType = link->KgetRouteType();
    route.start = { link->KgetStartX(), link->KgetStartY() };
    route.end = { link->KgetEndX(), link->KgetEndY() };
    // The clamp protects the many loops that index the fixed bend arrays by bendCount.
    route.bendCount = juce::jlimit (0, KLinkRoute::kMaxBends, link->KgetBendCount());
    // Copies the unused slots as well, so that KupdateDataModel, which writes back the full array,
    // returns them unchanged.
    for (size_t i = 0; i < (size_t) KLinkRoute::kMaxBends; ++i)
        route.bends[i] = { link->KgetBendPointsX()[i], link->KgetBendPointsY()[i] };
    routed = link->KgetBendPointsPlaced() != 0;
    hasTag = link->KgetTagFlag();
    tag = link->KgetTag();

    // The origin is the smallest x and the smallest y over ends and bends, taken separately: start
    // (100, 40), end (30, 200) and a bend at (20, 120) give (20, 40), which need not be a point of
    // the link.
    origin = { std::min (route.start.x, route.end.x), std::min (route.start.y, route.end.y) };
    for (int i = 0; i < route.bendCount; ++i)
        origin = { std::min (origin.x, route.bends[(size_t) i].x), std::min (origin.y, route.bends[(size_t) i].y) };

    // Labels come into being in KupdatePathPosition, which sets the text only on creation; a tag
    // renamed later reaches existing labels here.
    if (hasTag)
        for (auto& label : labels)
            if (label != nullptr)
            {
                label->setText (tag, juce::dontSendNotification);
                label->setTooltip (tag);
            }

    // The number of bends may have changed with the new data, so the thumbs are made again from
    // the route.
    ksetThumbVisible (selected);
}

// Writes the geometry and the in-out state, but neither the tag nor the end addresses. It does not
// call KsetModified; KendDrag does so when a drag really changed the route.
void KGUILink::KupdateDataModel()
{
    auto* link = KgetLinkModel();
    if (link == nullptr)
        return;

    link->KsetStartPoint (route.start.x, route.start.y);
    link->KsetEndPoint (route.end.x, route.end.y);
    link->KsetLinkType (route.routeType);
    link->KsetInOut (inOutSource);
    link->KsetBendPointsPlaced (routed ? 1 : 0);
    for (int i = 0; i < KLinkRoute::kMaxBends; ++i)
        link->KsetBendPoint (i, route.bends[(size_t) i].x, route.bends[(size_t) i].y);
}

void KGUILink::KobjectClone (KBaseObject*, bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KGUILink::KobjectClone: Does NOT support object clone for GUI Link!");
}

// Handles the tag name itself and leaves other properties to the base class. True means the
// property was dealt with here, even when the name was refused and the user warned; false comes
// back when there is no link model.
bool KGUILink::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    auto* link = KgetLinkModel();
    if (link == nullptr)
        return false;

    if (propertyNumber != kTagProperty)
        return KGUIComponent::KsetPropertyData (propertyNumber, value);

    const auto name = value.toString();
    // The name is checked before it is applied, and a failure of either step ends in the same
    // conflict warning. The link is marked modified only after both succeed.
    if (link->KcheckLinkTagName (name) && link->KapplyLinkTagName (name))
        link->KsetModified (true);
    else
        kshowTagConflict (name);
    return true;
}

void KGUILink::kshowTagConflict (const juce::String& name)
{
    KUtility::KshowWarningOkCancelBox ("\"" + name + "\" " + KUtility::KgetLocalizedMessageText (kTagConflictMessage));
}

void KGUILink::KtriggerContainerAutoSelectNewComponent (bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KGUILink::KtriggerContainerAutoSelectNewComponent: Should not be called. Programming error!");
}

void KGUILink::KtriggerContainerMultiObjectUndo (bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KGUILink::KtriggerContainerMultiObjectUndo: Should not be called. Programming error!");
}

// The marks are set before the request because KsetSelected reads them: with every bend marked the
// link counts as wholly selected and its thumbs become visible.
void KGUILink::KrequestSelect()
{
    KsetAllBendMarks (true);
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
    kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkSelectRequestHandler (this); });
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
}

// The marks take the state the toggle is expected to lead to: set on a link that is not selected,
// cleared on one that is.
void KGUILink::KrequestToggleSelect()
{
    KsetAllBendMarks (! selected);
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
    kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkToggleSelectRequestHandler (this); });
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
}

void KGUILink::KnotifySelectionChangeStart()
{
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
}

void KGUILink::KrequestMultipleSelect() {}

void KGUILink::KnotifySelectionChangeEnd()
{
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
}

void KGUILink::KrequestDeSelect()
{
    KsetAllBendMarks (false);
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
    kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkDeSelectRequestHandler (this); });
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
}

// The order matters: the route type is known only after the model has been read, and the path must
// be drawn from the final route. Type 0 has a route computed now, other types keep their stored
// bends.
void KGUILink::KaddToDisplay()
{
    KobtainDataFromModel();
    if (route.routeType == 0)
        KrouteLink();
    KupdatePathPosition();
}

void KGUILink::KremoveFromDisplay() {}

void KGUILink::KapplyBounds()
{
    KupdateStartPoint();
    KupdateEndPoint();
}

// Asks the parent view once and keeps the answer. A null result is not kept, so a call made before
// the parent is in place does no harm and the next one tries again.
KComponent* KGUILink::KgetDisplayComponent()
{
    if (displayComponent == nullptr)
        if (auto* parentView = KgetParent() != nullptr ? KgetParent()->KasGUIComponent() : nullptr)
            displayComponent = parentView->KgetDisplayComponent();
    return displayComponent;
}

// Repeating the present state returns at once and leaves marks and thumbs alone. On a real change
// the marks must already be right, since wholeSelected and the visible thumbs are worked out from
// them.
void KGUILink::KsetSelected (bool isSelected)
{
    if (isSelected == selected)
        return;

    KGUIComponent::KsetSelected (isSelected);
    selected = isSelected;
    if (! isSelected)
    {
        route.bendMarks = {};
        wholeSelected = false;
    }
    else
    {
        // True when each bend in use is marked. A link without bends therefore counts as wholly
        // selected, while four bends with three marked do not.
        wholeSelected = true;
        for (int i = 0; i < route.bendCount; ++i)
            wholeSelected = wholeSelected && route.bendMarks[(size_t) i];
    }
    ksetThumbVisible (isSelected);
}

// Only marked ends and marked bends contribute to the box; the four limit arguments are left as
// they came in.
void KGUILink::KmergeBoundsAndLimits (int& minX, int& minY, int& maxX, int& maxY, int&, int&, int&, int&)
{
    if (startMark)
    {
        minX = std::min (minX, route.start.x);
        minY = std::min (minY, route.start.y);
    }
    if (endMark)
    {
        maxX = std::max (maxX, route.end.x);
        maxY = std::max (maxY, route.end.y);
    }
    for (int i = 0; i < route.bendCount; ++i)
        if (route.bendMarks[(size_t) i])
        {
            minX = std::min (minX, route.bends[(size_t) i].x);
            minY = std::min (minY, route.bends[(size_t) i].y);
        }
}

// The router decides whether the region takes in the route. This method sends no start or end
// notice round its request; KnotifySelectionChangeStart and KnotifySelectionChangeEnd send those
// separately.
bool KGUILink::KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly)
{
    if (! KLinkRouter::KselectInRegion (route, left, top, right, bottom, enclosedOnly))
        return false;

    kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkMultipleSelectRequestHandler (this); });
    return true;
}

// Takes the snapshot that KsetComponentSizeAndPosition measures from; without this call its moves
// are ignored. The thumbs are hidden until KendDrag shows them again.
void KGUILink::KstartDrag()
{
    KshowThumbs (false);
    if (auto* link = KgetLinkModel())
        link->KgetEnds (sourceID, sourceIndex, destinationID, destinationIndex);
    dragSnapshot = route;
}

// Moves the marked bends by dx and dy counted from the start of the drag. Positions are computed
// from the snapshot, so repeated calls replace one another instead of adding up. The size
// arguments are not used.
void KGUILink::KsetComponentSizeAndPosition (int dx, int dy, int, int, bool apply)
{
    if (! dragSnapshot.has_value())
        return;

    const auto& snap = *dragSnapshot;
    bool moved = false;
    for (int i = 0; i < route.bendCount; ++i)
    {
        if (! route.bendMarks[(size_t) i])
            continue;

        // Bends 0 and 1, 2 and 3 and so on share a column, so an unmarked partner takes the same x
        // and the piece between them stays vertical. A marked partner is skipped because the loop
        // moves it in its own turn.
        const int verticalPartner = (i % 2 == 1) ? i - 1 : i + 1;
        route.bends[(size_t) i].x = snap.bends[(size_t) i].x + dx;
        if (verticalPartner >= 0 && verticalPartner < route.bendCount && ! route.bendMarks[(size_t) verticalPartner])
            route.bends[(size_t) verticalPartner].x = snap.bends[(size_t) verticalPartner].x + dx;

        // The first and last bend lie in the rows of the link ends and keep their y. The others
        // take an unmarked partner in the same row with them: of four bends with only bend 1
        // marked, a move by (20, 30) shifts bend 1 by both, bend 0 by 20 in x and bend 2 by 30 in
        // y.
        if (i != 0 && i != route.bendCount - 1)
        {
            const int horizontalPartner = (i % 2 == 1) ? i + 1 : i - 1;
            route.bends[(size_t) i].y = snap.bends[(size_t) i].y + dy;
            if (horizontalPartner >= 0 && horizontalPartner < route.bendCount && ! route.bendMarks[(size_t) horizontalPartner])
                route.bends[(size_t) horizontalPartner].y = snap.bends[(size_t) horizontalPartner].y + dy;
        }
        moved = true;
    }

    // Without apply the route is already changed but the path stays as drawn, until something else
    // calls KupdatePathPosition.
    if (moved && apply)
        KupdatePathPosition();
}

void KGUILink::KendDrag()
{
    if (dragSnapshot.has_value())
    {
        const auto& snap = *dragSnapshot;
        // Compared before KsimplifyRoute, so that only what the drag moved counts as a
        // modification. A drag that returns to its starting place leaves the link unmodified.
        if (snap.start != route.start || snap.end != route.end || snap.bends != route.bends)
            if (auto* link = KgetLinkModel())
                link->KsetModified (true);
    }

    // Simplifying comes before the model is written and the thumbs are placed, so both see the
    // final bends. Dropping the snapshot at the end makes any later move a no-op until the next
    // KstartDrag.
    if (KsimplifyRoute())
        KupdatePathPosition();
    KupdateDataModel();
    KshowThumbs (true);
    KpositionThumbs();
    dragSnapshot.reset();
}

// Turns a thumb's action into a request to the listeners (0 starts a drag, 1 ends it, 2 moves)
// instead of moving the bend here; the move then arrives through KsetComponentSizeAndPosition.
// Offsets lose their fraction.
void KGUILink::KperformThumbAction (int, int action, double dx, double dy, int)
{
    switch (action)
    {
        case 0: kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragStartRequestHandler(); }); break;
        case 1: kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragEndRequestHandler(); }); break;
        case 2:
            kcallLinkListeners ([dx, dy] (KGUIComponentListener& l) { l.KguiComponentMoveRequestHandler ((int) dx, (int) dy, 0, 0); });
            break;
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KGUILink->KperformThumbAction : Invalid Thumb action:" + juce::String (action));
            break;
    }
}

// Without an editor the answer is 0, which fails the tests for exactly one selected link made by
// the menu, the cursor and the detour.
int KGUILink::kselectedLinkCount()
{
    auto* editor = dynamic_cast<KBaseEditor*> (KgetDisplayComponent());
    return editor != nullptr ? editor->KgetNumSelectedLinks() : 0;
}

// False means that no menu should be shown. Delete is offered in any editable display mode other
// than 1.
bool KGUILink::KfillPopupMenu (juce::PopupMenu& menu)
{
    if (displayMode == 1 || ! editable)
        return false;

    auto* link = KgetLinkModel();
    // Tagging concerns a single link, so it is offered only when one link is selected and it runs
    // from an output to an input. The two items exclude each other by whether the wire is shown as
    // a tag now.
    if (kselectedLinkCount() == 1 && link != nullptr && link->KisOutputToInputLink())
    {
        if (hasTag)
            menu.addItem (kPopupResumeWire, KUtility::KgetLocalizedText (kResumeWireText));
        else
            menu.addItem (kPopupBreakIntoTag, KUtility::KgetLocalizedText (kBreakIntoTagText));
        menu.addSeparator();
    }
    menu.addItem (kPopupDelete, KUtility::KgetLocalizedText (kDeleteText));
    return true;
}

// Delete names no link in its request, so it relies on the selection that mouseDown made before
// opening the menu. A dismissed menu reports 0, which falls through to the base class.
void KGUILink::KperformPopupAction (int actionID)
{
    auto* link = KgetLinkModel();
    switch (actionID)
    {
        case kPopupDelete:
            kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiComponentDeleteRequestHandler(); });
            return;

        case kPopupBreakIntoTag:
        {
            if (link == nullptr)
                return;

            juce::String name;
            // The user is asked for a name only when the model reports no tag yet. Cancelling the
            // prompt or entering a name that fails the check leaves the link as it was.
            if (! link->KhasLinkTag (name))
            {
                if (! KUtility::KshowTextInputBox (KUtility::KgetLocalizedMessageText (kTagTitleMessage),
                                                   KUtility::KgetLocalizedMessageText (kTagPromptMessage), name, false))
                    return;

                if (! link->KcheckLinkTagName (name))
                {
                    kshowTagConflict (name);
                    return;
                }
            }
            link->KsetLinkTag (true, name);
            return;
        }

        case kPopupResumeWire:
            if (link != nullptr)
                link->KsetLinkTag (false, {});
            return;

        default:
            KGUIComponent::KperformPopupAction (actionID);
            return;
    }
}

//==============================================================================
bool KGUILink::KreConnectGUILinks()
{
    auto* editor = dynamic_cast<KBaseEditor*> (KgetDisplayComponent());
    if (editor == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUILink::KreConnectGUILinks: Error connecting GUI link. No editor found!");
        return false;
    }

    if (auto* link = KgetLinkModel())
        link->KgetEnds (sourceID, sourceIndex, destinationID, destinationIndex);

    // Searches the direct children only and takes the first connectivity view with the ID.
    const auto findView = [editor] (juce::uint16 id) -> KGUIConnectivityComponent*
    {
        for (auto* child : editor->getChildren())
            if (auto* view = dynamic_cast<KGUIConnectivityComponent*> (child))
                if (view->KgetComponentID() == id)
                    return view;
        return nullptr;
    };

    if (sourceID != 0)
        if (auto* view = findView (sourceID))
        {
            if (sourceView != nullptr && sourceView != view)
                KUtility::KwriteLog (K_LOG_WARNING, "KGUILink::KreConnectGUILinks: Reconnecting with a different source object");
            // The source end is only remembered here; this method does not register the link with
            // the source point.
            sourceView = view;
        }

    if (destinationID != 0)
        if (auto* view = findView (destinationID))
        {
            if (destinationView != nullptr && destinationView != view)
                KUtility::KwriteLog (K_LOG_WARNING, "KGUILink::KreConnectGUILinks: Reconnecting with a different destination object");

            // In-out points are looked up among the input point views too, so the behaviour read
            // below decides which kind of connection is made.
            auto* point = view->KgetInputPointView (destinationIndex);
            if (point == nullptr)
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KGUILink::KreConnectGUILinks: Input point index Not found for ID :" + juce::String (destinationID));
                return false;
            }

            const int b = point->KgetBehaviour();
            if (b == K_IO_INPUT)
            {
                if (! view->KconnectInputPoint (destinationIndex, this))
                {
                    KUtility::KwriteLogText (K_LOG_ERROR, "KGUILink::KreConnectGUILinks: Error connecting inputs for destination object :"
                                                              + juce::String (destinationID));
                    return false;
                }
            }
            else if (b == K_IO_INOUT)
            {
                if (! view->KconnectInOutDestPoint (destinationIndex, this))
                {
                    KUtility::KwriteLogText (K_LOG_ERROR, "KGUILink::KreConnectGUILinks: Error connecting inout for destination object :"
                                                              + juce::String (destinationID));
                    return false;
                }
            }
            else
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KGUILink::KreConnectGUILinks: Invlid type. Error connecting inputs for destination ID :"
                                                          + juce::String (destinationID));
                return false;
            }
            // Set only after the point has accepted the link, so a newly found view whose
            // connection failed is not remembered as the destination.
            destinationView = view;
        }

    return true;
}

// Takes the link off its destination point, using the disconnect that matches the point's
// behaviour. The index is needed for that and so is cleared afterwards; a second call finds no
// view and just clears the fields again.
void KGUILink::KreleaseDestination()
{
    if (destinationView != nullptr)
        if (auto* point = destinationView->KgetInputPointView (destinationIndex))
        {
            if (point->KgetBehaviour() == K_IO_INOUT)
                destinationView->KdisconnectInOutDestPoint (destinationIndex, this);
            else
                destinationView->KdisconnectInputPoint (destinationIndex, this);
        }
    destinationID = 0;
    destinationIndex = 0;
    destinationView = nullptr;
}

// Releases the destination first, then the source, where the in-out flag picks the list to leave.
// Members are still written after both disconnects, so those calls must not delete this view.
void KGUILink::KremoveOwnedViews()
{
    KreleaseDestination();

    if (sourceView != nullptr)
    {
        if (inOutSource != 0)
            sourceView->KdisconnectInOutSourcePoint (sourceIndex, this);
        else
            sourceView->KdisconnectOutputPoint (sourceIndex, this);
    }
    sourceID = 0;
    sourceIndex = 0;
    sourceView = nullptr;
}

// Called with true it gives a thick red wire, with false a thin black one; going through ksetWire
// makes repeats cheap.
void KGUILink::KsetLoopHighlight (bool highlight)
{
    ksetWire (highlight ? juce::Colour (0xffff0000) : juce::Colour (0xff000000), highlight ? 4.0f : 1.0f);
}

//==============================================================================
bool KGUILink::KupdateStartPoint()
{
    int left = 0, top = 0;
    if (sourceView == nullptr)
        return false;
    // A link that starts at an in-out point has its source among the input point views, hence the
    // different lookup. When the point is not found the route stays untouched.
    const bool found = inOutSource != 0 ? sourceView->KgetInputPointContainerPosition (sourceIndex, left, top)
                                        : sourceView->KgetOutputPointContainerPosition (sourceIndex, left, top);
    if (! found)
        return false;

    // The point position is cut to the grid, for example 147 to 140. The first bend takes over the
    // row of the start, which keeps the first piece of wire horizontal.
    route.start = { linkCutToGrid (left), linkCutToGrid (top) };
    if (route.bendCount > 0)
        route.bends[0].y = route.start.y;
    // Rerouting is judged only once the new start is in place, and the path and the model follow
    // last so that both get the resulting route.
    if (KneedsReroute())
        KrouteLink();
    KupdatePathPosition();
    KupdateDataModel();
    return true;
}

// The counterpart of KupdateStartPoint: the last bend takes over the row of the end so that the
// final piece stays horizontal. False means there is no destination view or point, and nothing has
// changed.
bool KGUILink::KupdateEndPoint()
{
    int left = 0, top = 0;
    if (destinationView == nullptr || ! destinationView->KgetInputPointContainerPosition (destinationIndex, left, top))
        return false;

    route.end = { linkCutToGrid (left), linkCutToGrid (top) };
    if (route.bendCount > 0)
        route.bends[(size_t) route.bendCount - 1].y = route.end.y;
    if (KneedsReroute())
        KrouteLink();
    KupdatePathPosition();
    KupdateDataModel();
    return true;
}

bool KGUILink::KneedsReroute()
{
    return KLinkRouter::KneedsReroute (route, savedRoute);
}

// Both views must be set, which KrouteLink checks before calling. The two results are written only
// when both points are found.
bool KGUILink::kcanvasEnds (juce::Point<int>& start, juce::Point<int>& end)
{
    int sx = 0, sy = 0, ex = 0, ey = 0;
    if (! destinationView->KgetInputPointContainerPosition (destinationIndex, ex, ey))
        return false;
    const bool found = inOutSource != 0 ? sourceView->KgetInputPointContainerPosition (sourceIndex, sx, sy)
                                        : sourceView->KgetOutputPointContainerPosition (sourceIndex, sx, sy);
    if (! found)
        return false;
    start = { linkCutToGrid (sx), linkCutToGrid (sy) };
    end = { linkCutToGrid (ex), linkCutToGrid (ey) };
    return true;
}

// Gives the router the bounds of a component view together with the columns and rows already taken
// on its two sides, so that it can look for free channels.
KLinkEndView KGUILink::kendViewOf (KGUIConnectivityComponent* view) const
{
    KLinkEndView end;
    end.left = view->getX();
    end.top = view->getY();
    end.width = view->getWidth();
    end.height = view->getHeight();

    end.inputs = linkChannelSideOf (view, true);
    end.outputs = linkChannelSideOf (view, false);
    return end;
}

// Does nothing until both end views are known. It reads the ends afresh and stores the result in
// the model but does not redraw; its callers follow it with KupdatePathPosition.
void KGUILink::KrouteLink()
{
    if (sourceView == nullptr || destinationView == nullptr)
        return;

    juce::Point<int> start, end;
    if (! kcanvasEnds (start, end))
        return;

    route.start = start;
    route.end = end;
    KLinkRouter::KrouteLink (route, savedRoute, routed, inOutSource != 0, kendViewOf (sourceView), kendViewOf (destinationView));
    KupdateDataModel();
}

bool KGUILink::KsimplifyRoute()
{
    return KLinkRouter::KsimplifyRoute (route);
}

bool KGUILink::KinsertBendPair (juce::Point<int> pressed, juce::Point<int> newPoint)
{
    return KLinkRouter::KinsertBendPair (route, pressed, newPoint);
}

// Rebuilds the drawing from the route in canvas coordinates. An untagged link is one line through
// its bends and has no labels; a tagged one is two short stubs with a label at each. Without an
// editor the old path stays.
void KGUILink::KupdatePathPosition()
{
    auto* editor = dynamic_cast<KBaseEditor*> (KgetDisplayComponent());
    if (editor == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUILink->KupdatePathPosition : Null container to show label");
        return;
    }

    origin = { std::min (route.start.x, route.end.x), std::min (route.start.y, route.end.y) };
    juce::Path path;
    if (! hasTag)
    {
        path.startNewSubPath (route.start.toFloat());
        for (int i = 0; i < route.bendCount; ++i)
        {
            const auto bend = route.bends[(size_t) i];
            origin = { std::min (origin.x, bend.x), std::min (origin.y, bend.y) };
            path.lineTo (bend.toFloat());
        }
        path.lineTo (route.end.toFloat());
        kdeleteLabels();
    }
    else
    {
        // With start (100, 50) and end (400, 80) the stubs run from 100 to 110 and from 390 to
        // 400. The labels, 50 wide, then sit at (110, 45) and (340, 75), each touching its stub
        // and centred on its row.
        path.startNewSubPath (route.start.toFloat());
        path.lineTo ((route.start + juce::Point<int> (kTagStub, 0)).toFloat());
        path.startNewSubPath ((route.end - juce::Point<int> (kTagStub, 0)).toFloat());
        path.lineTo (route.end.toFloat());

        // Made once and then only repositioned. They are added to the editor because they lie
        // beside the stubs, outside what this view itself draws.
        for (auto& label : labels)
            if (label == nullptr)
            {
                label = std::make_unique<juce::Label>();
                label->setColour (juce::Label::backgroundColourId, juce::Colour (0xffff0000));
                label->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
                label->setText (tag, juce::dontSendNotification);
                label->setTooltip (tag);
                label->setJustificationType (juce::Justification::centred);
                label->setFont (juce::Font ((float) kLabelHeight));
                label->setBorderSize ({});
                editor->addAndMakeVisible (*label);
            }
        labels[0]->setBounds (route.start.x + kTagStub, route.start.y - 5, kLabelWidth, kLabelHeight);
        labels[1]->setBounds (route.end.x - kTagStub - kLabelWidth, route.end.y - 5, kLabelWidth, kLabelHeight);
    }

    setPath (path.createPathWithRoundedCorners (10.0f));
    // Outside a bend drag this step is skipped, so code that changes the bends at other times has
    // to place the thumbs itself, as KendDrag does.
    if (gLinkThumbDragActive || gLinkThumbsShown)
        KpositionThumbs();
}

//==============================================================================
void KGUILink::kdeleteThumbs()
{
    for (auto& thumb : thumbs)
        thumb.reset();
}

void KGUILink::kdeleteLabels()
{
    for (auto& label : labels)
        label.reset();
}

// Despite its narrow name it deletes and rebuilds the thumbs. A tagged link gets none, since its
// bends are not drawn; its labels show the selection instead, bright red when selected and darker
// when not.
void KGUILink::ksetThumbVisible (bool visible)
{
    auto* editor = dynamic_cast<KBaseEditor*> (KgetDisplayComponent());
    if (editor == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUILink->ksetThumbVisible : Null container to show Thumb");
        return;
    }

    kdeleteThumbs();
    if (hasTag)
    {
        for (auto& label : labels)
            if (label != nullptr)
                label->setColour (juce::Label::backgroundColourId, juce::Colour (visible ? 0xffff0000 : 0xffb22222));
        return;
    }

    if (! visible)
        return;

    // A thumb is made for each bend but shown only for marked ones, so a later change of marks
    // needs just KshowThumbs or KpositionThumbs. The user value carries the bend index.
    for (int i = 0; i < route.bendCount; ++i)
    {
        auto thumb = std::make_unique<KGUIThumb> (kBendThumbKind, juce::Colour (0xffff0000), this);
        thumb->KsetUserValue (i);
        thumb->KsetThumbPosition (route.bends[(size_t) i].x - 4, route.bends[(size_t) i].y - 4);
        editor->addChildComponent (*thumb);
        thumb->setVisible (route.bendMarks[(size_t) i]);
        thumbs[(size_t) i] = std::move (thumb);
    }
}

// Moves existing thumbs and makes no new ones. When the route now has fewer bends than thumbs, the
// surplus ones are hidden rather than deleted.
void KGUILink::KpositionThumbs()
{
    for (int i = 0; i < KLinkRoute::kMaxBends; ++i)
    {
        auto* thumb = thumbs[(size_t) i].get();
        if (thumb == nullptr)
            continue;
        if (i < route.bendCount)
        {
            thumb->KsetThumbPosition (route.bends[(size_t) i].x - 4, route.bends[(size_t) i].y - 4);
            thumb->setVisible (route.bendMarks[(size_t) i]);
        }
        else
            thumb->setVisible (false);
    }
}

// Changes visibility only; showing still leaves out thumbs of unmarked bends and of slots beyond
// the bend count.
void KGUILink::KshowThumbs (bool show)
{
    for (int i = 0; i < KLinkRoute::kMaxBends; ++i)
        if (auto* thumb = thumbs[(size_t) i].get())
            thumb->setVisible (show && i < route.bendCount && route.bendMarks[(size_t) i]);
}

// Fills the unused slots too, so bends that come into use later start out with the same mark.
void KGUILink::KsetAllBendMarks (bool mark)
{
    route.bendMarks.fill (mark);
}

// The request depends on both ends together: clearing the start while the end is still marked
// sends a select request, and only clearing the last mark sends the deselect one.
void KGUILink::KsetStartMark (bool mark)
{
    startMark = mark;
    if (! startMark && ! endMark)
        kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkStartEndDeSelectRequestHandler (this); });
    else
        kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkStartEndSelectRequestHandler (this); });
}

void KGUILink::KsetEndMark (bool mark)
{
    endMark = mark;
    if (! startMark && ! endMark)
        kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkStartEndDeSelectRequestHandler (this); });
    else
        kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkStartEndSelectRequestHandler (this); });
}

//==============================================================================
juce::Point<int> KGUILink::kcanvasPosition (const juce::MouseEvent& event) const
{
    // The event is relative to this view, while the route is in canvas coordinates; adding the
    // view's own position converts one to the other.
    return event.getPosition() + getPosition();
}

// A detour can be pulled out only from the middle of a piece of wire: a press within 5 of an end
// or a bend is refused, as is a route type outside 1 to 3.
bool KGUILink::kdetourAllowed (juce::Point<int> press) const
{
    if (route.routeType < 1 || route.routeType > 3)
        return false;
    if (linkNear (press, route.start, 5) || linkNear (press, route.end, 5))
        return false;
    for (int i = 0; i < route.bendCount; ++i)
        if (linkNear (press, route.bends[(size_t) i], 5))
            return false;
    return true;
}

bool KGUILink::hitTest (int x, int y)
{
    const auto canvas = juce::Point<int> (x, y) + getPosition();
    const auto hit = KLinkRouter::KhitTest (route, hasTag, canvas);
    if (hit == KLinkRouter::KHit::none)
        return false;

    // Besides answering the hit, this sets the cursor. The resize cursor appears when the whole
    // link is selected, or when it is the only selected link and its last press would allow a
    // detour; that second case looks at the stored press point, not at where the mouse is now.
    const bool moveCursor = wholeSelected
                         || (kselectedLinkCount() == 1 && hit != KLinkRouter::KHit::nearBend && hasPressPoint && kdetourAllowed (pressPoint));
    setMouseCursor (moveCursor ? juce::MouseCursor::UpDownLeftRightResizeCursor : juce::MouseCursor::NormalCursor);
    return true;
}

void KGUILink::mouseDown (const juce::MouseEvent& event)
{
    // Listeners may delete this view while handling a request, so the pointer is tested after the
    // calls and before members are used again.
    const juce::Component::SafePointer<juce::Component> self (this);
    const auto canvas = kcanvasPosition (event);

    if (event.mods.isRightButtonDown())
    {
        // The link is selected before its menu is built, because the tag items depend on the
        // number of selected links and delete works on the selection.
        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
        kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkSelectRequestHandler (this); });
        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
        if (self == nullptr)
            return;

        juce::PopupMenu menu;
        if (KfillPopupMenu (menu))
        {
            // The menu returns at once and reports its choice later; the weak reference drops that
            // choice if the view has gone in the meantime.
            const juce::WeakReference<KGUIComponent> weak (this);
            menu.showMenuAsync (juce::PopupMenu::Options(), [weak] (int result)
            {
                if (auto* view = weak.get())
                    view->KperformPopupAction (result);
            });
        }
    }
    else if (event.mods.isLeftButtonDown() && event.mods.isCtrlDown())
    {
        KsetAllBendMarks (! selected);
        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
        kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkToggleSelectRequestHandler (this); });
        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
    }
    else if (event.mods.isLeftButtonDown())
    {
        bool bendHit = false;
        // Marks each bend within 5 of the press and clears the others, unused slots included, so
        // marks from an earlier press do not take part in this drag.
        for (int i = 0; i < KLinkRoute::kMaxBends; ++i)
        {
            const bool hit = i < route.bendCount && linkNear (canvas, route.bends[(size_t) i], 5);
            route.bendMarks[(size_t) i] = hit;
            bendHit = bendHit || hit;
        }

        // A press beside the bends marks them all and selects the link as a whole. A press on a
        // bend prepares a drag instead. Both must happen before the select request, which leads to
        // the marks being read.
        if (! bendHit)
            KsetAllBendMarks (true);
        else
            gLinkThumbDragActive = true;

        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
        kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkSelectRequestHandler (this); });
        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
        if (self == nullptr)
            return;

        if (bendHit)
        {
            kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragStartRequestHandler(); });
            if (self == nullptr)
                return;
            gLinkThumbsShown = true;
            // KstartDrag hides the thumbs, so they are shown again after the drag request.
            KshowThumbs (true);
        }
    }

    // Kept on the grid for a detour that mouseDrag may start later, and read by hitTest to choose
    // the cursor.
    pressPoint = { KLinkRouter::KroundToGrid (canvas.x), KLinkRouter::KroundToGrid (canvas.y) };
    hasPressPoint = true;
}

void KGUILink::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown())
        return;

    // This is the total offset since the press, not the step since the last event, which is what
    // the snapshot in KstartDrag expects.
    const auto distance = event.getOffsetFromDragStart();
    if (gLinkThumbDragActive)
    {
        kcallLinkListeners ([distance] (KGUIComponentListener& l) { l.KguiComponentMoveRequestHandler (distance.x, distance.y, 0, 0); });
        return;
    }

    // A detour starts only on the sole selected link and after more than 5 of movement in x or y:
    // (5, 5) is still taken as a click, (6, 0) is enough.
    if (kselectedLinkCount() != 1 || ! hasPressPoint || (std::abs (distance.x) <= 5 && std::abs (distance.y) <= 5)
        || ! kdetourAllowed (pressPoint))
        return;

    const auto moved = pressPoint + distance;
    const juce::Point<int> newPoint { KLinkRouter::KroundToGrid (moved.x), KLinkRouter::KroundToGrid (moved.y) };
    if (! KinsertBendPair (pressPoint, newPoint))
        return;

    // From here on, further drag events take the branch above and move the new bends. The thumbs
    // are rebuilt because the route has just gained bends that had none.
    gLinkThumbDragActive = true;
    ksetThumbVisible (true);
    KshowThumbs (true);
    const juce::Component::SafePointer<juce::Component> self (this);
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeStartHandler(); });
    kcallLinkListeners ([this] (KGUIComponentListener& l) { l.KguiLinkMultipleSelectRequestHandler (this); });
    kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiSelectionChangeEndHandler(); });
    // Requested after the bends were inserted and selected, so that the snapshot taken at the
    // start of the drag contains them.
    if (self != nullptr)
        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragStartRequestHandler(); });
}

void KGUILink::mouseUp (const juce::MouseEvent& event)
{
    // JUCE still reports the released button in the modifiers of this event, so the test holds for
    // the end of a left press.
    if (! event.mods.isLeftButtonDown())
        return;

    if (gLinkThumbDragActive)
    {
        gLinkThumbDragActive = false;
        const juce::Component::SafePointer<juce::Component> self (this);
        kcallLinkListeners ([] (KGUIComponentListener& l) { l.KguiComponentDragEndRequestHandler(); });
        // If ending the drag deleted this view, only the shared flag may still be touched.
        if (self == nullptr)
        {
            gLinkThumbsShown = false;
            return;
        }
        // A finished drag uses up its press point, so another detour needs a new press. After a
        // plain click the point is kept for hitTest.
        hasPressPoint = false;
        pressPoint = {};
    }
    gLinkThumbsShown = false;
}

//==============================================================================
KGUIDSPLocalAudioLink::KGUIDSPLocalAudioLink (KComponent* model) : KGUILinkLeafKind (model, &gColourLinkInitial) {}
// The six leaf kinds differ here only in the colour variable they hand on: the DSP kinds use
// gColourLinkInitial, the CTL kinds gColourLinkNormal.
KGUIDSPLocalLogicLink::KGUIDSPLocalLogicLink (KComponent* model) : KGUILinkLeafKind (model, &gColourLinkInitial) {}
KGUIDSPLocalControlLink::KGUIDSPLocalControlLink (KComponent* model) : KGUILinkLeafKind (model, &gColourLinkInitial) {}
KGUICTLLogicLink::KGUICTLLogicLink (KComponent* model) : KGUILinkLeafKind (model, &gColourLinkNormal) {}
KGUICTLNumericLink::KGUICTLNumericLink (KComponent* model) : KGUILinkLeafKind (model, &gColourLinkNormal) {}
KGUICTLByteStreamLink::KGUICTLByteStreamLink (KComponent* model) : KGUILinkLeafKind (model, &gColourLinkNormal) {}
