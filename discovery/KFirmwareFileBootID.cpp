/*
 * Reads the whole file, checks the checksum in its first four bytes against everything behind it,
 * and only then takes the boot ID.
 */
#include "discovery/KFirmwareFileBootID.h"

#include "foundation/KHashes.h"

#include <memory>

namespace
{
    constexpr juce::uint32 kBootIDFileHeaderSize = 6; // CRC-32, then the boot ID
}

juce::uint16 KUtility::KreadFirmwareFileBootID (const juce::String& path)
{
    std::unique_ptr<juce::uint8[]> bytes;
    juce::uint32 length = 0;
    if (! KreadFileToBuffer (path, bytes, length) || length < kBootIDFileHeaderSize)
        return 0;

    // The file stores the complement of what KcalculateCRC32 returns, hence the inversion.
    const auto crc = ~KcalculateCRC32 (bytes.get() + 4, (int) (length - 4));
    if (juce::ByteOrder::bigEndianInt (bytes.get()) != crc)
        return 0;

    return (juce::uint16) ((bytes[4] << 8) | bytes[5]);
}
