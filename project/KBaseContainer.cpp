/*
 * Keeps the child objects of a container: it owns them, sees to their IDs, names and display
 * order, and tells listeners when one is added or removed. KaddChild and KremoveChild are the two
 * gates that keep the child array, the ID registry, the ID map, the name registry and the highest
 * order in step, and loading, copying, undoing and taking go through them. A load makes objects
 * from the child elements, adds them, reads the editing attributes and attaches the links last,
 * because a link may end at a sibling read later. Changes to the children belong on the message
 * thread.
 */
#include "project/KBaseContainer.h"

#include "dsp/KUniqueID.h"
#include "dsp/KUniqueName.h"
#include "foundation/KDXFExportContext.h"
#include "foundation/KLogger.h"
#include "foundation/KReadRecord.h"
#include "foundation/KTextConversions.h"
#include "model/KNamedComponent.h"
#include "model/KSizableComponent.h"
#include "model/KObjectXmlNames.h"
#include "model/KPlacementLimits.h"
#include "model/KRefusedObject.h"
#include "model/KElementObject.h"
#include "model/io/KConnectionAccess.h"
#include "model/io/KLinkDrawing.h"
#include "pages/KControlBaseComponent.h"
#include "project/KContainerEditingAttributes.h"

#include <algorithm>
#include <vector>

namespace
{
    // Both the load and KgetEditingAttributes ask the factory for this number, so attributes read
    // from a file and attributes made on demand are of one class.
    constexpr int kEditingAttributesObjectID = 231001;
    // objectIDFor turns these first two IDs into one of the next two when the definition name
    // tells transmitter from receiver.
    constexpr int kDanteIOFirstObjectID = 70015;
    constexpr int kDanteIOSecondObjectID = 70016;
    constexpr int kDanteTransmitterObjectID = 70019;
    constexpr int kDanteReceiverObjectID = 70020;

    constexpr const char* kContainerLoader = "KBaseContainer->KloadContainerXML";

    // Points of a component that containers look at.
    constexpr int kMaximumPoints = 256;

    // A child element as the user and the log know it: its element name and its name.
    juce::String childElementText (const juce::XmlElement& element)
    {
        return KRefusedObjectScope::KdescribeElement (element);
    }

    // Attaches the links of one child; false, with the log line, when some cannot be.
    bool reConnectLinksOf (KBaseObject* child)
    {
        auto* component = dynamic_cast<KConnectivityAccess*> (child);
        // A child without connectivity has no links to attach, so it counts as connected and does
        // not fail the load.
        if (component == nullptr || component->KreConnectComponentLinks())
            return true;

        // The name is looked up for the log line alone; a child that is no KNamedComponent is
        // logged with an empty one.
        const auto* named = dynamic_cast<KNamedComponent*> (child);
        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseContainer::KreConnectChildComponentLinks: Error connecting component ID:"
                                                  + juce::String (child->KgetComponentID()) + " Component Name:"
                                                  + (named != nullptr ? named->KgetName() : juce::String()));
        return false;
    }

    // The object ID of a child whose DEF_ID names objectID: older files name the Dante IO kind
    // only by its definition name.
    int objectIDFor (const juce::XmlElement& element, int objectID)
    {
        // The definition name matters for these two kinds only; every other ID passes through
        // unchanged, whatever the element is called.
        if (objectID != kDanteIOFirstObjectID && objectID != kDanteIOSecondObjectID)
            return objectID;

        // The name and the kind's number are converted into the object ID that every later
        // save writes.
        const auto name = element.getStringAttribute (KObjectXml::DEF_NAME);
        // For example, DEF_ID 70015 with the name SYSTEM_DANTE_IO_RECEIVER gives 70020. Both
        // attributes are noted as converted, since the name and the number together made the new
        // ID.
        if (name == "SYSTEM_DANTE_IO_TRANSMITTER" || name == "SYSTEM_DANTE_IO_RECEIVER")
        {
            KReadRecord::KnoteAttributeConverted (element, KObjectXml::DEF_NAME);
            KReadRecord::KnoteAttributeConverted (element, KObjectXml::DEF_ID);
        }
        if (name == "SYSTEM_DANTE_IO_TRANSMITTER")
            return kDanteTransmitterObjectID;
        if (name == "SYSTEM_DANTE_IO_RECEIVER")
            return kDanteReceiverObjectID;
        // One of the two older kinds under another name keeps the number it came with.
        return objectID;
    }

    // Searches one point of one child for the link that ends at the given component and index.
    // With inOut set it reads the input points and their in-out source links, otherwise the output
    // points and their output links. Null means no match, a child without connectivity, an index
    // out of range or a point of another behaviour.
    KLinkAccess* findLink (KBaseObject* child, int pointIndex, juce::uint16 destinationID, int destinationIndex, bool inOut)
    {
        auto* component = dynamic_cast<KConnectivityAccess*> (child);
        if (component == nullptr || pointIndex < 0)
            return nullptr;

        // The index is checked against the side that is read next: with 4 outputs and 2 inputs,
        // index 3 is valid for an output search but not for an in-out one.
        const int count = inOut ? component->KgetNumInputPoints() : component->KgetNumOutputPoints();
        if (pointIndex >= count)
            return nullptr;

        auto* point = inOut ? component->KgetInputPoint (pointIndex) : component->KgetOutputPoint (pointIndex);
        // An input point that exists but is not in-out gives null here, before its links are asked
        // for.
        if (point == nullptr || point->KgetBehaviour() != (inOut ? KIOPointAccess::kBehaviourInOut : KIOPointAccess::kBehaviourOutput))
            return nullptr;

        const int links = inOut ? point->KgetNumInOutSourceLinks() : point->KgetNumOutputLinks();
        for (int i = 0; i < links; ++i)
        {
            auto* link = inOut ? point->KgetInOutSourceLink (i) : point->KgetOutputLink (i);
            if (link != nullptr && link->KgetDestinationComponentID() == destinationID
                && link->KgetDestinationIndex() == destinationIndex)
                return link;
        }

        return nullptr;
    }
}

