/*
 * Draws one connection point of a component and carries the user's wiring gestures from mouse to
 * data model and back. A drag packs the selected points into a shared array. The point under the
 * mouse checks and highlights a run of matching targets, and the drop asks the source point's
 * model for each link. Link views are not built by the drop itself but in the handlers that hear
 * of a new model link. A link view belongs to the point at its source end, in outputLinks or
 * inOutSourceLinks; inputLink and inOutDestLinks merely refer to views owned elsewhere.
 */
#include "ui/canvas/KGUIIO.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KGUIConnectivityComponent.h"
#include "ui/canvas/KGUILink.h"
#include "ui/editors/KBaseEditor.h"

#include <algorithm>

// Shared by the point views, so one gesture starts at most one drag. The first drag event sets it
// and the release of the left button clears it; in between, further drag events are ignored.
bool gIODragActive = false;
// The drag payload is a pointer to this array, not a copy, so its contents have to stay as they
// are from the start of the drag until the drop has read them.
juce::Array<KGUIIO*> gDraggedIOPoints;
// Filled by isInterestedInDragSource with the points it highlights and emptied by
// kclearDropTargets. Being shared, it lets one point take the highlight off its neighbours in the
// run.
juce::Array<KGUIIO*> gDropTargetIOPoints;

namespace
{
    constexpr int kSignalLoopMessage = 163;

    /** Stamps of the signal-loop walks: the millisecond counter, but never one a walk has used
        already, so that two checks within one millisecond still walk. */
    int ioNextWalkStamp()
    {
        // With the counter at 5000, two calls in the same millisecond give 5000 and then 5001,
        // because last + 1 wins over the unchanged counter. The mask below drops the top bit so
        // that the int is not negative.
        static juce::uint32 last = 0;
        last = std::max (juce::Time::getMillisecondCounter(), last + 1);
        return (int) (last & 0x7fffffff);
    }

    /** The editor shows the link as a child and hears its requests (unless it shows no
        links); while an undo puts things back, the link joins its selection. */
    void ioShowLinkInEditor (KGUILink& link, KComponent* editorModel)
    {
        if (auto* editor = dynamic_cast<KBaseEditor*> (editorModel))
            editor->KaddChild (&link);
    }
}

// The view listens to its model from construction on, which is how it hears of links made or
// deleted there. A model that is not a KIO gives a view without a point, and the methods below
// test KgetIOModel for that case.
KGUIIO::KGUIIO (KComponent* model) : KGUIComponent (model)
{
    if (auto* point = dynamic_cast<KIO*> (model))
        point->KaddIOListener (this); // ignores a second registration
}

// Deletes only the links that start here; arriving ones belong to the points they come from. The
// view then leaves the model's listener list so that the model does not call a destroyed view.
KGUIIO::~KGUIIO()
{
    kdeleteAllLinkViews();
    if (auto* point = dynamic_cast<KIO*> (dataModel))
        point->KremoveIOListener (this);
    ioListeners.clear();
}

void KGUIIO::kdeleteAllLinkViews()
{
    // A link this point owns may still be attached at its destination point; it is released
    // there first so that no point keeps a pointer to a deleted link.
    for (auto* list : { &outputLinks, &inOutSourceLinks })
    {
        // The list is copied and emptied before the first delete, so a call back into this point
        // while a link is torn down finds no half-deleted entries and cannot disturb the loop.
        const auto links = *list;
        list->clear();
        for (auto* link : links)
        {
            link->KreleaseDestination();
            delete link;
        }
    }
}

//==============================================================================
void KGUIIO::KobjectInitialize()
{
    // Can run again on a point already in use: the old link views go first, then they are rebuilt
    // from the model. Arriving links are only forgotten here, since this point does not own them.
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    inputLink = nullptr;
    dropHighlight = false;
    kdeleteAllLinkViews();
    inOutDestLinks.clear();

    behaviour = kBehaviourUnread;
    if (auto* point = KgetIOModel())
    {
        // Read before the views are made, because it decides which of the model's link lists is
        // used. An input point builds none; the view of its link is built by the output or in-out
        // point at the other end.
        behaviour = point->KgetBehaviour();
        if (behaviour == K_IO_OUTPUT)
            for (auto* link : point->KgetOutputLinks())
                kmakeLinkView (link, false, nullptr);
        else if (behaviour == K_IO_INOUT)
            for (auto* link : point->KgetInOutSourceLinks())
                kmakeLinkView (link, true, nullptr);
    }

    KGUIComponent::KobjectInitialize();
}

// Builds the view of one model link and puts it in the list that owns it. With a null caller, as
// during initialization, it stops there. With a non-null caller the link is also connected, given
// the display mode and shown in the editor. The caller text itself is not read, only tested for
// null.
void KGUIIO::kmakeLinkView (KComponent* linkModel, bool inOut, const char* caller)
{
    if (linkModel == nullptr || linkModel->KgetGUIObjectID() == kViewGUIObjectID)
        return;

    // Held by the unique_ptr until the cast proves it is a link view, so a view of another kind is
    // deleted on the early return. After release() the point's list is the owner.
    std::unique_ptr<KGUIComponent> made (linkModel->KcreateGUIComponent (this));
    auto* link = dynamic_cast<KGUILink*> (made.get());
    if (link == nullptr)
        return;

    made.release();
    if (inOut)
        KaddInOutSourceLink (link);
    else
        KaddOutputLink (link);

    if (caller == nullptr)
        return;

    // A link the model has just made: attach it, route it and show it.
    link->KreConnectGUILinks();
    link->KsetDisplayMode (displayMode, editable);
    link->KaddToDisplay();
    ioShowLinkInEditor (*link, KgetDisplayComponent());
}

