/*
 * Keeps the identity of one Dante device as a record that can be loaded from XML attributes, saved
 * again, compared and copied. Loading lets the base class read its part first, then fills this
 * class's fields, settling the interface count before a loop uses it to index the fixed slots.
 * Saving uses the same attribute names, and the list writer produces exactly the form the list
 * reader takes. Comparing and copying hold a lock over both records, while loading, saving the
 * attributes and the getters lock this one. The getters of one interface share a checked lookup
 * and hand out copies, never a pointer into the record.
 */
#include "discovery/KDanteDeviceID.h"

#include "discovery/KDeviceIDXmlNames.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

namespace
{
    // Loading and saving both build their numbered attribute names here, so the two stay in step.
    // The number counts from 0 and goes straight after the prefix, with nothing between them.
    juce::String danteInterfaceAttribute (const char* prefix, int interfaceNumber)
    {
        return prefix + juce::String (interfaceNumber);
    }

    // Only two interface slots exist: a count from a file or another record that reaches
    // past them would have every loop over the interfaces run off the record.
    juce::int32 danteBoundedInterfaceCount (juce::int32 count, const char* where)
    {
        // A count of 5 becomes 2 and -1 becomes 0; 0, 1 and 2 pass unchanged and leave no log
        // line.
        const auto bounded = juce::jlimit<juce::int32> (0, KDanteDeviceID::kNumInterfaceSlots, count);
        if (bounded != count)
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String (where) + ": Interface count " + juce::String (count) + " outside 0.."
                                                      + juce::String (KDanteDeviceID::kNumInterfaceSlots) + "; "
                                                      + juce::String (bounded) + " used");
        return bounded;
    }

    /** The values of a list attribute: pieces between blanks, tabs, CR and LF, each a whole
        unsigned number; an empty piece (two separators in a row, or one at either end) is 0,
        as is a piece that is no number, which is logged. The empty text is the empty list. */
    std::vector<juce::uint64> danteReadValueList (const juce::XmlElement& element, const char* attributeName)
    {
        std::vector<juce::uint64> values;
        // Held in a local because the loop below walks a character pointer into this string's
        // storage.
        const auto text = element.getStringAttribute (attributeName);
        // Without this return the closing addPiece would turn an empty text into a list with a
        // single 0 in it.
        if (text.isEmpty())
            return values;

        juce::String piece;
        // Ends the current piece and starts the next. Value begins at 0 and an empty piece skips
        // the parser, so it still adds a 0 but logs nothing. Adding one value per piece keeps the
        // later values at their positions in the list.
        const auto addPiece = [&] {
            juce::uint64 value = 0;
            if (piece.isNotEmpty() && ! KUtility::KparseCheckedUnsignedInteger (piece, value))
                KUtility::KwriteLogText (K_LOG_ERROR, "Attribute " + juce::String (attributeName) + " of " + element.getTagName()
                                                          + " holds \"" + piece + "\", no number in 0.."
                                                          + juce::String (std::numeric_limits<juce::uint64>::max()) + "; 0 used");
            values.push_back (value);
            piece.clear();
        };

        // Every separator ends a piece, so "44100", two blanks and "48000" give 44100, 0, 48000.
        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                addPiece();
            else
                piece += c;
        }
        // The last piece has no separator behind it and is ended here. A text that closes with a
        // blank therefore gets a further 0 at its end.
        addPiece();
        return values;
    }

    juce::String danteValueListText (const std::vector<juce::uint64>& values)
    {
        // One blank between values and none at the ends, since the reader would take each extra
        // separator for another 0. An empty list gives the empty text, which reads back as an
        // empty list.
        juce::StringArray texts;
        for (auto value : values)
            texts.add (juce::String (value));
        return texts.joinIntoString (" ");
    }
}

// std::equal in KisEqual relies on this operator, so a field added to Interface must be compared
// here too, or a change in it goes unnoticed.
bool KDanteDeviceID::Interface::operator== (const Interface& other) const noexcept
{
    return mac == other.mac && ip == other.ip && subnetMask == other.subnetMask && gateway == other.gateway && dns == other.dns
        && dhcp == other.dhcp;
}

KDanteDeviceID::KDanteDeviceID() = default;

