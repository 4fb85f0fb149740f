/*
 * Makes small encoded pictures in memory and variants of them with one chosen defect or property.
 * PNG and JPEG come from JUCE's writers; the GIF is put together byte by byte, so that palette,
 * transparency and row order are the caller's choice. The PNG functions edit a copy, found chunk
 * by chunk. All of them except the one that spoils a checksum write a matching one afterwards, so
 * a reader gets past the checksum to the change itself.
 */
#include "tests/support/KTestPictures.h"

#include <cstring>

namespace
{
    // The CRC-32 that PNG uses, worked out bit by bit without a table: the low bit, negated,
    // becomes a mask of all ones or all zeros that applies the polynomial or leaves it out.
    juce::uint32 picturesCrc (const juce::uint8* data, size_t size)
    {
        juce::uint32 crc = 0xffffffffu;
        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
        return crc ^ 0xffffffffu;
    }

    juce::uint32 picturesReadU32 (const juce::uint8* p)
    {
        return ((juce::uint32) p[0] << 24) | ((juce::uint32) p[1] << 16) | ((juce::uint32) p[2] << 8) | p[3];
    }

    void picturesWriteU32 (juce::uint8* p, juce::uint32 value)
    {
        p[0] = (juce::uint8) (value >> 24);
        p[1] = (juce::uint8) (value >> 16);
        p[2] = (juce::uint8) (value >> 8);
        p[3] = (juce::uint8) value;
    }

    /** The offset of the first chunk of that type (its length field), or 0. */
    size_t picturesFindChunk (const juce::MemoryBlock& png, const char* type)
    {
        const auto* bytes = static_cast<const juce::uint8*> (png.getData());
        // Chunks start after the 8-byte signature, so 0 can stand for "not found". Each has 12
        // bytes around its data: length, type and checksum, four each. The loop condition keeps
        // those 12 inside the block.
        for (size_t offset = 8; offset + 12 <= png.getSize();)
        {
            if (std::memcmp (bytes + offset + 4, type, 4) == 0)
                return offset;
            offset += 12 + picturesReadU32 (bytes + offset);
        }
        return 0;
    }

    void picturesFixCrc (juce::MemoryBlock& png, size_t chunk)
    {
        auto* bytes = static_cast<juce::uint8*> (png.getData());
        const auto length = picturesReadU32 (bytes + chunk);
        // The checksum covers the type and the data but not the length, and is stored right behind
        // the data. The length field must be correct before this is called, as it decides where
        // the checksum goes.
        picturesWriteU32 (bytes + chunk + 8 + length, picturesCrc (bytes + chunk + 4, 4 + length));
    }

    /** LZW codes of `width` bits each, least significant bit first. */
    struct PicturesBitWriter
    {
        std::vector<juce::uint8> bytes;
        juce::uint32 pending = 0;
        int pendingBits = 0;

        void put (int code, int width)
        {
            // New codes go above the bits still waiting. Codes 4, 1 and 5 of three bits each give
            // 4 + 8 + 320 = 332, so the byte 0x4c goes out and one bit, a 1, stays pending.
            pending |= (juce::uint32) code << pendingBits;
            pendingBits += width;
            while (pendingBits >= 8)
            {
                bytes.push_back ((juce::uint8) pending);
                pending >>= 8;
                pendingBits -= 8;
            }
        }

        void finish()
        {
            // The last byte is filled up with zero bits; without this call up to seven bits of the
            // final code would be lost.
            if (pendingBits > 0)
                bytes.push_back ((juce::uint8) pending);
        }
    };
}

