#include "discovery/KCalvoriaDeviceID.h"

#include "foundation/KCheckedAttributes.h"

#include "discovery/KDeviceIDXmlNames.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KTextConversions.h"

namespace
{
    juce::String dottedText (const KIPv4Bytes& bytes)
    {
        return KUtility::KconvertIPBytesToText (bytes.data());
    }

    juce::String flagText (bool on)
    {
        return on ? KDeviceIDXml::kTrue : KDeviceIDXml::kFalse;
    }

    // The flags are written as "TRUE"/"FALSE" and only that exact form reads as set.
    bool readFlag (const juce::XmlElement& element, const char* attributeName)
    {
        return element.getStringAttribute (attributeName) == KDeviceIDXml::kTrue;
    }

    juce::uint8 readByte (const juce::XmlElement& element, const char* attributeName)
    {
        return KUtility::KreadIntAttribute<juce::uint8> (element, attributeName, 0);
    }
}

KCalvoriaDeviceID::KCalvoriaDeviceID() = default;

KCalvoriaDeviceID::~KCalvoriaDeviceID() = default;

bool KCalvoriaDeviceID::KloadXMLAttribute (const juce::XmlElement& element)
{
    using namespace KDeviceIDXml;

    KDeviceID::KloadXMLAttribute (element);

    localPassword = element.getStringAttribute (kLocalPassword);
    devicePassword = element.getStringAttribute (kDevicePassword);
    bootID = KUtility::KreadIntAttribute<juce::uint16> (element, kBootID, 0);
    analogBoard = { readByte (element, kAnalogID), readByte (element, kAnalogVersion) };
    panel = { readByte (element, kPanelID), readByte (element, kPanelVersion) };
    lastRecalledPreset = readByte (element, kLastRecalledPreset);
    uninitialised = readByte (element, kUninitialised);
    danteIP1 = kreadIPAttribute (element, kDanteIP1);
    danteGateway1 = kreadIPAttribute (element, kDanteGateway1);
    danteSubnetMask1 = kreadIPAttribute (element, kDanteSubnet1);
    danteDHCP1 = readByte (element, kDanteDHCP1);
    danteIP2 = kreadIPAttribute (element, kDanteIP2);
    danteGateway2 = kreadIPAttribute (element, kDanteGateway2);
    danteSubnetMask2 = kreadIPAttribute (element, kDanteSubnet2);
    danteDHCP2 = readByte (element, kDanteDHCP2);
    dnsServer = kreadIPAttribute (element, kDNSIP);
    ntp = readFlag (element, kNTP);
    timeZone = element.getStringAttribute (kTimeZone);
    consoleApplication = KUtility::KreadIntAttribute<int> (element, kConsoleApp, 0);
    // The sizes are written unsigned; the 32-bit reading wraps, so large ones come back.
    netlistSize = KUtility::KreadIntAttribute<juce::uint32> (element, kNetlistSize, 0);
    netlistHash = element.getStringAttribute (kNetlistHash);
    schematicSize = KUtility::KreadIntAttribute<juce::uint32> (element, kSchematicSize, 0);
    schematicHash = element.getStringAttribute (kSchematicHash);
    firmwareUpgrade = readFlag (element, kFirmwareUpgrade);
    upgrading = readFlag (element, kUpgrading);
    return true;
}

bool KCalvoriaDeviceID::KsaveXML (juce::OutputStream& stream)
{
    return ksaveXMLElement (stream, KDeviceIDXml::kCalvoriaElement);
}

bool KCalvoriaDeviceID::KsaveXMLAttribute (juce::OutputStream& stream)
{
    using namespace KDeviceIDXml;
    using KUtility::KescapeXMLText;

    if (! KDeviceID::KsaveXMLAttribute (stream))
        return false;

    if (localPassword.isNotEmpty() && ! kwriteAttribute (stream, kLocalPassword, KescapeXMLText (localPassword)))
        return false;
    if (devicePassword.isNotEmpty() && ! kwriteAttribute (stream, kDevicePassword, KescapeXMLText (devicePassword)))
        return false;

    if (! kwriteAttribute (stream, kBootID, juce::String ((int) bootID))
        || ! kwriteAttribute (stream, kAnalogID, juce::String ((int) analogBoard[0]))
        || ! kwriteAttribute (stream, kAnalogVersion, juce::String ((int) analogBoard[1]))
        || ! kwriteAttribute (stream, kPanelID, juce::String ((int) panel[0]))
        || ! kwriteAttribute (stream, kPanelVersion, juce::String ((int) panel[1]))
        || ! kwriteAttribute (stream, kLastRecalledPreset, juce::String ((int) lastRecalledPreset))
        || ! kwriteAttribute (stream, kUninitialised, juce::String ((int) uninitialised))
        || ! kwriteAttribute (stream, kDanteIP1, dottedText (danteIP1))
        || ! kwriteAttribute (stream, kDanteGateway1, dottedText (danteGateway1))
        || ! kwriteAttribute (stream, kDanteSubnet1, dottedText (danteSubnetMask1))
        || ! kwriteAttribute (stream, kDanteDHCP1, juce::String ((int) danteDHCP1))
        || ! kwriteAttribute (stream, kDanteIP2, dottedText (danteIP2))
        || ! kwriteAttribute (stream, kDanteGateway2, dottedText (danteGateway2))
        || ! kwriteAttribute (stream, kDanteSubnet2, dottedText (danteSubnetMask2))
        || ! kwriteAttribute (stream, kDanteDHCP2, juce::String ((int) danteDHCP2))
        || ! kwriteAttribute (stream, kDNSIP, dottedText (dnsServer))
        || ! kwriteAttribute (stream, kNTP, flagText (ntp)))
        return false;

    if (timeZone.isNotEmpty() && ! kwriteAttribute (stream, kTimeZone, KescapeXMLText (timeZone)))
        return false;

    if (! kwriteAttribute (stream, kConsoleApp, juce::String (consoleApplication))
        || ! kwriteAttribute (stream, kNetlistSize, juce::String (netlistSize))
        || ! kwriteAttribute (stream, kNetlistHash, KescapeXMLText (netlistHash))
        || ! kwriteAttribute (stream, kSchematicSize, juce::String (schematicSize))
        || ! kwriteAttribute (stream, kSchematicHash, KescapeXMLText (schematicHash)))
        return false;

    if (firmwareUpgrade && ! kwriteAttribute (stream, kFirmwareUpgrade, kTrue))
        return false;
    if (upgrading && ! kwriteAttribute (stream, kUpgrading, kTrue))
        return false;

    return true;
}

bool KCalvoriaDeviceID::KisEqual (const KDeviceID& other) const
{
    const auto* calvoria = dynamic_cast<const KCalvoriaDeviceID*> (&other);
    if (calvoria == nullptr || ! KDeviceID::KisEqual (other))
        return false;

    const auto& o = *calvoria;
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
    reportedByteA = s.reportedByteA;
    reportedByteB = s.reportedByteB;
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

void KCalvoriaDeviceIDDeleter::operator() (KCalvoriaDeviceID* record) const noexcept
{
    delete record;
}
