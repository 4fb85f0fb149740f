#include "model/io/KIO.h"

#include "dsp/KBOMData.h"
#include "export/KDXFEntityWriters.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KTextConversions.h"
#include "model/KContainerAccess.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "model/io/KIOListener.h"
#include "model/io/KLink.h"

namespace
{
    constexpr int kioPropertyLabel = 73;
    constexpr int kioPropertyPropagateLabel = 74;

    // Values read when PT or IO is missing; they leave what the kind's initialisation set.
    constexpr int kioNoPointType = 21;
    constexpr int kioNoBehaviour = 99;

    constexpr int kioPlainLinkObjectID = 90000;
    constexpr int kioLabelBoxHeight = 6;
    constexpr float kioLabelTextHeight = 5.0f;
    constexpr int kioAttachMiddleLeft = 4;
    constexpr int kioAttachMiddleRight = 6;

    void kioLog (int level, const juce::String& text)
    {
        KUtility::KwriteLogText (level, text);
    }

    bool kioWriteNumber (juce::OutputStream& stream, const char* name, int value)
    {
        return value == 0 || KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + juce::String (value) + "\"");
    }

    bool kioWriteText (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return value.isEmpty()
            || KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + KUtility::KescapeXMLText (value) + "\"");
    }

    /** Marks a point as being inside a label walk, so that a walk coming round a loop of the
        schematic back to it ends there instead of recursing without end. */
    class KIOLabelWalkScope
    {
    public:
        explicit KIOLabelWalkScope (bool& flag) : walking (flag), entered (! flag) { walking = true; }
        ~KIOLabelWalkScope() { if (entered) walking = false; }

        bool KisReentry() const noexcept { return ! entered; }

    private:
        bool& walking;
        bool entered;
        JUCE_DECLARE_NON_COPYABLE (KIOLabelWalkScope)
    };
}

KIO::KIO() = default;

KIO::~KIO()
{
    // The owned links go with the point; each leaves the point it is registered at as it
    // goes. The links that end here belong to their sources and only lose their reference
    // to this point.
    while (! outputLinks.isEmpty())
        std::unique_ptr<KLink> link (outputLinks.removeAndReturn (outputLinks.size() - 1));

    while (! inOutSourceLinks.isEmpty())
        std::unique_ptr<KLink> link (inOutSourceLinks.removeAndReturn (inOutSourceLinks.size() - 1));

    inputLink = nullptr;
    inOutDestLinks.clear();
}

//==============================================================================
void KIO::KobjectInitialize()
{
    // Only a fresh point is initialised; links of a used one are released, never leaked.
    if (! outputLinks.isEmpty() || ! inOutSourceLinks.isEmpty() || inputLink != nullptr || ! inOutDestLinks.isEmpty())
    {
        jassertfalse;
        KdisconnectLinks();
    }

    info = {};
    label.clear();
    baseLabel.clear();
    groupTypeValue = 0;
    groupIndexValue = 0;
    cardSlot = -1;
    connected = false;
    KComponent::KobjectInitialize();
}

void KIO::KobjectClone (KBaseObject* clone, bool deep)
{
    KComponent::KobjectClone (clone, deep);
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KIO*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KobjectClone: Invalid object type!");
        return;
    }

    target->info = info;
    target->label = label;
    target->baseLabel = baseLabel;
    target->groupTypeValue = groupTypeValue;
    target->groupIndexValue = groupIndexValue;
    target->connected = connected;

    if (! deep)
        return;

    // The copies belong to the clone, so the clone is their parent. They are connected at
    // their destinations later, when the container re-attaches all links.
    auto cloneLinks = [this, target] (const juce::OwnedArray<KLink>& from, juce::OwnedArray<KLink>& into)
    {
        for (auto* link : from)
        {
            std::unique_ptr<KBaseObject> made (KcreateObject (KgetLinkObjectID(), target, nullptr));
            auto* copy = dynamic_cast<KLink*> (made.get());
            if (copy == nullptr)
                continue;

            made.release();
            link->KobjectClone (copy, true);
            into.add (copy);
            copy->ksetSourcePoint (target);
        }
    };

    cloneLinks (outputLinks, target->outputLinks);
    cloneLinks (inOutSourceLinks, target->inOutSourceLinks);
}

