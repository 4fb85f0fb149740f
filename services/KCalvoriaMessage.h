#pragma once

#include <juce_core/juce_core.h>

#include <memory>

class KCalvoriaDeviceID;

/** The part of a binary-protocol frame behind its 18-byte header. A payload knows where its
    fields lie in the frame buffer of its message; it never owns that buffer (the message or
    the message's caller does). The concrete payloads add their fields and setters and
    getters, each checked against what the buffer holds:

    - a setter writes only when the buffer holds its field, else it writes nothing, logs a
      level-1 line and gives false;
    - a getter reads a received frame only as far as the frame announces (its length field)
      and the buffer holds; a frame too short for the payload's layout leaves the caller's
      variables as they were, logs a level-1 line naming the class and gives false.

    One thread at a time, as its message. */
class KCalvoriaPayload
{
public:
    KCalvoriaPayload() = default;
    virtual ~KCalvoriaPayload() = default;

    /** Records that the payload starts at offset in the buffer (null detaches it) and moves
        offset past the payload's fixed part; the base has none. */
    virtual void KsetupPayload (juce::uint8* buffer, juce::uint32 bufferSize, juce::uint16& offset);

    /** The payload bytes the message carries now; the base carries none. */
    virtual juce::uint16 KgetPayloadLength();

    /** The most payload bytes the message can carry. */
    virtual juce::uint16 KgetMaxPayloadLength();

    /** The payload length of an extended frame. */
    virtual juce::uint32 KgetExtendedPayloadLength();

protected:
    /** The bytes of a field at payload offset..offset+width for writing; null when the
        payload is detached or the buffer ends before the field does. */
    juce::uint8* kfield (juce::uint32 offset, juce::uint32 width) const noexcept;

    /** The bytes of a field of a received frame; null unless the frame announces them and
        the buffer holds them. */
    const juce::uint8* kreceivedField (juce::uint32 offset, juce::uint32 width) const noexcept;

    /** The payload bytes, from this payload's start, that the frame announces and the buffer
        holds. */
    juce::uint32 kgetHeldBytes() const noexcept;

    /** kfield, or a level-1 line "<where>: Buffer too small. Command aborted!" and null. */
    juce::uint8* kfieldOrLog (juce::uint32 offset, juce::uint32 width, const char* where) const;

    /** kreceivedField, or a level-1 line "<where>: Message length too short " followed by
        the frame length held, and null. */
    const juce::uint8* kreceivedFieldOrLog (juce::uint32 offset, juce::uint32 width, const char* where) const;

    /** The payload's first byte when the received frame holds the whole fixed layout
        (KgetPayloadLength bytes); otherwise as kreceivedFieldOrLog. */
    const juce::uint8* kreceivedLayoutOrLog (const char* where);

    /** The buffer the payload lies in; null when detached. */
    juce::uint8* kgetBuffer() const noexcept { return frame; }
    juce::uint32 kgetBufferSize() const noexcept { return frameSize; }

    /** The frame offset of the payload's first byte. */
    juce::uint32 kgetStart() const noexcept { return start; }

private:
    juce::uint8* frame = nullptr;
    juce::uint32 frameSize = 0;
    juce::uint32 start = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaPayload)
};

/** One frame of the binary protocol of the Calvoria family:

        0       start byte 0x04
        1-2     length L (big-endian): bytes 1 up to the last payload byte, 18 + payload;
                0xFFFF marks an extended frame, whose 32-bit length stands at 21-24
        3       checksum: the low 8 bits of the sum of bytes 1 to L, byte 3 left out
        4       transport marker (1 TCP, 2 UDP)
        5-10    source MAC, 11-16 destination MAC
        17      payload type, 18 result code (0 success, 20 busy)
        19..L   payload
        L+1     end byte 0x05

    The message holds its payload object and the frame buffer: its own (zero-filled, of the
    largest frame it can need) or one its caller gives and keeps alive while the message
    uses it, such as received bytes or the buffer of an extended frame, which no message
    makes itself. A message lives for one exchange, on one thread. */
class KCalvoriaMessage
{
public:
    static constexpr juce::uint8 kStartByte = 0x04;
    static constexpr juce::uint8 kEndByte = 0x05;