// The ID registry exists from the start because KaddChild and kforgetChildIDs use it without a
// null check. The name registry and the second ID registry stay null until KcreateUniqueRegistries
// makes them.
KBaseContainer::KBaseContainer() : idRegistry (std::make_unique<KUnique16BitID>()) {}

KBaseContainer::~KBaseContainer()
{
    // The children are deleted directly and not through KremoveChild, so no removal listener hears
    // of it. They go first, while the registries and the map still exist.
    children.clear (true);
    editingAttributes.reset();
    secondIDRegistry.reset();
    nameRegistry.reset();
    childByID.clear();
}

//==============================================================================
void KBaseContainer::KcopyChildrenInto (KBaseContainer* target)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* targetObject = target != nullptr ? target->kgetModelObject() : nullptr;
    // The object side of the target is needed as the parent of the clones, so a target without one
    // receives nothing.
    if (targetObject == nullptr)
        return;

    // A snapshot, so that copying into this container itself cannot walk its own copies.
    const juce::Array<KBaseObject*> originals (children.begin(), children.size());
    for (auto* child : originals)
    {
        // A child whose kind the factory cannot make is passed over, and the others are still
        // copied.
        std::unique_ptr<KBaseObject> clone (KBaseObject::KcreateObject (child->KgetObjectID(), targetObject, nullptr));
        if (clone == nullptr)
            continue;

        child->KobjectClone (clone.get(), true);

        auto* childContainer = dynamic_cast<KBaseContainer*> (child);
        auto* cloneContainer = dynamic_cast<KBaseContainer*> (clone.get());
        // The grandchildren go in before the clone is handed over, so a listener of the target
        // that hears of the new child finds its subtree already filled.
        if (childContainer != nullptr && cloneContainer != nullptr)
            childContainer->KcopyChildrenInto (cloneContainer);

        // Goes through KaddChild so that a clone whose name is already taken is renamed when the
        // target keeps a name registry.
        target->KaddChild (std::move (clone));
    }

    // Done once after the loop, when all the clones stand in the target, since a link may end at a
    // child that was copied later. A link that cannot be attached is logged and does not stop the
    // copy.
    target->KupdateChildParentContainer();
    target->KreConnectChildComponentLinks();
}

