#pragma once

#include "discovery/KCalvoriaPhysicalDevice.h"

class KDSPKelvan3rdPartyControlConfig;
class KDSPKelvanNetlist;
class KDSPKelvanPreset;
class KDSPKelvanSchematic;

/** The base of the Pembra family's discovered devices. Its proxies are KPembraDeviceProxy or
    derived; what it changes against the Calvoria base is the firmware work (Pembra images,
    network recovery, boot-console recovery) and the query of a device reached remotely. */
class KPembraPhysicalDevice : public KCalvoriaPhysicalDevice
{
public:
    using KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice;

    /** Remote command 39 when the proxy reports the device as reached remotely; true then,
        also when no processor could be had. False otherwise, nothing run. */
    bool KrequestRemoteDeviceQuery() override;

    /** A Pembra image (kind 4 tested against the device's boot ID) or another kind loaded as
        is, sent with command 23. Needs an online proxy of the family (else message 210); a
        refused file names its reason. */
    bool KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message) override;

    /** Network recovery of kind 4 (Pembra) or 5 (Hollin): the file must carry the device's
        boot ID (else message 301); a file that cannot be read or prepared gives 214. */
    bool KloadRecoveryFirmware (int kind, const juce::File& file, juce::String& message) override;

    /** A recovery image of the type for the USB-serial boot console (command 24). Except for
        the I/O-unit and panel types, the file must carry the device's boot ID (else message
        213 with "expected->found"). The online flag is not tested. */
    bool KloadDeviceUSBFirmware (int type, const juce::String& name, const juce::File& file, juce::String& message) override;

    // --- accessors of the family (0 or false without a proxy of the family) ---

    int KgetMaxIOCards() const;
    bool KisDanteOptionAvailable() const;
    juce::int32 KgetDanteCard() const;

    /** The card model in slot index + 1 (index 0 to 23); 0 for any other index. */
    juce::int32 KgetSlotCard (int index) const;

    /** Tells the device that the next firmware run is of upgrade type 8 ("SetStr" of
        "/Dev/FirmwareRun" to "8"), without waiting for a reply; the service's answer. */
    bool KsetFirmwareUpgradeType();

protected:
    /** The Pembra form of the firmware load, which the wall controllers share. */
    bool kloadPembraFirmware (int kind, const juce::File& file, juce::String& message);

    /** The package form of the wall-panel I/O devices, on a proxy of the class they need: a
        kind-4 package only; any other file is refused with the reason the package reader
        found (298 when it found none), since there would be nothing to send. */
    bool kloadFirmwarePackage (bool hasProxyOfClass, int kind, int upgradeType, const juce::File& file, juce::String& message);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraPhysicalDevice)
};

/** A discovered DSP processor of the Pembra family, the device a KPembraDSPDevice of a
    project maps to. Its proxy, when it has the family's, is a KPembraDSPDeviceProxy. */
class KPembraDSPPhysicalDevice : public KPembraPhysicalDevice
{
public:
    using KPembraPhysicalDevice::KPembraPhysicalDevice;

    int KgetViewObjectID() override;

    /** Only kind 4 (another: message 327). By upgrade type: 2 a package or a single image,
        1 a single image (each tested against the device's boot ID), 0 and 3 a component image
        (refused, with messages 441 to 443, while the device's firmware or main board is too
        old for it), 7 a raw image; any other type loads nothing. A load that fails drops the
        image and answers false with its message: the reader's, else 298 (no firmware image),
        395 (the file cannot be read) or, for a package that cannot be loaded whole, 214.
        Then command 23. */
    bool KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message) override;

    /** Queues the load of a compiled design on the proxy: remote command 14 when force is
        set, else 13, in mode 0 with the seven values netlist, schematic image, preset,
        3rd-party configuration, the has-Tapview flag, device name and project file path
        (each image value holds its own reference, so the images outlive the caller's).
        When the proxy accepts, the device goes offline (KsetStateOffline) and the answer is
        true; false without the family's proxy, without an image, or when the proxy
        refuses. */
    bool KloadProjectToDevice (KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                               KDSPKelvan3rdPartyControlConfig* thirdParty, bool hasTapviewDevices, const juce::String& deviceName,
                               const juce::String& projectFilePath, bool force);

    /** Writes the schematic the processor holds, with its device ID and the records of every
        preset slot (0 to 199) that holds data, without card modules, as a schematic file at
        the path. Needs a KPembraDSPDeviceProxy that has read the schematic; each failure is
        logged. True when the file was written. */
    bool KexportDeviceSchamaticAndPresetToFile (const juce::String& path);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDSPPhysicalDevice)
};

/** A discovered wall-panel I/O unit: a processor that also reports USB and amplifier
    information and takes firmware packages. */
class KPembraJovIOPhysicalDevice : public KPembraDSPPhysicalDevice
{
public:
    using KPembraDSPPhysicalDevice::KPembraDSPPhysicalDevice;

    int KgetViewObjectID() override;

    /** The package form, on a KPembraJovIODeviceProxy. */
    bool KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message) override;

    /** Remote commands 42 and 44; false without a KPembraJovIODeviceProxy. */
    bool KrequestUSBInfo();
    bool KrequestAmpInfo();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraJovIOPhysicalDevice)
};

/** A discovered Gallenta processor: the common discovered device with its own tile. */
class KGallentaDSPPhysicalDevice : public KPhysicalDevice
{
public:
    using KPhysicalDevice::KPhysicalDevice;

    int KgetViewObjectID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGallentaDSPPhysicalDevice)
};