bool KIO::KloadXML (const juce::XmlElement& element)
{
    if (! KloadXMLAttribute (element))
        return false;

    if (info.behaviour != K_IO_OUTPUT && info.behaviour != K_IO_INOUT)
        return true;

    for (auto* child : element.getChildWithTagNameIterator (KObjectXml::OLD_LINK_ELEMENT))
    {
        std::unique_ptr<KBaseObject> made (KcreateObject (KgetLinkObjectID(), this, nullptr));
        auto* link = dynamic_cast<KLink*> (made.get());
        if (link == nullptr || ! link->KloadXML (*child))
        {
            kioLog (K_LOG_ERROR, "KIO::KloadXML: Error loading OLD Link for point #" + juce::String (info.number));
            return false;
        }

        const bool added = info.behaviour == K_IO_OUTPUT ? KaddOutputLink (link) : KaddInOutSourceLink (link);
        if (! added)
        {
            kioLog (K_LOG_ERROR, "KIO::KloadXML: Error Adding OLD Link for point #" + juce::String (info.number));
            return false;
        }

        made.release(); // the point owns it now
    }

    return true;
}

bool KIO::kloadLinkElements (const juce::XmlElement& element, const juce::String& linkElementName, const juce::String& refusalLogText)
{
    if (info.behaviour != K_IO_OUTPUT && info.behaviour != K_IO_INOUT)
        return true;

    for (auto* child : element.getChildWithTagNameIterator (linkElementName))
    {
        // The element names the link's own class: a link keeps its kind whatever the point's.
        const int objectID = child->getIntAttribute (KObjectXml::DEF_ID, kNoObjectID);
        if (objectID == kNoObjectID)
            continue;

        std::unique_ptr<KBaseObject> made (KcreateObject (objectID, this, nullptr));
        auto* link = dynamic_cast<KLink*> (made.get());
        if (link == nullptr || ! link->KloadXML (*child))
            return false;

        if (! (info.behaviour == K_IO_OUTPUT ? KaddOutputLink (link) : KaddInOutSourceLink (link)))
        {
            kioLog (K_LOG_ERROR, refusalLogText);
            return false;
        }

        made.release(); // the point owns it now
    }

    return true;
}

bool KIO::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KComponent::KloadXMLAttribute (element))
        return false;

    const int type = element.getIntAttribute (KObjectXml::PT, kioNoPointType);
    const int behaviour = element.getIntAttribute (KObjectXml::IO, kioNoBehaviour);
    info.number = element.getIntAttribute (KObjectXml::NU, 0);
    groupTypeValue = element.getIntAttribute (KObjectXml::GT, 0);
    groupIndexValue = element.getIntAttribute (KObjectXml::GI, 0);
    label = element.getStringAttribute (KObjectXml::LBL);
    baseLabel = element.getStringAttribute (KObjectXml::BLBL);

    if (type != kioNoPointType)
        info.pointType = type;

    if (behaviour != kioNoBehaviour)
        info.behaviour = behaviour;

    return true;
}

bool KIO::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    if (! KsaveXMLAttribute (stream, b, c) || ! KUtility::KwriteStringToStream (stream, ">"))
        return false;

    // A link that cannot be written fails the point, and with it the file being saved.
    for (auto* link : outputLinks)
        if (! link->KsaveXML (stream, a, b, c))
            return false;

    for (auto* link : inOutSourceLinks)
        if (! link->KsaveXML (stream, a, b, c))
            return false;

    return true;
}

bool KIO::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KComponent::KsaveXMLAttribute (stream, b, c)
        && kioWriteText (stream, KObjectXml::LBL, label)
        && kioWriteText (stream, KObjectXml::BLBL, baseLabel)
        && kioWriteNumber (stream, KObjectXml::GT, groupTypeValue)
        && kioWriteNumber (stream, KObjectXml::GI, groupIndexValue)
        && kioWriteNumber (stream, KObjectXml::PT, info.pointType)
        && kioWriteNumber (stream, KObjectXml::IO, info.behaviour)
        && kioWriteNumber (stream, KObjectXml::NU, info.number);
}

bool KIO::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    list.KsetProperty (kioPropertyLabel, ! editFlag, label);
    if (info.behaviour == K_IO_OUTPUT)
        list.KsetProperty (kioPropertyPropagateLabel, ! editFlag, juce::String());

    return true;
}

bool KIO::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (KComponent::KsetPropertyData (propertyNumber, value))
        return true;

    if (propertyNumber != kioPropertyLabel && propertyNumber != kioPropertyPropagateLabel)
        return false;

    const bool propagate = propertyNumber == kioPropertyPropagateLabel;
    const auto text = value.toString();
    juce::String message;

    if (! KcheckLabel (propagate, this, this, text, message))
    {
        KshowLocalisedMessage (message);
        return false;
    }

    KapplyLabel (propagate, this, this, 0, text);
    KlabelApplied (propagate, this, this, text);
    KrefreshLabel();
    KsetModifiedAndNotifyParent (true);
    return true;
}

