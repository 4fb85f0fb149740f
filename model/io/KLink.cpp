/*
 * Joins a source point to a destination point, keeps the route drawn between them, and passes
 * labels and tag names on to those points. The ends are stored as component IDs and point indices;
 * these are plain numbers until KreConnectLinks looks them up in the owning container and has the
 * destination point take the link. The source point owns the link, while the destination point
 * only refers to it, and registeredDestination remembers which point that is. So the ends are
 * loaded or set first, then connected, and a link leaves its destination point before it leaves
 * its source or is deleted. Label checks and changes go through to the destination point, and tag
 * names go to the source point.
 */
#include "model/io/KLink.h"

#include "foundation/KCheckedAttributes.h"

#include "dsp/KBOMData.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KContainerAccess.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "model/KPlacementLimits.h"
#include "model/io/KConnectivityComponent.h"
#include "model/io/KLinkDrawing.h"

namespace
{
    // These property numbers tie the entries listed by KgetPropertyData to the cases handled in
    // KsetPropertyData, so both methods must use the same ones.
    constexpr int kLinkPropertySourceLabel = 35;
    constexpr int kLinkPropertyDestinationLabel = 36;
    constexpr int kLinkPropertyPropagateLabel = 37;
    constexpr int kLinkPropertyWireTag = 199;
    // Stands in for a behaviour when an end does not resolve to a point.
    constexpr int kLinkUnknownBehaviour = 99;

    // A zero is not written and counts as success, because loading reads a missing number as 0. A
    // source index of 5 is written with a leading space as name="5", an index of 0 leaves nothing
    // in the file.
    bool linkWriteNumber (juce::OutputStream& stream, const juce::String& name, int value)
    {
        return value == 0 || KUtility::KwriteStringToStream (stream, " " + name + "=\"" + juce::String (value) + "\"");
    }

    // Index 0 with axis 'X' gives "P0X". Loading and saving both build their names here, so a
    // change to the pattern would leave saved bend points unread.
    juce::String linkBendAttribute (int index, char axis)
    {
        return "P" + juce::String (index) + juce::String::charToString ((juce::juce_wchar) axis);
    }

    // Route type 3 uses the first four bend points; a type not listed here has none and runs
    // straight from start to end. No count may exceed kMaxBendPoints, the size that the loops over
    // the bend arrays rely on.
    int linkBendCountFor (int routeType)
    {
        switch (routeType)
        {
            case 2: return 2;
            case 3: return 4;
            case 4: return 6;
            default: return 0;
        }
    }
}

KLink::KLink() = default;

KLink::~KLink()
{
    // Its owner detaches a link before deleting it. One deleted otherwise still leaves the
    // points that refer to it, so that none keeps a pointer to a deleted link.
    if (auto* destination = KgetRegisteredDestinationPoint())
        destination->kdropIncomingLink (this);

    if (auto* source = kgetSourcePoint())
        source->kforgetOwnedLink (this);

    tagName.clear();
}

//==============================================================================
void KLink::KobjectInitialize()
{
    // Comes first so that a link initialised a second time leaves the point it was registered at,
    // instead of staying referred to there with its ends cleared.
    kdetachFromDestination();
    sourceComponentID = 0;
    destinationComponentID = 0;
    sourceIndex = 0;
    destinationIndex = 0;
    sourceComponent = nullptr;
    destinationComponent = nullptr;
    inOutFlag = 0;
    startX = startY = endX = endY = 0;
    bendX.fill (0);
    bendY.fill (0);
    routeType = 0;
    bendCount = 0;
    bendPointsPlaced = 0;
    tagFlag = 0;
    tagName.clear();

    // The factory made the link with its source point as parent; the component's
    // initialisation takes the owner from it.
    sourcePoint = dynamic_cast<KComponent*> (KgetParent());
    KComponent::KobjectInitialize();
    // With a source point this keeps that point's owner. Without one the call returns lastOwner
    // itself, so the value stays as it was.
    lastOwner = KgetOwnerComponent();
}