// Works in three passes: children, editing attributes, links. A failure in the first two goes
// through undo; a failure in the links returns false but keeps what was read. Children held before
// the call stay, so a load adds to them.
bool KBaseContainer::KloadContainerXML (const juce::XmlElement& element)
{
    auto* self = kgetModelObject();
    if (self == nullptr)
    {
        KUtility::KwriteLog (K_LOG_INFO, "KBaseContainer->KloadContainerXML: Non Base Object passed in. Invalid object!");
        return false;
    }

    // A load that fails part-way takes back what it added, so the container is left as it was
    // found rather than holding half a document.
    juce::Array<KBaseObject*> added;
    // Kept because the first control read may set the device ID of a container that had none.
    const auto deviceIDBefore = deviceID;
    std::unique_ptr<KContainerEditingAttributes> attributesBefore;
    bool attributesReplaced = false;

    const auto undo = [&]
    {
        // Newest first, and through KremoveChild so that IDs, names and orders are released as
        // well. A child that has already left the container is skipped, as KremoveChild would only
        // log it.
        for (int i = added.size(); --i >= 0;)
            if (children.contains (added.getUnchecked (i)))
                KremoveChild (added.getUnchecked (i));

        deviceID = deviceIDBefore;
        // Without this flag a load that failed before it met an attributes element would move an
        // empty pointer over the present attributes and lose them.
        if (attributesReplaced)
            editingAttributes = std::move (attributesBefore);
        return false;
    };

    // Cleared here so that a second load into the same container does not add to the count or keep
    // the refused name of the first.
    childrenLeftOutByLoad = 0;
    childRefusedByLoad.clear();
    const auto refuse = [&] (const juce::XmlElement& childElement, const juce::String& refusedInside, const KRefusedObjectScope& scope)
    {
        // The deepest element that failed tells the user most: a child container's own refused
        // child, or the object inside the child that the child could not read, with the child.
        const auto child = childElementText (childElement);
        // A quote in the text means that the inner object has a name and can be found by itself.
        // If the inside gives FADER and the child is PANEL "Main", the result is FADER (PANEL
        // "Main").
        if (refusedInside.isNotEmpty() && ! refusedInside.containsChar ('"'))
            childRefusedByLoad = refusedInside + " (" + child + ")"; // an object without a name is found by its container's
        else if (refusedInside.isNotEmpty())
            childRefusedByLoad = refusedInside;
        else if (scope.KgetRefusedObject().isNotEmpty() && scope.KgetRefusedObject() != child)
            childRefusedByLoad = scope.KgetRefusedObject() + " (" + child + ")";
        else
            childRefusedByLoad = child;

        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseContainer->KloadContainerXML: Child " + childRefusedByLoad
                                                  + " could not be read. Load aborted!");
        return undo();
    };
    // Runs parallel to added: the element at index i is the one that the child at index i was read
    // from. The link pass uses this to name a child by its element, so the two must grow together.
    juce::Array<const juce::XmlElement*> addedElements;

    for (auto* childElement : element.getChildIterator())
    {
        // Elements with other tags are passed over without being counted as left out, since they
        // are not children of this container.
        if (! kisAcceptedChildTag (childElement->getTagName()))
            continue;

        // Made anew for each element, so that the refused object and the left-out count read from
        // it belong to this child and not to the one before.
        const KRefusedObjectScope scope;
        int objectID = 0;
        switch (KObjectXml::KreadElementClass (*childElement, objectID))
        {
            case KObjectXml::KElementClass::named:
                break;
            case KObjectXml::KElementClass::none:
                // Such a child names no class to build; the skip is counted so that the user
                // hears of it before a save drops it for good.
                KRefusedObjectScope::KnoteLeftOut (*childElement, kContainerLoader);
                // Counted by hand, because the continue skips the line further down that takes the
                // count from the scope.
                ++childrenLeftOutByLoad;
                continue;
            case KObjectXml::KElementClass::damaged:
            default:
                // A class that is present but damaged stops the whole load, as does a value the
                // switch does not know; only an element with no class at all is skipped.
                return refuse (*childElement, {}, scope);
        }

        // The child is kept only as a class that saves back as the element it was read from:
        // any other would be written elsewhere, or not at all, by the next save.
        juce::String refusedInside;
        KObjectXml::KElementObjectSteps steps;
        steps.belongs = [this] (KBaseObject& made) { return KholdsChild (made); };
        steps.prepare = [this] (KBaseObject& made)
        {
            // A device ID of 0 means that none is known yet, so it is not handed down to a child
            // container.
            if (auto* childContainer = dynamic_cast<KBaseContainer*> (&made); childContainer != nullptr && deviceID != 0)
                childContainer->KsetDeviceID (deviceID);
        };
        steps.refused = [&refusedInside] (KBaseObject& made)
        {
            // The text is copied out now because a refused child comes back as null, which leaves
            // no object to ask afterwards.
            if (auto* childContainer = dynamic_cast<const KBaseContainer*> (&made))
                refusedInside = childContainer->childRefusedByLoad;
        };

        auto child = KObjectXml::KmakeObjectFromElement (*childElement, objectIDFor (*childElement, objectID), self, kContainerLoader, steps);
        // Taken before the null test, so that what was left out inside a refused child is counted
        // too.
        childrenLeftOutByLoad += scope.KgetLeftOutCount();
        if (child == nullptr)
            return refuse (*childElement, refusedInside, scope);

        if (auto* control = dynamic_cast<KControlBaseComponent*> (child.get()))
        {
            // The first control with a parameter decides the device of a container that has none.
            // If the container stands at 0 and that control's first parameter is on device 7, the
            // container takes 7, and the controls after it are remapped to 7 as well.
            if (deviceID == 0 && control->KgetNumParameterIDs() > 0)
                deviceID = control->KgetParameterDeviceID (0);

            control->KremapToNewDevice (deviceID, 0);
            // Setting the device ID directly is the fallback for a control that could not be bound
            // again from its control data.
            if (! control->KrebindFromControlData (deviceID))
                control->KsetControlDeviceID (deviceID);
        }

        // The child is entered at once, with ID, name and order settled, which is why a later
        // failure has to remove it again.
        added.add (KaddChild (std::move (child)));
        addedElements.add (childElement);
    }

    // A pass of its own after the children, so a refused child ends the load before the present
    // attributes are touched.
    for (auto* attributesElement : element.getChildIterator())
    {
        if (! attributesElement->getTagName().equalsIgnoreCase (KObjectXml::EDIT_ATTR))
            continue;

        // Only the first such element saves the old attributes. With two of them in a file, the
        // second would otherwise replace the saved ones with those just read from the first.
        if (! attributesReplaced)
            attributesBefore = std::move (editingAttributes);
        // Set before the attributes are read, so that undo also restores the old ones when this
        // very element fails.
        attributesReplaced = true;
        editingAttributes.reset();

        auto attributes = KObjectFactory::KcreateObjectAs<KContainerEditingAttributes> (kEditingAttributesObjectID, nullptr, nullptr);
        if (attributes == nullptr || ! attributes->KloadXMLAttribute (*attributesElement))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer->KloadXML: Error loading Editing Attriubte!");
            return undo();
        }

        editingAttributes = std::move (attributes);
    }

    // A child whose links end at no point (a point of the other end is missing) is named by
    // its own element, when this load read it.
    KBaseObject* unconnected = nullptr;
    // Walks all the children, including those held before the load, and goes on after a failure so
    // that every unconnected child is logged. The first of them is the one reported.
    for (auto* child : children)
        if (! reConnectLinksOf (child) && unconnected == nullptr)
            unconnected = child;

    if (unconnected != nullptr)
    {
        // A child that was there before the load has no element here and gives index -1; the
        // refused name then stays empty.
        if (const int index = added.indexOf (unconnected); index >= 0)
            childRefusedByLoad = childElementText (*addedElements.getUnchecked (index));
        KUtility::KwriteLog (K_LOG_INFO, "KBaseContainer->KloadContainerXML: Error re-connecting all links");
        // No undo at this point: the children stay in the container, and false tells the caller
        // that some links are not attached.
        return false;
    }

    return true;
}

