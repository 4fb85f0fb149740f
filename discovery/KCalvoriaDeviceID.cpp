/*
 * Carries one console's device record between XML, memory and other records of the same kind.
 * Loading fills the fields from an element's attributes, and the two attribute writers share one
 * routine that differs only in how it treats passwords. Comparing and copying hold both records at
 * once and run the base class part before the fields added here. The same field list is spelled
 * out separately in the load, write, compare and copy methods, so a new field has to be considered
 * in each of them.
 */
#include "discovery/KCalvoriaDeviceID.h"

#include "foundation/KCheckedAttributes.h"

#include "discovery/KDeviceIDXmlNames.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"

KCalvoriaDeviceID::KCalvoriaDeviceID() = default;

KCalvoriaDeviceID::~KCalvoriaDeviceID() = default;

bool KCalvoriaDeviceID::KloadXMLAttribute (const juce::XmlElement& element)
{
    // Held until the return, so another thread that takes the record lock cannot see a half-loaded
    // record.
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;

    // The base attributes come from the same element. Nothing below returns early, so a reload
    // replaces old values: a text attribute missing from the element becomes an empty string
    // instead of keeping what was there.
    KDeviceID::KloadXMLAttribute (element);

    // The attribute can hold clear text or the stored form, depending on which writer produced it,
    // so it goes through KsetFileText and not in as plain text.
    localPassword.KsetFileText (element.getStringAttribute (kLocalPassword));
    devicePassword = element.getStringAttribute (kDevicePassword);
    bootID = KUtility::KreadIntAttribute<juce::uint16> (element, kBootID, 0);
    const auto readByte = [&element] (const char* attributeName) {
        return KUtility::KreadIntAttribute<juce::uint8> (element, attributeName, 0);
    };

    // Index 0 is the ID and index 1 the version, and the writer relies on that order. An ID of 4
    // with version 2 becomes {4, 2} and is written back as 4 and 2 under the same two names.
    analogBoard = { readByte (kAnalogID), readByte (kAnalogVersion) };
    panel = { readByte (kPanelID), readByte (kPanelVersion) };
    lastRecalledPreset = readByte (kLastRecalledPreset);
    uninitialised = readByte (kUninitialised);
    danteIP1 = kreadIPAttribute (element, kDanteIP1);
    danteGateway1 = kreadIPAttribute (element, kDanteGateway1);
    danteSubnetMask1 = kreadIPAttribute (element, kDanteSubnet1);
    danteDHCP1 = readByte (kDanteDHCP1);
    danteIP2 = kreadIPAttribute (element, kDanteIP2);
    danteGateway2 = kreadIPAttribute (element, kDanteGateway2);
    danteSubnetMask2 = kreadIPAttribute (element, kDanteSubnet2);
    danteDHCP2 = readByte (kDanteDHCP2);
    dnsServer = kreadIPAttribute (element, kDNSIP);
    ntp = kreadFlagAttribute (element, kNTP);
    timeZone = element.getStringAttribute (kTimeZone);
    consoleApplication = KUtility::KreadIntAttribute<int> (element, kConsoleApp, 0);
    // The sizes are written unsigned; the 32-bit reading wraps, so large ones come back.
    netlistSize = KUtility::KreadIntAttribute<juce::uint32> (element, kNetlistSize, 0);
    netlistHash = element.getStringAttribute (kNetlistHash);
    schematicSize = KUtility::KreadIntAttribute<juce::uint32> (element, kSchematicSize, 0);
    schematicHash = element.getStringAttribute (kSchematicHash);
    firmwareUpgrade = kreadFlagAttribute (element, kFirmwareUpgrade);
    upgrading = kreadFlagAttribute (element, kUpgrading);
    return true;
}

bool KCalvoriaDeviceID::KsaveXML (juce::OutputStream& stream)
{
    return ksaveXMLElement (stream, KDeviceIDXml::kCalvoriaElement);
}

bool KCalvoriaDeviceID::KsaveXMLAttribute (juce::OutputStream& stream)
{
    const juce::ScopedLock sl (krecordLock());
    // False selects the known-device form: localPassword in its stored form and no device
    // password.
    return ksaveCalvoriaAttributes (stream, false);
}

