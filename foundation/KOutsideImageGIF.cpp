/*
 * Turns the first picture of a GIF held in memory into a juce::Image; pictures after it are not
 * read. KdecodeGIF walks the blocks through one GifReader, whose position is the shared state, so
 * reads must stay in file order, with a Khas check ahead of them. The picture's sub-blocks are
 * joined into one buffer, gifDecodeIndexes expands that into palette indexes, and gifMakeImage
 * looks up the colours and puts the rows in place. The size limits are applied before the index
 * buffer is allocated.
 */
#include "foundation/KOutsideImageDecoders.h"

#include <array>
#include <vector>

namespace
{
    constexpr int gifMaxCodes = 4096;
    constexpr int gifMaxCodeWidth = 12;

    /** A cursor over the file's bytes that never reads past them. */
    class GifReader
    {
    public:
        GifReader (const juce::uint8* bytes, size_t length) noexcept : data (bytes), size (length) {}

        // Subtracting, instead of adding count to position, cannot wrap for a huge count. It
        // relies on position never passing size, so callers ask here before they read or skip.
        bool Khas (size_t count) const noexcept { return size - position >= count; }
        juce::uint8 Kbyte() noexcept { return data[position++]; }
        int Kshort() noexcept
        {
            // Low byte first: 0x2c 0x01 gives 44 + 256 = 300. The caller must have checked for
            // both bytes.
            const int value = data[position] | (data[position + 1] << 8);
            position += 2;
            return value;
        }
        const juce::uint8* Khere() const noexcept { return data + position; }
        void Kskip (size_t count) noexcept { position += count; }

    private:
        const juce::uint8* data;
        size_t size;
        size_t position = 0;
    };

    using GifPalette = std::array<juce::PixelARGB, 256>;

    /** A colour table of 2 << (flags & 7) entries; false when the file ends inside it. */
    bool gifReadPalette (GifReader& reader, int flags, GifPalette& palette)
    {
        // Between 2 and 256 entries, so the largest table just fills the palette.
        const size_t count = (size_t) 2 << (flags & 7);
        if (! reader.Khas (count * 3))
            return false;

        for (size_t i = 0; i < count; ++i)
        {
            const auto* rgb = reader.Khere();
            // Entries from count onwards keep what the palette held before the call.
            palette[i].setARGB (0xff, rgb[0], rgb[1], rgb[2]);
            reader.Kskip (3);
        }
        return true;
    }

    /** Walks data sub-blocks up to their terminator, handing each to take; false when the
        file ends first. */
    template <typename Take>
    bool gifReadSubBlocks (GifReader& reader, Take&& take)
    {
        for (;;)
        {
            if (! reader.Khas (1))
                return false;
            const size_t length = reader.Kbyte();
            // The zero length byte is consumed too, so the reader then stands on the introducer of
            // the next block.
            if (length == 0)
                return true;
            if (! reader.Khas (length))
                return false;
            // The pointer leads into the file's own bytes, at most 255 of them; take must copy
            // what it wants to keep beyond the file data.
            take (reader.Khere(), length);
            reader.Kskip (length);
        }
    }

    /** LZW codes of the picture data, least significant bit first. */
    class GifCodes
    {
    public:
        explicit GifCodes (const std::vector<juce::uint8>& bytes) noexcept : data (bytes) {}

        /** The next code of that width, or -1 when the data ends first. */
        int Knext (int width) noexcept
        {
            // Position counts bits, not bytes. Bits too few for a whole code at the end are left
            // unread.
            if (position + (size_t) width > data.size() * 8)
                return -1;

            // With width 3, the byte 0x8c (binary 10001100) gives 4 from bits 0 to 2, then 1 from
            // bits 3 to 5; the third code takes bits 6 and 7 and, as its highest bit, bit 0 of the
            // next byte.
            int code = 0;
            for (int bit = 0; bit < width; ++bit, ++position)
                if ((data[position >> 3] >> (position & 7)) & 1)
                    code |= 1 << bit;
            return code;
        }

    private:
        // A reference, so the vector must outlive this object and keep its size.
        const std::vector<juce::uint8>& data;
        size_t position = 0;
    };

