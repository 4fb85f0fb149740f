/*
 * Keeps the editable description of a command exchange with a third-party device, and converts
 * values between on-screen controls and the device's number range. Loading reads the XML
 * attributes into fields and then builds the byte forms from them; saving writes the fields back
 * and leaves out several that hold their loader default. The text setters convert the changed text
 * at once, while setters for framing and value format rebuild the byte forms as a whole. The
 * parameter key, read hash and device physical ID are caches over the byte forms, IP text and
 * port, so they must be refreshed after those sources change. The scaling and text functions at
 * the end use only the range, decimals and value format and change nothing.
 */
#include "dsp/KDSP3rdPartyParameterID.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KByteBlocks.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"

#include <cmath>
#include <limits>

namespace
{
    // Gives null both for a null argument and for an identifier of another variant, so callers
    // need just one test.
    const KDSP3rdPartyParameterID* thirdPartyOrNull (const KDSPParameterID* other)
    {
        return dynamic_cast<const KDSP3rdPartyParameterID*> (other);
    }

    // Every IPv4 of a device of another maker reads 255 in its second octet, so that its
    // physical ID never meets the 0x0F000000 form of the maker's own address-only IDs.
    constexpr juce::uint32 thirdPartyAddressMarker = 0x00FF0000;

    // The scaling is specified in 64-bit integers, but the product of two 33-bit differences
    // (or of a rounded double) can exceed them, so it is formed in 128 bits. The low 32 bits
    // are the answer.
    int thirdPartyScale (__int128 offset, juce::int64 numerator, juce::int64 denominator, juce::int64 base)
    {
        // Multiplies before dividing, so the fraction is lost once, at the end. The division
        // truncates toward zero before base is added: 3 × 255 / 10 gives 76, and -3 × 255 / 10
        // gives -76. The denominator must not be zero, which the callers rule out by testing for
        // an empty range first.
        const auto scaled = offset * numerator / denominator + base;
        // Goes through unsigned types so that a result too large for an int wraps to its low 32
        // bits instead of saturating.
        return (int) (juce::uint32) (juce::uint64) scaled;
    }

    // The range test also guards the table index: a count outside 1 to 4, negative ones included,
    // means no decimals and gives 1.0.
    double thirdPartyPowerOfTen (int decimals) noexcept
    {
        // Exact powers, so that 0.25 × 100 is 25 and not a hair below.
        constexpr double powers[] = { 1.0, 10.0, 100.0, 1000.0, 10000.0 };
        return decimals >= 1 && decimals <= KDSP3rdPartyParameterID::kMaximumDecimals ? powers[decimals] : 1.0;
    }

    // floor (x + 0.5) within the type's range; a value that is not a number gives 0.
    template <typename Integer>
    Integer thirdPartyRoundHalfUp (double x)
    {
        // Halves go upward, not away from zero: 2.5 becomes 3 and -2.5 becomes -2.
        const auto rounded = std::floor (x + 0.5);
        // Must come before the limit tests: comparisons with NaN are false, so NaN would fall
        // through to the cast, which is undefined for it.
        if (std::isnan (rounded))
            return 0;
        if (rounded <= (double) std::numeric_limits<Integer>::min())
            return std::numeric_limits<Integer>::min();
        // The test is >= because the largest 64-bit integer has no exact double and turns into
        // 2^63. A rounded value of exactly 2^63 must be caught here, since casting it would
        // overflow.
        if (rounded >= (double) std::numeric_limits<Integer>::max())
            return std::numeric_limits<Integer>::max();
        return (Integer) rounded;
    }

    // Every setter's first step: changed tells whether the value was new and is now stored.
    template <typename Value>
    bool thirdPartyReplace (Value& field, const Value& value, bool& changed)
    {
        // Assigned for an equal value too, so a flag left over from an earlier call cannot
        // survive.
        changed = field != value;
        if (changed)
            field = value;
        return changed;
    }

    bool thirdPartyWriteNumber (juce::OutputStream& stream, const char* name, int value)
    {
        return KDefinitionXml::KwriteAttribute (stream, name, juce::String (value));
    }
}

