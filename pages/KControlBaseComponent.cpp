#include "pages/KControlBaseComponent.h"

#include "definitions/KParameterDefinition.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "dsp/KDSPGallentaParameterID.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "dsp/KDSPParameterID.h"
#include "foundation/KLogger.h"
#include "model/modules/KCompilableComponent.h"

namespace
{
    // Permanent IDs that stand for the project's controller and scheduler device.
    constexpr juce::uint16 controlBaseControllerPermID = 0xFFFE;
    constexpr juce::uint16 controlBaseSchedulerPermID = 0xFFFF;

    constexpr int controlBaseOfflineMode = 0;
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
    target->useAux = useAux;
    target->maximum = maximum;
    target->minimum = minimum;
    target->step = step;
    target->actionValue = actionValue;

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

void KControlBaseComponent::KremapDeviceIDs (const KDeviceIDMap& deviceIDs, const KDeviceIDMap&,
                                             const KGenericProtocolDataMap& protocolData, const KDSPTypeMap&)
{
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
