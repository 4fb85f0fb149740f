/*
 * Identifies a parameter reached through a message protocol and converts its values between the
 * device's range, the control's range and display text. The key segments are hashed into a cached
 * key and a cached address, while the protocol and message numbers select a value table through
 * KattachProtocolMapping. Where a conversion uses that table, it asks it first; without one it
 * computes from dspMinimum, dspMaximum and dspDecimals. The protocol and message numbers therefore
 * have to be in place before the table is attached, and the table before values are converted.
 */
#include "dsp/KDSPGenericParameterID.h"

#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KGenericProtocolDefinition.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KHashes.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KTextConversions.h"
#include "thirdparty/KGenericValueTable.h"

#include <cmath>
#include <limits>

namespace
{
    // A null pointer gives null too, so the comparisons and KcopyFrom test the result once for
    // both cases.
    const KDSPGenericParameterID* genericOrNull (const KDSPParameterID* other)
    {
        return dynamic_cast<const KDSPGenericParameterID*> (other);
    }

    /** 10^decimals for 1 to 4 decimals; 0 (no scaling) for any other count. */
    int genericDecimalScale (juce::int32 decimals)
    {
        switch (decimals)
        {
            case 1: return 10;
            case 2: return 100;
            case 3: return 1000;
            case 4: return 10000;
            default: return 0;
        }
    }

    /** The editing setters' common step: refuse, or store a value that differs. */
    template <typename Value>
    bool genericStoreChecked (Value& field, const Value& value, bool allowed, bool& changed)
    {
        // Reset before the refusal, so a refused call never leaves the caller with an old true.
        // The return value tells whether the value was acceptable, "changed" whether the field was
        // altered.
        changed = false;
        if (! allowed)
            return false;
        changed = field != value;
        if (changed)
            field = value;
        return true;
    }

    /** A 32-bit difference, wrapping as the device arithmetic does. */
    juce::int64 genericDifference (juce::int32 a, juce::int32 b)
    {
        // Subtracting as unsigned avoids signed overflow, which is undefined: 2147483647 minus -1
        // wraps to -2147483648. The 64-bit return type lets callers multiply two differences
        // without overflow.
        return (juce::int32) ((juce::uint32) a - (juce::uint32) b);
    }

    bool genericWriteUnsigned (juce::OutputStream& stream, const char* name, juce::uint32 value)
    {
        return value == 0 || KDefinitionXml::KwriteAttribute (stream, name, juce::String (value));
    }

    // The "absent" value has to equal the default the loader uses for the same attribute, or a
    // value left out would come back as a different one.
    bool genericWriteSigned (juce::OutputStream& stream, const char* name, juce::int32 value, juce::int32 absent)
    {
        return value == absent || KDefinitionXml::KwriteAttribute (stream, name, juce::String (value));
    }
}

// Calls neither KupdateParameterKey nor KupdateParameterAddress itself; when an identifier already
// in use is loaded again, call both afterwards so that they follow the new segments.
bool KDSPGenericParameterID::KloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    KDSPParameterID::KloadDSPParamXMLAttribute (element);

    const auto unsignedNumber = [&element] (const char* name) { return (juce::uint32) KDefinitionXml::KgetIntegerAttribute (element, name, 0); };

    ipText = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kIP);
    // Only the exact false text switches periodic reading off, which is why the writer stores this
    // attribute only when it is off.
    periodicRead = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kPeriodicRead) != KDSPXml::kFalse;
    devicePermID = KDefinitionXml::KgetUInt16Attribute (element, KDSPXml::kDevicePermID);
    protocolID = unsignedNumber (KDSPXml::kProtocol);
    writeMessageID = unsignedNumber (KDSPXml::kWriteMessageID);
    writeReplyID = unsignedNumber (KDSPXml::kWriteReplyID);
    readMessageID = unsignedNumber (KDSPXml::kReadMessageID);
    readReplyID = unsignedNumber (KDSPXml::kReadReplyID);
    // Without attributes the device range is 0 to 1 with no decimals; the writer omits exactly
    // these three values.
    dspMaximum = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kDSPMaximum, 1);
    dspMinimum = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kDSPMinimum, 0);
    dspDecimals = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kDSPDecimals, 0);
    unitText = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kDSPUnit);

    keyData.KloadSegmentsXML (element, KDSPXml::kKeyAttr);
    KloadDevAttrXML (element);
    return true;
}

