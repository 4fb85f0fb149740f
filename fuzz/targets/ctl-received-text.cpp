// The text that the control-logic network blocks report for the bytes a peer sent: any bytes
// must give a text without reading outside them, valid UTF-8 must read as such (up to a zero
// byte) and anything else must keep every byte as one character.

#include "ctl/KCTLValues.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectText (bool condition)
{
    if (! condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    // Exactly the bytes given, so that the sanitizer sees any read past their end.
    juce::MemoryBlock bytes (input, inputSize);
    const auto text = KCTLValue::KbytesAsText (bytes);

    const auto* data = static_cast<const char*> (bytes.getData());
    std::size_t untilZero = 0;
    while (untilZero < inputSize && input[untilZero] != 0)
        ++untilZero;

    if (inputSize > 0 && juce::CharPointer_UTF8::isValidString (data, (int) inputSize))
    {
        // At most one character per byte, and well-formed; plain ASCII comes back as it was
        // (longer forms of a character come back in its short form).
        const auto* back = text.toRawUTF8();
        const auto backSize = std::strlen (back);
        kexpectText (text.length() <= (int) untilZero);
        kexpectText (backSize == 0 || juce::CharPointer_UTF8::isValidString (back, (int) backSize));

        if (std::all_of (input, input + untilZero, [] (std::uint8_t b) { return b < 0x80; }))
            kexpectText (backSize == untilZero && std::equal (input, input + untilZero, reinterpret_cast<const std::uint8_t*> (back)));
        return 0;
    }

    // One character per byte; a zero byte gives none.
    int position = 0;
    for (std::size_t i = 0; i < inputSize; ++i)
    {
        if (input[i] == 0)
            continue;

        kexpectText (position < text.length() && text[position] == (juce::juce_wchar) input[i]);
        ++position;
    }
    kexpectText (position == text.length());
    return 0;
}
