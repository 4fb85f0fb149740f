/*
 * Keeps an ordered list of typed values packed into one byte buffer and converts the list to and
 * from XML elements. Each segment records its type, start offset, true length and padded room.
 * Segments lie end to end in list order, and the used count marks the end of the last one. New
 * values are appended through one method that grows the buffer, while replacing text or binary
 * data may shift all later segments. Numbers are read and overwritten in place after a check of
 * index and type. Loading clears the list and appends the values again, so element order becomes
 * index order.
 */
#include "dsp/KDeviceGenericParameterID.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KTextConversions.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
    // The buffer stays addressable by 32-bit offsets with room to spare.
    constexpr juce::uint64 segmentMaxCapacity = 0x7fffffff;

    // Rounds up to a multiple of four: 0 stays 0, 1 gives 4, 4 stays 4 and 5 gives 8. The 64-bit
    // sum keeps a length near the 32-bit limit from wrapping to a tiny room, so the callers'
    // capacity check can refuse it.
    juce::uint64 segmentRoomFor (juce::uint64 length) { return (length + 3) & ~(juce::uint64) 3; }

    // Picks the unsigned integer as wide as the value, so that floats and signed numbers can be
    // shifted byte by byte as plain bit patterns.
    template <typename Value>
    using SegmentBits = std::conditional_t<sizeof (Value) == 1, juce::uint8,
                        std::conditional_t<sizeof (Value) == 2, juce::uint16,
                        std::conditional_t<sizeof (Value) == 4, juce::uint32, juce::uint64>>>;

    // Least significant byte first whatever the machine, so the bytes match the wire order.
    template <typename Value>
    void segmentStore (juce::uint8* target, Value value)
    {
        SegmentBits<Value> bits;
        // Copying the bytes takes the bit pattern unchanged. A cast would convert a float to a
        // whole number and lose its fraction.
        std::memcpy (&bits, &value, sizeof (Value));
        // A 16-bit 0x1234 is stored as 0x34, 0x12. Writing single bytes also needs no alignment,
        // which matters because an 8-byte value may start at an offset divisible only by four.
        for (size_t i = 0; i < sizeof (Value); ++i)
            target[i] = (juce::uint8) (bits >> (8 * i));
    }

    // Reverses segmentStore. The source must hold as many bytes as the type is wide, since no
    // length is passed in to check against.
    template <typename Value>
    Value segmentLoad (const juce::uint8* source)
    {
        SegmentBits<Value> bits = 0;
        // Each byte is widened before the shift. Shifting it as a plain int by 32 or more, as the
        // upper half of a 64-bit value needs, would be undefined.
        for (size_t i = 0; i < sizeof (Value); ++i)
            bits = (SegmentBits<Value>) (bits | ((SegmentBits<Value>) source[i] << (8 * i)));
        Value value;
        std::memcpy (&value, &bits, sizeof (Value));
        return value;
    }

    // The shortest text of at least six significant digits that the reader takes back to the
    // same number: six digits are what older files hold, so values they carried exactly are
    // written as before, and the others no longer lose digits on every save.
    template <typename Number>
    juce::String segmentNumberText (Number value)
    {
        constexpr int firstPrecision = 6;
        // Nine digits for float and seventeen for double, which are enough to bring back every
        // finite value.
        constexpr int lastPrecision = std::numeric_limits<Number>::max_digits10;
        char text[64] = {};

        for (int precision = firstPrecision; precision <= lastPrecision; ++precision)
        {
            // One byte is held back for the terminating zero, which to_chars does not write. It
            // also ignores the locale, so the decimal separator is always a point.
            const auto result = std::to_chars (text, text + sizeof (text) - 1, (double) value,
                                               std::chars_format::general, precision);
            *result.ptr = 0;
            // Tests with the same parsing and narrowing that loading uses. The float 0.1 passes at
            // six digits as "0.1", while 16777216 fails at six and seven digits and is written in
            // full with eight.
            if ((Number) juce::String (text).getDoubleValue() == value)
                break;
        }
        return juce::String (text); // NaN never compares equal and keeps the longest form
    }

    // With IEEE floats every double lies between two floats (infinity included), so narrowing
    // rounds as the hardware does and never leaves the defined range.
    static_assert (std::numeric_limits<float>::is_iec559 && std::numeric_limits<double>::is_iec559);

    juce::String segmentTextFromBytes (const juce::uint8* bytes, juce::uint32 length)
    {
        // The length is passed because stored text has no terminator: four ASCII characters fill
        // their room completely. The capacity limit keeps the length within int.
        return juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes), (int) length);
    }
}

