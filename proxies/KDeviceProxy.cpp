#include "proxies/KDeviceProxy.h"

#include "devices/KDeviceTables.h"
#include "discovery/KDeviceID.h"

KDeviceProxy::KDeviceProxy (std::unique_ptr<KDeviceID> identityRecord) : identity (std::move (identityRecord)) {}

KDeviceProxy::~KDeviceProxy() = default;

bool KDeviceProxy::KsetOnlineFlag (bool isOnline)
{
    return online.exchange (isOnline) != isOnline;
}

const juce::String& KDeviceProxy::KgetImageName() const
{
    return KDeviceTables::KgetDefaultImageName();
}

int KDeviceProxy::KgetIOCount (int, int) const
{
    return 0;
}

juce::String KDeviceProxy::KgetDeviceName() const
{
    return identity != nullptr ? identity->KgetDeviceName() : juce::String();
}

juce::uint64 KDeviceProxy::KgetDeviceID64() const noexcept
{
    return identity != nullptr ? identity->KgetDeviceID() : 0;
}
