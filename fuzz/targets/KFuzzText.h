#pragma once

// The fuzzer's input as text, decoded as the console decodes the bytes of a file (a byte-order
// mark chooses the encoding). The framework's decoder reads the byte after a text that is
// only a UTF-8 byte-order mark, so the bytes are handed over with a zero after them, as the
// console's file reader does.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

inline juce::String kfuzzInputAsText (const std::uint8_t* input, std::size_t inputSize)
{
    juce::MemoryBlock bytes (inputSize + 1, true);
    if (inputSize > 0)
        bytes.copyFrom (input, 0, inputSize);
    return juce::String::createStringFromData (bytes.getData(), (int) inputSize);
}