// The first argument is the byte count and the second the fill value, so the buffer starts with
// one zeroed step.
KDeviceGenericParameterID::KDeviceGenericParameterID()
    : buffer (kBufferStep, 0)
{
}

void KDeviceGenericParameterID::KclearData()
{
    // The bytes and the capacity stay for reuse. Old content may therefore lie beyond the used
    // count, which is why appending clears its own padding.
    used = 0;
    segments.clear();
}

int KDeviceGenericParameterID::KaddBinaryData (const void* bytes, juce::uint32 length)
{
    // A null pointer adds an empty segment whatever the length says. Such a segment has an index
    // but no room, so the next one starts at the same offset.
    return kappend (K_GENERIC_DATA_BINARY, bytes, bytes != nullptr ? length : 0);
}

// Type constant and C++ type must pair up the same way in the add, get and set methods. The
// getters read as many bytes as the C++ type has and do not look at the stored length.
int KDeviceGenericParameterID::KaddUInt8 (juce::uint8 value) { return kaddValue (K_GENERIC_DATA_UINT8, value); }
int KDeviceGenericParameterID::KaddUInt16 (juce::uint16 value) { return kaddValue (K_GENERIC_DATA_UINT16, value); }
int KDeviceGenericParameterID::KaddUInt32 (juce::uint32 value) { return kaddValue (K_GENERIC_DATA_UINT32, value); }
int KDeviceGenericParameterID::KaddUInt64 (juce::uint64 value) { return kaddValue (K_GENERIC_DATA_UINT64, value); }
int KDeviceGenericParameterID::KaddInt8 (juce::int8 value) { return kaddValue (K_GENERIC_DATA_INT8, value); }
int KDeviceGenericParameterID::KaddInt16 (juce::int16 value) { return kaddValue (K_GENERIC_DATA_INT16, value); }
int KDeviceGenericParameterID::KaddInt32 (juce::int32 value) { return kaddValue (K_GENERIC_DATA_INT32, value); }
int KDeviceGenericParameterID::KaddInt64 (juce::int64 value) { return kaddValue (K_GENERIC_DATA_INT64, value); }
int KDeviceGenericParameterID::KaddDouble (double value) { return kaddValue (K_GENERIC_DATA_DOUBLE, value); }
// Stored as one byte holding 0 or 1, because the size of bool is left to the compiler.
int KDeviceGenericParameterID::KaddBoolean (bool value) { return kaddValue (K_GENERIC_DATA_BOOLEAN, (juce::uint8) (value ? 1 : 0)); }
int KDeviceGenericParameterID::KaddFloat (float value) { return kaddValue (K_GENERIC_DATA_FLOAT, value); }

int KDeviceGenericParameterID::KaddString (const juce::String& text)
{
    // The length counts UTF-8 bytes without the terminator, so five ASCII characters give length 5
    // and room 8.
    return kappend (K_GENERIC_DATA_STRING, text.toRawUTF8(), (juce::uint32) text.getNumBytesAsUTF8());
}

bool KDeviceGenericParameterID::KgetBinaryData (int index, const juce::uint8*& start, juce::uint32& length) const
{
    const auto* segment = ksegment (index, K_GENERIC_DATA_BINARY);
    if (segment == nullptr)
        return false;

    // Points into the buffer itself. Adding data, replacing text or binary data, or copying from
    // another object can move or overwrite what it points to.
    start = buffer.data() + segment->start;
    length = segment->length;
    return true;
}

