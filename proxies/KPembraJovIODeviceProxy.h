#pragma once

#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraDefaultDesign.h"

/** The proxy of the wall-panel I/O units ("JOV-IO-XLR", "JOV-IO-USB", "JOV-IO-BT") and the
    network amplifier ("RELVA-AMP") of the Pembra family. Each model runs one fixed design:
    the proxy keeps it (built from the program's resources) and loads it into a unit that
    reports none, marks in the record (flag bit 0x80) whether the unit runs another, pushes
    only a netlist with a project, reads and sets the Bluetooth, USB and amplifier settings
    of the models that have them, and upgrades firmware over the network and, for recovery,
    through the USB-serial boot console.

    Commands handled here besides the processor proxy's: 41 reads the Bluetooth, 42 the USB
    and 44 the amplifier settings into the record ("e").

    Threads: as the processor proxy's; the setters run on the caller's thread and block
    until the unit answered. */
class KPembraJovIODeviceProxy : public KPembraDSPDeviceProxy
{
public:
    static constexpr int kReadBluetoothCommand = 41;
    static constexpr int kReadUSBCommand = 42;
    static constexpr int kReadAmpCommand = 44;

    explicit KPembraJovIODeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context = {});
    ~KPembraJovIODeviceProxy() override;

    bool KperformRemoteCommand (int code, const juce::Array<juce::var>& values) override;

    /** The processor proxy's, then the model's flags and default design by the record's
        model name (exactly); another name is logged and leaves both empty. */
    void KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse) override;

    /** Configuration, device files, the model's settings, the netlist when its hash differs
        (or forced), the default-design mark, and the default design for an empty unit. */
    bool kcheckDSPDeviceOnlineAction (bool forceRead, bool readCurrentValues, bool updateCache) override;

    /** Sends the netlist only (the schematic as hash and size), unless the unit already runs
        it (without force); then name, run and current values. */
    bool kloadDeviceNetlistPresetSchematic (KDSPKelvanNetlist* netlistToLoad, KDSPKelvanPreset* presetToLoad,
                                            KDSPKelvanSchematic* schematicToLoad, KDSPKelvan3rdPartyControlConfig* configToLoad,
                                            bool withTapviewConfig, const juce::String& deviceName, const juce::String& projectText,
                                            bool force) override;

    /** A package (kind 4): CPU package always, main-board and front-panel images when their
        versions differ from the unit's, each read back; then the upgrade type 1, 2, 4 or 6.
        The loading flag stays set after success. Other kinds: false, nothing logged. */
    bool kloadDeviceFirmware (const KKelvanFirmware* firmware) override;

    /** A recovery image of type 10 to 13, marked with its model code, through the boot
        console. */
    bool kloadDeviceUSBFirmware (const KKelvanFirmware* firmware) override;

    /** Loads the model's default netlist into the unit (the schematic as hash and size). */
    bool kreloadDefaultNetlistSchematic();

    /** The settings of the unit into the record ("e"); false, nothing stored, on failure. */
    bool kreadBluetoothInfo();
    bool kreadUSBInfo();
    bool kreadAmpInfo();

    //==============================================================================
    // Setting commands. The amplifier setters store the value in the record before they
    // send (it stays on a failed send) and need a Pembra record; the USB and Bluetooth
    // setters leave the record to the next read.

    bool KsetAmpStartTest (int value);
    bool KsetAmpTestVolume (int value);
    bool KsetAmpTestTone (int value);
    bool KsetAmpChannel4Test (int value);
    bool KsetAmpChannel3Test (int value);
    bool KsetAmpChannel2Test (int value);
    bool KsetAmpChannel1Test (int value);
    bool KsetAmpChannel4Name (const juce::String& name);
    bool KsetAmpChannel3Name (const juce::String& name);
    bool KsetAmpChannel2Name (const juce::String& name);
    bool KsetAmpChannel1Name (const juce::String& name);
    bool KsetAmpMicName (const juce::String& name);

    bool KapplyUSBConfig();
    bool KsetUSBID (int id);
    bool KsetUSBName (const juce::String& name);
    bool KsetUSBEnable (bool enable);

    bool KapplyBluetoothConfig();
    bool KdisconnectBluetooth();
    bool KclearBluetoothPairing();
    bool KsetBluetoothPinCode (const juce::String& pinCode);
    bool KsetBluetoothPIN (bool required);
    bool KsetBluetoothProfile (int profile);
    bool KsetBluetoothLED (bool on);
    bool KsetBluetoothConnectionMode (int mode);
    bool KsetBluetoothPairing (bool on);
    bool KsetBluetoothBroadcastName (const juce::String& name);
    bool KsetBluetoothEnable (bool enable);

    /** The record's blocks; nothing is written without a Pembra record. */
    void KgetAmpInfo (std::array<juce::String, 5>& names, std::array<juce::uint32, 12>& values) const;
    void KgetUSBInfo (bool& enabled, juce::String& name, juce::uint32& id) const;
    void KgetBluetoothInfo (bool& enabled, juce::String& broadcastName, bool& pairing, bool& led, juce::uint32& connectionMode,
                            juce::uint32& supportedProfile, bool& pinRequired, juce::String& pinCode) const;

    //==============================================================================
    bool KhasBluetooth() const noexcept { return hasBluetooth; }
    bool KhasUSB() const noexcept { return hasUSB; }
    bool KisAmplifier() const noexcept { return isAmplifier; }
    const KPembraDefaultDesign& KgetDefaultDesign() const noexcept { return defaultDesign; }

private:
    /** The online check; with waitLimitMs above 0 a running check is waited for and one that
        cannot start fails (the load's verification must read the unit). */
    bool kperformOnlineCheck (bool forceRead, bool readCurrentValues, bool updateCache, int waitLimitMs);

    /** An amplifier setter: the value into the record, then one command. */
    bool ksetAmpValue (int index, int value, const char* target);
    bool ksetAmpName (int index, const juce::String& name, const char* target);

    KPembraDefaultDesign defaultDesign;
    bool hasBluetooth = false;
    bool hasUSB = false;
    bool isAmplifier = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraJovIODeviceProxy)
};