bool KIO::KexportDXF (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size, int& handleCounter)
{
    if (! KexportDXFColoured (stream, position, size, handleCounter, KUtility::kDXFNoColour))
        return false;

    for (auto* link : outputLinks)
        if (! link->KexportDXF (stream, position, size, handleCounter))
            return false;

    for (auto* link : inOutSourceLinks)
        if (! link->KexportDXF (stream, position, size, handleCounter))
            return false;

    return true;
}

bool KIO::KexportDXFColoured (juce::OutputStream& stream, juce::Point<int>& position, const juce::Point<int>& size,
                              int& handleCounter, juce::uint32)
{
    // The label stands inside the component: left of an output, right of every other point.
    const int width = size.x;
    const bool output = info.behaviour == K_IO_OUTPUT;
    const int x = output ? position.x - width - 2 : position.x + 15;

    return KUtility::KwriteDXFMText (stream, handleCounter, KgetDisplayLabel(), width, kioLabelBoxHeight, kioLabelTextHeight,
                                     output ? kioAttachMiddleRight : kioAttachMiddleLeft, labelColour, x, position.y - 1);
}

void KIO::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                        bool, int& firstCounter, int& secondCounter)
{
    if (record != nullptr && add)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KfillBOMList: bomData should be null");
        return;
    }

    // A cable is listed once, at the point where it ends.
    auto listLink = [&] (KLink* link)
    {
        std::unique_ptr<KBOMData> made;
        KBOMData* target = record;
        if (add)
        {
            made = std::make_unique<KBOMData>();
            target = made.get();
        }

        if (target != nullptr)
            target->inputConnections = "Input " + juce::String (info.number + 1) + "(" + KIOPointTypes::KgetTypeName (info.pointType) + ")";

        link->KfillBOMList (target, add, added, records, false, firstCounter, secondCounter);

        if (made != nullptr && records.contains (target))
            made.release(); // the list owns it
    };

    if (inputLink != nullptr)
        listLink (inputLink);

    const auto incoming = inOutDestLinks;
    for (auto* link : incoming)
        listLink (link);
}

bool KIO::KsetModifiedWithChildren (bool flag)
{
    bool changed = KsetModified (flag);

    for (auto* link : outputLinks)
        changed = link->KsetModifiedWithChildren (flag) || changed;

    for (auto* link : inOutSourceLinks)
        changed = link->KsetModifiedWithChildren (flag) || changed;

    return changed;
}

//==============================================================================
// The label walks. A point hands a walk that arrives with a sender to its component, which
// may hand it on to its matching output point; an output point with the propagate flag hands
// it along its links to their destination points.
bool KIO::KcheckLabel (bool propagate, KComponent* sender, KComponent* origin, const juce::String& text, juce::String& message)
{
    KIOLabelWalkScope scope (inLabelWalk);
    if (scope.KisReentry())
        return true;

    if (sender != nullptr)
    {
        auto* parent = dynamic_cast<KComponent*> (KgetParent());
        if (parent == nullptr || ! parent->KcheckLabel (propagate, sender, origin, text, message))
            return false;
    }

    if (propagate && info.behaviour == K_IO_OUTPUT)
    {
        const juce::Array<KLink*> links (outputLinks.begin(), outputLinks.size());
        for (auto* link : links)
            if (! link->KcheckLabel (propagate, this, origin, text, message))
                return false;
    }

    return true;
}

bool KIO::KapplyLabel (bool propagate, KComponent* sender, KComponent* origin, int reserved, const juce::String& text)
{
    KIOLabelWalkScope scope (inLabelWalk);
    if (scope.KisReentry())
        return true;

    KsetPointLabel (text);
    if (! propagate)
        return true;

    if (info.behaviour == K_IO_INPUT)
    {
        auto* parent = dynamic_cast<KComponent*> (KgetParent());
        return parent != nullptr && parent->KapplyLabel (propagate, sender, origin, reserved, text);
    }

    if (info.behaviour == K_IO_OUTPUT)
    {
        const juce::Array<KLink*> links (outputLinks.begin(), outputLinks.size());
        for (auto* link : links)
            if (! link->KapplyLabel (propagate, this, origin, reserved, text))
                return false;
    }

    return true;
}