// Copies the ends as IDs and indices, with the route and the tag, but none of the pointers to
// components or points. The copy is therefore not registered at the destination until its own
// KreConnectLinks runs.
void KLink::KobjectClone (KBaseObject* clone, bool flag)
{
    KComponent::KobjectClone (clone, flag);
    if (clone == nullptr || clone == this)
        return;

    // A clone of another class keeps what the base class has copied and gets nothing more.
    auto* target = dynamic_cast<KLink*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KLink::KobjectClone: Invalid object type!");
        return;
    }

    target->sourceComponentID = sourceComponentID;
    target->destinationComponentID = destinationComponentID;
    target->sourceIndex = sourceIndex;
    target->destinationIndex = destinationIndex;
    target->inOutFlag = inOutFlag;
    target->startX = startX;
    target->startY = startY;
    target->endX = endX;
    target->endY = endY;
    target->bendX = bendX;
    target->bendY = bendY;
    target->routeType = routeType;
    target->bendCount = bendCount;
    target->bendPointsPlaced = bendPointsPlaced;
    target->tagFlag = tagFlag;
    target->tagName = tagName;
}

// Reads attributes and connects nothing. KIO::KloadXML calls this before the point takes the link,
// so a failure here leaves the point's lists untouched.
bool KLink::KloadXML (const juce::XmlElement& element)
{
    return KloadXMLAttribute (element);
}

bool KLink::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KComponent::KloadXMLAttribute (element))
        return false;

    inOutFlag = KUtility::KreadIntAttribute<int> (element, KObjectXml::B, 0);
    // An ID of 0 means that this end is not connected; KreConnectLinks looks up no component for
    // it.
    sourceComponentID = KUtility::KreadIntAttribute<juce::uint16> (element, KObjectXml::SRCID, 0);
    destinationComponentID = KUtility::KreadIntAttribute<juce::uint16> (element, KObjectXml::DSTID, 0);
    sourceIndex = KUtility::KreadIntAttribute<int> (element, KObjectXml::SRCIDX, 0);
    destinationIndex = KUtility::KreadIntAttribute<int> (element, KObjectXml::DSTIDX, 0);
    startX = KUtility::KreadPlacementAttribute (element, KObjectXml::SX);
    startY = KUtility::KreadPlacementAttribute (element, KObjectXml::SY);
    endX = KUtility::KreadPlacementAttribute (element, KObjectXml::EX);
    endY = KUtility::KreadPlacementAttribute (element, KObjectXml::EY);
    tagFlag = kreadBoolAttribute (element, KObjectXml::TAG) ? 1 : 0;
    tagName = KUtility::KreadLineTextAttribute (element, KObjectXml::TAG_N);
    // The bend count is not saved, so it has to come from the route type: a stored type of 3 gives
    // a bend count of 4.
    KsetLinkType (KUtility::KreadIntAttribute<int> (element, KObjectXml::T, 0));

    for (int i = 0; i < kMaxBendPoints; ++i)
    {
        // Every bend point is read, not just those the route type uses, to match what
        // KsaveXMLAttribute writes.
        bendX[(size_t) i] = KUtility::KreadPlacementAttribute (element, linkBendAttribute (i, 'X'));
        bendY[(size_t) i] = KUtility::KreadPlacementAttribute (element, linkBendAttribute (i, 'Y'));

        // The flag is not saved but worked out from the coordinates: P2X="40" alone raises it,
        // while a point placed at exactly 0, 0 does not. It is only raised here; KobjectInitialize
        // is what clears it.
        if (bendX[(size_t) i] != 0 || bendY[(size_t) i] != 0)
            bendPointsPlaced = 1;
    }

    return true;
}

// Writes the attributes and the ">" that ends the start tag, but no closing tag. The first number
// is not used.
bool KLink::KsaveXML (juce::OutputStream& stream, int, int b, int c)
{
    return KsaveXMLAttribute (stream, b, c) && KUtility::KwriteStringToStream (stream, ">");
}

