#include "pages/KControlBaseComponent.h"

#include "definitions/KParameterDefinition.h"
#include "ctl/KCTLXmlNames.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPParameterID.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"
#include "model/modules/KCompilableComponent.h"
#include "pages/KPageXmlNames.h"

namespace
{
    // Permanent IDs that stand for the project's controller and scheduler device.
    constexpr juce::uint16 controlBaseControllerPermID = 0xFFFE;
    constexpr juce::uint16 controlBaseSchedulerPermID = 0xFFFF;

    constexpr int controlBaseOfflineMode = 0;

    // The object IDs of generic-protocol definitions, whose value tables controls take.
    constexpr juce::uint32 controlBaseFirstGenericProtocol = 2000000;
    constexpr juce::uint32 controlBaseEndGenericProtocol = 4000000;

    // The processor module's names on the maker's own processors (DSP type 1) and on others.
    constexpr int controlBasePembraDSPType = 1;
    constexpr const char* controlBaseCPUModule = "CPU____0";
    constexpr const char* controlBasePembraCPUModule = "PEMCPU_0";

    /** The attribute flag of kinds 2 to 5; null for the vendor kind, which has none. */
    const char* controlBaseKindAttribute (int kind)
    {
        switch (kind)
        {
            case KControlBaseComponent::k3rdPartyParameter:  return KPageXml::THIRD_PARTY;
            case KControlBaseComponent::kGenericParameter:   return KPageXml::GENERIC;
            case KControlBaseComponent::kLuaDriverParameter: return KPageXml::LUA_DRIVER;
            case KControlBaseComponent::kGallentaParameter:  return KPageXml::GALLENTA;
            default:                                         return nullptr;
        }
    }
}

KControlBaseComponent::KControlBaseComponent() = default;

KControlBaseComponent::~KControlBaseComponent()
{
    kleaveAttachedModule();
    parameterIDs.clear();
}

void KControlBaseComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KDragableComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlBaseComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->parameterKind = parameterKind;
    target->onlineDisable = onlineDisable;
    target->showUnit = showUnit;
    target->maximum = maximum;
    target->minimum = minimum;
    target->step = step;
    target->actionValue = actionValue;
    target->controlDescription = controlDescription;
    target->nonControllable = nonControllable;
    target->networkDelay = networkDelay;
    target->toAllDevices = toAllDevices;
    target->allDeviceIDs = allDeviceIDs;
    target->allDSPTypes = allDSPTypes;
    target->useAux = useAux;
    target->alwaysOnline = alwaysOnline;

    target->parameterIDs.clear();
    target->parameterKeys.clear();

    for (const auto* source : parameterIDs)
    {
        if (source == nullptr)
            continue;

        auto copy = kcreateParameterID (parameterKind);
        if (copy == nullptr)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent::KobjectClone: Invalid Control Type");
            return;
        }

        copy->KcopyFrom (source);
        copy->KupdateParameterKey();
        target->parameterKeys.insert (copy->KupdateParameterAddress());
        target->parameterIDs.add (std::move (copy));
    }
}

//==============================================================================
bool KControlBaseComponent::KsaveXML (juce::OutputStream& stream, int a, int b, int c)
{
    if (! (KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::COMPONENT_ELEMENT)
           && KDragableComponent::KsaveXML (stream, a, b, c)))
        return false;

    // A control on every device of its list stands for one parameter: the reader expands it.
    const int written = toAllDevices ? juce::jmin (1, parameterIDs.size()) : parameterIDs.size();
    for (int i = 0; i < written; ++i)
        if (auto* identifier = parameterIDs[i]; identifier != nullptr && ! identifier->KwriteDSPParamXML (stream))
            return false;

    return ksaveControlChildElements (stream)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KObjectXml::COMPONENT_ELEMENT + ">");
}

