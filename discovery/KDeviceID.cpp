/*
 * Holds the identity record of one device and turns it into XML attributes and back. Loading
 * parses each attribute into its field, then derives the IP text and the broadcast address from
 * what was read; saving writes the start tag piece by piece, with the attributes between its
 * opening and its closing bracket. The setters for IP and mask go through the same derivation, so
 * the dependent fields follow their sources. The methods that touch fields take the record's
 * re-entrant lock, which lets them call one another, while comparing and copying hold the locks of
 * both records.
 */
#include "discovery/KDeviceID.h"

#include "foundation/KCheckedAttributes.h"

#include "discovery/KDeviceIDXmlNames.h"
#include "foundation/KTextConversions.h"


namespace
{
    // Used by both the reader and the writer, so the names agree. The number is plain decimal
    // without padding: 7 gives PRESET_HASH_7.
    juce::String presetHashAttributeName (int presetNumber)
    {
        return KDeviceIDXml::kPresetHashPrefix + juce::String (presetNumber);
    }
}

// A zero IP and a zero mask give 255 in each broadcast byte by the formula of
// KupdateBroadcastAddress, so these starting values already agree with it. The IP text stays empty
// until an address is set, loaded or copied.
KDeviceID::KDeviceID()
    : broadcastText ("255.255.255.255"),
      broadcast { 255, 255, 255, 255 }
{
}

KDeviceID::~KDeviceID() = default;

bool KDeviceID::KloadXML (const juce::XmlElement& element)
{
    // Held across the virtual call, so a family's override and this class's part are read as one
    // step for other threads.
    const juce::ScopedLock sl (krecordLock());
    return KloadXMLAttribute (element);
}

bool KDeviceID::KloadXMLAttribute (const juce::XmlElement& element)
{
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;

    // Written unsigned, so IDs with the top bit set come back whole.
    deviceID = KUtility::KreadUInt64Attribute (element, kID, 0);
    name = element.getStringAttribute (kName);
    modelName = element.getStringAttribute (kModelName);
    version = element.getStringAttribute (kVersion);

    mac = kreadMACAttribute (element, kMAC);
    ip = kreadIPAttribute (element, kIP);
    gateway = kreadIPAttribute (element, kGateway);
    subnetMask = kreadIPAttribute (element, kSubnetMask);

    // The writer uses the decimal form; the console's own system device file spells the flag
    // as a word, which is read as the flag it names rather than reported as a bad number.
    const auto dhcpText = element.getStringAttribute (kDHCP);
    // "true" gives 1 and "False" gives 0; a text such as "1" goes to the number reader. So does a
    // missing attribute, which ends as 0 although a fresh record starts with 1.
    if (dhcpText.equalsIgnoreCase ("TRUE") || dhcpText.equalsIgnoreCase ("FALSE"))
        dhcp = dhcpText.equalsIgnoreCase ("TRUE") ? 1 : 0;
    else
        dhcp = KUtility::KreadIntAttribute<juce::uint8> (element, kDHCP, 0);

    // Goes through all the numbers rather than the attributes present, so a hash left from an
    // earlier load disappears when the element lacks it.
    for (int n = 0; n < kNumPresetHashes; ++n)
    {
        const auto hash = element.getStringAttribute (presetHashAttributeName (n));
        if (hash.isNotEmpty())
            presetHashes[(juce::uint16) n] = hash;
        else
            presetHashes.erase ((juce::uint16) n);
    }

    // Comes after the parsing because both derived values are built from the IP and mask bytes
    // just read.
    ipText = KUtility::KconvertIPBytesToText (ip.data());
    KupdateBroadcastAddress();
    return true;
}

bool KDeviceID::KsaveXML (juce::OutputStream& stream)
{
    return ksaveXMLElement (stream, KDeviceIDXml::kDeviceElement);
}

