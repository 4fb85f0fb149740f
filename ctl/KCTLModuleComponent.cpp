/*
 * Gives control-logic blocks their common base: saving and loading the compiled number and the
 * optional DSP parameter identifier, rebinding that identifier to devices, and default run-time
 * operations. Loading, cloning and assigning store an identifier only once it is complete, so a
 * failed attempt leaves the previous one in place. The value-updated flag links the run-time
 * operations: initialisation and parameter changes set it, a pass clears it. Its reads and writes
 * go through the process lock, which overriding blocks can also hold around a whole pass.
 */
#include "ctl/KCTLModuleComponent.h"

#include "ctl/KCTLXmlNames.h"
#include "definitions/KDSPModuleDefinition.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KObjectFactory.h"
#include "model/io/KIOPointTypes.h"

namespace
{
    constexpr int moduleEditingAttributesObjectID = 231000;

    /** A fresh identifier of the identifier's own kind holding a copy of it; null for the
        kinds a block does not hold. */
    template <typename Kind>
    std::unique_ptr<KDSPParameterID> moduleCopyOfKind (const KDSPParameterID& identifier)
    {
        // The cast also accepts a class derived from the kind; the copy is then of the kind
        // itself.
        if (dynamic_cast<const Kind*> (&identifier) == nullptr)
            return nullptr;

        auto copy = std::make_unique<Kind>();
        copy->KcopyFrom (&identifier);
        // Must come after the copy, so that the key is computed from the copied fields and not
        // from those of an empty identifier.
        copy->KupdateParameterKey();
        return copy;
    }
}

KCTLModuleComponent::KCTLModuleComponent() = default;

KCTLModuleComponent::~KCTLModuleComponent()
{
    // Only the pointers are dropped; the listeners belong to others and are not deleted.
    moduleListeners.clear();
    parameterID.reset();
}

//==============================================================================
void KCTLModuleComponent::KobjectInitialize()
{
    compiledID = 0;
    parameterID.reset();
    KsetValueUpdated (false);

    KCompilableComponent::KobjectInitialize();

    // Set after the base initialisation, so that the control-logic names are the ones that stay.
    KsetElementNames (&KIOPointTypes::KgetControlLogicElementNames());
}

void KCTLModuleComponent::KobjectClone (KBaseObject* clone, bool deep)
{
    KCompilableComponent::KobjectClone (clone, deep);
    // The base part has already run here. A block cloned onto itself stops, as it has nothing more
    // to take over.
    if (clone == nullptr || clone == this)
        return;

    auto* target = dynamic_cast<KCTLModuleComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLModuleComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->compiledID = compiledID;

    // The target gets its own copy, so the two blocks never share an identifier; one that the
    // target held before is deleted by the assignment. A null identifier here is not passed on.
    if (parameterID != nullptr)
        target->parameterID = KcopyParameterID (parameterID.get());
}

bool KCTLModuleComponent::KloadXML (const juce::XmlElement& element)
{
    if (! KCompilableComponent::KloadXML (element))
        return false;

    // Four passes in this order, so that with several children the last of the last kind
    // present is the one that stays.
    return kloadParameterIDs (element, KDSPXml::kDSPControl, KParameterIDKind::kelvan,
                              "KCTLModuleComponent->KloadXML: Error loading parameter ID from XML. XML read aborted!")
        && kloadParameterIDs (element, KDSPXml::kThirdPartyControl, KParameterIDKind::thirdParty,
                              "KCTLModuleComponent->KloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && kloadParameterIDs (element, KCTLXml::OLD_THIRD_PARTY_CONTROL, KParameterIDKind::thirdParty,
                              "KCTLModuleComponent->KloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && kloadParameterIDs (element, KDSPXml::kGenericControl, KParameterIDKind::generic,
                              "KCTLModuleComponent->KloadXML: Error loading generic parameter ID from XML. XML read aborted!");
}

