#pragma once

#include <juce_core/juce_core.h>

/** Packing one file into a zip archive and reading archives held in memory or on disk, on
    top of juce::ZipFile. None keeps state, logs or throws (exceptions inside become the
    failure result); any thread. Archive bytes are only read, never changed, and must stay
    valid during the call. */
namespace KUtility
{
    /** The entry name under which KzipFile stores its file. */
    inline constexpr const char* kZipFileEntryName = "zipFile.zip";

    /** The largest entry size, as claimed by an archive's directory, that is read or
        unpacked. Larger claims are refused before anything is allocated or written: the
        claim is only the archive's word, and no file the console handles comes near it. */
    inline constexpr juce::int64 kMaxZipEntrySize = (juce::int64) 256 * 1024 * 1024;

    /** Unpacks every entry into the target folder, overwriting existing files, and returns
        true when all were unpacked.

        False, with nothing written, when the bytes are no archive or an archive without
        entries, when an entry's data cannot be read whole, or when an entry would land
        outside the target folder (an absolute path, a ".." part), is a symbolic link or
        claims more than kMaxZipEntrySize bytes.
        Each file is saved whole or not at all (KsaveFileSafely): a write that the disk refuses
        fails the unpack and leaves the file it would replace as it was, and the entries
        unpacked before it. */
    bool KunzipMemoryToFolder (const void* data, juce::uint32 size, const juce::File& targetFolder);

    /** True when the bytes are an archive with at least one entry in its directory. */
    bool KisValidZipData (const void* data, juce::uint32 size);

    /** Reads the first entry whole into the start of output, enlarging output to the entry's
        size when it is smaller (never shrinking it). False for no archive, no entries, an
        empty entry (a folder, say) or a short read; output may be enlarged even then, but only
        as far as the bytes that came (twice them, or them and 64 KiB), never to a size the
        archive merely claims. False, with output untouched, for an entry that claims more
        than kMaxZipEntrySize bytes. */
    bool KunzipFirstEntryFromMemory (const void* data, juce::uint32 size, juce::MemoryBlock& output);

    /** As KunzipFirstEntryFromMemory for the first entry whose name equals entryName exactly
        (letter case counting, folders and separators as stored). */
    bool KunzipEntryFromMemory (const void* data, juce::uint32 size, const juce::String& entryName,
                                juce::MemoryBlock& output);

    /** The names of all entries of the zip file in directory order; empty for a missing file,
        a folder or a file that is no archive. A name that is not valid UTF-8 keeps its ASCII
        characters, every other byte becomes U+FFFD. */
    juce::StringArray KgetZipEntryNames (const juce::File& zipFile);

    /** Writes a new archive at archivePath (an absolute path) holding the file alone, under
        its own name without folders, deflated at level 9 with the file's modification time.
        A file already at archivePath is replaced. False, creating nothing, when the file to
        add does not exist; false when the archive cannot be written whole, and a file at
        archivePath then stays as it was. */
    bool KzipSingleFile (const juce::String& archivePath, const juce::File& fileToAdd);

    /** As KzipSingleFile, but the entry is named "zipFile.zip" whatever the file is called. */
    bool KzipFile (const juce::String& archivePath, const juce::File& fileToAdd);
}