// The getters do not convert between types: asking for 16 bits from an 8-bit segment returns false
// and leaves the output as it was.
bool KDeviceGenericParameterID::KgetUInt8 (int index, juce::uint8& value) const { return kgetValue (index, K_GENERIC_DATA_UINT8, value); }
bool KDeviceGenericParameterID::KgetUInt16 (int index, juce::uint16& value) const { return kgetValue (index, K_GENERIC_DATA_UINT16, value); }
bool KDeviceGenericParameterID::KgetUInt32 (int index, juce::uint32& value) const { return kgetValue (index, K_GENERIC_DATA_UINT32, value); }
bool KDeviceGenericParameterID::KgetUInt64 (int index, juce::uint64& value) const { return kgetValue (index, K_GENERIC_DATA_UINT64, value); }
bool KDeviceGenericParameterID::KgetInt8 (int index, juce::int8& value) const { return kgetValue (index, K_GENERIC_DATA_INT8, value); }
bool KDeviceGenericParameterID::KgetInt16 (int index, juce::int16& value) const { return kgetValue (index, K_GENERIC_DATA_INT16, value); }
bool KDeviceGenericParameterID::KgetInt32 (int index, juce::int32& value) const { return kgetValue (index, K_GENERIC_DATA_INT32, value); }
bool KDeviceGenericParameterID::KgetInt64 (int index, juce::int64& value) const { return kgetValue (index, K_GENERIC_DATA_INT64, value); }
bool KDeviceGenericParameterID::KgetDouble (int index, double& value) const { return kgetValue (index, K_GENERIC_DATA_DOUBLE, value); }
bool KDeviceGenericParameterID::KgetFloat (int index, float& value) const { return kgetValue (index, K_GENERIC_DATA_FLOAT, value); }

bool KDeviceGenericParameterID::KgetBoolean (int index, bool& value) const
{
    // Read through a byte to match the stored width. Any non-zero byte counts as true.
    juce::uint8 byte = 0;
    if (! kgetValue (index, K_GENERIC_DATA_BOOLEAN, byte))
        return false;
    value = byte != 0;
    return true;
}

bool KDeviceGenericParameterID::KgetString (int index, juce::String& text) const
{
    const auto* segment = ksegment (index, K_GENERIC_DATA_STRING);
    if (segment == nullptr)
        return false;

    // The text is a copy, so unlike the pointer from KgetBinaryData it outlives later changes to
    // the buffer.
    text = segmentTextFromBytes (buffer.data() + segment->start, segment->length);
    return true;
}

bool KDeviceGenericParameterID::KsetBinaryData (int index, const void* bytes, juce::uint32 length)
{
    // A null pointer empties the segment but keeps it in the list, so the indexes of the others do
    // not change.
    return kreplaceBytes (index, K_GENERIC_DATA_BINARY, bytes, bytes != nullptr ? length : 0);
}

bool KDeviceGenericParameterID::KsetString (int index, const juce::String& text)
{
    return kreplaceBytes (index, K_GENERIC_DATA_STRING, text.toRawUTF8(), (juce::uint32) text.getNumBytesAsUTF8());
}

// These setters write over the old bytes. The width is fixed by the type, so nothing moves and
// pointers into the buffer stay valid.
bool KDeviceGenericParameterID::KsetUInt8 (int index, juce::uint8 value) { return ksetValue (index, K_GENERIC_DATA_UINT8, value); }
bool KDeviceGenericParameterID::KsetUInt16 (int index, juce::uint16 value) { return ksetValue (index, K_GENERIC_DATA_UINT16, value); }
bool KDeviceGenericParameterID::KsetUInt32 (int index, juce::uint32 value) { return ksetValue (index, K_GENERIC_DATA_UINT32, value); }
bool KDeviceGenericParameterID::KsetUInt64 (int index, juce::uint64 value) { return ksetValue (index, K_GENERIC_DATA_UINT64, value); }
bool KDeviceGenericParameterID::KsetInt8 (int index, juce::int8 value) { return ksetValue (index, K_GENERIC_DATA_INT8, value); }
bool KDeviceGenericParameterID::KsetInt16 (int index, juce::int16 value) { return ksetValue (index, K_GENERIC_DATA_INT16, value); }
bool KDeviceGenericParameterID::KsetInt32 (int index, juce::int32 value) { return ksetValue (index, K_GENERIC_DATA_INT32, value); }
bool KDeviceGenericParameterID::KsetInt64 (int index, juce::int64 value) { return ksetValue (index, K_GENERIC_DATA_INT64, value); }
bool KDeviceGenericParameterID::KsetDouble (int index, double value) { return ksetValue (index, K_GENERIC_DATA_DOUBLE, value); }
bool KDeviceGenericParameterID::KsetBoolean (int index, bool value) { return ksetValue (index, K_GENERIC_DATA_BOOLEAN, (juce::uint8) (value ? 1 : 0)); }
bool KDeviceGenericParameterID::KsetFloat (int index, float value) { return ksetValue (index, K_GENERIC_DATA_FLOAT, value); }

