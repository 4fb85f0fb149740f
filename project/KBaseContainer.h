#pragma once

#include "foundation/KListenerList.h"
#include "model/KContainerAccess.h"
#include "model/KObjectFactory.h"
#include "project/KContainerListener.h"

#include <vector>

#include <map>
#include <memory>

class KContainerEditingAttributes;
class KIOPointAccess;
class KLinkAccess;
class KUnique16BitID;
class KUniqueName;

/** The base of every object that owns child objects: the project, schematic, control-page,
    preset, schedule, 3rd-party-control, web-server, CAN and Lua-driver containers and the
    project devices. In the model containers it is the first base and KNamedComponent the
    second; the container's own model object is reached by a cross-cast.

    It keeps the children in an array with an order index each (their stacking order, 0 at
    the bottom), registers each under a 16-bit component ID, keeps their names unique when it
    has a name registry, tells its listeners, reads and writes its children as XML, copies
    them into another container and re-attaches the links between them.

    Ownership: the container owns its children from KaddChild until KremoveChild, which
    deletes them unless their keep flag is set (the undo stack then holds them), or KtakeChild,
    which hands them back to the caller; it owns its registries and its editing attributes.
    Listeners are not owned. New code adds and takes children by std::unique_ptr; the raw
    pointer forms remain the overridable steps.

    Message thread: every mutator asserts it. */
