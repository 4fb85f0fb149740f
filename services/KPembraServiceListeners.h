#pragma once

#include <juce_core/juce_core.h>

class KPembraDeviceID;
class KPembraMessage;

/** What the Pembra service learns about devices of its family. The family's proxy manager
    implements it; calls come on the thread that received the message (a datagram delivery
    thread, a client connection thread or the caller of a request), so the implementer guards
    its own state. Device IDs are the six MAC bytes read as a big-endian number. The slots
    that the service never calls are left out. */
class KPembraDeviceServiceListener
{
public:
    virtual ~KPembraDeviceServiceListener() = default;

    /** A heartbeat came. The implementer answers: ignore (the same device's heartbeat came
        less than 100 ms ago), unknown (no proxy for the ID) and information wanted (unknown,
        or its information is 10001 ms old or more). */
    virtual void KDeviceHeartBeatReceived (juce::uint64 deviceID, bool& ignore, bool& unknownDevice, bool& deviceInfoWanted) = 0;

    /** The heartbeat of an unknown device, with the addresses it carries. */
    virtual void KDeviceHeartBeatInfoReceived (juce::uint64 deviceID, const juce::String& model, const juce::String& ipAddress,
                                               const juce::String& gateway, const juce::String& subnetMask, bool dhcp) = 0;

    /** The information request that followed a heartbeat failed. */
    virtual void KDeviceInfoRequestFailed (juce::uint64 deviceID, const juce::String& ipAddress, const juce::String& gateway,
                                           const juce::String& subnetMask, bool dhcp) = 0;

    /** The device's "/Sys/Status" from a heartbeat or keep-alive. */
    virtual void KDeviceStatusReceived (juce::uint64 deviceID, juce::int32 status) = 0;

    /** Progress of a long operation on the device (fraction 0 to 1). */
    virtual void KDeviceLocalProgressUpdate (juce::uint64 deviceID, bool started, bool finished, const juce::String& text,
                                             double progress) = 0;

    /** A complete information reply was parsed into the record, which belongs to the caller
        and is valid during the call. */
    virtual void KDeviceInfoReceived (juce::uint64 deviceID, KPembraDeviceID* record, bool complete, bool requested) = 0;

    /** The device answered the console's UDP test. */
    virtual void KDeviceUDPTestResponseReceived (juce::uint64 deviceID) = 0;

    /** Comes before the values of an "Update" message reach the DSP listeners. */
    virtual void KDeviceUpdateReceived (juce::uint64 deviceID) = 0;

    /** A port the device named outside an information reply, before the service uses it: the
        control port of a heartbeat after which the device's information is asked for, the
        update port of a keep-alive reply before the update connection opens on it. 0 stands
        for a port not named. By default ignored. */
    virtual void KDevicePortsReceived (juce::uint64 deviceID, int controlPort, int updatePort) {}
};

/** Values of DSP parameters that Pembra devices send; implemented by the DSP proxy manager. */
class KPembraDSPServiceListener
{
public:
    virtual ~KPembraDSPServiceListener() = default;

    /** One target value; the key is the 64-bit hash of the target text. */
    virtual void KDSPPembraDataUpdated (juce::uint64 deviceID, juce::uint64 targetKey, const juce::String& value) = 0;

    /** The targets to which the device's parameters are subscribed; by default none are
        added. */
    virtual void KgetDeviceSubscriptionList (juce::uint64 deviceID, juce::StringArray& targets) {}
};

/** Requests that other parties address to the console when it plays a device. Nothing in the
    console implements it; a listener may change the reply message it is handed. */
class KPembraControlCommandListener
{
public:
    virtual ~KPembraControlCommandListener() = default;

    virtual void KControlRequestReceived (int commandType, const juce::uint8* target, int targetLength, const juce::uint8* data,
                                          int dataLength, KPembraMessage& reply) = 0;
    virtual void KFileInfoRequested (const juce::uint8* target, int targetLength, KPembraMessage& reply) = 0;
    virtual void KFileUploadRequested (const juce::String& target, int pathNumber, const juce::uint8* data, int dataLength,
                                       const juce::String& path, KPembraMessage& reply) = 0;
    virtual void KFileDownloadRequested (const juce::String& target, int pathNumber, const juce::uint8* data, int dataLength,
                                         const juce::String& path, KPembraMessage& reply) = 0;
    virtual void KFileDeleteRequested (const juce::uint8* target, int targetLength, KPembraMessage& reply) = 0;
    virtual void KResetRequested() = 0;
    virtual void KEthernetSetupRequested (const juce::uint8* ipAddress, const juce::uint8* gateway, const juce::uint8* subnetMask,
                                          bool dhcp, const juce::uint8* dnsServer) = 0;
    virtual void KUpdateConnectionCreated (juce::uint32 connectionID) = 0;
    virtual void KUpdateConnectionRemoved (juce::uint32 connectionID) = 0;
    virtual void KProjectGroupCleared() = 0;
    virtual void KProjectGroupDevicesAdded (const juce::uint64* deviceIDs, int count) = 0;
    virtual void KUpdateMessageReceived (juce::uint32 connectionID, int commandType, const juce::uint8* target, int targetLength,
                                         const juce::uint8* data, int dataLength) = 0;
};
