#pragma once

// The layout of the compiled-in resource table. Shared by the build-time generator
// (tools/resgen.cpp), the source it writes and the lookup in KResources.cpp, so that all
// three hash names the same way. Free of JUCE on purpose: the generator does not link it.

#include <cstdint>

/** One compiled-in resource. The data starts on an 8-byte boundary and is followed by one
    zero byte that size does not count; it never moves and is never written. */
struct KResourceEntry
{
    std::uint32_t hash;
    std::int32_t size;
    const unsigned char* data;
};

/** The generated table, sorted by hash with no two equal hashes (the generator refuses
    them), constant-initialised so that it is usable before main. */
extern const KResourceEntry kResourceTable[];
extern const int kNumResources;

namespace KUtility
{
    /** The 32-bit name hash: h = h × 31 + byte over the bytes before the terminating zero,
        each byte taken as a signed 8-bit number (0xC3 counts as -61), modulo 2^32.
        Null gives 0. */
    constexpr std::uint32_t kgetResourceNameHash (const char* name) noexcept
    {
        std::uint32_t hash = 0;
        if (name == nullptr)
            return hash;

        for (; *name != 0; ++name)
        {
            const auto byte = static_cast<unsigned char> (*name);
            const int signedByte = byte < 0x80 ? byte : byte - 256;
            hash = hash * 31u + static_cast<std::uint32_t> (signedByte);
        }
        return hash;
    }
}
