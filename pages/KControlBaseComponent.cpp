#include "pages/KControlBaseComponent.h"

#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDSPParameterID.h"

namespace
{
    // Permanent IDs that stand for the project's controller and scheduler device.
    constexpr juce::uint16 controlBaseControllerPermID = 0xFFFE;
    constexpr juce::uint16 controlBaseSchedulerPermID = 0xFFFF;
}

KControlBaseComponent::KControlBaseComponent() = default;

KControlBaseComponent::~KControlBaseComponent()
{
    parameterIDs.clear();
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
