#include "proxies/KCalvoriaDeviceProxy.h"

#include "discovery/KCalvoriaDeviceID.h"

KCalvoriaDeviceProxy::KCalvoriaDeviceProxy (std::unique_ptr<KDeviceID> identity) : KDeviceProxy (std::move (identity)) {}

KCalvoriaDeviceProxy::~KCalvoriaDeviceProxy() = default;

bool KCalvoriaDeviceProxy::KisLocalPasswordValid() const
{
    const auto* record = dynamic_cast<KCalvoriaDeviceID*> (KgetDeviceIDRecord());
    return record != nullptr && record->KisLocalPasswordValid();
}

bool KCalvoriaDeviceProxy::KsetLocalPassword (const juce::String& password, bool force)
{
    auto* record = dynamic_cast<KCalvoriaDeviceID*> (KgetDeviceIDRecord());
    if (record == nullptr)
        return false;

    record->KsetLocalPassword (password);
    return force || record->KisLocalPasswordValid();
}
