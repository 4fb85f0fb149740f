#include "services/KCalvoriaMessage.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "services/KCalvoriaWire.h"

#include <atomic>
#include <cstring>

namespace
{
    constexpr juce::uint32 calvoriaMACSize = 6;

    // Written when the service starts and stops, read by every thread that sends.
    std::atomic<const KCalvoriaDeviceID*> calvoriaConsoleDevice { nullptr };
}

// --- KCalvoriaPayload ---

void KCalvoriaPayload::KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset)
{
    frame = buffer;
    frameSize = buffer != nullptr ? bufferSize : 0;
    start = offset;
}

juce::uint16 KCalvoriaPayload::KgetPayloadLength() { return 0; }
juce::uint16 KCalvoriaPayload::KgetMaxPayloadLength() { return 0; }
juce::uint32 KCalvoriaPayload::KgetExtendedPayloadLength() { return 0; }

juce::uint8* KCalvoriaPayload::kfield (juce::uint32 offset, juce::uint32 width) const noexcept
{
    if (frame == nullptr || (juce::uint64) start + offset + width > frameSize)
        return nullptr;
    return frame + start + offset;
}

juce::uint32 KCalvoriaPayload::kgetHeldBytes() const noexcept
{
    const auto end = KCalvoriaWire::KgetHeldFrameEnd (frame, frameSize);
    return end > start ? end - start : 0;
}

const juce::uint8* KCalvoriaPayload::kreceivedField (juce::uint32 offset, juce::uint32 width) const noexcept
{
    if (frame == nullptr || (juce::uint64) offset + width > kgetHeldBytes())
        return nullptr;
    return frame + start + offset;
}

juce::uint8* KCalvoriaPayload::kfieldOrLog (juce::uint32 offset, juce::uint32 width, const char* where) const
{
    auto* field = kfield (offset, width);
    if (field == nullptr)
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (where) + ": Buffer too small. Command aborted!");
    return field;
}

const juce::uint8* KCalvoriaPayload::kreceivedFieldOrLog (juce::uint32 offset, juce::uint32 width, const char* where) const
{
    const auto* field = kreceivedField (offset, width);
    if (field == nullptr)
    {
        const auto end = KCalvoriaWire::KgetHeldFrameEnd (frame, frameSize);
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (where) + ": Message length too short "
                                                  + juce::String (end > 0 ? end - 1 : 0));
    }
    return field;
}

const juce::uint8* KCalvoriaPayload::kreceivedLayoutOrLog (const char* where)
{
    return kreceivedFieldOrLog (0, KgetPayloadLength(), where);
}

// --- KCalvoriaMessage ---

KCalvoriaMessage::KCalvoriaMessage() = default;
KCalvoriaMessage::~KCalvoriaMessage() = default;

void KCalvoriaMessage::KsetPayload (std::unique_ptr<KCalvoriaPayload> newPayload)
{
    payload = std::move (newPayload);
}

void KCalvoriaMessage::KinitializeMessage (juce::uint16& offset, juce::uint8* given, juce::uint32 givenSize)
{
    // Re-laying a message over the buffer it owns (KresizeToCurrentLength) keeps that buffer.
    const bool ownBuffer = given != nullptr && given == ownedBuffer.get();
    const auto ownSize = bufferSize;

    if (! ownBuffer)
        ownedBuffer.reset();
    buffer = nullptr;
    bufferSize = 0;

    auto detach = [this]
    {
        juce::uint16 unused = kPayloadAt;
        if (payload != nullptr)
            payload->KsetupPayload (nullptr, 0, unused);
    };

    if (given != nullptr)
    {
        const auto size = ownBuffer ? juce::jmin (givenSize, ownSize) : givenSize;
        if (size < kFrameOverhead)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMessage->KinitializeMessage: Buffer smaller than a message. "
                                              "Message has no buffer.");
            ownedBuffer.reset();
            detach();
            return;
        }
        buffer = given;
        bufferSize = size;
    }
    else
    {
        const juce::uint32 size = KgetMaxMessageSize();
        if (size >= kLargestOwnBuffer)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMessage->KinitializeMessage: Message cannot create buffer for "
                                              "Extended message. Need to provie buffer to this message.");
            detach();
            return;
        }
        ownedBuffer = std::make_unique<juce::uint8[]> (size);  // zero-filled
        buffer = ownedBuffer.get();
        bufferSize = size;
    }

    buffer[kResultCodeAt] = kResultSuccess;
    offset = (juce::uint16) kPayloadAt;
    if (payload != nullptr)
        payload->KsetupPayload (buffer, bufferSize, offset);
}

