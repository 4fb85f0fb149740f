// Received frames of the device text protocol, read by each message kind as the services read
// them: the command word, the head, every segment, the lookup of each target and its range
// suffix. Every pointer handed back must stay inside what was received (or the message's own
// block), and a binary value built from the input must read back unchanged.

#include "foundation/KLogger.h"
#include "services/KPembraMessage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpect (bool condition)
{
    if (! condition)
        std::abort();
}

bool kinside (const juce::uint8* pointer, int length, const juce::uint8* frame, int frameLength)
{
    return pointer >= frame && length >= 0 && pointer + length <= frame + frameLength;
}

// Touches every byte, so that the address checker sees a read of a block that is too short.
unsigned ktouch (const juce::uint8* bytes, int length)
{
    unsigned sum = 0;
    for (int i = 0; i < length; ++i)
        sum += bytes[i];
    return sum;
}

void kreadAll (KPembraMessage& message, const juce::uint8* frame, int length, bool valuesInFrame)
{
    const auto command = KPembraMessage::KextractCommandType (frame, length);
    kexpect (command >= 0 && command < KPembraMessage::kCommandCount);

    if (! message.KinterpretMessageBuffer (frame, length))
        return;
    kexpect (command != 0 && message.KgetCommandType() == command);

    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;

    // Every segment read moves the reader on, so there are fewer than length of them.
    for (int segments = 0; message.KinterpretNextSegment (target, targetLength, data, dataLength); ++segments)
    {
        kexpect (segments < length);
        kexpect (target != nullptr && targetLength > 0 && kinside (target, targetLength, frame, length) && target[0] == '/');
        kexpect ((data == nullptr) == (dataLength == 0));
        if (data != nullptr && valuesInFrame)
            kexpect (kinside (data, dataLength, frame, length));
        if (data != nullptr)
            ktouch (data, dataLength);

        juce::uint64 hash = 0;
        const auto id = KPembraMessage::KdetermineTargetID (target, targetLength, hash);
        kexpect (id >= 0 && id <= KPembraMessage::kNoTarget);
        if (id != KPembraMessage::kNoTarget)
            kexpect ((juce::uint64) KPembraMessage::KgetTargetText (id).hashCode64() == hash);

        int bracket = -1;
        juce::Array<int> values;
        const bool ranged = KPembraMessage::KparseTargetRange (target, targetLength, bracket, values);
        kexpect (bracket >= 0 && bracket <= targetLength);
        kexpect (values.isEmpty() || values.size() == 3);
        if (ranged)
            kexpect (values.size() == 3 && bracket < targetLength && target[bracket] == '[');
    }
}

void kroundTrip (const juce::uint8* value, int length)
{
    KPembraBinaryMessage built;
    kexpect (built.KsetCommand (KPembraMessage::kCommandUpload));
    const char target[] = "/Dev/Netlist";
    kexpect (built.KaddSegment (KPembraMessage::kCommandUpload, reinterpret_cast<const juce::uint8*> (target),
                                (int) std::strlen (target), value, length) == 1);

    const auto* frame = built.KgetMessageBuffer();
    const int frameLength = built.KgetMessageLength();
    kexpect (frame[frameLength - 1] == 0x0D);
    kexpect (std::memchr (frame, 0x0D, (size_t) frameLength - 1) == nullptr);

    KPembraBinaryMessage reader;
    const juce::uint8* readTarget = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    kexpect (reader.KinterpretMessageBuffer (frame, frameLength));
    kexpect (reader.KinterpretNextSegment (readTarget, targetLength, data, dataLength));
    kexpect (dataLength == length);
    kexpect (length == 0 || std::memcmp (data, value, (size_t) length) == 0);
}
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // The failure lines are expected by the thousand; writing them only slows the search.
    gLogLevel = K_LOG_NONE;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > (1u << 20))
        return 0;

    // A block of exactly the received length, so that a read past it is seen.
    const int length = static_cast<int> (inputSize);
    auto frame = std::make_unique<juce::uint8[]> (inputSize);
    std::memcpy (frame.get(), input, inputSize);
    const auto* received = inputSize > 0 ? frame.get() : nullptr;

    KPembraNumericMessage numeric;
    KPembraStringMessage text;
    KPembraBinaryMessage binary;
    kreadAll (numeric, received, length, true);
    kreadAll (text, received, length, true);
    kreadAll (binary, received, length, false);

    kroundTrip (received, length);
    return 0;
}