void KDeviceGenericParameterID::KresizeDataSegment (int index, juce::uint32 oldRoom, juce::uint32 newRoom)
{
    // The index is checked here because kresize uses it on the list unchecked.
    if (index >= 0 && index < KgetSegmentCount())
        kresize ((size_t) index, oldRoom, newRoom);
}

bool KDeviceGenericParameterID::KgrowBuffer (juce::uint32 bytesNeeded)
{
    // Added in 64 bits, since two 32-bit counts could wrap and make a full buffer look large
    // enough.
    const auto required = (juce::uint64) used + bytesNeeded;
    const auto capacity = (juce::uint64) buffer.size();
    if (required <= capacity)
        return true;

    // Rounds the shortfall up to whole steps, so a single missing byte adds one full step.
    const auto steps = (required - capacity + kBufferStep - 1) / kBufferStep;
    const auto newCapacity = capacity + steps * kBufferStep;
    // Refusing before the resize leaves buffer and segments unchanged. The used count is never
    // raised here; that is left to the caller.
    if (newCapacity > segmentMaxCapacity)
        return false;

    // Segment starts are offsets, so they stay right in the new buffer as they are.
    buffer.resize ((size_t) newCapacity, 0);
    return true;
}

bool KDeviceGenericParameterID::KgrowBuffer (juce::uint32 bytesNeeded, juce::uint8*& positionToCarry)
{
    // Compared as integers, because ordering pointers that may belong to different arrays has no
    // defined result.
    const auto position = reinterpret_cast<std::uintptr_t> (positionToCarry);
    const auto begin = reinterpret_cast<std::uintptr_t> (buffer.data());
    // The position just past the last byte counts as inside, so a write position at the very end
    // is carried along too.
    const bool inBuffer = position >= begin && position <= begin + buffer.size();

    const bool grown = KgrowBuffer (bytesNeeded);
    // Rebuilt from the offset: a pointer 12 bytes into the old buffer ends up 12 bytes into the
    // new one. If growing failed, this gives back the same address. Pointers from elsewhere are
    // left alone.
    if (inBuffer)
        positionToCarry = buffer.data() + (position - begin);
    return grown;
}

void KDeviceGenericParameterID::KcopyFrom (const KDeviceGenericParameterID* other)
{
    // Null or the object itself changes nothing; in particular, null does not clear the existing
    // data.
    if (other == nullptr || other == this)
        return;

    buffer = other->buffer;
    used = other->used;
    segments = other->segments;

    juce::uint32 start = 0;
    for (auto& segment : segments)
    {
        // Starts are recomputed as running sums of the rooms: rooms of 4, 0 and 8 give starts 0, 4
        // and 4. No bytes move, so this relies on the source having its segments end to end.
        segment.start = start;
        start += segment.room;
    }
}

bool KDeviceGenericParameterID::KwriteDevAttrXML (juce::OutputStream& stream) const
{
    return KwriteSegmentsXML (stream, KDSPXml::kDevAttr);
}

bool KDeviceGenericParameterID::KloadDevAttrXML (const juce::XmlElement& element)
{
    return KloadSegmentsXML (element, KDSPXml::kDevAttr);
}

bool KDeviceGenericParameterID::KwriteSegmentsXML (juce::OutputStream& stream, const char* elementName) const
{
    // Stops at the first failed write, so elements already written stay in the stream. An empty
    // list writes nothing and counts as success.
    for (const auto& segment : segments)
    {
        // Two blanks before T and one blank as content: the form older readers were given.
        if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + elementName + " ")
            || ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kSegmentType, juce::String (segment.type))
            || ! KDefinitionXml::KwriteAttribute (stream, KDSPXml::kSegmentValue, kvalueText (segment))
            || ! KUtility::KwriteStringToStream (stream, juce::String ("> </") + elementName + ">"))
            return false;
    }
    return true;
}