bool KCalvoriaDeviceID::KsaveSystemDeviceXMLAttribute (juce::OutputStream& stream)
{
    const juce::ScopedLock sl (krecordLock());
    // True allows clear text: localPassword is written in the clear if its clear text is known,
    // and devicePassword is added if it is not empty.
    return ksaveCalvoriaAttributes (stream, true);
}

bool KCalvoriaDeviceID::ksaveCalvoriaAttributes (juce::OutputStream& stream, bool passwordsAsText)
{
    // Both callers already hold this lock. A JUCE critical section is re-entrant, so the same
    // thread may take it again.
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;
    using KUtility::KescapeXMLText;

    if (! KDeviceID::KsaveXMLAttribute (stream))
        return false;

    // The known-device file never holds a password in the clear: the console's own as its
    // salted digest, the device's not at all. A clear text known only by its form stays so.
    const auto& localText = passwordsAsText && localPassword.KgetClearText().isNotEmpty() ? localPassword.KgetClearText()
                                                                                            : localPassword.KgetStoredForm();
    // An empty password writes no attribute, and a missing attribute loads as empty text, so the
    // two agree.
    if (localText.isNotEmpty() && ! kwriteAttribute (stream, kLocalPassword, KescapeXMLText (localText)))
        return false;
    if (passwordsAsText && devicePassword.isNotEmpty() && ! kwriteAttribute (stream, kDevicePassword, KescapeXMLText (devicePassword)))
        return false;

    // The chain stops at the first failed write. Whatever was written before it stays in the
    // stream, so a false result means the output is incomplete.
    if (! kwriteAttribute (stream, kBootID, juce::String ((int) bootID))
        || ! kwriteAttribute (stream, kAnalogID, juce::String ((int) analogBoard[0]))
        || ! kwriteAttribute (stream, kAnalogVersion, juce::String ((int) analogBoard[1]))
        || ! kwriteAttribute (stream, kPanelID, juce::String ((int) panel[0]))
        || ! kwriteAttribute (stream, kPanelVersion, juce::String ((int) panel[1]))
        || ! kwriteAttribute (stream, kLastRecalledPreset, juce::String ((int) lastRecalledPreset))
        || ! kwriteAttribute (stream, kUninitialised, juce::String ((int) uninitialised))
        || ! kwriteAttribute (stream, kDanteIP1, kdottedText (danteIP1))
        || ! kwriteAttribute (stream, kDanteGateway1, kdottedText (danteGateway1))
        || ! kwriteAttribute (stream, kDanteSubnet1, kdottedText (danteSubnetMask1))
        || ! kwriteAttribute (stream, kDanteDHCP1, juce::String ((int) danteDHCP1))
        || ! kwriteAttribute (stream, kDanteIP2, kdottedText (danteIP2))
        || ! kwriteAttribute (stream, kDanteGateway2, kdottedText (danteGateway2))
        || ! kwriteAttribute (stream, kDanteSubnet2, kdottedText (danteSubnetMask2))
        || ! kwriteAttribute (stream, kDanteDHCP2, juce::String ((int) danteDHCP2))
        || ! kwriteAttribute (stream, kDNSIP, kdottedText (dnsServer))
        || ! kwriteAttribute (stream, kNTP, kflagText (ntp)))
        return false;

    // An empty time zone is left out, whereas the two hashes below are written even when empty.
    if (timeZone.isNotEmpty() && ! kwriteAttribute (stream, kTimeZone, KescapeXMLText (timeZone)))
        return false;

    if (! kwriteAttribute (stream, kConsoleApp, juce::String (consoleApplication))
        || ! kwriteAttribute (stream, kNetlistSize, juce::String (netlistSize))
        || ! kwriteAttribute (stream, kNetlistHash, KescapeXMLText (netlistHash))
        || ! kwriteAttribute (stream, kSchematicSize, juce::String (schematicSize))
        || ! kwriteAttribute (stream, kSchematicHash, KescapeXMLText (schematicHash)))
        return false;

    // These two flags appear only when set, so false is shown by absence. The ntp flag above is
    // written in both states.
    if (firmwareUpgrade && ! kwriteAttribute (stream, kFirmwareUpgrade, kTrue))
        return false;
    if (upgrading && ! kwriteAttribute (stream, kUpgrading, kTrue))
        return false;

    return true;
}

