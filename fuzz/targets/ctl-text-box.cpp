// The texts a control-logic text box shows for the value a device reports, and what it makes of
// a typed entry: any bytes must be shown without reading outside them, bytes shown as hex pairs
// must read back as the same bytes, and an accepted percentage must lie within 0 and 100.

#include "ui/controlviews/KCTLTextBoxConversions.h"

#include "foundation/KTextConversions.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectBox (bool condition)
{
    if (! condition)
        std::abort();
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    // At least one byte of value: the framework's copy of an empty block (into the var below)
    // hands memcpy a null pointer.
    if (inputSize < 4)
        return 0;
    const int valueType = input[0] % 7;
    const int hexConversion = input[1] % 4;
    bool hexMode = (input[2] & 1) != 0;
    const int maximumLength = (int) (input[2] >> 1) - 8;

    // Exactly the bytes given, so that the sanitizer sees any read past their end.
    juce::MemoryBlock bytes (input + 3, inputSize - 3);
    KCTLTextBoxConversions::KgetDisplayText (juce::var (bytes), valueType, hexConversion, hexMode);
    KCTLTextBoxConversions::KcanLeaveHexMode (juce::var (bytes), valueType);

    juce::MemoryBlock back;
    kexpectBox (KCTLTextBoxConversions::KparseHexBytes (KUtility::KconvertMemoryBlockToHexText (bytes), back));
    kexpectBox (back == bytes);

    // What the user types reaches the box as well-formed text.
    const auto* data = static_cast<const char*> (bytes.getData());
    if (! juce::CharPointer_UTF8::isValidString (data, (int) bytes.getSize()))
        return 0;
    const auto typed = juce::String::fromUTF8 (data, (int) bytes.getSize());
    const auto entry = KCTLTextBoxConversions::KconvertEntry (typed, valueType, hexConversion, hexMode, maximumLength);
    if (valueType == 3 && entry.kind == KCTLTextBoxConversions::KEntry::kNumber)
        kexpectBox (entry.number >= 0.0 && entry.number <= 100.0);
    // Text values are held by the text and address types.
    if (valueType == 0 || valueType == 5)
        KCTLTextBoxConversions::KgetDisplayText (juce::var (typed), valueType, hexConversion, hexMode);
    return 0;
}
