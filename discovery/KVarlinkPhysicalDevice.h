#pragma once

#include "discovery/KPhysicalDevice.h"

class KVarlinkDeviceID;

/** A discovered IP-to-serial adapter: the common discovered device with its own tile, size
    and maker's name. */
class KVarlinkPhysicalDevice : public KPhysicalDevice
{
public:
    static constexpr int kVarlinkDeviceWidth = 250;
    static constexpr int kVarlinkDeviceHeight = 120;

    /** The adapter's network-view tile. */
    static constexpr int kVarlinkViewObjectID = 410010;

    explicit KVarlinkPhysicalDevice (KDeviceProxy* proxy);

    /** The adapter's tile, with or without a proxy. */
    int KgetViewObjectID() override;

    /** "Kelvan", with or without a proxy. */
    juce::String KgetVendorName() override;

    /** Hands the edited adapter identity (null allowed) to the proxy as remote command 22 on a
        pooled thread; true when it started, false without a KVarlinkDeviceProxy. */
    bool KrequestVarlinkCommand (KVarlinkDeviceID* editedIdentity);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KVarlinkPhysicalDevice)
};
