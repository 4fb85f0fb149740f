/*
 * Holds a schematic as plain bytes together with its device and project, and moves those bytes to
 * and from the device's cache file. A caller fills the block from KallocateDataBuffer or loads it
 * from the cache, then calls KgenerateHash, since neither route updates the stored hash.
 */
#include "compiler/images/KDSPKelvanSchematic.h"

#include "compiler/images/KImageCacheFile.h"
#include "foundation/KHashes.h"

#include <limits>

namespace
{
    constexpr const char* kSchematicCacheSuffix = "_Schematic.xml";
}

KDSPKelvanSchematic::KDSPKelvanSchematic() = default;
KDSPKelvanSchematic::~KDSPKelvanSchematic() = default;

void KDSPKelvanSchematic::KsetDeviceID (juce::uint64 id, const juce::String& project, juce::uint16 value)
{
    deviceID = id;
    projectID = project;
    projectValue = value;
}

juce::uint8* KDSPKelvanSchematic::KallocateDataBuffer (juce::uint32 size)
{
    // Swapping with a new vector gives zeroed bytes and frees the old block at once, so earlier
    // data pointers become invalid.
    std::vector<juce::uint8> (size).swap (data);
    return data.data();
}

juce::String KDSPKelvanSchematic::KgenerateHash()
{
    hash = KUtility::KgetMD5Text (data.data(), (juce::uint32) data.size());
    return hash;
}

bool KDSPKelvanSchematic::KwriteToCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KDSPKelvanSchematic->KwriteToCacheFile: Cannot read, device ID 0",
        "KDSPKelvanSchematic->KwriteToCacheFile: error removing old schematic File:",
        "KDSPKelvanSchematic->KwriteToCacheFile: error writing schematic File:"
    };

    return KImageCacheFile::KwriteCacheFile (deviceID, kSchematicCacheSuffix, messages, [this] (juce::OutputStream& stream) {
        // Empty data counts as written and leaves the stream untouched.
        return data.empty() || stream.write (data.data(), data.size());
    });
}

bool KDSPKelvanSchematic::KloadFromCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KDSPKelvanSchematic->KloadFromCacheFile: Cannot load, device ID 0",
        "KDSPKelvanSchematic->KloadFromCacheFile: File Not Found"
    };

    auto stream = KImageCacheFile::KopenCacheFile (deviceID, kSchematicCacheSuffix, messages);
    if (stream == nullptr)
        return false;

    // The size is counted in 32 bits.
    const auto length = stream->getTotalLength();
    // JUCE reports an unknown length as -1, which must not reach the size_t cast below.
    if (length < 0 || length > (juce::int64) std::numeric_limits<juce::uint32>::max())
        return false;

    // Read into a separate vector, so that a short read leaves the present data as it was.
    std::vector<juce::uint8> loaded ((size_t) length);
    if (! KImageCacheFile::KreadExactly (*stream, loaded.data(), loaded.size()))
        return false;

    data = std::move (loaded);
    return true;
}