    static constexpr juce::uint32 kLengthAt = 1;
    static constexpr juce::uint32 kChecksumAt = 3;
    static constexpr juce::uint32 kTransportMarkerAt = 4;
    static constexpr juce::uint32 kSourceAt = 5;
    static constexpr juce::uint32 kDestinationAt = 11;
    static constexpr juce::uint32 kPayloadTypeAt = 17;
    static constexpr juce::uint32 kResultCodeAt = 18;
    static constexpr juce::uint32 kPayloadAt = 19;
    static constexpr juce::uint32 kExtendedLengthAt = 21;

    /** Header bytes counted by L besides the payload, and the bytes of a frame besides it. */
    static constexpr juce::uint16 kHeaderLength = 18;
    static constexpr juce::uint32 kFrameOverhead = 20;

    static constexpr juce::uint16 kExtendedLengthMarker = 0xFFFF;

    /** A message whose largest frame is this size or more cannot make its own buffer. */
    static constexpr juce::uint32 kLargestOwnBuffer = 65535;

    static constexpr juce::uint8 kPayloadTypeDSP = 0;
    static constexpr juce::uint8 kPayloadTypeCPU = 1;
    static constexpr juce::uint8 kPayloadTypeDSPMulti = 2;
    static constexpr juce::uint8 kPayloadTypeCPUData = 3;

    static constexpr juce::uint8 kTransportTCP = 1;
    static constexpr juce::uint8 kTransportUDP = 2;

    static constexpr juce::uint8 kResultSuccess = 0;
    static constexpr juce::uint8 kResultBusy = 20;

    /** KgetPayloadType's answer for a frame too short to carry one. */
    static constexpr juce::uint8 kUnknownPayloadType = 99;

    /** No payload, no buffer. */
    KCalvoriaMessage();

    /** Frees the buffer when the message owns it, then the payload. */
    virtual ~KCalvoriaMessage();

    /** Attaches the given buffer (not owned, not cleared; it must hold at least a frame's 20
        bytes, else the message keeps no buffer and logs), or, without one, makes a
        zero-filled buffer of KgetMaxMessageSize bytes, which it owns. A message whose
        largest frame is 65535 bytes or more logs "KCalvoriaMessage->KinitializeMessage:
        Message cannot create buffer for Extended message. Need to provie buffer to this
        message." and keeps no buffer. Then writes result code 0 and lays out the payload
        from offset 19. On return offset is just past the payload's fixed part. Subclasses
        then write their payload type. */
    virtual void KinitializeMessage (juce::uint16& offset, juce::uint8* buffer, juce::uint32 bufferSize);

    /** L = 18 + the payload's current length; 18 without a payload. */
    virtual juce::uint16 KgetMessageLength();

    /** The largest frame the message can need: 20 + the payload's largest length. */
    virtual juce::uint16 KgetMaxMessageSize();

    /** 18 + the payload's extended length; 18 without a payload. */
    virtual juce::uint32 KgetExtendedMessageLength();

    /** Finishes an ordinary frame: writes 0x04, L, the end byte at L + 1 and the checksum.
        Gives L, or 0 with a level-1 line when there is no buffer or L + 2 exceeds it. */
    juce::uint16 KupdateMessageLengthAndCRC();

    /** The same for an extended frame: 0xFFFF at 1-2, L32 at 21-24, the end byte at L32 + 1.
        Gives L32 or 0. */
    juce::uint32 KupdateExtendedMessageLengthAndCRC();

    /** The checksum of the frame in the buffer, from its 16-bit or its 32-bit length; 0
        without a buffer or when the buffer does not hold the bytes the length names. */
    juce::uint8 KcalculateCRC() const;
    juce::uint8 KcalculateExtendedCRC() const;

    /** True when byte 3 equals KcalculateCRC and the buffer holds every byte the length
        field names; else a level-1 line (for a wrong checksum "KCalvoriaMessage->KvalidateMessageCRC: Invalid
        CRC value <stored> expected <computed>") and false. */
    bool KvalidateMessageCRC() const;