namespace KTest
{
    juce::Image KmakeTestPicture (int width, int height, juce::Image::PixelFormat format)
    {
        juce::Image picture (format, width, height, true);
        // Red grows to the right and green downwards, so a flipped or shifted picture shows. The
        // jmax keeps a picture one pixel wide or high from dividing by zero. With ARGB the alpha
        // runs from 64 to 240, so no pixel is fully clear or fully opaque.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 255 / juce::jmax (1, width - 1)),
                                                        (juce::uint8) (y * 255 / juce::jmax (1, height - 1)),
                                                        (juce::uint8) ((x * 7 + y * 13) & 0xff),
                                                        (juce::uint8) (format == juce::Image::ARGB ? 64 + ((x + y) * 16) % 192 : 255)));
        return picture;
    }

    juce::MemoryBlock KencodePNG (const juce::Image& picture)
    {
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (picture, out);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock KencodeJPEG (const juce::Image& picture)
    {
        juce::MemoryOutputStream out;
        juce::JPEGImageFormat format;
        format.setQuality (0.9f);
        format.writeImageToStream (picture, out);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock KencodeGIF (int width, int height, const std::vector<juce::uint8>& palette,
                                  const std::vector<juce::uint8>& indexes, int transparentIndex, bool interlaced)
    {
        // The colour table has 2 << n entries; the codes start one bit wider than the indexes.
        int tableBits = 0;
        // The palette is a flat list of red, green and blue bytes. Four colours are 12 bytes: 2
        // entries hold 6, too few, so tableBits becomes 1 and the table has 4 entries. The header
        // has three bits for this number, so 256 colours are the most it can take.
        while ((size_t) (2 << tableBits) * 3 < palette.size())
            ++tableBits;
        const size_t tableEntries = (size_t) 2 << tableBits;
        const int minimumWidth = juce::jmax (2, tableBits + 1);

        juce::MemoryOutputStream out;
        out.write ("GIF89a", 6);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        out.writeByte ((char) (0x80 | tableBits));
        out.writeByte (0);
        out.writeByte (0);
        // The table must have its full announced size, so missing colours are filled with black.
        for (size_t i = 0; i < tableEntries * 3; ++i)
            out.writeByte ((char) (i < palette.size() ? palette[i] : 0));

        // A negative index leaves the whole control block out, and the picture has no transparent
        // colour.
        if (transparentIndex >= 0)
        {
            const juce::uint8 control[] { 0x21, 0xf9, 4, 1, 0, 0, (juce::uint8) transparentIndex, 0 };
            out.write (control, sizeof (control));
        }

        out.writeByte (0x2c);
        out.writeShort (0);
        out.writeShort (0);
        out.writeShort ((short) width);
        out.writeShort ((short) height);
        out.writeByte (interlaced ? 0x40 : 0);
        out.writeByte ((char) minimumWidth);

        // Every pixel a literal code; a clear code before the table would widen the codes.
        std::vector<int> rows;
        // Interlaced rows are stored in four passes. For a height of 8 the order is 0, then 4,
        // then 2 and 6, then 1, 3, 5 and 7.
        if (interlaced)
            for (const auto& [start, step] : { std::pair { 0, 8 }, std::pair { 4, 8 }, std::pair { 2, 4 }, std::pair { 1, 2 } })
                for (int row = start; row < height; row += step)
                    rows.push_back (row);
        else
            for (int row = 0; row < height; ++row)
                rows.push_back (row);

        const int clearCode = 1 << minimumWidth;
        const int codeWidth = minimumWidth + 1;
        // A decoder adds a table entry for every literal after the first and widens its codes once
        // the table is full. With a minimum width of 2, the clear code is 4, the end code 5 and
        // codes have 3 bits, so entries start at 6. Two literals add only entry 6; a third would
        // add 7 and widen the codes. The run is therefore 8 - 4 - 2 = 2.
        const int literalsPerRun = (1 << codeWidth) - clearCode - 2;
        PicturesBitWriter codes;
        int run = 0;
        codes.put (clearCode, codeWidth);
        for (const int row : rows)
            for (int x = 0; x < width; ++x)
            {
                if (run == literalsPerRun)
                {
                    codes.put (clearCode, codeWidth);
                    run = 0;
                }
                // The indexes are in normal top-down order even for an interlaced picture, one for
                // each pixel, and each must lie below the clear code to be read as a literal.
                codes.put (indexes[(size_t) row * (size_t) width + (size_t) x], codeWidth);
                ++run;
            }
        codes.put (clearCode + 1, codeWidth);
        codes.finish();

        // The code bytes travel in blocks of at most 255, as the length in front of each is a
        // single byte. A block of length 0 ends them.
        for (size_t offset = 0; offset < codes.bytes.size(); offset += 255)
        {
            const auto length = juce::jmin ((size_t) 255, codes.bytes.size() - offset);
            out.writeByte ((char) length);
            out.write (codes.bytes.data() + offset, length);
        }
        out.writeByte (0);
        out.writeByte (0x3b);
        return out.getMemoryBlock();
    }

    juce::MemoryBlock KcutBytes (const juce::MemoryBlock& bytes, size_t count)
    {
        // A count beyond the end gives the whole block instead of reading past it.
        return { bytes.getData(), juce::jmin (count, bytes.getSize()) };
    }

    juce::MemoryBlock KwithBadPNGCrc (const juce::MemoryBlock& png)
    {
        auto broken = png;
        const auto chunk = picturesFindChunk (broken, "IDAT");
        auto* bytes = static_cast<juce::uint8*> (broken.getData());
        // Flips the first byte of the stored checksum and leaves the picture data as it was.
        bytes[chunk + 8 + picturesReadU32 (bytes + chunk)] ^= 0xff;
        return broken;
    }

    juce::MemoryBlock KwithDamagedPNGData (const juce::MemoryBlock& png)
    {
        auto broken = png;
        const auto chunk = picturesFindChunk (broken, "IDAT");
        auto* bytes = static_cast<juce::uint8*> (broken.getData());
        const auto length = picturesReadU32 (bytes + chunk);
        // Starts behind the two-byte zlib header and changes every third byte, so the stream still
        // begins properly. The new checksum matches the damaged bytes, which leaves the fault to
        // the decompression.
        for (size_t i = 2; i < length; i += 3)
            bytes[chunk + 8 + i] ^= 0x5a;
        picturesFixCrc (broken, chunk);
        return broken;
    }

    juce::MemoryBlock KwithPNGSize (const juce::MemoryBlock& png, juce::uint32 width, juce::uint32 height)
    {
        auto changed = png;
        const auto chunk = picturesFindChunk (changed, "IHDR");
        auto* bytes = static_cast<juce::uint8*> (changed.getData());
        // Width and height are the first two fields of the header's data. The pixel data stays as
        // it was and no longer fits the announced size.
        picturesWriteU32 (bytes + chunk + 8, width);
        picturesWriteU32 (bytes + chunk + 12, height);
        picturesFixCrc (changed, chunk);
        return changed;
    }

    juce::MemoryBlock KwithPNGFiller (const juce::MemoryBlock& png, size_t totalSize)
    {
        constexpr size_t chunkOverhead = 12;
        const auto end = picturesFindChunk (png, "IEND");
        jassert (end > 0 && totalSize >= png.getSize() + chunkOverhead);
        // For a PNG of 100 bytes and a total of 200, the filler data is 200 - 100 - 12 = 88 bytes.
        // The total must leave room for an empty chunk, or this unsigned subtraction wraps round.
        const auto length = totalSize - png.getSize() - chunkOverhead;

        juce::MemoryBlock chunk (chunkOverhead + length, true);
        auto* bytes = static_cast<juce::uint8*> (chunk.getData());
        picturesWriteU32 (bytes, (juce::uint32) length);
        std::memcpy (bytes + 4, "fiLl", 4); // lower-case first letter: ancillary, skipped
        for (size_t i = 0; i < length; ++i)
            bytes[8 + i] = (juce::uint8) (i * 7);
        picturesFixCrc (chunk, 0);

        // The filler goes in front of the end chunk, which has to stay last.
        juce::MemoryBlock grown (png.getData(), end);
        grown.append (chunk.getData(), chunk.getSize());
        grown.append (static_cast<const char*> (png.getData()) + end, png.getSize() - end);
        return grown;
    }

    juce::MemoryBlock KmakePNGOfSize (size_t totalSize)
    {
        // The total must be at least the size of this small encoded picture plus the 12 bytes of
        // an empty filler chunk.
        return KwithPNGFiller (KencodePNG (KmakeTestPicture (4, 3, juce::Image::RGB)), totalSize);
    }
}
