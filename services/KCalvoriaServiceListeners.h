#pragma once

#include <juce_core/juce_core.h>

class KCalvoriaDeviceID;
class KDSPKelvanParameterID;

/** What the Calvoria service learns about devices of its family; implemented by the family's
    proxy manager. Calls come on the thread that received the message, so the implementer
    guards its own state. */
class KCalvoriaDeviceServiceListener
{
public:
    virtual ~KCalvoriaDeviceServiceListener() = default;

    virtual void KDeviceHeartBeatReceived (juce::uint64 deviceID, juce::uint16 status) = 0;

    /** Progress of a long operation on the device (fraction 0 to 1). */
    virtual void KDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool finished, const juce::String& text,
                                             double progress) = 0;

    /** A device's information block; the record belongs to the caller. */
    virtual void KDeviceInfoReceived (juce::uint64 deviceID, KCalvoriaDeviceID* record, bool requested) = 0;

    virtual void KDevicePresetInfoChanged (juce::uint64 deviceID) = 0;

    /** The implementer runs the online check on a pooled processor. */
    virtual void KDeviceOnlineCheckRequested (juce::uint64 deviceID) = 0;

    /** Notices that the proxy manager ignores; by default nothing happens. */
    virtual void KPCConfigFileReceived() {}
    virtual void KPCFirmwareFileReceived() {}
    virtual void KDeviceActionFlagReceived (bool flag) {}

    virtual void KDeviceUDPTestResponseReceived (juce::uint64 deviceID) = 0;
};

/** DSP values that Calvoria devices report; implemented by the DSP proxy manager. */
class KCalvoriaDSPServiceListener
{
public:
    virtual ~KCalvoriaDSPServiceListener() = default;

    virtual void KDSPCalvoriaDataUpdated (juce::uint64 deviceID, const KDSPKelvanParameterID* parameter, juce::int32 value) = 0;

    /** True in hasProxies when the implementer shows DSP parameters of the device. */
    virtual void KhasDeviceDSPProxies (juce::uint64 deviceID, bool& hasProxies) = 0;
};
