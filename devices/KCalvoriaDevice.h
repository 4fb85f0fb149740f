#pragma once

#include "devices/KPembraBaseDevice.h"

/** The card-based device level of the second family: the panel devices, the site master and
    the family's DSP device derive from it (and, through KPembraDevice, the first family's DSP
    devices). It gives the level its class identity, the size 250 by 120 and the family's
    manufacturer answer; it adds no fields. Never made on its own. Message thread. */
class KCalvoriaDevice : public KPembraBaseDevice
{
public:
    explicit KCalvoriaDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KCalvoriaDevice() override;

    /** The definition's MANUFACTURER, or "Kelvan" when the definition is of another kind. */
    const juce::String& KgetManufacturer() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDevice)
};