bool KControlBaseComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KDragableComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    if (const auto* kindName = controlBaseKindAttribute (parameterKind); kindName != nullptr
        && ! kwriteAttribute (stream, kindName, KObjectXml::TRUE_TEXT))
        return false;

    if (! showUnit && ! kwriteAttribute (stream, KPageXml::SHOW_UNIT, KPageXml::FALSE_TEXT))
        return false;

    const struct
    {
        const char* name;
        juce::int32 value;
        juce::int32 unset;
    } numbers[] = {
        { KPageXml::MAX, maximum, kUnsetMaximum },
        { KPageXml::MIN, minimum, kUnsetMinimum },
        { KPageXml::STEP, step, kUnsetStep },
        { KPageXml::VALUE, actionValue, kUnsetValue },
    };

    for (const auto& number : numbers)
        if (number.value != number.unset && ! kwriteAttribute (stream, number.name, juce::String (number.value)))
            return false;

    if (controlDescription.isNotEmpty() && ! kwriteAttribute (stream, KPageXml::CTRL_DESC, KUtility::KescapeXMLText (controlDescription)))
        return false;

    const struct
    {
        const char* name;
        bool set;
    } flags[] = {
        { KPageXml::NON_CONTROLLABLE, nonControllable },
        { KPageXml::ONLINE_DISABLE, onlineDisable },
        { KPageXml::USE_AUX, useAux },
        { KPageXml::ALWAYS_ONLINE, alwaysOnline },
    };

    for (const auto& flag : flags)
        if (flag.set && ! kwriteAttribute (stream, flag.name, KObjectXml::TRUE_TEXT))
            return false;

    if (networkDelay != kNoNetworkDelay && ! kwriteAttribute (stream, KPageXml::NET_DELAY, juce::String (networkDelay)))
        return false;

    if (! toAllDevices)
        return true;

    juce::StringArray devices, types;
    for (int i = 0; i < juce::jmin (allDeviceIDs.size(), allDSPTypes.size()); ++i)
    {
        devices.add (juce::String (allDeviceIDs[i]));
        types.add (juce::String (allDSPTypes[i]));
    }

    return kwriteAttribute (stream, KPageXml::TO_ALL_DEVICES, KObjectXml::TRUE_TEXT)
        && kwriteAttribute (stream, KPageXml::ALL_DEVICE_ID, devices.joinIntoString (" "))
        && kwriteAttribute (stream, KPageXml::ALL_DSP_TYPE, types.joinIntoString (" "));
}

bool KControlBaseComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KDragableComponent::KloadXMLAttribute (element))
        return false;

    if (kreadBoolAttribute (element, KPageXml::THIRD_PARTY) || kreadBoolAttribute (element, KPageXml::OLD_THIRD_PARTY))
        parameterKind = k3rdPartyParameter;
    else if (kreadBoolAttribute (element, KPageXml::GENERIC))
        parameterKind = kGenericParameter;
    else if (kreadBoolAttribute (element, KPageXml::LUA_DRIVER))
        parameterKind = kLuaDriverParameter;
    else if (kreadBoolAttribute (element, KPageXml::GALLENTA))
        parameterKind = kGallentaParameter;
    else
        parameterKind = kVendorParameter;

    showUnit = element.getStringAttribute (KPageXml::SHOW_UNIT) != KPageXml::FALSE_TEXT;
    maximum = kreadLeadingInteger (element, KPageXml::MAX, kUnsetMaximum);
    minimum = kreadLeadingInteger (element, KPageXml::MIN, kUnsetMinimum);
    step = kreadLeadingInteger (element, KPageXml::STEP, kUnsetStep);
    actionValue = kreadLeadingInteger (element, KPageXml::VALUE, kUnsetValue);
    networkDelay = kreadLeadingInteger (element, KPageXml::NET_DELAY, kNoNetworkDelay);
    controlDescription = element.getStringAttribute (KPageXml::CTRL_DESC);
    nonControllable = kreadBoolAttribute (element, KPageXml::NON_CONTROLLABLE);
    onlineDisable = kreadBoolAttribute (element, KPageXml::ONLINE_DISABLE);
    useAux = kreadBoolAttribute (element, KPageXml::USE_AUX);
    alwaysOnline = kreadBoolAttribute (element, KPageXml::ALWAYS_ONLINE);
    toAllDevices = kreadBoolAttribute (element, KPageXml::TO_ALL_DEVICES);

    if (toAllDevices)
    {
        // Every separator ends a piece, so two in a row give an empty piece, which reads 0.
        const auto pieces = [&element] (const char* name)
        {
            juce::StringArray result;
            result.addTokens (element.getStringAttribute (name), " \t\r\n", {});
            return result;
        };

        const auto devices = pieces (KPageXml::ALL_DEVICE_ID);
        const auto types = pieces (KPageXml::ALL_DSP_TYPE);
        for (int i = 0; i < juce::jmin (devices.size(), types.size()); ++i)
        {
            allDeviceIDs.add (KUtility::KparseLeadingInteger64 (devices[i]));
            allDSPTypes.add (KUtility::KparseLeadingInteger (types[i]));
        }
    }

    // Older files kept the vendor identifier's attributes on the control's own element.
    if (element.getStringAttribute (KDSPXml::kLongModuleName).isNotEmpty())
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        if (! identifier->KloadDSPParamXMLAttribute (element))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KControlBaseComponent->KloadXMLAttribute: Error loading old version parameter ID from XML. XML read aborted!");
            return false;
        }

        kaddLoadedParameterID (std::move (identifier));
    }

    return true;
}

