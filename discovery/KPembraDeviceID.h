#pragma once

#include "discovery/KDeviceID.h"
#include "discovery/KLocalPassword.h"

/** Identity record of a device of the Pembra family (processors, wall-panel I/O units, touch
    panels and wall controllers, the devices of the text protocol). Adds to KDeviceID how to
    reach the device (command and update ports), who it is (serial number, main-board
    version, passwords, sampling rate, option, recovery mode), its hardware (24 card slots, a
    Dante card with two interfaces, DNS, time zone, NTP), what the console loaded into it
    (netlist and schematic size and hash, scheduler and controller with their hashes, project
    and touch-panel configuration hashes) and live readings fetched on demand (resource usage,
    Bluetooth, USB, amplifier). Element DEVICE_PEMBRA.

    The card and Dante card fields hold object IDs that the proxy side derives from the card
    types the device reports; the record never derives them. A slot is written to the file
    only while its card field is not 0. The live groups are never written or compared; the
    device clock text is the console's alone: never written, read, compared or copied.

    Same ownership and thread rules as KDeviceID. */
class KPembraDeviceID : public KDeviceID
{
public:
    /** Card slots 1 .. kNumCardSlots; slot n is index n - 1. */
    static constexpr int kNumCardSlots = 24;

    /** Resource usage in this order: DMDA used of DSP 1 and 2, PMDA used of DSP 1 and 2,
        external memory used of DSP 1 and 2, temperature, DSP write errors. */
    static constexpr int kNumResourceValues = 8;
    using KResourceUsage = std::array<juce::uint32, kNumResourceValues>;

    /** The Bluetooth settings, in the order the device lists them. */
    struct KBluetoothInfo
    {
        bool enabled = false;
        juce::String broadcastName;
        bool pairing = false;
        bool led = false;
        juce::uint32 connectionMode = 0;
        juce::uint32 supportedProfile = 0;
        bool pinRequired = false;
        juce::String pinCode;
    };

    /** The USB settings. */
    struct KUSBInfo
    {
        bool enabled = false;
        juce::String name;
        juce::uint32 id = 0;
    };

    /** The built-in amplifier: microphone and channel 1 to 4 names; input status, output 1
        to 4 status, channel 1 to 4 test, test tone, test volume, start test. */
    struct KAmplifierInfo
    {
        std::array<juce::String, 5> names;
        std::array<juce::uint32, 12> values {};
    };

    KPembraDeviceID();
    ~KPembraDeviceID() override;

    /** Base attributes, then this family's; missing ones take their reading default (0,
        false, 0.0.0.0, empty), numbers that do not fit their field their default with a log
        line. An empty or missing option text leaves its flag alone; LAST_RECALLED_PRESET,
        UNINIT and the live groups are not read. Always true. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The element DEVICE_PEMBRA, in the shape of KDeviceID::KsaveXML. */
    bool KsaveXML (juce::OutputStream& stream) override;

    /** Base attributes, then this family's in a fixed order: LOCAL_PASS in its stored form,
        no PASSWORD0, the live groups never. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) override;

    /** False for a record of another class; otherwise the base comparison and the reported
        fields (not the local password, last recalled preset, uninitialised byte, netlist and
        schematic sizes and hashes, scheduler and controller, the four content hashes, the
        live groups). */
    bool KisEqual (const KDeviceID& other) const override;

    /** The base copy; then, for a source of this class, the reported fields and the live
        groups (not the DSP write errors); with keepLocal false also the local password,
        netlist and schematic, scheduler and controller and the content hashes. Never the last
        recalled preset, uninitialised byte, upgrading flag or device clock text. With
        keepLocal true a port the source holds as 0 (not named) stays as this record holds it. */
    void KcopyFrom (const KDeviceID& source, bool keepLocal) override;

    // --- passwords ---

    /** The password the console keeps for the device, as the user entered it this run. */
    void KsetLocalPassword (const juce::String& password) { const juce::ScopedLock sl (krecordLock()); localPassword.KsetClearText (password); }
    juce::String KgetLocalPassword() const { const juce::ScopedLock sl (krecordLock()); return localPassword.KgetClearText(); }
    juce::String KgetLocalPasswordForm() const { const juce::ScopedLock sl (krecordLock()); return localPassword.KgetStoredForm(); }

    /** True when the device has no password or the local password is the device's. */
    bool KisLocalPasswordValid() const;

