#pragma once

#include <juce_graphics/juce_graphics.h>

/** The format decoders behind KUtility::KdecodeOutsideImage (foundation/KOutsideImage.h),
    which alone calls them: each takes bytes of its format, never reads outside them, holds the
    picture to the side and pixel limits before it allocates the pixels, and answers an
    invalid image with the reason in why when the bytes hold no picture it can read. They log
    nothing. Any thread. */
namespace KOutsideImageDecoders
{
    struct KLimits
    {
        int maxSide = 0;
        juce::int64 maxPixels = 0;

        bool KallowsSize (juce::int64 width, juce::int64 height) const noexcept
        {
            return width > 0 && height > 0 && width <= maxSide && height <= maxSide && width * height <= maxPixels;
        }
    };

    /** Through the system's libpng, with an error handler that jumps back into this call. */
    juce::Image KdecodePNG (const juce::uint8* data, size_t size, const KLimits& limits, juce::String& why);

    /** Through the system's libjpeg, likewise; a progressive picture of more than
        kMaxJPEGScans scans is refused (each scan passes over every block again). */
    juce::Image KdecodeJPEG (const juce::uint8* data, size_t size, const KLimits& limits, juce::String& why);
    inline constexpr int kMaxJPEGScans = 100;

    /** The first frame of a GIF picture (GIF87a or GIF89a). */
    juce::Image KdecodeGIF (const juce::uint8* data, size_t size, const KLimits& limits, juce::String& why);
}