void KGUIIO::KobjectClone (KBaseObject*, bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KGUIIO::KobjectClone: Does NOT support object clone for GUI IO!");
}

void KGUIIO::KtriggerContainerAutoSelectNewComponent (bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KGUIIO::KtriggerContainerAutoSelectNewComponent: Should not be called. Programming error!");
}

void KGUIIO::KtriggerContainerMultiObjectUndo (bool)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KGUIIO::KtriggerContainerMultiObjectUndo: Should not be called. Programming error!");
}

template <typename Call>
void KGUIIO::kcallIOListeners (Call&& call)
{
    // A listener may remove itself or others, or delete this view, during the call. Hence the
    // backward walk, the index cut to the current size each round and the exit once the view is
    // gone. With three listeners, if the call at index 2 removes two, the next index 1 is cut to 0
    // and the one left is still called.
    const juce::Component::SafePointer<KGUIIO> self (this);
    for (int i = (int) ioListeners.size() - 1; i >= 0; --i)
    {
        i = std::min (i, (int) ioListeners.size() - 1);
        if (i < 0)
            break;
        call (*ioListeners[(size_t) i]);
        if (self == nullptr)
            return;
    }
}

void KGUIIO::KrequestSelect()
{
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestBegin(); });
    kcallIOListeners ([this] (KGUIIOListener& l) { l.KguiIOSelectRequest (this); });
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestEnd(); });
}

void KGUIIO::KrequestToggleSelect()
{
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestBegin(); });
    kcallIOListeners ([this] (KGUIIOListener& l) { l.KguiIOToggleSelectRequest (this); });
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestEnd(); });
}

void KGUIIO::KnotifySelectionChangeStart()
{
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestBegin(); });
}

// Unlike the single select, toggle and deselect requests, this sends no begin or end. The caller
// brackets a series of them with KnotifySelectionChangeStart and KnotifySelectionChangeEnd, so
// listeners get one change for the whole group.
void KGUIIO::KrequestMultipleSelect()
{
    kcallIOListeners ([this] (KGUIIOListener& l) { l.KguiIOMultipleSelectRequest (this); });
}

void KGUIIO::KnotifySelectionChangeEnd()
{
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestEnd(); });
}

void KGUIIO::KrequestDeSelect()
{
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestBegin(); });
    kcallIOListeners ([this] (KGUIIOListener& l) { l.KguiIODeSelectRequest (this); });
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestEnd(); });
}

// Shows only the links that start here, so a link is not added a second time from its destination.
// Without an editor as display component nothing happens. The lists are copied because showing a
// link may change them.
void KGUIIO::KaddToDisplay()
{
    auto* editorModel = KgetDisplayComponent();
    if (dynamic_cast<KBaseEditor*> (editorModel) == nullptr)
        return;

    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : std::vector<KGUILink*> (*list))
        {
            ioShowLinkInEditor (*link, editorModel);
            link->KaddToDisplay();
        }
}

// Takes arriving links off the display too, since a link makes no sense with one end gone. The
// views are neither deleted nor dropped from the lists here, so KaddToDisplay can show the point's
// own links again.
void KGUIIO::KremoveFromDisplay()
{
    auto* editor = dynamic_cast<KBaseEditor*> (KgetDisplayComponent());
    if (editor == nullptr)
        return;

    std::vector<KGUILink*> all (outputLinks);
    all.insert (all.end(), inOutSourceLinks.begin(), inOutSourceLinks.end());
    if (inputLink != nullptr)
        all.push_back (inputLink);
    all.insert (all.end(), inOutDestLinks.begin(), inOutDestLinks.end());

    for (auto* link : all)
    {
        // The order matters to the listeners: they are told while the link is still a child of the
        // editor, and only then is it taken out.
        link->KremoveFromDisplay();
        kcallIOListeners ([link] (KGUIIOListener& l) { l.KguiIOLinkRemovedRequest (link); });
        editor->KremoveChild (link);
    }
}

void KGUIIO::KapplyBounds()
{
    repaint();
}

KComponent* KGUIIO::KgetDisplayComponent()
{
    // Found through the parent view on first use and then kept. While it is null the search is
    // repeated on each call, so asking before the point has a parent does no lasting harm.
    if (displayComponent == nullptr)
        if (auto* parentView = KgetParent() != nullptr ? KgetParent()->KasGUIComponent() : nullptr)
            displayComponent = parentView->KgetDisplayComponent();
    return displayComponent;
}

void KGUIIO::KsetDisplayMode (int mode, bool isEditable)
{
    KGUIComponent::KsetDisplayMode (mode, isEditable);
    // Arriving links are left out: they get the mode from the point that owns them.
    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : *list)
            link->KsetDisplayMode (mode, isEditable);
}

