#include "ui/widgets/KFontCollectionReader.h"

#include <cstring>

namespace
{
    constexpr juce::uint32 kCollectionTag = 0x74746366; // "ttcf"
    constexpr juce::uint32 kNameTableTag = 0x6e616d65;  // "name"

    constexpr int kCollectionHeaderSize = 12;
    constexpr int kFaceOffsetSize = 4;
    constexpr int kFaceHeaderSize = 12;
    constexpr int kTableRecordSize = 16;
    constexpr int kNameHeaderSize = 6;
    constexpr int kNameRecordSize = 12;

    // Far above what real fonts hold; they only keep a damaged file from asking for much memory.
    constexpr juce::uint32 kMaxFaces = 1024;
    constexpr int kMaxTables = 1024;
    constexpr juce::uint32 kMaxNameTableSize = 1 << 20;
    constexpr int kMaxNameUnits = 256;

    constexpr int kFamilyNameID = 1;
    constexpr int kStyleNameID = 2;
    constexpr int kMacintoshPlatform = 1;
    constexpr int kWindowsPlatform = 3;
    constexpr int kWindowsUnicodeBmp = 1;
    constexpr int kWindowsUnicodeFull = 10;
    constexpr int kWindowsEnglish = 0x0409;

    /** The bytes at an offset of the stream; false when they are not all there. */
    bool readAt (juce::InputStream& in, juce::int64 offset, juce::int64 length, juce::MemoryBlock& out)
    {
        const auto total = in.getTotalLength();
        if (total < 0 || offset < 0 || length < 0 || offset > total || length > total - offset)
            return false;

        out.setSize ((size_t) length);
        if (length == 0)
            return true;

        return in.setPosition (offset) && in.read (out.getData(), (int) length) == (int) length;
    }

    // The readers take positions that the caller has checked against the block's size.
    juce::uint32 be32 (const juce::MemoryBlock& block, size_t at)
    {
        const auto* b = static_cast<const juce::uint8*> (block.getData()) + at;
        return ((juce::uint32) b[0] << 24) | ((juce::uint32) b[1] << 16) | ((juce::uint32) b[2] << 8) | b[3];
    }

    int be16 (const juce::MemoryBlock& block, size_t at)
    {
        const auto* b = static_cast<const juce::uint8*> (block.getData()) + at;
        return (b[0] << 8) | b[1];
    }

    /** A name stored as UTF-16 big-endian; a broken surrogate becomes U+FFFD. */
    juce::String utf16Name (const juce::MemoryBlock& table, size_t at, int numBytes)
    {
        juce::String name;
        const int units = juce::jmin (numBytes / 2, kMaxNameUnits);
        for (int i = 0; i < units; ++i)
        {
            auto c = (juce::juce_wchar) be16 (table, at + (size_t) i * 2);
            if (c >= 0xd800 && c < 0xdc00 && i + 1 < units)
            {
                const auto low = (juce::juce_wchar) be16 (table, at + (size_t) (i + 1) * 2);
                if (low >= 0xdc00 && low < 0xe000)
                {
                    c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                    ++i;
                }
            }
            if (c >= 0xd800 && c < 0xe000)
                c = 0xfffd;
            name += juce::String::charToString (c);
        }
        return name;
    }

    /** A name stored in the Macintosh's Roman encoding; only its ASCII letters are taken. */
    juce::String macRomanName (const juce::MemoryBlock& table, size_t at, int numBytes)
    {
        juce::String name;
        const auto* b = static_cast<const juce::uint8*> (table.getData()) + at;
        for (int i = 0; i < juce::jmin (numBytes, kMaxNameUnits); ++i)
            name += juce::String::charToString (b[i] < 0x80 ? (juce::juce_wchar) b[i] : (juce::juce_wchar) '?');
        return name;
    }