//==============================================================================
bool KDSP3rdPartyParameterID::KloadDSPParamXMLAttribute (const juce::XmlElement& element)
{
    KDSPParameterID::KloadDSPParamXMLAttribute (element);

    const auto integer = [&element] (const char* name, int defaultValue)
    {
        return KDefinitionXml::KgetIntegerAttribute (element, name, defaultValue);
    };

    ipText = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kThirdPartyIP);
    port = integer (KDSPXml::kThirdPartyPort, 0);
    transport = integer (KDSPXml::kThirdPartyTransport, kTransportTCP);
    keepConnected = KDefinitionXml::KgetFlagAttribute (element, KDSPXml::kThirdPartyKeepConnected);
    // Only the text of kFalse turns periodic reading off, so a missing attribute means on. The
    // writer relies on this and stores the flag only when it is off.
    periodicRead = element.getStringAttribute (KDSPXml::kThirdPartyPeriodicRead) != KDSPXml::kFalse;

    checkSumType = integer (KDSPXml::kThirdPartyCheckSum, kCheckSumNone);
    // Without a checksum the two position fields are not read and keep whatever the object held
    // before.
    if (checkSumType != kCheckSumNone)
    {
        checkSumStart = integer (KDSPXml::kThirdPartyCheckSumStart, -1);
        checkSumLength = integer (KDSPXml::kThirdPartyCheckSumLength, -1);
    }

    writeEnable = KDefinitionXml::KgetFlagAttribute (element, KDSPXml::kThirdPartyWriteEnable);
    readEnable = KDefinitionXml::KgetFlagAttribute (element, KDSPXml::kThirdPartyReadEnable);

    stringFormat = integer (KDSPXml::kThirdPartyStringFormat, kStringFormatText);
    valueFormat = integer (KDSPXml::kThirdPartyValueFormat, kValueFormatDecimalText);
    // The defaults 1, 0 and 0 for maximum, minimum and decimals are the values the writer leaves
    // out. Change them in both places together, or saved identifiers reload with another range.
    maximum = integer (KDSPXml::kThirdPartyMaximum, 1);
    minimum = integer (KDSPXml::kThirdPartyMinimum, 0);
    decimals = integer (KDSPXml::kThirdPartyDecimals, 0);
    unit = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kThirdPartyUnit);
    startType = integer (KDSPXml::kThirdPartyStartType, kStartNone);
    endType = integer (KDSPXml::kThirdPartyEndType, kEndNone);

    // The raw byte counts only for the raw delimiter type, and the writer stores it under the same
    // condition. The cast keeps the low 8 bits, so 258 would load as 2.
    if (startType == kStartRaw)
        startRaw = (juce::uint8) integer (KDSPXml::kThirdPartyStartRaw, 0);
    if (endType == kEndRaw)
        endRaw = (juce::uint8) integer (KDSPXml::kThirdPartyEndRaw, 0);

    // Positions default to -1, which means unset; the writer omits them on the same value.
    if (writeEnable)
    {
        writeRaw = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kThirdPartyWriteRaw);
        writeValueStart = integer (KDSPXml::kThirdPartyWriteValueStart, -1);
        writeValueLength = integer (KDSPXml::kThirdPartyWriteValueLength, -1);
    }

    if (readEnable)
    {
        readRaw = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kThirdPartyReadRaw);
        readResultRaw = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kThirdPartyReadResultRaw);
        readResultValueStart = integer (KDSPXml::kThirdPartyReadResultValueStart, -1);
        readResultValueLength = integer (KDSPXml::kThirdPartyReadResultValueLength, -1);
    }

    // Has to come after all the fields are read, because the conversion depends on the string
    // format, delimiters and checksum settings. A failure is only logged, so one bad text does not
    // stop the identifier from loading.
    if (! KgenerateDataBuffer())
        KUtility::KwriteLog (K_LOG_ERROR, "KDSP3rdPartyParameterID::KloadDSPParamXMLAttribute: Error re-generating data buffer");

    return true;
}

bool KDSP3rdPartyParameterID::KwriteDSPParamXML (juce::OutputStream& stream)
{
    return kwriteElement (stream, KDSPXml::kThirdPartyControl);
}

