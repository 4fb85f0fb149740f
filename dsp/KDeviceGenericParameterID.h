#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Type codes of typed data segments, saved as T of DEV_ATTR. Other codes only come from
    files; they make segments without a value. */
enum KGenericDataType : int
{
    K_GENERIC_DATA_BINARY = 1,
    K_GENERIC_DATA_UINT8 = 2,
    K_GENERIC_DATA_UINT16 = 3,
    K_GENERIC_DATA_UINT32 = 4,
    K_GENERIC_DATA_UINT64 = 5,
    K_GENERIC_DATA_INT8 = 6,
    K_GENERIC_DATA_INT16 = 7,
    K_GENERIC_DATA_INT32 = 8,
    K_GENERIC_DATA_INT64 = 9,
    K_GENERIC_DATA_DOUBLE = 10,
    K_GENERIC_DATA_BOOLEAN = 11,
    K_GENERIC_DATA_STRING = 12,
    K_GENERIC_DATA_FLOAT = 13
};

/** A list of typed values (raw bytes, integers of 8 to 64 bits, floating-point numbers,
    booleans, texts) that fill the fields of generic-protocol messages. The values lie back to
    back in one byte buffer, each at the start of a room that is a whole multiple of 4 bytes,
    least significant byte first, the rest of the room zero. The buffer starts at 128 bytes
    and grows in steps of 128; it never shrinks.

    Segments are addressed by index. Every getter and setter answers false, changing nothing,
    for an index that is not below the count or a segment of another type. Segment positions
    are offsets, so a pointer obtained from the buffer is only valid until the next change.
    One thread at a time; never logs. */
class KDeviceGenericParameterID
{
public:
    static constexpr juce::uint32 kBufferStep = 128;

    KDeviceGenericParameterID();

    /** Removes every segment; the buffer keeps its capacity. */
    void KclearData();

    // Appenders: each returns the index of the new segment, or -1 when the buffer cannot
    // grow that far (a size beyond 2 GiB), changing nothing.
    int KaddBinaryData (const void* bytes, juce::uint32 length);
    int KaddUInt8 (juce::uint8 value);
    int KaddUInt16 (juce::uint16 value);
    int KaddUInt32 (juce::uint32 value);
    int KaddUInt64 (juce::uint64 value);
    int KaddInt8 (juce::int8 value);
    int KaddInt16 (juce::int16 value);
    int KaddInt32 (juce::int32 value);
    int KaddInt64 (juce::int64 value);
    int KaddDouble (double value);
    /** Stored as the byte 1 or 0. */
    int KaddBoolean (bool value);
    /** The text's UTF-8 bytes, without terminator. */
    int KaddString (const juce::String& text);
    int KaddFloat (float value);

    /** The start of a raw-byte segment in the buffer and its length. */
    bool KgetBinaryData (int index, const juce::uint8*& start, juce::uint32& length) const;
    bool KgetUInt8 (int index, juce::uint8& value) const;
    bool KgetUInt16 (int index, juce::uint16& value) const;
    bool KgetUInt32 (int index, juce::uint32& value) const;
    bool KgetUInt64 (int index, juce::uint64& value) const;
    bool KgetInt8 (int index, juce::int8& value) const;
    bool KgetInt16 (int index, juce::int16& value) const;
    bool KgetInt32 (int index, juce::int32& value) const;
    bool KgetInt64 (int index, juce::int64& value) const;
    bool KgetDouble (int index, double& value) const;
    bool KgetBoolean (int index, bool& value) const;
    bool KgetString (int index, juce::String& text) const;
    bool KgetFloat (int index, float& value) const;

    /** Replace the bytes of a raw-byte or text segment; its room follows the new length and
        the segments behind it move. */
    bool KsetBinaryData (int index, const void* bytes, juce::uint32 length);
    bool KsetString (int index, const juce::String& text);

