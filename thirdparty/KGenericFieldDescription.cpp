/*
 * Moves one field of a protocol message between its XML element and its members. Loading takes the
 * attributes first, then converts the text of the fixed value to bytes under the data type just
 * read, and last reads the nested proxy record. Saving writes the kept text, not the bytes, so
 * KparseDefinedValue keeps the two in step. The string table is only a borrowed pointer, resolved
 * in a separate step after loading, and a copied field needs that step again.
 */
#include "thirdparty/KGenericFieldDescription.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericProtocolRecord.h"
#include "thirdparty/KGenericXmlNames.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
    // Fixed values are kept least significant byte first whatever the machine; the engine
    // applies the field's own byte order when it places them in a message.
    template <typename Value>
    std::vector<juce::uint8> fieldLittleEndianBytes (Value value)
    {
        // The bits are copied as they are, so float and double must be IEEE 754 for the bytes to
        // be the same on every machine: 1.5f is 0x3FC00000 and gives 00 00 C0 3F.
        static_assert (std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);
        using Bits = std::conditional_t<sizeof (Value) == 1, juce::uint8,
                     std::conditional_t<sizeof (Value) == 2, juce::uint16,
                     std::conditional_t<sizeof (Value) == 4, juce::uint32, juce::uint64>>>;
        Bits bits;
        std::memcpy (&bits, &value, sizeof (Value));
        std::vector<juce::uint8> bytes (sizeof (Value));
        for (size_t i = 0; i < sizeof (Value); ++i)
            bytes[i] = (juce::uint8) (bits >> (8 * i));
        return bytes;
    }

    // Gives four bytes: 1 for the expected word in any letter case, 0 for every other text, so "1"
    // under the TRUE/FALSE type counts as false. The result is never empty, which makes false a
    // fixed value too.
    std::vector<juce::uint8> fieldFlagBytes (const juce::String& text, const char* trueText)
    {
        return fieldLittleEndianBytes ((juce::int32) (text.equalsIgnoreCase (trueText) ? 1 : 0));
    }

    // A flag that is not set writes no attribute and counts as success, so calls can be chained
    // and only a failed write stops them.
    bool fieldWriteFlag (juce::OutputStream& stream, const char* name, bool flag)
    {
        return ! flag || KDefinitionXml::KwriteAttribute (stream, name, KXmlText::kTrueWord);
    }

    bool fieldWriteNumber (juce::OutputStream& stream, const char* name, int value, bool written)
    {
        return ! written || KDefinitionXml::KwriteAttribute (stream, name, juce::String (value));
    }
}

// Both are defined here, where KGenericProtocolRecord is a complete type, because the unique_ptr
// member needs that to delete it.
KGenericFieldDescription::KGenericFieldDescription() = default;
KGenericFieldDescription::~KGenericFieldDescription() = default;

bool KGenericFieldDescription::KloadXML (const juce::XmlElement& element)
{
    const auto number = [&element] (const char* name, int absent) { return KDefinitionXml::KgetClampedIntegerAttribute (element, name, absent); };
    const auto flag = [&element] (const char* name) { return KDefinitionXml::KgetFlagAttribute (element, name); };

    fieldNumber = (juce::uint8) (number (KGenericXml::kID, 0) & 0xff);
    isKey = flag (KGenericXml::kIsKey);
    isDeviceKey = flag (KGenericXml::kIsDeviceKey);
    isValue = flag (KGenericXml::kIsValue);
    isProxy = flag (KGenericXml::kIsProxy);
    isDynamicUDPPort = flag (KGenericXml::kIsDynamicUDPPort);
    isSequenceNumber = flag (KGenericXml::kIsSequenceNumber);
    // Only the low eight bits count, read as signed: an absent entry stays -1, and 200 becomes
    // -56, which KsaveXML leaves out as it does every negative entry.
    parameterEntry = (juce::int8) (juce::uint8) (number (KGenericXml::kParameterEntry, -1) & 0xff);
    width = number (KGenericXml::kWidth, -1);

    littleEndian = flag (KGenericXml::kLittleEndian);
    // Both 0 and the absent value -1 mean variable width, but KsaveXML leaves out only -1.
    fixedWidth = width > 0;

    writeTerminator = flag (KGenericXml::kWriteTerminator);
    readTerminator = flag (KGenericXml::kReadTerminator);
    terminatorByte = (juce::uint8) (KDefinitionXml::KgetHexAttribute (element, KGenericXml::kTerminatorByte) & 0xff);
    formatText = KDefinitionXml::KgetTextAttribute (element, KGenericXml::kFormat);
    dataType = number (KGenericXml::kFieldDataType, K_FIELD_UNKNOW_TYPE);
    decimalPlaces = number (KGenericXml::kValueDecimals, 0);
    checksumType = number (KGenericXml::kChecksumType, 0);
    checksumRequired = flag (KGenericXml::kChecksumRequired);
    validate = flag (KGenericXml::kValidate);
    stringTableID = number (KGenericXml::kStringLookupTable, -1);

    // After the data type, so that the order of the attributes does not matter.
    definedText = KDefinitionXml::KgetTextAttribute (element, KGenericXml::kDefinedValue);
    // KparseDefinedValue does not run for an empty text, so bytes from an earlier load have to go
    // here.
    definedBytes.clear();
    if (definedText.isNotEmpty())
        KparseDefinedValue (definedText);

    fieldProxy.reset();
    if (isProxy)
    {
        // Only the first matching child counts. A proxy field without one keeps a null fieldProxy,
        // which KsaveXML and KcopyTo allow for.
        for (const auto* child : element.getChildIterator())
        {
            if (KDefinitionXml::KhasTagName (child, KGenericXml::kFieldProxy))
            {
                KcreateFieldProxy()->KloadXML (*child);
                break;
            }
        }
    }
    return true;
}

