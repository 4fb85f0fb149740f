/*
 * Builds the path of a device's cache file from its ID and a suffix, and guards reading and
 * writing it. Saving and opening both refuse device ID 0 before any path is made, and log failures
 * in the caller's own words. The bytes themselves are produced by the writer callback on a save,
 * and fetched by the caller from the returned stream on a load, where KreadExactly joins partial
 * reads. Debug text files share the folder and the safe save but stay silent on failure.
 */
#include "compiler/images/KImageCacheFile.h"

#include "foundation/KAppFolders.h"
#include "foundation/KLogger.h"
#include "foundation/KRegularFile.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"

namespace
{
    // The path is appended directly, so the caller's text has to bring its own separator, such as
    // a closing colon.
    void imageCacheLog (const char* text, const juce::File& file)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (text) + file.getFullPathName());
    }

    juce::File imageCacheAppDataFile (const juce::String& fileName)
    {
        return KUtility::KgetAppDataFile (fileName);
    }
}

juce::File KImageCacheFile::KgetCacheFile (juce::uint64 deviceID, const char* suffix)
{
    // Device 1234567890123 with the suffix "_Preset.dat" gives "1234567890123_Preset.dat".
    return imageCacheAppDataFile (juce::String (deviceID) + suffix);
}

bool KImageCacheFile::KwriteCacheFile (juce::uint64 deviceID, const char* suffix, const KMessages& messages,
                                       const std::function<bool (juce::OutputStream&)>& writer)
{
    if (deviceID == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, messages.deviceIDZero);
        return false;
    }

    // A folder in the file's place is left alone; a file there is replaced only by a whole
    // image, so that a load never reads half of one.
    const auto file = KgetCacheFile (deviceID, suffix);
    if (file.isDirectory())
    {
        imageCacheLog (messages.fileFailure, file);
        return false;
    }

    // An empty writer counts as a failed write instead of being called, which would throw.
    const bool written = writer != nullptr && KUtility::KsaveFileSafely (file, writer);
    if (! written && messages.writeFailure != nullptr)
        imageCacheLog (messages.writeFailure, file);
    return written;
}

std::unique_ptr<juce::InputStream> KImageCacheFile::KopenCacheFile (juce::uint64 deviceID, const char* suffix,
                                                                    const KMessages& messages)
{
    if (deviceID == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, messages.deviceIDZero);
        return nullptr;
    }

    const auto file = KgetCacheFile (deviceID, suffix);
    auto stream = std::make_unique<KRegularFileInputStream> (file);
    if (! stream->KopenedOk())
    {
        imageCacheLog (messages.fileFailure, file);
        return nullptr;
    }
    return stream;
}

bool KImageCacheFile::KreadExactly (juce::InputStream& stream, void* destination, size_t count)
{
    auto* bytes = static_cast<char*> (destination);

    // InputStream::read takes an int; images are far below that, but read in pieces anyway.
    while (count > 0)
    {
        // A request of 40000000 bytes is asked for as 16777216, 16777216 and 6445568 when each
        // read is answered in full.
        const auto piece = (int) juce::jmin (count, (size_t) (1 << 24));
        const auto got = stream.read (bytes, piece);
        // A short read just continues with the rest; no progress means the end or an error. The
        // destination may be partly filled by then, so its contents must not be used after false.
        if (got <= 0)
            return false;
        bytes += got;
        count -= (size_t) got;
    }
    return true;
}

void KImageCacheFile::KwriteDebugTextFile (const juce::String& fileName, const juce::String& text)
{
    const auto file = imageCacheAppDataFile (fileName);
    if (file == juce::File() || file.isDirectory())
        return;

    // The two false arguments select UTF-8 without a byte order mark.
    KUtility::KsaveFileSafely (file, [&text] (juce::OutputStream& stream) { return stream.writeText (text, false, false, "\r\n"); });
}