    // Overwrite a fixed-size value in place.
    bool KsetUInt8 (int index, juce::uint8 value);
    bool KsetUInt16 (int index, juce::uint16 value);
    bool KsetUInt32 (int index, juce::uint32 value);
    bool KsetUInt64 (int index, juce::uint64 value);
    bool KsetInt8 (int index, juce::int8 value);
    bool KsetInt16 (int index, juce::int16 value);
    bool KsetInt32 (int index, juce::int32 value);
    bool KsetInt64 (int index, juce::int64 value);
    bool KsetDouble (int index, double value);
    bool KsetBoolean (int index, bool value);
    bool KsetFloat (int index, float value);

    /** Moves everything behind segment index so that its room changes from oldRoom to
        newRoom, growing the buffer when needed. The segment's own length and room are left to
        the caller. Nothing when the index is not below the count, the rooms are equal, or
        oldRoom reaches past the used bytes. */
    void KresizeDataSegment (int index, juce::uint32 oldRoom, juce::uint32 newRoom);

    /** Makes room for bytesNeeded behind the used bytes, in whole steps of 128. False, with
        nothing changed, when that would take the buffer beyond 2 GiB. */
    bool KgrowBuffer (juce::uint32 bytesNeeded);

    /** The same, carrying a position the caller holds in the buffer over to the new one. */
    bool KgrowBuffer (juce::uint32 bytesNeeded, juce::uint8*& positionToCarry);

    /** Makes this list an exact copy of the other (capacity included); nothing for null. */
    void KcopyFrom (const KDeviceGenericParameterID* other);

    /** One DEV_ATTR element per segment; texts are escaped. False at the first failed
        write; an empty list writes nothing. */
    bool KwriteDevAttrXML (juce::OutputStream& stream) const;

    /** Replaces the list by the element's DEV_ATTR children (name in any case). Always true. */
    bool KloadDevAttrXML (const juce::XmlElement& element);

    /** The same two with another element name, for lists saved in the same form under
        another name. */
    bool KwriteSegmentsXML (juce::OutputStream& stream, const char* elementName) const;
    bool KloadSegmentsXML (const juce::XmlElement& element, const char* elementName);

    // The layout, for callers that copy segments into message fields.
    int KgetSegmentCount() const noexcept { return (int) segments.size(); }
    /** -1 for an index out of range. */
    int KgetSegmentType (int index) const noexcept;
    /** 0 for an index out of range. */
    juce::uint32 KgetSegmentLength (int index) const noexcept;
    juce::uint32 KgetSegmentRoom (int index) const noexcept;
    /** The segment's value as the V attribute of its element holds it (not escaped); the
        empty text for an index out of range. */
    juce::String KgetSegmentValueText (int index) const;
    /** Where the segment's value starts in the buffer; null for an index out of range. */
    const juce::uint8* KgetSegmentStart (int index) const noexcept;
    juce::uint32 KgetCapacity() const noexcept { return (juce::uint32) buffer.size(); }
    juce::uint32 KgetUsedSize() const noexcept { return used; }
    const juce::uint8* KgetData() const noexcept { return buffer.data(); }

private:
    struct Segment
    {
        int type = 0;
        juce::uint32 start = 0;
        juce::uint32 length = 0;
        juce::uint32 room = 0;
    };

    int kappend (int type, const void* bytes, juce::uint32 length);
    bool kresize (size_t index, juce::uint32 oldRoom, juce::uint32 newRoom);
    bool kreplaceBytes (int index, int type, const void* bytes, juce::uint32 length);
    const Segment* ksegment (int index, int type) const noexcept;

    template <typename Value>
    int kaddValue (int type, Value value);
    template <typename Value>
    bool kgetValue (int index, int type, Value& value) const;
    template <typename Value>
    bool ksetValue (int index, int type, Value value);

    juce::String kvalueText (const Segment& segment) const;
    /** Appends the segment that a saved element describes: its type and its value text,
        integers read checked against their type's range (refused: 0 and a level-1 line). */
    void kappendFromElement (const juce::XmlElement& element);

    std::vector<juce::uint8> buffer; // its size is the capacity
    juce::uint32 used = 0;
    std::vector<Segment> segments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDeviceGenericParameterID)
};