KDanteDeviceID::~KDanteDeviceID() = default;

bool KDanteDeviceID::KloadXMLAttribute (const juce::XmlElement& element)
{
    // Held across the base call as well, so a getter on another thread can't see this class's
    // fields half loaded.
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;
    using KUtility::KreadIntAttribute;
    using KUtility::KreadUInt64Attribute;

    // When the base refuses the element, none of this class's fields has been touched yet.
    if (! KDeviceID::KloadXMLAttribute (element))
        return false;

    // An ID of 0 counts as no ID: KsaveXMLAttribute leaves it out.
    manufacturerID = KreadUInt64Attribute (element, kDanteManufacturerID, 0);
    modelID = KreadUInt64Attribute (element, kDanteModelID, 0);
    sampleRate = KreadUInt64Attribute (element, kDanteSampleRate, 0);
    encoding = KreadUInt64Attribute (element, kDanteEncoding, 0);

    vendorName = element.getStringAttribute (kDanteVendorName);
    productType = element.getStringAttribute (kDanteProductType);
    productVersion = element.getStringAttribute (kDanteProductVersion);
    danteModelName = element.getStringAttribute (kDanteModelName);
    softwareVersion = element.getStringAttribute (kDanteSoftwareVersion);
    firmwareVersion = element.getStringAttribute (kDanteFirmwareVersion);

    // The lists are replaced as a whole, so an element without these attributes empties them.
    availableSampleRates = danteReadValueList (element, kDanteAvailableSampleRates);
    availableEncodings = danteReadValueList (element, kDanteAvailableEncodings);

    capabilityMask = KreadIntAttribute<juce::uint32> (element, kDanteCapabilityMask, 0);
    numIn = KreadIntAttribute<juce::int32> (element, kDanteNumIn, 0);
    numOut = KreadIntAttribute<juce::int32> (element, kDanteNumOut, 0);
    // Must come before the interface loop, which trusts this count as its index limit.
    numInterfaces = danteBoundedInterfaceCount (KreadIntAttribute<juce::int32> (element, kDanteNumInterface, 0),
                                                "KDanteDeviceID->KloadXMLAttribute");

    clockPreferredMaster = kreadFlagAttribute (element, kDanteClockPreferredMaster);
    clockSlaveOnly = kreadFlagAttribute (element, kDanteClockSlaveOnly);

    for (int n = 0; n < numInterfaces; ++n)
    {
        auto& slot = interfaces[(size_t) n];
        // The name built for each call is a temporary that lives to the end of the statement,
        // which is long enough for the raw pointer taken from it.
        slot.mac = kreadMACAttribute (element, danteInterfaceAttribute (kDanteMACAddressPrefix, n).toRawUTF8());
        slot.ip = kreadIPAttribute (element, danteInterfaceAttribute (kDanteIPAddressPrefix, n).toRawUTF8());
        slot.subnetMask = kreadIPAttribute (element, danteInterfaceAttribute (kDanteSubnetPrefix, n).toRawUTF8());
        slot.gateway = kreadIPAttribute (element, danteInterfaceAttribute (kDanteGatewayPrefix, n).toRawUTF8());
        slot.dns = kreadIPAttribute (element, danteInterfaceAttribute (kDanteDNSPrefix, n).toRawUTF8());
        slot.dhcp = kreadFlagAttribute (element, danteInterfaceAttribute (kDanteDHCPPrefix, n).toRawUTF8());
    }

    return true;
}

bool KDanteDeviceID::KsaveXML (juce::OutputStream& stream)
{
    return ksaveXMLElement (stream, KDeviceIDXml::kDanteElement);
}

