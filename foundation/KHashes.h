#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>

/** MD5 texts, the hash codes made from them, the CRC-32 and the file checks built on them.
    Every function may be called on any thread; none logs. */
namespace KUtility
{
    /** The 32 characters that stand in for the digest of a design file while its MD5 is
        computed; the writer of such files and KverifyFileHash use the same filler. */
    inline constexpr const char* kFileHashFiller = "                                ";

    /** The marker after which a design file carries its own digest (as FILE_HASH="..."). */
    inline constexpr const char* kFileHashMarker = "FILE_HASH";

    /** The MD5 of the bytes as 32 lower-case hex digits; no bytes give the MD5 of no input. */
    juce::String KgetMD5Text (const void* data, juce::uint32 size);

    /** h = h × 31 + c over the characters of the MD5 text, wrapping in 32 bits. Stored in
        files and compared across runs: the value must never change. */
    int KgetHashCodeOfData (const void* data, juce::uint32 size);
    int KgetHashCodeOfMemoryBlock (const juce::MemoryBlock& block);

    /** h = h × 101 + c over the characters of the MD5 text, wrapping in 64 bits. */
    juce::int64 KgetHashCode64OfData (const void* data, juce::uint32 size);
    juce::int64 KgetHashCode64OfMemoryBlock (const juce::MemoryBlock& block);

    /** Builds the shared CRC-32 table (reflected polynomial 0xEDB88320) on the first call,
        exactly once even when several threads call at the same time; later calls return at
        once. */
    void KinitializeCRC32Table();

    /** The shared CRC-32 table, built first if it is not yet, for callers that keep their
        own running checksum. */
    const std::array<juce::uint32, 256>& KgetCRC32Table();

    /** The CRC-32 register after the bytes, starting from 0xFFFFFFFF and NOT inverted at the
        end: its bitwise NOT is the standard CRC-32 of zlib and PNG. A length below 1 or null
        data gives 0xFFFFFFFF. Builds the table when no caller has yet. */
    juce::uint32 KcalculateCRC32 (const void* data, int length);

    /** The MD5 text of the file's bytes; empty for an empty path, a folder, a missing, empty
        or unreadable file, a pipe or a device (not waited on), and for a file of 2 GiB or
        more. */
    juce::String KgetFileMD5Text (const juce::File& file);

    /** True when the file holds "FILE_HASH" and the 32 characters that start 11 characters
        after the marker (past =") are the MD5 text of the whole file text in which those
        32 characters are replaced by kFileHashFiller. False for a missing file, one that is
        no regular file (a pipe is not waited on), no marker, a digest cut short by the end
        of the text or any mismatch (upper case included). */
    bool KverifyFileHash (const juce::File& file);

    /** Reads the whole file into a new buffer owned by the caller. On success buffer holds
        exactly length bytes; on failure buffer is null and length 0: an empty path, a folder,
        a pipe or a device (not waited on), a missing, empty or unreadable file, a file of
        2 GiB or more, or a short read. */
    bool KreadFileToBuffer (const juce::String& path, std::unique_ptr<juce::uint8[]>& buffer, juce::uint32& length);
}
