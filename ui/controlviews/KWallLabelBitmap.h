#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one-bit label picture of a wall-controller item: 24 rows of 128 pixels, row after row
    from the top, 16 bytes a row, the leftmost pixel in the most significant bit, a 1 bit dark.
    The stored bytes come from project files, so every reader takes a block of any length and
    never reads past its end. */
namespace KWallLabelBitmap
{
    constexpr int kWidth = 128;
    constexpr int kHeight = 24;
    constexpr int kBytesPerRow = kWidth / 8;
    constexpr size_t kSize = (size_t) (kBytesPerRow * kHeight); // 384

    /** Whether a pixel counts as dark: the largest of its colour components below half. */
    bool KisDark (juce::Colour colour) noexcept;

    /** The bitmap of a picture of at most 128 x 24 pixels, centred; an invalid picture gives a
        clear bitmap. A larger picture is cut to the bitmap (callers refuse it first). */
    juce::MemoryBlock KfromPicture (const juce::Image& picture);

    /** The label text drawn black on white, height 24, fitted to one line and centred, then
        turned into bits. What it looks like depends on the installed fonts. */
    juce::MemoryBlock KfromText (const juce::String& text);

    /** Whether a stored bitmap can be drawn: exactly 384 bytes. Another length (an edited
        project file) is drawn as blank and rebuilt from the label on its next change. */
    bool KisUsable (const void* data, size_t size) noexcept;

    /** The bit at (x, y); false outside the bitmap and for a block too short to hold it. */
    bool KisBitSet (const void* data, size_t size, int x, int y) noexcept;
}
