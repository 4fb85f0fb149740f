#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** How a user-defined protocol delimits its messages: the frame type and the two byte
    sequences of its protocol description. A description fills one of these for every
    socket it is received on. */
struct KFramingParameters
{
    /** A message runs from the start bytes to the end of the stop bytes after them. */
    static constexpr int kStartAndStopBytes = 1;

    /** A message runs from the first byte to the end of the stop bytes. */
    static constexpr int kStopBytes = 2;

    /** Whatever one read gives is one message. */
    static constexpr int kWholePacket = 4;

    /** One of the three above; any other value frames nothing. */
    int frameType = kWholePacket;

    juce::MemoryBlock startBytes;
    juce::MemoryBlock stopBytes;
};

/** What a framing rule finds at the front of buffered bytes. The buffer is read as: first
    `dropped` bytes that belong to no frame, then (when length is above 0) one whole frame,
    then the left-over, which the caller keeps and examines again before it reads more. When
    there is no frame, the left-over is the beginning of one that more bytes may complete. */
struct KFrameCut
{
    /** Why bytes were dropped, for the caller's log line. */
    enum class Fault
    {
        none,
        badStart,  // the first byte cannot begin a frame
        badEnd,    // the frame the length announced does not end with its end byte
        oversize   // the frame announced, or already buffered, exceeds the maximum
    };

    int dropped = 0;
    int length = 0;

    /** The size of the frame at the front, as far as the rule knows it (0 when it does not):
        for a length rule the announced size, or the header size while the length is not yet
        buffered; for an oversize frame the size it announced or has reached. */
    juce::int64 expected = 0;

    Fault fault = Fault::none;

    bool KhasFrame() const noexcept { return length > 0; }

    /** The bytes the caller removes from the front once the frame is handled. */
    int KgetConsumed() const noexcept { return dropped + length; }
};

/** The framing rules of the transport, apart from any socket: each takes the bytes buffered
    so far and tells what of them is a frame, what is dropped and what is left over. None
    reads outside [data, data + size). A maximum of 0 or less means no maximum. */
namespace KFraming
{
    using Cutter = std::function<KFrameCut (const juce::uint8* data, int size)>;

    /** The text protocol's frame starts with ESC and ends with CR. */
    inline constexpr juce::uint8 kTextStartByte = 0x1B;
    inline constexpr juce::uint8 kTextStopByte = 0x0D;

    /** The binary protocol's frame starts with 0x04 and ends with 0x05. */
    inline constexpr juce::uint8 kBinaryStartByte = 0x04;
    inline constexpr juce::uint8 kBinaryStopByte = 0x05;

    /** Everything buffered is one frame. */
    KFrameCut KcutWholePacket (const juce::uint8* data, int size, int maxFrame);

    /** Bytes before the first start sequence are dropped, except a tail that may be the
        beginning of one; the frame runs from the start sequence to the last byte of the
        first stop sequence after it. An empty start sequence starts the frame at the first
        byte; with an empty stop sequence no frame can end and everything is dropped. A
        frame found longer than the maximum is dropped with what precedes it; a begun frame
        that has reached the maximum without its stop sequence is dropped with everything
        buffered. */
    KFrameCut KcutStartStopFrame (const juce::uint8* data, int size,
                                  const juce::uint8* start, int startCount,
                                  const juce::uint8* stop, int stopCount, int maxFrame);

    /** The frame runs from the first byte to the last byte of the first stop sequence;
        otherwise as KcutStartStopFrame with an empty start sequence. */
    KFrameCut KcutStopFrame (const juce::uint8* data, int size, const juce::uint8* stop, int stopCount, int maxFrame);

    /** The rule the parameters' frame type names; a frame type without a rule drops
        everything. */
    KFrameCut KcutGenericFrame (const KFramingParameters& framing, const juce::uint8* data, int size, int maxFrame);

    /** The text protocol: ESC to CR. */
    KFrameCut KcutTextFrame (const juce::uint8* data, int size, int maxFrame);

    /** The text protocol as 3rd-party controllers send it: leading CRs are dropped, and the
        frame runs from the first other byte to the next CR. */
    KFrameCut KcutTextLine (const juce::uint8* data, int size, int maxFrame);

    /** The binary protocol: byte 0 is 0x04, bytes 1 and 2 the big-endian length L, and the
        frame of L + 2 bytes ends with 0x05. With the extended form allowed, L = 0xFFFF
        takes the length from the big-endian 32 bits at bytes 21 to 24. A wrong first byte,
        a wrong end byte or a length above the maximum drops everything buffered; bytes
        after the frame are left over. */
    KFrameCut KcutLengthFrame (const juce::uint8* data, int size, bool allowExtended, int maxFrame);

    /** Every frame of one buffer, cut one after the other. */
    struct KFrameSplit
    {
        std::vector<juce::Range<int>> frames;  // positions in the buffer
        std::vector<KFrameCut::Fault> faults;  // of every cut that dropped bytes for a reason
        int dropped = 0;
        int leftOver = 0;                      // the last bytes, a frame not yet complete
    };

    KFrameSplit KsplitFrames (const juce::uint8* data, int size, const Cutter& cut);
}
