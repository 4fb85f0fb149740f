// A font collection as the console reads the faces of a .ttc file: any bytes give faces (or
// none) without reading past them, every face found has a family, and moving a face first
// makes the collection open with that face's names.

#include "ui/widgets/KFontCollectionReader.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectFontCollection (bool condition)
{
    if (! condition)
        std::abort();
}

constexpr size_t kFacesMovedFirst = 8;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 65536)
        return 0;

    const juce::MemoryBlock data (input, inputSize);
    juce::MemoryInputStream in (data, false);
    const auto faces = KFontCollections::KreadFaces (in);

    for (size_t i = 0; i < faces.size() && i < kFacesMovedFirst; ++i)
    {
        const auto& face = faces[i];
        kexpectFontCollection (face.family.isNotEmpty());

        juce::MemoryBlock moved (data);
        kexpectFontCollection (KFontCollections::KmoveFaceFirst (moved, face.index));
        kexpectFontCollection (moved.getSize() == data.getSize());

        juce::MemoryInputStream movedIn (moved, false);
        const auto again = KFontCollections::KreadFaces (movedIn);
        kexpectFontCollection (! again.empty() && again.front().index == 0 && again.front().family == face.family
                               && again.front().style == face.style);
    }
    return 0;
}
