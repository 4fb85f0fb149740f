/*
 * Packs a label picture or a label text into the one-bit bitmap and reads single bits back from
 * stored bytes. Both makers end in kbitsOf, which sets a 1 bit for each pixel KisDark accepts:
 * KfromPicture hands it a centring offset, KfromText a canvas of the full size. No state is kept
 * between calls.
 */
#include "ui/controlviews/KWallLabelBitmap.h"

namespace
{
    juce::MemoryBlock kbitsOf (const juce::Image& picture, int x0, int y0)
    {
        juce::MemoryBlock bits (KWallLabelBitmap::kSize, true);
        if (! picture.isValid())
            return bits;

        auto* bytes = static_cast<juce::uint8*> (bits.getData());
        // The cut to the space right of x0 and below y0 keeps the byte index inside the block: a
        // picture 200 wide has x0 = 0 and is read for 128 columns.
        const int width = juce::jmin (picture.getWidth(), KWallLabelBitmap::kWidth - x0);
        const int height = juce::jmin (picture.getHeight(), KWallLabelBitmap::kHeight - y0);
        const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (KWallLabelBitmap::KisDark (pixels.getPixelColour (column, row)))
                {
                    const int x = x0 + column, y = y0 + row;
                    // x = 10, y = 2 sets mask 0x20 in byte 2 * 16 + 1 = 33.
                    bytes[y * KWallLabelBitmap::kBytesPerRow + x / 8] |= (juce::uint8) (0x80u >> (x % 8));
                }
        return bits;
    }
}

namespace KWallLabelBitmap
{
    bool KisDark (juce::Colour colour) noexcept
    {
        const auto brightest = juce::jmax (colour.getRed(), colour.getGreen(), colour.getBlue());
        // 127 / 255 is dark and 128 / 255 is not; alpha plays no part.
        return (float) brightest / 255.0f < 0.5f;
    }

    juce::MemoryBlock KfromPicture (const juce::Image& picture)
    {
        if (! picture.isValid())
            return kbitsOf ({}, 0, 0);

        const int x0 = juce::jmax (0, (kWidth - picture.getWidth()) / 2);
        const int y0 = juce::jmax (0, (kHeight - picture.getHeight()) / 2);
        return kbitsOf (picture, x0, y0);
    }

    juce::MemoryBlock KfromText (const juce::String& text)
    {
        juce::Image canvas (juce::Image::ARGB, kWidth, kHeight, true);
        {
            // The inner scope ends the Graphics before the canvas pixels are read.
            juce::Graphics g (canvas);
            g.fillAll (juce::Colours::white);
            g.setColour (juce::Colours::black);
            g.setFont (juce::Font ((float) kHeight, juce::Font::plain));
            g.drawFittedText (text, 0, 0, kWidth, kHeight, juce::Justification::centred, 1, 0.0f);
        }
        return kbitsOf (canvas, 0, 0);
    }

    bool KisUsable (const void* data, size_t size) noexcept
    {
        return data != nullptr && size == kSize;
    }

    bool KisBitSet (const void* data, size_t size, int x, int y) noexcept
    {
        if (data == nullptr || x < 0 || y < 0 || x >= kWidth || y >= kHeight)
            return false;

        const auto index = (size_t) (y * kBytesPerRow + x / 8);
        if (index >= size)
            return false;
        return (static_cast<const juce::uint8*> (data)[index] & (0x80u >> (x % 8))) != 0;
    }
}