bool KDeviceID::KsaveXMLAttribute (juce::OutputStream& stream)
{
    // Stays locked during the stream writes, so the attributes describe one state of the record;
    // other threads that need it wait meanwhile.
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;

    // The ID is written even when it is 0. The unsigned form keeps large values whole: all 64 bits
    // set gives 18446744073709551615, not -1.
    if (! kwriteAttribute (stream, kID, juce::String (deviceID)))
        return false;
    // Empty texts are left out; the reader takes a missing attribute as the empty text, so nothing
    // is lost.
    if (name.isNotEmpty() && ! kwriteAttribute (stream, kName, KUtility::KescapeXMLText (name)))
        return false;
    if (modelName.isNotEmpty() && ! kwriteAttribute (stream, kModelName, KUtility::KescapeXMLText (modelName)))
        return false;
    if (version.isNotEmpty() && ! kwriteAttribute (stream, kVersion, KUtility::KescapeXMLText (version)))
        return false;

    if (! kwriteAttribute (stream, kMAC, kmacText (mac))
        || ! kwriteAttribute (stream, kIP, kdottedText (ip))
        || ! kwriteAttribute (stream, kGateway, kdottedText (gateway))
        || ! kwriteAttribute (stream, kSubnetMask, kdottedText (subnetMask))
        || ! kwriteAttribute (stream, kDHCP, juce::String ((int) dhcp)))
        return false;

    // Hashes come from device replies; escaping keeps a stray quote or "<" from breaking the
    // whole known-device file (hex digests are written unchanged either way).
    for (const auto& [number, hash] : presetHashes)
        if (! kwriteAttribute (stream, presetHashAttributeName (number).toRawUTF8(), KUtility::KescapeXMLText (hash)))
            return false;

    return true;
}

bool KDeviceID::KisEqual (const KDeviceID& other) const
{
    const KPairLock locked (*this, other);
    return deviceID == other.deviceID
        && name == other.name
        && modelName == other.modelName
        && version == other.version
        && mac == other.mac
        && ip == other.ip
        && gateway == other.gateway
        && subnetMask == other.subnetMask
        && dhcp == other.dhcp;
}

void KDeviceID::KcopyFrom (const KDeviceID& source, bool keepLocal)
{
    // Works for a record copied onto itself too: the same lock is then entered twice, which its
    // re-entrancy allows.
    const KPairLock locked (*this, source);
    deviceID = source.deviceID;
    name = source.name;
    modelName = source.modelName;
    version = source.version;
    // The derived texts and the broadcast bytes are copied, not recomputed, so they must travel
    // together with IP and mask under the same lock.
    ipText = source.ipText;
    broadcastText = source.broadcastText;
    mac = source.mac;
    ip = source.ip;
    gateway = source.gateway;
    subnetMask = source.subnetMask;
    broadcast = source.broadcast;
    dhcp = source.dhcp;

    // The hashes of presets the console stored itself survive a refresh from a reply.
    if (! keepLocal)
        presetHashes = source.presetHashes;
}

juce::String KDeviceID::KgetVersion() const
{
    const juce::ScopedLock sl (krecordLock());
    return version;
}

void KDeviceID::KupdateBroadcastAddress()
{
    const juce::ScopedLock sl (krecordLock());
    for (size_t i = 0; i < broadcast.size(); ++i)
        broadcast[i] = (juce::uint8) ((ip[i] & subnetMask[i]) | (juce::uint8) ~subnetMask[i]);

    broadcastText = KUtility::KconvertIPBytesToText (broadcast.data());
}

void KDeviceID::KsetIPAddress (const KIPv4Bytes& address)
{
    // Covers the nested update as well, so no getter can run between the new IP and its new
    // broadcast address.
    const juce::ScopedLock sl (krecordLock());
    ip = address;
    ipText = KUtility::KconvertIPBytesToText (ip.data());
    KupdateBroadcastAddress();
}

void KDeviceID::KsetSubnetMask (const KIPv4Bytes& mask)
{
    const juce::ScopedLock sl (krecordLock());
    subnetMask = mask;
    KupdateBroadcastAddress();
}

void KDeviceID::KsetGateway (const KIPv4Bytes& address)
{
    const juce::ScopedLock sl (krecordLock());
    gateway = address;
}

void KDeviceID::KsetPresetHash (juce::uint16 presetNumber, const juce::String& hash)
{
    const juce::ScopedLock sl (krecordLock());
    if (presetNumber >= kNumPresetHashes)
        return;

    // An empty hash still makes an entry. It is saved as an empty attribute, and loading that
    // removes the entry again.
    presetHashes[presetNumber] = hash;
}

void KDeviceID::KsetPresetHashes (std::map<juce::uint16, juce::String> hashes)
{
    // Keys are sorted, so everything from the first key of 200 or more goes: 3, 199, 200, 512
    // leaves 3 and 199. Trimming the method's own copy first keeps the lock short.
    hashes.erase (hashes.lower_bound ((juce::uint16) kNumPresetHashes), hashes.end());
    const juce::ScopedLock sl (krecordLock());
    presetHashes = std::move (hashes);
}

