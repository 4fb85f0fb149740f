#pragma once

// The fuzzer's input as text, decoded as the console decodes the bytes of a file
// (KUtility::KdecodeOutsideText: a byte-order mark chooses the encoding, a byte that is not
// well-formed becomes U+FFFD).

#include "foundation/KOutsideXml.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

inline juce::String kfuzzInputAsText (const std::uint8_t* input, std::size_t inputSize)
{
    return KUtility::KdecodeOutsideText (input, inputSize);
}