bool KControlBaseComponent::KloadXML (const juce::XmlElement& element)
{
    if (! KDragableComponent::KloadXML (element))
        return false;

    return kloadParameterIDChildren (element, KDSPXml::kDSPControl, [] { return std::make_unique<KDSPKelvanParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KDSPXml::kThirdPartyControl, [] { return std::make_unique<KDSP3rdPartyParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KCTLXml::OLD_THIRD_PARTY_CONTROL, [] { return std::make_unique<KDSP3rdPartyParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading 3rd party parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KDSPXml::kGenericControl, [] { return std::make_unique<KDSPGenericParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading generic parameter ID from XML. XML read aborted!")
        && kloadParameterIDChildren (element, KDSPXml::kGallentaControl, [] { return std::make_unique<KDSPGallentaParameterID>(); },
                                     "KControlBaseComponent->KloadXML: Error loading gallenta parameter ID from XML. XML read aborted!")
        && kloadControlChildElements (element);
}

juce::int32 KControlBaseComponent::kreadLeadingInteger (const juce::XmlElement& element, const char* name, juce::int32 absent)
{
    return element.hasAttribute (name) ? KUtility::KparseLeadingInteger (element.getStringAttribute (name)) : absent;
}

bool KControlBaseComponent::ksaveControlChildElements (juce::OutputStream&)
{
    return true;
}

bool KControlBaseComponent::kloadControlChildElements (const juce::XmlElement&)
{
    return true;
}

bool KControlBaseComponent::kloadParameterIDChildren (const juce::XmlElement& element, const char* tagName,
                                                      const std::function<std::unique_ptr<KDSPParameterID>()>& make, const char* failure)
{
    for (auto* child : element.getChildWithTagNameIterator (tagName))
    {
        auto identifier = make();
        if (! identifier->KloadDSPParamXML (*child))
        {
            KUtility::KwriteLog (K_LOG_ERROR, failure);
            return false;
        }

        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier.get()))
        {
            // One without a description of its own is known by the control's.
            if (generic->KgetDescription().isEmpty())
                generic->KsetDescription (controlDescription);

            if (generic->KgetProtocol() >= controlBaseFirstGenericProtocol && generic->KgetProtocol() < controlBaseEndGenericProtocol)
                generic->KattachProtocolMapping();
        }

        // The one vendor parameter of a control on every device of its list stands for all.
        if (juce::String (tagName) == KDSPXml::kDSPControl && toAllDevices && ! allDeviceIDs.isEmpty())
        {
            KexpandToAllDevices (identifier.get());
            continue;
        }

        kaddLoadedParameterID (std::move (identifier));
    }

    return true;
}

void KControlBaseComponent::kaddLoadedParameterID (std::unique_ptr<KDSPParameterID> identifier)
{
    identifier->KupdateParameterKey();
    parameterKeys.insert (identifier->KupdateParameterAddress());
    parameterIDs.add (std::move (identifier));
}

int KControlBaseComponent::KgetNumParameterIDs() const
{
    return parameterIDs.size();
}

juce::uint64 KControlBaseComponent::KgetParameterDeviceID (int index) const
{
    const auto* identifier = parameterIDs[index];
    return identifier != nullptr ? identifier->KgetDevicePhysicalID() : 0;
}

void KControlBaseComponent::KremapToNewDevice (juce::uint64, int) {}

bool KControlBaseComponent::KrebindFromControlData (juce::uint64)
{
    return false;
}

void KControlBaseComponent::KremapDeviceIDs (const KDeviceIDMap& deviceIDs, const KDeviceIDMap& allDevices,
                                             const KGenericProtocolDataMap& protocolData, const KDSPTypeMap& dspTypes)
{
    if (toAllDevices)
    {
        kremapToAllDevices (allDevices, protocolData, dspTypes);
        return;
    }

    for (auto* identifier : parameterIDs)
    {
        if (identifier == nullptr)
            continue;

        const auto permID = identifier->KgetDevicePermID();
        if (permID == 0 || permID == controlBaseControllerPermID || permID == controlBaseSchedulerPermID)
            continue;

        const auto device = deviceIDs.find (permID);
        identifier->KsetDevicePhysicalID (device != deviceIDs.end() ? device->second : 0);

        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier))
        {
            const auto data = protocolData.find (permID);
            if (data != protocolData.end() && data->second != nullptr)
                generic->KDeviceGenericParameterID::KcopyFrom (data->second);
        }
    }
}

void KControlBaseComponent::kremapToAllDevices (const KDeviceIDMap& allDevices, const KGenericProtocolDataMap& protocolData,
                                                const KDSPTypeMap& dspTypes)
{
    allDeviceIDs.clearQuick();
    allDSPTypes.clearQuick();
    for (const auto& [permID, deviceID] : allDevices)
    {
        allDeviceIDs.add (deviceID);
        const auto type = dspTypes.find (permID);
        allDSPTypes.add (type != dspTypes.end() ? type->second : 0);
    }

    if (allDeviceIDs.isEmpty())
        return;

    for (auto* identifier : parameterIDs)
    {
        if (identifier == nullptr)
            continue;

        identifier->KsetDevicePhysicalID (allDeviceIDs.getFirst());
        if (auto* generic = dynamic_cast<KDSPGenericParameterID*> (identifier))
        {
            const auto data = protocolData.find (identifier->KgetDevicePermID());
            if (data != protocolData.end() && data->second != nullptr)
                generic->KDeviceGenericParameterID::KcopyFrom (data->second);
        }
    }

    // The expansion replaces the whole list, the same for each identifier: once is enough.
    if (auto* primary = dynamic_cast<KDSPKelvanParameterID*> (parameterIDs.getFirst()))
        KexpandToAllDevices (primary);
}

void KControlBaseComponent::KexpandToAllDevices (const KDSPParameterID* templateID)
{
    if (! toAllDevices || templateID == nullptr || allDeviceIDs.isEmpty())
        return;

    // A copy first: the template is usually the control's own primary identifier.
    KDSPKelvanParameterID source;
    source.KcopyFrom (templateID);

    kleaveAttachedModule();
    lastAttachedModule = nullptr;
    parameterIDs.clear();
    parameterKeys.clear();

    for (int i = 0; i < allDeviceIDs.size(); ++i)
    {
        auto identifier = std::make_unique<KDSPKelvanParameterID>();
        identifier->KcopyFrom (&source);
        identifier->KsetDevicePhysicalID (allDeviceIDs[i]);

        const int type = i < allDSPTypes.size() ? allDSPTypes[i] : 0;
        if (identifier->KgetDSPType() != type)
            identifier->KsetDSPType (type);
        identifier->KupdateParameterKey();

        // The processor module has another name on the maker's own processors (type 1).
        const auto name = identifier->KgetModuleDefinitionName();
        if (type == controlBasePembraDSPType && name == controlBaseCPUModule)
            identifier->KsetModuleDefinitionName (controlBasePembraCPUModule);
        else if (type != controlBasePembraDSPType && name == controlBasePembraCPUModule)
            identifier->KsetModuleDefinitionName (controlBaseCPUModule);

        parameterKeys.insert (identifier->KupdateParameterAddress());
        parameterIDs.add (std::move (identifier));
    }
}

void KControlBaseComponent::KsetDSPType (int type)
{
    if (parameterKind != kVendorParameter)
        return;

    for (auto* identifier : parameterIDs)
        if (auto* vendor = dynamic_cast<KDSPKelvanParameterID*> (identifier))
            vendor->KsetDSPType (type);
}

void KControlBaseComponent::KsetDSPParameterDevicePermID (juce::uint16 permID)
{
    for (auto* identifier : parameterIDs)
        if (identifier != nullptr)
            identifier->KsetDevicePermID (permID);
}

void KControlBaseComponent::KsetDSPParameterModuleID (juce::uint16 moduleID)
{
    for (auto* identifier : parameterIDs)
    {
        if (identifier != nullptr)
        {
            identifier->KsetModuleID (moduleID);
            identifier->KupdateParameterKey();
        }
    }
}

void KControlBaseComponent::KsetDSPParameterChannelID (juce::uint8 channel)
{
    ksetSingleParameter ([channel] (KDSPParameterID& identifier) { identifier.KsetChannel (channel); },
                         "KControlBaseComponent::KsetDSPParameterChannelID: Cannot setup Channel ID for multiple DSP paremeter");
}

void KControlBaseComponent::KsetDSPParameterAuxID (juce::uint8 aux)
{
    ksetSingleParameter ([aux] (KDSPParameterID& identifier) { identifier.KsetAux (aux); },
                         "KControlBaseComponent::KsetDSPParameterAuxID: Cannot setup Aux ID for multiple DSP paremeter");
}

void KControlBaseComponent::ksetSingleParameter (const std::function<void (KDSPParameterID&)>& set, const char* refusal)
{
    // Channel and aux number one parameter; a control of several would end up with all of
    // them on one address.
    if (parameterIDs.size() > 1)
    {
        KUtility::KwriteLog (K_LOG_ERROR, refusal);
        return;
    }

    if (auto* identifier = parameterIDs.getFirst())
    {
        set (*identifier);
        identifier->KupdateParameterKey();
    }
}

void KControlBaseComponent::KsetGallentaParameterOffset (int offset)
{
    for (auto* identifier : parameterIDs)
        if (auto* gallenta = dynamic_cast<KDSPGallentaParameterID*> (identifier))
            gallenta->KsetOffset (offset);
}

void KControlBaseComponent::KremapGenericParameterDevice (const KGenericDeviceObjectIDMap& objectIDs)
{
    auto* generic = dynamic_cast<KDSPGenericParameterID*> (parameterIDs.getFirst());
    if (generic == nullptr)
        return;

    const auto entry = objectIDs.find (generic->KgetDevicePermID());
    if (entry != objectIDs.end())
        generic->KsetProtocol (entry->second);
}

void KControlBaseComponent::KcollectDeviceIDs (juce::Array<juce::uint64>& deviceIDs) const
{
    if (parameterKind != kVendorParameter)
        return;

    for (const auto* identifier : parameterIDs)
        if (dynamic_cast<const KDSPKelvanParameterID*> (identifier) != nullptr)
            deviceIDs.addIfNotAlreadyThere (identifier->KgetDevicePhysicalID());
}

void KControlBaseComponent::KrebuildParameterKeySet()
{
    parameterKeys.clear();
    for (auto* identifier : parameterIDs)
        if (identifier != nullptr)
            parameterKeys.insert (identifier->KupdateParameterAddress());
}

void KControlBaseComponent::KattachToModule (KCompilableComponent* module)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    onlineMode = controlBaseOfflineMode;

    if (parameterKind != kVendorParameter)
    {
        offlineReadOnly = true;
        KsendChangeNotification();
        return;
    }

    auto* target = module != nullptr ? module : KgetLastAttachedModule();
    if (target == KgetAttachedModule())
        return;

    kleaveAttachedModule();
    if (target == nullptr)
        return;

    attachedModule = target;
    lastAttachedModule = target;
    target->KaddComponentDestroyedListener (this);
    target->KaddModuleComponentListener (this);
}

