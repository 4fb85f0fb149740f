#pragma once

#include "dsp/KDSPParameterID.h"
#include "dsp/KDeviceGenericParameterID.h"

class KGenericValueTable;

/** The identifier of a value on a device driven through a generic, user-described protocol
    (element GENERIC_CONTROL). The device is known by its IPv4 address only; the value is named
    by the key data, typed values that the protocol's messages carry in their key fields.

    The second base holds the device data (DEV_ATTR). The key data (KEY_ATTR) is a second list
    of the same form, reached through the operations below of the same names, which hide the
    base's: KaddUInt8 on an identifier appends to the key data, and the text append is
    KaddStringData. The device data is reached through the base, as a
    KDeviceGenericParameterID.

    The key is the 64-bit text hash of the MD5 text of the key data's used bytes; the device
    physical ID is 0x0F000000 in the upper half and the IPv4 address in the lower half. Setters
    update neither: after filling an identifier the owner calls KupdateParameterKey (and
    KupdateParameterAddress where it uses the address). One thread at a time; never logs. */
class KDSPGenericParameterID : public KDSPParameterID,
                               public KDeviceGenericParameterID
{
public:
    /** The upper half of the device physical ID of a device known by its address. */
    static constexpr juce::uint64 kAddressDeviceIDTag = (juce::uint64) 0x0F000000 << 32;

    KDSPGenericParameterID() = default;

    bool KloadDSPParamXMLAttribute (const juce::XmlElement& element) override;
    /** The whole GENERIC_CONTROL element, with its KEY_ATTR and DEV_ATTR children. */
    bool KwriteDSPParamXML (juce::OutputStream& stream) override;
    bool KwriteDSPParamXMLAttribute (juce::OutputStream& stream) override;

    /** Another generic identifier whose cached key equals this one's as they stand. */
    bool KisSameParameter (const KDSPParameterID* other) const override;
    /** Another generic identifier with the same IP text. */
    bool KisSameDevice (const KDSPParameterID* other) const override;
    /** Another generic identifier with the same protocol, messages, range and decimals. */
    bool KisSameModuleParameter (const KDSPParameterID* other) const override;
    /** Copies everything but the cached key, which stays this identifier's own. */
    void KcopyFrom (const KDSPParameterID* other) override;

    juce::uint64 KgetDevicePhysicalID() const override { return devicePhysicalID; }
    juce::uint16 KgetDevicePermID() const override { return devicePermID; }
    /** Sets the IP text to the low 32 bits as a dotted address and tags the stored ID; its
        lower half follows the IP text at the next key computation. */
    void KsetDevicePhysicalID (juce::uint64 id) override;
    void KsetDevicePermID (juce::uint16 id) override { devicePermID = id; }

    juce::uint64 KgetParameterKey() override;
    juce::uint64 KupdateParameterKey() override;
    juce::uint32 KgetParameterAddress() override;
    juce::uint32 KupdateParameterAddress() override;

    /** Empties the key data, then the device data. */
    void KclearData();

    // Key data: the operations of the typed data segments on the key list.
    int KaddBinaryData (const void* bytes, juce::uint32 length) { return keyData.KaddBinaryData (bytes, length); }
    int KaddUInt8 (juce::uint8 value) { return keyData.KaddUInt8 (value); }
    int KaddUInt16 (juce::uint16 value) { return keyData.KaddUInt16 (value); }
    int KaddUInt32 (juce::uint32 value) { return keyData.KaddUInt32 (value); }
    int KaddUInt64 (juce::uint64 value) { return keyData.KaddUInt64 (value); }
    int KaddInt8 (juce::int8 value) { return keyData.KaddInt8 (value); }
    int KaddInt16 (juce::int16 value) { return keyData.KaddInt16 (value); }
    int KaddInt32 (juce::int32 value) { return keyData.KaddInt32 (value); }
    int KaddInt64 (juce::int64 value) { return keyData.KaddInt64 (value); }
    int KaddDouble (double value) { return keyData.KaddDouble (value); }
    int KaddBoolean (bool value) { return keyData.KaddBoolean (value); }
    int KaddStringData (const juce::String& text) { return keyData.KaddString (text); }
    int KaddFloat (float value) { return keyData.KaddFloat (value); }

    bool KgetBinaryData (int index, const juce::uint8*& start, juce::uint32& length) const { return keyData.KgetBinaryData (index, start, length); }
    bool KgetUInt8 (int index, juce::uint8& value) const { return keyData.KgetUInt8 (index, value); }
    bool KgetUInt16 (int index, juce::uint16& value) const { return keyData.KgetUInt16 (index, value); }
    bool KgetUInt32 (int index, juce::uint32& value) const { return keyData.KgetUInt32 (index, value); }
    bool KgetUInt64 (int index, juce::uint64& value) const { return keyData.KgetUInt64 (index, value); }
    bool KgetInt8 (int index, juce::int8& value) const { return keyData.KgetInt8 (index, value); }
    bool KgetInt16 (int index, juce::int16& value) const { return keyData.KgetInt16 (index, value); }
    bool KgetInt32 (int index, juce::int32& value) const { return keyData.KgetInt32 (index, value); }
    bool KgetInt64 (int index, juce::int64& value) const { return keyData.KgetInt64 (index, value); }
    bool KgetDouble (int index, double& value) const { return keyData.KgetDouble (index, value); }
    bool KgetBoolean (int index, bool& value) const { return keyData.KgetBoolean (index, value); }
    bool KgetString (int index, juce::String& text) const { return keyData.KgetString (index, text); }
    bool KgetFloat (int index, float& value) const { return keyData.KgetFloat (index, value); }

    bool KsetBinaryData (int index, const void* bytes, juce::uint32 length) { return keyData.KsetBinaryData (index, bytes, length); }
    bool KsetString (int index, const juce::String& text) { return keyData.KsetString (index, text); }
    bool KsetUInt8 (int index, juce::uint8 value) { return keyData.KsetUInt8 (index, value); }
    bool KsetUInt16 (int index, juce::uint16 value) { return keyData.KsetUInt16 (index, value); }
    bool KsetUInt32 (int index, juce::uint32 value) { return keyData.KsetUInt32 (index, value); }
    bool KsetUInt64 (int index, juce::uint64 value) { return keyData.KsetUInt64 (index, value); }
    bool KsetInt8 (int index, juce::int8 value) { return keyData.KsetInt8 (index, value); }
    bool KsetInt16 (int index, juce::int16 value) { return keyData.KsetInt16 (index, value); }
    bool KsetInt32 (int index, juce::int32 value) { return keyData.KsetInt32 (index, value); }
    bool KsetInt64 (int index, juce::int64 value) { return keyData.KsetInt64 (index, value); }
    bool KsetDouble (int index, double value) { return keyData.KsetDouble (index, value); }
    bool KsetBoolean (int index, bool value) { return keyData.KsetBoolean (index, value); }
    bool KsetFloat (int index, float value) { return keyData.KsetFloat (index, value); }

    void KresizeDataSegment (int index, juce::uint32 oldRoom, juce::uint32 newRoom) { keyData.KresizeDataSegment (index, oldRoom, newRoom); }
    bool KgrowBuffer (juce::uint32 bytesNeeded) { return keyData.KgrowBuffer (bytesNeeded); }
    bool KgrowBuffer (juce::uint32 bytesNeeded, juce::uint8*& positionToCarry) { return keyData.KgrowBuffer (bytesNeeded, positionToCarry); }

    /** The key data as a list, for the engine that copies its segments into message fields. */
    const KDeviceGenericParameterID& KgetKeyData() const noexcept { return keyData; }
    /** The same for the editors of the key values; the cached key is not updated. */
    KDeviceGenericParameterID& KgetKeyData() noexcept { return keyData; }

    /** The text of a key segment of the text type; false for any other index. */
    bool KgetFieldString (int index, juce::String& text) const { return keyData.KgetString (index, text); }
    bool KsetFieldString (int index, const juce::String& text) { return keyData.KsetString (index, text); }

    // Conversions between device values (DSP_MIN to DSP_MAX, DSP_DECIMAL places), the values of
    // a control ranging from targetAtMinimum to targetAtMaximum, and display texts. An
    // attached value table answers first where it has an entry.

    /** Device value to control value: the table's UI value, else the linear map (low 32 bits).
        With DSP_MAX equal to DSP_MIN the map answers targetAtMinimum. */
    juce::int32 KscaleValueToRange (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const;
    /** The same, divided by 10^DSP_DECIMAL for 1 to 4 decimals. */
    double KscaleValueToRangeDouble (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const;
    /** With a table its display text of the device value (empty when it has none); without,
        the linear map as decimal text. */
    juce::String KscaleValueToRangeText (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const;

    /** A number to a device value: the table's UI value of that display number, else the
        number scaled by the decimals and rounded half toward plus infinity (the 32-bit
        limits beyond them). */
    juce::int32 KgetRawValue (double number) const;

    /** Control value to device value: the table's device value of the control value, else
        the control range [targetAtMinimum, targetAtMaximum] mapped linearly onto [DSP_MIN,
        DSP_MAX] with exact differences, truncated and held within 32 bits. An empty control
        range answers DSP_MIN. */
    juce::int32 KscaleToDSPValue (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 controlValue) const;

    /** A number in display units to a device value: scaled by 10^DSP_DECIMAL (1 to 4
        decimals) and rounded half up, then the table's device value of the result, else the
        linear map of KscaleToDSPValue. */
    juce::int32 KscaleDoubleToDSPValue (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, double number) const;
    /** A value to its display text: through the table, or with 1 to 3 decimals as a fixed
        number of places, else plain decimal. */
    juce::String KgetValueText (juce::int32 value) const;
    /** A value as a number: divided by 10^DSP_DECIMAL for 1 to 4 decimals. */
    double KgetDoubleValue (juce::int32 value) const;

    /** Moves a value strictly between minimum and maximum down onto the step grid counted from
        the minimum; any other value, and every value for a step of 0 or less or of
        0x7FFFFFFF ("no step"), comes back unchanged. */
    static juce::int32 KsnapToStep (juce::int32 value, juce::int32 maximum, juce::int32 minimum, juce::int32 step);

    /** The protocol's value table, owned by the protocol definition, which must outlive this
        identifier; null detaches. */
    void KsetValueTable (const KGenericValueTable* table) noexcept { valueTable = table; }

    /** Takes the value table that the generic protocol of PROTOCOL, when the definition
        library holds one, names for the identifier's four message IDs (none when it names
        none); without such a protocol the table is left as it is. */
    void KattachProtocolMapping();
    const KGenericValueTable* KgetValueTable() const noexcept { return valueTable; }

    const juce::String& KgetIPText() const noexcept { return ipText; }
    void KsetIPText (const juce::String& text) { ipText = text; }
    bool KisPeriodicRead() const noexcept { return periodicRead; }
    void KsetPeriodicRead (bool flag) noexcept { periodicRead = flag; }
    juce::uint32 KgetProtocol() const noexcept { return protocolID; }
    /** The protocol definition ID; the key does not depend on it. */
    void KsetProtocol (juce::uint32 id) noexcept { protocolID = id; }
    juce::uint32 KgetWriteMessageID() const noexcept { return writeMessageID; }
    juce::uint32 KgetWriteReplyID() const noexcept { return writeReplyID; }
    juce::uint32 KgetReadMessageID() const noexcept { return readMessageID; }
    juce::uint32 KgetReadReplyID() const noexcept { return readReplyID; }
    juce::int32 KgetMaximum() const noexcept { return dspMaximum; }
    juce::int32 KgetMinimum() const noexcept { return dspMinimum; }
    void KsetMaximum (juce::int32 value) noexcept { dspMaximum = value; }
    void KsetMinimum (juce::int32 value) noexcept { dspMinimum = value; }
    juce::int32 KgetDecimal() const noexcept { return dspDecimals; }
    const juce::String& KgetUnit() const noexcept { return unitText; }

    // Editing from the 3rd-party control screens. Each clears changed first and sets it when
    // it stores a new value; an equal value stores nothing and answers true. A value that
    // breaks the rule answers false and stores nothing.

    /** False above 4 decimals. */
    bool KsetDecimal (juce::int32 value, bool& changed);
    /** False when the minimum would be above the maximum. */
    bool KsetMinimum (juce::int32 value, bool& changed);
    /** False when the maximum would be below the minimum. */
    bool KsetMaximum (juce::int32 value, bool& changed);
    bool KsetReadReplyID (juce::uint32 id, bool& changed);
    bool KsetReadMessageID (juce::uint32 id, bool& changed);
    bool KsetWriteReplyID (juce::uint32 id, bool& changed);
    bool KsetWriteMessageID (juce::uint32 id, bool& changed);
    bool KsetProtocol (juce::uint32 id, bool& changed);
    /** Exact text comparison. */
    bool KsetUnit (const juce::String& text, bool& changed);

    /** A control with the range low to high sends a fractional value: its device value, as
        KscaleDoubleToDSPValue (an empty control range answers DSP_MIN). */
    juce::int32 KscaleFromRange (juce::int32 high, juce::int32 low, double value) const
    {
        return KscaleDoubleToDSPValue (high, low, value);
    }

    /** The same for an integer control value, as KscaleToDSPValue. */
    juce::int32 KscaleIntFromRange (juce::int32 high, juce::int32 low, juce::int32 value) const
    {
        return KscaleToDSPValue (high, low, value);
    }

private:
    juce::int64 klinearMap (juce::int32 targetAtMaximum, juce::int32 targetAtMinimum, juce::int32 deviceValue) const;
    bool klookupControlValue (juce::int32 deviceValue, juce::int64& controlValue) const;

    juce::String ipText;
    bool periodicRead = true;
    juce::uint16 devicePermID = 0;
    KDeviceGenericParameterID keyData;
    juce::uint32 protocolID = 0;
    juce::uint32 writeMessageID = 0;
    juce::uint32 writeReplyID = 0;
    juce::uint32 readMessageID = 0;
    juce::uint32 readReplyID = 0;
    juce::uint32 parameterAddress = ~(juce::uint32) 0; // all ones: not computed
    juce::uint64 devicePhysicalID = 0;
    const KGenericValueTable* valueTable = nullptr;
    juce::int32 dspMaximum = 1;
    juce::int32 dspMinimum = 0;
    juce::int32 dspDecimals = 0;
    juce::String unitText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPGenericParameterID)
};
