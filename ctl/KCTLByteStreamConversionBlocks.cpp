/*
 * Converts byte streams to a logic value or a number, channel by channel. KstartChannels sizes the
 * remembered streams and loads the stored settings, and must run before a channel is processed.
 * KprocessChannel then fetches the input through KtakeBytesInput, which also updates the
 * remembered stream, computes the result and emits it. Its return value steers the pass: true goes
 * on, even when a channel had no byte stream, and false ends it. KsetConfiguration replaces a
 * setting while running, and the next processed channel uses it.
 */
#include "ctl/KCTLByteStreamConversionBlocks.h"

#include "ctl/KCTLValues.h"

#include <algorithm>
#include <cstring>

namespace
{
    constexpr juce::uint8 streamConversionParameter2 = 2;
    constexpr juce::uint8 streamConversionParameter3 = 3;

    /** The bytes a data type reads; 0 for an unknown type. */
    size_t streamConversionWidth (int dataType)
    {
        switch (dataType)
        {
            case 0: return 1;
            case 1: return 2;
            case 2: case 3: return 4;
            case 4: return 8;
            default: return 0;
        }
    }

    /** The number the leading bytes encode; 0 for an unknown type or fewer bytes than the
        type reads. */
    double streamConversionDecode (const juce::MemoryBlock& input, int dataType, bool swap)
    {
        const auto width = streamConversionWidth (dataType);
        // Guards the copy below against reading past the input; a single byte with type 2, which
        // needs four, ends here with 0.
        if (width == 0 || input.getSize() < width)
            return 0.0;

        // Eight bytes fit the widest type. Input beyond the width is ignored, so type 1 uses the
        // first 2 bytes of a 10-byte stream.
        juce::uint8 ordered[8] {};
        std::memcpy (ordered, input.getData(), width);
        // Reverses just the bytes in use; reversing all eight would move a narrow value out of the
        // low positions.
        if (swap)
            std::reverse (ordered, ordered + width);

        juce::uint64 bits = 0;
        // Shifting makes the result independent of the host's byte order. With type 1, bytes 34 12
        // (hex) give 0x1234 = 4660; swapped first, they give 0x3412 = 13330.
        for (size_t i = 0; i < width; ++i)
            bits |= (juce::uint64) ordered[i] << (8 * i);

        switch (dataType)
        {
            // The narrowing cast restores the sign: a byte FF is 255 in bits and becomes -1.
            case 0: return (double) (juce::int8) bits;
            case 1: return (double) (juce::int16) bits;
            case 2: return (double) (juce::int32) bits;
            case 3:
            {
                // Copies the bit pattern instead of converting the integer: bytes 00 00 80 3F form
                // 0x3F800000, which is 1.0.
                const auto singleBits = (juce::uint32) bits;
                float single = 0.0f;
                std::memcpy (&single, &singleBits, sizeof (single));
                return (double) single;
            }
            // Reached by type 4 alone, since unknown types have width 0 and returned earlier.
            default:
            {
                double value = 0.0;
                std::memcpy (&value, &bits, sizeof (value));
                return value;
            }
        }
    }

    /** The characters up to the first zero byte. Bytes above 127 cannot be part of a number;
        they stand as '?' so that the text stays plain ASCII. */
    juce::String streamConversionText (const juce::MemoryBlock& input)
    {
        std::string text;
        // Bytes 31 32 00 33 (hex) yield "12"; what follows the zero is dropped.
        for (size_t i = 0; i < input.getSize() && input[i] != 0; ++i)
        {
            // The block yields plain char, which may be signed; without the cast a byte such as E9
            // could be negative and pass the test below as ASCII.
            const auto byte = (juce::uint8) input[i];
            text += byte < 0x80 ? (char) byte : '?';
        }

        return juce::String (text.data(), text.size());
    }

    double streamConversionReadNumber (const juce::MemoryBlock& input, int dataType)
    {
        const auto text = streamConversionText (input);

        switch (dataType)
        {
            // The three integer types share one parse with no narrowing, so the text "300" gives
            // 300 even for type 0.
            case 0: case 1: case 2: return (double) KCTLValue::KparseInteger (text);
            case 3: return (double) KCTLValue::KtoSinglePrecision (KCTLValue::KparseNumber (text));
            case 4: return KCTLValue::KparseNumber (text);
            default: return 0.0;
        }
    }
}

//==============================================================================
KCTLByteStreamConverterComponent::KCTLByteStreamConverterComponent() = default;
KCTLByteStreamConverterComponent::~KCTLByteStreamConverterComponent() = default;

void KCTLByteStreamConverterComponent::KstartChannels (int count)
{
    rememberedInputs.assign ((size_t) count, {});
}

void KCTLByteStreamConverterComponent::KreleaseChannels()
{
    rememberedInputs.clear();
}