class KBaseContainer : public KUniqueRegistryOwner,
                       public KChildLookup,
                       public KContainerContent,
                       public KNameRegistry
{
public:
    KBaseContainer();

    /** Deletes the children (telling no listener, detaching nothing), the editing attributes
        and the registries. */
    ~KBaseContainer() override;

    // --- container operations ---

    /** Clones every child (through the factory and KobjectClone) into the target, children of
        child containers too, then sets the target's child owners and re-attaches its links. */
    virtual void KcopyChildrenInto (KBaseContainer* target);

    /** Reads the children of the container's element (the accepted child tags with a DEF_ID;
        one without DEF_ID names no class, so it is left out with a warning line and counted),
        then its EDIT_ATTR, then re-attaches the links. False when a child or the editing
        attributes cannot be made or read: the children this call added are removed again and
        the device ID and editing attributes are put back, so nothing half-read remains. False
        also when the links cannot all be attached; every child read then stays. */
    bool KloadContainerXML (const juce::XmlElement& element) override;

    /** The child elements that the last KloadContainerXML of this container and of its child
        containers, all the way down, left out for want of a DEF_ID: what a save would drop. */
    int KcountChildrenLeftOutByLoad() const;

    /** What the last KloadContainerXML of this container could not make or read, for the
        user: the deepest child element whose object failed (where a child container's own
        load failed, what that container names), each as its element name and, where it has
        one, its NAME in quotes. An object that the child could not read of its own (a point,
        a link) comes first, with the child in parentheses; a child whose links end at no
        point is named itself. Empty when that load made, read and linked every child it
        took. */
    const juce::String& KgetChildRefusedByLoad() const noexcept { return childRefusedByLoad; }

    /** Writes every child's element in array order, then the editing attributes; false at
        the first failure. */
    bool KsaveContainerXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Loaders and editor makers of the containers that have them; here each logs and fails. */
    virtual bool KloadContainerXMLFromResource (const juce::String& resourceName);
    virtual bool KloadContainerXMLFromDataBuffer (const void* data, size_t size);
    virtual bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors);
    virtual bool KcreateObjectControlPanel (KBaseObject* parentView, int& value, juce::OwnedArray<KBaseObject>& panels);

    /** The editor of one child, owned by the caller; null here. */
    virtual KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child);

    /** Whether the container takes objects meant for the container kinds of the bit mask. */
    virtual bool KacceptsContainerMask (int mask);

    /** Whether an object of the child's class may stand among the container's children. A
        file's element may name any class by its DEF_ID, also one that saves itself as the
        same element but belongs to another family (a control block or a page's item in a
        processor's design), which the container's own work (a compile) does not expect; the
        load refuses such a child. Here every class may. */
    virtual bool KholdsChild (KBaseObject& child);

    /** The child registered under the component ID, or null. */
    KBaseObject* KgetChildByID (juce::uint16 id) override;

    /** That child's name when it is a named component, else an empty text. */
    virtual juce::String KgetChildNameByID (juce::uint16 id);

    /** Stores a new size, each side held within ±KUtility::kMaxPlacement, and tells the
        container listeners; nothing when it is the same. */
    virtual void KsetContainerSize (int width, int height);

    /** Takes the child into the container (ownership included): a unique name when the
        container has a name registry, a component ID (its own when free, else a duplicate is
        logged; a new one when it has none), an order index on top when it has none, and the
        listeners are told. Does not set the child's parent. */
    virtual void KaddChild (KBaseObject* child);

    /** KaddChild taking the object by owner; answers the child, now owned by the container
        (null for a null child). */
    KBaseObject* KaddChild (std::unique_ptr<KBaseObject> child);

    /** KremoveChild of the child registered under the ID; nothing when there is none. */
    virtual void KremoveChildByID (juce::uint16 id);

    /** Takes the child out: its links are broken, its name and ID released (an ID is released
        only by the child that holds it), the order compacted, the removal listeners told, and
        the child deleted unless its keep flag is set. An object that is not a child is
        refused with a log line and left alone. */
    virtual void KremoveChild (KBaseObject* child);

    /** Takes the child out as KremoveChild does (overrides included, no undo record), but
        hands it to the caller instead of deleting it. Null, with the container unchanged,
        when the object is not a child or an override refuses to let it go. */
    std::unique_ptr<KBaseObject> KtakeChild (KBaseObject* child);

    /** KremoveChild of every child. */
    virtual void KremoveAllChildren();

    /** A new child of the container's default kind; none here. */
    virtual KBaseObject* KcreateDefaultChild();

    // --- children ---

    int KgetNumChildren() const noexcept { return children.size(); }

    /** The child at an array position, or null outside the array. */
    KBaseObject* KgetChild (int index) const noexcept { return children[index]; }

    bool KisChild (const KBaseObject* child) const { return children.contains (child); }

    /** The first child in array order whose order index is order, with order set to that
        index + 1; null (and order + 1) when none has it. */
    KBaseObject* KgetChildByOrder (int& order);

    /** Every child in ascending order index, children of equal index in array order: the
        walk of drawings and views, which leaves out no child behind a gap in the indexes. */
    std::vector<KBaseObject*> KgetChildrenInDisplayOrder() const;

    /** Renumbers the order indexes 0 to n-1 keeping their order (equal indexes in array
        order); returns n-1. */
    int KcompactChildOrder();

    /** Moves every other child at order or above one up and gives the child order; returns
        order, or the number of children when the child is not one. */
    int KsetChildOrder (KBaseObject* child, int order);

    /** Gives the child with the ID an index above all others; returns it (the number of
        children when no child has the ID). */
    int KbringChildToFront (juce::uint16 id);

    /** Moves every other child one up and gives the child with the ID index 0. */
    void KsendChildToBack (juce::uint16 id);

    int KgetHighestOrderIndex() const noexcept { return highestOrder; }

    /** The largest right and bottom edge of the sizable children (0 without any). */
    void KgetContentSize (int& right, int& bottom) const;

    /** KsetModifiedWithChildren of every child that is a component. */
    void KsetChildrenModified (bool flag);

    // --- names and registries ---

    /** The name made unique against the name registry (unchanged without one); registers
        nothing. */
    juce::String KgetUniqueChildName (const juce::String& name) const;

    /** True without a name registry; false when it holds the name; else registers it. */
    bool KreserveChildName (const juce::String& name) override;

    /** True without a name registry; false when it does not hold the name; else forgets it. */
    bool KreleaseChildName (const juce::String& name) override;

    /** Replaces the name registry and/or the second ID registry by new empty ones. */
    void KcreateUniqueRegistries (bool names, bool ids) override;

    bool KhasNameRegistry() const noexcept { return nameRegistry != nullptr; }
    KUnique16BitID* KgetSecondIDRegistry() const noexcept { return secondIDRegistry.get(); }

    // --- size, kind, device and listeners ---

    int KgetContainerWidth() const noexcept override { return containerWidth; }
    int KgetContainerHeight() const noexcept override { return containerHeight; }

    void KgetPredefinedSizes (int& count, juce::StringArray& names, juce::Array<int>& widths,
                              juce::Array<int>& heights, bool& apply) const;

    int KgetContainerKind() const noexcept { return containerKind; }

    /** Whether a paste larger than the container may enlarge it to the pasted extent (off
        unless the container's owner allows it). */
    void KsetGrowOnPaste (bool grow) noexcept { growOnPaste = grow; }
    bool KcanGrowOnPaste() const noexcept { return growOnPaste; }

    /** Project, schematic and control schematic. */
    bool KisDocumentContainer() const noexcept { return documentFlag; }

    /** A drawing page of its own: its parent's drawing export skips it. */
    bool KisDrawingPage() const noexcept override { return pageFlag; }

    void KsetDeviceID (juce::uint64 id) noexcept { deviceID = id; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }

    /** Append (null and one already present ignored) / remove. Listeners are told newest
        first; one removed while another is told is skipped. */
    void KaddContainerListener (KContainerListener* listener);
    void KremoveContainerListener (KContainerListener* listener);
    void KaddRemovalListener (KContainerListener* listener);
    void KremoveRemovalListener (KContainerListener* listener);

    /** The two lists, for a KScopedListener and for the kinds that tell more events. */
    KListenerList<KContainerListener>& KgetContainerListeners() noexcept { return containerListeners; }
    KListenerList<KContainerListener>& KgetRemovalListeners() noexcept { return removalListeners; }

    // --- XML, copying and links ---

    /** CONTAINER_WIDTH and CONTAINER_HEIGHT attributes; false at the first failed write. */
    bool KsaveContainerSizeAttributes (juce::OutputStream& stream) override;

    /** Reads CONTAINER_WIDTH and CONTAINER_HEIGHT (0 when missing or beyond
        ±KUtility::kMaxPlacement) without telling the container listeners. */
    bool KloadContainerSizeAttributes (const juce::XmlElement& element) override;

    /** Gives every child with IO points the container's component part as owner. */
    void KupdateChildParentContainer();

    /** Re-attaches the links of every child with IO points; false when any failed (each
        failure logged, the others still attached). */
    bool KreConnectChildComponentLinks();

    /** True when no link of an output point of a child carries the tag name (the excluded
        point left aside); false also when a point met among the outputs is not an output. */
    bool KcheckLinkTagName (const juce::String& tagName, const KIOPointAccess* excludedPoint) override;

    /** The link that starts at output point pointIndex (KfindOutputLink) or in-out point
        pointIndex (KfindInOutLink) of the child with the component ID and ends at the given
        destination; null when there is none. */
    KLinkAccess* KfindOutputLink (juce::uint16 componentID, int pointIndex, juce::uint16 destinationID, int destinationIndex);
    KLinkAccess* KfindInOutLink (juce::uint16 componentID, int pointIndex, juce::uint16 destinationID, int destinationIndex);

    /** Stores the offset as the drawing origin, then draws every child in ascending order
        index (equal indexes in array order), skipping child drawing pages; false when a
        child's drawing failed. */
    bool KexportChildrenDXF (juce::OutputStream& stream, juce::Point<int>& offset, const juce::Point<int>& size,
                             int& handleCounter) override;

    // --- editing attributes ---

    /** The record, made through the factory (object ID 231001) on first use; null only when
        the factory cannot make one. */
    KContainerEditingAttributes* KgetEditingAttributes();
    KContainerEditingAttributes* KgetEditingAttributesIfAny() const noexcept { return editingAttributes.get(); }

