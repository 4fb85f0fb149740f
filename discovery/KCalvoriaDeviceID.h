#pragma once

#include "discovery/KDeviceID.h"

/** Identity record of a device of the Calvoria family (processors, touch panels, site
    managers, PC and mini control panels); the console also describes itself with one (the
    system device). Adds what these devices report in their device-information reply:
    passwords, board identities, the last recalled preset, two Dante interfaces, DNS and
    time settings, a console-application code, netlist and schematic size and hash, and
    firmware-upgrade state. Element DEVICE_CALVORIA.

    The local password is the console's own and survives a refresh (KcopyFrom with keepLocal
    true); reported bytes A and B travel from reply to record to payload and are neither
    saved nor compared. Same ownership and thread rules as KDeviceID. */
class KCalvoriaDeviceID : public KDeviceID
{
public:
    /** A byte pair as the payload carries it: [0] the ID, [1] the version. */
    using KBoardPair = std::array<juce::uint8, 2>;

    KCalvoriaDeviceID();
    ~KCalvoriaDeviceID() override;

    /** Base attributes, then this family's; missing ones reset to their reading default
        (0, false, 0.0.0.0, empty), not to the constructor's. Reported bytes A and B are
        kept. Always true. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The element DEVICE_CALVORIA, in the shape of KDeviceID::KsaveXML. */
    bool KsaveXML (juce::OutputStream& stream) override;

    /** Base attributes, then this family's in a fixed order; passwords and time zone only
        when not empty, FW_UPGRADE and UPGRADING only when set. False at the first failed
        write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) override;

    /** False for a record of another class; otherwise the base comparison and the reported
        fields (not the local password, bytes A and B, last recalled preset, uninitialised
        flag, netlist and schematic sizes and hashes). */
    bool KisEqual (const KDeviceID& other) const override;

    /** The base copy; then, for a source of this class, every field of this family, the
        local password only when keepLocal is false. */
    void KcopyFrom (const KDeviceID& source, bool keepLocal) override;

    /** Set by the DSP proxy after reading the device; the empty text when its cache and the
        recorded hash disagree. */
    void KsetNetlistHash (const juce::String& hash) { netlistHash = hash; }
    void KsetSchematicHash (const juce::String& hash) { schematicHash = hash; }

    // --- plain getters ---
    const juce::String& KgetLocalPassword() const noexcept { return localPassword; }
    const juce::String& KgetDevicePassword() const noexcept { return devicePassword; }
    juce::uint16 KgetBootID() const noexcept { return bootID; }
    const KBoardPair& KgetAnalogBoard() const noexcept { return analogBoard; }
    const KBoardPair& KgetPanel() const noexcept { return panel; }
    juce::uint8 KgetReportedByteA() const noexcept { return reportedByteA; }
    juce::uint8 KgetReportedByteB() const noexcept { return reportedByteB; }
    juce::uint8 KgetLastRecalledPreset() const noexcept { return lastRecalledPreset; }
    juce::uint8 KgetUninitialised() const noexcept { return uninitialised; }
    const KIPv4Bytes& KgetDanteIPAddress1() const noexcept { return danteIP1; }
    const KIPv4Bytes& KgetDanteGateway1() const noexcept { return danteGateway1; }
    const KIPv4Bytes& KgetDanteSubnetMask1() const noexcept { return danteSubnetMask1; }
    juce::uint8 KgetDanteDHCP1() const noexcept { return danteDHCP1; }
    const KIPv4Bytes& KgetDanteIPAddress2() const noexcept { return danteIP2; }
    const KIPv4Bytes& KgetDanteGateway2() const noexcept { return danteGateway2; }
    const KIPv4Bytes& KgetDanteSubnetMask2() const noexcept { return danteSubnetMask2; }
    juce::uint8 KgetDanteDHCP2() const noexcept { return danteDHCP2; }
    const KIPv4Bytes& KgetDNSAddress() const noexcept { return dnsServer; }
    bool KgetNTP() const noexcept { return ntp; }
    const juce::String& KgetTimeZone() const noexcept { return timeZone; }
    juce::int32 KgetConsoleApplication() const noexcept { return consoleApplication; }
    juce::uint32 KgetNetlistSize() const noexcept { return netlistSize; }
    const juce::String& KgetNetlistHash() const noexcept { return netlistHash; }
    juce::uint32 KgetSchematicSize() const noexcept { return schematicSize; }
    const juce::String& KgetSchematicHash() const noexcept { return schematicHash; }
    bool KgetFirmwareUpgrade() const noexcept { return firmwareUpgrade; }
    bool KgetUpgrading() const noexcept { return upgrading; }

