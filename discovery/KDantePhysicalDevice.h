#pragma once

#include "discovery/KPhysicalDevice.h"

/** A discovered Dante device: Dante-capable by its kind. Its Dante answers, maker picture and
    Dante requests come with the Dante discovered device. */
class KDantePhysicalDevice : public KPhysicalDevice
{
public:
    using KPhysicalDevice::KPhysicalDevice;

    /** The picture of the Dante maker whose 8-byte manufacturer ID lies in memory as these
        two words (first four bytes, then the next four), from the table of Dante makers; the
        empty text when no maker has that ID. */
    static juce::String KgetManufacturerImageName (juce::uint32 firstWord, juce::uint32 secondWord);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDantePhysicalDevice)
};
