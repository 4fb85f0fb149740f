/*
 * Adds a configuration write and read access to the adapter's settings to the common device proxy.
 * The write passes the wanted record on to KVarlinkService and leaves this proxy's own record
 * untouched. The getters read the record the base holds at the time of the call, or fall back to
 * fixed defaults.
 */
#include "proxies/KVarlinkDeviceProxy.h"

#include "services/KVarlinkService.h"

namespace
{
    constexpr int kVarlinkOnlineChangedMessage = 40; // "O"

    // Answered by the getters when the proxy has no adapter record; the ports then read 0 and the
    // target IP is empty.
    constexpr juce::uint8 kVarlinkDefaultParam = 3;
    constexpr juce::uint32 kVarlinkDefaultBaudRate = 600;
    constexpr juce::uint8 kVarlinkDefaultMode = 1;
}

KVarlinkDeviceProxy::KVarlinkDeviceProxy (KVarlinkDeviceID::Ptr identity, const KNetworkContext& context)
    : KDeviceProxy (std::move (identity), context)
{
    extraOfflineTolerance = context.settings.extendedOfflineToleranceTicks;
}

KVarlinkDeviceProxy::~KVarlinkDeviceProxy() = default;

bool KVarlinkDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // Command 22 with no value or with several also goes to the base, just like a foreign code.
    if (code != kWriteConfigurationCommand || values.size() != 1)
        return KDeviceProxy::KperformRemoteCommand (code, values);

    // The value holds a share of the wanted configuration until the command has ended.
    const KVarlinkDeviceID::Ptr configuration (dynamic_cast<KVarlinkDeviceID*> (values.getReference (0).getObject()));
    // Null both for a value that holds no object and for an object of another class.
    if (configuration == nullptr)
        return false;

    return KVarlinkService::KgetInstance().KsendVarlinkConfig (configuration.get());
}

bool KVarlinkDeviceProxy::KsetOnlineFlag (bool isOnline)
{
    return ksetOnlineFlagWithTimer (isOnline, kVarlinkOnlineChangedMessage);
}

const juce::String& KVarlinkDeviceProxy::KgetImageName() const
{
    // Static because the caller gets a reference, which must stay valid after the return.
    static const juce::String image ("device_varlink_png");
    return image;
}

const KVarlinkDeviceID* KVarlinkDeviceProxy::kgetVarlinkRecord() const
{
    // The cast gives null for a missing record as well as for one of another kind, so each getter
    // needs only one null test.
    return dynamic_cast<const KVarlinkDeviceID*> (KgetDeviceIDRecord());
}

juce::uint8 KVarlinkDeviceProxy::KgetVarlinkParam() const
{
    // Looked up once, so the test and the read use the same pointer.
    const auto* record = kgetVarlinkRecord();
    return record != nullptr ? record->KgetVarlinkParameters() : kVarlinkDefaultParam;
}

juce::uint32 KVarlinkDeviceProxy::KgetBaudRate() const
{
    const auto* record = kgetVarlinkRecord();
    return record != nullptr ? record->KgetBaudRate() : kVarlinkDefaultBaudRate;
}

juce::uint8 KVarlinkDeviceProxy::KgetVarlinkMode() const
{
    const auto* record = kgetVarlinkRecord();
    return record != nullptr ? record->KgetVarlinkMode() : kVarlinkDefaultMode;
}

juce::uint16 KVarlinkDeviceProxy::KgetTargetPort() const
{
    const auto* record = kgetVarlinkRecord();
    return record != nullptr ? record->KgetTargetPort() : (juce::uint16) 0;
}

juce::uint16 KVarlinkDeviceProxy::KgetDevicePort() const
{
    const auto* record = kgetVarlinkRecord();
    return record != nullptr ? record->KgetDevicePort() : (juce::uint16) 0;
}

juce::String KVarlinkDeviceProxy::KgetTargetIP() const
{
    const auto* record = kgetVarlinkRecord();
    return record != nullptr ? record->KgetTargetIPText() : juce::String();
}