// Marks the near end of each attached link: the start of links that leave this point, the end of
// those that arrive. The early return keeps marks and cursor from being set again when nothing
// changes.
void KGUIIO::KsetSelected (bool isSelected)
{
    if (isSelected == selected)
        return;

    KGUIComponent::KsetSelected (isSelected);
    selected = isSelected;
    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : std::vector<KGUILink*> (*list))
            link->KsetStartMark (isSelected);
    if (inputLink != nullptr)
        inputLink->KsetEndMark (isSelected);
    for (auto* link : std::vector<KGUILink*> (inOutDestLinks))
        link->KsetEndMark (isSelected);

    // A selected point offers the copy cursor as a hint that it can be dragged to make links. The
    // pointing hand stands in when that cursor has not been created.
    if (isSelected && gCopyCursor != nullptr)
        setMouseCursor (*gCopyCursor);
    else
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
    repaint();
}

bool KGUIIO::KselectInRegion (int left, int top, int right, int bottom, bool enclosedOnly)
{
    bool any = false;
    // The call stands to the left of || on purpose. With any first, the test would stop at the
    // first link selected and the remaining links would not be asked.
    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : std::vector<KGUILink*> (*list))
            any = link->KselectInRegion (left, top, right, bottom, enclosedOnly) || any;
    return any;
}

void KGUIIO::KupdateDataModel() {}

void KGUIIO::KobtainDataFromModel()
{
    if (auto* point = KgetIOModel())
        behaviour = point->KgetBehaviour();
}

// Used when the point itself goes away: links at both ends are deleted, including arriving ones
// that another point owns. This differs from the destructor, which leaves arriving links alone.
void KGUIIO::KremoveOwnedViews()
{
    std::vector<KGUILink*> all (outputLinks);
    all.insert (all.end(), inOutSourceLinks.begin(), inOutSourceLinks.end());
    if (inputLink != nullptr)
        all.push_back (inputLink);
    all.insert (all.end(), inOutDestLinks.begin(), inOutDestLinks.end());

    // Each link leaves the lists of both its ends before it goes, so the point at the other
    // end keeps no pointer to it.
    for (auto* link : all)
    {
        // Detaches the link from the far end while it still exists. The erases after it repeat the
        // removal for this point's own lists, so no entry is left here whatever the link has
        // already taken out.
        link->KremoveOwnedViews();
        outputLinks.erase (std::remove (outputLinks.begin(), outputLinks.end(), link), outputLinks.end());
        inOutSourceLinks.erase (std::remove (inOutSourceLinks.begin(), inOutSourceLinks.end(), link), inOutSourceLinks.end());
        inOutDestLinks.erase (std::remove (inOutDestLinks.begin(), inOutDestLinks.end(), link), inOutDestLinks.end());
        if (inputLink == link)
            inputLink = nullptr;
        delete link;
    }

    outputLinks.clear();
    inOutSourceLinks.clear();
    inOutDestLinks.clear();
    inputLink = nullptr;
    repaint();
}

//==============================================================================
bool KGUIIO::KisLinkableWith (const KPointIdentity& other)
{
    auto* point = KgetIOModel();
    if (point == nullptr || other.pointType != point->KgetPointInfo().pointType)
        return false;

    switch (KgetBehaviour())
    {
        case K_IO_INPUT:
            return (other.behaviour == K_IO_OUTPUT || other.behaviour == K_IO_INOUT) && ! point->KisConnected();
        case K_IO_OUTPUT:
            return other.behaviour == K_IO_INPUT || other.behaviour == K_IO_INOUT;
        case K_IO_INOUT:
            if (other.behaviour == K_IO_OUTPUT)
                return inputLink == nullptr;
            return other.behaviour == K_IO_INPUT || other.behaviour == K_IO_INOUT;
        default:
            return false;
    }
}

bool KGUIIO::KisDifferentComponent (KBaseObject* a, KBaseObject* b)
{
    return a != b;
}

// Works out which of the two points is the source, because the link is created through the
// source's model and the source address comes first. Dropping output 2 of component 5 on input 0
// of component 9 calls KcreateNewOutputLink (5, 2, 9, 0) on the dropped point. Between two in-out
// points the dropped one is the source. Two inputs or two outputs end in the error branch.
void KGUIIO::KhandleDropItem (KGUIIO* dropped)
{
    if (dropped == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUIIO->KhandleDropItem : Cannot create link");
        return;
    }

    juce::uint16 pID = 0, dID = 0;
    int pIndex = 0, dIndex = 0;
    KgetPointAddress (pID, pIndex);
    dropped->KgetPointAddress (dID, dIndex);

    const int p = KgetBehaviour();
    const int d = dropped->KgetBehaviour();

    if (p == K_IO_OUTPUT && (d == K_IO_INPUT || d == K_IO_INOUT))
        KcreateNewOutputLink (pID, pIndex, dID, dIndex);
    else if (p == K_IO_INPUT && d == K_IO_OUTPUT)
        dropped->KcreateNewOutputLink (dID, dIndex, pID, pIndex);
    else if (p == K_IO_INPUT && d == K_IO_INOUT)
        dropped->KcreateNewInputAndOutputSourceLink (dID, dIndex, pID, pIndex);
    else if (p == K_IO_INOUT && d == K_IO_INPUT)
        KcreateNewInputAndOutputSourceLink (pID, pIndex, dID, dIndex);
    else if (p == K_IO_INOUT && d == K_IO_OUTPUT)
        dropped->KcreateNewOutputLink (dID, dIndex, pID, pIndex);
    else if (p == K_IO_INOUT && d == K_IO_INOUT)
        dropped->KcreateNewInputAndOutputSourceLink (dID, dIndex, pID, pIndex);
    else
        KUtility::KwriteLog (K_LOG_ERROR, "KGUIIO->KhandleDropItem : Invalid Drop IO type. Add aborted!");
}

