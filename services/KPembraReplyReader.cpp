/*
 * Reads one reply frame per call: a message object of the fitting kind parses the frame, then its
 * segments, pairs of target and data bytes, are drawn one after another until none is left or the
 * answer is found. Parsing has to succeed before the first segment is drawn, so the readers give
 * up at once when it does not. Values leave as copies in the caller's strings, tables or buffer,
 * and no state is kept between calls. The text helpers at the top and the decimal parser do the
 * conversions for the readers.
 */
#include "services/KPembraReplyReader.h"

#include "services/KPembraMessage.h"

#include <cstring>
#include <limits>
#include <memory>

namespace
{
    std::unique_ptr<KPembraMessage> replyReaderMessage (bool textValues)
    {
        if (textValues)
            return std::make_unique<KPembraStringMessage>();
        return std::make_unique<KPembraNumericMessage>();
    }

    bool replyReaderIsBlank (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}

juce::String KPembraReplyReader::KlatinText (const juce::uint8* data, int length)
{
    return KPembraMessage::KlatinText (data, length);
}

// Blanks, one sign and digits are taken in that order, so " +12ab" gives 12 and "- 5" gives 0,
// because the blank after the sign already ends the number.
juce::int32 KPembraReplyReader::KparseDecimal (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (replyReaderIsBlank (*p))
        ++p;

    bool negative = false;
    if (*p == '-' || *p == '+')
    {
        negative = *p == '-';
        ++p;
    }

    // Accumulated as a magnitude that stops growing past the 32-bit range, so that any number
    // of digits ends at the nearest limit.
    constexpr juce::int64 limit = (juce::int64) std::numeric_limits<juce::int32>::max() + 1;
    // Clamped after each digit, the magnitude stays at or below 2147483648, so the next step
    // reaches at most 21474836489 and cannot overflow 64 bits.
    juce::int64 magnitude = 0;
    while (*p >= '0' && *p <= '9')
    {
        magnitude = juce::jmin (limit, magnitude * 10 + (juce::int64) (*p - '0'));
        ++p;
    }

    // The limit is one above the largest positive value, so "-2147483648" comes out exact, while
    // "2147483648" becomes 2147483647.
    if (negative)
        return (juce::int32) juce::jmax ((juce::int64) std::numeric_limits<juce::int32>::min(), -magnitude);
    return (juce::int32) juce::jmin ((juce::int64) std::numeric_limits<juce::int32>::max(), magnitude);
}

bool KPembraReplyReader::KreadSingleValue (const juce::uint8* frame, int length, bool textValues, juce::uint64 expectedKey,
                                           juce::String& value)
{
    auto message = replyReaderMessage (textValues);
    if (! message->KinterpretMessageBuffer (frame, length))
        return false;

    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    // A segment without a target is refused before a key is worked out, so it cannot match
    // expectedKey by chance.
    if (! message->KinterpretNextSegment (target, targetLength, data, dataLength) || target == nullptr || targetLength <= 0)
        return false;

    juce::uint64 key = 0;
    KPembraMessage::KdetermineTargetID (target, targetLength, key);
    if (key != expectedKey)
        return false;

    value = KlatinText (data, dataLength);
    return true;
}

bool KPembraReplyReader::KreadValues (const juce::uint8* frame, int length, bool textValues, std::vector<KTargetValue>& values)
{
    // Cleared before parsing, so a refused frame leaves an empty list rather than the values of an
    // earlier read.
    values.clear();
    auto message = replyReaderMessage (textValues);
    if (! message->KinterpretMessageBuffer (frame, length))
        return false;

    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    while (message->KinterpretNextSegment (target, targetLength, data, dataLength))
    {
        // The key starts again at 0 for each segment, so nothing carries over from the one before.
        juce::uint64 key = 0;
        KPembraMessage::KdetermineTargetID (target, targetLength, key);
        values.emplace_back (key, KlatinText (data, dataLength));
    }
    return true;
}

namespace
{
    // The segments of a text reply with both target and value, as Latin-1 text, in order,
    // until the visitor answers true. Nothing when the frame does not parse.
    template <typename Visitor>
    void replyReaderTextSegments (const juce::uint8* frame, int length, Visitor&& visit)
    {
        KPembraStringMessage message;
        if (! message.KinterpretMessageBuffer (frame, length))
            return;

        const juce::uint8* target = nullptr;
        const juce::uint8* data = nullptr;
        int targetLength = 0, dataLength = 0;
        while (message.KinterpretNextSegment (target, targetLength, data, dataLength))
        {
            const auto targetText = KPembraReplyReader::KlatinText (target, targetLength);
            const auto dataText = KPembraReplyReader::KlatinText (data, dataLength);
            // The visitor stands last in the condition, so it is not called for a segment with an
            // empty part.
            if (targetText.isNotEmpty() && dataText.isNotEmpty() && visit (targetText, dataText))
                return;
        }
    }
}

// The visitor answers false each time, so the walk covers the whole frame and the order of size
// and hash does not matter. If a target comes twice, the later data replaces the earlier.
bool KPembraReplyReader::KreadFileInfo (const juce::uint8* frame, int length, juce::int32& size, juce::String& hash)
{
    size = 0;
    hash = {};

    bool sizeFound = false, hashFound = false;
    replyReaderTextSegments (frame, length, [&] (const juce::String& targetText, const juce::String& dataText)
    {
        if (targetText == "/CPU/File/Info/size")
        {
            size = KparseDecimal (dataText);
            sizeFound = true;
        }
        else if (targetText == "/CPU/File/Info/hash")
        {
            hash = dataText;
            hashFound = true;
        }
        return false;
    });

    return sizeFound && hashFound;
}

bool KPembraReplyReader::KreadFileChunk (const juce::uint8* frame, int length, int expectedLength, juce::uint8* destination)
{
    KPembraBinaryMessage message;
    if (! message.KinterpretMessageBuffer (frame, length))
        return false;

    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    if (! message.KinterpretNextSegment (target, targetLength, data, dataLength))
        return false;

    // The exact match with expectedLength is what bounds the copy below: destination has room for
    // that many bytes and no more.
    if (data == nullptr || dataLength <= 0 || dataLength != expectedLength || destination == nullptr)
        return false;

    std::memcpy (destination, data, (size_t) dataLength);
    return true;
}

bool KPembraReplyReader::KstoreFields (const juce::uint8* frame, int length, bool textValues, const std::vector<KReadField>& fields)
{
    auto message = replyReaderMessage (textValues);
    if (! message->KinterpretMessageBuffer (frame, length))
        return false;

    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    while (message->KinterpretNextSegment (target, targetLength, data, dataLength))
    {
        const int index = KPembraMessage::KdetermineTargetID (target, targetLength);
        const auto text = KlatinText (data, dataLength);
        // The walk over the fields does not stop at a match, so several fields may name the same
        // target, and one field may fill more than one kind of output.
        for (const auto& field : fields)
        {
            // The second test keeps a field whose target is kNoTarget from collecting the data of
            // targets that the table does not know.
            if (field.target != index || index == KPembraMessage::kNoTarget)
                continue;
            if (field.text != nullptr)
                *field.text = text;
            if (field.number != nullptr)
                *field.number = KparseDecimal (text);
            if (field.flag != nullptr)
                *field.flag = text == "1";
        }
    }
    return true;
}

juce::String KPembraReplyReader::KutfText (const juce::uint8* data, int maxBytes)
{
    return KPembraMessage::KutfText (data, maxBytes);
}

// A null table pointer means that the caller does not want that column, so each use is tested on
// its own.
void KPembraReplyReader::KreadPresetInfo (const juce::uint8* frame, int length, const KPresetTable& table)
{
    // The reset comes before any check, so that each early return below leaves all presets absent.
    for (int i = 0; i < kPresetCount; ++i)
    {
        if (table.state != nullptr) (*table.state)[(size_t) i] = 0xFF;
        if (table.size != nullptr) (*table.size)[(size_t) i] = 0;
        if (table.name != nullptr) (*table.name)[(size_t) i] = {};
        if (table.hash != nullptr) (*table.hash)[(size_t) i] = {};
    }

    KPembraBinaryMessage message;
    if (! message.KinterpretMessageBuffer (frame, length))
        return;

    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    if (! message.KinterpretNextSegment (target, targetLength, data, dataLength) || data == nullptr
        || KlatinText (target, targetLength) != "/Dev/PresetInfo")
        return;

    // Counts down what is left: 170 bytes give records at 0 and 80, and the last 10 are ignored.
    for (int at = 0; dataLength - at >= kPresetRecordSize; at += kPresetRecordSize)
    {
        const auto* record = data + at;
        // High byte first: the bytes 0x00 0xC7 give 199, the last number accepted, and 0x01 0x00
        // give 256, which is skipped.
        const int number = (record[0] << 8) | record[1];
        const auto size = ((juce::uint32) record[2] << 24) | ((juce::uint32) record[3] << 16) | ((juce::uint32) record[4] << 8)
                        | (juce::uint32) record[5];
        if (number >= kPresetCount || size == 0)
            continue;

        if (table.state != nullptr) (*table.state)[(size_t) number] = 0;
        if (table.size != nullptr) (*table.size)[(size_t) number] = size;
        // The name takes bytes 7 to 38 of the record and the hash bytes 39 to 70, 32 each at most.
        // Byte 6 and bytes 71 to 79 are not read.
        if (table.name != nullptr) (*table.name)[(size_t) number] = KutfText (record + 7, 32);
        if (table.hash != nullptr) (*table.hash)[(size_t) number] = KutfText (record + 39, 32);
    }
}

bool KPembraReplyReader::KreadClock (const juce::uint8* frame, int length, juce::String& clock)
{
    bool found = false;
    replyReaderTextSegments (frame, length, [&] (const juce::String& targetText, const juce::String& dataText)
    {
        if (targetText != "/Sys/Clock")
            return false;
        // Answering true ends the walk, so the first clock wins; clock keeps its old content when
        // none is found.
        clock = dataText;
        found = true;
        return true;
    });
    return found;
}

void KPembraReplyReader::KreadEnable (const juce::uint8* frame, int length, const juce::String& target, bool& enabled)
{
    enabled = false;
    KPembraNumericMessage message;
    if (! message.KinterpretMessageBuffer (frame, length))
        return;

    const juce::uint8* segmentTarget = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    while (message.KinterpretNextSegment (segmentTarget, targetLength, data, dataLength))
        if (KlatinText (segmentTarget, targetLength) == target)
            enabled = KlatinText (data, dataLength) == "1";
}

bool KPembraReplyReader::KreadImage (const juce::uint8* frame, int length, const juce::String& target, juce::uint32 maximumSize,
                                     juce::uint8* destination, juce::uint32& dataLength)
{
    KPembraBinaryMessage message;
    if (! message.KinterpretMessageBuffer (frame, length))
        return false;

    const juce::uint8* segmentTarget = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, segmentLength = 0;
    // The test for a positive length comes before the cast, because a negative length would turn
    // into a huge unsigned number.
    if (! message.KinterpretNextSegment (segmentTarget, targetLength, data, segmentLength) || KlatinText (segmentTarget, targetLength) != target
        || data == nullptr || segmentLength <= 0 || (juce::uint32) segmentLength > maximumSize || destination == nullptr)
        return false;

    std::memcpy (destination, data, (size_t) segmentLength);
    dataLength = (juce::uint32) segmentLength;
    return true;
}
