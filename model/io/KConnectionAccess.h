#pragma once

#include <juce_core/juce_core.h>

class KComponent;
class KIOPointAccess;

/** What containers and their undo stacks use of the links, IO points and connectivity
    components of their children. The link, IO point and connectivity component classes of
    the object model implement these; containers reach them by dynamic_cast from the children,
    so nothing in the containers depends on the classes themselves. Message thread. */

/** A link between an output (or in-out) point of one child and an input (or in-out) point of
    another, addressed by the two components' IDs and the points' indexes. The link is owned
    by its source point; the undo stack owns it only while it holds it as removed. */
class KLinkAccess
{
public:
    virtual ~KLinkAccess() = default;

    virtual juce::uint16 KgetSourceComponentID() const = 0;
    virtual int KgetSourceIndex() const = 0;
    virtual juce::uint16 KgetDestinationComponentID() const = 0;
    virtual int KgetDestinationIndex() const = 0;

    /** Whether the link is shown as a named wire tag, and the tag's name. */
    virtual bool KhasTagName() const = 0;
    virtual juce::String KgetTagName() const = 0;

    /** The source point found again from the stored component ID and index (after an undo);
        null when the component or the point is gone. */
    virtual KIOPointAccess* KreObtainSourceDestintaionIOObject() = 0;
};

/** An IO point with the links that start at it. */
class KIOPointAccess
{
public:
    /** What KgetBehaviour answers. */
    enum KBehaviour : int
    {
        kBehaviourInput = 0,
        kBehaviourOutput = 1,
        kBehaviourInOut = 2
    };

    virtual ~KIOPointAccess() = default;

    /** A KBehaviour: 0 input, 1 output, 2 in-out. */
    virtual int KgetBehaviour() const = 0;

    /** The links owned by an output point / by an in-out point acting as source. */
    virtual int KgetNumOutputLinks() const = 0;
    virtual KLinkAccess* KgetOutputLink (int index) const = 0;
    virtual int KgetNumInOutSourceLinks() const = 0;
    virtual KLinkAccess* KgetInOutSourceLink (int index) const = 0;

    /** Takes back a link that the undo stack held as removed (output point / in-out point),
        re-attaches it to both ends and owns it again; the link, or null when it could not. */
    virtual KComponent* KreConnectRemovedOutputLink (KComponent* link) = 0;
    virtual KComponent* KreConnectRemovedInputAndOutputLink (KComponent* link) = 0;

    /** Detaches one of its links (output point / in-out point), tells its listeners and
        deletes the link unless its keep flag is set. */
    virtual void KremoveLinkNotifyRemoved (KComponent* link) = 0;
    virtual void KremoveLinkNotifyReplaced (KComponent* link) = 0;
};

/** A component with input points (inputs and in-out points) and output points. */
class KConnectivityAccess
{
public:
    virtual ~KConnectivityAccess() = default;

    /** Attaches the links of its points to the peer points after loading or copying; false
        when one could not be attached. */
    virtual bool KreConnectComponentLinks() = 0;

    virtual int KgetNumInputPoints() const = 0;
    virtual KIOPointAccess* KgetInputPoint (int index) const = 0;
    virtual int KgetNumOutputPoints() const = 0;
    virtual KIOPointAccess* KgetOutputPoint (int index) const = 0;
};