juce::String KLink::KgetElementName() const
{
    return {};
}

// The chain stops at the first write that fails, and the false return then fails the point that is
// saving the link. The bend count and bendPointsPlaced are left out because loading derives them
// again.
bool KLink::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! (KComponent::KsaveXMLAttribute (stream, b, c)
           && linkWriteNumber (stream, KObjectXml::B, inOutFlag)
           && linkWriteNumber (stream, KObjectXml::SRCID, sourceComponentID)
           && linkWriteNumber (stream, KObjectXml::DSTID, destinationComponentID)
           && linkWriteNumber (stream, KObjectXml::SRCIDX, sourceIndex)
           && linkWriteNumber (stream, KObjectXml::DSTIDX, destinationIndex)
           && linkWriteNumber (stream, KObjectXml::SX, startX)
           && linkWriteNumber (stream, KObjectXml::SY, startY)
           && linkWriteNumber (stream, KObjectXml::EX, endX)
           && linkWriteNumber (stream, KObjectXml::EY, endY)
           && linkWriteNumber (stream, KObjectXml::T, routeType)))
        return false;

    if (tagFlag != 0 && ! kwriteAttribute (stream, KObjectXml::TAG, KObjectXml::TRUE_TEXT))
        return false;

    // Depends on the name alone, so a name read from a file without the tag flag is still kept by
    // the next save.
    if (tagName.isNotEmpty() && ! kwriteAttribute (stream, KObjectXml::TAG_N, KUtility::KescapeXMLText (tagName)))
        return false;

    // All six, whatever the bend count: a route changed back keeps its placed points.
    for (int i = 0; i < kMaxBendPoints; ++i)
        if (! (linkWriteNumber (stream, linkBendAttribute (i, 'X'), bendX[(size_t) i])
               && linkWriteNumber (stream, linkBendAttribute (i, 'Y'), bendY[(size_t) i])))
            return false;

    return true;
}

// Lists only what can be resolved at the moment: a link without a destination point shows neither
// the destination label nor the propagate entry. An edit flag of false makes the link's own
// entries read-only; editableFlag matters only to the base class.
bool KLink::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    const bool readOnly = ! editFlag;

    // The source is looked up among the outputs even for an in-out link.
    if (auto* source = KgetSourceComponent())
        if (auto* point = source->KgetOutputPoint (sourceIndex))
            list.KsetProperty (kLinkPropertySourceLabel, readOnly, point->KgetDisplayLabel());

    if (auto* point = KgetDestinationIOPoint())
    {
        list.KsetProperty (kLinkPropertyDestinationLabel, readOnly, point->KgetDisplayLabel());
        // Listed with an empty text because no value is stored for it: setting it gives one label
        // to both ends.
        list.KsetProperty (kLinkPropertyPropagateLabel, readOnly, juce::String());
    }

    if (tagFlag != 0)
        list.KsetProperty (kLinkPropertyWireTag, readOnly, tagName);

    return true;
}

// The point stands as both caller and origin of the change. The results are ignored, so callers
// must have had the text accepted by KcheckLabel first. The refresh comes last so that it shows
// the new label.
void KLink::kapplyPointLabel (KIO* point, bool propagate, const juce::String& text)
{
    point->KapplyLabel (propagate, point, point, 0, text);
    point->KlabelApplied (propagate, point, point, text);
    point->KrefreshLabel();
}

