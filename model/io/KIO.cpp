#include "model/io/KIO.h"

#include "model/KObjectFactory.h"

#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/KObjectPropertyList.h"
#include "model/io/KIOListener.h"
#include "model/io/KLink.h"

// The point's fields, properties and listeners. Its links are in KIOLinks.cpp, the label
// walks in KIOLabels.cpp, reading and writing in KIOXml.cpp and drawing in KIODrawing.cpp.

namespace
{
    constexpr int kioPropertyLabel = 73;
    constexpr int kioPropertyPropagateLabel = 74;
    constexpr int kioPlainLinkObjectID = 90000;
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
            auto made = KObjectFactory::KcreateObjectAs<KLink> (KgetLinkObjectID(), target, nullptr);
            if (made == nullptr)
                continue;

            link->KobjectClone (made.get(), true);
            auto* copy = into.add (made.release());
            copy->ksetSourcePoint (target);
        }
    };

    cloneLinks (outputLinks, target->outputLinks);
    cloneLinks (inOutSourceLinks, target->inOutSourceLinks);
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

void KIO::KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                        bool, int& firstCounter, int& secondCounter)
{
    if (record != nullptr && add)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KIO::KfillBOMList: bomData should be null");
        return;
    }

    // A cable is listed once, at the point where it ends. The caller's record takes the first
    // cable only: every further cable into an in-out point gets a listed record of its own,
    // or it would overwrite the one before.
    bool recordTaken = false;
    auto listLink = [&] (KLink* link)
    {
        const bool ownRecord = add || (record != nullptr && recordTaken);
        std::unique_ptr<KBOMData> made;
        KBOMData* target = record;
        if (ownRecord)
        {
            made = std::make_unique<KBOMData>();
            target = made.get();
        }
        recordTaken = true;

        if (target != nullptr)
            target->inputConnections = "Input " + juce::String (info.number + 1) + "(" + KIOPointTypes::KgetTypeName (info.pointType) + ")";

        link->KfillBOMList (target, ownRecord, added, records, false, firstCounter, secondCounter);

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

KComponent* KIO::KgetOwnerComponent()
{
    auto* parent = dynamic_cast<KComponent*> (KgetParent());
    return parent != nullptr ? parent->KgetOwnerComponent() : nullptr;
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

juce::String KIO::KgetElementName() const
{
    return {};
}

int KIO::KgetKindPointType() const
{
    return -1;
}

void KIO::kcallIOListeners (const std::function<void (KIOListener&)>& call)
{
    listeners.Kcall (call);
}

//==============================================================================
void KIO::KaddIOListener (KIOListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    listeners.Kadd (listener);
}

void KIO::KremoveIOListener (KIOListener* listener)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    listeners.Kremove (listener);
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