    /** Decodes the LZW data into one palette index per pixel, in the order the file sends
        them. Data that ends early leaves the rest 0; a code the table does not hold yet is
        damage, and false. */
    bool gifDecodeIndexes (const std::vector<juce::uint8>& data, int minimumWidth, std::vector<juce::uint8>& indexes)
    {
        // For a minimum width of 2 the codes 0 to 3 are plain indexes, 4 clears, 5 ends, and the
        // first table entry is 6.
        const int clearCode = 1 << minimumWidth;
        const int endCode = clearCode + 1;

        // An entry is its prefix's string plus one suffix byte. firstOf repeats the string's first
        // byte, so that it need not be found by walking the prefixes.
        std::array<juce::uint16, gifMaxCodes> prefix {};
        std::array<juce::uint8, gifMaxCodes> suffix {};
        std::array<juce::uint8, gifMaxCodes> firstOf {};
        std::array<juce::uint8, gifMaxCodes> stack {};
        for (int code = 0; code < clearCode; ++code)
            suffix[(size_t) code] = firstOf[(size_t) code] = (juce::uint8) code;

        GifCodes codes (data);
        int width = minimumWidth + 1;
        int next = clearCode + 2;
        int previous = -1;
        size_t written = 0;

        // Every entry's prefix is an earlier entry, so a string is never longer than the table.
        const auto emit = [&] (int code)
        {
            // The prefixes lead from the last byte to the first, so the stack turns the string
            // round. If entry 6 is index 1 plus 1, and entry 7 is entry 6 plus 2, then code 7
            // pushes 2, 1, 1 and writes 1, 1, 2.
            size_t depth = 0;
            while (code >= clearCode)
            {
                stack[depth++] = suffix[(size_t) code];
                code = prefix[(size_t) code];
            }
            stack[depth++] = (juce::uint8) code;
            // Whatever a string holds beyond the last pixel is dropped.
            while (depth > 0 && written < indexes.size())
                indexes[written++] = stack[--depth];
        };

        while (written < indexes.size())
        {
            const int code = codes.Knext (width);
            if (code < 0 || code == endCode)
                break;

            if (code == clearCode)
            {
                // The old entries need no erasing: next decides which codes count as present, and
                // an entry is written again before it can be used.
                width = minimumWidth + 1;
                next = clearCode + 2;
                previous = -1;
                continue;
            }

            if (previous < 0)
            {
                // With no previous string there is no entry to refer to or to add, so only a plain
                // index can come first after a clear.
                if (code > clearCode)
                    return false;
                emit (code);
                previous = code;
                continue;
            }

            // A code equal to next is allowed, since it names the entry added just below. With a
            // minimum width of 2, codes 1 and 6 after a clear make entry 6 from index 1 plus 1,
            // and the output is 1, 1, 1.
            if (code > next || (code == next && next >= gifMaxCodes))
                return false;

            // A code not in the table yet is the previous string and its own first byte.
            const auto first = code < next ? firstOf[(size_t) code] : firstOf[(size_t) previous];
            // The entry has to be stored before emit, which may read it at once. A full table
            // stays as it is until the next clear code.
            if (next < gifMaxCodes)
            {
                prefix[(size_t) next] = (juce::uint16) previous;
                suffix[(size_t) next] = first;
                firstOf[(size_t) next] = firstOf[(size_t) previous];
                ++next;
                // With a minimum width of 2, next starts at 6 and reaches 8 after two entries; 3
                // bits cannot express 8, so the following code is read with 4.
                if (next == (1 << width) && width < gifMaxCodeWidth)
                    ++width;
            }

            emit (code);
            previous = code;
        }

        return true;
    }

    /** The rows in the order an interlaced picture sends them: every eighth from 0, every
        eighth from 4, every fourth from 2, every second from 1. */
    std::vector<int> gifInterlacedRows (int height)
    {
        // For a height of 10 the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9: each row
        // once.
        std::vector<int> rows;
        rows.reserve ((size_t) height);
        for (const auto& [start, step] : { std::pair { 0, 8 }, std::pair { 4, 8 }, std::pair { 2, 4 }, std::pair { 1, 2 } })
            for (int row = start; row < height; row += step)
                rows.push_back (row);
        return rows;
    }

