#pragma once

#include <juce_core/juce_core.h>

class KDSP3rdPartyParameterID;
class KDSPGenericParameterID;
class KGallentaDeviceID;
class KVarlinkDeviceID;

/** The listener interfaces of the smaller device services. Calls come on the thread that
    received the message; implementers guard their own state. */

/** Devices of the third DSP platform, found among the advertised services. */
class KGallentaDeviceServiceListener
{
public:
    virtual ~KGallentaDeviceServiceListener() = default;

    virtual void KisNewDevice (juce::uint64 deviceID, bool& isNew) = 0;
    virtual void KDeviceDiscovered (juce::uint64 deviceID, const juce::String& name, const juce::String& ipAddress,
                                    const juce::String& gateway, const juce::String& subnetMask, bool dhcp) = 0;
    virtual void KDeviceStatusReceived (juce::uint64 deviceID, juce::int32 status) = 0;
    virtual void KDeviceInfoReceived (juce::uint64 deviceID, KGallentaDeviceID* record, bool requested) = 0;
};

/** Parameter values of the third DSP platform. Nothing implements it and the service never
    calls it, so it has no operation of its own. */
class KGallentaDSPServiceListener
{
public:
    virtual ~KGallentaDSPServiceListener() = default;
};

/** IP-to-serial adapters that answered the discovery; the implementer makes the adapter's
    proxy when the ID is new. */
class KVarlinkDeviceServiceListener
{
public:
    virtual ~KVarlinkDeviceServiceListener() = default;

    virtual void KDeviceInfoReceived (juce::uint64 deviceID, KVarlinkDeviceID* record, bool requested) = 0;
};

/** Values that user-defined protocols report; implemented by the DSP proxy manager. */
class KGenericDSPServiceListener
{
public:
    virtual ~KGenericDSPServiceListener() = default;

    virtual void KDSPGenericDataUpdated (const KDSPGenericParameterID* parameter, const juce::var& value, bool valid) = 0;
};

/** Replies of 3rd-party devices to parameter reads; implemented by the DSP proxy manager. */
class K3rdPartyDSPServiceListener
{
public:
    virtual ~K3rdPartyDSPServiceListener() = default;

    virtual void KDSP3rdPartyDataUpdated (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& reply) = 0;
};

/** The commands that clients send to the console's 3rd-party control server. Nothing in the
    console implements it. */
class KPembra3rdPartyControlCommandListener
{
public:
    virtual ~KPembra3rdPartyControlCommandListener() = default;

    virtual void KConnectionOpened (int connectionID) = 0;
    virtual void KConnectionClosed (int connectionID) = 0;
    virtual void KCommandReceived (int connectionID, const juce::uint8* data, int size, juce::uint8* reply, int replyCapacity,
                                   int& replySize) = 0;
};