bool KIO::KlabelApplied (bool propagate, KComponent* sender, KComponent* origin, const juce::String& text)
{
    KIOLabelWalkScope scope (inLabelWalk);
    if (scope.KisReentry())
        return true;

    if (sender != nullptr)
        if (auto* parent = dynamic_cast<KComponent*> (KgetParent()))
            if (! parent->KlabelApplied (propagate, sender, origin, text))
                return false;

    if (propagate && info.behaviour == K_IO_OUTPUT)
    {
        const juce::Array<KLink*> links (outputLinks.begin(), outputLinks.size());
        for (auto* link : links)
            if (! link->KlabelApplied (propagate, this, origin, text))
                return false;
    }

    return true;
}

KComponent* KIO::KgetOwnerComponent()
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr ? parent->KgetOwnerComponent() : nullptr;
}

void KIO::KdisconnectLinks()
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Snapshots: each link takes itself out of the lists as it is detached.
    const juce::Array<KLink*> outputs (outputLinks.begin(), outputLinks.size());
    for (auto* link : outputs)
        kreleaseLink (link);

    const juce::Array<KLink*> inOutSources (inOutSourceLinks.begin(), inOutSourceLinks.size());
    for (auto* link : inOutSources)
        kreleaseLink (link);

    if (inputLink != nullptr)
        kreleaseLink (inputLink);

    const auto inOutDestinations = inOutDestLinks;
    for (auto* link : inOutDestinations)
        kreleaseLink (link);

    jassert (outputLinks.isEmpty() && inOutSourceLinks.isEmpty() && inputLink == nullptr && inOutDestLinks.isEmpty());
    krecomputeConnected();
}

void KIO::kreleaseLink (KLink* link)
{
    // Only a link that a point owned is deleted here; one that nobody held (the undo stack's)
    // is only detached.
    const bool wasOwned = link->kisHeldBySourcePoint();
    link->KdisconnectLinks();
    kforgetOwnedLink (link);
    kdropIncomingLink (link);

    if (wasOwned && ! link->KgetKeepFlag())
        delete link;
}

void KIO::KsetOwnerComponent (KComponent* owner)
{
    KComponent::KsetOwnerComponent (owner);

    for (auto* link : outputLinks)
        link->KsetOwnerComponent (owner);

    for (auto* link : inOutSourceLinks)
        link->KsetOwnerComponent (owner);
}

int KIO::KgetLinkObjectID()
{
    return kioPlainLinkObjectID;
}

//==============================================================================
KUndoRecorder* KIO::kgetUndoContainer()
{
    return dynamic_cast<KUndoRecorder*> (KgetOwnerComponent());
}

void KIO::krecomputeConnected()
{
    connected = ! outputLinks.isEmpty() || inputLink != nullptr || ! inOutSourceLinks.isEmpty() || ! inOutDestLinks.isEmpty();
}

void KIO::krecordRemoval (KUndoRecorder* undo, KLink* link)
{
    // The stack sets the keep flag when it takes the link; while recording is suppressed it
    // takes nothing and the caller decides the link's fate.
    if (undo == nullptr)
        return;

    undo->KpushUndoStart();
    undo->KpushUndoBuffer (KUndoRecorder::kChildRemoved, link);
}

void KIO::kdropIncomingLink (KLink* link)
{
    if (inputLink == link)
        inputLink = nullptr;

    inOutDestLinks.removeAllInstancesOf (link);
    krecomputeConnected();
}

void KIO::kforgetOwnedLink (KLink* link)
{
    while (outputLinks.contains (link))
        outputLinks.removeObject (link, false);

    while (inOutSourceLinks.contains (link))
        inOutSourceLinks.removeObject (link, false);

    krecomputeConnected();
}

bool KIO::kisOwnedLink (const KLink* link) const
{
    return outputLinks.contains (link) || inOutSourceLinks.contains (link);
}

template <typename Call>
void KIO::kcallListeners (Call&& call)
{
    // The last registered first; one removed before its turn is skipped.
    const auto snapshot = listeners;
    for (int i = snapshot.size(); --i >= 0;)
        if (listeners.contains (snapshot.getUnchecked (i)))
            call (*snapshot.getUnchecked (i));
}

void KIO::kcallIOListeners (const std::function<void (KIOListener&)>& call)
{
    kcallListeners (call);
}