juce::String KDeviceID::KgetPresetHash (juce::int16 presetNumber) const
{
    const juce::ScopedLock sl (krecordLock());
    // Checked before the cast, which would turn -1 into key 65535.
    if (presetNumber < 0)
        return {};

    // A lookup with find adds nothing; operator[] would insert an empty entry for an unknown
    // number.
    const auto found = presetHashes.find ((juce::uint16) presetNumber);
    return found != presetHashes.end() ? found->second : juce::String();
}

void KDeviceID::KsetProgress (const juce::String& text, double fraction)
{
    const juce::ScopedLock sl (krecordLock());
    statusFlags |= kProgressFlag;
    progressText = text;
    progressFraction = fraction;
}

void KDeviceID::KclearProgress()
{
    const juce::ScopedLock sl (krecordLock());
    // Clears this bit alone: flags 0x5 become 0x4.
    statusFlags &= ~kProgressFlag;
    progressFraction = 0.0;
    progressText.clear();
}

// Test and change happen under one lock, so of two threads claiming the same free bit only one
// gets true. With flags 0x2 and mask 0x3, switching on gives false and changes nothing, while
// switching off gives true and leaves 0. A zero mask gives true for on and false for off, without
// changing a flag.
bool KDeviceID::KsetStatusFlags (juce::uint32 mask, bool on)
{
    const juce::ScopedLock sl (krecordLock());
    if (on)
    {
        if ((statusFlags & mask) != 0)
            return false;
        statusFlags |= mask;
        return true;
    }

    if ((statusFlags & mask) == 0)
        return false;
    statusFlags &= ~mask;
    return true;
}

bool KDeviceID::ksaveXMLElement (juce::OutputStream& stream, const char* elementName)
{
    // The attribute call is virtual, so a family's own attributes land inside the start tag. The
    // chain stops at the first failed write.
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + elementName)
        && KsaveXMLAttribute (stream)
        && KUtility::KwriteStringToStream (stream, juce::String (">\n</") + elementName + ">");
}

bool KDeviceID::kwriteAttribute (juce::OutputStream& stream, const char* attributeName, const juce::String& value)
{
    // The leading blank separates the attribute from whatever precedes it: DHCP with value 1
    // becomes a blank and DHCP="1".
    return KUtility::KwriteStringToStream (stream, juce::String (" ") + attributeName + "=\"" + value + "\"");
}

void KDeviceID::KAttributeWriter::Kwrite (const juce::String& attributeName, const juce::String& value)
{
    // Once written is false, the right side is no longer evaluated, so a later call can neither
    // write nor turn the result back to true.
    written = written && kwriteAttribute (stream, attributeName.toRawUTF8(), value);
}

void KDeviceID::KAttributeWriter::KwriteText (const juce::String& attributeName, const juce::String& text)
{
    if (text.isNotEmpty())
        Kwrite (attributeName, KUtility::KescapeXMLText (text));
}

KIPv4Bytes KDeviceID::kreadIPAttribute (const juce::XmlElement& element, const char* attributeName)
{
    KIPv4Bytes bytes {};
    KUtility::KconvertIPTextToBytes (element.getStringAttribute (attributeName), bytes.data());
    return bytes;
}


KMACBytes KDeviceID::kreadMACAttribute (const juce::XmlElement& element, const char* attributeName)
{
    // A bad text leaves zero bytes, so the result is not needed.
    KMACBytes bytes {};
    KUtility::KconvertMACTextToBytes (element.getStringAttribute (attributeName), bytes.data());
    return bytes;
}

bool KDeviceID::kreadFlagAttribute (const juce::XmlElement& element, const char* attributeName)
{
    // Stricter than the DHCP reading: "true", "1" and a missing attribute all give false.
    return element.getStringAttribute (attributeName) == KDeviceIDXml::kTrue;
}

juce::String KDeviceID::kdottedText (const KIPv4Bytes& bytes)
{
    return KUtility::KconvertIPBytesToText (bytes.data());
}

juce::String KDeviceID::kmacText (const KMACBytes& bytes)
{
    return KUtility::KconvertMACBytesToText (bytes.data());
}

juce::String KDeviceID::kflagText (bool on)
{
    return on ? KDeviceIDXml::kTrue : KDeviceIDXml::kFalse;
}