// Recurses through child containers, so deeper levels are reached too: 2 left out here and 1 in a
// child container give 3.
int KBaseContainer::KcountChildrenLeftOutByLoad() const
{
    int count = childrenLeftOutByLoad;
    for (auto* child : children)
        if (auto* childContainer = dynamic_cast<const KBaseContainer*> (child))
            count += childContainer->KcountChildrenLeftOutByLoad();
    return count;
}

// Writes the children in array order, not in display order, and the editing attributes after them.
// It stops at the first failure, and what was written up to then remains in the stream. Attributes
// that were neither read nor asked for are not written.
bool KBaseContainer::KsaveContainerXML (juce::OutputStream& stream, int a, int b, int c)
{
    for (auto* child : children)
        if (child == nullptr || ! child->KsaveXML (stream, a, b, c))
            return false;

    return editingAttributes == nullptr || editingAttributes->KsaveXML (stream, a, b, c);
}

// Refuses by default; a container that is built from a template has to override this, as
// BrastelPanelContainer does.
bool KBaseContainer::KloadContainerXMLFromResource (const juce::String& resourceName)
{
    KUtility::KwriteLogText (K_LOG_ERROR, "KBaseContainer->KloadContainerXMLFromResource: Not implemented for resource:" + resourceName);
    return false;
}

bool KBaseContainer::KloadContainerXMLFromDataBuffer (const void*, size_t)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer->KloadContainerXMLFromDataBuffer: Not implemented");
    return false;
}

// The default for containers without an editor: the list and the counter are left untouched, and
// false tells the caller that nothing was added.
bool KBaseContainer::KcreateObjectEditor (KBaseObject*, int&, juce::OwnedArray<KBaseObject>&)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer->KcreateObjectEditor: No Editor defined for object!");
    return false;
}

bool KBaseContainer::KcreateObjectControlPanel (KBaseObject*, int&, juce::OwnedArray<KBaseObject>&)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer->KcreateObjectControlPanel: No Control Panel defined for object!");
    return false;
}

KBaseObject* KBaseContainer::KcreateObjectEditorForChild (KBaseObject*, KBaseObject*)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer->KcreateObjectEditorForChild: No Editor defined for object!");
    return nullptr;
}

// By default no mask is accepted, so a container that accepts one must override this.
bool KBaseContainer::KacceptsContainerMask (int)
{
    return false;
}

// By default every child is welcome. The load asks this through its belongs step, so an override
// can turn a child away while a file is read.
bool KBaseContainer::KholdsChild (KBaseObject&)
{
    return true;
}

// The map holds one child for an ID. When a second child was added with the same ID, the one added
// first is returned.
KBaseObject* KBaseContainer::KgetChildByID (juce::uint16 id)
{
    const auto found = childByID.find (id);
    return found != childByID.end() ? found->second : nullptr;
}

// An unknown ID and a child without a name both give an empty string.
juce::String KBaseContainer::KgetChildNameByID (juce::uint16 id)
{
    if (auto* named = dynamic_cast<KNamedComponent*> (KgetChildByID (id)))
        return named->KgetName();

    return {};
}

void KBaseContainer::KsetContainerSize (int width, int height)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // A page grown to content far out keeps a size that a file may give, so that it reads
    // back what it saves.
    width = juce::jlimit (-KUtility::kMaxPlacement, KUtility::kMaxPlacement, width);
    height = juce::jlimit (-KUtility::kMaxPlacement, KUtility::kMaxPlacement, height);
    // Compared after limiting, so asking again for a size beyond the limit does not call the
    // listeners a second time.
    if (width == containerWidth && height == containerHeight)
        return;

    containerWidth = width;
    containerHeight = height;
    containerListeners.Kcall ([width, height] (KContainerListener& l) { l.KcontainerResized (width, height); });
}

