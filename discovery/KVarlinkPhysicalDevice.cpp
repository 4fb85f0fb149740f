#include "discovery/KVarlinkPhysicalDevice.h"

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
