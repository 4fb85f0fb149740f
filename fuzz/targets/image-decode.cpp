// The one reader of pictures from outside (files, projects, presets, devices): any bytes must
// give a picture within the side and pixel limits or an invalid image, without reading past
// the bytes, jumping into a finished frame or allocating beyond the limits, whatever the
// format their first bytes claim.

#include "foundation/KOutsideImage.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectPicture (bool condition)
{
    if (! condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 262144)
        return 0;

    const auto picture = KUtility::KdecodeOutsideImage (input, inputSize);
    if (! picture.isValid())
        return 0;

    const auto width = picture.getWidth(), height = picture.getHeight();
    kexpectPicture (width > 0 && height > 0);
    kexpectPicture (width <= KUtility::kMaxOutsideImageSide && height <= KUtility::kMaxOutsideImageSide);
    kexpectPicture ((std::int64_t) width * height <= KUtility::kMaxOutsideImagePixels);
    kexpectPicture (picture.getFormat() == juce::Image::RGB || picture.getFormat() == juce::Image::ARGB);

    // Every pixel is there to be read.
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    std::uint32_t sum = 0;
    for (int y = 0; y < height; y += juce::jmax (1, height / 16))
        for (int x = 0; x < width; x += juce::jmax (1, width / 16))
            sum += pixels.getPixelColour (x, y).getARGB();
    (void) sum;
    return 0;
}