    /** Writes the destination MAC (the six bytes given, or zeros for null) and the source
        MAC (the console's own, or zeros while it has none). Nothing without a buffer. */
    void KloadDeviceIDs (const juce::uint8* peerMAC);

    /** Writes the transport marker (kTransportTCP or kTransportUDP); the sending routine
        does so. Nothing without a buffer. */
    void KsetTransportMarker (juce::uint8 marker);

    /** Makes the message own a zero-filled buffer of exactly L + 2 bytes (L from
        KgetMessageLength) unless its buffer already has that size, and lays the message out
        again as KinitializeMessage does. False, with a level-1 line and nothing changed, for
        a message that cannot make its own buffer. */
    bool KresizeToCurrentLength();

    /** The length field as the buffer holds it; 0 without a buffer. */
    juce::uint16 KgetMessageLengthField() const;

    /** The buffer, and in count the bytes to send of an ordinary frame: the length field
        plus 2, or the buffer size when that is smaller. Null and 0 without a buffer. */
    juce::uint8* KgetSendBuffer (juce::uint32& count) const;

    juce::uint8* KgetBuffer() const noexcept { return buffer; }
    juce::uint32 KgetBufferSize() const noexcept { return bufferSize; }
    bool KownsBuffer() const noexcept { return ownedBuffer != nullptr; }
    KCalvoriaPayload* KgetPayload() const noexcept { return payload.get(); }

    // --- readers of a received frame ---
    // n is the frame length L of a checked reply or the bytes received of a datagram; held
    // is the number of bytes the caller actually has at frame. A reader gives its neutral
    // answer, with a level-1 line ending in the failing number, when n is below its
    // threshold or the field lies at or past held.

    /** Byte 18; needs n >= 18; else 0. */
    static juce::uint8 KgetResultCode (const juce::uint8* frame, juce::uint32 n, juce::uint32 held);

    /** Byte 17; needs n >= 18; else 99. */
    static juce::uint8 KgetPayloadType (const juce::uint8* frame, juce::uint32 n, juce::uint32 held);

    /** The source MAC at 5-10 as a 48-bit number, first byte most significant: the device
        ID of the sender; needs n >= 11; else 0. */
    static juce::uint64 KgetDeviceID (const juce::uint8* frame, juce::uint32 n, juce::uint32 held);

    // --- the console's own identity ---

    /** The record whose MAC is the source of every frame the console sends; the service
        sets it when it starts and clears it (null) when it stops. Not owned. */
    static void KsetConsoleDeviceID (const KCalvoriaDeviceID* record) noexcept;
    static const KCalvoriaDeviceID* KgetConsoleDeviceID() noexcept;

protected:
    /** Installs the payload, deleting the previous one; constructors do this. */
    void KsetPayload (std::unique_ptr<KCalvoriaPayload> newPayload);

    /** The payload when it is of class P, else null. */
    template <typename P>
    P* kpayloadAs() const
    {
        return dynamic_cast<P*> (payload.get());
    }

    /** Calls f with the payload when it is of class P; false when it is not (the field
        operations of a message do nothing on a payload of another class). */
    template <typename P, typename F>
    bool kwithPayload (F&& f) const
    {
        auto* p = kpayloadAs<P>();
        return p != nullptr && f (*p);
    }

    /** Writes byte 17; nothing without a buffer. */
    void kwritePayloadType (juce::uint8 type);

    /** For the readers: true when frame is given, n >= minimumLength and held >= fieldEnd;
        else logs text followed by n (when n fails) or held, and gives false. */
    static bool kframeReaches (const char* text, const juce::uint8* frame, juce::uint32 n, juce::uint32 held,
                               juce::uint32 minimumLength, juce::uint32 fieldEnd);

private:
    // The sum of bytes 1 to length without byte 3; false when the buffer does not hold them.
    bool kchecksum (juce::uint64 length, juce::uint8& sum) const;

    // The common steps of the two update operations; method names the caller in log lines.
    juce::uint32 kfinishFrame (juce::uint64 length, bool extended, const char* method);

    std::unique_ptr<KCalvoriaPayload> payload;
    std::unique_ptr<juce::uint8[]> ownedBuffer;
    juce::uint8* buffer = nullptr;
    juce::uint32 bufferSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCalvoriaMessage)
};
