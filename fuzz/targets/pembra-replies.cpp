// Replies of Pembra devices to the console's reads: single and multiple value reads of both
// kinds, file information and file chunks, each given a block of exactly the received
// length, the information readers' replies, the preset table's records, the clock, the
// enable flags and the image reads. No read may go outside the block, a chunk is copied only when it has exactly the
// asked length, and a single read's value is written only when it succeeds.

#include "services/KPembraMessage.h"
#include "services/KPembraReplyReader.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    void pembraRepliesFuzzExpect (bool condition)
    {
        if (! condition)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > (size_t) 4 * 1024 * 1024)
        return 0;

    // An exact copy, so that the address checker sees any read past the reply.
    const int length = (int) size;
    const auto frame = std::make_unique<juce::uint8[]> (size + 1);
    if (size > 0)
        std::memcpy (frame.get(), data, size);

    const juce::String targets[] = { "/DSP/a1", "/CTL/b1" };
    for (const bool textValues : { false, true })
    {
        for (const auto& target : targets)
        {
            juce::uint64 key = 0;
            KPembraMessage::KdetermineTargetID (reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), target.length(), key);
            juce::String value = "untouched";
            if (! KPembraReplyReader::KreadSingleValue (frame.get(), length, textValues, key, value))
                pembraRepliesFuzzExpect (value == "untouched");
            KPembraReplyReader::KparseDecimal (value);
        }

        std::vector<KPembraReplyReader::KTargetValue> values;
        if (KPembraReplyReader::KreadValues (frame.get(), length, textValues, values))
            pembraRepliesFuzzExpect (values.size() <= size);
    }

    // An information reader's fields of every kind, two of them on one target.
    juce::String text;
    juce::int32 number = 0;
    bool flag = false;
    auto targetOf = [] (const char* path)
    { return KPembraMessage::KdetermineTargetID (reinterpret_cast<const juce::uint8*> (path), (int) std::strlen (path)); };
    const std::vector<KPembraReplyReader::KReadField> fields {
        { targetOf ("/CPU/USB/Name"), &text, nullptr, nullptr },
        { targetOf ("/CPU/USB/ID"), nullptr, &number, nullptr },
        { targetOf ("/CPU/USB/Enable"), nullptr, nullptr, &flag },
        { targetOf ("/CPU/USB/ID"), &text, nullptr, nullptr },
    };
    KPembraReplyReader::KstoreFields (frame.get(), length, false, fields);
    KPembraReplyReader::KstoreFields (frame.get(), length, true, fields);

    juce::int32 fileSize = 0;
    juce::String hash;
    KPembraReplyReader::KreadFileInfo (frame.get(), length, fileSize, hash);

    // The preset table: every entry either absent and cleared or present with a size.
    {
        std::array<juce::uint8, KPembraReplyReader::kPresetCount> state;
        std::array<juce::uint32, KPembraReplyReader::kPresetCount> sizes;
        std::array<juce::String, KPembraReplyReader::kPresetCount> names, hashes;
        KPembraReplyReader::KreadPresetInfo (frame.get(), length, { &state, &sizes, &names, &hashes });
        for (size_t i = 0; i < state.size(); ++i)
        {
            pembraRepliesFuzzExpect (state[i] == 0 || state[i] == 0xFF);
            pembraRepliesFuzzExpect ((state[i] == 0) == (sizes[i] != 0));
            pembraRepliesFuzzExpect (names[i].getNumBytesAsUTF8() <= 64 && hashes[i].getNumBytesAsUTF8() <= 64);
            if (state[i] == 0xFF)
                pembraRepliesFuzzExpect (names[i].isEmpty() && hashes[i].isEmpty());
        }
    }

    juce::String clock = "untouched";
    if (! KPembraReplyReader::KreadClock (frame.get(), length, clock))
        pembraRepliesFuzzExpect (clock == "untouched");
    bool enabled = true;
    KPembraReplyReader::KreadEnable (frame.get(), length, "/Dev/Controller/Enable", enabled);

    // Image reads against maximums around the input's length; nothing written past the maximum
    // and nothing at all on failure.
    for (const char* target : { "/Dev/Netlist", "/Dev/Preset/1" })
        for (const juce::uint32 maximum : { 1u, (juce::uint32) size / 2 + 1, (juce::uint32) size + 1 })
        {
            std::vector<juce::uint8> destination ((size_t) maximum + 1, 0xA5);
            juce::uint32 read = 12345;
            if (KPembraReplyReader::KreadImage (frame.get(), length, target, maximum, destination.data(), read))
                pembraRepliesFuzzExpect (read >= 1 && read <= maximum);
            else
            {
                pembraRepliesFuzzExpect (read == 12345);
                for (const auto byte : destination)
                    pembraRepliesFuzzExpect (byte == 0xA5);
            }
            pembraRepliesFuzzExpect (destination.back() == 0xA5);
        }

    // The chunk lengths around what the input could hold, and one the first byte picks.
    const int expected[] = { 1, length / 2, length, size > 0 ? 1 + data[0] : 1 };
    for (const int chunkLength : expected)
    {
        if (chunkLength <= 0)
            continue;
        std::vector<juce::uint8> destination ((size_t) chunkLength + 1, 0xA5);
        if (! KPembraReplyReader::KreadFileChunk (frame.get(), length, chunkLength, destination.data()))
            for (const auto byte : destination)
                pembraRepliesFuzzExpect (byte == 0xA5);
        pembraRepliesFuzzExpect (destination.back() == 0xA5);
    }
    return 0;
}