juce::uint16 KCalvoriaMessage::KgetMessageLength()
{
    const juce::uint32 length = kHeaderLength + (payload != nullptr ? payload->KgetPayloadLength() : 0);
    return (juce::uint16) juce::jmin<juce::uint32> (length, 0xFFFF);
}

juce::uint16 KCalvoriaMessage::KgetMaxMessageSize()
{
    const juce::uint32 size = kFrameOverhead + (payload != nullptr ? payload->KgetMaxPayloadLength() : 0);
    return (juce::uint16) juce::jmin<juce::uint32> (size, 0xFFFF);
}

juce::uint32 KCalvoriaMessage::KgetExtendedMessageLength()
{
    const juce::uint64 length = kHeaderLength + (juce::uint64) (payload != nullptr ? payload->KgetExtendedPayloadLength() : 0);
    return (juce::uint32) juce::jmin<juce::uint64> (length, 0xFFFFFFFF);
}

bool KCalvoriaMessage::kchecksum (juce::uint64 length, juce::uint8& sum) const
{
    if (buffer == nullptr || length >= bufferSize)
        return false;

    // Summed in 32 bits and cut to 8 at the end, so no length is summed short.
    juce::uint32 total = 0;
    for (juce::uint32 i = kLengthAt; i <= (juce::uint32) length; ++i)
        if (i != kChecksumAt)
            total += buffer[i];

    sum = (juce::uint8) total;
    return true;
}

juce::uint32 KCalvoriaMessage::kfinishFrame (juce::uint64 length, bool extended, const char* method)
{
    if (buffer == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaMessage->" + juce::String (method) + ": Invalid Buffer");
        return 0;
    }

    // An extended frame also needs room for its 32-bit length at 21-24.
    if (length + 2 > bufferSize || (extended && bufferSize < kExtendedLengthAt + 4))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaMessage->" + juce::String (method) + ": Message length larger than buffer");
        return 0;
    }

    buffer[0] = kStartByte;
    if (extended)
    {
        KCalvoriaWire::KwriteWord (buffer + kLengthAt, kExtendedLengthMarker);
        KCalvoriaWire::KwriteLong (buffer + kExtendedLengthAt, (juce::uint32) length);
    }
    else
        KCalvoriaWire::KwriteWord (buffer + kLengthAt, (juce::uint16) length);
    buffer[length + 1] = kEndByte;

    juce::uint8 sum = 0;
    kchecksum (length, sum);
    buffer[kChecksumAt] = sum;
    return (juce::uint32) length;
}

juce::uint16 KCalvoriaMessage::KupdateMessageLengthAndCRC()
{
    return (juce::uint16) kfinishFrame (KgetMessageLength(), false, "KupdateMessageLengthAndCRC");
}

juce::uint32 KCalvoriaMessage::KupdateExtendedMessageLengthAndCRC()
{
    return kfinishFrame (KgetExtendedMessageLength(), true, "KupdateExtendedMessageLengthAndCRC");
}

juce::uint8 KCalvoriaMessage::KcalculateCRC() const
{
    juce::uint8 sum = 0;
    if (buffer == nullptr || ! kchecksum (KCalvoriaWire::KreadWord (buffer + kLengthAt), sum))
        return 0;
    return sum;
}

juce::uint8 KCalvoriaMessage::KcalculateExtendedCRC() const
{
    juce::uint8 sum = 0;
    if (buffer == nullptr || bufferSize < kExtendedLengthAt + 4
        || ! kchecksum (KCalvoriaWire::KreadLong (buffer + kExtendedLengthAt), sum))
        return 0;
    return sum;
}

bool KCalvoriaMessage::KvalidateMessageCRC() const
{
    if (buffer == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMessage->KvalidateMessageCRC: Invalid Buffer");
        return false;
    }

    // A length beyond the buffer must not pass as checked, whatever byte 3 holds.
    juce::uint8 computed = 0;
    if (! kchecksum (KCalvoriaWire::KreadWord (buffer + kLengthAt), computed))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMessage->KvalidateMessageCRC: Message length larger than buffer");
        return false;
    }

    const auto stored = buffer[kChecksumAt];
    if (computed == stored)
        return true;

    KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaMessage->KvalidateMessageCRC: Invalid CRC value " + juce::String (stored)
                                              + " expected " + juce::String (computed));
    return false;
}