// The base class gets the first try, and its success ends the call. A false return means that the
// number is unknown here, that a point could not be found, or that a point refused the text; only
// a refusal shows a message.
bool KLink::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KComponent::KsetPropertyData (propertyNumber, value))
        return true;

    const auto text = value.toString();
    juce::String message;

    auto* source = KgetSourceComponent();
    // Looked up in the same way as in KgetPropertyData, so the label that changes is the one that
    // was listed.
    KIO* sourcePointFound = source != nullptr ? source->KgetOutputPoint (sourceIndex) : nullptr;
    KIO* destinationPoint = KgetDestinationIOPoint();

    switch (propertyNumber)
    {
        case kLinkPropertySourceLabel:
        case kLinkPropertyDestinationLabel:
        {
            auto* point = propertyNumber == kLinkPropertySourceLabel ? sourcePointFound : destinationPoint;
            if (point == nullptr)
                return false;

            if (! point->KcheckLabel (false, point, point, text, message))
            {
                KshowLocalisedMessage (message);
                return false;
            }

            kapplyPointLabel (point, false, text);
            break;
        }

        case kLinkPropertyPropagateLabel:
        {
            if (sourcePointFound == nullptr || destinationPoint == nullptr)
                return false;

            // Both points are asked before either label changes. If the source accepts "A1" and
            // the destination refuses it, both keep their old labels. When the source refuses, the
            // destination is not asked and the message is the source's.
            if (! sourcePointFound->KcheckLabel (false, sourcePointFound, sourcePointFound, text, message)
                || ! destinationPoint->KcheckLabel (true, destinationPoint, destinationPoint, text, message))
            {
                KshowLocalisedMessage (message);
                return false;
            }

            // The destination side propagates, so its component may pass the label on.
            kapplyPointLabel (sourcePointFound, false, text);
            kapplyPointLabel (destinationPoint, true, text);
            break;
        }

        default:
            return false;
    }

    // Reached only after a label was applied; the refusals above return before the link is marked
    // as modified.
    KsetModifiedAndNotifyParent (true);
    return true;
}

// Writes one polyline through the start, the bends and the end, in that order. A route with no
// bends gives two vertices, route type 2 gives four.
bool KLink::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>&, const juce::Point<int>&,
                                int& handleCounter, juce::uint32 colour)
{
    const auto& context = KDXFExportContext::KgetInstance();
    juce::Array<juce::Point<int>> vertices;
    // Shifts to the export origin and turns the y axis over: with an origin of 10, 100 the point
    // 30, 40 becomes 40, 60.
    auto addVertex = [&] (int x, int y) { vertices.add ({ x + context.originX, context.originY - y }); };

    // A link that keeps no route of its own is drawn as the schematic view shows it, from its
    // source point to its destination point, when the page being drawn worked that out.
    if (const auto* drawn = KLinkDrawing::KfindPageRoute (*this))
    {
        addVertex (drawn->start.x, drawn->start.y);
        // The count is capped at kMaxBendPoints, so a larger one cannot read past the bend array.
        for (int i = 0; i < juce::jmin (drawn->bendCount, kMaxBendPoints); ++i)
            addVertex (drawn->bends[(size_t) i].x, drawn->bends[(size_t) i].y);
        addVertex (drawn->end.x, drawn->end.y);
    }
    else
    {
        addVertex (startX, startY);
        for (int i = 0; i < juce::jmin (bendCount, kMaxBendPoints); ++i)
            addVertex (bendX[(size_t) i], bendY[(size_t) i]);
        addVertex (endX, endY);
    }

    return KUtility::KwriteDXFPolyline (stream, handleCounter, vertices, colour);
}

void KLink::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                          bool mainItem, int& firstCounter, int& secondCounter)
{
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KLink::KfillBOMList: null bomData");
        return;
    }

    // Only one counter moves per call. From 3 and 0, a sub-item is numbered 3 and 1, while a main
    // item is numbered 4 and 0. The second counter is not set back here when a new main item
    // starts.
    if (mainItem)
        ++firstCounter;
    else
        ++secondCounter;

    record->itemNumber = firstCounter;
    record->subItemNumber = secondCounter;

    // The array is a juce::OwnedArray, so it owns the record from here on and the caller must not
    // delete it. Without the add flag the record stays with the caller.
    if (add)
        records.add (record);

    // Reported as added either way: the point that asked has filled a record.
    added = true;
}

//==============================================================================
bool KLink::KcheckLabel (bool propagate, KComponent*, KComponent* origin, const juce::String& text, juce::String& message)
{
    // The link passes the question on to its destination point, with that point in place of the
    // caller and the origin unchanged. A link with no destination point has nothing to object to
    // and accepts any text.
    auto* point = KgetDestinationIOPoint();
    return point == nullptr || point->KcheckLabel (propagate, point, origin, text, message);
}

