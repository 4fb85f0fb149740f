#pragma once

#include "discovery/KDeviceID.h"
#include "discovery/KLocalPassword.h"

/** Identity record of a device of the Calvoria family (processors, touch panels, site
    managers, PC and mini control panels); the console also describes itself with one (the
    system device). Adds what these devices report in their device-information reply:
    passwords, board identities, the last recalled preset, two Dante interfaces, DNS and
    time settings, a console-application code, netlist and schematic size and hash, and
    firmware-upgrade state. Element DEVICE_CALVORIA.

    The local password is the console's own and survives a refresh (KcopyFrom with keepLocal
    true); the two extra device-info bytes travel from reply to record to payload and are
    neither saved nor compared. Same ownership and thread rules as KDeviceID. */
class KCalvoriaDeviceID : public KDeviceID
{
public:
    /** A byte pair as the payload carries it: [0] the ID, [1] the version. */
    using KBoardPair = std::array<juce::uint8, 2>;

    KCalvoriaDeviceID();
    ~KCalvoriaDeviceID() override;

    /** Base attributes, then this family's; missing ones reset to their reading default
        (0, false, 0.0.0.0, empty), not to the constructor's. LOCAL_PASS is its stored form or
        an older file's clear text. The extra device-info bytes are kept. Always true. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The element DEVICE_CALVORIA, in the shape of KDeviceID::KsaveXML. */
    bool KsaveXML (juce::OutputStream& stream) override;

    /** Base attributes, then this family's in a fixed order, as the known-device file keeps
        them: LOCAL_PASS in its stored form (see KLocalPassword), no PASSWORD0 (every report
        brings it again), the time zone only when not empty, FW_UPGRADE and UPGRADING only
        when set. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream) override;

    /** The same attributes as the system-device file has always held them: the console's own
        passwords as texts. */
    bool KsaveSystemDeviceXMLAttribute (juce::OutputStream& stream);

    /** False for a record of another class; otherwise the base comparison and the reported
        fields (not the local password, the extra device-info bytes, last recalled preset,
        uninitialised flag, netlist and schematic sizes and hashes). */
    bool KisEqual (const KDeviceID& other) const override;

    /** The base copy; then, for a source of this class, every field of this family, the
        local password only when keepLocal is false. */
    void KcopyFrom (const KDeviceID& source, bool keepLocal) override;