bool KDanteDeviceID::KsaveXMLAttribute (juce::OutputStream& stream)
{
    // The lock spans the base attributes and the ones below, so a load on another thread can't
    // change the record between the two parts.
    const juce::ScopedLock sl (krecordLock());
    using namespace KDeviceIDXml;

    if (! KDeviceID::KsaveXMLAttribute (stream))
        return false;

    KAttributeWriter out (stream);

    // A zero ID is left out; loading passes 0 as the fallback, so the value survives the round
    // trip.
    if (manufacturerID != 0)
        out.Kwrite (kDanteManufacturerID, juce::String (manufacturerID));
    if (modelID != 0)
        out.Kwrite (kDanteModelID, juce::String (modelID));
    out.KwriteText (kDanteVendorName, vendorName);
    out.KwriteText (kDanteProductType, productType);
    out.KwriteText (kDanteProductVersion, productVersion);
    out.KwriteText (kDanteModelName, danteModelName);
    out.KwriteText (kDanteSoftwareVersion, softwareVersion);
    out.KwriteText (kDanteFirmwareVersion, firmwareVersion);
    out.Kwrite (kDanteSampleRate, juce::String (sampleRate));
    out.Kwrite (kDanteEncoding, juce::String (encoding));
    out.Kwrite (kDanteCapabilityMask, juce::String (capabilityMask));
    if (clockPreferredMaster)
        out.Kwrite (kDanteClockPreferredMaster, kTrue);
    if (clockSlaveOnly)
        out.Kwrite (kDanteClockSlaveOnly, kTrue);
    out.Kwrite (kDanteNumIn, juce::String (numIn));
    out.Kwrite (kDanteNumOut, juce::String (numOut));
    out.Kwrite (kDanteNumInterface, juce::String (numInterfaces));

    // Slots from the count upwards are left out even if they still hold values from an earlier
    // load, in step with the loader, which reads just as many as the count says.
    for (int n = 0; n < numInterfaces; ++n)
    {
        const auto& slot = interfaces[(size_t) n];
        out.Kwrite (danteInterfaceAttribute (kDanteMACAddressPrefix, n), kmacText (slot.mac));
        out.Kwrite (danteInterfaceAttribute (kDanteIPAddressPrefix, n), kdottedText (slot.ip));
        out.Kwrite (danteInterfaceAttribute (kDanteSubnetPrefix, n), kdottedText (slot.subnetMask));
        out.Kwrite (danteInterfaceAttribute (kDanteGatewayPrefix, n), kdottedText (slot.gateway));
        out.Kwrite (danteInterfaceAttribute (kDanteDNSPrefix, n), kdottedText (slot.dns));
        out.Kwrite (danteInterfaceAttribute (kDanteDHCPPrefix, n), kflagText (slot.dhcp));
    }

    out.Kwrite (kDanteAvailableSampleRates, danteValueListText (availableSampleRates));
    out.Kwrite (kDanteAvailableEncodings, danteValueListText (availableEncodings));
    // The single writes are not checked as they happen; the writer answers for all of them
    // together here.
    return out.KallWritten();
}

bool KDanteDeviceID::KisEqual (const KDeviceID& other) const
{
    const KPairLock locked (*this, other);
    const auto* dante = dynamic_cast<const KDanteDeviceID*> (&other);
    // The class is tested first, so the dereference below is reached only with a Dante record.
    if (dante == nullptr || ! KDeviceID::KisEqual (other))
        return false;

    const auto& o = *dante;
    if (numIn != o.numIn || numOut != o.numOut || numInterfaces != o.numInterfaces || vendorName != o.vendorName
        || productType != o.productType || productVersion != o.productVersion || danteModelName != o.danteModelName
        || softwareVersion != o.softwareVersion || firmwareVersion != o.firmwareVersion || sampleRate != o.sampleRate
        || encoding != o.encoding || capabilityMask != o.capabilityMask || clockPreferredMaster != o.clockPreferredMaster
        || clockSlaveOnly != o.clockSlaveOnly)
        return false;

    // Both counts are known to be equal by now, so one length serves both arrays, and the bound of
    // 0..2 keeps it inside them. With a count of 1, differing values in slot 1 don't matter.
    return std::equal (interfaces.begin(), interfaces.begin() + numInterfaces, o.interfaces.begin());
}

