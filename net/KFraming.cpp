/*
 * Cuts frames out of a byte buffer by several rules: whole packets, start and stop sequences, text
 * lines ended by a stop byte, and binary frames that carry their length. A rule looks at the front
 * of the buffer and answers with the bytes to drop, the length of the frame that follows them, and
 * a fault or expected size where one applies. The splitter applies a rule repeatedly until it
 * makes no progress. No state is kept between calls, so the caller has to present unfinished bytes
 * again together with the new ones.
 */
#include "net/KFraming.h"

#include <cstring>

namespace
{
    // The first position at or after from where the sequence begins; -1 when there is none.
    int framingFind (const juce::uint8* data, int from, int size, const juce::uint8* sequence, int count)
    {
        // The bound keeps the comparison inside the buffer, and a start position too near the end
        // simply finds nothing.
        for (int i = from; i + count <= size; ++i)
            if (std::memcmp (data + i, sequence, (size_t) count) == 0)
                return i;

        return -1;
    }

    // The longest tail of the buffer, shorter than the sequence, that begins it.
    int framingPrefixTail (const juce::uint8* data, int size, const juce::uint8* sequence, int count)
    {
        // A sequence may be split between two reads. With the start AA BB and a buffer ending in
        // AA, the result is 1, so that last byte can be kept.
        for (int tail = juce::jmin (count - 1, size); tail > 0; --tail)
            if (std::memcmp (data + size - tail, sequence, (size_t) tail) == 0)
                return tail;

        return 0;
    }

    // A maximum of zero or less means no limit. The size is 64 bits wide because an announced
    // length can exceed an int.
    bool framingAboveMaximum (juce::int64 size, int maxFrame)
    {
        return maxFrame > 0 && size > maxFrame;
    }

    // Gives up the given number of bytes without offering a frame.
    KFrameCut framingDrop (int size, KFrameCut::Fault fault, juce::int64 expected)
    {
        KFrameCut cut;
        cut.dropped = size;
        cut.fault = fault;
        cut.expected = expected;
        return cut;
    }

    // A frame begins at begin and its end is searched from searchFrom on; shared by the rules
    // that end a frame with a delimiter.
    KFrameCut framingCutToStop (const juce::uint8* data, int size, int begin, int searchFrom,
                                const juce::uint8* stop, int stopCount, int maxFrame)
    {
        const int stopAt = framingFind (data, searchFrom, size, stop, stopCount);

        if (stopAt < 0)
        {
            // Still without its end, the frame will be at least one byte longer than what
            // is buffered of it.
            const int begun = size - begin;
            // With a maximum of 8, a frame begun at 2 in a buffer of 10 already has 8 bytes and no
            // end, so everything is dropped instead of waiting on.
            if (maxFrame > 0 && begun >= maxFrame)
                return framingDrop (size, KFrameCut::Fault::oversize, begun);

            // Bytes before the frame go now, while the begun frame stays buffered until its end
            // arrives.
            KFrameCut cut;
            cut.dropped = begin;
            return cut;
        }

        KFrameCut cut;
        // The length includes both delimiters: a frame begun at 1 with a one-byte stop at 3 has 3
        // bytes.
        const int length = stopAt + stopCount - begin;

        if (framingAboveMaximum (length, maxFrame))
        {
            // The end is known here, so only this frame is dropped and the bytes behind it can
            // still be cut.
            cut.dropped = begin + length;
            cut.fault = KFrameCut::Fault::oversize;
            cut.expected = length;
            return cut;
        }

        cut.dropped = begin;
        cut.length = length;
        return cut;
    }

    // The first byte is the most significant: 01 02 gives 258. At most 4 bytes fit the result.
    juce::uint32 framingBigEndian (const juce::uint8* bytes, int count)
    {
        juce::uint32 value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }
}

namespace KFraming
{
    KFrameCut KcutWholePacket (const juce::uint8*, int size, int maxFrame)
    {
        if (size <= 0)
            return {};

        if (framingAboveMaximum (size, maxFrame))
            return framingDrop (size, KFrameCut::Fault::oversize, size);

        KFrameCut cut;
        cut.length = size;
        return cut;
    }

    KFrameCut KcutStartStopFrame (const juce::uint8* data, int size,
                                  const juce::uint8* start, int startCount,
                                  const juce::uint8* stop, int stopCount, int maxFrame)
    {
        if (data == nullptr || size <= 0)
            return {};

        // Without a stop sequence no frame could ever end, so the bytes are discarded instead of
        // piling up.
        if (stop == nullptr || stopCount <= 0)
            return framingDrop (size, KFrameCut::Fault::none, 0);

        if (start == nullptr || startCount < 0)
            startCount = 0;

        const int begin = startCount > 0 ? framingFind (data, 0, size, start, startCount) : 0;

        // Keeps a tail that may be the beginning of a start sequence and drops the rest as noise.
        if (begin < 0)
            return framingDrop (size - framingPrefixTail (data, size, start, startCount), KFrameCut::Fault::none, 0);

        // The search for the end begins behind the start sequence, as identical delimiters would
        // otherwise match at once.
        return framingCutToStop (data, size, begin, begin + startCount, stop, stopCount, maxFrame);
    }