// Creates the link in the model only. The view follows when the model reports the new link to
// KIONewOutputSourceLinkCreatedHandler, so none is made here.
void KGUIIO::KcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    auto* point = KgetIOModel();
    if (point == nullptr || point->KcreateNewOutputLink (sourceID, sourceIndex, destinationID, destinationIndex) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR, "KGUIIO::KcreateNewOutputLink: Error adding output GUI link! Data Model or Editor does not exists");
}

void KGUIIO::KcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    auto* point = KgetIOModel();
    if (point == nullptr || point->KcreateNewInputAndOutputSourceLink (sourceID, sourceIndex, destinationID, destinationIndex) == nullptr)
        KUtility::KwriteLog (K_LOG_ERROR,
                             "KGUIIO::KcreateNewInputAndOutputSourceLink: Error adding output GUI link! Data Model or Editor does not exists");
}

//==============================================================================
void KGUIIO::mouseDown (const juce::MouseEvent& event)
{
    // A press with both buttons down is ignored as well. Selecting on the press, before a drag can
    // start, means the point under the mouse has been through selection by the time mouseDrag
    // collects the selected points.
    if (! event.mods.isLeftButtonDown() || event.mods.isRightButtonDown())
        return;

    const bool toggle = event.mods.isCtrlDown();
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestBegin(); });
    if (toggle)
        kcallIOListeners ([this] (KGUIIOListener& l) { l.KguiIOToggleSelectRequest (this); });
    else
        kcallIOListeners ([this] (KGUIIOListener& l) { l.KguiIOSelectRequest (this); });
    kcallIOListeners ([] (KGUIIOListener& l) { l.KguiIORequestEnd(); });
}

void KGUIIO::mouseDrag (const juce::MouseEvent& event)
{
    if (! event.mods.isLeftButtonDown() || gIODragActive)
        return;

    // Set before the checks, so a point that cannot be dragged logs its error once per gesture and
    // not again on each drag event.
    gIODragActive = true;
    auto* owner = kgetOwner();
    if (owner == nullptr || KgetIOModel() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGUIIO->mouseDrag : Dragging IO from non Connectivity component! Abort Operation!");
        return;
    }

    // The array is emptied before the owner is asked for its selected points of this behaviour, so
    // nothing from an earlier drag is carried along.
    gDraggedIOPoints.clearQuick();
    owner->KgetSelectedIOPointInfo (KgetBehaviour(), 0);
    // Repeats drag events every 50 ms even while the mouse rests. Those repeats come back into
    // mouseDrag, where gIODragActive keeps them from starting another drag.
    juce::Component::beginDragAutoRepeat (50);
    const KDragAndDropData::Ptr data (new KDragAndDropData (KDragAndDropData::kDragKindIOPoints, &gDraggedIOPoints));
    // The framework draws a picture of the source when it is given none; a transparent pixel
    // keeps the drag without one. A drag held inside its container would look for targets
    // only within this point view, so it runs over the application's own windows (never
    // outside them: no external drag is offered).
    startDragging (juce::var (data.get()), this, juce::ScaledImage (juce::Image (juce::Image::ARGB, 1, 1, true), 1.0), true);
}

void KGUIIO::mouseUp (const juce::MouseEvent& event)
{
    // JUCE still reports the released button in the modifiers of a mouse-up, so this is true when
    // the left button is the one let go.
    if (event.mods.isLeftButtonDown())
        gIODragActive = false;
}

// The full rectangle takes the mouse, also where a leaf's painted shape leaves gaps, which makes
// small points easier to hit.
bool KGUIIO::hitTest (int x, int y)
{
    return x >= 0 && x <= pointWidth && y >= 0 && y <= pointHeight;
}

void KGUIIO::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffff0000));
    g.fillRect (0, 0, pointWidth, pointHeight);
}

const juce::Path* KGUIIO::kgetShape (int) const
{
    return nullptr;
}

juce::Colour KGUIIO::kgetUnlinkedColour() const
{
    return juce::Colour (0xffff0000);
}

// Paints the shape for the point's behaviour, or the plain rectangle when there is no model or no
// shape. One state wins over the next in this order: drop highlight, selected, connected,
// unlinked. Connection is read from the model, so the colour is right even before a link view has
// been attached.
void KGUIIO::kpaintLeafKind (juce::Graphics& g)
{
    auto* point = KgetIOModel();
    const auto* shape = point != nullptr ? kgetShape (point->KgetBehaviour()) : nullptr;
    if (shape == nullptr)
    {
        // The qualified name bypasses virtual dispatch. A leaf whose paint override calls this
        // method would otherwise recurse without end.
        KGUIIO::paint (g);
        return;
    }

    juce::Colour colour = kgetUnlinkedColour();
    if (dropHighlight)
        colour = gColourIOHighlight;
    else if (selected)
        colour = gColourIOSelected;
    else if (point->KisConnected())
        colour = gColourLocalIOLinked;

    g.setColour (colour);
    g.fillPath (*shape);
}

