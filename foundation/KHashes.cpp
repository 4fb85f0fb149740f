#include "foundation/KHashes.h"

#include "foundation/KRegularFile.h"

#include <juce_cryptography/juce_cryptography.h>

#include <limits>
#include <mutex>

namespace
{
    std::array<juce::uint32, 256> crc32Table {};
    std::once_flag crc32TableBuilt;

    // The file functions take lengths as 32-bit numbers and read in one piece.
    constexpr juce::int64 kMaxFileLength = std::numeric_limits<int>::max();

    juce::String md5TextOf (const void* data, size_t size)
    {
        // The framework copies from the pointer even for no bytes, and copying from null is
        // undefined: an empty input hands it a valid address instead.
        static const char noBytes = 0;
        if (data == nullptr || size == 0)
            return juce::MD5 (&noBytes, 0).toHexString();

        return juce::MD5 (data, size).toHexString();
    }

    bool isLowerCaseMD5Text (const juce::String& text)
    {
        return text.length() == 32 && text.containsOnly ("0123456789abcdef");
    }
}

juce::String KUtility::KgetMD5Text (const void* data, juce::uint32 size)
{
    return md5TextOf (data, size);
}

// juce::String::hashCode and hashCode64 are exactly h × 31 + c and h × 101 + c over the
// characters; the codes are stored by callers, so the golden tests pin their values.
int KUtility::KgetHashCodeOfData (const void* data, juce::uint32 size)
{
    return KgetMD5Text (data, size).hashCode();
}

int KUtility::KgetHashCodeOfMemoryBlock (const juce::MemoryBlock& block)
{
    return md5TextOf (block.getData(), block.getSize()).hashCode();
}

juce::int64 KUtility::KgetHashCode64OfData (const void* data, juce::uint32 size)
{
    return KgetMD5Text (data, size).hashCode64();
}

juce::int64 KUtility::KgetHashCode64OfMemoryBlock (const juce::MemoryBlock& block)
{
    return md5TextOf (block.getData(), block.getSize()).hashCode64();
}

void KUtility::KinitializeCRC32Table()
{
    // Proxy threads and the boot console may ask at the same time; call_once makes every
    // caller wait until the table is complete.
    std::call_once (crc32TableBuilt, []
                    {
                        for (juce::uint32 n = 0; n < 256; ++n)
                        {
                            auto v = n;
                            for (int step = 0; step < 8; ++step)
                                v = (v & 1u) != 0 ? (v >> 1) ^ 0xEDB88320u : v >> 1;
                            crc32Table[n] = v;
                        }
                    });
}

const std::array<juce::uint32, 256>& KUtility::KgetCRC32Table()
{
    KinitializeCRC32Table();
    return crc32Table;
}

juce::uint32 KUtility::KcalculateCRC32 (const void* data, int length)
{
    juce::uint32 c = 0xFFFFFFFFu;
    if (data == nullptr || length < 1)
        return c;

    const auto& table = KgetCRC32Table();
    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (int i = 0; i < length; ++i)
        c = (c >> 8) ^ table[(c ^ bytes[i]) & 0xFFu];
    return c;
}

juce::String KUtility::KgetFileMD5Text (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return {};

    // A pipe or a device in the file's place is not waited on.
    const auto stream = std::make_unique<KRegularFileInputStream> (file);
    if (! stream->KopenedOk())
        return {};

    const auto length = stream->getTotalLength();
    if (length <= 0 || length > kMaxFileLength)
        return {};

    juce::HeapBlock<char> buffer ((size_t) length);
    const auto delivered = stream->read (buffer.get(), (int) length);
    if (delivered <= 0)
        return {};

    return md5TextOf (buffer.get(), (size_t) delivered);
}

bool KUtility::KverifyFileHash (const juce::File& file)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return false;

    KRegularFileInputStream stream (file);
    if (! stream.KopenedOk())
        return false;

    const auto text = stream.readEntireStreamAsString();
    const auto marker = text.indexOf (kFileHashMarker);
    if (marker < 0)
        return false;

    // The digest starts past the marker, the equals sign and the opening double quote.
    const auto digestStart = marker + 11;
    const auto stored = text.substring (digestStart, digestStart + 32);

    // Only a lower-case MD5 text can match. Refusing anything else here also keeps the
    // UTF-8 form of the text with the filler exactly as long as the original, so the digest
    // below covers the whole text and nothing beyond it.
    if (! isLowerCaseMD5Text (stored))
        return false;

    const auto withFiller = text.replaceSection (digestStart, 32, kFileHashFiller);
    const auto utf8 = withFiller.toUTF8();
    return md5TextOf (utf8.getAddress(), utf8.sizeInBytes() - 1) == stored;
}

bool KUtility::KreadFileToBuffer (const juce::String& path, std::unique_ptr<juce::uint8[]>& buffer, juce::uint32& length)
{
    buffer.reset();
    length = 0;

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    if (! file.existsAsFile())
        return false;

    const auto stream = std::make_unique<KRegularFileInputStream> (file);
    if (! stream->KopenedOk())
        return false;

    const auto total = stream->getTotalLength();
    if (total <= 0 || total > kMaxFileLength)
        return false;

    // The bytes go to devices as they are: a short read (the file changed under us) must not
    // hand out a buffer with a tail of stale memory.
    auto data = std::make_unique<juce::uint8[]> ((size_t) total);
    if (stream->read (data.get(), (int) total) != (int) total)
        return false;

    buffer = std::move (data);
    length = (juce::uint32) total;
    return true;
}