bool KIO::KaddOutputLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* undo = kgetUndoContainer();
    if (info.behaviour != K_IO_OUTPUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KaddOutputLink: Wrong point type cannot add output to input point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr)
    {
        if (undo != nullptr)
            undo->KpushUndoBuffer (KUndoRecorder::kChildAdded, nullptr); // logs the empty object
        return false;
    }

    if (outputLinks.contains (link))
    {
        kioLog (K_LOG_WARNING, "KIO::KaddOutputLink: IO point already has the link added to point: " + juce::String (info.number));
        return true;
    }

    // A link has one owner: one held by another point (or in the other list) is refused.
    if (link->kisHeldBySourcePoint())
        return false;

    if (undo != nullptr)
    {
        undo->KpushUndoStart();
        undo->KpushUndoBuffer (KUndoRecorder::kChildAdded, link);
    }

    outputLinks.add (link);
    link->ksetSourcePoint (this);
    connected = true;
    return true;
}

bool KIO::KaddInputLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (info.behaviour != K_IO_INPUT && info.behaviour != K_IO_INOUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KaddInputLink: Wrong point type cannot add input link pointer to point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr)
        return false;

    if (inputLink == link)
        return true;

    if (inputLink != nullptr)
    {
        kioLog (K_LOG_ERROR, "KIO::KaddInputLink: Input alrady connected, cannot add link: " + juce::String (info.number));
        return false;
    }

    inputLink = link;
    link->kregisteredAt (this);
    connected = true;
    return true;
}

bool KIO::KaddInOutSourceLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* undo = kgetUndoContainer();
    if (info.behaviour != K_IO_INOUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KaddInOutSourceLink: Wrong point type cannot add INOUT link to point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr)
    {
        if (undo != nullptr)
            undo->KpushUndoBuffer (KUndoRecorder::kChildAdded, nullptr);
        return false;
    }

    if (inOutSourceLinks.contains (link))
    {
        kioLog (K_LOG_WARNING, "KIO::KaddInOutSourceLink: IO point already has the link added to point: " + juce::String (info.number));
        return true;
    }

    if (link->kisHeldBySourcePoint())
        return false;

    if (undo != nullptr)
    {
        undo->KpushUndoStart();
        undo->KpushUndoBuffer (KUndoRecorder::kChildAdded, link);
    }

    inOutSourceLinks.add (link);
    link->ksetSourcePoint (this);
    connected = true;
    return true;
}

bool KIO::KaddInOutDestLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (info.behaviour != K_IO_INOUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KaddInOutDestLink: Wrong point type cannot add INOUT link to point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr)
        return false;

    if (inOutDestLinks.contains (link))
    {
        kioLog (K_LOG_WARNING, "KIO::KaddInOutDestLink: IO point already has the link added to point: " + juce::String (info.number));
        return true;
    }

    inOutDestLinks.add (link);
    link->kregisteredAt (this);
    connected = true;
    return true;
}

bool KIO::KremoveOutputLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* undo = kgetUndoContainer();
    if (info.behaviour != K_IO_OUTPUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KremoveOutputLink: Wrong point type cannot remote output to input point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr || ! outputLinks.contains (link))
    {
        kioLog (K_LOG_ERROR, "KIO::KremoveOutputLink: Cannot remove output link for point: " + juce::String (info.number));
        return false;
    }

    krecordRemoval (undo, link);
    outputLinks.removeObject (link, false);
    krecomputeConnected();
    return true;
}

bool KIO::KremoveInputLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (info.behaviour != K_IO_INPUT && info.behaviour != K_IO_INOUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KremoveInputLink: Wrong point type cannot remove input to output point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr || inputLink != link)
    {
        kioLog (K_LOG_WARNING, "KIO::KremoveInputLink: Cannot remove input link for point : " + juce::String (info.number));
        return false;
    }

    inputLink = nullptr;
    link->kunregisteredFrom (this);
    krecomputeConnected();
    return true;
}

bool KIO::KremoveInOutSourceLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* undo = kgetUndoContainer();
    if (info.behaviour != K_IO_INOUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KremoveInOutSourceLink: Wrong point type cannot remote output to input point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr || ! inOutSourceLinks.contains (link))
    {
        kioLog (K_LOG_ERROR, "KIO::KremoveInOutSourceLink: Cannot remove output link for point: " + juce::String (info.number));
        return false;
    }

    krecordRemoval (undo, link);
    inOutSourceLinks.removeObject (link, false);
    krecomputeConnected();
    return true;
}

bool KIO::KremoveInOutDestLink (KComponent* object)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (info.behaviour != K_IO_INOUT)
    {
        kioLog (K_LOG_ERROR, "KIO::KremoveInOutDestLink: Wrong point type cannot remote output to input point: " + juce::String (info.number));
        return false;
    }

    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr || ! inOutDestLinks.contains (link))
    {
        kioLog (K_LOG_ERROR, "KIO::KremoveInOutDestLink: Cannot remove output link for point: " + juce::String (info.number));
        return false;
    }

    inOutDestLinks.removeAllInstancesOf (link);
    link->kunregisteredFrom (this);
    krecomputeConnected();
    return true;
}