bool KDeviceGenericParameterID::KloadSegmentsXML (const juce::XmlElement& element, const char* elementName)
{
    // Clearing first makes loading replace the old values instead of adding to them.
    KclearData();

    // Only direct children with the given name are taken. Others are passed over and use up no
    // index.
    for (const auto* child : element.getChildIterator())
        if (KDefinitionXml::KhasTagName (child, elementName))
            kappendFromElement (*child);
    // An element without matching children gives an empty list and still returns true.
    return true;
}

int KDeviceGenericParameterID::KgetSegmentType (int index) const noexcept
{
    return index >= 0 && index < KgetSegmentCount() ? segments[(size_t) index].type : -1;
}

juce::uint32 KDeviceGenericParameterID::KgetSegmentLength (int index) const noexcept
{
    // Zero is returned for an empty segment as well as for an index outside the list, so check the
    // index when the difference matters.
    return index >= 0 && index < KgetSegmentCount() ? segments[(size_t) index].length : 0;
}

juce::uint32 KDeviceGenericParameterID::KgetSegmentRoom (int index) const noexcept
{
    return index >= 0 && index < KgetSegmentCount() ? segments[(size_t) index].room : 0;
}

juce::String KDeviceGenericParameterID::KgetSegmentValueText (int index) const
{
    return index >= 0 && index < KgetSegmentCount() ? kvalueText (segments[(size_t) index]) : juce::String();
}

const juce::uint8* KDeviceGenericParameterID::KgetSegmentStart (int index) const noexcept
{
    // For an empty segment the pointer is not null, yet there is nothing to read there: it is
    // where the next segment begins.
    return index >= 0 && index < KgetSegmentCount() ? buffer.data() + segments[(size_t) index].start : nullptr;
}

int KDeviceGenericParameterID::kappend (int type, const void* bytes, juce::uint32 length)
{
    // Checked before the bytes are copied, so an oversized length is refused without allocating.
    // Failure returns -1 and adds nothing.
    const auto room = segmentRoomFor (length);
    if (room > segmentMaxCapacity)
        return -1;

    // The bytes may lie in this very buffer, which growing replaces: take them first.
    const auto* source = static_cast<const juce::uint8*> (bytes);
    const std::vector<juce::uint8> incoming (source, source + (source != nullptr ? length : 0));

    if (! KgrowBuffer ((juce::uint32) room))
        return -1;

    // Taken only after growing, because growing may move the buffer.
    auto* target = buffer.data() + used;
    if (! incoming.empty())
        std::memcpy (target, incoming.data(), incoming.size());
    // Clears the padding, where bytes from before a KclearData may still lie.
    std::memset (target + incoming.size(), 0, (size_t) room - incoming.size());

    // The start is the used count before it is raised, so these two steps must keep their order.
    // Five bytes added at 8 give start 8, length 5 and room 8, and the used count becomes 16.
    segments.push_back ({ type, used, (juce::uint32) incoming.size(), (juce::uint32) room });
    used += (juce::uint32) room;
    return (int) segments.size() - 1;
}

// Moves everything behind a segment and corrects the later starts and the used count. The
// segment's own length and room are left for kreplaceBytes to set afterwards.
bool KDeviceGenericParameterID::kresize (size_t index, juce::uint32 oldRoom, juce::uint32 newRoom)
{
    if (oldRoom == newRoom)
        return true;

    const auto start = segments[index].start;
    const auto oldEnd = (juce::uint64) start + oldRoom;
    // An old room reaching past the used bytes would make the tail size below wrap to a huge
    // number.
    if (oldEnd > used)
        return false;

    const auto tail = (size_t) (used - oldEnd);

    if (newRoom > oldRoom)
    {
        const auto difference = newRoom - oldRoom;
        if (! KgrowBuffer (difference))
            return false;

        // The ranges may overlap, hence memmove. With rooms 4, 8 and 4, growing the first to 8
        // moves 12 bytes from offset 4 to 8, turns the later starts 4 and 12 into 8 and 16, and
        // raises the used count from 16 to 20.
        std::memmove (buffer.data() + start + newRoom, buffer.data() + oldEnd, tail);
        used += difference;
        for (auto i = index + 1; i < segments.size(); ++i)
            segments[i].start += difference;
        return true;
    }

    const auto difference = oldRoom - newRoom;
    std::memmove (buffer.data() + start + newRoom, buffer.data() + oldEnd, tail);
    used -= difference;
    // Clears the bytes given up at the end. The used count has to be lowered first, since it marks
    // where they begin.
    std::memset (buffer.data() + used, 0, difference);
    for (auto i = index + 1; i < segments.size(); ++i)
        segments[i].start -= difference;
    return true;
}