// Without a destination point this counts as applied. The point's display is refreshed only when
// the point took the label.
bool KLink::KapplyLabel (bool propagate, KComponent*, KComponent* origin, int reserved, const juce::String& text)
{
    auto* point = KgetDestinationIOPoint();
    if (point == nullptr)
        return true;

    const bool applied = point->KapplyLabel (propagate, point, origin, reserved, text);
    if (applied)
        point->KrefreshLabel();

    return applied;
}

bool KLink::KlabelApplied (bool propagate, KComponent*, KComponent* origin, const juce::String& text)
{
    auto* point = KgetDestinationIOPoint();
    return point == nullptr || point->KlabelApplied (propagate, point, origin, text);
}

// The source point's owner comes before anything set through KsetOwnerComponent. Each call that
// finds the point also renews lastOwner, even with null if the point has no owner at that time.
KComponent* KLink::KgetOwnerComponent()
{
    // While the undo stack holds the link its source point may be gone; the container it
    // belonged to is then still known.
    if (auto* point = sourcePoint.get())
    {
        auto* owner = point->KgetOwnerComponent();
        lastOwner = owner;
        return owner;
    }

    return lastOwner.get();
}

// The owner given here is what KgetOwnerComponent falls back on once the source point is gone;
// while that point exists, its own owner is returned instead.
void KLink::KsetOwnerComponent (KComponent* owner)
{
    KComponent::KsetOwnerComponent (owner);
    lastOwner = owner;
}

// Leaves the destination first, then the source. The IDs and indices are not changed in this
// method, so KreConnectLinks can look up both components again if the link is put back.
void KLink::KdisconnectLinks()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Detached from where it is held, not from where its in-out flag says it should be: a
    // link registered by its destination point's behaviour must leave exactly that place.
    kdetachFromDestination();

    if (auto* source = kgetSourcePoint())
    {
        // The point's removal records the undo entry; a point that refuses (its behaviour no
        // longer fits the list) still lets go of it.
        if (source->outputLinks.contains (this))
        {
            if (! source->KremoveOutputLink (this))
                source->kforgetOwnedLink (this);
        }
        else if (source->inOutSourceLinks.contains (this))
        {
            if (! source->KremoveInOutSourceLink (this))
                source->kforgetOwnedLink (this);
        }
    }

    // The destination component needs no line here, as kdetachFromDestination has already cleared
    // it.
    sourceComponent = nullptr;
}

// Stores the new ends and then connects them. On failure the IDs and indices keep the new values.
// Success does not prove a connection: KreConnectLinks also returns true when there is no
// container or no destination component.
bool KLink::KinitializeNewLink (int inOut, juce::uint16 sourceID, int newSourceIndex, juce::uint16 destinationID, int newDestinationIndex)
{
    inOutFlag = inOut;
    sourceComponentID = sourceID;
    sourceIndex = newSourceIndex;
    destinationComponentID = destinationID;
    destinationIndex = newDestinationIndex;
    routeType = 0; // the bend count stays until the view sets a route

    if (! KreConnectLinks())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KLink::KinitializeNewLink: Error connecting link! Abourt link add");
        return false;
    }

    return true;
}