// Stops at the first attribute that cannot be written and returns false; what went into the stream
// before that stays there.
bool KDSP3rdPartyParameterID::KwriteDSPParamXMLAttribute (juce::OutputStream& stream)
{
    using namespace KDSPXml;

    // IP and unit are user texts: escaped like every other text, so that a quote or an
    // ampersand in them cannot break the project file.
    if (! KDefinitionXml::KwriteAttribute (stream, kThirdPartyIP, ipText)
        || ! thirdPartyWriteNumber (stream, kThirdPartyPort, port)
        || ! thirdPartyWriteNumber (stream, kThirdPartyTransport, transport))
        return false;

    if (keepConnected && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyKeepConnected, kTrue))
        return false;
    if (! periodicRead && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyPeriodicRead, kFalse))
        return false;

    // The three checksum attributes go together, under the condition the loader uses to read the
    // positions.
    if (checkSumType != kCheckSumNone
        && ! (thirdPartyWriteNumber (stream, kThirdPartyCheckSum, checkSumType)
              && thirdPartyWriteNumber (stream, kThirdPartyCheckSumStart, checkSumStart)
              && thirdPartyWriteNumber (stream, kThirdPartyCheckSumLength, checkSumLength)))
        return false;

    if (writeEnable && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyWriteEnable, kTrue))
        return false;
    if (readEnable && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyReadEnable, kTrue))
        return false;

    // Both formats are written even at their initial values. A missing value format loads as
    // decimal text, whereas a new object starts with kValueFormatNone, so omitting it would change
    // the format on reload.
    if (! thirdPartyWriteNumber (stream, kThirdPartyStringFormat, stringFormat)
        || ! thirdPartyWriteNumber (stream, kThirdPartyValueFormat, valueFormat))
        return false;

    if (maximum != 1 && ! thirdPartyWriteNumber (stream, kThirdPartyMaximum, maximum))
        return false;
    if (minimum != 0 && ! thirdPartyWriteNumber (stream, kThirdPartyMinimum, minimum))
        return false;
    if (decimals != 0 && ! thirdPartyWriteNumber (stream, kThirdPartyDecimals, decimals))
        return false;
    if (unit.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyUnit, unit))
        return false;

    if (startType != kStartNone && ! thirdPartyWriteNumber (stream, kThirdPartyStartType, startType))
        return false;
    if (startType == kStartRaw && ! thirdPartyWriteNumber (stream, kThirdPartyStartRaw, startRaw))
        return false;
    if (endType != kEndNone && ! thirdPartyWriteNumber (stream, kThirdPartyEndType, endType))
        return false;
    if (endType == kEndRaw && ! thirdPartyWriteNumber (stream, kThirdPartyEndRaw, endRaw))
        return false;

    // The text and value field of a disabled command are not saved, so saving and reloading drops
    // them even if they were still held in memory.
    if (writeEnable)
    {
        if (writeRaw.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyWriteRaw, writeRaw))
            return false;
        if (writeValueStart != -1 && ! thirdPartyWriteNumber (stream, kThirdPartyWriteValueStart, writeValueStart))
            return false;
        if (writeValueLength != -1 && ! thirdPartyWriteNumber (stream, kThirdPartyWriteValueLength, writeValueLength))
            return false;
    }

    if (readEnable)
    {
        if (readRaw.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyReadRaw, readRaw))
            return false;
        if (readResultRaw.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, kThirdPartyReadResultRaw, readResultRaw))
            return false;
        if (readResultValueStart != -1
            && ! thirdPartyWriteNumber (stream, kThirdPartyReadResultValueStart, readResultValueStart))
            return false;
        if (readResultValueLength != -1
            && ! thirdPartyWriteNumber (stream, kThirdPartyReadResultValueLength, readResultValueLength))
            return false;
    }

    return true;
}

// Compares the caches without computing them, so both identifiers need a current key beforehand.
// The key covers command bytes and not the address: the same command on two devices matches, and
// KisSameDevice has to tell them apart.
bool KDSP3rdPartyParameterID::KisSameParameter (const KDSPParameterID* other) const
{
    const auto* o = thirdPartyOrNull (other);
    return o != nullptr && parameterKey == o->parameterKey;
}

bool KDSP3rdPartyParameterID::KisSameDevice (const KDSPParameterID* other) const
{
    const auto* o = thirdPartyOrNull (other);
    // Compares the text and not the parsed address, so two spellings of one address count as
    // different devices.
    return o != nullptr && ipText == o->ipText;
}

