#pragma once

#include "discovery/KDeviceID.h"

/** Identity record of a device of the Pembra family. So far it holds what the compile of a
    processor compares with its own images: the hashes of the netlist, the schematic file
    and the touch-panel configuration (TapviewConfig.xml) the device holds, and its sampling
    rate (the processor's schematic setting), and whether its scheduler and controller
    run with which configuration. Preset hashes are the base's. The reply
    parsing, the element DEVICE_PEMBRA and the rest of the family's fields come with the
    device service. Same ownership and thread rules as KDeviceID. */
class KPembraDeviceID : public KDeviceID
{
public:
    KPembraDeviceID();
    ~KPembraDeviceID() override;

    void KsetNetlistHash (const juce::String& hash) { netlistHash = hash; }
    void KsetSchematicHash (const juce::String& hash) { schematicHash = hash; }
    void KsetTouchPanelConfigHash (const juce::String& hash) { touchPanelConfigHash = hash; }
    void KsetSamplingRate (juce::int32 rate) noexcept { samplingRate = rate; }

    /** Whether the device's scheduler and controller run, and the hashes of the scheduler
        configuration and the control schematic they run. */
    void KsetScheduler (bool on, const juce::String& hash) { scheduler = on; schedulerHash = hash; }
    void KsetController (bool on, const juce::String& hash) { controller = on; controllerHash = hash; }

    const juce::String& KgetNetlistHash() const noexcept { return netlistHash; }
    const juce::String& KgetSchematicHash() const noexcept { return schematicHash; }
    const juce::String& KgetTouchPanelConfigHash() const noexcept { return touchPanelConfigHash; }
    juce::int32 KgetSamplingRate() const noexcept { return samplingRate; }
    bool KisScheduler() const noexcept { return scheduler; }
    bool KisController() const noexcept { return controller; }
    const juce::String& KgetSchedulerHash() const noexcept { return schedulerHash; }
    const juce::String& KgetControllerHash() const noexcept { return controllerHash; }

private:
    juce::String netlistHash;
    juce::String schematicHash;
    juce::String touchPanelConfigHash;
    juce::int32 samplingRate = 0;
    bool scheduler = false;
    bool controller = false;
    juce::String schedulerHash;
    juce::String controllerHash;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceID)
};
