#pragma once

#include <juce_core/juce_core.h>

class KPhysicalDevice;

/** What a discovered device with a Dante interface tells about that interface. A device
    keeps two lists of these: one for every event but the refresh, one for the refresh only.
    Every operation has an empty body; "flag" tells the two codes of one event apart.
    Message thread; a listener may remove itself from inside any call. */
class KPhysicalDanteDeviceStatusListener
{
public:
    virtual ~KPhysicalDanteDeviceStatusListener() = default;

    virtual void KdanteIdentityChanged (const juce::String& name, const juce::String& vendorName, const juce::String& modelName) {}
    virtual void KdanteInterfaceAddressChanged (juce::int32 interfaceCount, juce::int32 interfaceNumber,
                                                const juce::String& mac, const juce::String& ip) {}
    virtual void KdanteOnlineStatusChanged (KPhysicalDevice* device, bool online) {}
    virtual void KdanteInterfaceSpeedChanged (juce::int32 interfaceNumber, bool flag, juce::int32 speed) {}
    virtual void KdanteRefresh() {}
    virtual void KdanteChannelCountChanged (juce::int32 inputCount, juce::int32 outputCount) {}
    virtual void KdanteTransmitChannelNameChanged (bool flag, juce::int32 channel, const juce::String& name) {}
    virtual void KdanteTransmitChannelLabelChanged (bool flag, juce::int32 channel, const juce::String& label) {}
    virtual void KdanteTransmitChannelEnableChanged (bool flag, juce::int32 channel, bool enabled) {}
    virtual void KdanteTransmitChannelMuteChanged (bool flag, juce::int32 channel, bool muted) {}
    virtual void KdanteTransmitChannelSamplingRateChanged (juce::int32 channel, juce::int32 rate) {}
    virtual void KdanteReceiveChannelChanged (bool flag, juce::int32 channel, const juce::String& name) {}
    virtual void KdanteReceiveChannelMuteChanged (bool flag, juce::int32 channel, bool muted) {}
    virtual void KdanteReceiveConnectionChanged (bool flag, juce::int32 channel, const juce::String& name) {}
    virtual void KdanteReceiveChannelSamplingRateChanged (juce::int32 channel, juce::int32 rate) {}
    virtual void KdanteEventA() {}
    virtual void KdanteEventB() {}
    virtual void KdanteEventC (juce::int32 value) {}
};