//==============================================================================
KGUIIO* KGUIIO::kgetCandidate (KGUIIO* target, int relativeIndex)
{
    if (relativeIndex == 0)
        return target;

    auto* owner = target->kgetOwner();
    if (owner == nullptr)
        return nullptr;

    const int position = target->KgetPointIndex() + relativeIndex;
    return target->KgetBehaviour() == K_IO_OUTPUT ? owner->KgetOutputPointView (position) : owner->KgetInputPointView (position);
}

// More than a query: on success it also highlights the targets. It refuses a drag that starts on
// the same component, a run with no partner for one of its points, and a pair in which either side
// declines the link.
bool KGUIIO::isInterestedInDragSource (const SourceDetails& details)
{
    auto* data = KDragAndDropData::KfromDescription (details.description);
    if (! editable || data == nullptr || data->dragKind != KDragAndDropData::kDragKindIOPoints || data->dragPayload == nullptr
        || kgetOwner() == nullptr || KgetIOModel() == nullptr)
        return false;

    const auto& dragged = *static_cast<juce::Array<KGUIIO*>*> (data->dragPayload);
    auto* first = dragged.getFirst();
    if (first == nullptr || first->KgetIOModel() == nullptr
        || ! KisDifferentComponent (first->KgetIOModel()->KgetParent(), KgetIOModel()->KgetParent()))
        return false;

    juce::Array<KGUIIO*> candidates;
    for (auto* d : dragged)
    {
        auto* candidate = d != nullptr ? kgetCandidate (this, d->KgetDragRelativeIndex()) : nullptr;
        if (candidate == nullptr || candidate == d || candidate->KgetIOModel() == nullptr || d->KgetIOModel() == nullptr)
            return false;
        // Both directions are needed because KisLinkableWith looks only at the state of the point
        // it is called on.
        if (! candidate->KisLinkableWith (d->KgetPointIdentity()) || ! d->KisLinkableWith (candidate->KgetPointIdentity()))
            return false;
        candidates.add (candidate);
    }

    // Every candidate must fit before any is marked: a run of points drops whole or not at all.
    for (auto* candidate : candidates)
        gDropTargetIOPoints.addIfNotAlreadyThere (candidate);
    KsetDropHighlight (true);
    for (auto* candidate : gDropTargetIOPoints)
        candidate->KsetDropHighlight (true);
    return true;
}

// Clears this point separately, then each point of the shared run. Called both on leaving the
// target and at the end of a drop.
void KGUIIO::kclearDropTargets()
{
    KsetDropHighlight (false);
    for (auto* point : gDropTargetIOPoints)
        point->KsetDropHighlight (false);
    gDropTargetIOPoints.clearQuick();
}

void KGUIIO::itemDragExit (const SourceDetails&)
{
    kclearDropTargets();
}

void KGUIIO::itemDropped (const SourceDetails& details)
{
    auto* data = KDragAndDropData::KfromDescription (details.description);
    auto* owner = kgetOwner();
    if (editable && data != nullptr && data->dragKind == KDragAndDropData::kDragKindIOPoints && data->dragPayload != nullptr
        && owner != nullptr && KgetIOModel() != nullptr)
    {
        // A copy, unlike in isInterestedInDragSource: making links can change the selection and
        // with it the shared array, and the loop below must keep its list.
        const auto dragged = *static_cast<juce::Array<KGUIIO*>*> (data->dragPayload);
        auto* first = dragged.getFirst();
        auto* firstOwner = first != nullptr ? first->kgetOwner() : nullptr;
        if (firstOwner != nullptr)
        {
            // Opens one undo group for the whole run. It must be closed with false on both paths,
            // which is why the loop case skips the linking by a flag and does not return early.
            owner->KtriggerContainerMultiObjectUndo (true);

            const int targetBehaviour = KgetBehaviour();
            bool loop = false;
            if (targetBehaviour == K_IO_INPUT || targetBehaviour == K_IO_OUTPUT)
            {
                // The signal flows from source to destination, whichever end was dragged. Dropped
                // on an input, the target's owner is the destination; dropped on an output, the
                // dragged points' owner is. An in-out target skips the check.
                auto* destination = targetBehaviour == K_IO_INPUT ? owner : firstOwner;
                auto* source = targetBehaviour == K_IO_INPUT ? firstOwner : owner;
                // A false result means the new link would close a loop. This first walk highlights
                // the links involved, and they stay lit while the warning is open.
                if (! destination->KcheckSignalLoop (source, true, ioNextWalkStamp()))
                {
                    loop = true;
                    KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (kSignalLoopMessage));
                    // The same walk with highlight off clears the marks once the box is closed. It
                    // needs a fresh stamp, or the components would count as already walked.
                    destination->KcheckSignalLoop (source, false, ioNextWalkStamp());
                }
            }

            if (! loop)
            {
                owner->KtriggerContainerAutoSelectNewComponent (true);
                int targetLeft = 0, targetTop = 0, firstLeft = 0, firstTop = 0;
                KgetCanvasPosition (targetLeft, targetTop);
                first->KgetCanvasPosition (firstLeft, firstTop);

                // Changes only the order in which links are made, not which points are paired. For
                // an input target at top 200 with the first dragged point at top 100, three points
                // are handled as 2, 1, 0; with the tops swapped, as 0, 1, 2.
                const bool fromLast = (targetTop < firstTop && targetBehaviour == K_IO_OUTPUT)
                                   || (targetTop > firstTop && targetBehaviour != K_IO_OUTPUT);
                // Making a link may delete this view, and kgetCandidate needs it alive, so the
                // loop stops when it is gone.
                const juce::Component::SafePointer<KGUIIO> self (this);
                for (int n = 0; n < dragged.size() && self != nullptr; ++n)
                {
                    auto* d = dragged[fromLast ? dragged.size() - 1 - n : n];
                    if (auto* candidate = d != nullptr ? kgetCandidate (this, d->KgetDragRelativeIndex()) : nullptr)
                        candidate->KhandleDropItem (d);
                }
                owner->KtriggerContainerAutoSelectNewComponent (false);
            }

            owner->KtriggerContainerMultiObjectUndo (false);
            if (! loop)
                owner->KnotifyLinksDrawn();
        }
    }

    // Runs for a refused or looping drop too, so no highlight outlives the drag.
    kclearDropTargets();
}

