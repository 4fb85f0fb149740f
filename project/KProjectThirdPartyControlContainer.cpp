/*
 * Manages control assignments that are looked up by the DSP parameter they address, not by name or
 * pointer. The duplicate check, rename and delete share kfindEntry, so they agree on what counts
 * as the same parameter. KcanAddThirdPartyControl only answers whether an assignment may be made
 * and adds nothing itself. Its refusals and those of a delete come with a localized message, while
 * success leaves the message alone.
 */
#include "project/KProjectThirdPartyControlContainer.h"

#include "project/KEntryRename.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectXmlForms.h"
#include "project/KProjectXmlNames.h"

namespace
{
    constexpr int thirdPartyContainerKind = 0;
    constexpr int thirdPartyEditorObjectID = 220014;
}

KProjectThirdPartyControlContainer::KProjectThirdPartyControlContainer()
{
    KsetContainerKind (thirdPartyContainerKind);
    KsetAcceptedChildTags ({ KProjectXml::THIRD_PARTY_CONTROL_OBJECT });
}

KProjectThirdPartyControlContainer::~KProjectThirdPartyControlContainer() = default;

bool KProjectThirdPartyControlContainer::KcreateObjectEditor (KBaseObject* parentView, int& layoutCode,
                                                              juce::OwnedArray<KBaseObject>& editors)
{
    layoutCode = kThirdPartyEditorLayout;
    return kcreateEditorFromFactory (thirdPartyEditorObjectID, parentView, editors);
}

bool KProjectThirdPartyControlContainer::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    return KProjectXml::KwriteElement (stream, KProjectXml::THIRD_PARTY_CONTROL,
                                       [&] { return KNamedContainer::KsaveXML (stream, a, b, c); });
}

//==============================================================================
namespace
{
    enum ThirdPartyMessageRow
    {
        kParameterNotSupported = 270,
        kParameterExists = 271,
        kDeleteNotFound = 272,
        kRenameNotFound = 273,
        kNameUsed = 275
    };

    struct ThirdPartyByName
    {
        static int compareElements (const KProjectThirdPartyControlComponent* a, const KProjectThirdPartyControlComponent* b)
        {
            return a->KgetName().compare (b->KgetName());
        }
    };

    // For 16-bit permanent IDs the difference stays within -65535 to 65535, so it cannot overflow
    // a 32-bit int. IDs 5 and 9 give -4, which puts 5 first.
    struct ThirdPartyByDevice
    {
        static int compareElements (const KProjectThirdPartyControlComponent* a, const KProjectThirdPartyControlComponent* b)
        {
            return (int) a->KgetParameterID().KgetDevicePermID() - (int) b->KgetParameterID().KgetDevicePermID();
        }
    };
}

// Grows the caller's list without clearing it: devices 9, 4, 7 in child order give 9, then 4 9,
// then 4 7 9. Entries already in the list must follow the same order for the search to work.
void KProjectThirdPartyControlContainer::KgetThirdPartyControlList (juce::Array<KProjectThirdPartyControlComponent*>& list, bool byName)
{
    ThirdPartyByName nameOrder;
    ThirdPartyByDevice deviceOrder;
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* entry = dynamic_cast<KProjectThirdPartyControlComponent*> (KgetChild (i)))
        {
            if (byName)
                list.addSorted (nameOrder, entry);
            else
                list.addSorted (deviceOrder, entry);
        }
}

// Searches in child order and returns the first match, or null. The parameter is handed on
// unchecked, so the callers rule out null first.
KProjectThirdPartyControlComponent* KProjectThirdPartyControlContainer::kfindEntry (const KDSPParameterID* parameter)
{
    for (int i = 0; i < KgetNumChildren(); ++i)
        if (auto* entry = dynamic_cast<KProjectThirdPartyControlComponent*> (KgetChild (i)))
            if (entry->KgetParameterID().KisSameParameter (parameter))
                return entry;
    return nullptr;
}

// The null test has to stay ahead of the module type, which is read through the pointer, and ahead
// of the search for a duplicate.
bool KProjectThirdPartyControlContainer::KcanAddThirdPartyControl (const KDSPParameterID* parameter, juce::String& message)
{
    // Control-logic parameters have no address a 3rd-party protocol can reach.
    if (parameter == nullptr || parameter->KgetModuleType() == 1)
    {
        message = KUtility::KgetLocalizedMessageText (kParameterNotSupported);
        return false;
    }

    if (kfindEntry (parameter) != nullptr)
    {
        message = KUtility::KgetLocalizedMessageText (kParameterExists);
        return false;
    }
    return true;
}

bool KProjectThirdPartyControlContainer::KrenameThirdPartyControl (const KDSPParameterID* parameter, const juce::String& newName,
                                                                   juce::String& message)
{
    // A null parameter and a parameter without an entry end in the same not-found message.
    auto* entry = parameter != nullptr ? kfindEntry (parameter) : nullptr;
    if (entry == nullptr)
    {
        message = KUtility::KgetLocalizedMessageText (kRenameNotFound);
        return false;
    }
    return KProjectEntries::KrenameEntry (*this, *entry, newName, kNameUsed, message);
}

bool KProjectThirdPartyControlContainer::KdeleteThirdPartyControl (const KDSPParameterID* parameter, juce::String& message)
{
    auto* entry = parameter != nullptr ? kfindEntry (parameter) : nullptr;
    if (entry == nullptr)
    {
        message = KUtility::KgetLocalizedMessageText (kDeleteNotFound);
        return false;
    }

    // If parameter points into this entry, as KgetParameterID allows, it must not be used after
    // the removal.
    KremoveChild (entry);
    return true;
}