//==============================================================================
bool KLink::KreConnectLinks()
{
    // Without a container the IDs cannot be looked up, which counts as success with nothing
    // changed. A false return is kept for a destination component that exists but whose point is
    // missing or does not take the link.
    auto* container = dynamic_cast<KChildLookup*> (KgetOwnerComponent());
    if (container == nullptr)
        return true;

    // Only the reference to the source component is renewed; the source point's lists are not
    // touched. If the ID finds no suitable component, the earlier reference stays.
    if (sourceComponentID != 0)
    {
        if (auto* found = dynamic_cast<KConnectivityComponent*> (container->KgetChildByID (sourceComponentID)))
        {
            if (auto* stored = KgetSourceComponent(); stored != nullptr && stored != found)
                KUtility::KwriteLog (K_LOG_WARNING, "KLink::KreConnectLinks: Reconnecting with a different source object");

            sourceComponent = found;
        }
    }

    // Null for an ID of 0, for an ID the container does not know, and for a child that is not a
    // connectivity component; all three count as unconnected.
    auto* destination = destinationComponentID != 0
                            ? dynamic_cast<KConnectivityComponent*> (container->KgetChildByID (destinationComponentID))
                            : nullptr;
    if (destination == nullptr)
    {
        // Unconnected at this end: it must not stay at a destination it was connected to.
        kdetachFromDestination();
        return true;
    }

    if (auto* stored = KgetDestinationComponent(); stored != nullptr && stored != destination)
        KUtility::KwriteLog (K_LOG_WARNING, "KLink::KreConnectLinks: Reconnecting with a different destination object");

    const auto idText = juce::String (destinationComponentID);
    // The index counts among the input points, for an in-out destination as well.
    auto* point = destination->KgetInputPoint (destinationIndex);

    // Always leave an earlier destination first, so that no point keeps the link when it
    // now ends elsewhere (or nowhere).
    if (auto* registered = KgetRegisteredDestinationPoint(); registered != nullptr && registered != point)
        kdetachFromDestination();

    if (point == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLink::KreConnectLinks: Cannot get point. Error connecting inputs for destination object :" + idText);
        return false;
    }

    // The destination point's behaviour chooses the place that takes the link; the link's own
    // in-out flag plays no part.
    switch (point->KgetBehaviour())
    {
        case K_IO_INPUT:
            if (destination->KconnectInputPoint (destinationIndex, this))
            {
                // Set only once the point has taken the link, so a refusal does not record a new
                // destination component.
                destinationComponent = destination;
                return true;
            }

            KUtility::KwriteLogText (K_LOG_ERROR, "KLink::KreConnectLinks: Error connecting inputs for destination object :" + idText);
            return false;

        case K_IO_INOUT:
            if (point->KaddInOutDestLink (this))
            {
                destinationComponent = destination;
                return true;
            }

            KUtility::KwriteLogText (K_LOG_ERROR, "KLink::KreConnectLinks: Error connecting inout for destination object :" + idText);
            return false;

        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KLink::KreConnectLinks: Invlid type. Error connecting inputs for destination object :" + idText);
            return false;
    }
}

// Looks up the source end afresh by its ID and leaves the destination alone. Returns null without
// a log entry when there is no container or the ID is 0, and with one when the ID finds no
// connectivity component.
KIO* KLink::KreObtainSourceDestintaionIOObject()
{
    auto* container = dynamic_cast<KChildLookup*> (KgetOwnerComponent());
    if (container == nullptr || sourceComponentID == 0)
        return nullptr;

    auto* found = dynamic_cast<KConnectivityComponent*> (container->KgetChildByID (sourceComponentID));
    if (found == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KLink::KreObtainSourceDestintaionIOObject: Source Component Not found for ID :"
                                                  + juce::String (sourceComponentID));
        return nullptr;
    }

    sourceComponent = found;
    // An in-out link has its source index among the input points, any other link among the output
    // points. KgetLinkedIOPoint makes the same choice and must stay in step.
    auto* point = inOutFlag != 0 ? found->KgetInputPoint (sourceIndex) : found->KgetOutputPoint (sourceIndex);

    // A link that a point holds keeps that point as its parent: it has one owner.
    if (point != nullptr && ! kisHeldBySourcePoint())
        ksetSourcePoint (point);

    return point;
}

// Works from the remembered source component and does not search by ID, so it returns null until
// KreConnectLinks or KreObtainSourceDestintaionIOObject has found that component.
KIO* KLink::KgetLinkedIOPoint() const
{
    auto* source = KgetSourceComponent();
    if (source == nullptr)
        return nullptr;

    return inOutFlag != 0 ? source->KgetInputPoint (sourceIndex) : source->KgetOutputPoint (sourceIndex);
}

