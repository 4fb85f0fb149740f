#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The per-device cache files of the compiled images and the netlist debug files, all
    directly in the application data folder. Message thread; no lock. Every failure is
    logged at level 1 with the caller's own text followed by the file's path. */
namespace KImageCacheFile
{
    /** The texts a cache file operation logs, each in its image's own words. */
    struct KMessages
    {
        const char* deviceIDZero;          ///< logged alone when the image has no device ID
        const char* fileFailure;           ///< removing the old file failed, or no file was found
        const char* writeFailure = nullptr; ///< the new file could not be written whole
    };

    /** The application data folder + "/" + the device ID in decimal + the suffix. */
    juce::File KgetCacheFile (juce::uint64 deviceID, const char* suffix);

    /** Replaces the device's cache file: refuses device ID 0 and a folder in the file's
        place (fileFailure), and writes the new one through the writer with the safe save. A
        write that fails (the writer answers false, or the bytes do not reach the disk) is
        logged (writeFailure) and leaves the file as it was, so that a later load never reads
        half an image. */
    bool KwriteCacheFile (juce::uint64 deviceID, const char* suffix, const KMessages& messages,
                          const std::function<bool (juce::OutputStream&)>& writer);

    /** Opens the device's cache file for reading, by the checked open (a pipe or a device in
        its place is never waited on); null, logged, for device ID 0, a missing file or one
        that cannot be opened. */
    std::unique_ptr<juce::InputStream> KopenCacheFile (juce::uint64 deviceID, const char* suffix,
                                                           const KMessages& messages);

    /** Reads exactly count bytes; false on a short read. */
    bool KreadExactly (juce::InputStream& stream, void* destination, size_t count);

    /** Writes a debug text file in the application data folder through the safe save (a
        folder of that name is left alone and nothing is written). Line ends in the text are
        written as CR LF. Failures are not reported. */
    void KwriteDebugTextFile (const juce::String& fileName, const juce::String& text);
}