    /** The password the device reports (PASSWORD0), stored as given. */
    void KsetPassword (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); devicePassword = text; }
    juce::String KgetPassword() const { const juce::ScopedLock sl (krecordLock()); return devicePassword; }

    // --- identity ---

    void KsetSerialNumber (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); serialNumber = text; }
    juce::String KgetSerialNumber() const { const juce::ScopedLock sl (krecordLock()); return serialNumber; }

    /** The main-board version. */
    void KsetInfoText (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); mainVersion = text; }
    juce::String KgetInfoText() const { const juce::ScopedLock sl (krecordLock()); return mainVersion; }

    /** The main-board version up to its first "-" (the whole text when there is none). */
    juce::String KgetMainVersionBase() const;

    /** The card version of slot index + 1; indexes outside 0..23 are ignored. */
    void KsetInfoTextAt (unsigned int index, const juce::String& text);
    juce::String KgetInfoTextAt (int index) const;

    /** Sets the option-installed flag from an option text: empty leaves it, otherwise it is
        set exactly when the first character is "1". */
    void KsetFlagFromText (const juce::String& text);

    /** The same for the option-enabled flag. */
    void KsetEnabledFlagFromText (const juce::String& text);

    /** "1" when the option is installed, else "0". */
    juce::String KgetFlagText() const { const juce::ScopedLock sl (krecordLock()); return optionInstalled ? "1" : "0"; }

    bool KisOptionInstalled() const { const juce::ScopedLock sl (krecordLock()); return optionInstalled; }
    bool KisOptionEnabled() const { const juce::ScopedLock sl (krecordLock()); return optionEnabled; }

    void KsetControlPort (juce::uint32 port) { const juce::ScopedLock sl (krecordLock()); controlPort = port; }
    void KsetUpdatePort (juce::uint32 port) { const juce::ScopedLock sl (krecordLock()); updatePort = port; }
    juce::uint32 KgetControlPort() const { const juce::ScopedLock sl (krecordLock()); return controlPort; }
    juce::uint32 KgetUpdatePort() const { const juce::ScopedLock sl (krecordLock()); return updatePort; }

    void KsetSamplingRate (juce::int32 rate) { const juce::ScopedLock sl (krecordLock()); samplingRate = rate; }
    juce::int32 KgetSamplingRate() const { const juce::ScopedLock sl (krecordLock()); return samplingRate; }

    void KsetRecoveryMode (bool on) { const juce::ScopedLock sl (krecordLock()); recoveryMode = on; }
    bool KisRecoveryMode() const { const juce::ScopedLock sl (krecordLock()); return recoveryMode; }

    void KsetLastRecalledPreset (juce::uint8 preset) { const juce::ScopedLock sl (krecordLock()); lastRecalledPreset = preset; }
    juce::uint8 KgetLastRecalledPreset() const { const juce::ScopedLock sl (krecordLock()); return lastRecalledPreset; }
    void KsetUninit (juce::uint8 value) { const juce::ScopedLock sl (krecordLock()); uninitialised = value; }
    juce::uint8 KgetUninit() const { const juce::ScopedLock sl (krecordLock()); return uninitialised; }

    // --- cards: slot setters take an index 0..23 and ignore any other ---

    void KsetCardDante (juce::int32 objectID) { const juce::ScopedLock sl (krecordLock()); cardDante = objectID; }
    juce::int32 KgetCardDante() const { const juce::ScopedLock sl (krecordLock()); return cardDante; }
    void KsetCardDanteType (juce::int32 type) { const juce::ScopedLock sl (krecordLock()); cardDanteType = type; }
    juce::int32 KgetCardDanteType() const { const juce::ScopedLock sl (krecordLock()); return cardDanteType; }

    void KsetCard (int index, juce::int32 objectID);
    juce::int32 KgetCard (int index) const;
    void KsetCardType (int index, juce::int32 type);
    juce::int32 KgetCardType (int index) const;

    // --- network ---

    void KsetDanteMac1 (const KMACBytes& mac) { const juce::ScopedLock sl (krecordLock()); danteMAC1 = mac; }
    void KsetDanteIP1 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteIP1 = address; }
    void KsetDanteGateway1 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteGateway1 = address; }
    void KsetDanteSubnet1 (const KIPv4Bytes& mask) { const juce::ScopedLock sl (krecordLock()); danteSubnet1 = mask; }
    void KsetDanteDHCP1 (juce::uint8 on) { const juce::ScopedLock sl (krecordLock()); danteDHCP1 = on; }
    void KsetDanteMac2 (const KMACBytes& mac) { const juce::ScopedLock sl (krecordLock()); danteMAC2 = mac; }
    void KsetDanteIP2 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteIP2 = address; }
    void KsetDanteGateway2 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteGateway2 = address; }
    void KsetDanteSubnet2 (const KIPv4Bytes& mask) { const juce::ScopedLock sl (krecordLock()); danteSubnet2 = mask; }
    void KsetDanteDHCP2 (juce::uint8 on) { const juce::ScopedLock sl (krecordLock()); danteDHCP2 = on; }
    KMACBytes KgetDanteMac1() const { const juce::ScopedLock sl (krecordLock()); return danteMAC1; }
    KIPv4Bytes KgetDanteIP1() const { const juce::ScopedLock sl (krecordLock()); return danteIP1; }
    KIPv4Bytes KgetDanteGateway1() const { const juce::ScopedLock sl (krecordLock()); return danteGateway1; }
    KIPv4Bytes KgetDanteSubnet1() const { const juce::ScopedLock sl (krecordLock()); return danteSubnet1; }
    juce::uint8 KgetDanteDHCP1() const { const juce::ScopedLock sl (krecordLock()); return danteDHCP1; }
    KMACBytes KgetDanteMac2() const { const juce::ScopedLock sl (krecordLock()); return danteMAC2; }
    KIPv4Bytes KgetDanteIP2() const { const juce::ScopedLock sl (krecordLock()); return danteIP2; }
    KIPv4Bytes KgetDanteGateway2() const { const juce::ScopedLock sl (krecordLock()); return danteGateway2; }
    KIPv4Bytes KgetDanteSubnet2() const { const juce::ScopedLock sl (krecordLock()); return danteSubnet2; }
    juce::uint8 KgetDanteDHCP2() const { const juce::ScopedLock sl (krecordLock()); return danteDHCP2; }

    void KsetDNSIP (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); dnsServer = address; }
    KIPv4Bytes KgetDNSIP() const { const juce::ScopedLock sl (krecordLock()); return dnsServer; }
    void KsetNTPEnable (juce::uint8 on) { const juce::ScopedLock sl (krecordLock()); ntp = on != 0; }
    juce::uint8 KgetNTPEnable() const { const juce::ScopedLock sl (krecordLock()); return ntp ? 1 : 0; }
    void KsetTimeZone (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); timeZone = text; }
    juce::String KgetTimeZone() const { const juce::ScopedLock sl (krecordLock()); return timeZone; }

    // --- what the console loaded into the device ---

    void KsetNetlistSize (juce::uint32 size) { const juce::ScopedLock sl (krecordLock()); netlistSize = size; }
    void KsetNetlistHash (const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); netlistHash = hash; }
    void KsetSchematicSize (juce::uint32 size) { const juce::ScopedLock sl (krecordLock()); schematicSize = size; }
    void KsetSchematicHash (const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); schematicHash = hash; }
    juce::uint32 KgetNetlistSize() const { const juce::ScopedLock sl (krecordLock()); return netlistSize; }
    juce::String KgetNetlistHash() const { const juce::ScopedLock sl (krecordLock()); return netlistHash; }
    juce::uint32 KgetSchematicSize() const { const juce::ScopedLock sl (krecordLock()); return schematicSize; }
    juce::String KgetSchematicHash() const { const juce::ScopedLock sl (krecordLock()); return schematicHash; }

    /** Whether the device's scheduler and controller run, and the hashes of the scheduler
        configuration and the control schematic they run. */
    void KsetScheduler (bool on, const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); scheduler = on; schedulerHash = hash; }
    void KsetController (bool on, const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); controller = on; controllerHash = hash; }
    bool KisScheduler() const { const juce::ScopedLock sl (krecordLock()); return scheduler; }
    bool KisController() const { const juce::ScopedLock sl (krecordLock()); return controller; }
    juce::String KgetSchedulerHash() const { const juce::ScopedLock sl (krecordLock()); return schedulerHash; }
    juce::String KgetControllerHash() const { const juce::ScopedLock sl (krecordLock()); return controllerHash; }

    /** The hash of the project backup in the device. */
    void KsetProjectHash (const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); projectHash = hash; }
    juce::String KgetProjectHash() const { const juce::ScopedLock sl (krecordLock()); return projectHash; }

    /** The hash of the touch-panel configuration (TapviewConfig.xml) in the device. */
    void KsetTouchPanelConfigHash (const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); touchPanelConfigHash = hash; }
    juce::String KgetTouchPanelConfigHash() const { const juce::ScopedLock sl (krecordLock()); return touchPanelConfigHash; }

    // --- live readings, fetched on demand ---

    void KsetResourceUsage (const KResourceUsage& values) { const juce::ScopedLock sl (krecordLock()); resourceUsage = values; }
    KResourceUsage KgetResourceUsage() const { const juce::ScopedLock sl (krecordLock()); return resourceUsage; }
    void KsetBluetoothInfo (const KBluetoothInfo& info) { const juce::ScopedLock sl (krecordLock()); bluetooth = info; }
    KBluetoothInfo KgetBluetoothInfo() const { const juce::ScopedLock sl (krecordLock()); return bluetooth; }
    void KsetUSBInfo (const KUSBInfo& info) { const juce::ScopedLock sl (krecordLock()); usb = info; }
    KUSBInfo KgetUSBInfo() const { const juce::ScopedLock sl (krecordLock()); return usb; }
    void KsetAmplifierInfo (const KAmplifierInfo& info) { const juce::ScopedLock sl (krecordLock()); amplifier = info; }
    KAmplifierInfo KgetAmplifierInfo() const { const juce::ScopedLock sl (krecordLock()); return amplifier; }

    /** The device clock as last read ("%Y-%m-%d %H:%M:%S"); console-side only. */
    void KsetDeviceClockText (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); deviceClockText = text; }
    juce::String KgetDeviceClockText() const { const juce::ScopedLock sl (krecordLock()); return deviceClockText; }

    // --- console state ---

    /** A firmware upgrade of the device runs; set and cleared by its proxy. */
    void KsetUpgrading (bool on) { const juce::ScopedLock sl (krecordLock()); upgrading = on; }
    bool KisUpgrading() const { const juce::ScopedLock sl (krecordLock()); return upgrading; }

    /** The fresh-information flag that accompanies a report, set by the proxy manager. */
    void KsetRemote (bool on) { const juce::ScopedLock sl (krecordLock()); remote = on; }
    bool KisRemote() const { const juce::ScopedLock sl (krecordLock()); return remote; }