bool KGenericFieldDescription::KsaveXML (juce::OutputStream& stream) const
{
    // Terminators belong to text without a fixed width; for any other field the three terminator
    // attributes are not written.
    const bool variableText = KisGenericTextType (dataType) && ! fixedWidth;

    // The chain stops at the first failed write, so a false result can leave a partial element in
    // the stream.
    if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                  + KGenericXml::kField)
        || ! fieldWriteNumber (stream, KGenericXml::kID, fieldNumber, true)
        || ! fieldWriteFlag (stream, KGenericXml::kIsKey, isKey)
        || ! fieldWriteFlag (stream, KGenericXml::kIsDeviceKey, isDeviceKey)
        || ! fieldWriteFlag (stream, KGenericXml::kIsValue, isValue)
        || ! fieldWriteFlag (stream, KGenericXml::kIsProxy, isProxy)
        || ! fieldWriteFlag (stream, KGenericXml::kIsDynamicUDPPort, isDynamicUDPPort)
        || ! fieldWriteFlag (stream, KGenericXml::kIsSequenceNumber, isSequenceNumber)
        || ! fieldWriteNumber (stream, KGenericXml::kParameterEntry, parameterEntry, (isKey || isDeviceKey) && parameterEntry >= 0)
        || ! fieldWriteNumber (stream, KGenericXml::kWidth, width, width != -1)
        || ! fieldWriteFlag (stream, KGenericXml::kLittleEndian, littleEndian)
        || ! fieldWriteFlag (stream, KGenericXml::kWriteTerminator, variableText && writeTerminator)
        || ! fieldWriteFlag (stream, KGenericXml::kReadTerminator, variableText && readTerminator))
        return false;

    // Written even when the byte is 0, as two hex digits: 13 becomes 0d.
    if (variableText && ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kTerminatorByte,
                                                           juce::String::toHexString ((int) terminatorByte).paddedLeft ('0', 2)))
        return false;
    if (formatText.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kFormat, formatText))
        return false;

    // CS_TYPE is also kept on the fields that add to a checksum of another type than the
    // sum; otherwise a saved protocol would move their bytes into the sum.
    if (! fieldWriteNumber (stream, KGenericXml::kFieldDataType, dataType, true)
        || ! fieldWriteFlag (stream, KGenericXml::kChecksumRequired, checksumRequired)
        || ! fieldWriteNumber (stream, KGenericXml::kChecksumType, checksumType, dataType == K_FIELD_CHECKSUM || checksumType != 0)
        || ! fieldWriteNumber (stream, KGenericXml::kValueDecimals, decimalPlaces, decimalPlaces != 0)
        || ! fieldWriteFlag (stream, KGenericXml::kValidate, validate)
        || ! fieldWriteNumber (stream, KGenericXml::kStringLookupTable, stringTableID, stringTableID >= 0))
        return false;

    // The text goes out as it was read: 300 in an 8-bit field is held as the byte 2C but saved as
    // 300.
    if (definedText.isNotEmpty() && ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kDefinedValue, definedText))
        return false;

    return KUtility::KwriteStringToStream (stream, KXmlText::kClose)
        && (! isProxy || fieldProxy == nullptr || fieldProxy->KsaveXML (stream))
        && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kOpenEnd) + KGenericXml::kField
                                                   + KXmlText::kClose);
}