bool KDSPGenericParameterID::KwriteDSPParamXML (juce::OutputStream& stream)
{
    // The order builds the element: tag name, base part, key segments, device attributes, closing
    // tag. A failed write stops it with false and leaves the element incomplete in the stream.
    if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KDSPXml::kGenericControl)
        || ! KDSPParameterID::KwriteDSPParamXML (stream))
        return false;

    // Each key element on its line, its attributes each followed by a blank and one blank as
    // content. Values are escaped like the device data's, so that any text survives a save.
    for (int i = 0; i < keyData.KgetSegmentCount(); ++i)
    {
        if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KDSPXml::kKeyAttr + " ")
            || ! KUtility::KwriteStringToStream (stream, juce::String (KDSPXml::kSegmentType) + "=\"" + juce::String (keyData.KgetSegmentType (i)) + "\" ")
            || ! KUtility::KwriteStringToStream (stream, juce::String (KDSPXml::kSegmentValue) + "=\""
                                                             + KUtility::KescapeXMLText (keyData.KgetSegmentValueText (i)) + "\" ")
            || ! KUtility::KwriteStringToStream (stream, juce::String ("> </") + KDSPXml::kKeyAttr + ">"))
            return false;
    }

    return KwriteDevAttrXML (stream)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KDSPXml::kGenericControl + ">");
}

bool KDSPGenericParameterID::KwriteDSPParamXMLAttribute (juce::OutputStream& stream)
{
    // IP and DSP_UNIT are escaped like every other text attribute: a quote or "<" in them
    // would otherwise make the whole file unreadable.
    return KDefinitionXml::KwriteAttribute (stream, KDSPXml::kIP, ipText)
        && (periodicRead || KDefinitionXml::KwriteAttribute (stream, KDSPXml::kPeriodicRead, KDSPXml::kFalse))
        && genericWriteUnsigned (stream, KDSPXml::kDevicePermID, devicePermID)
        && genericWriteUnsigned (stream, KDSPXml::kProtocol, protocolID)
        && genericWriteUnsigned (stream, KDSPXml::kWriteMessageID, writeMessageID)
        && genericWriteUnsigned (stream, KDSPXml::kWriteReplyID, writeReplyID)
        && genericWriteUnsigned (stream, KDSPXml::kReadMessageID, readMessageID)
        && genericWriteUnsigned (stream, KDSPXml::kReadReplyID, readReplyID)
        && genericWriteSigned (stream, KDSPXml::kDSPMaximum, dspMaximum, 1)
        && genericWriteSigned (stream, KDSPXml::kDSPMinimum, dspMinimum, 0)
        && genericWriteSigned (stream, KDSPXml::kDSPDecimals, dspDecimals, 0)
        && (unitText.isEmpty() || KDefinitionXml::KwriteAttribute (stream, KDSPXml::kDSPUnit, unitText));
}

bool KDSPGenericParameterID::KisSameParameter (const KDSPParameterID* other) const
{
    // Compares the stored keys and computes neither, so both identifiers need a computed key
    // first. The key covers the segments alone: the same parameter on two devices counts as equal
    // here, and KisSameDevice tells them apart.
    const auto* o = genericOrNull (other);
    return o != nullptr && parameterKey == o->parameterKey;
}

bool KDSPGenericParameterID::KisSameDevice (const KDSPParameterID* other) const
{
    // The address is compared as text, so two spellings of one address count as different devices.
    const auto* o = genericOrNull (other);
    return o != nullptr && ipText == o->ipText;
}

// Compares how the parameter is spoken to and scaled; the key segments, the address text and the
// unit are left out.
bool KDSPGenericParameterID::KisSameModuleParameter (const KDSPParameterID* other) const
{
    const auto* o = genericOrNull (other);
    return o != nullptr && protocolID == o->protocolID
        && writeMessageID == o->writeMessageID && writeReplyID == o->writeReplyID
        && readMessageID == o->readMessageID && readReplyID == o->readReplyID
        && dspMaximum == o->dspMaximum && dspMinimum == o->dspMinimum && dspDecimals == o->dspDecimals;
}