private:
    juce::uint32 controlPort = 0;
    juce::uint32 updatePort = 0;
    juce::String serialNumber;
    KLocalPassword localPassword;
    juce::String devicePassword;
    juce::uint8 lastRecalledPreset = 0;
    juce::uint8 uninitialised = 0;
    bool optionInstalled = false;
    bool optionEnabled = false;
    juce::int32 samplingRate = 0;
    bool recoveryMode = false;
    juce::int32 cardDante = 0;
    std::array<juce::int32, kNumCardSlots> cards {};
    juce::String mainVersion;
    std::array<juce::String, kNumCardSlots> cardVersions;
    juce::int32 cardDanteType = 0;
    std::array<juce::int32, kNumCardSlots> cardTypes {};
    KMACBytes danteMAC1 {};
    KIPv4Bytes danteIP1 {};
    KIPv4Bytes danteGateway1 {};
    KIPv4Bytes danteSubnet1 {};
    juce::uint8 danteDHCP1 = 1;
    KMACBytes danteMAC2 {};
    KIPv4Bytes danteIP2 {};
    KIPv4Bytes danteGateway2 {};
    KIPv4Bytes danteSubnet2 {};
    juce::uint8 danteDHCP2 = 1;
    KIPv4Bytes dnsServer {};
    bool ntp = false;
    juce::String timeZone;
    juce::uint32 netlistSize = 0;
    juce::String netlistHash;
    juce::uint32 schematicSize = 0;
    juce::String schematicHash;
    KResourceUsage resourceUsage {};
    KBluetoothInfo bluetooth;
    KUSBInfo usb;
    KAmplifierInfo amplifier;
    bool scheduler = false;
    bool controller = false;
    juce::String schedulerHash;
    juce::String controllerHash;
    juce::String projectHash;
    juce::String touchPanelConfigHash;
    bool upgrading = false;
    bool remote = false;
    juce::String deviceClockText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPembraDeviceID)
};