//==============================================================================
KLink* KIO::kcreateLink (const char* caller, bool inOut, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                         int destinationIndex, bool withExisting, KComponent* existing, int dx, int dy)
{
    const juce::String prefix (caller);
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    if (parent == nullptr || parent->KBaseObject::KgetComponentID() != sourceID)
    {
        kioLog (K_LOG_ERROR, prefix + "Cannot Add link. Expected Comp ID : " + juce::String (sourceID));
        return nullptr;
    }

    auto* existingLink = dynamic_cast<KLink*> (existing);
    if (withExisting && existingLink == nullptr)
    {
        kioLog (K_LOG_ERROR, prefix + "Cannot create link object");
        return nullptr;
    }

    std::unique_ptr<KBaseObject> made (KcreateObject (KgetLinkObjectID(), this, nullptr));
    auto* link = dynamic_cast<KLink*> (made.get());
    if (link == nullptr)
    {
        kioLog (K_LOG_ERROR, prefix + "Cannot create link object");
        return nullptr;
    }

    // A link that its destination refuses is not kept: a wire that cannot be connected would
    // be saved and then make the file fail to connect when it is loaded again.
    if (! link->KinitializeNewLink (inOut ? 1 : 0, sourceID, sourceIndex, destinationID, destinationIndex))
        return nullptr;

    if (existingLink != nullptr)
        existingLink->KcopyGeometryWithOffset (link, dx, dy);

    if (! (inOut ? KaddInOutSourceLink (link) : KaddOutputLink (link)))
        return nullptr; // deleted, and so taken off its destination

    made.release();

    kcallListeners ([=] (KIOListener& l)
    {
        if (inOut)
            l.KIONewInputAndOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
        else
            l.KIONewOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
    });

    KsetModifiedAndNotifyParent (true);
    return link;
}

KLink* KIO::KcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    return kcreateLink ("KIO::KcreateNewOutputLink: ", false, sourceID, sourceIndex, destinationID, destinationIndex, false, nullptr, 0, 0);
}

KLink* KIO::KcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    return kcreateLink ("KIO::KcreateNewInputAndOutputSourceLink: ", true, sourceID, sourceIndex, destinationID, destinationIndex,
                        false, nullptr, 0, 0);
}

KLink* KIO::KcreateNewOutputLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                      int destinationIndex, KComponent* existing, int dx, int dy)
{
    return kcreateLink ("KIO::KcreateNewOutputLinkWithExistingPosition: ", false, sourceID, sourceIndex, destinationID,
                        destinationIndex, true, existing, dx, dy);
}

KLink* KIO::KcreateNewInputAndOutputSourceLinkWithExistingPosition (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID,
                                                                    int destinationIndex, KComponent* existing, int dx, int dy)
{
    return kcreateLink ("KIO::KcreateNewInputAndOutputSourceLinkWithExistingPosition: ", true, sourceID, sourceIndex, destinationID,
                        destinationIndex, true, existing, dx, dy);
}

bool KIO::KreConnectIOLinks()
{
    if (info.behaviour == K_IO_INPUT)
        return true;

    bool allConnected = true;
    auto reconnect = [&allConnected] (const juce::OwnedArray<KLink>& links)
    {
        for (int i = 0; i < links.size(); ++i)
        {
            if (links[i]->KreConnectLinks())
                continue;

            kioLog (K_LOG_ERROR, "KIO::KreConnectIOLinks: Error reconnecting output link number:" + juce::String (i));
            allConnected = false;
        }
    };

    reconnect (outputLinks);
    reconnect (inOutSourceLinks);
    return allConnected;
}

