#pragma once

#include <juce_graphics/juce_graphics.h>

namespace KTest
{
    /** Of every second pixel in both directions, how many differ from the top-left one (the
        background): more than a few means something was drawn on it. */
    inline int KcountPixelsUnlikeTheBackground (const juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        const auto background = pixels.getPixelColour (0, 0);
        int differing = 0;
        for (int y = 0; y < image.getHeight(); y += 2)
            for (int x = 0; x < image.getWidth(); x += 2)
                if (pixels.getPixelColour (x, y) != background)
                    ++differing;
        return differing;
    }
}