bool KCTLModuleComponent::kloadParameterIDs (const juce::XmlElement& element, const char* tagName, KParameterIDKind kind,
                                             const char* failure)
{
    // An element without children of this tag skips the loop and counts as success, since the
    // binding is optional.
    for (auto* child : element.getChildWithTagNameIterator (tagName))
    {
        auto identifier = KmakeParameterID (kind);
        // The child is read into a separate object, so a failed load discards only that object and
        // the member keeps its last complete identifier.
        if (identifier == nullptr || ! identifier->KloadDSPParamXML (*child))
        {
            KUtility::KwriteLog (K_LOG_ERROR, failure);
            return false;
        }

        // Attached only after the load, because the mapping depends on the protocol read from the
        // child.
        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier.get()))
            generic->KattachProtocolMapping();

        // Replaces and deletes the identifier of an earlier child. With two DSP_CONTROL children
        // and one GENERIC_CONTROL child, the first is replaced by the second and that one by the
        // generic identifier.
        parameterID = std::move (identifier);
    }

    return true;
}

std::unique_ptr<KDSPParameterID> KCTLModuleComponent::KmakeParameterID (KParameterIDKind kind)
{
    switch (kind)
    {
        case KParameterIDKind::kelvan:     return std::make_unique<KDSPKelvanParameterID>();
        case KParameterIDKind::thirdParty: return std::make_unique<KDSP3rdPartyParameterID>();
        case KParameterIDKind::generic:    return std::make_unique<KDSPGenericParameterID>();
    }

    // Reached only with a value outside the enumeration; the loader treats the null as a failed
    // load.
    return nullptr;
}

bool KCTLModuleComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KCompilableComponent::KloadXMLAttribute (element))
        return false;

    compiledID = KUtility::KreadIntAttribute<juce::uint16> (element, KCTLXml::COMPILED_ID, 0);
    return true;
}

bool KCTLModuleComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    // The start tag is left without its closing bracket so that the base save can add the
    // attributes to it. The chain stops at the first failed write, but what was written before
    // stays in the stream, so the caller must discard the output on false.
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KCTLXml::COMPONENT)
        && KCompilableComponent::KsaveXML (stream, a, b, c)
        && (parameterID == nullptr || parameterID->KwriteDSPParamXML (stream))
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KCTLXml::COMPONENT + ">");
}

bool KCTLModuleComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    return KCompilableComponent::KsaveXMLAttribute (stream, b, c)
        && kwriteAttribute (stream, KCTLXml::COMPILED_ID, juce::String (compiledID));
}

juce::String KCTLModuleComponent::KgetModuleDefinitionName()
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr ? definition->KgetName() : juce::String();
}

int KCTLModuleComponent::KgetParameterProcessorType (int)
{
    return KDSPKelvanParameterID::kProcessorTargetControl;
}

KComponentEditingAttributes* KCTLModuleComponent::KgetEditingAttributes()
{
    // Created on demand with this block passed to the factory; later calls find the stored object
    // and return it.
    if (KgetEditingAttributesObject() == nullptr)
        KsetEditingAttributes (KObjectFactory::KcreateObjectAs<KComponentEditingAttributes> (moduleEditingAttributesObjectID, this, nullptr));

    return KgetEditingAttributesObject();
}

//==============================================================================
void KCTLModuleComponent::KinitializeProcessControl()
{
    KsetValueUpdated (true);
}

void KCTLModuleComponent::KreleaseProcessControl()
{
}

bool KCTLModuleComponent::KisProcessRequired (const KCTLFlagTable&)
{
    return false;
}

void KCTLModuleComponent::KprocessControlModule (const KCTLValueTable&, KCTLFlagTable&, KCTLFlagTable&, juce::uint32,
                                                 KCTLTargetList&, juce::StringArray&)
{
    // An overriding pass that does not call this one has to clear the flag itself, or the block
    // keeps showing as updated.
    KsetValueUpdated (false);
}

void KCTLModuleComponent::KparameterUpdated (juce::uint8, juce::uint8, juce::uint8, const juce::String&)
{
    KsetValueUpdated (true);
}

bool KCTLModuleComponent::KisValueUpdated() const
{
    // The lock is mutable so that this const method can take it. A thread asking during a pass
    // that holds the lock waits until the pass ends.
    const juce::ScopedLock sl (processLock);
    return valueUpdated;
}

void KCTLModuleComponent::KsetValueUpdated (bool updated)
{
    // The lock is re-entrant, so a pass or an initialisation that already holds it can call this
    // without blocking itself.
    const juce::ScopedLock sl (processLock);
    valueUpdated = updated;
}

