/*
 * Holds two independent byte blocks for one device, the panel document and an extra block. A
 * caller allocates a block, fills it through the returned pointer and only then asks for the hash
 * or the cache file, which read the document as it stands at that moment.
 */
#include "compiler/images/KCalvoriaPanelConfig.h"

#include "compiler/images/KImageCacheFile.h"
#include "foundation/KHashes.h"

KCalvoriaPanelConfig::KCalvoriaPanelConfig() = default;
KCalvoriaPanelConfig::~KCalvoriaPanelConfig() = default;

juce::uint8* KCalvoriaPanelConfig::KallocateDataBuffer (juce::uint32 size)
{
    // Swapping in a fresh vector gives zeroed bytes and frees the old block, so pointers handed
    // out earlier become invalid.
    std::vector<juce::uint8> (size).swap (data);
    return data.data();
}

juce::uint8* KCalvoriaPanelConfig::KallocateExtraDataBuffer (juce::uint32 size)
{
    std::vector<juce::uint8> (size).swap (extraData);
    return extraData.data();
}

void KCalvoriaPanelConfig::KreleaseExtraDataBuffer()
{
    // Unlike clear(), which keeps the capacity, the swap gives the memory back.
    std::vector<juce::uint8>().swap (extraData);
}

const juce::uint8* KCalvoriaPanelConfig::KgetDataBuffer (juce::uint32& size) const
{
    size = (juce::uint32) data.size();
    return data.data();
}

const juce::uint8* KCalvoriaPanelConfig::KgetExtraDataBuffer (juce::uint32& size) const
{
    size = (juce::uint32) extraData.size();
    return extraData.data();
}

juce::String KCalvoriaPanelConfig::KgenerateHash()
{
    hash = KUtility::KgetMD5Text (data.data(), (juce::uint32) data.size());
    return hash;
}

bool KCalvoriaPanelConfig::KwriteToCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KCalvoriaPanelConfig->KwriteToCacheFile: Cannot read, device ID 0",
        "KCalvoriaPanelConfig->KwriteToCacheFile: error removing old panel File:",
        "KCalvoriaPanelConfig->KwriteToCacheFile: error writing panel File:"
    };

    return KImageCacheFile::KwriteCacheFile (deviceID, "_Panel.xml", messages, [this] (juce::OutputStream& stream) {
        // An empty document counts as written, with no bytes sent to the stream.
        return data.empty() || stream.write (data.data(), data.size());
    });
}
