#pragma once

#include "model/KComponent.h"
#include "model/io/KConnectionAccess.h"
#include "model/io/KIO.h"

#include <array>

class KConnectivityComponent;

/** One connection of a schematic: from an output point (or an in-out point acting as
    source) of one component to an input point (or an in-out point acting as destination) of
    another component of the same container. Each end is stored as (component ID, point
    index), so that the link survives saving, loading, copying, pasting and undo, and is
    resolved to live objects when the link is connected. It also carries its drawing (start,
    end, up to six bend points and a route type), an optional wire tag and the in-out flag.

    Ownership: the source point owns the link (its parent); the undo stack owns it while it
    holds it as removed (keep flag set). The link refers to both end components and to the
    point where it is registered as destination through weak references, so that none of them
    dangles; it is taken off that point when it is detached and, in the last resort, when it
    is deleted.

    Plain KLink is object ID 90000; the link kinds derive from it and wrap its attributes in
    their own element. Message thread only. */
class KLink : public KComponent,
              public KLinkAccess
{
public:
    static constexpr int kMaxBendPoints = 6;

    KLink();

    /** Leaves the destination point it is registered at (the owner should have detached it
        already) and releases the tag name. */
    ~KLink() override;

    // --- root object and component operations ---

    /** Every link field to 0 / empty, unconnected; then the component's initialisation. */
    void KobjectInitialize() override;

    /** The component's clone, then every link field except the resolved components. A clone
        that is no KLink: a log line and nothing more. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The attributes only; a link element has no children. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The component's attributes, then B, SRCID, DSTID, SRCIDX, DSTIDX, SX, SY, EX, EY (0
        when missing), TAG (exactly "TRUE"), TAG_N, T (through KsetLinkType) and P0X..P5Y; a
        bend coordinate that is not 0 marks the bend points as placed. The drawn points read
        within ±KUtility::kMaxPlacement, else 0. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The attributes and ">", no element name (the kinds write their own element). */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The component's attributes, then B, SRCID, DSTID, SRCIDX, DSTIDX, SX, SY, EX, EY, T,
        TAG, TAG_N and P0X, P0Y ... P5X, P5Y, each only when not 0 or empty. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The component's properties, then 35 (source label), 36 and 37 (destination label,
        propagate) and 199 (wire tag); read-only unless the first flag is set. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** 35 / 36 relabel the source / destination point, 37 both with propagation; a label the
        schematic refuses is shown in a message box and not set. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** One polyline through the start, the bend points in use and the end, relative to the
        drawing origin of the container being drawn; false when the write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Counts the record like a component does and reports it as added in both cases. */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool mainItem, int& firstCounter, int& secondCounter) override;

    /** The label walks go on at the destination point (true when there is none). */
    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;
    bool KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved, const juce::String& label) override;
    bool KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label) override;

    /** The owner component of the source point; once that point is gone (while the undo stack
        holds the link), the owner last given to the link. */
    KComponent* KgetOwnerComponent() override;

    /** Detaches the link from the point where it is registered as destination and from the
        point that holds it as source, whatever its in-out flag says, and forgets both
        components. */
    void KdisconnectLinks() override;

    void KsetOwnerComponent (KComponent* owner) override;

    /** Stores the ends and the in-out flag, sets the route type to 0 and connects the link;
        false, with a log line, when it cannot be connected. */
    virtual bool KinitializeNewLink (int inOut, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);

    /** The name of the element the link writes itself into: the kind's prefix followed by
        "_LNK"; empty here, as a plain link writes no element of its own. A point reads a link
        back only under the name of its own signal. */
    virtual juce::String KgetElementName() const;

    // --- connecting ---

    /** Resolves both ends in the owner container and registers the link at its destination
        point (as its input link, or as an in-out destination link when that point is in-out).
        A link registered elsewhere is taken off there first. True when the owner is no
        container or the destination is not found (the link stays unconnected there); false,
        with a log line, when the destination point is missing, refuses the link or is an
        output. */
    bool KreConnectLinks();

    /** After undo: resolves the source component and makes the source point the link's
        parent; that point, or null (with a log line when the component is gone). */
    KIO* KreObtainSourceDestintaionIOObject() override;

    /** The source point (the input array when the in-out flag is set, else the output array);
        null when unresolved or out of range. */
    KIO* KgetLinkedIOPoint() const;

    /** The destination point: the destination component's input point at the destination
        index; null when unresolved or out of range. */
    KIO* KgetDestinationIOPoint() const;

    // --- wire tags ---

    /** True when no other output point of the owner container carries a tagged link with
        this name; false without a source point or container. */
    bool KcheckLinkTagName (const juce::String& tagName);

    /** Through the source point. */
    bool KhasLinkTag (juce::String& tagName);
    bool KapplyLinkTagName (const juce::String& tagName);

    /** Stores the flag, and the name when the flag is set (else an empty name); posts the
        change message. */
    void KsetLinkTag (bool tagged, const juce::String& tagName);

    // --- ends and drawing ---

    /** Stores the route type; the bend count follows (2 gives 2, 3 gives 4, 4 gives 6, others
        0). */
    void KsetLinkType (int routeType);

    /** Store a new index when it differs, then post the change message. */
    void KsetSourceIndex (int index);
    void KsetDestinationIndex (int index);

    bool KisSameLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex) const;

    /** True when the source point is an output and the destination point an input. */
    bool KisOutputToInputLink() const;

    /** The behaviour of the point at that end; 99 when it cannot be resolved. */
    int KgetSourcePointBehaviour() const;
    int KgetDestinationPointBehaviour() const;

    /** The target takes this link's drawing moved by (dx, dy): start, end and the bend points
        in use moved, the others copied; route type, bend count and placed flag copied. */
    void KcopyGeometryWithOffset (KLink* target, int dx, int dy) const;

    void KgetEnds (juce::uint16& sourceID, int& sourceIndex, juce::uint16& destinationID, int& destinationIndex) const;
    void KgetGeometry (int& inOut, int& routeType, int& startX, int& startY, int& endX, int& endY) const;

    void KsetStartPoint (int x, int y) noexcept { startX = x; startY = y; }
    void KsetEndPoint (int x, int y) noexcept { endX = x; endY = y; }

    /** Ignored for an index outside 0..5. */
    void KsetBendPoint (int index, int x, int y) noexcept;
    void KsetInOut (int inOut) noexcept { inOutFlag = inOut; }
    void KsetBendPointsPlaced (juce::uint8 placed) noexcept { bendPointsPlaced = placed; }

    int KgetInOut() const noexcept { return inOutFlag; }
    KConnectivityComponent* KgetSourceComponent() const;
    KConnectivityComponent* KgetDestinationComponent() const;
    int KgetStartX() const noexcept { return startX; }
    int KgetStartY() const noexcept { return startY; }
    int KgetEndX() const noexcept { return endX; }
    int KgetEndY() const noexcept { return endY; }
    int KgetRouteType() const noexcept { return routeType; }
    int KgetBendCount() const noexcept { return bendCount; }
    juce::uint8 KgetBendPointsPlaced() const noexcept { return bendPointsPlaced; }
    bool KgetTagFlag() const noexcept { return tagFlag != 0; }
    const juce::String& KgetTag() const noexcept { return tagName; }
    const std::array<int, kMaxBendPoints>& KgetBendPointsX() const noexcept { return bendX; }
    const std::array<int, kMaxBendPoints>& KgetBendPointsY() const noexcept { return bendY; }

    /** The point where the link is registered as destination; null when it is not. */
    KIO* KgetRegisteredDestinationPoint() const;

    // --- what containers and the undo stack use ---

    juce::uint16 KgetSourceComponentID() const override { return sourceComponentID; }
    int KgetSourceIndex() const override { return sourceIndex; }
    juce::uint16 KgetDestinationComponentID() const override { return destinationComponentID; }
    int KgetDestinationIndex() const override { return destinationIndex; }
    bool KhasTagName() const override { return tagFlag != 0; }
    juce::String KgetTagName() const override { return tagName; }