protected:
    /** Set by the constructors of the container classes. */
    void KsetContainerKind (int kind) noexcept { containerKind = kind; }
    void KsetAcceptedChildTags (const juce::StringArray& tags) { acceptedChildTags = tags; }
    void KsetContainerFlags (bool document, bool page) noexcept { documentFlag = document; pageFlag = page; }
    void KsetPredefinedSizes (const juce::StringArray& names, const juce::Array<int>& widths,
                              const juce::Array<int>& heights, bool apply);

    /** The container's own model object (the cross-cast), or null. */
    KBaseObject* kgetModelObject();

    /** Makes one editor through the object factory, with the parent view as its parent and
        this container's model object (a KBaseObject*) as the extra argument, and appends it to
        the list; false when the factory makes none. */
    bool kcreateEditorFromFactory (int editorObjectID, KBaseObject* parentView, juce::OwnedArray<KBaseObject>& editors);

    /** The editors of the multi-page containers: in child order, one editor per child that the
        test accepts, made through the object factory with the parent view as parent and the
        child as the extra argument; a child whose editor the factory does not make is
        skipped. */
    void kcreateChildEditors (int editorObjectID, KBaseObject* parentView, juce::OwnedArray<KBaseObject>& editors,
                              const std::function<bool (KBaseObject*)>& accepts);

    /** The editor of one child that the test accepts (owned by the caller); null, with the log
        line, when the object is none of the container's children or not accepted. */
    KBaseObject* kcreateChildEditor (int editorObjectID, KBaseObject* parentView, KBaseObject* child,
                                     const std::function<bool (KBaseObject*)>& accepts, const char* notFoundLog);

    /** True while the child is being handed out by KtakeChild: removal overrides then do
        their bookkeeping but must not keep the object themselves. */
    bool kisChildBeingTaken (const KBaseObject* child) const noexcept { return child != nullptr && child == childBeingTaken; }

    /** Runs a removal (the base's KremoveChild reached through the override chain) and
        answers the child it removed instead of deleting it; null when it was not removed. */
    std::unique_ptr<KBaseObject> ktakeChildThrough (KBaseObject* child, const std::function<void()>& removal);

private:
    bool kisAcceptedChildTag (const juce::String& tag) const;
    void kforgetChildIDs (KBaseObject* child);

    juce::OwnedArray<KBaseObject> children;
    KBaseObject* childBeingTaken = nullptr;
    std::unique_ptr<KBaseObject> takenChild;
    juce::StringArray acceptedChildTags;
    int containerKind = 0;
    int highestOrder = -1;
    int childrenLeftOutByLoad = 0;
    juce::String childRefusedByLoad;
    int containerWidth = 3000;
    int containerHeight = 2000;
    bool growOnPaste = false;
    juce::StringArray predefinedSizeNames;
    juce::Array<int> predefinedWidths;
    juce::Array<int> predefinedHeights;
    bool predefinedSizesApply = false;
    KListenerList<KContainerListener> containerListeners;
    bool documentFlag = false;
    bool pageFlag = false;
    juce::uint64 deviceID = 0;
    std::map<juce::uint16, KBaseObject*> childByID;
    std::unique_ptr<KUnique16BitID> idRegistry;
    std::unique_ptr<KUniqueName> nameRegistry;
    std::unique_ptr<KUnique16BitID> secondIDRegistry;
    KListenerList<KContainerListener> removalListeners;
    std::unique_ptr<KContainerEditingAttributes> editingAttributes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KBaseContainer)
};