void KDanteDeviceID::KcopyFrom (const KDeviceID& source, bool keepLocal)
{
    const KPairLock locked (*this, source);
    // Runs before the class check, so a source of another class still passes on its base part.
    KDeviceID::KcopyFrom (source, keepLocal);

    const auto* dante = dynamic_cast<const KDanteDeviceID*> (&source);
    if (dante == nullptr)
        return;

    const auto& s = *dante;
    vendorName = s.vendorName;
    numIn = s.numIn;
    numOut = s.numOut;
    // Bounded again, because the copy at the end uses this count as its length in both arrays.
    numInterfaces = danteBoundedInterfaceCount (s.numInterfaces, "KDanteDeviceID->KcopyFrom");
    productType = s.productType;
    productVersion = s.productVersion;
    danteModelName = s.danteModelName;
    softwareVersion = s.softwareVersion;
    firmwareVersion = s.firmwareVersion;
    sampleRate = s.sampleRate;
    availableSampleRates = s.availableSampleRates;
    encoding = s.encoding;
    availableEncodings = s.availableEncodings;
    capabilityMask = s.capabilityMask;
    clockPreferredMaster = s.clockPreferredMaster;
    clockSlaveOnly = s.clockSlaveOnly;
    // With a count of 1 only slot 0 is overwritten, and slot 1 keeps what it held.
    std::copy (s.interfaces.begin(), s.interfaces.begin() + numInterfaces, interfaces.begin());
}

const KDanteDeviceID::Interface* KDanteDeviceID::kfindDanteInterface (int interfaceNumber, const char* getterName) const
{
    // This lock ends on return while the pointer still refers into the record, so a caller must
    // hold the lock itself for as long as it reads the slot.
    const juce::ScopedLock sl (krecordLock());
    // Checked against the slots, not numInterfaces: with a count of 1, number 1 still yields its
    // slot, holding defaults or older values, while 2 and -1 are logged and give null.
    if (interfaceNumber >= 0 && interfaceNumber < kNumInterfaceSlots)
        return &interfaces[(size_t) interfaceNumber];

    KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KDanteDeviceID->") + getterName + ": Invalid interface Number "
                                              + juce::String (interfaceNumber));
    return nullptr;
}

std::optional<KMACBytes> KDanteDeviceID::KgetDanteDeviceMac (int interfaceNumber) const
{
    // Taken here and again inside the lookup, which works because a JUCE CriticalSection can be
    // re-entered by its own thread. The outer lock covers the copying of the value; the getters
    // below follow the same pattern.
    const juce::ScopedLock sl (krecordLock());
    const auto* slot = kfindDanteInterface (interfaceNumber, "KgetDanteDeviceMac");
    return slot != nullptr ? std::optional<KMACBytes> (slot->mac) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceID::KgetDanteDeviceIP (int interfaceNumber) const
{
    const juce::ScopedLock sl (krecordLock());
    const auto* slot = kfindDanteInterface (interfaceNumber, "KgetDanteDeviceIP");
    return slot != nullptr ? std::optional<KIPv4Bytes> (slot->ip) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceID::KgetDanteDeviceSubnetMask (int interfaceNumber) const
{
    const juce::ScopedLock sl (krecordLock());
    const auto* slot = kfindDanteInterface (interfaceNumber, "KgetDanteDeviceSubnetMask");
    return slot != nullptr ? std::optional<KIPv4Bytes> (slot->subnetMask) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceID::KgetDanteDeviceGateway (int interfaceNumber) const
{
    const juce::ScopedLock sl (krecordLock());
    const auto* slot = kfindDanteInterface (interfaceNumber, "KgetDanteDeviceGateway");
    return slot != nullptr ? std::optional<KIPv4Bytes> (slot->gateway) : std::nullopt;
}

std::optional<KIPv4Bytes> KDanteDeviceID::KgetDanteDeviceDNS (int interfaceNumber) const
{
    const juce::ScopedLock sl (krecordLock());
    const auto* slot = kfindDanteInterface (interfaceNumber, "KgetDanteDeviceDNS");
    return slot != nullptr ? std::optional<KIPv4Bytes> (slot->dns) : std::nullopt;
}

bool KDanteDeviceID::KgetDanteDeviceDHCP (int interfaceNumber) const
{
    const juce::ScopedLock sl (krecordLock());
    const auto* slot = kfindDanteInterface (interfaceNumber, "KgetDanteDeviceDHCP");
    // An invalid number also gives false, so the answer alone doesn't tell it from DHCP being off;
    // only the log line does.
    return slot != nullptr && slot->dhcp;
}
