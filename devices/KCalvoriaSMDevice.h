#pragma once

#include "devices/KCalvoriaDevice.h"

/** The second family's site master placed in a project. So far its class identity and its
    element, CALVORIA_SITE_MASTER_DEVICE: a project holding one runs no scheduler on its
    Pembra DSP devices. Message thread. */
class KCalvoriaSMDevice : public KCalvoriaDevice
{
public:
    explicit KCalvoriaSMDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KCalvoriaSMDevice() override;

    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaSMDevice)
};
