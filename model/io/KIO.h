#pragma once

#include "model/KComponent.h"
#include "model/io/KConnectionAccess.h"
#include "model/io/KIOPointTypes.h"

#include <functional>

class KIOListener;
class KLink;
class KUndoRecorder;

/** Point type, behaviour and number of a point: handed out and cloned as one record. */
struct KIOPointInfo
{
    int pointType = 0;   ///< KIOPointType
    int behaviour = 0;   ///< KIOBehaviour
    int number = 0;      ///< the point's index in its component's input or output array
};

/** One connection point of a component: an input, an output or an in-out point.

    The point is owned by its connectivity component, which keeps inputs and in-out points
    in its input array and outputs in its output array; the place there is the point's number.
    A link is owned by the point where it starts (the output links of an output point, the
    in-out source links of an in-out point) and only referred to by the point where it ends
    (the input link, the in-out destination links). A link taken off with an undo entry is
    handed to the undo stack of the component's container, its keep flag set.

    A link never outlives its place at a destination point: detaching, and in the last resort
    the link's destructor, takes it off there. Owned links are deleted with the point.

    Plain KIO is object ID 80000; the 21 point kinds derive from it, set their type after the
    point's initialisation and write the point element named after their prefix.
    Message thread only. */
class KIO : public KComponent,
            public KIOPointAccess
{
public:
    KIO();

    /** Deletes the links the point owns; the links that end here belong to their sources. */
    ~KIO() override;

    // --- root object and component operations ---

    /** Type, behaviour, number, labels and groups 0, card slot -1, no links, not connected;
        listeners and label colour stay. Then the component's initialisation. */
    void KobjectInitialize() override;

    /** The component's clone, then the point record, labels, groups and connected flag; with
        the deep flag every owned link is cloned into a new link that the clone owns (made
        through the factory with this point's link object ID). A clone that is no KIO: a log
        line and nothing more. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The attributes, then for an output or in-out point the links of the older form (child
        elements "LNK"). False, with a log line, when such a link cannot be made, read or
        added. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The component's attributes, then PT and IO (values 21 and 99 and missing attributes
        leave what the kind set; so does a PT other than a kind's own type, with a log line),
        NU, GT, GI, LBL and BLBL. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The attributes, ">", then the element of every owned link (output links, then in-out
        source links). False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The component's attributes, then LBL, BLBL, GT, GI, PT, IO and NU, each only when it
        is not empty or 0 (labels escaped). */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The component's properties, then 73 (the label) and, for an output point, 74 (empty);
        read-only unless the first flag is set. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** 73 sets the label, 74 sets it and propagates it along the signal path; a label that
        the schematic refuses is shown in a message box and not set. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The label, then the owned links. */
    bool KexportDXF (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size, int& handleCounter) override;

    /** The shown label as one text in the point's label colour, right of an input and left of
        an output; size.x is the width of the component. False when the write failed. */
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** One bill-of-material record per link that ends here ("Input 3(Audio)"): into the
        given record, or with no record and the add flag into new records of the list. */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool mainItem, int& firstCounter, int& secondCounter) override;

    /** Its own flag and that of every owned link; true when any changed. */
    bool KsetModifiedWithChildren (bool flag) override;

    /** The point-label walks (see KIOLabels.cpp for the rules). */
    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;
    bool KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved, const juce::String& label) override;
    bool KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label) override;

    /** The parent component's owner (the container); null when the parent is no component. */
    KComponent* KgetOwnerComponent() override;

    /** Takes every link off the point: each detaches itself from both ends and is deleted
        unless the undo stack keeps it. */
    void KdisconnectLinks() override;

    /** Stores the owner and passes it to every owned link. */
    void KsetOwnerComponent (KComponent* owner) override;

    // --- the point's own virtual operations ---

    /** The object ID of the links this point makes: 90000 here, the kind's link otherwise. */
    virtual int KgetLinkObjectID();

    /** The name of the element the point writes itself into: the kind's prefix followed by
        "_IN", "_OUT" or "_INOUT" by its behaviour; empty here, as a plain point writes no
        element of its own. A component reads a point back only under a name of its tables. */
    virtual juce::String KgetElementName() const;

    /** The point type that the point's class stands for (its element, links and compile are
        that type's); -1 here, as a plain point takes whatever type it is given. */
    virtual int KgetKindPointType() const;

    /** The link operations. Each takes a KLink (as KComponent) and answers whether the point
        holds it afterwards (adds) or took it off (removes); a refusal is logged and changes
        nothing. Adding and removing an owned link records undo entries 1 and 3 on the
        container unless it suppresses recording; removing never deletes a link. */
    virtual bool KaddOutputLink (KComponent* link);
    virtual bool KaddInputLink (KComponent* link);
    virtual bool KaddInOutSourceLink (KComponent* link);
    virtual bool KaddInOutDestLink (KComponent* link);
    virtual bool KremoveOutputLink (KComponent* link);
    virtual bool KremoveInputLink (KComponent* link);
    virtual bool KremoveInOutSourceLink (KComponent* link);
    virtual bool KremoveInOutDestLink (KComponent* link);

    /** The four places a link can have at a point: the links it owns (output, in-out
        source) and the links of other points that end here (input, in-out destination). */
    enum class KLinkPlace
    {
        output,
        input,
        inOutSource,
        inOutDestination
    };

    // --- creating, reconnecting and removing links ---

    /** A new link from this point (whose component must have the source ID) to the
        destination, connected at its destination, owned by this point, recorded for undo and
        told to the listeners; null, with a log line, when it cannot be made, connected or
        added. The first two make output links and in-out links; the last two also copy the
        drawing of an existing link moved by (dx, dy). */
    KLink* KcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    KLink* KcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    KLink* KcreateNewOutputLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                     int destinationIndex, KComponent* existing, int dx, int dy);
    KLink* KcreateNewInputAndOutputSourceLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                                   int destinationIndex, KComponent* existing, int dx, int dy);

    /** Connects every owned link at its destination after a load; false when one failed
        (each failure logged, the others still tried). An input point: true. */
    bool KreConnectIOLinks();

    /** Re-creates on this pasted point the links of the point it was copied from whose
        destination was copied too (old and new component IDs are parallel lists); false when
        one could not be made. */
    bool KreConnectIOLinksFromPastedObjects (KIO* copiedPoint, const juce::Array<juce::uint16>& oldIDs,
                                             const juce::Array<juce::uint16>& newIDs, int dx, int dy);

    /** Deletes output links with the same four ends as an earlier one; true when there were
        none. No undo entry, no listener call. */
    bool KremoveDuplicateOutputLinks();

    /** Whether an owned link has these four ends; false, with a log line, when the source ID
        is not this point's component. */
    bool KcheckLinkAlreadyExists (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);

    /** Takes back a link that the undo stack held as removed: connected again and owned again.
        The link, or null (the caller still owns it) when it cannot be. */
    KComponent* KreConnectRemovedOutputLink (KComponent* link) override;
    KComponent* KreConnectRemovedInputAndOutputLink (KComponent* link) override;

    /** Takes an owned link off as the user deleted it: detached from both ends, listeners
        told, the point marked modified, the link deleted unless the undo stack keeps it. A
        link this point does not own is left alone. */
    void KremoveLinkNotifyRemoved (KComponent* link) override;
    void KremoveLinkNotifyReplaced (KComponent* link) override;

    // --- wire tags (output points only; others log and answer false) ---

    /** The name of the first tagged output link; false when none is tagged. */
    bool KhasLinkTag (juce::String& tagName);

    /** Every tagged output link takes the name. */
    bool KapplyLinkTagName (const juce::String& tagName);

    /** False when a tagged output link already carries exactly this name. */
    bool KcheckLinkTagName (const juce::String& tagName);

    // --- finding links ---

    KLink* KfindOutputLink (juce::uint16 destinationID, int destinationIndex) const;
    KLink* KfindInOutSourceLink (juce::uint16 destinationID, int destinationIndex) const;

    /** The first output link whose destination point is the given one; null for an input. */
    KLink* KfindOutputLinkToPoint (const KIO* destinationPoint) const;

    // --- fields ---

    /** Appends a listener (null and one already present ignored) / removes it. */
    void KaddIOListener (KIOListener* listener);
    void KremoveIOListener (KIOListener* listener);

    /** The point's listeners, for a KScopedListener. */
    KListenerList<KIOListener>& KgetIOListeners() noexcept { return listeners; }

    /** Stores the label; a text that is blank after trimming clears it. */
    void KsetPointLabel (const juce::String& text);
    void KsetBaseLabel (const juce::String& text) { baseLabel = text; }
    const juce::String& KgetPointLabel() const noexcept { return label; }
    const juce::String& KgetBaseLabel() const noexcept { return baseLabel; }

    /** The label, or the base label when the label is empty. */
    const juce::String& KgetDisplayLabel() const noexcept { return label.isNotEmpty() ? label : baseLabel; }

    /** Stores the number and moves the indexes of the links that address the point by it
        (each changed link posts its change message); nothing when it is the same. */
    void KsetNumber (int number);

    void KsetIOBehaviour (int behaviour) noexcept { info.behaviour = behaviour; }
    void KsetGroupType (int groupType) noexcept { groupTypeValue = groupType; }
    void KsetGroupIndex (int groupIndex) noexcept { groupIndexValue = groupIndex; }
    int KgetGroupType() const noexcept { return groupTypeValue; }
    int KgetGroupIndex() const noexcept { return groupIndexValue; }

    /** The IO slot (1 to 24) of the card that gives the point on a card-based device; -1 for
        the points of its master and option cards and on every other component. Set by the
        device when it lays out its points; not saved, not cloned. */
    juce::int32 KgetCardSlot() const noexcept { return cardSlot; }
    void KsetCardSlot (juce::int32 slot) noexcept { cardSlot = slot; }

    const KIOPointInfo& KgetPointInfo() const noexcept { return info; }

    /** The COMP_ID of the parent component; 0 without one. (The point's own component ID is
        KBaseObject::KgetComponentID.) */
    juce::uint16 KgetComponentID() const;

    /** True while any of the four link places holds a link. */
    bool KisConnected() const noexcept { return connected; }

    const juce::OwnedArray<KLink>& KgetOutputLinks() const noexcept { return outputLinks; }
    const juce::OwnedArray<KLink>& KgetInOutSourceLinks() const noexcept { return inOutSourceLinks; }
    KLink* KgetInputLink() const noexcept { return inputLink; }
    const juce::Array<KLink*>& KgetInOutDestLinks() const noexcept { return inOutDestLinks; }

    void KsetLabelColour (juce::uint32 colour) noexcept { labelColour = colour; }
    juce::uint32 KgetLabelColour() const noexcept { return labelColour; }

    /** The common OK/Cancel question box; true for OK. */
    static bool KaskOkCancel (const juce::String& text);

    // --- what containers and the undo stack use ---

    int KgetBehaviour() const override { return info.behaviour; }
    int KgetNumOutputLinks() const override { return outputLinks.size(); }
    KLinkAccess* KgetOutputLink (int index) const override;
    int KgetNumInOutSourceLinks() const override { return inOutSourceLinks.size(); }
    KLinkAccess* KgetInOutSourceLink (int index) const override;