    /** Set by the DSP proxy after reading the device; the empty text when its cache and the
        recorded hash disagree. */
    void KsetNetlistHash (const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); netlistHash = hash; }
    void KsetSchematicHash (const juce::String& hash) { const juce::ScopedLock sl (krecordLock()); schematicHash = hash; }

    // --- passwords ---

    /** The password the console keeps for the device, as the user entered it this run. */
    void KsetLocalPassword (const juce::String& password) { const juce::ScopedLock sl (krecordLock()); localPassword.KsetClearText (password); }

    /** The clear local password of this run; empty when only its stored form is known. */
    juce::String KgetLocalPassword() const { const juce::ScopedLock sl (krecordLock()); return localPassword.KgetClearText(); }

    /** The local password as the known-device file holds it ("sha256:" salt ":" digest). */
    juce::String KgetLocalPasswordForm() const { const juce::ScopedLock sl (krecordLock()); return localPassword.KgetStoredForm(); }

    /** True when the device has no password or the local password is the device's. The one
        comparison behind the proxies' local-password checks. */
    bool KisLocalPasswordValid() const;

    /** The password the device reports (PASSWORD0). */
    void KsetPassword (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); devicePassword = text; }
    juce::String KgetPassword() const { const juce::ScopedLock sl (krecordLock()); return devicePassword; }

    // --- plain getters ---
    juce::uint16 KgetBootID() const { const juce::ScopedLock sl (krecordLock()); return bootID; }
    KBoardPair KgetAnalogInfo() const { const juce::ScopedLock sl (krecordLock()); return analogBoard; }
    KBoardPair KgetPanelInfo() const { const juce::ScopedLock sl (krecordLock()); return panel; }
    juce::uint8 KgetExtraInfoByte1() const { const juce::ScopedLock sl (krecordLock()); return extraInfoByte1; }
    juce::uint8 KgetExtraInfoByte2() const { const juce::ScopedLock sl (krecordLock()); return extraInfoByte2; }
    juce::uint8 KgetLastRecalledPreset() const { const juce::ScopedLock sl (krecordLock()); return lastRecalledPreset; }
    juce::uint8 KgetUninit() const { const juce::ScopedLock sl (krecordLock()); return uninitialised; }
    KIPv4Bytes KgetDanteIP1() const { const juce::ScopedLock sl (krecordLock()); return danteIP1; }
    KIPv4Bytes KgetDanteGateway1() const { const juce::ScopedLock sl (krecordLock()); return danteGateway1; }
    KIPv4Bytes KgetDanteSubnet1() const { const juce::ScopedLock sl (krecordLock()); return danteSubnetMask1; }
    juce::uint8 KgetDanteDHCP1() const { const juce::ScopedLock sl (krecordLock()); return danteDHCP1; }
    KIPv4Bytes KgetDanteIP2() const { const juce::ScopedLock sl (krecordLock()); return danteIP2; }
    KIPv4Bytes KgetDanteGateway2() const { const juce::ScopedLock sl (krecordLock()); return danteGateway2; }
    KIPv4Bytes KgetDanteSubnet2() const { const juce::ScopedLock sl (krecordLock()); return danteSubnetMask2; }
    juce::uint8 KgetDanteDHCP2() const { const juce::ScopedLock sl (krecordLock()); return danteDHCP2; }
    KIPv4Bytes KgetDNSAddress() const { const juce::ScopedLock sl (krecordLock()); return dnsServer; }
    bool KgetNTP() const { const juce::ScopedLock sl (krecordLock()); return ntp; }
    juce::String KgetTimeZone() const { const juce::ScopedLock sl (krecordLock()); return timeZone; }
    juce::int32 KgetConsoleApp() const { const juce::ScopedLock sl (krecordLock()); return consoleApplication; }
    juce::uint32 KgetNetlistSize() const { const juce::ScopedLock sl (krecordLock()); return netlistSize; }
    juce::String KgetNetlistHash() const { const juce::ScopedLock sl (krecordLock()); return netlistHash; }
    juce::uint32 KgetSchematicSize() const { const juce::ScopedLock sl (krecordLock()); return schematicSize; }
    juce::String KgetSchematicHash() const { const juce::ScopedLock sl (krecordLock()); return schematicHash; }
    bool KgetFirmwareUpgrade() const { const juce::ScopedLock sl (krecordLock()); return firmwareUpgrade; }
    bool KgetUpgrading() const { const juce::ScopedLock sl (krecordLock()); return upgrading; }

    // --- plain setters ---
    void KsetBootID (juce::uint16 id) { const juce::ScopedLock sl (krecordLock()); bootID = id; }
    void KsetAnalogInfo (const KBoardPair& idAndVersion) { const juce::ScopedLock sl (krecordLock()); analogBoard = idAndVersion; }
    void KsetPanelInfo (const KBoardPair& idAndVersion) { const juce::ScopedLock sl (krecordLock()); panel = idAndVersion; }
    void KsetExtraInfoByte1 (juce::uint8 value) { const juce::ScopedLock sl (krecordLock()); extraInfoByte1 = value; }
    void KsetExtraInfoByte2 (juce::uint8 value) { const juce::ScopedLock sl (krecordLock()); extraInfoByte2 = value; }
    void KsetLastRecalledPreset (juce::uint8 preset) { const juce::ScopedLock sl (krecordLock()); lastRecalledPreset = preset; }
    void KsetUninit (juce::uint8 value) { const juce::ScopedLock sl (krecordLock()); uninitialised = value; }
    void KsetDanteIP1 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteIP1 = address; }
    void KsetDanteGateway1 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteGateway1 = address; }
    void KsetDanteSubnet1 (const KIPv4Bytes& mask) { const juce::ScopedLock sl (krecordLock()); danteSubnetMask1 = mask; }
    void KsetDanteDHCP1 (juce::uint8 on) { const juce::ScopedLock sl (krecordLock()); danteDHCP1 = on; }
    void KsetDanteIP2 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteIP2 = address; }
    void KsetDanteGateway2 (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); danteGateway2 = address; }
    void KsetDanteSubnet2 (const KIPv4Bytes& mask) { const juce::ScopedLock sl (krecordLock()); danteSubnetMask2 = mask; }
    void KsetDanteDHCP2 (juce::uint8 on) { const juce::ScopedLock sl (krecordLock()); danteDHCP2 = on; }
    void KsetDNSAddress (const KIPv4Bytes& address) { const juce::ScopedLock sl (krecordLock()); dnsServer = address; }
    void KsetNTP (bool on) { const juce::ScopedLock sl (krecordLock()); ntp = on; }
    void KsetTimeZone (const juce::String& text) { const juce::ScopedLock sl (krecordLock()); timeZone = text; }
    void KsetConsoleApp (juce::int32 code) { const juce::ScopedLock sl (krecordLock()); consoleApplication = code; }
    void KsetNetlistSize (juce::uint32 size) { const juce::ScopedLock sl (krecordLock()); netlistSize = size; }
    void KsetSchematicSize (juce::uint32 size) { const juce::ScopedLock sl (krecordLock()); schematicSize = size; }
    void KsetFirmwareUpgrade (bool on) { const juce::ScopedLock sl (krecordLock()); firmwareUpgrade = on; }
    void KsetUpgrading (bool on) { const juce::ScopedLock sl (krecordLock()); upgrading = on; }

private:
    bool ksaveCalvoriaAttributes (juce::OutputStream& stream, bool passwordsAsText);

    KLocalPassword localPassword;
    juce::String devicePassword;
    juce::uint16 bootID = 0;
    KBoardPair analogBoard {};
    KBoardPair panel {};
    juce::uint8 extraInfoByte1 = 255;
    juce::uint8 extraInfoByte2 = 1;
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
