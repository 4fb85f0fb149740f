/*
 * Adds a serial adapter's own fields to the base device record and carries them through loading,
 * saving, comparing and copying. Each of these four runs the base class's step before handling the
 * adapter's fields one by one, so a new field has to be added to all four. The version and the
 * target address are held both as numbers and as text, and their setters change the two forms
 * together under the record's lock.
 */
#include "discovery/KVarlinkDeviceID.h"

#include "discovery/KDeviceIDXmlNames.h"
#include "foundation/KCheckedAttributes.h"

namespace
{
    constexpr const char* kVarlinkModelName = "ETH-232";
}

KVarlinkDeviceID::KVarlinkDeviceID()
{
    KsetName (kVarlinkModelName);
    KsetModelName (kVarlinkModelName);
    KsetDHCP (0);
}

KVarlinkDeviceID::~KVarlinkDeviceID() = default;

bool KVarlinkDeviceID::KloadXMLAttribute (const juce::XmlElement& element)
{
    // Held across the base call as well, so a reader that takes the lock never sees new base
    // attributes beside old adapter fields.
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;
    using KUtility::KreadIntAttribute;

    // When the base refuses the element, the adapter's fields keep their former values.
    if (! KDeviceID::KloadXMLAttribute (element))
        return false;

    // The version text is made from the byte only when an announcement brings it.
    versionByte = KreadIntAttribute<juce::uint8> (element, kVarlinkVersion, 0);
    targetIP = kreadIPAttribute (element, kTargetIP);
    targetPort = KreadIntAttribute<juce::uint16> (element, kTargetPort, 0);
    devicePort = KreadIntAttribute<juce::uint16> (element, kDevicePort, 0);
    mode = KreadIntAttribute<juce::uint8> (element, kVarlinkMode, 0);
    // The fallback is 0 and not the constructor's default, so a rate that does not fit reads as 0
    // afterwards, not 115200.
    baudRate = KreadIntAttribute<juce::uint32> (element, kBaudRate, 0);
    serialParameters = KreadIntAttribute<juce::uint8> (element, kVarlinkParameters, 0);
    adapterID = KreadIntAttribute<juce::uint16> (element, kVarlinkID, 0);
    idType = KreadIntAttribute<juce::uint8> (element, kVarlinkIDType, 0);
    // The text is not stored as an attribute of its own; making it from the bytes just read keeps
    // the two in step.
    targetIPText = kdottedText (targetIP);
    return true;
}

bool KVarlinkDeviceID::KsaveXML (juce::OutputStream& stream)
{
    return ksaveXMLElement (stream, KDeviceIDXml::kVarlinkElement);
}

bool KVarlinkDeviceID::KsaveXMLAttribute (juce::OutputStream& stream)
{
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;

    // The chain stops at the first failed write, so after false the stream may already hold part
    // of the attributes.
    return KDeviceID::KsaveXMLAttribute (stream)
        && kwriteAttribute (stream, kVarlinkVersion, juce::String ((int) versionByte))
        && kwriteAttribute (stream, kTargetIP, kdottedText (targetIP))
        && kwriteAttribute (stream, kTargetPort, juce::String ((int) targetPort))
        && kwriteAttribute (stream, kDevicePort, juce::String ((int) devicePort))
        && kwriteAttribute (stream, kVarlinkMode, juce::String ((int) mode))
        && kwriteAttribute (stream, kBaudRate, juce::String (baudRate))
        && kwriteAttribute (stream, kVarlinkParameters, juce::String ((int) serialParameters))
        && kwriteAttribute (stream, kVarlinkID, juce::String ((int) adapterID))
        && kwriteAttribute (stream, kVarlinkIDType, juce::String ((int) idType));
}

bool KVarlinkDeviceID::KisEqual (const KDeviceID& other) const
{
    const KPairLock locked (*this, other);
    const auto* varlink = dynamic_cast<const KVarlinkDeviceID*> (&other);
    if (varlink == nullptr || ! KDeviceID::KisEqual (other))
        return false;

    const auto& o = *varlink;
    // The texts stay out because loading sets the version byte without its text: a loaded record
    // still equals one whose setter was given the same byte.
    return versionByte == o.versionByte && targetIP == o.targetIP && targetPort == o.targetPort && devicePort == o.devicePort
        && mode == o.mode && baudRate == o.baudRate && serialParameters == o.serialParameters && adapterID == o.adapterID
        && idType == o.idType;
}

void KVarlinkDeviceID::KcopyFrom (const KDeviceID& source, bool keepLocal)
{
    const KPairLock locked (*this, source);
    // Runs before the class test, so a source of another class still passes on its base fields
    // while the adapter's fields here stay as they are. keepLocal reaches only this base step; the
    // adapter's fields are overwritten whatever it says.
    KDeviceID::KcopyFrom (source, keepLocal);

    const auto* varlink = dynamic_cast<const KVarlinkDeviceID*> (&source);
    if (varlink == nullptr)
        return;

    const auto& s = *varlink;
    versionByte = s.versionByte;
    // Copied and not rebuilt from the byte, so a source that was only loaded passes on its text as
    // it stands, even when empty.
    versionText = s.versionText;
    targetIP = s.targetIP;
    targetIPText = s.targetIPText;
    targetPort = s.targetPort;
    devicePort = s.devicePort;
    mode = s.mode;
    baudRate = s.baudRate;
    serialParameters = s.serialParameters;
    adapterID = s.adapterID;
    idType = s.idType;
}

void KVarlinkDeviceID::KsetVarlinkVersion (juce::uint8 version)
{
    const juce::ScopedLock sl (krecordLock());
    versionByte = version;
    // Each half ranges from 0 to 15 and is printed as a decimal number: 35 is 0x23, which gives
    // "2.3".
    versionText = juce::String (version >> 4) + "." + juce::String (version & 0x0F);
}

void KVarlinkDeviceID::KsetTargetIP (juce::uint32 address)
{
    const juce::ScopedLock sl (krecordLock());
    // Shifting takes the lowest byte first whatever the machine's byte order: 0x04030201 fills the
    // array with 1, 2, 3, 4.
    for (size_t i = 0; i < targetIP.size(); ++i)
        targetIP[i] = (juce::uint8) ((address >> (8 * i)) & 0xFF);
    targetIPText = kdottedText (targetIP);
}
