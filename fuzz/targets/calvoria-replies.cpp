// Replies of Calvoria devices: the bytes a checked exchange reads into its reply message
// (length, checksum and result code), and a segment read's reply taken apart into the
// transfer buffer. Nothing may be read outside the reply, and a segment is copied only when
// the reply carries all its bytes.

#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaDSPMessages.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
    void calvoriaRepliesFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }

    // The checks of a checked exchange on a reply buffer of its exact frame size.
    template <typename Message>
    void calvoriaRepliesCheck (const uint8_t* data, size_t size)
    {
        Message reply;
        juce::uint16 offset = 0;
        reply.KinitializeMessage (offset, nullptr, 0);
        const auto capacity = reply.KgetBufferSize();
        std::memcpy (reply.KgetBuffer(), data, std::min<size_t> (size, capacity));

        const auto length = reply.KgetMessageLengthField();
        if (length + 2u <= capacity && reply.KvalidateMessageCRC())
            KCalvoriaMessage::KgetResultCode (reply.KgetBuffer(), length, capacity);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    calvoriaRepliesCheck<KCalvoriaCPUCommandMessage> (data, size);
    calvoriaRepliesCheck<KCalvoriaDSPMessage> (data, size);

    // A segment read: the first two bytes choose the full size.
    if (size < 4)
        return 0;
    const juce::uint32 fullSize = ((juce::uint32) data[0] << 8 | data[1]) * 3u;

    KCalvoriaCPUNetlistLoadMessage message;
    juce::uint16 offset = 0;
    message.KinitializeMessage (offset, nullptr, 0);
    message.KsetupFullMessageSize (fullSize);
    const auto capacity = message.KgetBufferSize();
    std::memcpy (message.KgetBuffer(), data + 4, std::min<size_t> (size - 4, capacity));

    std::vector<juce::uint8> destination (KCalvoriaCPUNetlistLoadMessage::kSegmentSize, 0);
    juce::uint16 number = 0, copied = 0;
    if (message.KreadDataSegment (number, destination.data(), copied))
    {
        calvoriaRepliesFuzzExpect (copied <= KCalvoriaCPUNetlistLoadMessage::kSegmentSize);
        calvoriaRepliesFuzzExpect (24u + copied <= message.KgetMessageLengthField());
    }
    return 0;
}
