#pragma once

#include "proxies/KDeviceProxy.h"

#include "discovery/KVarlinkDeviceID.h"

/** The proxy of an IP-to-serial adapter. Besides what every device proxy does, its remote
    command 22 writes a new configuration into the adapter: the wanted configuration (an
    adapter record, as the command's one value) goes out as the adapters' configuration
    packet, and the adapters are asked for their information again.

    The adapter reports slowly: its offline countdown has 10 ticks of extra tolerance.
    Action message "O": the online flag changed. */
class KVarlinkDeviceProxy : public KDeviceProxy
{
public:
    /** Remote command: (configuration record). */
    static constexpr int kWriteConfigurationCommand = 22;

    /** Shares the record (null: none). */
    explicit KVarlinkDeviceProxy (KVarlinkDeviceID::Ptr identity, const KNetworkContext& context = {});
    ~KVarlinkDeviceProxy() override;

    /** Command 22 with one value: the configuration write (false without an adapter record
        in the value, nothing logged); any other code goes to the base. */
    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** Stores the flag; a change sends "O" and joins (online) or leaves (offline) the timer. */
    bool KsetOnlineFlag (bool isOnline) override;

    /** "device_varlink_png". */
    const juce::String& KgetImageName() const override;

    // The adapter record's settings; the defaults for a record of another kind.
    juce::uint8 KgetVarlinkParam() const;
    juce::uint32 KgetBaudRate() const;
    juce::uint8 KgetVarlinkMode() const;
    juce::uint16 KgetTargetPort() const;
    juce::uint16 KgetDevicePort() const;
    juce::String KgetTargetIP() const;

private:
    const KVarlinkDeviceID* kgetVarlinkRecord() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkDeviceProxy)
};