bool KIO::KreConnectIOLinksFromPastedObjects (KIO* copiedPoint, const juce::Array<juce::uint16>& oldIDs,
                                              const juce::Array<juce::uint16>& newIDs, int dx, int dy)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    if (copiedPoint == nullptr || parent == nullptr)
        return false;

    if (info.behaviour == K_IO_INPUT)
    {
        krecomputeConnected();
        return true;
    }

    const auto ownID = parent->KBaseObject::KgetComponentID();
    bool allMade = true;

    auto recreate = [&] (const juce::OwnedArray<KLink>& links, bool inOut)
    {
        // A snapshot: the copied point may be this one, whose list grows meanwhile.
        const juce::Array<KLink*> originals (links.begin(), links.size());
        for (int i = 0; i < originals.size(); ++i)
        {
            auto* old = originals.getUnchecked (i);
            const int j = oldIDs.indexOf (old->KgetDestinationComponentID());
            if (j < 0 || j >= newIDs.size())
                continue; // its destination was not copied

            auto* made = inOut ? KcreateNewInputAndOutputSourceLinkWithExistingPosition (ownID, old->KgetSourceIndex(), newIDs[j],
                                                                                         old->KgetDestinationIndex(), old, dx, dy)
                               : KcreateNewOutputLinkWithExistingPosition (ownID, old->KgetSourceIndex(), newIDs[j],
                                                                           old->KgetDestinationIndex(), old, dx, dy);
            if (made == nullptr || ! made->KreConnectLinks())
            {
                kioLog (K_LOG_ERROR, "KIO::KreConnectIOLinksFromPastedObjects: Error reconnecting output link number:" + juce::String (i));
                allMade = false;
            }
        }
    };

    recreate (copiedPoint->outputLinks, false);
    recreate (copiedPoint->inOutSourceLinks, true);
    krecomputeConnected();
    return allMade;
}

bool KIO::KremoveDuplicateOutputLinks()
{
    juce::Array<KLink*> marked;
    for (int i = 0; i < outputLinks.size(); ++i)
    {
        auto* first = outputLinks[i];
        if (marked.contains (first))
            continue;

        for (int j = i + 1; j < outputLinks.size(); ++j)
        {
            auto* other = outputLinks[j];
            if (! marked.contains (other)
                && other->KisSameLink (first->KgetSourceComponentID(), first->KgetSourceIndex(),
                                       first->KgetDestinationComponentID(), first->KgetDestinationIndex()))
                marked.add (other);
        }
    }

    if (marked.isEmpty())
        return true;

    for (auto* duplicate : marked)
    {
        kforgetOwnedLink (duplicate);
        delete duplicate;
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates");
    }

    krecomputeConnected();
    return false;
}

bool KIO::KcheckLinkAlreadyExists (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    if (parent == nullptr || parent->KBaseObject::KgetComponentID() != sourceID)
    {
        kioLog (K_LOG_ERROR, "KIO::KcheckLinkAlreadyExists: Cannot Add link. Expected Comp ID : " + juce::String (sourceID));
        return false;
    }

    for (auto* link : outputLinks)
        if (link->KisSameLink (sourceID, sourceIndex, destinationID, destinationIndex))
            return true;

    for (auto* link : inOutSourceLinks)
        if (link->KisSameLink (sourceID, sourceIndex, destinationID, destinationIndex))
            return true;

    return false;
}

KComponent* KIO::kreConnectRemovedLink (KComponent* object, bool inOut)
{
    const juce::String prefix (inOut ? "KIO::KreConnectRemovedInputAndOutputLink: " : "KIO::KreConnectRemovedOutputLink: ");
    auto* link = dynamic_cast<KLink*> (object);
    auto* parent = dynamic_cast<KComponent*> (KgetParent());

    if (link == nullptr || parent == nullptr || link->KgetSourceComponentID() != parent->KBaseObject::KgetComponentID())
    {
        kioLog (K_LOG_ERROR, prefix + "Cannot Add link. Unexpected Comp ID ");
        return nullptr;
    }

    if (! link->KreConnectLinks() || ! (inOut ? KaddInOutSourceLink (link) : KaddOutputLink (link)))
    {
        // The caller keeps the link; it must not stay registered at a destination.
        link->kdetachFromDestination();
        kioLog (K_LOG_ERROR, prefix + "Cannot Add link.");
        return nullptr;
    }

    kcallListeners ([link, inOut] (KIOListener& l)
    {
        if (inOut)
            l.KIONewInputAndOutputSourceLinkCreatedHandler (link, link->KgetSourceComponentID(), link->KgetSourceIndex(),
                                                            link->KgetDestinationComponentID(), link->KgetDestinationIndex());
        else
            l.KIONewOutputSourceLinkCreatedHandler (link, link->KgetSourceComponentID(), link->KgetSourceIndex(),
                                                    link->KgetDestinationComponentID(), link->KgetDestinationIndex());
    });

    KsetModifiedAndNotifyParent (true);
    return link;
}

KComponent* KIO::KreConnectRemovedOutputLink (KComponent* link)
{
    return kreConnectRemovedLink (link, false);
}

KComponent* KIO::KreConnectRemovedInputAndOutputLink (KComponent* link)
{
    return kreConnectRemovedLink (link, true);
}