// Follows the current destination index, so it can differ from the point where the link is
// registered, which KgetRegisteredDestinationPoint returns.
KIO* KLink::KgetDestinationIOPoint() const
{
    auto* destination = KgetDestinationComponent();
    return destination != nullptr ? destination->KgetInputPoint (destinationIndex) : nullptr;
}

//==============================================================================
bool KLink::KcheckLinkTagName (const juce::String& name)
{
    // The container judges the name, and it needs the source point to do so; if either is missing,
    // the name is refused.
    auto* point = KgetLinkedIOPoint();
    auto* container = dynamic_cast<KChildLookup*> (KgetOwnerComponent());
    if (point == nullptr || container == nullptr)
        return false;

    return container->KcheckLinkTagName (name, point);
}

bool KLink::KhasLinkTag (juce::String& name)
{
    auto* point = KgetLinkedIOPoint();
    return point != nullptr && point->KhasLinkTag (name);
}

// Hands the name to the source point. The link's own flag and name are not set here but in
// KsetLinkTag.
bool KLink::KapplyLinkTagName (const juce::String& name)
{
    auto* point = KgetLinkedIOPoint();
    return point != nullptr && point->KapplyLinkTagName (name);
}

// Removing the tag also drops the name, whatever name was passed in. A notification is sent even
// when nothing has changed, unlike in the index setters.
void KLink::KsetLinkTag (bool tagged, const juce::String& name)
{
    tagFlag = tagged ? 1 : 0;
    tagName = tagged ? name : juce::String();
    KsendChangeNotification();
}

// Keeps the bend count in step with the route type: type 4 gives 6 and an unknown type such as 9
// is stored with a count of 0. The bend coordinates stay and no notification is sent.
void KLink::KsetLinkType (int newRouteType)
{
    routeType = newRouteType;
    bendCount = linkBendCountFor (newRouteType);
}

void KLink::KsetSourceIndex (int index)
{
    if (index == sourceIndex)
        return;

    sourceIndex = index;
    KsendChangeNotification();
}

// From here on KgetDestinationIOPoint resolves the new index, but the link stays registered at its
// earlier point until KreConnectLinks moves it.
void KLink::KsetDestinationIndex (int index)
{
    if (index == destinationIndex)
        return;

    destinationIndex = index;
    KsendChangeNotification();
}

// Direction counts: a link from 1 to 2 is not the same as one from 2 to 1. The route, the tag and
// the in-out flag are not compared.
bool KLink::KisSameLink (juce::uint16 sourceID, int otherSourceIndex, juce::uint16 destinationID, int otherDestinationIndex) const
{
    return sourceComponentID == sourceID && sourceIndex == otherSourceIndex
        && destinationComponentID == destinationID && destinationIndex == otherDestinationIndex;
}

bool KLink::KisOutputToInputLink() const
{
    return KgetSourcePointBehaviour() == K_IO_OUTPUT && KgetDestinationPointBehaviour() == K_IO_INPUT;
}

int KLink::KgetSourcePointBehaviour() const
{
    auto* point = KgetLinkedIOPoint();
    return point != nullptr ? point->KgetBehaviour() : kLinkUnknownBehaviour;
}

int KLink::KgetDestinationPointBehaviour() const
{
    auto* point = KgetDestinationIOPoint();
    return point != nullptr ? point->KgetBehaviour() : kLinkUnknownBehaviour;
}

// Copies the route shifted by dx and dy; the target's ends, tag and connections are left alone.
void KLink::KcopyGeometryWithOffset (KLink* target, int dx, int dy) const
{
    if (target == nullptr)
        return;

    target->startX = startX + dx;
    target->startY = startY + dy;
    target->endX = endX + dx;
    target->endY = endY + dy;

    for (int i = 0; i < kMaxBendPoints; ++i)
    {
        // Unused points are copied without the shift. With route type 2 and a dx of 10, points 0
        // and 1 move and the rest stay. Shifting an unused 0 to 10 would get it saved, and the
        // next load would take it for a placed point.
        const bool inUse = i < bendCount;
        target->bendX[(size_t) i] = bendX[(size_t) i] + (inUse ? dx : 0);
        target->bendY[(size_t) i] = bendY[(size_t) i] + (inUse ? dy : 0);
    }

    target->routeType = routeType;
    target->bendCount = bendCount;
    target->bendPointsPlaced = bendPointsPlaced;
}

