#pragma once

#include "proxies/KDeviceProxy.h"

/** The proxy of a Calvoria DSP processor. Its remote commands 13 and 14 load a compiled
    design (netlist, schematic, preset table, 3rd-party control configuration and the device
    name) into the processor, 21 recalls a preset; the loading routine and its hash checks
    come with the family's proxy manager. */
class KCalvoriaDSPDeviceProxy : public KDeviceProxy
{
public:
    using KDeviceProxy::KDeviceProxy;

    /** Remote command codes of this proxy. */
    static constexpr int kLoadDesignCommand = 13;
    static constexpr int kLoadDesignWithFlagCommand = 14;
    static constexpr int kRecallPresetCommand = 21;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDSPDeviceProxy)
};