    // Expects width times height indexes. A byte index cannot leave the 256 palette entries.
    juce::Image gifMakeImage (int width, int height, bool interlaced, const GifPalette& palette, bool transparent,
                              const std::vector<juce::uint8>& indexes)
    {
        juce::Image image (transparent ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const auto rows = interlaced ? gifInterlacedRows (height) : std::vector<int>();

        for (int sent = 0; sent < height; ++sent)
        {
            // The indexes are read in the order sent; only the destination row changes for an
            // interlaced picture.
            const int row = interlaced ? rows[(size_t) sent] : sent;
            auto* pixel = pixels.getLinePointer (row);
            const auto* index = indexes.data() + (size_t) sent * (size_t) width;
            for (int x = 0; x < width; ++x, pixel += pixels.pixelStride)
            {
                const auto& colour = palette[index[x]];
                // The palette's alpha is either 255 or 0 with black, so its colours are already in
                // the premultiplied form that an ARGB image stores.
                if (transparent)
                    reinterpret_cast<juce::PixelARGB*> (pixel)->set (colour);
                else
                    reinterpret_cast<juce::PixelRGB*> (pixel)->set (colour);
            }
        }
        return image;
    }
}

// A null image is returned with a reason in why; on success why is left untouched.
juce::Image KOutsideImageDecoders::KdecodeGIF (const juce::uint8* data, size_t size, const KLimits& limits, juce::String& why)
{
    GifReader reader (data, size);
    // Six bytes of signature and version and seven of screen description.
    if (! reader.Khas (13))
    {
        why = "GIF cut short";
        return {};
    }

    reader.Kskip (10); // signature, screen width and height
    const int screenFlags = reader.Kbyte();
    reader.Kskip (2); // background colour, aspect

    // Colours the file never sets are opaque black.
    GifPalette globalPalette;
    globalPalette.fill (juce::PixelARGB (0xff, 0, 0, 0));
    if ((screenFlags & 0x80) != 0 && ! gifReadPalette (reader, screenFlags, globalPalette))
    {
        why = "GIF cut short";
        return {};
    }

    // Kept outside the loop because the extension that sets it is a separate block ahead of the
    // picture.
    int transparentIndex = -1;
    for (;;)
    {
        if (! reader.Khas (1))
        {
            why = "GIF without a picture";
            return {};
        }

        const int introducer = reader.Kbyte();
        if (introducer == 0x3b)
        {
            why = "GIF without a picture";
            return {};
        }

        if (introducer == 0x21)
        {
            if (! reader.Khas (1))
            {
                why = "GIF cut short";
                return {};
            }

            const int label = reader.Kbyte();
            bool firstBlock = true;
            // Extensions of other kinds are walked as well, to reach the block behind them.
            const bool complete = gifReadSubBlocks (reader, [&] (const juce::uint8* block, size_t length)
            {
                // The graphic control extension names the transparent colour of the next picture.
                if (label == 0xf9 && firstBlock && length >= 4)
                    transparentIndex = (block[0] & 1) != 0 ? block[3] : -1;
                firstBlock = false;
            });
            if (! complete)
            {
                why = "GIF cut short";
                return {};
            }
            continue;
        }

        if (introducer != 0x2c)
        {
            why = "damaged GIF: unknown block";
            return {};
        }

        if (! reader.Khas (9))
        {
            why = "GIF cut short";
            return {};
        }

        // The position on the screen is ignored, so the result has the picture's own size.
        reader.Kskip (4); // left, top
        const int width = reader.Kshort();
        const int height = reader.Kshort();
        const int flags = reader.Kbyte();
        if (! limits.KallowsSize (width, height))
        {
            why = "picture beyond the size limits";
            return {};
        }

        // A copy: a local table replaces its first entries, and one shorter than the global table
        // leaves the remaining global colours.
        auto palette = globalPalette;
        if ((flags & 0x80) != 0 && ! gifReadPalette (reader, flags, palette))
        {
            why = "GIF cut short";
            return {};
        }
        // Done after the local table is read, which would otherwise overwrite the entry.
        if (transparentIndex >= 0)
            palette[(size_t) transparentIndex] = juce::PixelARGB (0, 0, 0, 0);

        if (! reader.Khas (1))
        {
            why = "GIF cut short";
            return {};
        }
        const int minimumWidth = reader.Kbyte();
        if (minimumWidth < 1 || minimumWidth > 8)
        {
            why = "damaged GIF: code size " + juce::String (minimumWidth);
            return {};
        }

        // A code may straddle two sub-blocks, so they are joined before decoding.
        std::vector<juce::uint8> compressed;
        if (! gifReadSubBlocks (reader, [&] (const juce::uint8* block, size_t length) { compressed.insert (compressed.end(), block, block + length); }))
        {
            why = "GIF cut short";
            return {};
        }

        // Pixels that the data does not reach keep index 0 and get that entry's colour.
        std::vector<juce::uint8> indexes ((size_t) width * (size_t) height, 0);
        if (! gifDecodeIndexes (compressed, minimumWidth, indexes))
        {
            why = "damaged GIF picture data";
            return {};
        }

        return gifMakeImage (width, height, (flags & 0x40) != 0, palette, transparentIndex >= 0, indexes);
    }
}