    // Every byte up to the stop belongs to the frame, so a buffer that begins with the stop yields
    // a frame of the stop alone.
    KFrameCut KcutStopFrame (const juce::uint8* data, int size, const juce::uint8* stop, int stopCount, int maxFrame)
    {
        return KcutStartStopFrame (data, size, nullptr, 0, stop, stopCount, maxFrame);
    }

    KFrameCut KcutGenericFrame (const KFramingParameters& framing, const juce::uint8* data, int size, int maxFrame)
    {
        const auto* start = static_cast<const juce::uint8*> (framing.startBytes.getData());
        const auto* stop = static_cast<const juce::uint8*> (framing.stopBytes.getData());
        const int startCount = (int) framing.startBytes.getSize();
        const int stopCount = (int) framing.stopBytes.getSize();

        switch (framing.frameType)
        {
            case KFramingParameters::kStartAndStopBytes: return KcutStartStopFrame (data, size, start, startCount, stop, stopCount, maxFrame);
            case KFramingParameters::kStopBytes:         return KcutStopFrame (data, size, stop, stopCount, maxFrame);
            case KFramingParameters::kWholePacket:       return KcutWholePacket (data, size, maxFrame);
            // An unknown frame type discards its input. A negative size is raised to 0 so that the
            // dropped count cannot be negative.
            default:                                     return framingDrop (juce::jmax (0, size), KFrameCut::Fault::none, 0);
        }
    }

    KFrameCut KcutTextFrame (const juce::uint8* data, int size, int maxFrame)
    {
        return KcutStartStopFrame (data, size, &kTextStartByte, 1, &kTextStopByte, 1, maxFrame);
    }

    KFrameCut KcutTextLine (const juce::uint8* data, int size, int maxFrame)
    {
        if (data == nullptr || size <= 0)
            return {};

        int begin = 0;
        // Leading stop bytes are skipped and counted as dropped, so empty lines produce no frames.
        while (begin < size && data[begin] == kTextStopByte)
            ++begin;

        if (begin == size)
            return framingDrop (size, KFrameCut::Fault::none, 0);

        return framingCutToStop (data, size, begin, begin + 1, &kTextStopByte, 1, maxFrame);
    }

    // Waits for more bytes by returning no frame and the size needed so far. A wrong start or end
    // byte drops the whole buffer, with no search for a later start.
    KFrameCut KcutLengthFrame (const juce::uint8* data, int size, bool allowExtended, int maxFrame)
    {
        constexpr int lengthEnd = 3;          // bytes 1 and 2 hold the length
        constexpr int extendedLengthAt = 21;  // bytes 21 to 24 hold the extended length
        constexpr int extendedLengthEnd = 25;
        constexpr juce::uint32 extendedMarker = 0xFFFF;

        if (data == nullptr || size <= 0)
            return {};

        if (data[0] != kBinaryStartByte)
            return framingDrop (size, KFrameCut::Fault::badStart, 0);

        KFrameCut cut;

        if (size < lengthEnd)
        {
            cut.expected = lengthEnd;
            return cut;
        }

        juce::uint32 length = framingBigEndian (data + 1, 2);

        if (allowExtended && length == extendedMarker)
        {
            if (size < extendedLengthEnd)
            {
                cut.expected = extendedLengthEnd;
                return cut;
            }

            length = framingBigEndian (data + extendedLengthAt, 4);
        }

        // The length covers everything between the start and stop bytes, its own field included: 5
        // means 7 bytes with the stop at index 6. In 32 bits, the largest extended length plus 2
        // would wrap to 1.
        const juce::int64 frameSize = (juce::int64) length + 2;

        // Checked before waiting, so an excessive announced length is refused without buffering
        // the frame.
        if (framingAboveMaximum (frameSize, maxFrame))
            return framingDrop (size, KFrameCut::Fault::oversize, frameSize);

        cut.expected = frameSize;

        if (size < frameSize)
            return cut;

        if (data[frameSize - 1] != kBinaryStopByte)
            return framingDrop (size, KFrameCut::Fault::badEnd, frameSize);

        // The frame size is no larger than the buffer size here, so it fits an int.
        cut.length = (int) frameSize;
        return cut;
    }

    // Frames are returned as begin and end positions in the given buffer, the end exclusive. For a
    // noise byte, a four-byte frame and one byte of the next frame, it reports 1 dropped, the
    // frame 1 to 5 and 1 left over.
    KFrameSplit KsplitFrames (const juce::uint8* data, int size, const Cutter& cut)
    {
        KFrameSplit split;
        int position = 0;

        while (position < size)
        {
            const auto next = cut (data + position, size - position);

            // A rule never drops more than it was given; clamping keeps a faulty one from
            // taking the split outside the buffer.
            const int dropped = juce::jlimit (0, size - position, next.dropped);
            const int length = juce::jlimit (0, size - position - dropped, next.length);

            split.dropped += dropped;
            if (next.fault != KFrameCut::Fault::none)
                split.faults.push_back (next.fault);

            position += dropped;

            if (length == 0)
            {
                // Neither a drop nor a frame means the rule needs more data; going on would loop
                // forever.
                if (dropped == 0)
                    break;
                continue;
            }

            split.frames.push_back ({ position, position + length });
            position += length;
        }

        // These bytes at the end were neither framed nor dropped and belong in front of the next
        // read.
        split.leftOver = size - position;
        return split;
    }
}
