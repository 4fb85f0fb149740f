// The transport's framing rules over received bytes: every rule cuts the whole input frame by
// frame as a socket's reader does, and each cut must stay inside what it was given and find
// the delimiters it promises.

#include "net/KFraming.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// A rule that breaks its promise is a finding: abort, so that libFuzzer keeps the input.
void kexpect (bool condition)
{
    if (! condition)
        std::abort();
}

bool kendsWith (const juce::uint8* data, int length, const juce::uint8* tail, int tailCount)
{
    return length >= tailCount && std::equal (tail, tail + tailCount, data + length - tailCount);
}

void kcutAll (const juce::uint8* data, int size, const KFraming::Cutter& cut,
              const juce::uint8* stop, int stopCount)
{
    int position = 0;
    while (position < size)
    {
        const auto next = cut (data + position, size - position);
        kexpect (next.dropped >= 0 && next.length >= 0);
        kexpect (next.KgetConsumed() <= size - position);
        position += next.dropped;

        if (! next.KhasFrame())
        {
            if (next.dropped == 0)
                break;
            continue;
        }
        if (stopCount > 0)
            kexpect (kendsWith (data + position, next.length, stop, stopCount));
        position += next.length;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    // The first two bytes choose the maximum frame and the delimiters of the generic rules;
    // the rest is what the socket received.
    if (inputSize < 2)
        return 0;

    const int maxFrame = input[0] == 0 ? 0 : 1 + input[0] * 4;
    const int startCount = input[1] & 0x03;
    const int stopCount = (input[1] >> 2) & 0x03;
    std::vector<juce::uint8> bytes (input + 2, input + inputSize);
    const int size = static_cast<int> (bytes.size());
    const auto* data = bytes.data();

    // The generic delimiters come from the front of the received bytes, as a protocol
    // description would name any bytes.
    const juce::uint8 start[3] = { size > 0 ? data[0] : juce::uint8 (0x02), 0x02, 0x03 };
    const juce::uint8 stop[3] = { size > 1 ? data[1] : juce::uint8 (0x0D), 0x0A, 0x03 };
    const juce::uint8 textStop[1] = { KFraming::kTextStopByte };
    const juce::uint8 binaryStop[1] = { KFraming::kBinaryStopByte };

    kcutAll (data, size, [&] (const juce::uint8* d, int n) { return KFraming::KcutWholePacket (d, n, maxFrame); },
             nullptr, 0);
    kcutAll (data, size, [&] (const juce::uint8* d, int n)
             { return KFraming::KcutStartStopFrame (d, n, start, startCount, stop, stopCount, maxFrame); },
             stop, stopCount);
    kcutAll (data, size, [&] (const juce::uint8* d, int n)
             { return KFraming::KcutStopFrame (d, n, stop, stopCount, maxFrame); },
             stop, stopCount);
    kcutAll (data, size, [&] (const juce::uint8* d, int n) { return KFraming::KcutTextFrame (d, n, maxFrame); },
             textStop, 1);
    kcutAll (data, size, [&] (const juce::uint8* d, int n) { return KFraming::KcutTextLine (d, n, maxFrame); },
             textStop, 1);
    for (const bool extended : { false, true })
        kcutAll (data, size, [&] (const juce::uint8* d, int n)
                 { return KFraming::KcutLengthFrame (d, n, extended, maxFrame); },
                 binaryStop, 1);

    KFramingParameters framing;
    framing.frameType = input[1] >> 4;
    framing.startBytes.append (start, static_cast<size_t> (startCount));
    framing.stopBytes.append (stop, static_cast<size_t> (stopCount));
    const auto split = KFraming::KsplitFrames (data, size, [&] (const juce::uint8* d, int n)
                                               { return KFraming::KcutGenericFrame (framing, d, n, maxFrame); });
    int framed = 0;
    for (const auto& frame : split.frames)
    {
        kexpect (frame.getStart() >= 0 && frame.getEnd() <= size && frame.getLength() > 0);
        framed += frame.getLength();
    }
    kexpect (split.dropped + framed + split.leftOver == size);
    return 0;
}
