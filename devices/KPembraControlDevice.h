#pragma once

#include "devices/KPembraBaseDevice.h"

/** The control part of a processor of the first family: a card-based device whose children
    are its control pages (PEMBRA_PANEL). Element PEMBRA_CONTROL_DEVICE. A processor keeps
    one embedded and points its pages' control-logic parameters at itself. Message thread. */
class KPembraControlDevice : public KPembraBaseDevice
{
public:
    explicit KPembraControlDevice (KPhysicalDevice* physicalDevice = nullptr);
    ~KPembraControlDevice() override;

    /** The card device's clone; a target of another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The PEMBRA_CONTROL_DEVICE element around what the card part writes (attributes,
        points, pages); false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** Reads the device from the PEMBRA_CONTROL_DEVICE child of the root of the file (as a
        processor's design export writes it). False without that element; false, logged,
        when the file does not exist or is a folder or does not parse. */
    bool KloadPembraControlDeviceXML (const juce::String& path);

    /** Every control-logic parameter (vendor identifier with DSP type 1) of every page's
        vendor-parameter controls takes the device permanent ID and the 64-bit device ID. */
    void KsetPageParametersDevice (juce::uint16 permID, juce::uint64 physicalID);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraControlDevice)
};
