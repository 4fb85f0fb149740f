#include "pages/KControlBaseComponent.h"

#include "definitions/KParameterDefinition.h"

KControlBaseComponent::KControlBaseComponent() = default;
KControlBaseComponent::~KControlBaseComponent() = default;

int KControlBaseComponent::KgetNumParameterIDs() const
{
    return 0;
}

juce::uint64 KControlBaseComponent::KgetParameterDeviceID (int) const
{
    return 0;
}

void KControlBaseComponent::KremapToNewDevice (juce::uint64, int) {}

bool KControlBaseComponent::KrebindFromControlData (juce::uint64)
{
    return false;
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