bool KCalvoriaDeviceID::KisEqual (const KDeviceID& other) const
{
    const KPairLock locked (*this, other);
    const auto* calvoria = dynamic_cast<const KCalvoriaDeviceID*> (&other);
    // A record of another kind is unequal before any field is compared.
    if (calvoria == nullptr || ! KDeviceID::KisEqual (other))
        return false;

    const auto& o = *calvoria;
    // localPassword, lastRecalledPreset, uninitialised, the extra info bytes and the netlist and
    // schematic sizes and hashes take no part here. Two records whose lastRecalledPreset is 3 and
    // 7 still match in this list.
    return devicePassword == o.devicePassword
        && bootID == o.bootID
        && analogBoard == o.analogBoard
        && panel == o.panel
        && danteIP1 == o.danteIP1
        && danteGateway1 == o.danteGateway1
        && danteSubnetMask1 == o.danteSubnetMask1
        && danteDHCP1 == o.danteDHCP1
        && danteIP2 == o.danteIP2
        && danteGateway2 == o.danteGateway2
        && danteSubnetMask2 == o.danteSubnetMask2
        && danteDHCP2 == o.danteDHCP2
        && dnsServer == o.dnsServer
        && ntp == o.ntp
        && timeZone == o.timeZone
        && consoleApplication == o.consoleApplication
        && firmwareUpgrade == o.firmwareUpgrade
        && upgrading == o.upgrading;
}

void KCalvoriaDeviceID::KcopyFrom (const KDeviceID& source, bool keepLocal)
{
    const KPairLock locked (*this, source);
    // Runs before the type check, so a source of another kind still passes through the base copy
    // while the fields below keep their values.
    KDeviceID::KcopyFrom (source, keepLocal);

    const auto* calvoria = dynamic_cast<const KCalvoriaDeviceID*> (&source);
    if (calvoria == nullptr)
        return;

    const auto& s = *calvoria;

    // The console holds this password for the device; a reply never carries it.
    if (! keepLocal)
        localPassword = s.localPassword;

    devicePassword = s.devicePassword;
    bootID = s.bootID;
    analogBoard = s.analogBoard;
    panel = s.panel;
    // The two extra info bytes travel only by this copy; the XML methods here neither read nor
    // write them.
    extraInfoByte1 = s.extraInfoByte1;
    extraInfoByte2 = s.extraInfoByte2;
    lastRecalledPreset = s.lastRecalledPreset;
    uninitialised = s.uninitialised;
    danteIP1 = s.danteIP1;
    danteGateway1 = s.danteGateway1;
    danteSubnetMask1 = s.danteSubnetMask1;
    danteDHCP1 = s.danteDHCP1;
    danteIP2 = s.danteIP2;
    danteGateway2 = s.danteGateway2;
    danteSubnetMask2 = s.danteSubnetMask2;
    danteDHCP2 = s.danteDHCP2;
    dnsServer = s.dnsServer;
    ntp = s.ntp;
    timeZone = s.timeZone;
    consoleApplication = s.consoleApplication;
    netlistSize = s.netlistSize;
    netlistHash = s.netlistHash;
    schematicSize = s.schematicSize;
    schematicHash = s.schematicHash;
    firmwareUpgrade = s.firmwareUpgrade;
    upgrading = s.upgrading;
}

bool KCalvoriaDeviceID::KisLocalPasswordValid() const
{
    const juce::ScopedLock sl (krecordLock());
    // An empty device password passes without looking at localPassword. That includes a record
    // just loaded from an element with no device password attribute, until a copy brings one in.
    return devicePassword.isEmpty() || localPassword.Kmatches (devicePassword);
}

void KCalvoriaDeviceIDDeleter::operator() (KCalvoriaDeviceID* record) const noexcept
{
    // The full class is visible here, so its destructor runs properly even if the owner of the
    // pointer sees just a forward declaration. Deleting null does nothing.
    delete record;
}