void KDSP3rdPartyParameterID::KcopyFrom (const KDSPParameterID* other)
{
    // Runs before the variant is known, so an identifier of another kind still passes on its
    // common part, and the fields below then stay as they were.
    KDSPParameterID::KcopyFrom (other);

    const auto* o = thirdPartyOrNull (other);
    if (o == nullptr || o == this)
        return;

    ipText = o->ipText;
    port = o->port;
    transport = o->transport;
    keepConnected = o->keepConnected;
    periodicRead = o->periodicRead;
    // The caches are copied as they stand along with the bytes they came from. Nothing is
    // recomputed, so a stale source gives a stale copy.
    readHash = o->readHash;
    devicePhysicalID = o->devicePhysicalID;
    writeEnable = o->writeEnable;
    readEnable = o->readEnable;
    checkSumType = o->checkSumType;
    stringFormat = o->stringFormat;
    valueFormat = o->valueFormat;
    startType = o->startType;
    endType = o->endType;
    maximum = o->maximum;
    minimum = o->minimum;
    decimals = o->decimals;
    unit = o->unit;
    startDelimiter = o->startDelimiter;
    endDelimiter = o->endDelimiter;
    startRaw = o->startRaw;
    endRaw = o->endRaw;
    startDelimiterLength = o->startDelimiterLength;
    endDelimiterLength = o->endDelimiterLength;
    checkSumStart = o->checkSumStart;
    checkSumLength = o->checkSumLength;
    writeValueStart = o->writeValueStart;
    writeValueLength = o->writeValueLength;
    readResultValueStart = o->readResultValueStart;
    readResultValueLength = o->readResultValueLength;
    writeRaw = o->writeRaw;
    readRaw = o->readRaw;
    readResultRaw = o->readResultRaw;
    // Through the byte-block helper: the framework's block assignment hands memcpy a null
    // pointer for an identifier without raw bytes.
    KUtility::KcopyBytes (writeBytes, o->writeBytes);
    KUtility::KcopyBytes (readBytes, o->readBytes);
    KUtility::KcopyBytes (readResultBytes, o->readResultBytes);
    parameterKey = o->parameterKey;
}

juce::uint64 KDSP3rdPartyParameterID::KgetDevicePhysicalID() const { return devicePhysicalID; }

// Computes the key on first use and afterwards returns the cached one. After KsetIP or KsetPort,
// call KupdateParameterKey instead, since this getter would leave the old device physical ID in
// place.
juce::uint64 KDSP3rdPartyParameterID::KgetParameterKey()
{
    return parameterKey != kKeyNotComputed ? parameterKey : KupdateParameterKey();
}

juce::uint64 KDSP3rdPartyParameterID::KupdateParameterKey()
{
    const auto address = KUtility::KconvertIPTextToInt (ipText) | thirdPartyAddressMarker;
    // The port goes through an unsigned 32-bit type because a negative int would otherwise be
    // sign-extended and overwrite the address half.
    devicePhysicalID = ((juce::uint64) address << 32) | (juce::uint32) port;

    // A write-only identifier has no read bytes, so its write command supplies the key.
    const auto& keyBytes = readBytes.isEmpty() ? writeBytes : readBytes;
    parameterKey = (juce::uint64) KUtility::KgetHashCode64OfMemoryBlock (keyBytes);
    return parameterKey;
}

juce::uint32 KDSP3rdPartyParameterID::KgetParameterAddress()
{
    return readHash != kReadHashNotComputed ? readHash : KupdateParameterAddress();
}

juce::uint32 KDSP3rdPartyParameterID::KupdateParameterAddress()
{
    // Unlike the key, this hash does not fall back to the write bytes.
    readHash = (juce::uint32) KUtility::KgetHashCodeOfMemoryBlock (readBytes);
    return readHash;
}

//==============================================================================
void KDSP3rdPartyParameterID::krecomputeKeyAndReadHash()
{
    // Both results come from the byte forms, so call this after a conversion and not before it.
    KupdateParameterKey();
    KupdateParameterAddress();
}

bool KDSP3rdPartyParameterID::kconvertRaw (const juce::String& rawText, juce::MemoryBlock& bytes,
                                           juce::StringArray& parts, int* valueStart, int* valueLength)
{
    const auto converted = KconvertHexTextToData (rawText, bytes, parts, false);

    // Testing one pointer is enough because callers pass both or neither. The test runs even after
    // a failed conversion, against whatever bytes are then present. A field with start 5 and
    // length 4 ends at byte 8, so with 7 bytes both numbers become -1.
    if (valueStart != nullptr && ! KfitsInBytes (bytes, *valueStart, *valueLength))
    {
        *valueStart = -1;
        *valueLength = -1;
    }
    return converted;
}

