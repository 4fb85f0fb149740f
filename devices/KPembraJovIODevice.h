#pragma once

#include "devices/KPembraDSPDevice.h"

/** A Jov I/O unit of the first family: an I/O unit with its own DSP, placed, compiled, pushed
    and saved as a KPembraDSPDevice (element PEMBRA_DSP_DEVICE). Only its default schematic
    differs. Message thread. */
class KPembraJovIODevice : public KPembraDSPDevice
{
public:
    using KPembraDSPDevice::KPembraDSPDevice;
    ~KPembraJovIODevice() override;

    /** The model's compiled-in schematic (CHILD), added as the device's child with the
        device's limits; without a Dante option in the model, the model's Dante card of the
        schematic's rate (the first for another rate) as its module in the Dante slot, with
        the device's Dante point count kept within the card's range and stored back (no
        module for a fixed design). Nothing else: no network-control, network-logic or
        preset-trigger module. Null, logged, without the model's definition, CHILD or a
        readable document. */
    KBaseObject* KcreateDefaultChild() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraJovIODevice)
};