//==============================================================================
void KGUIIO::KIONewInputAndOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16, int, juce::uint16, int)
{
    if (KgetIOModel() == nullptr || dynamic_cast<KBaseEditor*> (KgetDisplayComponent()) == nullptr || link == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR,
                             "KGUIIO::KIONewInputAndOutputSourceLinkCreatedHandler: Error adding output GUI link! Data Model or Editor does not exists");
        return;
    }
    kmakeLinkView (link, true, "in-out");
}

void KGUIIO::KIONewOutputSourceLinkCreatedHandler (KComponent* link, juce::uint16, int, juce::uint16, int)
{
    if (KgetIOModel() == nullptr || dynamic_cast<KBaseEditor*> (KgetDisplayComponent()) == nullptr || link == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR,
                             "KGUIIO::KIONewOutputSourceLinkCreatedHandler: Error adding output GUI link! Data Model or Editor does not exists");
        return;
    }
    kmakeLinkView (link, false, "output");
}

// Finds the view by its model among the links that start here, detaches it from both ends and
// deletes it. An unknown link is logged and nothing else changes.
void KGUIIO::kdeleteLinkViewFor (KComponent* linkModel, bool inOut, const char* caller)
{
    auto& list = inOut ? inOutSourceLinks : outputLinks;
    const auto found = std::find_if (list.begin(), list.end(), [linkModel] (KGUILink* l) { return l->KgetDataModel() == linkModel; });
    if (found == list.end())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (caller) + ": Error deleting Output GUI link object!");
        return;
    }

    auto* link = *found;
    link->KremoveOwnedViews();
    // Searches again and does not use found: KremoveOwnedViews may already have taken the link out
    // of this list, which would leave that iterator invalid.
    list.erase (std::remove (list.begin(), list.end(), link), list.end());
    delete link;
    repaint();
}

void KGUIIO::KIOInputAndOutputSourceLinkDeletedHandler (KComponent* link)
{
    kdeleteLinkViewFor (link, true, "KGUIIO::KIOInputAndOutputSourceLinkDeletedHandler");
}

void KGUIIO::KIOOutputSourceLinkDeletedHandler (KComponent* link)
{
    kdeleteLinkViewFor (link, false, "KGUIIO::KIOOutputSourceLinkDeletedHandler");
}

//==============================================================================
bool KGUIIO::kaddToList (std::vector<KGUILink*>& list, KGUILink* link, const char* warning)
{
    if (std::find (list.begin(), list.end(), link) != list.end())
    {
        KUtility::KwriteLog (K_LOG_WARNING, warning);
        return true;
    }
    list.push_back (link);
    repaint();
    return true;
}

bool KGUIIO::kremoveFromList (std::vector<KGUILink*>& list, KGUILink* link, const char* error)
{
    const auto found = std::find (list.begin(), list.end(), link);
    if (found == list.end())
    {
        KUtility::KwriteLog (K_LOG_ERROR, error);
        return false;
    }
    list.erase (found);
    repaint();
    return true;
}

bool KGUIIO::KaddOutputLink (KGUILink* link)
{
    return kaddToList (outputLinks, link, "KGUIIO::KaddOutputLink: IO point already has the link added");
}

bool KGUIIO::KaddInOutSourceLink (KGUILink* link)
{
    return kaddToList (inOutSourceLinks, link, "KGUIIO::KaddInOutSourceLink: IO point already has the link added");
}

bool KGUIIO::KaddInOutDestLink (KGUILink* link)
{
    return kaddToList (inOutDestLinks, link, "KGUIIO::KaddInOutDestLink: IO point already has the link added");
}

// An input has room for one link. When another is already attached, that one is kept, the new one
// is not stored and the result is still true, so the return value does not show which case
// occurred.
bool KGUIIO::KaddInputLink (KGUILink* link)
{
    if (inputLink != nullptr && inputLink != link)
    {
        KUtility::KwriteLog (K_LOG_WARNING, "KGUIIO::KaddInputLink: Adding input link to IO points that already has input connected");
        return true;
    }
    // The point is drawn linked from its model, which took the link before its view came
    // (a link put back by an undo): the point shows it only when painted again.
    if (inputLink != link)
    {
        inputLink = link;
        repaint();
    }
    return true;
}

bool KGUIIO::KremoveOutputLink (KGUILink* link)
{
    return kremoveFromList (outputLinks, link, "KGUIIO::KremoveOutputLink: Cannot remove output link");
}