bool KDSP3rdPartyParameterID::ksetRawText (juce::String& rawText, juce::MemoryBlock& bytes, juce::StringArray& parts,
                                           int* valueStart, int* valueLength, const juce::String& text, bool& changed)
{
    // An equal text is not converted again, so true with changed unset does not say that the
    // stored text is convertible.
    if (! thirdPartyReplace (rawText, text, changed))
        return true;

    // The text stays as typed even when it does not convert, so that the screen can show it
    // and the user can mend it; the caller learns from false that the bytes did not follow.
    return kconvertRaw (rawText, bytes, parts, valueStart, valueLength);
}

bool KDSP3rdPartyParameterID::KsetWriteRaw (const juce::String& text, bool& changed)
{
    return ksetRawText (writeRaw, writeBytes, writeParts, &writeValueStart, &writeValueLength, text, changed);
}

bool KDSP3rdPartyParameterID::KsetReadRaw (const juce::String& text, bool& changed)
{
    const auto converted = ksetRawText (readRaw, readBytes, readParts, nullptr, nullptr, text, changed);
    // Needs the bytes just converted. Clearing the read text leaves no read bytes, and the key
    // then moves over to the write bytes.
    krecomputeKeyAndReadHash();
    return converted;
}

bool KDSP3rdPartyParameterID::KsetReadResultRaw (const juce::String& text, bool& changed)
{
    return ksetRawText (readResultRaw, readResultBytes, readResultParts,
                        &readResultValueStart, &readResultValueLength, text, changed);
}

bool KDSP3rdPartyParameterID::KsetStringFormat (int format, bool& changed)
{
    if (! thirdPartyReplace (stringFormat, format, changed))
        return true;

    // The results of these conversions are not passed on, so true does not mean that the texts
    // suit the new grammar. Without delimiters or checksum, "48 65" is 5 bytes as plain text but 2
    // as blank-separated hexadecimal, so a value field at bytes 4 to 5 is unset by the change.
    if (writeRaw.isNotEmpty())
        kconvertRaw (writeRaw, writeBytes, writeParts, &writeValueStart, &writeValueLength);
    if (readRaw.isNotEmpty())
        kconvertRaw (readRaw, readBytes, readParts, nullptr, nullptr);
    if (readResultRaw.isNotEmpty())
        kconvertRaw (readResultRaw, readResultBytes, readResultParts, &readResultValueStart, &readResultValueLength);

    // Comes after all three conversions because the key may rest on either the read or the write
    // bytes.
    krecomputeKeyAndReadHash();
    return true;
}

// Shared body of the setters whose field affects framing. It answers true even if regeneration
// fails, so it reports on the store and not on the bytes. Being defined in this source file, the
// template can be used only by callers here.
template <typename Value>
bool KDSP3rdPartyParameterID::kstoreAndRegenerate (Value& field, Value value, bool& changed)
{
    if (thirdPartyReplace (field, value, changed))
        KgenerateDataBuffer();
    return true;
}

bool KDSP3rdPartyParameterID::KsetCheckSumType (int type, bool& changed)
{
    if (! thirdPartyReplace (checkSumType, type, changed))
        return true;

    // Set before the regeneration, which needs the length to place the checksum. Going from a
    // 2-byte sum to the printable one shortens it to 1, and switching back does not restore the 2.
    // The start position is left alone.
    if (type == kCheckSumPrintable || checkSumLength < 0)
        checkSumLength = 1;

    KgenerateDataBuffer();
    return true;
}

bool KDSP3rdPartyParameterID::KsetValueFormat (int format, bool& changed)
{
    if (! thirdPartyReplace (valueFormat, format, changed))
        return true;

    // The fixed-size formats overwrite both lengths, since the encoder refuses any other length
    // for them.
    switch (format)
    {
        case kValueFormatInt32:  writeValueLength = readResultValueLength = 4; break;
        case kValueFormatUInt16: writeValueLength = readResultValueLength = 2; break;
        case kValueFormatInt8:   writeValueLength = readResultValueLength = 1; break;
        case kValueFormatBase96: writeValueLength = readResultValueLength = 3; break;
        // Formats without a fixed size keep a usable length: going from the 2-byte format to
        // decimal text leaves 2, while an unset -1 becomes 4.
        default:
            if (writeValueLength < 1)
                writeValueLength = 4;
            if (readResultValueLength < 1)
                readResultValueLength = 4;
            break;
    }

    KgenerateDataBuffer();
    return true;
}