void KCalvoriaMessage::KloadDeviceIDs (const juce::uint8* peerMAC)
{
    if (buffer == nullptr)
        return;

    if (peerMAC != nullptr)
        std::memcpy (buffer + kDestinationAt, peerMAC, calvoriaMACSize);
    else
        std::memset (buffer + kDestinationAt, 0, calvoriaMACSize);

    if (const auto* console = KgetConsoleDeviceID())
        std::memcpy (buffer + kSourceAt, console->KgetMAC().data(), calvoriaMACSize);
    else
        std::memset (buffer + kSourceAt, 0, calvoriaMACSize);
}

void KCalvoriaMessage::KsetTransportMarker (juce::uint8 marker)
{
    if (buffer != nullptr)
        buffer[kTransportMarkerAt] = marker;
}

bool KCalvoriaMessage::KresizeToCurrentLength()
{
    if (KgetMaxMessageSize() >= kLargestOwnBuffer)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaMessage->KresizeToCurrentLength: Message cannot create buffer for "
                                          "Extended message. Need to provie buffer to this message.");
        return false;
    }

    // The length comes from the present buffer (a multiple payload's count lives there).
    const juce::uint32 size = (juce::uint32) KgetMessageLength() + 2;

    if (buffer == nullptr || bufferSize != size)
    {
        ownedBuffer = std::make_unique<juce::uint8[]> (size);  // zero-filled
        buffer = ownedBuffer.get();
        bufferSize = size;
    }

    juce::uint16 offset = 0;
    KinitializeMessage (offset, buffer, bufferSize);
    return buffer != nullptr;
}

juce::uint16 KCalvoriaMessage::KgetMessageLengthField() const
{
    return buffer != nullptr ? KCalvoriaWire::KreadWord (buffer + kLengthAt) : (juce::uint16) 0;
}

juce::uint8* KCalvoriaMessage::KgetSendBuffer (juce::uint32& count) const
{
    count = 0;
    if (buffer == nullptr)
        return nullptr;

    count = juce::jmin<juce::uint32> ((juce::uint32) KgetMessageLengthField() + 2, bufferSize);
    return buffer;
}

void KCalvoriaMessage::kwritePayloadType (juce::uint8 type)
{
    if (buffer != nullptr)
        buffer[kPayloadTypeAt] = type;
}

bool KCalvoriaMessage::kframeReaches (const char* text, const juce::uint8* frame, juce::uint32 n, juce::uint32 held,
                                      juce::uint32 minimumLength, juce::uint32 fieldEnd)
{
    if (frame != nullptr && n >= minimumLength && held >= fieldEnd)
        return true;

    const bool lengthShort = frame == nullptr || n < minimumLength;
    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (text) + juce::String (lengthShort ? n : held));
    return false;
}

juce::uint8 KCalvoriaMessage::KgetResultCode (const juce::uint8* frame, juce::uint32 n, juce::uint32 held)
{
    if (! kframeReaches ("KCalvoriaMessage->KgetResultCode: Message length too short ", frame, n, held, kHeaderLength,
                         kResultCodeAt + 1))
        return 0;
    return frame[kResultCodeAt];
}

juce::uint8 KCalvoriaMessage::KgetPayloadType (const juce::uint8* frame, juce::uint32 n, juce::uint32 held)
{
    if (! kframeReaches ("KCalvoriaMessage->KgetPayloadType: Message length too short ", frame, n, held, kHeaderLength,
                         kPayloadTypeAt + 1))
        return kUnknownPayloadType;
    return frame[kPayloadTypeAt];
}

juce::uint64 KCalvoriaMessage::KgetDeviceID (const juce::uint8* frame, juce::uint32 n, juce::uint32 held)
{
    if (! kframeReaches ("KCalvoriaMessage->KgetDeviceID: Message length too short %", frame, n, held,
                         kSourceAt + calvoriaMACSize, kSourceAt + calvoriaMACSize))
        return 0;

    return KUtility::KconvertMACBytesToInt64 (frame + kSourceAt);
}

void KCalvoriaMessage::KsetConsoleDeviceID (const KCalvoriaDeviceID* record) noexcept
{
    calvoriaConsoleDevice = record;
}

const KCalvoriaDeviceID* KCalvoriaMessage::KgetConsoleDeviceID() noexcept
{
    return calvoriaConsoleDevice;
}