//==============================================================================
juce::String KCTLModuleComponent::KgetParameterDescription() const
{
    return parameterID != nullptr ? parameterID->KgetDescription() : juce::String();
}

std::unique_ptr<KDSPParameterID> KCTLModuleComponent::KcopyParameterID (const KDSPParameterID* identifier)
{
    if (identifier == nullptr)
        return nullptr;

    // The kinds are tried in turn and the first match makes the copy; an identifier that matches
    // none gets the null of the last attempt.
    if (auto copy = moduleCopyOfKind<KDSPKelvanParameterID> (*identifier))
        return copy;

    if (auto copy = moduleCopyOfKind<KDSP3rdPartyParameterID> (*identifier))
        return copy;

    return moduleCopyOfKind<KDSPGenericParameterID> (*identifier);
}

bool KCTLModuleComponent::KassignParameterID (const KDSPParameterID* identifier)
{
    // An existing binding is never overwritten here.
    if (parameterID != nullptr)
        return false;

    // Copied before anything changes, so an unsupported identifier leaves both the binding and the
    // modified mark as they were. The caller keeps its own object.
    auto copy = KcopyParameterID (identifier);
    if (copy == nullptr)
        return false;

    parameterID = std::move (copy);
    KsetModifiedAndNotifyParent (true);
    return true;
}

void KCTLModuleComponent::KupdateGenericProtocolReference (const std::map<juce::uint16, juce::uint32>& protocolsByPermID)
{
    // The cast gives null for an unbound block as well as for the other kinds, so both leave here.
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterID.get());
    if (generic == nullptr)
        return;

    const auto found = protocolsByPermID.find (generic->KgetDevicePermID());
    if (found != protocolsByPermID.end() && found->second != generic->KgetProtocol())
        generic->KsetProtocol (found->second);
}

void KCTLModuleComponent::KcollectGenericProtocol (juce::Array<juce::uint32>& protocols) const
{
    if (const auto* generic = dynamic_cast<const KDSPGenericParameterID*> (parameterID.get()))
        protocols.addIfNotAlreadyThere (generic->KgetProtocol());
}

void KCTLModuleComponent::KremapParameterDevice (const std::map<juce::uint16, juce::uint64>& deviceIDsByPermID,
                                                 const std::map<juce::uint16, const KDeviceGenericParameterID*>& recordsByPermID)
{
    if (parameterID == nullptr)
        return;

    const auto permID = parameterID->KgetDevicePermID();
    // A permanent ID of 0 names no device to look up, so the identifier keeps its current device.
    if (permID == 0)
        return;

    // A device the map does not name is mapped to no device, except under a generic
    // identifier: its ID carries the device's saved IP address, which a zero would wipe.
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterID.get());
    const auto device = deviceIDsByPermID.find (permID);
    if (device != deviceIDsByPermID.end())
        parameterID->KsetDevicePhysicalID (device->second);
    else if (generic == nullptr)
        parameterID->KsetDevicePhysicalID (0);

    if (generic != nullptr)
    {
        const auto record = recordsByPermID.find (permID);
        // The call goes through the base class to reach the copy that takes a device record. It
        // runs after the device ID was set, so the record decides where both supply the same
        // field.
        if (record != recordsByPermID.end() && record->second != nullptr)
            static_cast<KDeviceGenericParameterID&> (*generic).KcopyFrom (record->second);
    }
}

//==============================================================================
void KCTLModuleComponent::KaddModuleListener (KCTLModuleListener* listener)
{
    if (listener != nullptr)
        moduleListeners.addIfNotAlreadyThere (listener);
}

void KCTLModuleComponent::KremoveModuleListener (KCTLModuleListener* listener)
{
    moduleListeners.removeFirstMatchingValue (listener);
}

void KCTLModuleComponent::KnotifyInputAvailable()
{
    // From the last to the first, so that a listener may remove itself during the call.
    for (int i = moduleListeners.size(); --i >= 0;)
    {
        // A listener may remove others too, leaving the index past the end. With three listeners,
        // if the call at index 2 removes two of them, the size is 1: index 1 is skipped and index
        // 0 is still called.
        if (i >= moduleListeners.size())
            continue;

        if (auto* listener = moduleListeners[i])
            listener->KmoduleInputAvailable();
    }
}