void KDSPGenericParameterID::KcopyFrom (const KDSPParameterID* other)
{
    KDSPParameterID::KcopyFrom (other);

    const auto* o = genericOrNull (other);
    // The base part is already copied at this point. Copying onto itself ends here, before the
    // segments would be copied from themselves.
    if (o == nullptr || o == this)
        return;

    ipText = o->ipText;
    periodicRead = o->periodicRead;
    devicePermID = o->devicePermID;
    // Copied together with the segments it is hashed from, so a cached address remains right for
    // the copy.
    parameterAddress = o->parameterAddress;
    devicePhysicalID = o->devicePhysicalID;
    valueTable = o->valueTable;
    protocolID = o->protocolID;
    writeMessageID = o->writeMessageID;
    writeReplyID = o->writeReplyID;
    readMessageID = o->readMessageID;
    readReplyID = o->readReplyID;
    dspMaximum = o->dspMaximum;
    dspMinimum = o->dspMinimum;
    dspDecimals = o->dspDecimals;
    unitText = o->unitText;
    keyData.KcopyFrom (&o->keyData);
    KDeviceGenericParameterID::KcopyFrom (o);
}

// Only the lower 32 bits of the ID are used, kept as address text. That text is what counts:
// KupdateParameterKey derives the lower half of devicePhysicalID from it again.
void KDSPGenericParameterID::KsetDevicePhysicalID (juce::uint64 id)
{
    ipText = KUtility::KconvertIPIntToText ((juce::uint32) id);
    devicePhysicalID |= kAddressDeviceIDTag;
}

juce::uint64 KDSPGenericParameterID::KgetParameterKey()
{
    // A cached key also skips the refresh of devicePhysicalID, so after a change of the address
    // text KupdateParameterKey has to be called directly.
    return parameterKey != kKeyNotComputed ? parameterKey : KupdateParameterKey();
}

juce::uint64 KDSPGenericParameterID::KupdateParameterKey()
{
    // An IP text that is no address gives the lower half 0.
    devicePhysicalID = kAddressDeviceIDTag | KUtility::KconvertIPTextToInt (ipText);
    // Only the used part of the segment data is hashed; neither the device address nor the message
    // numbers enter the key.
    parameterKey = (juce::uint64) KUtility::KgetHashCode64OfData (keyData.KgetData(), keyData.KgetUsedSize());
    return parameterKey;
}

juce::uint32 KDSPGenericParameterID::KgetParameterAddress()
{
    // All bits set marks an address not yet computed. A hash that happens to have this value is
    // merely computed again at each call.
    return parameterAddress != ~(juce::uint32) 0 ? parameterAddress : KupdateParameterAddress();
}

juce::uint32 KDSPGenericParameterID::KupdateParameterAddress()
{
    parameterAddress = (juce::uint32) KUtility::KgetHashCodeOfData (keyData.KgetData(), keyData.KgetUsedSize());
    return parameterAddress;
}

void KDSPGenericParameterID::KclearData()
{
    keyData.KclearData();
    KDeviceGenericParameterID::KclearData();
}