protected:
    /** Sets the point type; the kinds call it in their initialisation. */
    void KsetPointType (int type) noexcept { info.pointType = type; }

    /** For the kinds' KloadXML: the links of an output or in-out point stored as child
        elements of that name, each made from its DEF_ID (none or 9999999: skipped), read and
        added. False at the first that cannot be made or read, or that the point refuses (then
        logged with the kind's text); an input point reads none. */
    bool kloadLinkElements (const juce::XmlElement& element, const juce::String& linkElementName, const juce::String& refusalLogText);

    /** Calls every listener, the last registered first; one removed before its turn is
        skipped. */
    void kcallIOListeners (const std::function<void (KIOListener&)>& call);

private:
    friend class KLink;

    KUndoRecorder* kgetUndoContainer();
    void krecomputeConnected();

    /** Records the removal of an owned link on the undo stack (which then keeps it). */
    void krecordRemoval (KUndoRecorder* undo, KLink* link);

    /** Forgets a link that ends here without telling anyone (the link is going away or
        moving to another destination). */
    void kdropIncomingLink (KLink* link);

    /** Lets go of an owned link without deleting it or recording anything (a removal that
        the point refused while the link must leave it). */
    void kforgetOwnedLink (KLink* link);

    /** The add and remove operations of every place: one set of rules, one log text table. */
    bool kaddLinkAt (KLinkPlace place, KComponent* object);
    bool kremoveLinkAt (KLinkPlace place, KComponent* object);
    bool kacceptsPlace (KLinkPlace place) const noexcept;
    bool kholdsAt (KLinkPlace place, KLink* link) const;

    KLink* kcreateLink (const char* caller, bool inOut, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                        int destinationIndex, bool withExisting, KComponent* existing, int dx, int dy);
    KComponent* kreConnectRemovedLink (KComponent* link, bool inOut);
    void kremoveLinkNotify (KComponent* link, bool inOut);

    /** Detaches a link from both ends and deletes it when it was owned by a point and the
        undo stack does not keep it. */
    void kreleaseLink (KLink* link);
    bool kisOwnedLink (const KLink* link) const;
    KLink* kfindLink (const juce::OwnedArray<KLink>& links, juce::uint16 destinationID, int destinationIndex) const;

    KIOPointInfo info;
    juce::OwnedArray<KLink> outputLinks;
    KLink* inputLink = nullptr;
    juce::OwnedArray<KLink> inOutSourceLinks;
    juce::Array<KLink*> inOutDestLinks;
    KListenerList<KIOListener> listeners;
    juce::String label;
    juce::String baseLabel;
    int groupTypeValue = 0;
    int groupIndexValue = 0;
    juce::int32 cardSlot = -1;
    bool connected = false;
    juce::uint32 labelColour = 0xffffffff;
    bool inLabelWalk = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KIO)
};