bool KDSP3rdPartyParameterID::KsetStartType (int type, bool& changed) { return kstoreAndRegenerate (startType, type, changed); }
bool KDSP3rdPartyParameterID::KsetEndType (int type, bool& changed) { return kstoreAndRegenerate (endType, type, changed); }
// The byte is stored whatever the start type is, but it is saved to XML only while the type is
// kStartRaw. KsetEndRaw and kEndRaw behave alike.
bool KDSP3rdPartyParameterID::KsetStartRaw (juce::uint8 byte, bool& changed) { return kstoreAndRegenerate (startRaw, byte, changed); }
bool KDSP3rdPartyParameterID::KsetEndRaw (juce::uint8 byte, bool& changed) { return kstoreAndRegenerate (endRaw, byte, changed); }
bool KDSP3rdPartyParameterID::KsetCheckSumStart (int start, bool& changed) { return kstoreAndRegenerate (checkSumStart, start, changed); }
bool KDSP3rdPartyParameterID::KsetCheckSumLength (int length, bool& changed) { return kstoreAndRegenerate (checkSumLength, length, changed); }
bool KDSP3rdPartyParameterID::KsetWriteEnable (bool enable, bool& changed) { return kstoreAndRegenerate (writeEnable, enable, changed); }
bool KDSP3rdPartyParameterID::KsetReadEnable (bool enable, bool& changed) { return kstoreAndRegenerate (readEnable, enable, changed); }

namespace
{
    // The plain setters: refuse, or store a different value.
    bool thirdPartyStoreChecked (int& field, int value, bool allowed, bool& changed)
    {
        // Cleared here because a refusal returns before thirdPartyReplace would set the flag.
        changed = false;
        if (! allowed)
            return false;
        thirdPartyReplace (field, value, changed);
        return true;
    }

    // The value-field setters store whenever their test passes.
    bool thirdPartyStoreField (int& field, int value, bool fits, bool& changed)
    {
        changed = false;
        if (! fits)
            return false;
        field = value;
        changed = true;
        return true;
    }
}

bool KDSP3rdPartyParameterID::KsetDecimal (int value, bool& changed)
{
    // Only the upper bound is tested. Zero and negative counts are accepted and act as no decimals
    // in the conversions.
    return thirdPartyStoreChecked (decimals, value, value <= kMaximumDecimals, changed);
}

bool KDSP3rdPartyParameterID::KsetMinimum (int value, bool& changed)
{
    // Tested against the current maximum, so the order matters when both ends move. From 0..1 to
    // 10..20 the maximum must be set first, because a minimum of 10 is refused while the maximum
    // is 1. Equal ends are allowed, and the scaling functions handle that case.
    return thirdPartyStoreChecked (minimum, value, value <= maximum, changed);
}

bool KDSP3rdPartyParameterID::KsetMaximum (int value, bool& changed)
{
    return thirdPartyStoreChecked (maximum, value, value >= minimum, changed);
}

bool KDSP3rdPartyParameterID::KsetWriteValueStart (int start, bool& changed)
{
    // Tested with the current length, so moving and shortening a field depends on the order. In 8
    // bytes with start 5 and length 4, a start of 7 would end at byte 10 and is refused; set the
    // length to 2 first and it fits. The reply's value field works the same way.
    return thirdPartyStoreField (writeValueStart, start, KfitsInBytes (writeBytes, start, writeValueLength), changed);
}

bool KDSP3rdPartyParameterID::KsetWriteValueLength (int length, bool& changed)
{
    return thirdPartyStoreField (writeValueLength, length, KfitsInBytes (writeBytes, writeValueStart, length), changed);
}

bool KDSP3rdPartyParameterID::KsetReadResultValueStart (int start, bool& changed)
{
    return thirdPartyStoreField (readResultValueStart, start,
                                 KfitsInBytes (readResultBytes, start, readResultValueLength), changed);
}

bool KDSP3rdPartyParameterID::KsetReadResultValueLength (int length, bool& changed)
{
    return thirdPartyStoreField (readResultValueLength, length,
                                 KfitsInBytes (readResultBytes, readResultValueStart, length), changed);
}

