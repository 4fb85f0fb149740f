/*
 * Presents an IP-to-serial adapter as a discovered device of fixed size, tile and vendor, and
 * forwards edited identities to its proxy.
 */
#include "discovery/KVarlinkPhysicalDevice.h"

#include "discovery/KVarlinkDeviceID.h"
#include "proxies/KVarlinkDeviceProxy.h"

KVarlinkPhysicalDevice::KVarlinkPhysicalDevice (KDeviceProxy* deviceProxy)
    : KPhysicalDevice (deviceProxy)
{
    KsetComponentSizeAndPosition (0, 0, kVarlinkDeviceWidth, kVarlinkDeviceHeight);
}

int KVarlinkPhysicalDevice::KgetViewObjectID()
{
    return kVarlinkViewObjectID;
}

juce::String KVarlinkPhysicalDevice::KgetVendorName()
{
    return "Kelvan";
}

bool KVarlinkPhysicalDevice::KrequestVarlinkCommand (KVarlinkDeviceID* editedIdentity)
{
    auto* adapter = dynamic_cast<KVarlinkDeviceProxy*> (KgetProxy());
    // A missing proxy and one of another class both come out of the cast as null, and && then
    // gives false.
    return adapter != nullptr
        && adapter->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KVarlinkDeviceProxy::kWriteConfigurationCommand,
                                           { juce::var (editedIdentity) });
}