void KGenericFieldDescription::KparseDefinedValue (const juce::String& text)
{
    // Stays empty for a type without a case below, such as K_FIELD_CHECKSUM, and empty bytes mean
    // no fixed value.
    std::vector<juce::uint8> bytes;

    switch (dataType)
    {
        case K_FIELD_BINARY:
            bytes = KDefinitionXml::KsplitHexByteList (text);
            break;
        case K_FIELD_UINT8:
        case K_FIELD_INT8:
        case K_FIELD_ASCII_HEX_BYTE:
            // Signed and unsigned types can share a case, since the mask gives both the same bits:
            // -1 and 255 become FF.
            bytes = fieldLittleEndianBytes ((juce::uint8) (KUtility::KparseLeadingInteger (text) & 0xff));
            break;
        case K_FIELD_UINT16:
        case K_FIELD_INT16:
            bytes = fieldLittleEndianBytes ((juce::uint16) (KUtility::KparseLeadingInteger (text) & 0xffff));
            break;
        case K_FIELD_UINT32:
        case K_FIELD_INT32:
        case K_FIELD_ASCII_INT32:
            // A number that travels as digits is still held in binary: 25 under
            // K_FIELD_ASCII_INT32 gives 19 00 00 00.
            bytes = fieldLittleEndianBytes ((juce::int32) KUtility::KparseLeadingInteger (text));
            break;
        case K_FIELD_UINT64:
        case K_FIELD_INT64:
            // The signed 64-bit range, with the nearest end beyond it.
            bytes = fieldLittleEndianBytes ((juce::int64) std::strtoll (text.toRawUTF8(), nullptr, 10));
            break;
        case K_FIELD_DOUBLE:
        case K_FIELD_ASCII_DOUBLE:
            bytes = fieldLittleEndianBytes (text.getDoubleValue());
            break;
        case K_FIELD_FLOAT:
            bytes = fieldLittleEndianBytes ((float) text.getDoubleValue());
            break;
        case K_FIELD_BOOL_TRUE_FALSE: bytes = fieldFlagBytes (text, "TRUE"); break;
        case K_FIELD_BOOL_YES_NO:     bytes = fieldFlagBytes (text, "YES"); break;
        case K_FIELD_BOOL_ON_OFF:     bytes = fieldFlagBytes (text, "ON"); break;
        case K_FIELD_ASCII:
        case K_FIELD_QUOTED_ASCII:
        case K_FIELD_DOUBLE_QUOTED_ASCII:
        {
            // Takes the UTF-8 bytes without the terminating zero and adds no quotes for the quoted
            // types. A character beyond ASCII takes several bytes.
            const auto* utf8 = text.toRawUTF8();
            bytes.assign (utf8, utf8 + text.getNumBytesAsUTF8());
            break;
        }
        default:
            break;
    }

    // The text may be definedText itself, as in KloadXML, so that member is replaced last, after
    // the conversion has read it.
    definedBytes = std::move (bytes);
    definedText = definedBytes.empty() ? juce::String() : text;
}

// The earlier proxy is destroyed, so pointers taken from KgetFieldProxy before are no longer
// valid. The isProxy flag is not touched, and KsaveXML leaves the proxy out while it is false.
KGenericProtocolRecord* KGenericFieldDescription::KcreateFieldProxy()
{
    fieldProxy = std::make_unique<KGenericProtocolRecord>();
    return fieldProxy.get();
}

void KGenericFieldDescription::KresolveStringLookupTable (const KGenericStringTableMap& stringTables)
{
    // The field does not own the table, which must live as long as the pointer is used. The number
    // comes from KloadXML, so resolving has to follow it.
    const auto* found = stringTableID >= 0 ? stringTables.Kfind (stringTableID) : nullptr;
    stringTable = found != nullptr ? found->get() : nullptr;
}

void KGenericFieldDescription::KcopyTo (KGenericFieldDescription* destination) const
{
    // Copying a field onto itself would clear its resolved string table.
    if (destination == nullptr || destination == this)
        return;

    // The class is non-copyable, so the members are copied one by one; a member added to the class
    // needs a line here too.
    auto& d = *destination;
    d.fieldNumber = fieldNumber;
    d.isKey = isKey;
    d.isDeviceKey = isDeviceKey;
    d.isValue = isValue;
    d.isProxy = isProxy;
    d.isDynamicUDPPort = isDynamicUDPPort;
    d.isSequenceNumber = isSequenceNumber;
    d.parameterEntry = parameterEntry;
    d.fixedWidth = fixedWidth;
    d.width = width;
    d.littleEndian = littleEndian;
    d.writeTerminator = writeTerminator;
    d.readTerminator = readTerminator;
    d.terminatorByte = terminatorByte;
    d.formatText = formatText;
    d.dataType = dataType;
    d.decimalPlaces = decimalPlaces;
    d.checksumRequired = checksumRequired;
    d.checksumType = checksumType;
    d.validate = validate;
    d.stringTableID = stringTableID;
    d.stringTable = nullptr;
    d.fieldProxy = fieldProxy != nullptr ? std::make_unique<KGenericProtocolRecord> (*fieldProxy) : nullptr;
    d.definedText = definedText;
    d.definedBytes = definedBytes;
}
