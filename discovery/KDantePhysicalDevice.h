#pragma once

#include "discovery/KPhysicalDevice.h"

/** A discovered Dante device: Dante-capable by its kind. Its Dante answers, maker picture and
    Dante requests come with the Dante discovered device. */
class KDantePhysicalDevice : public KPhysicalDevice
{
public:
    using KPhysicalDevice::KPhysicalDevice;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDantePhysicalDevice)
};