    // --- plain setters ---
    void KsetLocalPassword (const juce::String& text) { localPassword = text; }
    void KsetDevicePassword (const juce::String& text) { devicePassword = text; }
    void KsetBootID (juce::uint16 id) noexcept { bootID = id; }
    void KsetAnalogBoard (const KBoardPair& idAndVersion) noexcept { analogBoard = idAndVersion; }
    void KsetPanel (const KBoardPair& idAndVersion) noexcept { panel = idAndVersion; }
    void KsetReportedByteA (juce::uint8 value) noexcept { reportedByteA = value; }
    void KsetReportedByteB (juce::uint8 value) noexcept { reportedByteB = value; }
    void KsetLastRecalledPreset (juce::uint8 preset) noexcept { lastRecalledPreset = preset; }
    void KsetUninitialised (juce::uint8 value) noexcept { uninitialised = value; }
    void KsetDanteIPAddress1 (const KIPv4Bytes& address) noexcept { danteIP1 = address; }
    void KsetDanteGateway1 (const KIPv4Bytes& address) noexcept { danteGateway1 = address; }
    void KsetDanteSubnetMask1 (const KIPv4Bytes& mask) noexcept { danteSubnetMask1 = mask; }
    void KsetDanteDHCP1 (juce::uint8 on) noexcept { danteDHCP1 = on; }
    void KsetDanteIPAddress2 (const KIPv4Bytes& address) noexcept { danteIP2 = address; }
    void KsetDanteGateway2 (const KIPv4Bytes& address) noexcept { danteGateway2 = address; }
    void KsetDanteSubnetMask2 (const KIPv4Bytes& mask) noexcept { danteSubnetMask2 = mask; }
    void KsetDanteDHCP2 (juce::uint8 on) noexcept { danteDHCP2 = on; }
    void KsetDNSAddress (const KIPv4Bytes& address) noexcept { dnsServer = address; }
    void KsetNTP (bool on) noexcept { ntp = on; }
    void KsetTimeZone (const juce::String& text) { timeZone = text; }
    void KsetConsoleApplication (juce::int32 code) noexcept { consoleApplication = code; }
    void KsetNetlistSize (juce::uint32 size) noexcept { netlistSize = size; }
    void KsetSchematicSize (juce::uint32 size) noexcept { schematicSize = size; }
    void KsetFirmwareUpgrade (bool on) noexcept { firmwareUpgrade = on; }
    void KsetUpgrading (bool on) noexcept { upgrading = on; }

private:
    juce::String localPassword;
    juce::String devicePassword;
    juce::uint16 bootID = 0;
    KBoardPair analogBoard {};
    KBoardPair panel {};
    juce::uint8 reportedByteA = 255;
    juce::uint8 reportedByteB = 1;
    juce::uint8 lastRecalledPreset = 0;
    juce::uint8 uninitialised = 0;
    KIPv4Bytes danteIP1 {};
    KIPv4Bytes danteGateway1 {};
    KIPv4Bytes danteSubnetMask1 {};
    juce::uint8 danteDHCP1 = 1;
    KIPv4Bytes danteIP2 {};
    KIPv4Bytes danteGateway2 {};
    KIPv4Bytes danteSubnetMask2 {};
    juce::uint8 danteDHCP2 = 1;
    KIPv4Bytes dnsServer {};
    bool ntp = false;
    juce::String timeZone;
    juce::int32 consoleApplication = 0;
    juce::uint32 netlistSize = 0;
    juce::String netlistHash;
    juce::uint32 schematicSize = 0;
    juce::String schematicHash;
    bool firmwareUpgrade = false;
    bool upgrading = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaDeviceID)
};
