#include "foundation/KZipArchives.h"

#include "foundation/KRegularFile.h"
#include "foundation/KSafeFileSave.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace
{
    constexpr int kStrongestCompression = 9;

    // The framework makes entry names from the archive's bytes without checking them, and some
    // of its string operations step past the end of a name that is not valid UTF-8.
    bool hasValidName (const juce::ZipFile::ZipEntry& entry)
    {
        const auto* raw = entry.filename.toRawUTF8();
        return juce::CharPointer_UTF8::isValidString (raw, (int) std::strlen (raw));
    }

    // A name that is not valid UTF-8 keeps its ASCII bytes; every other byte reads as U+FFFD.
    juce::String readableNameOf (const juce::ZipFile::ZipEntry& entry)
    {
        if (hasValidName (entry))
            return entry.filename;

        juce::String name;
        for (const auto* raw = entry.filename.toRawUTF8(); *raw != 0; ++raw)
            name += (static_cast<unsigned char> (*raw) < 0x80) ? (juce::juce_wchar) *raw : (juce::juce_wchar) 0xfffd;
        return name;
    }

    // The path under which the framework unpacks an entry on this platform.
    juce::String unpackPathOf (const juce::ZipFile::ZipEntry& entry)
    {
        return entry.filename.replaceCharacter ('\\', '/');
    }

    bool staysInsideFolder (const juce::String& path, const juce::File& folder)
    {
        if (path.isEmpty())
            return true; // the framework skips entries without a name

        // An absolute path (also "~/...") or any ".." part is refused outright, even where
        // it would resolve back inside; the final check catches what the parts do not show.
        if (juce::File::isAbsolutePath (path))
            return false;

        juce::StringArray parts;
        parts.addTokens (path, "/", "");
        if (parts.contains (".."))
            return false;

        return folder.getChildFile (path).isAChildOf (folder);
    }

    // Reads the entry to its end and compares the byte count with the size in the directory:
    // the framework's own unpacking writes a damaged entry short and still reports success.
    bool entryReadsWhole (juce::ZipFile& zip, int index)
    {
        const auto* entry = zip.getEntry (index);
        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
        if (entry == nullptr || in == nullptr || entry->uncompressedSize > KUtility::kMaxZipEntrySize)
            return false;

        constexpr int chunkSize = 32768;
        juce::HeapBlock<char> chunk (chunkSize);
        juce::int64 total = 0;

        for (;;)
        {
            const auto got = in->read (chunk.get(), chunkSize);
            if (got <= 0)
                break;
            total += got;
            if (total > entry->uncompressedSize)
                return false;
        }
        return total == entry->uncompressedSize;
    }

    // Every entry is checked before the first byte is written, so a refused archive leaves
    // the target folder as it was.
    bool isSafeToUnpack (juce::ZipFile& zip, const juce::File& folder)
    {
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            const auto* entry = zip.getEntry (i);
            if (! hasValidName (*entry))
                return false;

            const auto path = unpackPathOf (*entry);
            if (! staysInsideFolder (path, folder))
                return false;

            // A link could point anywhere, and whoever later writes into the unpacked folder
            // (the spreadsheet exporter does) would write through it.
            if (entry->isSymbolicLink)
                return false;

            if (path.isNotEmpty() && ! path.endsWithChar ('/') && ! entryReadsWhole (zip, i))
                return false;
        }
        return true;
    }

    // A link inside the folder, on the way to the file or in its place, would lead the write
    // elsewhere.
    bool leadsThroughLink (const juce::File& folder, const juce::File& file)
    {
        for (auto f = file; f != folder && f.isAChildOf (folder); f = f.getParentDirectory())
            if (f.isSymbolicLink())
                return true;
        return false;
    }

    // One checked entry into its file. The file goes through the safe save: the framework's
    // own unpacking does not look at its writes, so an entry the disk cut short counted as
    // unpacked, and the file it replaced was deleted first.
    bool unpackEntry (juce::ZipFile& zip, int index, const juce::File& folder)
    {
        const auto* entry = zip.getEntry (index);
        const auto path = unpackPathOf (*entry);
        if (path.isEmpty())
            return true; // as the framework, which skips entries without a name

        const auto file = folder.getChildFile (path);
        if (path.endsWithChar ('/'))
            return file.createDirectory().wasOk();

        if (leadsThroughLink (folder, file) || ! file.getParentDirectory().createDirectory().wasOk())
            return false;

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
        if (in == nullptr)
            return false;

        const auto size = entry->uncompressedSize;
        const bool written = KUtility::KsaveFileSafely (file, [&in, size] (juce::OutputStream& out)
        {
            return out.writeFromInputStream (*in, -1) == size && in->isExhausted();
        });

        // Dated as the entry, as the framework dates what it unpacks.
        return written && file.setLastModificationTime (entry->fileTime);
    }

    bool readEntryInto (juce::ZipFile& zip, int index, juce::MemoryBlock& output)
    {
        // A stored entry's stream is as long as its compressed size, so the directory's
        // claim of the whole size is checked on its own.
        const auto* entry = zip.getEntry (index);
        if (entry == nullptr || entry->uncompressedSize > KUtility::kMaxZipEntrySize)
            return false;

        std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));
        if (in == nullptr)
            return false;

        // The length comes from the archive's directory, so it is capped before the block grows.
        const auto length = in->getTotalLength();
        if (length <= 0 || length > KUtility::kMaxZipEntrySize)
            return false;

        // Even below the cap the length is only the archive's word: the block grows with the
        // bytes that really come (to twice what came, at least one step, at most the length),
        // so that a small archive cannot make it ask for more memory than it unpacks to.
        constexpr juce::int64 chunkSize = 65536;
        juce::int64 total = 0;
        while (total < length)
        {
            const auto wanted = std::min (chunkSize, length - total);
            if ((juce::int64) output.getSize() < total + wanted)
                output.setSize ((size_t) std::min (length, std::max (total + wanted, total * 2)));

            const auto got = in->read (static_cast<char*> (output.getData()) + total, (int) wanted);
            if (got <= 0)
                return false;
            total += got;
        }
        return true;
    }

    bool writeSingleEntryArchive (const juce::String& archivePath, const juce::File& fileToAdd,
                                  const juce::String& entryName)
    {
        if (fileToAdd.getFullPathName().isEmpty() || ! fileToAdd.existsAsFile())
            return false;

        if (! juce::File::isAbsolutePath (archivePath))
            return false;

        // A pipe or a device in the file's place is not waited on.
        auto input = std::make_unique<KRegularFileInputStream> (fileToAdd);
        if (! input->KopenedOk())
            return false;

        // An archive already there is replaced only by a whole one.
        return KUtility::KsaveFileSafely (juce::File (archivePath), [&] (juce::OutputStream& out)
        {
            juce::ZipFile::Builder builder;
            builder.addEntry (input.release(), kStrongestCompression, entryName, fileToAdd.getLastModificationTime());
            return builder.writeToStream (out, nullptr);
        });
    }
}