KCompilableComponent* KControlBaseComponent::KgetAttachedModule() const
{
    return dynamic_cast<KCompilableComponent*> (attachedModule.get());
}

KCompilableComponent* KControlBaseComponent::KgetLastAttachedModule() const
{
    return dynamic_cast<KCompilableComponent*> (lastAttachedModule.get());
}

void KControlBaseComponent::KrequestDSPRead() {}

void KControlBaseComponent::KcomponentDestroyed (KComponent* component)
{
    if (component == attachedModule.get())
        attachedModule = nullptr;
    if (component == lastAttachedModule.get())
        lastAttachedModule = nullptr;
}

void KControlBaseComponent::KcurrentValueUpdatedHandler (juce::uint32, bool) {}

void KControlBaseComponent::KappendDSPParameterID (std::unique_ptr<KDSPParameterID> identifier)
{
    if (identifier != nullptr)
        parameterIDs.add (std::move (identifier));
}

//==============================================================================
int KControlBaseComponent::KgetMaximumValue() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetRawMaximum() : maximum;
}

int KControlBaseComponent::KgetMinimumValue() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetRawMinimum() : minimum;
}

int KControlBaseComponent::KgetEffectiveMaximum() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveMaximum (maximum) : maximum;
}

int KControlBaseComponent::KgetEffectiveMinimum() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveMinimum (minimum) : minimum;
}

int KControlBaseComponent::KgetEffectiveStep() const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetEffectiveStep (step) : step;
}

double KControlBaseComponent::KgetDisplayValueOf (int raw) const
{
    return parameterDefinition != nullptr ? parameterDefinition->KgetScaledValue (raw) : 0.0;
}

void KControlBaseComponent::kleaveAttachedModule()
{
    if (auto* module = KgetAttachedModule())
    {
        module->KremoveComponentDestroyedListener (this);
        module->KremoveModuleComponentListener (this);
    }

    attachedModule = nullptr;
}

std::unique_ptr<KDSPParameterID> KControlBaseComponent::kcreateParameterID (int kind)
{
    switch (kind)
    {
        case kVendorParameter:    return std::make_unique<KDSPKelvanParameterID>();
        case k3rdPartyParameter:  return std::make_unique<KDSP3rdPartyParameterID>();
        case kGenericParameter:
        case kLuaDriverParameter: return std::make_unique<KDSPGenericParameterID>();
        case kGallentaParameter:  return std::make_unique<KDSPGallentaParameterID>();
        default:                  return nullptr;
    }
}
