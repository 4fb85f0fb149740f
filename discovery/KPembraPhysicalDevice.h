#pragma once

#include "discovery/KCalvoriaPhysicalDevice.h"

class KDSPKelvan3rdPartyControlConfig;
class KDSPKelvanNetlist;
class KDSPKelvanPreset;
class KDSPKelvanSchematic;

/** A discovered DSP processor of the Pembra family, the device a KPembraDSPDevice of a
    project maps to. Its proxy, when it has the family's, is a KPembraDSPDeviceProxy. */
class KPembraDSPPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

    /** Queues the load of a compiled design on the proxy: remote command 14 when force is
        set, else 13, in mode 0 with the seven values netlist, schematic image, preset,
        3rd-party configuration, the has-Tapview flag, device name and project file path
        (each image value holds its own reference, so the images outlive the caller's).
        When the proxy accepts, the device goes offline (KsetStateOffline) and the answer is
        true; false without the family's proxy, without an image, or when the proxy
        refuses. */
    bool KloadCompiledImages (KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                              KDSPKelvan3rdPartyControlConfig* thirdParty, bool hasTapviewDevices, const juce::String& deviceName,
                              const juce::String& projectFilePath, bool force);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPPhysicalDevice)
};
