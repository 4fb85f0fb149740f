#include "pages/KControlBaseComponent.h"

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
