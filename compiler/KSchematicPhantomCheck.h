#pragma once

#include <juce_core/juce_core.h>

class KCompilableComponent;

/** The phantom power a design switches on against what the device can feed. Message thread;
    warns through the dialog seam. */
namespace KSchematicPhantomCheck
{
    /** Inputs switched to phantom power: for each phantom switch of the CPU component's
        definition (a LIMIT parameter), at position p of the definition's parameter list, the
        current values of parameter byte p that are 1. 0 without component, definition or
        values. */
    int KgetPhantomPowerCount (KCompilableComponent* cpu);

    /** The phantom figure in percent of the device's maximum phantom channels; -1 when the
        device has none. Above 100 the warning names the device and the current the device
        can feed (12.5 mA per channel) and the result becomes 1 (a warning: the compile goes
        on). */
    double KcheckPhantomPower (int count, juce::uint16 maxPhantomChannels, const juce::String& deviceName, int& result);
}