bool KDeviceGenericParameterID::kreplaceBytes (int index, int type, const void* bytes, juce::uint32 length)
{
    // Both index and type must match before anything changes, so replacing never turns a segment
    // into another type.
    if (ksegment (index, type) == nullptr)
        return false;

    const auto room = segmentRoomFor (length);
    if (room > segmentMaxCapacity)
        return false;

    // The bytes may lie in this very buffer, which the resize moves or replaces.
    const auto* source = static_cast<const juce::uint8*> (bytes);
    const std::vector<juce::uint8> incoming (source, source + (source != nullptr ? length : 0));

    // The reference stays valid across the resize, which edits list entries but does not add or
    // remove them.
    auto& segment = segments[(size_t) index];
    if (! kresize ((size_t) index, segment.room, (juce::uint32) room))
        return false;

    // The segment keeps its start, but the buffer may have moved, so the address is worked out
    // again.
    auto* target = buffer.data() + segment.start;
    if (! incoming.empty())
        std::memcpy (target, incoming.data(), incoming.size());
    std::memset (target + incoming.size(), 0, (size_t) room - incoming.size());

    // Recorded only after the resize succeeded; a failed one leaves the old content readable.
    // Replacing 3 bytes with 6 changes the room from 4 to 8 and shifts the later segments by 4.
    segment.length = (juce::uint32) incoming.size();
    segment.room = (juce::uint32) room;
    return true;
}

const KDeviceGenericParameterID::Segment* KDeviceGenericParameterID::ksegment (int index, int type) const noexcept
{
    // Getters and setters rely on this check: a matching type is what tells them how many bytes
    // they may touch.
    if (index < 0 || index >= KgetSegmentCount() || segments[(size_t) index].type != type)
        return nullptr;
    return &segments[(size_t) index];
}

template <typename Value>
int KDeviceGenericParameterID::kaddValue (int type, Value value)
{
    // The width comes from the argument's C++ type and not from the type constant, so callers must
    // cast to the exact type. Values of one or two bytes still take up four in the buffer.
    juce::uint8 bytes[sizeof (Value)];
    segmentStore (bytes, value);
    return kappend (type, bytes, (juce::uint32) sizeof (Value));
}

template <typename Value>
bool KDeviceGenericParameterID::kgetValue (int index, int type, Value& value) const
{
    const auto* segment = ksegment (index, type);
    if (segment == nullptr)
        return false;

    value = segmentLoad<Value> (buffer.data() + segment->start);
    return true;
}

template <typename Value>
bool KDeviceGenericParameterID::ksetValue (int index, int type, Value value)
{
    const auto* segment = ksegment (index, type);
    if (segment == nullptr)
        return false;

    // Writes exactly as many bytes as were stored when the value was added, so length, room and
    // padding stay as they are.
    segmentStore (buffer.data() + segment->start, value);
    return true;
}

juce::String KDeviceGenericParameterID::kvalueText (const Segment& segment) const
{
    const auto* value = buffer.data() + segment.start;

    switch (segment.type)
    {
        case K_GENERIC_DATA_BINARY:  return KUtility::KconvertRawBytesToHexText (value, segment.length);
        // The 8-bit and 16-bit types are widened to int, which holds all their values, and come
        // out as decimal numbers.
        case K_GENERIC_DATA_UINT8:   return juce::String ((int) segmentLoad<juce::uint8> (value));
        case K_GENERIC_DATA_UINT16:  return juce::String ((int) segmentLoad<juce::uint16> (value));
        case K_GENERIC_DATA_UINT32:  return juce::String (segmentLoad<juce::uint32> (value));
        case K_GENERIC_DATA_UINT64:  return juce::String (segmentLoad<juce::uint64> (value));
        case K_GENERIC_DATA_INT8:    return juce::String ((int) segmentLoad<juce::int8> (value));
        case K_GENERIC_DATA_INT16:   return juce::String ((int) segmentLoad<juce::int16> (value));
        case K_GENERIC_DATA_INT32:   return juce::String (segmentLoad<juce::int32> (value));
        case K_GENERIC_DATA_INT64:   return juce::String (segmentLoad<juce::int64> (value));
        case K_GENERIC_DATA_DOUBLE:  return segmentNumberText (segmentLoad<double> (value));
        case K_GENERIC_DATA_BOOLEAN: return segmentLoad<juce::uint8> (value) != 0 ? KDSPXml::kTrue : KDSPXml::kFalse;
        case K_GENERIC_DATA_STRING:  return segmentTextFromBytes (value, segment.length);
        case K_GENERIC_DATA_FLOAT:   return segmentNumberText (segmentLoad<float> (value));
        // A type without a case here is written with an empty value, while its type number is
        // still saved.
        default:                     return {};
    }
}