bool KDSP3rdPartyParameterID::KsetUnit (const juce::String& text, bool& changed)
{
    // The unit is not part of any command, so no bytes are regenerated.
    thirdPartyReplace (unit, text, changed);
    return true;
}

//==============================================================================
int KDSP3rdPartyParameterID::KscaleValueToRange (int high, int low, int value) const
{
    // An empty device range has one value, and it sits at the bottom of the control.
    if (maximum == minimum)
        return low;
    // Operands are widened before subtracting, because the difference of two ints can overflow an
    // int. Nothing is clamped: with a device range of 0..10 and a control range of 0..255, 3 gives
    // 76 and 12 gives 306.
    return thirdPartyScale ((juce::int64) value - minimum, (juce::int64) high - low, (juce::int64) maximum - minimum, low);
}

// The inverse of KscaleValueToRange, but not an exact one, as both truncate. With the same ranges
// 3 becomes 76, and 76 comes back as 760 / 255 = 2.
int KDSP3rdPartyParameterID::KscaleRangeToValue (int high, int low, int value) const
{
    if (high == low)
        return minimum;
    return thirdPartyScale ((juce::int64) value - low, (juce::int64) maximum - minimum, (juce::int64) high - low, minimum);
}

int KDSP3rdPartyParameterID::KscaleDoubleToValue (int high, int low, double value) const
{
    if (high == low)
        return minimum;
    // high and low are in units with the decimals already multiplied in. With one decimal, 2.5
    // becomes 25; a control range of 0..100 and a device range of 0..1000 then give 250.
    const auto rounded = thirdPartyRoundHalfUp<juce::int64> (value * thirdPartyPowerOfTen (decimals));
    // The rounded number may sit at a 64-bit limit, where subtracting low could overflow, so it is
    // widened first.
    return thirdPartyScale ((__int128) rounded - low, (juce::int64) maximum - minimum, (juce::int64) high - low, minimum);
}

int KDSP3rdPartyParameterID::KgetRawValue (double value) const
{
    // With one decimal, 0.25 gives 3 and -0.25 gives -2. Results beyond the int range stop at its
    // limits, unlike the scaling functions, which wrap.
    return thirdPartyRoundHalfUp<int> (value * thirdPartyPowerOfTen (decimals));
}

double KDSP3rdPartyParameterID::KgetDoubleValue (int value) const
{
    // The divisor is a double, so the fraction survives: 25 with two decimals gives 0.25.
    return value / thirdPartyPowerOfTen (decimals);
}

// With two decimals 12345 reads "123.45". With four it reads "12345", although KgetDoubleValue
// gives 1.2345 for it.
juce::String KDSP3rdPartyParameterID::KgetValueText (int value) const
{
    // Four decimals show as the plain device integer.
    return kformatFixed (value, decimals >= 1 && decimals <= 3 ? decimals : 0, 0);
}

juce::String KDSP3rdPartyParameterID::kformatFixed (int value, int fractionDigits, int width)
{
    // Negated in 64 bits because the lowest int has no positive counterpart in 32.
    const auto magnitude = value < 0 ? -(juce::int64) value : (juce::int64) value;
    auto digits = juce::String (magnitude);

    if (fractionDigits > 0)
    {
        // Pads to one digit more than the fraction so that a digit is left before the point: 5
        // with two fraction digits becomes "005" and then "0.05".
        digits = digits.paddedLeft ('0', fractionDigits + 1);
        digits = digits.dropLastCharacters (fractionDigits) + "." + digits.getLastCharacters (fractionDigits);
    }

    const juce::String sign (value < 0 ? "-" : "");
    // The sign counts toward the width and goes in front of the zeros: -5 with width 4 gives
    // "-005". A width of 0 adds no padding.
    return sign + digits.paddedLeft ('0', width - sign.length());
}

int KDSP3rdPartyParameterID::KgetRawValueForFormat (double value) const
{
    // With two decimals, 1.5 is sent as 150 in decimal text but rounds to 2 in the other formats.
    // KgetValueTextForFormat makes the same distinction and must stay in step with this.
    return valueFormat == kValueFormatDecimalText ? KgetRawValue (value) : thirdPartyRoundHalfUp<int> (value);
}

juce::String KDSP3rdPartyParameterID::KgetValueTextForFormat (int value) const
{
    return valueFormat == kValueFormatDecimalText ? KgetValueText (value) : juce::String (value);
}