// Maps the device range onto the target range, whose maximum comes first in the arguments. With a
// device range of 0 to 200 and a target of 0 to 1000, 50 gives 0 + 50 * 1000 / 200 = 250. The
// division drops the fraction, a target maximum below its minimum gives a falling line, and values
// outside the device range are extended along the line: 300 gives 1500.
juce::int64 KDSPGenericParameterID::klinearMap (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const
{
    // An empty device range has no slope; its one value maps to the start of the target.
    const auto range = genericDifference (dspMaximum, dspMinimum);
    if (range == 0)
        return targetAtMinimum;

    // Both factors are 32-bit differences, so the product and the quotient fit in 64 bits.
    return targetAtMinimum + genericDifference (deviceValue, dspMinimum) * genericDifference (targetAtMaximum, targetAtMinimum) / range;
}

// False without a table or when the table lacks the value; controlValue is then untouched and the
// callers fall back to klinearMap.
bool KDSPGenericParameterID::klookupControlValue (juce::int32 deviceValue, juce::int64& controlValue) const
{
    int found = 0;
    if (valueTable == nullptr || ! valueTable->KlookupValue (deviceValue, found))
        return false;
    controlValue = found;
    return true;
}

juce::int32 KDSPGenericParameterID::KscaleValueToRange (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const
{
    juce::int64 value = 0;
    if (! klookupControlValue (deviceValue, value))
        value = klinearMap (targetAtMaximum, targetAtMinimum, deviceValue);
    // Keeps the low 32 bits instead of limiting the value, so a mapped 2147483648 comes out as
    // -2147483648.
    return (juce::int32) (juce::uint32) (juce::uint64) value;
}

double KDSPGenericParameterID::KscaleValueToRangeDouble (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const
{
    juce::int64 value = 0;
    if (! klookupControlValue (deviceValue, value))
        value = klinearMap (targetAtMaximum, targetAtMinimum, deviceValue);

    // The decimals apply to table values and computed values alike: 125 with one decimal gives
    // 12.5.
    const int scale = genericDecimalScale (dspDecimals);
    return scale != 0 ? (double) value / scale : (double) value;
}

juce::String KDSPGenericParameterID::KscaleValueToRangeText (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const
{
    if (valueTable != nullptr)
    {
        // A table speaks for every value: one it lacks has no text, not a computed one.
        juce::String text;
        return valueTable->KgetDisplayText (deviceValue, text) ? text : juce::String();
    }
    return juce::String (klinearMap (targetAtMaximum, targetAtMinimum, deviceValue));
}

juce::int32 KDSPGenericParameterID::KgetRawValue (double number) const
{
    // The table is searched by the displayed number. One it does not list is not refused but
    // scaled and rounded like a number without a table.
    int controlValue = 0;
    if (valueTable != nullptr && valueTable->KlookupDisplayValue (number, controlValue))
        return controlValue;

    const int scale = genericDecimalScale (dspDecimals);
    // Adding 0.5 before the floor rounds halves upwards for both signs: with one decimal, 1.25
    // becomes 13 and -1.25 becomes -12.
    return KUtility::KtruncateToInt32 (std::floor ((scale != 0 ? number * scale : number) + 0.5));
}

// The way back from control to device value: 250 in a control range of 0 to 1000 gives 250 * 200 /
// 1000 = 50 for a device range of 0 to 200. A value missing from the table is computed in the same
// way.
juce::int32 KDSPGenericParameterID::KscaleToDSPValue (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 controlValue) const
{
    int deviceValue = 0;
    if (valueTable != nullptr && valueTable->KlookupDSPValue (controlValue, deviceValue))
        return deviceValue;

    // An empty control range would divide by zero below.
    if (targetAtMaximum == targetAtMinimum)
        return dspMinimum;

    // Unset control limits span the whole 32-bit range, so the differences and their product
    // are taken wider than the values.
    const auto scaled = (__int128) ((juce::int64) controlValue - targetAtMinimum) * ((juce::int64) dspMaximum - dspMinimum)
                        / ((juce::int64) targetAtMaximum - targetAtMinimum) + dspMinimum;
    // Limits the result to what 32 bits can hold, not to the device range: a control value beyond
    // its own limits gives a device value beyond dspMinimum or dspMaximum.
    return (juce::int32) juce::jlimit<__int128> (std::numeric_limits<juce::int32>::min(), std::numeric_limits<juce::int32>::max(), scaled);
}

juce::int32 KDSPGenericParameterID::KscaleDoubleToDSPValue (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, double number) const
{
    const int scale = genericDecimalScale (dspDecimals);
    const auto rounded = KUtility::KtruncateToInt32 (std::floor ((scale != 0 ? number * scale : number) + 0.5));
    return KscaleToDSPValue (targetAtMaximum, targetAtMinimum, rounded);
}

juce::String KDSPGenericParameterID::KgetValueText (juce::int32 value) const
{
    if (valueTable != nullptr)
    {
        int deviceValue = 0;
        juce::String text;
        // Takes a control value, but the table's texts are found by device value, hence the two
        // lookups. If either fails the text is empty.
        return valueTable->KlookupDSPValue (value, deviceValue) && valueTable->KgetDisplayText (deviceValue, text) ? text : juce::String();
    }

    switch (dspDecimals)
    {
        case 1: return juce::String::formatted ("%.1f", value / 10.0);
        // The number of places is fixed, so trailing zeros stay: 1200 with two decimals reads
        // "12.00".
        case 2: return juce::String::formatted ("%.2f", value / 100.0);
        case 3: return juce::String::formatted ("%.3f", value / 1000.0);
        default: return juce::String (value);
    }
}

double KDSPGenericParameterID::KgetDoubleValue (juce::int32 value) const
{
    // The table plays no part here; the value is already a control value and only its decimal
    // point is placed.
    const int scale = genericDecimalScale (dspDecimals);
    return scale != 0 ? (double) value / scale : (double) value;
}

// Snaps downwards on a grid that starts at the minimum, not at 0: 37 with minimum 5 and step 10
// has the offset 32, loses the remainder 2 and becomes 35. Values at or beyond a limit come back
// unchanged, so the maximum can be reached even when it is off the grid.
juce::int32 KDSPGenericParameterID::KsnapToStep (juce::int32 value, juce::int32 maximum, juce::int32 minimum, juce::int32 step)
{
    // A step of 0 would divide by zero; a negative one has no grid.
    if (step <= 0 || step >= 0x7fffffff || value <= minimum || value >= maximum)
        return value;

    // value - minimum can exceed the 32-bit range; the result lies between minimum and value.
    const auto offset = (juce::int64) value - minimum;
    return (juce::int32) (value - offset % step);
}

// Has to be called again after the protocol or a message number changes, since neither loading nor
// the setters look up the table.
void KDSPGenericParameterID::KattachProtocolMapping()
{
    const auto* protocol = dynamic_cast<const KGenericProtocolDefinition*> (
        KDefinitionLibraryManager::KgetInstance().KgetDefinition ((int) protocolID));

    // An unknown protocol number, or a definition of another kind, leaves the table attached
    // before in place.
    if (protocol != nullptr)
        valueTable = protocol->KfindParameterMapping ((int) writeMessageID, (int) writeReplyID, (int) readMessageID, (int) readReplyID);
}

//==============================================================================
bool KDSPGenericParameterID::KsetDecimal (juce::int32 value, bool& changed)
{
    // More than four decimals are refused because genericDecimalScale has no factor for them.
    return genericStoreChecked (dspDecimals, value, value <= 4, changed);
}

bool KDSPGenericParameterID::KsetMinimum (juce::int32 value, bool& changed)
{
    // Checked against the maximum of the moment, so the order matters when both limits move. From
    // 0 to 1 up to 10 to 20, the maximum has to be set first, as a minimum of 10 is refused while
    // the maximum is 1. Equal limits are accepted, and klinearMap handles the empty range.
    return genericStoreChecked (dspMinimum, value, value <= dspMaximum, changed);
}

bool KDSPGenericParameterID::KsetMaximum (juce::int32 value, bool& changed)
{
    // The mirror case: to move both limits below the present minimum, set the minimum first.
    return genericStoreChecked (dspMaximum, value, value >= dspMinimum, changed);
}

// These setters accept any value and so return true each time; only "changed" tells whether
// something was stored.
bool KDSPGenericParameterID::KsetReadReplyID (juce::uint32 id, bool& changed) { return genericStoreChecked (readReplyID, id, true, changed); }
bool KDSPGenericParameterID::KsetReadMessageID (juce::uint32 id, bool& changed) { return genericStoreChecked (readMessageID, id, true, changed); }
bool KDSPGenericParameterID::KsetWriteReplyID (juce::uint32 id, bool& changed) { return genericStoreChecked (writeReplyID, id, true, changed); }
bool KDSPGenericParameterID::KsetWriteMessageID (juce::uint32 id, bool& changed) { return genericStoreChecked (writeMessageID, id, true, changed); }
bool KDSPGenericParameterID::KsetProtocol (juce::uint32 id, bool& changed) { return genericStoreChecked (protocolID, id, true, changed); }
bool KDSPGenericParameterID::KsetUnit (const juce::String& text, bool& changed) { return genericStoreChecked (unitText, text, true, changed); }