bool KGUIIO::KremoveInOutSourceLink (KGUILink* link)
{
    return kremoveFromList (inOutSourceLinks, link, "KGUIIO::KremoveInOutSourceLink: Cannot remove input and output link");
}

bool KGUIIO::KremoveInOutDestLink (KGUILink* link)
{
    return kremoveFromList (inOutDestLinks, link, "KGUIIO::KremoveInOutDestLink: Cannot remove input and output link");
}

bool KGUIIO::KremoveInputLink (KGUILink* link)
{
    if (inputLink != link)
        KUtility::KwriteLog (K_LOG_WARNING, "KGUIIO::KremoveInputLink: Link object does not match.");
    // Cleared either way, and drawn again as it now stands.
    inputLink = nullptr;
    repaint();
    return true;
}

bool KGUIIO::KreConnectGUIIOLinks()
{
    bool ok = true;
    // Carries on after a failure so that the remaining links are still connected; a single failure
    // makes the result false. The number logged counts within one list and starts again at 0 for
    // the second.
    for (auto* list : { &outputLinks, &inOutSourceLinks })
    {
        const auto links = *list;
        for (size_t i = 0; i < links.size(); ++i)
            if (! links[i]->KreConnectGUILinks())
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KGUIIO::KreConnectGUIIOLinks: Error reconnecting GUI link number:" + juce::String ((int) i));
                ok = false;
            }
    }
    return ok;
}

//==============================================================================
KIO* KGUIIO::KgetIOModel() const
{
    return dynamic_cast<KIO*> (dataModel);
}

// Null when the parent is not a connectivity component. Such a point cannot be dragged or dropped
// on, and KgetCanvasPosition gives 0, 0 for it.
KGUIConnectivityComponent* KGUIIO::kgetOwner() const
{
    return dynamic_cast<KGUIConnectivityComponent*> (KgetParent());
}

void KGUIIO::KgetCanvasPosition (int& left, int& top)
{
    left = 0;
    top = 0;
    if (auto* owner = kgetOwner())
    {
        // The point's position is relative to its owner, so the owner's is added: an owner at x
        // 300 with pointLeft 8 gives 308.
        left = owner->getX() + pointLeft;
        top = owner->getY() + pointTop;
    }
}

// Gives the pair by which the model names a point when links are created: component ID and point
// number. Without a model both are 0.
void KGUIIO::KgetPointAddress (juce::uint16& componentID, int& index)
{
    componentID = 0;
    index = 0;
    if (auto* point = KgetIOModel())
    {
        componentID = point->KgetComponentID();
        index = point->KgetPointInfo().number;
    }
}

int KGUIIO::KgetPointIndex()
{
    auto* point = KgetIOModel();
    return point != nullptr ? point->KgetPointInfo().number : 0;
}

int KGUIIO::KgetBehaviour()
{
    // Read from the model once and then kept; KobtainDataFromModel and KobjectInitialize refresh
    // it. Without a model it stays kBehaviourUnread, which matches no branch in KisLinkableWith or
    // KhandleDropItem.
    if (behaviour == kBehaviourUnread)
        if (auto* point = KgetIOModel())
            behaviour = point->KgetBehaviour();
    return behaviour;
}

KGUIIO::KPointIdentity KGUIIO::KgetPointIdentity()
{
    KPointIdentity identity;
    if (auto* point = KgetIOModel())
        identity = { point->KgetPointInfo().pointType, point->KgetBehaviour(), point->KgetPointInfo().number };
    return identity;
}

void KGUIIO::KsetDropHighlight (bool highlight)
{
    dropHighlight = highlight;
    repaint();
}

void KGUIIO::KsetPointPosition (int left, int top)
{
    pointLeft = left;
    pointTop = top;
    setBounds (pointLeft, pointTop, pointWidth, pointHeight);
}

void KGUIIO::KsetPointSize (int w, int h)
{
    pointWidth = w;
    pointHeight = h;
    setBounds (pointLeft, pointTop, pointWidth, pointHeight);
}

// Orientation 1 gives a point 12 wide and 20 high, 2 the reverse. Other values are stored but
// leave the size alone.
void KGUIIO::KsetOrientation (int newOrientation)
{
    orientation = newOrientation;
    if (orientation == 1)
        KsetPointSize (12, 20);
    else if (orientation == 2)
        KsetPointSize (20, 12);
}

// Listeners are not owned and must remove themselves before they go. A null or repeated one is
// ignored, so a listener hears each event once.
void KGUIIO::KaddIOListener (KGUIIOListener* listener)
{
    if (listener != nullptr && std::find (ioListeners.begin(), ioListeners.end(), listener) == ioListeners.end())
        ioListeners.push_back (listener);
}

void KGUIIO::KremoveIOListener (KGUIIOListener* listener)
{
    const auto found = std::find (ioListeners.begin(), ioListeners.end(), listener);
    if (found != ioListeners.end())
        ioListeners.erase (found);
}

