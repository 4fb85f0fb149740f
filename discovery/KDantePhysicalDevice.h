#pragma once

#include "discovery/KPhysicalDevice.h"

/** A Dante device that stands on its own on the network (not the Dante interface of a known
    processor): its own proxy is the Dante proxy, so the base's Dante answers read it. It has
    its own tile, size, maker's name and the picture of its Dante maker. */
class KDantePhysicalDevice : public KPhysicalDevice
{
public:
    static constexpr int kDanteDeviceWidth = 250;
    static constexpr int kDanteDeviceHeight = 120;

    /** The Dante network-view tile. */
    static constexpr int kDanteViewObjectID = 410007;

    explicit KDantePhysicalDevice (KDeviceProxy* proxy);

    int KgetViewObjectID() override;

    /** DANTE_VENDOR_NAME of the Dante record; "Unknown" when the proxy is no Dante proxy,
        empty when its record is no Dante record. */
    juce::String KgetVendorName() override;

    /** The picture of the Dante maker when the record names a known one, else the proxy's
        picture (the shared default without a proxy). */
    juce::String KgetImageName() override;

    /** Both are the Dante product version. */
    juce::String KgetDeviceVersion() override;
    juce::String KgetVersionDescription() override;

    /** The picture of the Dante maker whose 8-byte manufacturer ID lies in memory as these
        two words (first four bytes, then the next four), from the table of Dante makers; the
        empty text when no maker has that ID. */
    static juce::String KgetManufacturerImageName (juce::uint32 firstWord, juce::uint32 secondWord);

    /** The picture of the Dante maker of a DANTE_MANUFACTURER_ID value (its first character
        in the lowest byte when packed low); empty for 0 or an unknown maker. */
    static juce::String KgetManufacturerImageName (juce::uint64 manufacturerID);

protected:
    const char* kgetDanteLogName() const override { return "KDanteDevice"; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDantePhysicalDevice)
};
