#pragma once

#include "model/KNamedComponent.h"
#include "model/io/KConnectionAccess.h"
#include "model/io/KIO.h"

class KLink;

/** The named schematic component with IO points: schematic modules, control-logic blocks,
    devices and system-view components derive from it. It owns its input points (inputs and
    in-out points) and its output points, in point-number order, at most 256 in each array;
    reads and writes them inside its own element, clones them, draws them, lists them in the
    bill of material, re-attaches their links after a load and a paste, and passes the
    point-label walks from an arriving point to its output point of the same identity when its
    definition lets labels propagate.

    The points themselves come from KreConstructIOPointsFromDefinition, which subclasses
    implement. Only subclasses are made by the factory. Message thread only. */
class KConnectivityComponent : public KNamedComponent,
                               public KConnectivityAccess
{
public:
    /** The most points an array holds; more from a file or a definition are refused. */
    static constexpr int kMaxPoints = 256;

    /** Drawing rows of the points: the first lies this far below the component's top edge,
        each next one kPointSpacing lower. */
    static constexpr int kFirstPointDepth = 37;
    static constexpr int kPointSpacing = 10;

    KConnectivityComponent();

    /** Deletes every point (and with them the links they own). */
    ~KConnectivityComponent() override;

    // --- root object and component operations ---

    /** Counts, offsets and element names cleared, points deleted; then the named
        component's initialisation. */
    void KobjectInitialize() override;

    /** The named clone; then the element names, NUM_IN_IO, NUM_OUT_IO and CH_OFFSET_DONE, the
        target's points rebuilt from its definition, and the state of every point that both
        have cloned into the target's point. Links are re-attached later by the container. A
        target that is no connectivity component: a log line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The sizable part, then the points: in the older form (children "IN" and "OUT") loaded
        into the points the definition gives, with count checks; in the current form made from
        the children named in the element-name lists. Duplicate output links are removed, and
        a component without worked-out offsets is rebuilt from its definition. False, with a
        log line, when a point cannot be made or read, a count does not match, or an array
        would hold more than 256 points. */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The named attributes, then NUM_IN_IO, NUM_OUT_IO, IN_OFFSET, OUT_OFFSET (0 when
        missing) and CH_OFFSET_DONE (exactly "TRUE"). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The sizable part, then every point's element. False at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The named attributes, then NUM_IN_IO, NUM_OUT_IO, CH_OFFSET_DONE, IN_OFFSET and
        OUT_OFFSET when not 0 / not false. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The component, then its points 10 units apart below its top edge: inputs at the left,
        outputs at the right. */
    bool KexportDXF (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size, int& handleCounter) override;
    bool KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& origin, const juce::Point<int>& size,
                             int& handleCounter, juce::uint32 colour) override;

    /** Stores the object ID, fetches its definition and rebuilds the points from it. */
    void KsetObjectID (int objectID) override;

    /** The component's record, then the input connections of its inputs (the first link into
        this record, the others into records of their own); "None" when it has none. */
    void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                       bool mainItem, int& firstCounter, int& secondCounter) override;

    /** Its own flag and every point's; true when any changed. */
    bool KsetModifiedWithChildren (bool flag) override;

    /** The point-label walks arriving from an input point (the sender): handed on to the
        output point of the same type, group type, group index and number when propagating
        and the definition lets labels propagate; true otherwise. */
    bool KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label, juce::String& message) override;
    bool KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved, const juce::String& label) override;
    bool KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& label) override;

    /** Takes every link off every point. */
    void KdisconnectLinks() override;

    /** Stores the owner and gives it to every point. */
    void KsetOwnerComponent (KComponent* owner) override;

    // --- the component's own virtual operations ---

    /** Builds or rebuilds the points from the definition; here a log line and false. */
    virtual bool KreConstructIOPointsFromDefinition();

    /** The loop check of the schematic; true here. */
    virtual bool KisLoopFree (KComponent* start, int value, int marker);

    // --- points ---

    /** The point at that place of the array; null outside it or when the place is empty. */
    KIO* KgetInputPoint (int number) const override;
    KIO* KgetOutputPoint (int number) const override;

    /** For every index from first to NUM_IN_IO - 1 (NUM_OUT_IO - 1) a pointer to the point's
        shown label; null for a place without a point. */
    void KgetInputPointLabels (int first, juce::Array<const juce::String*>& labels) const;
    void KgetOutputPointLabels (int first, juce::Array<const juce::String*>& labels) const;

    int KgetNumInputIO() const noexcept { return numInputIO; }
    int KgetNumOutputIO() const noexcept { return numOutputIO; }
    int KgetInputOffset() const noexcept { return inputOffset; }
    int KgetOutputOffset() const noexcept { return outputOffset; }
    bool KisChannelOffsetDone() const noexcept { return channelOffsetDone; }

    /** The points in use: the counts bounded by the arrays and by 256. */
    int KgetNumInputPoints() const override;
    int KgetNumOutputPoints() const override;

    // --- connecting links at a point number ---

    /** Hand the link to the point's add / remove operation; false, with a log line, when the
        point is missing (or not in-out where that is needed) or refuses a removal. */
    bool KconnectInputPoint (int number, KComponent* link);
    bool KconnectInOutDestPoint (int number, KComponent* link);
    bool KdisconnectInputPoint (int number, KComponent* link);
    bool KdisconnectOutputPoint (int number, KComponent* link);
    bool KdisconnectInOutSourcePoint (int number, KComponent* link);
    bool KdisconnectInOutDestPoint (int number, KComponent* link);

    /** Connects the links of every point at their destinations after a load or a copy; false
        when one failed (logged per point, the others still tried). */
    bool KreConnectComponentLinks() override;

    /** Re-creates on this pasted copy the links of the source component whose far end was
        pasted too (parallel lists of old and new component IDs), drawn moved by (dx, dy). */
    bool KreConnectComponentLinksFromPastedObjects (KConnectivityComponent* source, const juce::Array<juce::uint16>& sourceIDs,
                                                    const juce::Array<juce::uint16>& copyIDs, int dx, int dy);

    /** False when an output point other than the excluded one has a tagged link with exactly
        this name, or a point among the outputs is no output (logged). */
    bool KcheckLinkTagName (const juce::String& tagName, const KIO* excludedPoint) const;