// Takes ownership and enters the child step by step: name, ID, map, array, order. The listeners
// are told last, when the child can already be found by its ID and has its place. A null child, or
// one already held, is refused with a log line.
void KBaseContainer::KaddChild (KBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (child == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer::KaddChild: trying to add null child");
        return;
    }

    // Owning the same object twice would delete it twice.
    if (children.contains (child))
    {
        jassertfalse;
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer::KaddChild: child already in container. Ignored!");
        return;
    }

    if (nameRegistry != nullptr)
    {
        if (auto* named = dynamic_cast<KNamedComponent*> (child))
        {
            auto name = named->KgetName();
            // Asked again after every proposal, so the loop ends only with a name that the
            // registry does not hold.
            while (nameRegistry->KhasName (name))
                name = nameRegistry->KgetUniqueName (name);

            // The child gets the name before the registry does, and both get the same one, because
            // KremoveChild releases whatever name the child bears at that time.
            named->KsetName (name);
            nameRegistry->KaddName (name);
        }
    }

    // An ID of 0 means that the child has none yet and is given the next one. An ID that is
    // already in use is logged and kept: two children with ID 12 are both held, but only the first
    // stands in the registry and the map.
    const auto id = child->KgetComponentID();
    if (id != 0)
    {
        if (idRegistry->KisIDInUse (id, child))
            KUtility::KwriteLogText (K_LOG_ERROR, "KBaseContainer::KaddChild: duplicate child compID. Cannot add to ID list :" + juce::String (id));
        else
            idRegistry->KaddID (id, child);
    }
    else
    {
        child->KsetComponentID (idRegistry->KgetNextID (child));
    }

    // Read again, since the ID may have been assigned just above.
    const auto finalID = child->KgetComponentID();
    if (childByID.find (finalID) != childByID.end())
        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseContainer::KaddChild: duplicate child compID :" + juce::String (finalID));
    else
        childByID[finalID] = child;

    children.add (child);

    // A negative order means no place yet and puts the child on top. With the highest order at 4,
    // a child at -1 gets 5; a child that brings 9 keeps it, and the next one without a place gets
    // 10.
    if (child->KgetDisplayOrder() < 0)
        child->KsetDisplayOrder (++highestOrder);
    else
        highestOrder = juce::jmax (highestOrder, child->KgetDisplayOrder());

    containerListeners.Kcall ([child] (KContainerListener& l) { l.KchildAdded (child); });
}

void KBaseContainer::KremoveChildByID (juce::uint16 id)
{
    if (auto* child = KgetChildByID (id))
        KremoveChild (child);
}

// Undoes the steps of KaddChild, tells the removal listeners and then deletes the child, unless it
// is being taken or its keep flag is set. After a plain removal the caller's pointer must not be
// used again.
void KBaseContainer::KremoveChild (KBaseObject* child)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (child == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer::KremoveChild: trying to remove null child");
        return;
    }

    // Deleting an object that another owner holds would free it twice.
    if (! children.contains (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer::KremoveChild: object is not a child of this container. Ignored!");
        return;
    }

    // The links are cut first, while the child is still held and can be found by its ID.
    if (auto* sizable = dynamic_cast<KSizableComponent*> (child))
        sizable->KdisconnectLinks();

    if (nameRegistry != nullptr)
        if (auto* named = dynamic_cast<KNamedComponent*> (child))
            nameRegistry->KremoveName (named->KgetName());

    kforgetChildIDs (child);
    // The false keeps the array from deleting the object, as the listeners below still receive the
    // pointer.
    children.removeObject (child, false); // KaddChild never holds a child twice
    // Closes the gap that the child leaves: remaining orders 0, 1 and 3 become 0, 1 and 2.
    KcompactChildOrder();

    removalListeners.Kcall ([child] (KContainerListener& l) { l.KchildRemoved (child); });

    // Deleted after the listeners were told, unless a taker asked for it or its keep flag
    // says it is held elsewhere.
    if (child == childBeingTaken)
        takenChild.reset (child);
    else if (! child->KgetKeepFlag())
        delete child;
}

// The child is released before the raw overload takes over. That one refuses only null or a child
// already held, and neither can reach it from here, so ownership passes on. The returned pointer
// is for further use, not for deleting.
KBaseObject* KBaseContainer::KaddChild (std::unique_ptr<KBaseObject> child)
{
    if (child == nullptr)
    {
        KaddChild (static_cast<KBaseObject*> (nullptr)); // logs the refusal
        return nullptr;
    }

    // Nobody else holds an object that arrives by its owner, so it cannot already be a child.
    jassert (! children.contains (child.get()));
    auto* added = child.release();
    KaddChild (added);
    return added;
}

std::unique_ptr<KBaseObject> KBaseContainer::KtakeChild (KBaseObject* child)
{
    return ktakeChildThrough (child, [this, child] { KremoveChild (child); });
}

// Removes a child and gives it to the caller alive. The removal step must end in KremoveChild,
// which sees the mark and puts the object into takenChild instead of deleting it. If it never gets
// there, the result is null.
std::unique_ptr<KBaseObject> KBaseContainer::ktakeChildThrough (KBaseObject* child, const std::function<void()>& removal)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (child == nullptr || ! children.contains (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer::KtakeChild: object is not a child of this container. Ignored!");
        return nullptr;
    }

    // The mark goes back to its former value on return, so later removals delete again.
    const juce::ScopedValueSetter<KBaseObject*> taking (childBeingTaken, child);
    removal();
    return std::move (takenChild);
}

void KBaseContainer::kforgetChildIDs (KBaseObject* child)
{
    // Only the holder of an ID releases it: a twin added with a duplicate ID leaves the ID of
    // the child that holds it alone.
    idRegistry->KremoveID (child->KgetComponentID(), child);

    // Searched by object and not by ID, because a twin with a duplicate ID would otherwise erase
    // the entry of the child that holds it. erase returns the next position, which keeps the walk
    // valid.
    for (auto it = childByID.begin(); it != childByID.end();)
        it = it->second == child ? childByID.erase (it) : std::next (it);
}

