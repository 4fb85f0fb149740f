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
        recalled preset, uninitialised byte, upgrading flag or device clock text. */
    void KcopyFrom (const KDeviceID& source, bool keepLocal) override;

    // --- passwords ---

    /** The password the console keeps for the device, as the user entered it this run. */
    void KsetLocalPassword (const juce::String& password) { localPassword.KsetClearText (password); }
    const juce::String& KgetLocalPassword() const noexcept { return localPassword.KgetClearText(); }
    const juce::String& KgetLocalPasswordForm() const noexcept { return localPassword.KgetStoredForm(); }

    /** True when the device has no password or the local password is the device's. */
    bool KisLocalPasswordValid() const;

    /** The password the device reports (PASSWORD0), stored as given. */
    void KsetPassword (const juce::String& text) { devicePassword = text; }
    const juce::String& KgetPassword() const noexcept { return devicePassword; }

    // --- identity ---

    void KsetSerialNumber (const juce::String& text) { serialNumber = text; }
    const juce::String& KgetSerialNumber() const noexcept { return serialNumber; }

    /** The main-board version. */
    void KsetInfoText (const juce::String& text) { mainVersion = text; }
    const juce::String& KgetInfoText() const noexcept { return mainVersion; }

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
    juce::String KgetFlagText() const { return optionInstalled ? "1" : "0"; }

    bool KisOptionInstalled() const noexcept { return optionInstalled; }
    bool KisOptionEnabled() const noexcept { return optionEnabled; }

    void KsetControlPort (juce::uint32 port) noexcept { controlPort = port; }
    void KsetUpdatePort (juce::uint32 port) noexcept { updatePort = port; }
    juce::uint32 KgetControlPort() const noexcept { return controlPort; }
    juce::uint32 KgetUpdatePort() const noexcept { return updatePort; }

    void KsetSamplingRate (juce::int32 rate) noexcept { samplingRate = rate; }
    juce::int32 KgetSamplingRate() const noexcept { return samplingRate; }

    void KsetRecoveryMode (bool on) noexcept { recoveryMode = on; }
    bool KisRecoveryMode() const noexcept { return recoveryMode; }

    void KsetLastRecalledPreset (juce::uint8 preset) noexcept { lastRecalledPreset = preset; }
    juce::uint8 KgetLastRecalledPreset() const noexcept { return lastRecalledPreset; }
    void KsetUninit (juce::uint8 value) noexcept { uninitialised = value; }
    juce::uint8 KgetUninit() const noexcept { return uninitialised; }

    // --- cards: slot setters take an index 0..23 and ignore any other ---

    void KsetCardDante (juce::int32 objectID) noexcept { cardDante = objectID; }
    juce::int32 KgetCardDante() const noexcept { return cardDante; }
    void KsetCardDanteType (juce::int32 type) noexcept { cardDanteType = type; }
    juce::int32 KgetCardDanteType() const noexcept { return cardDanteType; }

    void KsetCard (int index, juce::int32 objectID);
    juce::int32 KgetCard (int index) const;
    void KsetCardType (int index, juce::int32 type);
    juce::int32 KgetCardType (int index) const;

    // --- network ---

    void KsetDanteMac1 (const KMACBytes& mac) noexcept { danteMAC1 = mac; }
    void KsetDanteIP1 (const KIPv4Bytes& address) noexcept { danteIP1 = address; }
    void KsetDanteGateway1 (const KIPv4Bytes& address) noexcept { danteGateway1 = address; }
    void KsetDanteSubnet1 (const KIPv4Bytes& mask) noexcept { danteSubnet1 = mask; }
    void KsetDanteDHCP1 (juce::uint8 on) noexcept { danteDHCP1 = on; }
    void KsetDanteMac2 (const KMACBytes& mac) noexcept { danteMAC2 = mac; }
    void KsetDanteIP2 (const KIPv4Bytes& address) noexcept { danteIP2 = address; }
    void KsetDanteGateway2 (const KIPv4Bytes& address) noexcept { danteGateway2 = address; }
    void KsetDanteSubnet2 (const KIPv4Bytes& mask) noexcept { danteSubnet2 = mask; }
    void KsetDanteDHCP2 (juce::uint8 on) noexcept { danteDHCP2 = on; }
    const KMACBytes& KgetDanteMac1() const noexcept { return danteMAC1; }
    const KIPv4Bytes& KgetDanteIP1() const noexcept { return danteIP1; }
    const KIPv4Bytes& KgetDanteGateway1() const noexcept { return danteGateway1; }
    const KIPv4Bytes& KgetDanteSubnet1() const noexcept { return danteSubnet1; }
    juce::uint8 KgetDanteDHCP1() const noexcept { return danteDHCP1; }
    const KMACBytes& KgetDanteMac2() const noexcept { return danteMAC2; }
    const KIPv4Bytes& KgetDanteIP2() const noexcept { return danteIP2; }
    const KIPv4Bytes& KgetDanteGateway2() const noexcept { return danteGateway2; }
    const KIPv4Bytes& KgetDanteSubnet2() const noexcept { return danteSubnet2; }
    juce::uint8 KgetDanteDHCP2() const noexcept { return danteDHCP2; }

    void KsetDNSIP (const KIPv4Bytes& address) noexcept { dnsServer = address; }
    const KIPv4Bytes& KgetDNSIP() const noexcept { return dnsServer; }
    void KsetNTPEnable (juce::uint8 on) noexcept { ntp = on != 0; }
    juce::uint8 KgetNTPEnable() const noexcept { return ntp ? 1 : 0; }
    void KsetTimeZone (const juce::String& text) { timeZone = text; }
    const juce::String& KgetTimeZone() const noexcept { return timeZone; }

    // --- what the console loaded into the device ---

    void KsetNetlistSize (juce::uint32 size) noexcept { netlistSize = size; }
    void KsetNetlistHash (const juce::String& hash) { netlistHash = hash; }
    void KsetSchematicSize (juce::uint32 size) noexcept { schematicSize = size; }
    void KsetSchematicHash (const juce::String& hash) { schematicHash = hash; }
    juce::uint32 KgetNetlistSize() const noexcept { return netlistSize; }
    const juce::String& KgetNetlistHash() const noexcept { return netlistHash; }
    juce::uint32 KgetSchematicSize() const noexcept { return schematicSize; }
    const juce::String& KgetSchematicHash() const noexcept { return schematicHash; }

    /** Whether the device's scheduler and controller run, and the hashes of the scheduler
        configuration and the control schematic they run. */
    void KsetScheduler (bool on, const juce::String& hash) { scheduler = on; schedulerHash = hash; }
    void KsetController (bool on, const juce::String& hash) { controller = on; controllerHash = hash; }
    bool KisScheduler() const noexcept { return scheduler; }
    bool KisController() const noexcept { return controller; }
    const juce::String& KgetSchedulerHash() const noexcept { return schedulerHash; }
    const juce::String& KgetControllerHash() const noexcept { return controllerHash; }

    /** The hash of the project backup in the device. */
    void KsetProjectHash (const juce::String& hash) { projectHash = hash; }
    const juce::String& KgetProjectHash() const noexcept { return projectHash; }

    /** The hash of the touch-panel configuration (TapviewConfig.xml) in the device. */
    void KsetTouchPanelConfigHash (const juce::String& hash) { touchPanelConfigHash = hash; }
    const juce::String& KgetTouchPanelConfigHash() const noexcept { return touchPanelConfigHash; }

    // --- live readings, fetched on demand ---

    void KsetResourceUsage (const KResourceUsage& values) noexcept { resourceUsage = values; }
    const KResourceUsage& KgetResourceUsage() const noexcept { return resourceUsage; }
    void KsetBluetoothInfo (const KBluetoothInfo& info) { bluetooth = info; }
    const KBluetoothInfo& KgetBluetoothInfo() const noexcept { return bluetooth; }
    void KsetUSBInfo (const KUSBInfo& info) { usb = info; }
    const KUSBInfo& KgetUSBInfo() const noexcept { return usb; }
    void KsetAmplifierInfo (const KAmplifierInfo& info) { amplifier = info; }
    const KAmplifierInfo& KgetAmplifierInfo() const noexcept { return amplifier; }

    /** The device clock as last read ("%Y-%m-%d %H:%M:%S"); console-side only. */
    void KsetDeviceClockText (const juce::String& text) { deviceClockText = text; }
    const juce::String& KgetDeviceClockText() const noexcept { return deviceClockText; }

    // --- console state ---

    /** A firmware upgrade of the device runs; set and cleared by its proxy. */
    void KsetUpgrading (bool on) noexcept { upgrading = on; }
    bool KisUpgrading() const noexcept { return upgrading; }

    /** The fresh-information flag that accompanies a report, set by the proxy manager. */
    void KsetRemote (bool on) noexcept { remote = on; }
    bool KisRemote() const noexcept { return remote; }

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