void KLink::KgetEnds (juce::uint16& sourceID, int& source, juce::uint16& destinationID, int& destination) const
{
    sourceID = sourceComponentID;
    source = sourceIndex;
    destinationID = destinationComponentID;
    destination = destinationIndex;
}

void KLink::KgetGeometry (int& inOut, int& route, int& x1, int& y1, int& x2, int& y2) const
{
    inOut = inOutFlag;
    route = routeType;
    x1 = startX;
    y1 = startY;
    x2 = endX;
    y2 = endY;
}

// An index out of range is ignored. Neither bendPointsPlaced nor the bend count changes, and no
// notification is sent.
void KLink::KsetBendPoint (int index, int x, int y) noexcept
{
    if (index < 0 || index >= kMaxBendPoints)
        return;

    bendX[(size_t) index] = x;
    bendY[(size_t) index] = y;
}

KConnectivityComponent* KLink::KgetSourceComponent() const
{
    return dynamic_cast<KConnectivityComponent*> (sourceComponent.get());
}

KConnectivityComponent* KLink::KgetDestinationComponent() const
{
    return dynamic_cast<KConnectivityComponent*> (destinationComponent.get());
}

KIO* KLink::KgetRegisteredDestinationPoint() const
{
    return dynamic_cast<KIO*> (registeredDestination.get());
}

//==============================================================================
KIO* KLink::kgetSourcePoint() const
{
    return dynamic_cast<KIO*> (sourcePoint.get());
}

// The parent and sourcePoint are set together because KobjectInitialize takes the source point
// from the parent; the two must name the same point.
void KLink::ksetSourcePoint (KIO* point)
{
    KsetParent (point);
    sourcePoint = point;
}

// Having a source point is not enough: that point must itself count the link among those it owns.
bool KLink::kisHeldBySourcePoint() const
{
    auto* point = kgetSourcePoint();
    return point != nullptr && point->kisOwnedLink (this);
}

void KLink::kregisteredAt (KIO* point)
{
    // Registered at one point only: a link that moves leaves its earlier destination.
    auto* previous = KgetRegisteredDestinationPoint();
    if (previous != nullptr && previous != point)
        previous->kdropIncomingLink (this);

    // Set last, so that nothing the earlier point does while dropping the link can clear the new
    // registration.
    registeredDestination = point;
}

// Clears the registration only if it is for this point and the point holds the link in neither of
// its two places. The point must therefore take the link out of its own members before calling
// this.
void KLink::kunregisteredFrom (KIO* point)
{
    if (KgetRegisteredDestinationPoint() == point && point->inputLink != this && ! point->inOutDestLinks.contains (this))
        registeredDestination = nullptr;
}

void KLink::kdetachFromDestination()
{
    // The point is kept in a local variable, so the later steps still reach it if a removal clears
    // registeredDestination on the way.
    if (auto* destination = KgetRegisteredDestinationPoint())
    {
        // The place that holds the link decides how it leaves, whatever the in-out flag says.
        if (destination->inputLink == this)
            destination->KremoveInputLink (this);

        // Tested apart from the input link, not as an alternative to it, so a link held in both
        // places leaves both.
        if (destination->inOutDestLinks.contains (this))
            destination->KremoveInOutDestLink (this);

        destination->kdropIncomingLink (this); // whatever the point's behaviour now allows
    }

    // Cleared even when no point was registered, so that KgetDestinationIOPoint finds nothing
    // until the link is connected again. The destination ID and index remain.
    registeredDestination = nullptr;
    destinationComponent = nullptr;
}