void KBaseContainer::KremoveAllChildren()
{
    // KremoveChild shortens the array, so the loop runs over a copy of it.
    const juce::Array<KBaseObject*> snapshot (children.begin(), children.size());
    for (auto* child : snapshot)
        KremoveChild (child);
}

KBaseObject* KBaseContainer::KcreateDefaultChild()
{
    return nullptr;
}

//==============================================================================
KBaseObject* KBaseContainer::KgetChildByOrder (int& order)
{
    // The order is moved on by one whether a child is found or not, so a caller can step through
    // 0, 1, 2 and so on. Null marks a gap and not the end. Among children that share an order,
    // only the first in the array is returned.
    for (auto* child : children)
    {
        if (child->KgetDisplayOrder() == order)
        {
            order = child->KgetDisplayOrder() + 1;
            return child;
        }
    }

    ++order;
    return nullptr;
}

// Renumbers the children from 0 without gaps. Those with a negative order are left out of the sort
// and raised by the number of children instead: orders 4, -1 and 7 become 0, 2 and 1.
int KBaseContainer::KcompactChildOrder()
{
    const int n = children.size();

    // A stable sort keeps array order among equal indexes.
    juce::Array<KBaseObject*> ordered;
    for (auto* child : children)
        if (child->KgetDisplayOrder() >= 0)
            ordered.add (child);
        else
            child->KsetDisplayOrder (child->KgetDisplayOrder() + n);

    std::stable_sort (ordered.begin(), ordered.end(),
                      [] (const KBaseObject* a, const KBaseObject* b) { return a->KgetDisplayOrder() < b->KgetDisplayOrder(); });

    for (int k = 0; k < ordered.size(); ++k)
        ordered.getUnchecked (k)->KsetDisplayOrder (k);

    // An empty container gets -1 here, so the next child without a place starts at 0.
    highestOrder = n - 1;
    return n - 1;
}

// Sorts a copy, so neither the array nor the stored orders change. Children with equal orders stay
// in array order, and gaps do no harm.
std::vector<KBaseObject*> KBaseContainer::KgetChildrenInDisplayOrder() const
{
    std::vector<KBaseObject*> ordered (children.begin(), children.end());
    std::stable_sort (ordered.begin(), ordered.end(),
                      [] (const KBaseObject* a, const KBaseObject* b) { return a->KgetDisplayOrder() < b->KgetDisplayOrder(); });
    return ordered;
}

// Frees the place first by moving up the others at or above it, then puts the child there. With A,
// B and C at 0, 1 and 2, setting C to 1 leaves A at 0, moves B to 2 and puts C at 1.
int KBaseContainer::KsetChildOrder (KBaseObject* child, int order)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    for (auto* other : children)
        if (other != child && other->KgetDisplayOrder() >= order)
            other->KsetDisplayOrder (other->KgetDisplayOrder() + 1);

    if (! children.contains (child))
        return children.size();

    child->KsetDisplayOrder (order);
    return order;
}

int KBaseContainer::KbringChildToFront (juce::uint16 id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* child = KgetChildByID (id);
    if (child == nullptr)
        return children.size();

    // The others keep their orders, so the child's old place stays a gap until the next
    // KcompactChildOrder.
    child->KsetDisplayOrder (++highestOrder);
    return highestOrder;
}

void KBaseContainer::KsendChildToBack (juce::uint16 id)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    KBaseObject* target = nullptr;
    for (auto* child : children)
        if (child->KgetComponentID() == id)
            target = child;

    // Every other child with a place moves up by one, which leaves 0 free for the target: orders
    // 0, 1 and 2 with the third sent back become 1, 2 and 0.
    for (auto* child : children)
        if (child != target && child->KgetDisplayOrder() >= 0)
            child->KsetDisplayOrder (child->KgetDisplayOrder() + 1);

    if (target != nullptr)
        target->KsetDisplayOrder (0);
}

void KBaseContainer::KsetChildrenModified (bool flag)
{
    for (auto* child : children)
        if (auto* component = dynamic_cast<KComponent*> (child))
            component->KsetModifiedWithChildren (flag);
}

//==============================================================================
juce::String KBaseContainer::KgetUniqueChildName (const juce::String& name) const
{
    // Only proposes a name and does not register it; a caller that wants to hold it must call
    // KreserveChildName. Without a registry, names need not be unique and the given one comes
    // back.
    if (nameRegistry == nullptr)
        return name;

    auto unique = name;
    while (nameRegistry->KhasName (unique))
        unique = nameRegistry->KgetUniqueName (unique);
    return unique;
}

bool KBaseContainer::KreserveChildName (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (nameRegistry == nullptr)
        return true;

    // False means that the name is taken and nothing was changed. Without a registry the answer is
    // true, as there is nothing to clash with.
    if (nameRegistry->KhasName (name))
        return false;

    nameRegistry->KaddName (name);
    return true;
}