void KDeviceGenericParameterID::kappendFromElement (const juce::XmlElement& element)
{
    // A missing type is taken as 0 and goes through the switch like any other number.
    const int type = KDefinitionXml::KgetIntegerAttribute (element, KDSPXml::kSegmentType, 0);
    const auto text = KDefinitionXml::KgetTextAttribute (element, KDSPXml::kSegmentValue);

    // Integers are read whole and within their type, so that a wrapped or malformed number
    // never stands in for another value.
    const auto integer = [&element] (auto lowest, auto highest)
    {
        // The type of the lower bound becomes the result type, and with it the width that
        // kaddValue stores. Both bounds must fit a signed 64-bit integer, so the unsigned 64-bit
        // case is read separately.
        return (decltype (lowest)) KUtility::KreadCheckedIntAttribute (element, KDSPXml::kSegmentValue, 0, (juce::int64) lowest,
                                                                      (juce::int64) highest);
    };
    using Limits8 = std::numeric_limits<juce::int8>;
    using Limits16 = std::numeric_limits<juce::int16>;
    using Limits32 = std::numeric_limits<juce::int32>;

    switch (type)
    {
        case K_GENERIC_DATA_BINARY:
        {
            // Every separator ends a piece, so runs of blanks stand for zero bytes.
            const auto bytes = KDefinitionXml::KsplitHexByteList (text);
            kappend (type, bytes.data(), (juce::uint32) bytes.size());
            break;
        }
        case K_GENERIC_DATA_UINT8:  kaddValue (type, integer ((juce::uint8) 0, std::numeric_limits<juce::uint8>::max())); break;
        case K_GENERIC_DATA_UINT16: kaddValue (type, integer ((juce::uint16) 0, std::numeric_limits<juce::uint16>::max())); break;
        // The unsigned widths read as unsigned, so every value they can hold survives a save.
        case K_GENERIC_DATA_UINT32: kaddValue (type, integer ((juce::uint32) 0, std::numeric_limits<juce::uint32>::max())); break;
        case K_GENERIC_DATA_UINT64: kaddValue (type, KUtility::KreadUInt64Attribute (element, KDSPXml::kSegmentValue, 0)); break;
        case K_GENERIC_DATA_INT8:   kaddValue (type, integer (Limits8::min(), Limits8::max())); break;
        case K_GENERIC_DATA_INT16:  kaddValue (type, integer (Limits16::min(), Limits16::max())); break;
        case K_GENERIC_DATA_INT32:  kaddValue (type, integer (Limits32::min(), Limits32::max())); break;
        case K_GENERIC_DATA_INT64:
            kaddValue (type, KUtility::KreadCheckedIntAttribute (element, KDSPXml::kSegmentValue, 0, std::numeric_limits<juce::int64>::min(),
                                                                 std::numeric_limits<juce::int64>::max()));
            break;
        case K_GENERIC_DATA_DOUBLE: kaddValue (type, text.getDoubleValue()); break;
        // The cast keeps this at one byte; without it, kaddValue would store a four-byte int.
        case K_GENERIC_DATA_BOOLEAN: kaddValue (type, (juce::uint8) (text == KDSPXml::kTrue ? 1 : 0)); break;
        case K_GENERIC_DATA_STRING: KaddString (text); break;
        // Parsed as double and then narrowed, the same way segmentNumberText tests its text, so a
        // saved float that is not NaN comes back equal.
        case K_GENERIC_DATA_FLOAT:  kaddValue (type, (float) text.getDoubleValue()); break;
        // An unknown type still gets an empty segment, so the values after it keep their indexes.
        default:                    kappend (type, nullptr, 0); break;
    }
}