private:
    friend class KIO;

    /** The source point that holds the link, when it is alive. */
    KIO* kgetSourcePoint() const;
    void ksetSourcePoint (KIO* point);
    bool kisHeldBySourcePoint() const;

    /** Called by a destination point that takes / lets go of the link. */
    void kregisteredAt (KIO* point);
    void kunregisteredFrom (KIO* point);

    /** Takes the link off the point where it is registered as destination. */
    void kdetachFromDestination();

    /** Applies a checked label to a point and lets the schematic follow it. */
    void kapplyPointLabel (KIO* point, bool propagate, const juce::String& text);

    juce::uint16 sourceComponentID = 0;
    juce::uint16 destinationComponentID = 0;
    int sourceIndex = 0;
    int destinationIndex = 0;
    juce::WeakReference<KComponent> sourceComponent;
    juce::WeakReference<KComponent> destinationComponent;
    int inOutFlag = 0;
    int startX = 0, startY = 0;
    int endX = 0, endY = 0;
    std::array<int, kMaxBendPoints> bendX {};
    std::array<int, kMaxBendPoints> bendY {};
    int routeType = 0;
    int bendCount = 0;
    juce::uint8 bendPointsPlaced = 0;
    juce::uint8 tagFlag = 0;
    juce::String tagName;

    // Transient: where the link sits.
    juce::WeakReference<KComponent> sourcePoint;
    juce::WeakReference<KComponent> registeredDestination;
    juce::WeakReference<KComponent> lastOwner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KLink)
};
