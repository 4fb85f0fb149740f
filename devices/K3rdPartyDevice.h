#pragma once

#include "devices/KPembraBaseDevice.h"

/** A piece of equipment of another maker placed in a project: a card-based device in every
    respect but its element, THIRD_PARTY_DEVICE. A new one is 250 by 120. Message thread. */
class K3rdPartyDevice : public KPembraBaseDevice
{
public:
    explicit K3rdPartyDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~K3rdPartyDevice() override;

    /** The THIRD_PARTY_DEVICE element around what the card part writes; false at the first
        failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (K3rdPartyDevice)
};
