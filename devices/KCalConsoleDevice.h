#pragma once

#include "devices/KCalvoriaDevice.h"

/** A console of the second family placed in a project. So far its element,
    CALCONSOLE_DEVICE, and its one question: it is a DSP device when its definition's
    COMPILE_TYPE is 1. Message thread. */
class KCalConsoleDevice : public KCalvoriaDevice
{
public:
    explicit KCalConsoleDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KCalConsoleDevice() override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;
    bool KisDSPDevice() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalConsoleDevice)
};
