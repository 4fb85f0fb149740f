/*
 * Presents a standalone Dante device as a tile of fixed size, with texts and a picture drawn from
 * its proxy. Vendor name and picture are fetched from the proxy's Dante record at each call and
 * not stored here. The picture is looked up by manufacturer ID in a table, with the base class's
 * picture as the fallback.
 */
#include "discovery/KDantePhysicalDevice.h"

#include "devices/KDeviceTables.h"
#include "discovery/KDanteDeviceID.h"
#include "proxies/KDanteDeviceProxy.h"

#include <cstring>

KDantePhysicalDevice::KDantePhysicalDevice (KDeviceProxy* deviceProxy)
    : KPhysicalDevice (deviceProxy)
{
    KsetComponentSizeAndPosition (0, 0, kDanteDeviceWidth, kDanteDeviceHeight);
}

int KDantePhysicalDevice::KgetViewObjectID()
{
    return kDanteViewObjectID;
}

juce::String KDantePhysicalDevice::KgetVendorName()
{
    auto* dante = dynamic_cast<KDanteDeviceProxy*> (KgetProxy());
    // A missing proxy ends here too, since dynamic_cast of a null pointer gives null.
    if (dante == nullptr)
        return "Unknown";

    const auto* record = dynamic_cast<const KDanteDeviceID*> (dante->KgetDeviceIDRecord());
    return record != nullptr ? record->KgetVendorName() : juce::String();
}

juce::String KDantePhysicalDevice::KgetImageName()
{
    auto* dante = dynamic_cast<KDanteDeviceProxy*> (KgetProxy());
    const auto* record = dante != nullptr ? dynamic_cast<const KDanteDeviceID*> (dante->KgetDeviceIDRecord()) : nullptr;
    // An ID of 0 names no maker, so the table is not searched for it.
    if (record != nullptr && record->KgetManufacturerID() != 0)
    {
        const auto image = KgetManufacturerImageName (record->KgetManufacturerID());
        // An empty text means the table doesn't know the maker; the base picture is then used.
        if (image.isNotEmpty())
            return image;
    }

    return KPhysicalDevice::KgetImageName();
}

juce::String KDantePhysicalDevice::KgetManufacturerImageName (juce::uint32 firstWord, juce::uint32 secondWord)
{
    // The words are compared as they lie in memory, so the bytes keep their stored order.
    juce::uint8 id[KDeviceTables::kDanteManufacturerIDSize] = {};
    // The two words fill bytes 0..3 and 4..7, so the ID size must be at least 8.
    std::memcpy (id, &firstWord, sizeof (firstWord));
    std::memcpy (id + sizeof (firstWord), &secondWord, sizeof (secondWord));
    return KDeviceTables::KgetDanteMakerImageName (id);
}

juce::String KDantePhysicalDevice::KgetManufacturerImageName (juce::uint64 manufacturerID)
{
    // The lowest byte first, whatever the machine's byte order.
    juce::uint8 id[KDeviceTables::kDanteManufacturerIDSize] = {};
    // Shifting makes the order independent of the machine: 0x0201 gives the bytes 1, 2 and then
    // zeros.
    for (int i = 0; i < KDeviceTables::kDanteManufacturerIDSize; ++i)
        id[i] = (juce::uint8) (manufacturerID >> (8 * i));
    return KDeviceTables::KgetDanteMakerImageName (id);
}

juce::String KDantePhysicalDevice::KgetDeviceVersion()
{
    return KgetDanteProductVersion();
}

juce::String KDantePhysicalDevice::KgetVersionDescription()
{
    return KgetDanteProductVersion();
}