protected:
    /** The element names of the points of the component's family; set by subclasses in their
        initialisation (KIOPointTypes has the tables). */
    void KsetElementNames (const KIOElementNameTable* names) noexcept { elementNames = names; }
    const KIOElementNameTable* KgetElementNames() const noexcept { return elementNames; }

    /** For the rebuild of subclasses: the arrays, the counts and the offsets. */
    juce::OwnedArray<KIO>& kgetInputArray() noexcept { return inputPoints; }
    juce::OwnedArray<KIO>& kgetOutputArray() noexcept { return outputPoints; }
    void KsetNumIO (int inputs, int outputs) noexcept { numInputIO = inputs; numOutputIO = outputs; }
    void KsetChannelOffsets (int input, int output) noexcept { inputOffset = input; outputOffset = output; channelOffsetDone = true; }

    /** Detaches the links of the point at that place, deletes it and removes the place. */
    static void kdeletePointAt (juce::OwnedArray<KIO>& points, int index);

    /** Gives each network-audio (Dante) port its Dante channel: its place, counted from 0, among
        the network-audio ports of its side, walking the side's points in order up to the first
        missing one. The inputs and the outputs are counted apart. After a load and a rebuild. */
    void knumberNetworkAudioPoints();

private:
    bool kloadOlderForm (const juce::XmlElement& element);
    bool kloadCurrentForm (const juce::XmlElement& element);
    void kdeleteAllPoints();
    KIO* kfindMatchingOutput (KComponent* arriving, KComponent* excluded) const;
    bool kpropagates() const;

    const KIOElementNameTable* elementNames = nullptr;
    juce::OwnedArray<KIO> inputPoints;
    juce::OwnedArray<KIO> outputPoints;
    int numInputIO = 0;
    int numOutputIO = 0;
    bool channelOffsetDone = false;
    int inputOffset = 0;
    int outputOffset = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KConnectivityComponent)
};
