#include "proxies/KDeviceProxy.h"

#include "discovery/KDeviceID.h"

KDeviceProxy::KDeviceProxy (std::unique_ptr<KDeviceID> identity) : identityRecord (std::move (identity)) {}

KDeviceProxy::~KDeviceProxy() = default;

juce::uint64 KDeviceProxy::KgetDeviceID64() const noexcept
{
    return identityRecord != nullptr ? identityRecord->KgetDeviceID() : 0;
}