bool KBaseContainer::KreleaseChildName (const juce::String& name)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (nameRegistry == nullptr)
        return true;

    // False means that the name was not registered, so there was nothing to release.
    if (! nameRegistry->KhasName (name))
        return false;

    nameRegistry->KremoveName (name);
    return true;
}

// A new registry starts empty and replaces the one before. Children already held are not entered
// in it, so names are kept unique only among those added or reserved afterwards.
void KBaseContainer::KcreateUniqueRegistries (bool names, bool ids)
{
    if (names)
        nameRegistry = std::make_unique<KUniqueName>();

    if (ids)
        secondIDRegistry = std::make_unique<KUnique16BitID>();
}

//==============================================================================
void KBaseContainer::KgetPredefinedSizes (int& count, juce::StringArray& names, juce::Array<int>& widths,
                                          juce::Array<int>& heights, bool& apply) const
{
    count = predefinedSizeNames.size();
    names = predefinedSizeNames;
    widths = predefinedWidths;
    heights = predefinedHeights;
    apply = predefinedSizesApply;
}

void KBaseContainer::KsetPredefinedSizes (const juce::StringArray& names, const juce::Array<int>& widths,
                                          const juce::Array<int>& heights, bool apply)
{
    // The three lists belong together by index: entry i of each describes one size. The check
    // works in debug builds only.
    jassert (names.size() == widths.size() && names.size() == heights.size());
    predefinedSizeNames = names;
    predefinedWidths = widths;
    predefinedHeights = heights;
    predefinedSizesApply = apply;
}

void KBaseContainer::KaddContainerListener (KContainerListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    containerListeners.Kadd (listener);
}

void KBaseContainer::KremoveContainerListener (KContainerListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    containerListeners.Kremove (listener);
}

// A list apart from the container listeners: those hear of added children and new sizes, these of
// removed children. An object that wants both has to register twice.
void KBaseContainer::KaddRemovalListener (KContainerListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    removalListeners.Kadd (listener);
}

void KBaseContainer::KremoveRemovalListener (KContainerListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED
    removalListeners.Kremove (listener);
}

//==============================================================================
bool KBaseContainer::KsaveContainerSizeAttributes (juce::OutputStream& stream)
{
    // Each attribute starts with a space because it continues an element tag that the caller has
    // already opened.
    return KUtility::KwriteStringToStream (stream, juce::String (" ") + KObjectXml::CONTAINER_WIDTH + "=\"" + juce::String (containerWidth) + "\"")
        && KUtility::KwriteStringToStream (stream, juce::String (" ") + KObjectXml::CONTAINER_HEIGHT + "=\"" + juce::String (containerHeight) + "\"");
}

bool KBaseContainer::KloadContainerSizeAttributes (const juce::XmlElement& element)
{
    // Sets the fields directly and not through KsetContainerSize, so no listener is told of a size
    // that comes from a file.
    containerWidth = KUtility::KreadPlacementAttribute (element, KObjectXml::CONTAINER_WIDTH);
    containerHeight = KUtility::KreadPlacementAttribute (element, KObjectXml::CONTAINER_HEIGHT);
    return true;
}

void KBaseContainer::KupdateChildParentContainer()
{
    auto* self = dynamic_cast<KComponent*> (this);
    if (self == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KBaseContainer::KupdateChildParentContainer: Invalid parent container object!");
        return;
    }

    // Only children that can have links are given their owner here; the others are left as they
    // are.
    for (auto* child : children)
        if (dynamic_cast<KConnectivityAccess*> (child) != nullptr)
            if (auto* component = dynamic_cast<KComponent*> (child))
                component->KsetOwnerComponent (self);
}

bool KBaseContainer::KreConnectChildComponentLinks()
{
    bool allConnected = true;
    // The call stands to the left of the &&, so the remaining children are still connected after
    // one has failed.
    for (auto* child : children)
        allConnected = reConnectLinksOf (child) && allConnected;

    return allConnected;
}

// True means that the tag name is free among the output links of the children. The links of
// excludedPoint are not compared, so a name used there does not count as taken.
bool KBaseContainer::KcheckLinkTagName (const juce::String& tagName, const KIOPointAccess* excludedPoint)
{
    for (auto* child : children)
    {
        auto* component = dynamic_cast<KConnectivityAccess*> (child);
        if (component == nullptr)
            continue;

        // Points beyond the first 256 of a child are not looked at.
        const int points = juce::jmin (component->KgetNumOutputPoints(), kMaximumPoints);
        for (int i = 0; i < points; ++i)
        {
            auto* point = component->KgetOutputPoint (i);
            if (point == nullptr || point == excludedPoint)
                continue;

            // A point of another behaviour ends the whole search with false, the same answer as
            // for a name that is taken; only the log line tells the two apart.
            if (point->KgetBehaviour() != KIOPointAccess::kBehaviourOutput)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KIO::KcheckLinkTagName: Trying to check name tag for an input point");
                return false;
            }

            for (int l = 0; l < point->KgetNumOutputLinks(); ++l)
                if (auto* link = point->KgetOutputLink (l); link != nullptr && link->KhasTagName() && link->KgetTagName() == tagName)
                    return false;
        }
    }

    return true;
}

