#pragma once

#include <juce_core/juce_core.h>

class KComponent;

/** What a project device asks of its DSP schematic child without knowing the schematic's
    class: the schematic container implements it. Message thread. */
class KDeviceSchematicAccess
{
public:
    virtual ~KDeviceSchematicAccess() = default;

    /** The schematic's sampling-rate code (SAMPLING_RATE). */
    virtual juce::int32 KgetDeviceSchematicSetting() const = 0;
    virtual void KsetDeviceSchematicSetting (juce::int32 setting) = 0;

    /** The schematic's CPU, system and hardware components (null where it has none). */
    virtual void KgetDeviceSchematicComponents (KComponent*& cpu, KComponent*& system, KComponent*& hardware) = 0;
};