void KIO::kremoveLinkNotify (KComponent* object, bool inOut)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    // Only a link this point owns may be deleted here.
    auto* link = dynamic_cast<KLink*> (object);
    if (link == nullptr || ! kisOwnedLink (link))
        return;

    link->KdisconnectLinks(); // at this end records entry 3, and the stack keeps it, when the container records
    kforgetOwnedLink (link);

    kcallListeners ([link, inOut] (KIOListener& l)
    {
        if (inOut)
            l.KIOInputAndOutputSourceLinkDeletedHandler (link);
        else
            l.KIOOutputSourceLinkDeletedHandler (link);
    });

    KsetModifiedAndNotifyParent (true);

    if (! link->KgetKeepFlag())
        delete link;
}

void KIO::KremoveLinkNotifyRemoved (KComponent* link)
{
    kremoveLinkNotify (link, false);
}

void KIO::KremoveLinkNotifyReplaced (KComponent* link)
{
    kremoveLinkNotify (link, true);
}

//==============================================================================
bool KIO::KhasLinkTag (juce::String& tagName)
{
    if (info.behaviour != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KhasLinkTag: Trying to check name tag for an input point");
        return false;
    }

    for (auto* link : outputLinks)
    {
        if (link->KgetTagFlag())
        {
            tagName = link->KgetTag();
            return true;
        }
    }

    return false;
}

bool KIO::KapplyLinkTagName (const juce::String& tagName)
{
    if (info.behaviour != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KapplyLinkTagName: Trying to modify name tag for an input point");
        return false;
    }

    for (auto* link : outputLinks)
        if (link->KgetTagFlag())
            link->KsetLinkTag (true, tagName);

    return true;
}

bool KIO::KcheckLinkTagName (const juce::String& tagName)
{
    if (info.behaviour != K_IO_OUTPUT)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KcheckLinkTagName: Trying to check name tag for an input point");
        return false;
    }

    for (auto* link : outputLinks)
        if (link->KgetTagFlag() && link->KgetTag() == tagName)
            return false;

    return true;
}

KLink* KIO::kfindLink (const juce::OwnedArray<KLink>& links, juce::uint16 destinationID, int destinationIndex) const
{
    for (auto* link : links)
        if (link->KgetDestinationComponentID() == destinationID && link->KgetDestinationIndex() == destinationIndex)
            return link;

    return nullptr;
}

KLink* KIO::KfindOutputLink (juce::uint16 destinationID, int destinationIndex) const
{
    return info.behaviour == K_IO_OUTPUT ? kfindLink (outputLinks, destinationID, destinationIndex) : nullptr;
}

KLink* KIO::KfindInOutSourceLink (juce::uint16 destinationID, int destinationIndex) const
{
    return info.behaviour == K_IO_INOUT ? kfindLink (inOutSourceLinks, destinationID, destinationIndex) : nullptr;
}

KLink* KIO::KfindOutputLinkToPoint (const KIO* destinationPoint) const
{
    if (info.behaviour == K_IO_INPUT || destinationPoint == nullptr)
        return nullptr;

    for (auto* link : outputLinks)
        if (link->KgetDestinationIOPoint() == destinationPoint)
            return link;

    return nullptr;
}

//==============================================================================
void KIO::KaddIOListener (KIOListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void KIO::KremoveIOListener (KIOListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    listeners.removeFirstMatchingValue (listener);
}

void KIO::KsetPointLabel (const juce::String& text)
{
    if (text.trim().isEmpty())
        label.clear();
    else
        label = text;
}

void KIO::KsetNumber (int number)
{
    if (number == info.number)
        return;

    info.number = number;

    if (inputLink != nullptr)
        inputLink->KsetDestinationIndex (number);

    for (auto* link : inOutDestLinks)
        link->KsetDestinationIndex (number);

    for (auto* link : inOutSourceLinks)
        link->KsetSourceIndex (number);

    for (auto* link : outputLinks)
        link->KsetSourceIndex (number);
}

juce::uint16 KIO::KgetComponentID() const
{
    auto* parent = dynamic_cast<const KComponent*> (KgetParent());
    return parent != nullptr ? parent->KBaseObject::KgetComponentID() : (juce::uint16) 0;
}

bool KIO::KaskOkCancel (const juce::String& text)
{
    return KUtility::KshowOkCancelBox (text);
}

KLinkAccess* KIO::KgetOutputLink (int index) const
{
    return outputLinks[index];
}

KLinkAccess* KIO::KgetInOutSourceLink (int index) const
{
    return inOutSourceLinks[index];
}