bool KUtility::KunzipMemoryToFolder (const void* data, juce::uint32 size, const juce::File& targetFolder)
{
    try
    {
        if (data == nullptr || targetFolder.getFullPathName().isEmpty())
            return false;

        juce::MemoryInputStream stream (data, size, false);
        juce::ZipFile zip (stream);

        // Bytes that are no archive give no entries, as does an archive without any: neither
        // is what a caller that unpacks expects.
        if (zip.getNumEntries() == 0)
            return false;

        if (! isSafeToUnpack (zip, targetFolder))
            return false;

        for (int i = 0; i < zip.getNumEntries(); ++i)
            if (! unpackEntry (zip, i, targetFolder))
                return false;
        return true;
    }
    catch (...)
    {
        return false;
    }
}

bool KUtility::KisValidZipData (const void* data, juce::uint32 size)
{
    try
    {
        if (data == nullptr)
            return false;

        juce::MemoryInputStream stream (data, size, false);
        juce::ZipFile zip (stream);
        return zip.getNumEntries() > 0;
    }
    catch (...)
    {
        return false;
    }
}

bool KUtility::KunzipFirstEntryFromMemory (const void* data, juce::uint32 size, juce::MemoryBlock& output)
{
    try
    {
        if (data == nullptr)
            return false;

        juce::MemoryInputStream stream (data, size, false);
        juce::ZipFile zip (stream);
        return zip.getNumEntries() > 0 && readEntryInto (zip, 0, output);
    }
    catch (...)
    {
        return false;
    }
}

bool KUtility::KunzipEntryFromMemory (const void* data, juce::uint32 size, const juce::String& entryName,
                                      juce::MemoryBlock& output)
{
    try
    {
        if (data == nullptr)
            return false;

        juce::MemoryInputStream stream (data, size, false);
        juce::ZipFile zip (stream);
        const auto index = zip.getIndexOfFileName (entryName, false);
        return index >= 0 && readEntryInto (zip, index, output);
    }
    catch (...)
    {
        return false;
    }
}

juce::StringArray KUtility::KgetZipEntryNames (const juce::File& zipFile)
{
    juce::StringArray names;
    try
    {
        if (zipFile.getFullPathName().isEmpty() || ! zipFile.existsAsFile())
            return names;

        auto input = std::make_unique<KRegularFileInputStream> (zipFile);
        if (! input->KopenedOk())
            return names;

        juce::ZipFile zip (input.release(), true);
        for (int i = 0; i < zip.getNumEntries(); ++i)
            names.add (readableNameOf (*zip.getEntry (i)));
    }
    catch (...)
    {
    }
    return names;
}

bool KUtility::KzipSingleFile (const juce::String& archivePath, const juce::File& fileToAdd)
{
    try
    {
        return writeSingleEntryArchive (archivePath, fileToAdd, fileToAdd.getFileName());
    }
    catch (...)
    {
        return false;
    }
}

bool KUtility::KzipFile (const juce::String& archivePath, const juce::File& fileToAdd)
{
    try
    {
        return writeSingleEntryArchive (archivePath, fileToAdd, kZipFileEntryName);
    }
    catch (...)
    {
        return false;
    }
}
