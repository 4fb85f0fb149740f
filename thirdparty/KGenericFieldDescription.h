#pragma once

#include "thirdparty/KGenericFieldDataType.h"
#include "thirdparty/KGenericStringToValueTable.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

class KGenericProtocolRecord;

/** One field of a generic-protocol message (element FIELD): what one contiguous piece of the
    message's bytes holds, where an outgoing value comes from, how a variable-width piece
    ends, its part in the checksum and the fixed value an incoming piece must carry.

    Owned by its message description; read once, then only read (from any thread). */
class KGenericFieldDescription
{
public:
    KGenericFieldDescription();
    ~KGenericFieldDescription();

    /** Sets every member from a FIELD element (absent attributes take the reading defaults,
        WIDTH -1 among them), converts DEFINED_V by the data type read and, for a proxy
        field, reads its first FIELD_PROXY child. The string table is left to the protocol
        reader. Always true. */
    bool KloadXML (const juce::XmlElement& element);

    /** Writes the FIELD element, attributes in their fixed order whatever order they were
        read in; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream) const;

    /** Replaces the fixed value by the text converted under the current data type. A text
        that gives no bytes leaves the field without a fixed value and drops the text. */
    void KparseDefinedValue (const juce::String& text);

    /** Replaces the field proxy by a new, empty one, which the field owns. */
    KGenericProtocolRecord* KcreateFieldProxy();

    /** Points the string table at the table of STRING_LOOKUP_TABLE in the map; none for a
        negative number or one the map does not hold. */
    void KresolveStringLookupTable (const KGenericStringTableMap& stringTables);

    /** Makes the destination a copy of this field, field proxy included; its string table is
        left unresolved, since a copy belongs to another description. Nothing for null. */
    void KcopyTo (KGenericFieldDescription* destination) const;

    juce::uint8 KgetFieldNumber() const noexcept { return fieldNumber; }
    bool KisKey() const noexcept { return isKey; }
    bool KisDeviceKey() const noexcept { return isDeviceKey; }
    bool KisValue() const noexcept { return isValue; }
    bool KhasDefinedValue() const noexcept { return ! definedBytes.empty(); }
    bool KisProxy() const noexcept { return isProxy; }
    bool KisDynamicUDPPort() const noexcept { return isDynamicUDPPort; }
    bool KisSequenceNumber() const noexcept { return isSequenceNumber; }
    juce::int8 KgetParameterEntry() const noexcept { return parameterEntry; }
    bool KisFixedWidth() const noexcept { return fixedWidth; }
    int KgetWidth() const noexcept { return width; }
    bool KisLittleEndian() const noexcept { return littleEndian; }
    bool KisWriteTerminator() const noexcept { return writeTerminator; }
    bool KisReadTerminator() const noexcept { return readTerminator; }
    juce::uint8 KgetTerminatorByte() const noexcept { return terminatorByte; }
    const juce::String& KgetFormatText() const noexcept { return formatText; }
    int KgetDataType() const noexcept { return dataType; }
    int KgetDecimalPlaces() const noexcept { return decimalPlaces; }
    bool KisChecksumRequired() const noexcept { return checksumRequired; }
    int KgetChecksumType() const noexcept { return checksumType; }
    bool KisValidate() const noexcept { return validate; }
    int KgetStringLookupTableID() const noexcept { return stringTableID; }
    const KGenericStringToValueTable* KgetStringLookupTable() const noexcept { return stringTable; }
    const KGenericProtocolRecord* KgetFieldProxy() const noexcept { return fieldProxy.get(); }
    const juce::String& KgetDefinedValueText() const noexcept { return definedText; }
    const std::vector<juce::uint8>& KgetDefinedValueBytes() const noexcept { return definedBytes; }

private:
    juce::uint8 fieldNumber = 0;
    bool isKey = false;
    bool isDeviceKey = false;
    bool isValue = false;
    bool isProxy = false;
    bool isDynamicUDPPort = false;
    bool isSequenceNumber = false;
    juce::int8 parameterEntry = -1;
    bool fixedWidth = true;
    int width = 1;
    bool littleEndian = false;
    bool writeTerminator = false;
    bool readTerminator = false;
    juce::uint8 terminatorByte = 0;
    juce::String formatText;
    int dataType = K_FIELD_UNKNOW_TYPE;
    int decimalPlaces = 0;
    bool checksumRequired = false;
    int checksumType = 0;
    bool validate = false;
    int stringTableID = -1;
    const KGenericStringToValueTable* stringTable = nullptr; // of the owning description
    std::unique_ptr<KGenericProtocolRecord> fieldProxy;
    juce::String definedText;
    std::vector<juce::uint8> definedBytes; // the defined-value flag is "not empty"

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KGenericFieldDescription)
};
