// Replies of Calvoria devices: the bytes a checked exchange reads into its reply message
// (length, checksum and result code), a segment read's reply taken apart into the transfer
// buffer, and the query replies read into their values (the Palido block, preset information
// in tens, file information, a list of values). Nothing may be read outside the reply, and a
// segment is copied only when the reply carries all its bytes.

#include "dsp/KDSPKelvanParameterID.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaDSPMessages.h"

#include <array>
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

    // A query reply laid over a buffer of its exact frame, as the exchange leaves it.
    template <typename Message, typename Read>
    void calvoriaRepliesQuery (const uint8_t* data, size_t size, Read&& read)
    {
        Message reply;
        juce::uint16 offset = 0;
        reply.KinitializeMessage (offset, nullptr, 0);
        if (reply.KgetBuffer() == nullptr)
            return;
        std::memcpy (reply.KgetBuffer(), data, std::min<size_t> (size, reply.KgetBufferSize()));
        read (reply);
    }

    void calvoriaRepliesQueries (const uint8_t* data, size_t size)
    {
        calvoriaRepliesQuery<KCalvoriaCPUDevicePalidoInfoMessage> (data, size, [] (auto& reply)
        {
            std::array<juce::String, KCalvoriaCPUDevicePalidoInfoPayload::kInfoTextCount> texts;
            KIPv4Bytes dns {};
            juce::String zone;
            bool ntp = false;
            reply.KgetPalidoInfo (texts);
            reply.KgetDNSAddress (dns);
            reply.KgetTimeZone (ntp, zone);
        });

        calvoriaRepliesQuery<KCalvoriaCPUPresetInfoMultiResponseMessage> (data, size, [] (auto& reply)
        {
            std::array<juce::uint8, 70> states {};
            std::array<juce::String, 70> names, hashes;
            for (int first = 0; first < 70; first += 10)
                reply.KgetMultiPresetInfo (first, states, names, hashes);
        });

        calvoriaRepliesQuery<KCalvoriaCPUFileInfoMessage> (data, size, [] (auto& reply)
        {
            juce::uint32 fileSize = 0;
            juce::String hash;
            reply.KgetFileInfo (fileSize, hash);
        });

        // A value list: the reply buffer sized for the count the first byte asks for.
        if (size > 0)
        {
            KCalvoriaDSPMultiWriteMessage reply;
            juce::uint16 offset = 0;
            reply.KinitializeMessage (offset, nullptr, 0);
            reply.KsetEntryCount ((juce::uint16) (data[0] % 71));
            if (reply.KresizeToCurrentLength())
            {
                std::memcpy (reply.KgetBuffer(), data + 1, std::min<size_t> (size - 1, reply.KgetBufferSize()));
                const int count = reply.KgetEntryCount();
                calvoriaRepliesFuzzExpect (count <= 70);
                for (int i = 0; i < count; ++i)
                {
                    KDSPKelvanParameterID working;
                    juce::uint32 value = 0;
                    calvoriaRepliesFuzzExpect (reply.KgetEntry (i, &working, value));
                }
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    calvoriaRepliesCheck<KCalvoriaCPUCommandMessage> (data, size);
    calvoriaRepliesCheck<KCalvoriaDSPMessage> (data, size);
    calvoriaRepliesQueries (data, size);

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