    /** A name of the name table by its number: the Windows US English one first, then any
        Windows one, then the Macintosh one. Empty when none can be read. */
    juce::String findName (const juce::MemoryBlock& table, int nameID)
    {
        if (table.getSize() < (size_t) kNameHeaderSize)
            return {};

        const int count = be16 (table, 2);
        const int storage = be16 (table, 4);
        if ((size_t) kNameHeaderSize + (size_t) count * kNameRecordSize > table.getSize())
            return {};

        juce::String windowsAnyLanguage, macintosh;
        for (int r = 0; r < count; ++r)
        {
            const size_t record = (size_t) kNameHeaderSize + (size_t) r * kNameRecordSize;
            const int platform = be16 (table, record);
            const int encoding = be16 (table, record + 2);
            const int language = be16 (table, record + 4);
            const int id = be16 (table, record + 6);
            const int length = be16 (table, record + 8);
            const size_t at = (size_t) storage + (size_t) be16 (table, record + 10);

            if (id != nameID || length == 0 || at + (size_t) length > table.getSize())
                continue;

            if (platform == kWindowsPlatform && (encoding == kWindowsUnicodeBmp || encoding == kWindowsUnicodeFull))
            {
                const auto name = utf16Name (table, at, length);
                if (language == kWindowsEnglish && name.isNotEmpty())
                    return name;
                if (windowsAnyLanguage.isEmpty())
                    windowsAnyLanguage = name;
            }
            else if (platform == kMacintoshPlatform && encoding == 0 && language == 0 && macintosh.isEmpty())
            {
                macintosh = macRomanName (table, at, length);
            }
        }

        return windowsAnyLanguage.isNotEmpty() ? windowsAnyLanguage : macintosh;
    }

    /** The name table of the face whose table directory starts at the offset. A face's bytes
        lie after the collection's header and face table (firstFaceByte): a face read from
        them would change when a face is moved first. */
    bool readNameTable (juce::InputStream& in, juce::uint32 faceOffset, juce::int64 firstFaceByte, juce::MemoryBlock& table)
    {
        juce::MemoryBlock header;
        if (faceOffset < firstFaceByte || ! readAt (in, faceOffset, kFaceHeaderSize, header))
            return false;

        const int numTables = be16 (header, 4);
        if (numTables > kMaxTables)
            return false;

        juce::MemoryBlock records;
        if (! readAt (in, (juce::int64) faceOffset + kFaceHeaderSize, (juce::int64) numTables * kTableRecordSize, records))
            return false;

        for (int t = 0; t < numTables; ++t)
        {
            const size_t record = (size_t) t * kTableRecordSize;
            if (be32 (records, record) != kNameTableTag)
                continue;

            const auto offset = be32 (records, record + 8);
            const auto length = be32 (records, record + 12);
            return offset >= firstFaceByte && length <= kMaxNameTableSize && readAt (in, offset, length, table);
        }

        return false;
    }

    /** The number of faces of a collection whose first bytes the block holds; 0 when it is none. */
    juce::uint32 numFacesOf (const juce::MemoryBlock& header)
    {
        if (header.getSize() < (size_t) kCollectionHeaderSize || be32 (header, 0) != kCollectionTag)
            return 0;

        const auto numFaces = be32 (header, 8);
        return numFaces <= kMaxFaces ? numFaces : 0;
    }
}

namespace KFontCollections
{
    std::vector<KFace> KreadFaces (juce::InputStream& collection)
    {
        std::vector<KFace> faces;

        juce::MemoryBlock header;
        if (! readAt (collection, 0, kCollectionHeaderSize, header))
            return faces;

        const auto numFaces = numFacesOf (header);
        juce::MemoryBlock offsets;
        if (numFaces == 0 || ! readAt (collection, kCollectionHeaderSize, (juce::int64) numFaces * kFaceOffsetSize, offsets))
            return faces;

        const auto firstFaceByte = (juce::int64) kCollectionHeaderSize + (juce::int64) numFaces * kFaceOffsetSize;
        for (juce::uint32 i = 0; i < numFaces; ++i)
        {
            juce::MemoryBlock names;
            if (! readNameTable (collection, be32 (offsets, (size_t) i * kFaceOffsetSize), firstFaceByte, names))
                continue;

            KFace face;
            face.index = (int) i;
            face.family = findName (names, kFamilyNameID);
            face.style = findName (names, kStyleNameID);
            if (face.family.isNotEmpty())
                faces.push_back (std::move (face));
        }

        return faces;
    }

    bool KmoveFaceFirst (juce::MemoryBlock& collection, int index)
    {
        const auto numFaces = numFacesOf (collection);
        if (index < 0 || (juce::uint32) index >= numFaces
            || collection.getSize() < (size_t) kCollectionHeaderSize + (size_t) numFaces * kFaceOffsetSize)
            return false;

        auto* offsets = static_cast<juce::uint8*> (collection.getData()) + kCollectionHeaderSize;
        std::memmove (offsets, offsets + (size_t) index * kFaceOffsetSize, kFaceOffsetSize);
        return true;
    }
}
