#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** Picture bytes for the tests of the picture reader and of the code that takes pictures from
    outside: good PNG, JPEG and GIF files, and the damaged forms a user's disk or a device can
    hand over. PNG and JPEG go through the framework's writers (only its readers are unsafe);
    GIF through a writer of its own that sends every pixel as a literal code. */
namespace KTest
{
    /** A picture whose pixels all differ: red by column, green by row, blue and (for ARGB)
        alpha mixed. */
    juce::Image KmakeTestPicture (int width, int height, juce::Image::PixelFormat format);

    juce::MemoryBlock KencodePNG (const juce::Image& picture);
    juce::MemoryBlock KencodeJPEG (const juce::Image& picture);

    /** One GIF89a frame: palette as RGB triples (up to 256), one palette index per pixel in
        row order; a transparent index of 0 or more adds the graphic control extension;
        interlaced sends the rows in the four passes. */
    juce::MemoryBlock KencodeGIF (int width, int height, const std::vector<juce::uint8>& palette,
                                  const std::vector<juce::uint8>& indexes, int transparentIndex = -1, bool interlaced = false);

    /** The first count bytes. */
    juce::MemoryBlock KcutBytes (const juce::MemoryBlock& bytes, size_t count);

    /** A PNG whose first IDAT chunk has a wrong CRC. */
    juce::MemoryBlock KwithBadPNGCrc (const juce::MemoryBlock& png);

    /** A PNG whose first IDAT chunk holds damaged compressed data under a correct CRC. */
    juce::MemoryBlock KwithDamagedPNGData (const juce::MemoryBlock& png);

    /** A PNG whose header claims another size (under a correct CRC). */
    juce::MemoryBlock KwithPNGSize (const juce::MemoryBlock& png, juce::uint32 width, juce::uint32 height);

    /** The same picture grown to exactly totalSize bytes by a private ancillary chunk of
        filler before its end, which readers skip: a picture file of a size a test needs.
        totalSize must leave room for the chunk (12 bytes beyond the PNG). */
    juce::MemoryBlock KwithPNGFiller (const juce::MemoryBlock& png, size_t totalSize);

    /** A PNG picture of exactly totalSize bytes. */
    juce::MemoryBlock KmakePNGOfSize (size_t totalSize);
}