KLinkAccess* KBaseContainer::KfindOutputLink (juce::uint16 componentID, int pointIndex, juce::uint16 destinationID, int destinationIndex)
{
    // A child with the right ID but without such a link does not end the search, so a twin with
    // the same ID is tried as well.
    for (auto* child : children)
        if (child->KgetComponentID() == componentID)
            if (auto* link = findLink (child, pointIndex, destinationID, destinationIndex, false))
                return link;

    return nullptr;
}

KLinkAccess* KBaseContainer::KfindInOutLink (juce::uint16 componentID, int pointIndex, juce::uint16 destinationID, int destinationIndex)
{
    // The same walk as in KfindOutputLink, except that findLink reads the input side and accepts
    // in-out points only.
    for (auto* child : children)
        if (child->KgetComponentID() == componentID)
            if (auto* link = findLink (child, pointIndex, destinationID, destinationIndex, true))
                return link;

    return nullptr;
}

bool KBaseContainer::KexportChildrenDXF (juce::OutputStream& stream, juce::Point<int>& offset, const juce::Point<int>& size, int& handleCounter)
{
    // The context is one shared instance, so the origin must be set before the first child is
    // drawn.
    auto& context = KDXFExportContext::KgetInstance();
    context.originX = offset.x;
    context.originY = offset.y;

    // Every child is drawn whatever its index: a gap (a file read with one, an order not yet
    // compacted) must not leave the children after it out of the drawing.
    const auto children = KgetChildrenInDisplayOrder();
    // Must stay in scope until the loop is done, as the routes are held for the whole page.
    const KLinkDrawing::KScopedPageRoutes routes (children);
    // From here on children is the sorted local list, which hides the member of the same name.
    for (auto* child : children)
    {
        // A child container that is a drawing page itself is left out of its parent's drawing.
        if (auto* childContainer = dynamic_cast<KBaseContainer*> (child); childContainer != nullptr && childContainer->KisDrawingPage())
            continue;

        if (! child->KexportDXF (stream, offset, size, handleCounter))
            return false;
    }

    return true;
}

//==============================================================================
KContainerEditingAttributes* KBaseContainer::KgetEditingAttributes()
{
    // Made on first request. From then on KsaveContainerXML writes the attributes, even if nothing
    // was changed in them. The result is null when the factory cannot make them.
    if (editingAttributes == nullptr)
    {
        editingAttributes = KObjectFactory::KcreateObjectAs<KContainerEditingAttributes> (kEditingAttributesObjectID, nullptr, nullptr);
    }

    return editingAttributes.get();
}

// Gives the right and bottom edge of the outermost children, measured from 0, so an empty
// container gives 0 and 0. A child at x 100 with width 50 and one at x 20 with width 200 give a
// right edge of 220.
void KBaseContainer::KgetContentSize (int& right, int& bottom) const
{
    right = 0;
    bottom = 0;
    for (int i = 0; i < KgetNumChildren(); ++i)
    {
        if (auto* sizable = dynamic_cast<KSizableComponent*> (KgetChild (i)))
        {
            right = juce::jmax (right, sizable->KgetX() + sizable->KgetWidth());
            bottom = juce::jmax (bottom, sizable->KgetY() + sizable->KgetHeight());
        }
    }
}

KBaseObject* KBaseContainer::kgetModelObject()
{
    // Null when the concrete class is no KBaseObject; loading and copying then refuse to work.
    return dynamic_cast<KBaseObject*> (this);
}

bool KBaseContainer::kcreateEditorFromFactory (int editorObjectID, KBaseObject* parentView, juce::OwnedArray<KBaseObject>& editors)
{
    // Held by the unique_ptr until the list takes it over. When the factory makes nothing, the
    // list stays as it was.
    std::unique_ptr<KBaseObject> editor (KBaseObject::KcreateObject (editorObjectID, parentView, kgetModelObject()));
    if (editor == nullptr)
        return false;

    editors.add (std::move (editor));
    return true;
}

void KBaseContainer::kcreateChildEditors (int editorObjectID, KBaseObject* parentView, juce::OwnedArray<KBaseObject>& editors,
                                          const std::function<bool (KBaseObject*)>& accepts)
{
    // Children that are not accepted, or for which the factory makes no editor, are passed over
    // without a log line.
    for (auto* child : children)
        if (accepts (child))
            if (auto* editor = KBaseObject::KcreateObject (editorObjectID, parentView, child))
                editors.add (editor);
}

KBaseObject* KBaseContainer::kcreateChildEditor (int editorObjectID, KBaseObject* parentView, KBaseObject* child,
                                                 const std::function<bool (KBaseObject*)>& accepts, const char* notFoundLog)
{
    // The order matters: accepts is called only for an object that is known to be a child of this
    // container.
    if (child == nullptr || ! KisChild (child) || ! accepts (child))
    {
        KUtility::KwriteLog (K_LOG_ERROR, notFoundLog);
        return nullptr;
    }

    // No list here takes the new editor, so it is up to the caller to own it.
    return KBaseObject::KcreateObject (editorObjectID, parentView, child);
}

bool KBaseContainer::kisAcceptedChildTag (const juce::String& tag) const
{
    // The true makes the comparison ignore case. With an empty list no tag is accepted, and a load
    // reads no children at all.
    return acceptedChildTags.contains (tag, true);
}