void KCTLByteStreamConverterComponent::KsetRememberedInput (int channel, const juce::String& text)
{
    // The index is not checked: channel must be below the count last given to KstartChannels, and
    // the vector is empty after a release.
    rememberedInputs[(size_t) channel] = KCTLValue::KparseBytes (text);
}

bool KCTLByteStreamConverterComponent::KtakeBytesInput (const KPass& pass, int channel, juce::MemoryBlock& bytes)
{
    // Leaves before the remembered stream is touched, so a pass without a byte stream does not
    // count as a change.
    if (! KCTLValue::KtoBytes (KreadInput (pass, channel), bytes))
        return false;

    KtakeChangedBytes (pass, rememberedInputs[(size_t) channel], bytes, KgetInputPath (channel));
    return true;
}

//==============================================================================
KCTLBTOL___CComponent::KCTLBTOL___CComponent() = default;

KCTLBTOL___CComponent::~KCTLBTOL___CComponent()
{
    KCTLBTOL___CComponent::KreleaseChannels();
}

void KCTLBTOL___CComponent::KstartChannels (int count)
{
    KCTLByteStreamConverterComponent::KstartChannels (count);

    // Relies on the base call above having sized the vector.
    for (int c = 0; c < count; ++c)
        rememberedInputs[(size_t) c] = KgetStoredBytes (KCTLValue::kReportModuleType, (juce::uint8) c, 0);

    constantBytes = KgetStoredBytes (kConfigModuleType, KCTLValue::kModuleChannel, streamConversionParameter2);
}

void KCTLBTOL___CComponent::KreleaseChannels()
{
    KCTLByteStreamConverterComponent::KreleaseChannels();
    constantBytes.reset();
}

bool KCTLBTOL___CComponent::KprocessChannel (const KPass& pass, int channel)
{
    juce::MemoryBlock input;
    if (! KtakeBytesInput (pass, channel, input))
        return true;

    const bool output = KUtility::KsameBytes (input, constantBytes);
    Kemit (pass, channel, output, KgetOutputPath (channel), KCTLValue::KlogicText (output));
    return true;
}

bool KCTLBTOL___CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    if (parameter != streamConversionParameter2)
        return false;

    // Emits nothing itself; the comparison with the new constant happens when a channel is next
    // processed.
    constantBytes = KCTLValue::KparseBytes (text);
    return true;
}

//==============================================================================
KCTLBTON___CComponent::KCTLBTON___CComponent() = default;
KCTLBTON___CComponent::~KCTLBTON___CComponent() = default;

void KCTLBTON___CComponent::KstartChannels (int count)
{
    KCTLByteStreamConverterComponent::KstartChannels (count);
    // Any stored integer other than 1, such as 2, means no swap.
    swap = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, streamConversionParameter2) == 1;
    dataType = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, streamConversionParameter3);
}

bool KCTLBTON___CComponent::KprocessChannel (const KPass& pass, int channel)
{
    juce::MemoryBlock input;
    if (! KtakeBytesInput (pass, channel, input))
        return true;

    // Tested after KtakeBytesInput, so the empty stream has already been through the change test.
    // Returning false keeps later channels from running in this pass, unlike a too short input,
    // which emits 0 and goes on.
    if (input.isEmpty())
        return false;

    const double output = streamConversionDecode (input, dataType, swap);
    Kemit (pass, channel, output, KgetOutputPath (channel), KCTLValue::KnumberText (output));
    return true;
}

bool KCTLBTON___CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    if (parameter == streamConversionParameter2)
        swap = KCTLValue::KparseLogic (text);
    else if (parameter == streamConversionParameter3)
        dataType = KCTLValue::KparseInteger (text);
    else
        return false;

    return true;
}

//==============================================================================
KCTLBSTON__CComponent::KCTLBSTON__CComponent() = default;
KCTLBSTON__CComponent::~KCTLBSTON__CComponent() = default;

void KCTLBSTON__CComponent::KstartChannels (int count)
{
    KCTLByteStreamConverterComponent::KstartChannels (count);
    // The data type is parameter 2 here, whereas KCTLBTON___CComponent keeps swap there and its
    // type in 3.
    dataType = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, streamConversionParameter2);
}

bool KCTLBSTON__CComponent::KprocessChannel (const KPass& pass, int channel)
{
    juce::MemoryBlock input;
    if (! KtakeBytesInput (pass, channel, input))
        return true;

    // Empty input is not singled out: it spells no number, so 0 is emitted and the pass continues.
    const double output = streamConversionReadNumber (input, dataType);
    Kemit (pass, channel, output, KgetOutputPath (channel), KCTLValue::KnumberText (output));
    return true;
}

bool KCTLBSTON__CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    if (parameter != streamConversionParameter2)
        return false;

    dataType = KCTLValue::KparseInteger (text);
    return true;
}
