#pragma once

#include "devices/KCalvoriaDevice.h"

/** The first family's level of the card-based devices, base of its DSP devices: its own
    class identity over KCalvoriaDevice, nothing more. Never made on its own. Message thread. */
class KPembraDevice : public KCalvoriaDevice
{
public:
    explicit KPembraDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KPembraDevice() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDevice)
};
