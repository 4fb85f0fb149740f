/*
 * Carries a large block of data as numbered segments in Calvoria CPU messages. The payload class
 * writes and reads the segment number in the header and the bytes behind it; the message class
 * owns such a payload and forwards to it. The segment size is fixed at construction, while the
 * current data size follows the last segment loaded or read and sets the reported payload length.
 * Before segments are read, the full message size must be set, because the length of the last one
 * is worked out from it.
 */
#include "services/KCalvoriaCPUDataMessages.h"

#include "foundation/KLogger.h"
#include "services/KCalvoriaWire.h"

#include <cstring>

namespace
{
    constexpr juce::uint32 calvoriaDataSequenceAt = 4;  // the third header word
    constexpr juce::uint32 calvoriaDataAt = KCalvoriaCPUPayload::kHeaderLength;
}

// --- KCalvoriaCPUDataLoadPayload ---

KCalvoriaCPUDataLoadPayload::KCalvoriaCPUDataLoadPayload (juce::uint16 segmentBytes)
    : KCalvoriaCPUPayload ((juce::uint16) juce::jmin<int> (segmentBytes + kHeaderLength, 0xFFFF)),
      segmentSize (segmentBytes)
{
}

juce::uint16 KCalvoriaCPUDataLoadPayload::KgetPayloadLength()
{
    return (juce::uint16) (currentDataSize + kHeaderLength);
}

juce::uint16 KCalvoriaCPUDataLoadPayload::KgetMaxPayloadLength()
{
    // The sum is made as an int and capped. With a segment size of 65535 it would pass the 16-bit
    // range, and a bare cast would wrap it to a small number.
    return (juce::uint16) juce::jmin<int> (segmentSize + kHeaderLength, 0xFFFF);
}

void KCalvoriaCPUDataLoadPayload::KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset)
{
    KCalvoriaPayload::KsetupPayload (buffer, bufferSize, offset);
    // The offset moves by the current length, not the maximum, so the current data size must be
    // right before this call.
    offset = (juce::uint16) (offset + KgetPayloadLength());
}

void KCalvoriaCPUDataLoadPayload::KsetupCurrentDataSize (juce::uint16 size) noexcept
{
    // A larger request is cut without a log line: 2000 with a segment size of 1024 gives 1024.
    currentDataSize = juce::jmin (size, segmentSize);
}

bool KCalvoriaCPUDataLoadPayload::KloadDataSegment (juce::uint16 segment, const juce::uint8* source, juce::uint16 size)
{
    constexpr auto where = "KCalvoriaCPUDataLoadPayload->KloadDataSegment";
    // A null source is accepted when the size is 0, which loads an empty segment.
    if ((source == nullptr && size > 0) || size > segmentSize)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (where) + ": Segment larger than " + juce::String (segmentSize)
                                                  + " bytes. Command aborted!");
        return false;
    }

    // Both fields are fetched before either is written, so a failure leaves the buffer and the
    // current data size as they were.
    auto* data = kfieldOrLog (calvoriaDataAt, size, where);
    auto* word = kfieldOrLog (calvoriaDataSequenceAt, 2, where);
    if (data == nullptr || word == nullptr)
        return false;

    KCalvoriaWire::KwriteWord (word, segment);
    currentDataSize = size;
    // Skipped for an empty segment, since memcpy must not be given a null source even for 0 bytes.
    if (size > 0)
        std::memcpy (data, source, size);
    return true;
}

// The size is output only and is not read as a capacity, so the destination needs room for a full
// segment. The outputs are set only on success.
bool KCalvoriaCPUDataLoadPayload::KreadDataSegment (juce::uint16& segment, juce::uint8* destination, juce::uint16& size)
{
    constexpr auto where = "KCalvoriaCPUDataLoadPayload->KreadDataSegment";
    const auto* word = kreceivedFieldOrLog (calvoriaDataSequenceAt, 2, where);
    if (word == nullptr || destination == nullptr)
        return false;

    const auto number = KCalvoriaWire::KreadWord (word);
    juce::uint32 expected = segmentSize;
    // Widened before the product, because two 16-bit values multiply as int and 65535 times 65535
    // does not fit one.
    const auto before = (juce::uint64) number * segmentSize;
    // With a full size of 2500 and segments of 1000, segments 0 and 1 expect 1000 bytes, segment 2
    // expects 500, and segment 3, which starts past the end, expects 0.
    if (before + segmentSize > fullMessageSize)
        expected = before < fullMessageSize ? (juce::uint32) (fullMessageSize - before) : 0;

    // Only bytes the reply carried are copied.
    const auto* data = kreceivedFieldOrLog (calvoriaDataAt, expected, where);
    if (data == nullptr)
        return false;

    segment = number;
    size = (juce::uint16) expected;
    currentDataSize = size;
    if (expected > 0)
        std::memcpy (destination, data, expected);
    return true;
}

// --- KCalvoriaCPUDataLoadMessage ---

KCalvoriaCPUDataLoadMessage::KCalvoriaCPUDataLoadMessage (juce::uint16 segmentBytes)
{
    // The payload made here is of the type that kdataPayload asks for, which the forwarding
    // methods below depend on.
    KsetPayload (std::make_unique<KCalvoriaCPUDataLoadPayload> (segmentBytes));
}

KCalvoriaCPUDataLoadPayload* KCalvoriaCPUDataLoadMessage::kdataPayload() const
{
    return kpayloadAs<KCalvoriaCPUDataLoadPayload>();
}

juce::uint16 KCalvoriaCPUDataLoadMessage::KgetSegmentSize() const
{
    // Without a payload the getters return 0 and log nothing, whereas the methods that set, load
    // or read write an error line.
    const auto* p = kdataPayload();
    return p != nullptr ? p->KgetSegmentSize() : (juce::uint16) 0;
}

juce::uint16 KCalvoriaCPUDataLoadMessage::KgetCurrentDataSize() const
{
    const auto* p = kdataPayload();
    return p != nullptr ? p->KgetCurrentDataSize() : (juce::uint16) 0;
}

juce::uint32 KCalvoriaCPUDataLoadMessage::KgetFullMessageSize() const
{
    const auto* p = kdataPayload();
    return p != nullptr ? p->KgetFullMessageSize() : 0;
}

void KCalvoriaCPUDataLoadMessage::KsetupCurrentDataSize (juce::uint16 size)
{
    if (auto* p = kdataPayload())
        p->KsetupCurrentDataSize (size);
    else
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUDataLoadMessage->KsetupCurrentDataSize: Null payload. Command aborted!");
}

void KCalvoriaCPUDataLoadMessage::KsetupFullMessageSize (juce::uint32 size)
{
    if (auto* p = kdataPayload())
        p->KsetupFullMessageSize (size);
    else
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUDataLoadMessage->KsetupFullMessageSize: Null payload. Command aborted!");
}

bool KCalvoriaCPUDataLoadMessage::KloadDataSegment (juce::uint16 segment, const juce::uint8* source, juce::uint16 size)
{
    auto* p = kdataPayload();
    if (p == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUDataLoadMessage->KloadDataSegment: Null payload. Command aborted!");
        return false;
    }
    return p->KloadDataSegment (segment, source, size);
}

bool KCalvoriaCPUDataLoadMessage::KreadDataSegment (juce::uint16& segment, juce::uint8* destination, juce::uint16& size)
{
    auto* p = kdataPayload();
    if (p == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaCPUDataLoadMessage->KreadDataSegment: Null payload. Command aborted!");
        return false;
    }
    return p->KreadDataSegment (segment, destination, size);
}