// Tells whether a link of this point already uses the column. Leaving links are judged by their
// first bend, arriving ones by their last: with four bends, bends[0].x for an output and
// bends[3].x otherwise. The bend count is tested first because a route without bends has no such
// entry.
bool KGUIIO::KhasLinkOnVerticalChannel (int column)
{
    if (KgetBehaviour() == K_IO_OUTPUT)
    {
        for (auto* list : { &outputLinks, &inOutSourceLinks })
            for (auto* link : *list)
                if (link->KgetRoute().bendCount > 0 && link->KgetRoute().bends[0].x == column)
                    return true;
        return false;
    }

    const auto lastBendIn = [column] (const KLinkRoute& r) { return r.bends[(size_t) (r.bendCount - 1)].x == column; };
    if (inputLink != nullptr && inputLink->KgetRoute().bendCount >= 2 && lastBendIn (inputLink->KgetRoute()))
        return true;
    for (auto* link : inOutDestLinks)
        if (link->KgetRoute().bendCount > 0 && lastBendIn (link->KgetRoute()))
            return true;
    return false;
}

// The counterpart for rows, and only for routes of four bends or more. A leaving link is judged by
// bends[1].y, an arriving one by the last bend but one, so bends[2].y when there are four.
bool KGUIIO::KhasLinkOnHorizontalChannel (int row)
{
    if (KgetBehaviour() == K_IO_OUTPUT)
    {
        for (auto* list : { &outputLinks, &inOutSourceLinks })
            for (auto* link : *list)
                if (link->KgetRoute().bendCount >= 4 && link->KgetRoute().bends[1].y == row)
                    return true;
        return false;
    }

    std::vector<KGUILink*> arriving (inOutDestLinks);
    if (inputLink != nullptr)
        arriving.push_back (inputLink);
    for (auto* link : arriving)
    {
        const auto& r = link->KgetRoute();
        if (r.bendCount >= 4 && r.bends[(size_t) (r.bendCount - 2)].y == row)
            return true;
    }
    return false;
}

// Moves only the ends that touch this point, so it covers arriving links as well as leaving ones.
// KupdateLinkPaths below handles just the links this point owns.
void KGUIIO::KupdateLinkEnds()
{
    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : std::vector<KGUILink*> (*list))
            link->KupdateStartPoint();
    if (inputLink != nullptr)
        inputLink->KupdateEndPoint();
    for (auto* link : std::vector<KGUILink*> (inOutDestLinks))
        link->KupdateEndPoint();
}

void KGUIIO::KupdateLinkPaths()
{
    for (auto* list : { &outputLinks, &inOutSourceLinks })
        for (auto* link : std::vector<KGUILink*> (*list))
            link->KupdatePathPosition();
}

// One step of the loop search; true means no way back to start was found. An input or in-out
// passes the question to its owner, and an output follows its links to their destinations. The
// stamp is handed along unchanged so that the whole walk counts as one.
bool KGUIIO::KmarkSignalLoop (KGUIConnectivityComponent* start, bool highlight, int stamp)
{
    if (KgetBehaviour() != K_IO_OUTPUT)
    {
        auto* owner = kgetOwner();
        return owner == nullptr || owner->KmarkSignalLoop (start, highlight, stamp);
    }

    bool free = true;
    for (auto* link : std::vector<KGUILink*> (outputLinks))
        if (auto* destination = link->KgetDestinationView())
            if (! destination->KmarkSignalLoop (start, highlight, stamp))
            {
                // Set as the recursion returns, so each link on the way to the loop is marked. The
                // loop does not stop at the first hit, because other links of this output may lead
                // back as well.
                link->KsetLoopHighlight (highlight);
                free = false;
            }
    return free;
}

void KGUIIO::KremoveLinkNotifyReplaced (KComponent* link)
{
    if (auto* point = KgetIOModel())
        point->KremoveLinkNotifyReplaced (link);
}

void KGUIIO::KremoveLinkNotifyRemoved (KComponent* link)
{
    if (auto* point = KgetIOModel())
        point->KremoveLinkNotifyRemoved (link);
}

//==============================================================================
KGUIDSPLocalAudioIO::KGUIDSPLocalAudioIO (KComponent* model)
    : KGUIIOLeafKind (model, &gPathAudioIn, &gPathAudioOut, &gPathAudioInOut, &gColourLocalIOUnlinked) {}
// These kinds differ only in data: shapes for in, out and in-out, in that order, and the colour
// while unlinked. Addresses are passed, so the shared resources have to outlive the views.
KGUIDSPLocalLogicIO::KGUIDSPLocalLogicIO (KComponent* model)
    : KGUIIOLeafKind (model, &gPathLogicIn, &gPathLogicOut, &gPathLogicInOut, &gColourLocalIOUnlinked) {}
KGUIDSPLocalControlIO::KGUIDSPLocalControlIO (KComponent* model)
    : KGUIIOLeafKind (model, &gPathControlIn, &gPathControlOut, &gPathControlInOut, &gColourLocalIOUnlinked) {}
// Uses the same shapes as KGUIDSPLocalLogicIO; only the unlinked colour tells the two apart.
KGUICTLLogicIO::KGUICTLLogicIO (KComponent* model)
    : KGUIIOLeafKind (model, &gPathLogicIn, &gPathLogicOut, &gPathLogicInOut, &gColourCTLIOUnlinked) {}
KGUICTLNumericIO::KGUICTLNumericIO (KComponent* model)
    : KGUIIOLeafKind (model, &gPathNumericIn, &gPathNumericOut, &gPathNumericInOut, &gColourCTLIOUnlinked) {}
KGUICTLByteStreamIO::KGUICTLByteStreamIO (KComponent* model)
    : KGUIIOLeafKind (model, &gPathByteStreamIn, &gPathByteStreamOut, &gPathByteStreamInOut, &gColourCTLIOUnlinked) {}
