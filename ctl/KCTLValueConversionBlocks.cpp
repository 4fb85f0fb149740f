/*
 * Turns a channel's logic or numeric input into a number, a byte stream, a truth value or number
 * text. Two base classes remember the last input of each channel; their KtakeInput reads the
 * input, reports it on a change and returns it to the derived block's KprocessChannel, which works
 * out the output and emits it. KstartChannels sizes the remembered list and loads the settings, so
 * it must run before an input is set or a channel processed. KsetConfiguration can replace a
 * setting later. Where a block has a KbeginPass, it prepares values that KprocessChannel uses and
 * must run first.
 */
#include "ctl/KCTLValueConversionBlocks.h"

#include "ctl/KCTLValues.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
    // These numbers address a setting both where KstartChannels reads the stored value and where
    // KsetConfiguration takes a new text, so the two must agree. What a number stands for differs
    // from block to block.
    constexpr juce::uint8 conversionParameter2 = 2;
    constexpr juce::uint8 conversionParameter3 = 3;
    constexpr juce::uint8 conversionParameter4 = 4;

    // The definition's ranges of the number text's settings.
    constexpr int conversionMostDecimals = 10;
    constexpr int conversionMostWidth = 20;

    /** Fixed-point text with the given decimals, the sign of a negative value kept also where
        only zeros show ("-0.00"); the C library rounds the exact binary value to nearest. */
    std::string conversionFixedText (double value, int decimals)
    {
        // The first call only measures. The length depends on the value as well as on the
        // decimals: the largest double has 309 digits before the point.
        const int length = std::snprintf (nullptr, 0, "%.*f", decimals, value);
        if (length <= 0)
            return {};

        // The extra byte holds the terminating zero that snprintf writes; the resize below drops
        // it again, so the size counts only the characters. With two decimals 1.005 gives "1.00",
        // because its binary value lies just below 1.005.
        std::string text ((size_t) length + 1, '\0');
        std::snprintf (text.data(), text.size(), "%.*f", decimals, value);
        text.resize ((size_t) length);
        return text;
    }

    /** The encoding of a number by data type, least significant byte first; reversed with
        swap. An unknown data type gives no bytes. */
    juce::MemoryBlock conversionEncode (double value, int dataType, bool swap)
    {
        juce::uint64 bits = 0;
        size_t width = 0;

        switch (dataType)
        {
            // Truncation comes first, then the mask keeps the low bits: 300 is 0x12c and gives the
            // byte 2c, -1 gives ff. A value outside 32 bits becomes -2147483648, whose low 8 and
            // low 16 bits are all zero.
            case 0: bits = (juce::uint32) KCTLValue::KtoInteger (value) & 0xffu;    width = 1; break;
            case 1: bits = (juce::uint32) KCTLValue::KtoInteger (value) & 0xffffu;  width = 2; break;
            case 2: bits = (juce::uint32) KCTLValue::KtoInteger (value);            width = 4; break;
            case 3:
            {
                const float single = KCTLValue::KtoSinglePrecision (value);
                juce::uint32 singleBits = 0;
                // Copies the bit pattern instead of converting the number: 1.0 has the bits
                // 3f800000 and ends up as the bytes 00 00 80 3f, or 3f 80 00 00 with swap.
                std::memcpy (&singleBits, &single, sizeof (singleBits));
                bits = singleBits;
                width = 4;
                break;
            }
            case 4: std::memcpy (&bits, &value, sizeof (bits)); width = 8; break;
            default: return {};
        }

        juce::MemoryBlock bytes (width);
        auto* data = static_cast<juce::uint8*> (bytes.getData());
        // Shifting takes the bytes by their weight, so the order is the same whatever the byte
        // order of the host.
        for (size_t i = 0; i < width; ++i)
            data[i] = (juce::uint8) (bits >> (8 * i));

        if (swap)
            std::reverse (data, data + width);

        return bytes;
    }
}

//==============================================================================
KCTLLogicConverterComponent::KCTLLogicConverterComponent() = default;
KCTLLogicConverterComponent::~KCTLLogicConverterComponent() = default;

void KCTLLogicConverterComponent::KstartChannels (int count)
{
    // With false as the start, a first input of true counts as a change and is reported, a first
    // input of false is not.
    rememberedInputs.assign ((size_t) count, false);
}

void KCTLLogicConverterComponent::KreleaseChannels()
{
    rememberedInputs.clear();
}

void KCTLLogicConverterComponent::KsetRememberedInput (int channel, const juce::String& text)
{
    // Sets the value without a report; the next pass reports only if the input differs from it.
    // The index is not checked, so the channel must lie below the count given to KstartChannels.
    rememberedInputs[(size_t) channel] = KCTLValue::KparseLogic (text);
}

// Returns the value whether or not it changed, so a block can work out its output in every pass
// while the report stays limited to changes.
bool KCTLLogicConverterComponent::KtakeInput (const KPass& pass, int channel)
{
    const bool value = KCTLValue::KtoLogic (KreadInput (pass, channel));
    if (value != rememberedInputs[(size_t) channel])
    {
        rememberedInputs[(size_t) channel] = value;
        KreportText (pass, KgetInputPath (channel), KCTLValue::KlogicText (value));
    }

    return value;
}

//==============================================================================
KCTLNumberConverterComponent::KCTLNumberConverterComponent() = default;
KCTLNumberConverterComponent::~KCTLNumberConverterComponent() = default;

void KCTLNumberConverterComponent::KstartChannels (int count)
{
    rememberedInputs.assign ((size_t) count, 0.0);
}

void KCTLNumberConverterComponent::KreleaseChannels()
{
    rememberedInputs.clear();
}

void KCTLNumberConverterComponent::KsetRememberedInput (int channel, const juce::String& text)
{
    rememberedInputs[(size_t) channel] = KCTLValue::KparseNumber (text);
}

double KCTLNumberConverterComponent::KtakeInput (const KPass& pass, int channel)
{
    const double value = KCTLValue::KtoNumber (KreadInput (pass, channel));
    auto& remembered = rememberedInputs[(size_t) channel];
    // The negated equality makes a NaN count as a change each time, where a plain comparison for
    // "less" or "greater" would miss it. -0.0 equals 0.0 and is no change.
    if (! (value == remembered))
    {
        remembered = value;
        KreportText (pass, KgetInputPath (channel), KinputText (value));
    }

    return value;
}

juce::String KCTLNumberConverterComponent::KinputText (double value) const
{
    return KCTLValue::KnumberText (value);
}

//==============================================================================
KCTLLTON___CComponent::KCTLLTON___CComponent() = default;
KCTLLTON___CComponent::~KCTLLTON___CComponent() = default;

void KCTLLTON___CComponent::KstartChannels (int count)
{
    // The base call gives the list its size and has to come first, as the loop writes into
    // existing elements. A channel stored as true whose first input is true then causes no report.
    KCTLLogicConverterComponent::KstartChannels (count);
    for (int c = 0; c < count; ++c)
        rememberedInputs[(size_t) c] = KgetStoredLogic (KCTLValue::kReportModuleType, (juce::uint8) c, 0);

    onValue = KgetStoredNumber (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter2);
    offValue = KgetStoredNumber (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter3);
}

bool KCTLLTON___CComponent::KprocessChannel (const KPass& pass, int channel)
{
    // KtakeInput also remembers and reports the input, so it has to run even if both settings hold
    // the same number.
    const double output = KtakeInput (pass, channel) ? onValue : offValue;
    Kemit (pass, channel, output, KgetOutputPath (channel), KCTLValue::KnumberText (output));
    return true;
}

bool KCTLLTON___CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    if (parameter == conversionParameter2)
        onValue = KCTLValue::KparseNumber (text);
    else if (parameter == conversionParameter3)
        offValue = KCTLValue::KparseNumber (text);
    else
        return false;

    return true;
}

//==============================================================================
KCTLLTOB___CComponent::KCTLLTOB___CComponent() = default;

// A virtual call made while the object is being destroyed does not reach a further derived class;
// the qualified name makes that explicit.
KCTLLTOB___CComponent::~KCTLLTOB___CComponent()
{
    KCTLLTOB___CComponent::KreleaseChannels();
}

void KCTLLTOB___CComponent::KstartChannels (int count)
{
    KCTLLogicConverterComponent::KstartChannels (count);
    onBytes = KgetStoredBytes (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter2);
    offBytes = KgetStoredBytes (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter3);
}

void KCTLLTOB___CComponent::KreleaseChannels()
{
    // The base frees only the remembered inputs; the two byte blocks belong to this class and are
    // emptied here.
    KCTLLogicConverterComponent::KreleaseChannels();
    onBytes.reset();
    offBytes.reset();
}

bool KCTLLTOB___CComponent::KprocessChannel (const KPass& pass, int channel)
{
    KemitBytes (pass, channel, KtakeInput (pass, channel) ? onBytes : offBytes, KgetOutputPath (channel));
    return true;
}

bool KCTLLTOB___CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    if (parameter == conversionParameter2)
        onBytes = KCTLValue::KparseBytes (text);
    else if (parameter == conversionParameter3)
        offBytes = KCTLValue::KparseBytes (text);
    else
        return false;

    return true;
}

//==============================================================================
KCTLNTOL___CComponent::KCTLNTOL___CComponent() = default;
KCTLNTOL___CComponent::~KCTLNTOL___CComponent() = default;

void KCTLNTOL___CComponent::KstartChannels (int count)
{
    KCTLNumberConverterComponent::KstartChannels (count);
    comparison = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter2);
    constant = KgetStoredNumber (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter3);
}

void KCTLNTOL___CComponent::KbeginPass()
{
    // Scaled once per pass, so the channels are compared with one and the same number. A constant
    // set by KsetConfiguration takes effect with the next KbeginPass, a new operator already with
    // the next channel processed.
    constantThousandths = KCTLValue::KtoScaledInteger (constant);
}

juce::String KCTLNTOL___CComponent::KinputText (double value) const
{
    // This text rounds while the comparison truncates: 1.9996 is reported as "2.000" but compared
    // as 1999 thousandths.
    return conversionFixedText (value, 3);
}

bool KCTLNTOL___CComponent::KprocessChannel (const KPass& pass, int channel)
{
    // Both sides are whole thousandths, so equality is exact: with the constant 1, an input of
    // 1.0004 gives 1000 on both sides and 1.001 gives 1001 against 1000.
    const auto y = KCTLValue::KtoScaledInteger (KtakeInput (pass, channel));
    const auto k = constantThousandths;
    bool output = false;

    switch (comparison)
    {
        case 0: output = y == k; break;
        case 1: output = y != k; break;
        case 2: output = y > k; break;
        case 3: output = y >= k; break;
        case 4: output = y < k; break;
        case 5: output = y <= k; break;
        default: break;
    }

    Kemit (pass, channel, output, KgetOutputPath (channel), KCTLValue::KlogicText (output));
    return true;
}

bool KCTLNTOL___CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    if (parameter == conversionParameter2)
        comparison = KCTLValue::KparseInteger (text);
    else if (parameter == conversionParameter3)
        constant = KCTLValue::KparseNumber (text);
    else
        return false;

    return true;
}

//==============================================================================
KCTLNTOB___CComponent::KCTLNTOB___CComponent() = default;
KCTLNTOB___CComponent::~KCTLNTOB___CComponent() = default;

void KCTLNTOB___CComponent::KstartChannels (int count)
{
    KCTLNumberConverterComponent::KstartChannels (count);
    dataType = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter2);
    swap = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter3) == 1;
}

bool KCTLNTOB___CComponent::KprocessChannel (const KPass& pass, int channel)
{
    // An unknown data type still takes and reports the input, then emits an empty block.
    KemitBytes (pass, channel, conversionEncode (KtakeInput (pass, channel), dataType, swap), KgetOutputPath (channel));
    return true;
}

bool KCTLNTOB___CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    // The data type is kept unchecked, as conversionEncode handles unknown ones. Swap is on only
    // for the exact text "1"; " 1" turns it off.
    if (parameter == conversionParameter2)
        dataType = KCTLValue::KparseInteger (text);
    else if (parameter == conversionParameter3)
        swap = KCTLValue::KparseLogic (text);
    else
        return false;

    return true;
}

//==============================================================================
KCTLNTOBS__CComponent::KCTLNTOBS__CComponent() = default;
KCTLNTOBS__CComponent::~KCTLNTOBS__CComponent() = default;

void KCTLNTOBS__CComponent::KstartChannels (int count)
{
    KCTLNumberConverterComponent::KstartChannels (count);
    decimals = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter2);
    width = KgetStoredInteger (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter3);
    leftJustify = KgetStoredLogic (kConfigModuleType, KCTLValue::kModuleChannel, conversionParameter4);
}

void KCTLNTOBS__CComponent::KbeginPass()
{
    // The settings come from parameter texts without a range check; a width as set could ask
    // for a text of gigabytes.
    passDecimals = juce::jlimit (0, conversionMostDecimals, decimals);
    // A width of 50 acts as 20 and one of -1 as 0, while the members keep the numbers as set.
    passWidth = juce::jlimit (0, conversionMostWidth, width);
}

bool KCTLNTOBS__CComponent::KprocessChannel (const KPass& pass, int channel)
{
    auto text = conversionFixedText (KtakeInput (pass, channel), passDecimals);
    // Text that already fills the width is left whole, never cut. With one decimal and a width of
    // 6, 2.5 becomes three spaces and "2.5". The test also keeps the unsigned subtraction below
    // from wrapping.
    if ((int) text.size() < passWidth)
    {
        const std::string padding ((size_t) passWidth - text.size(), ' ');
        text = leftJustify ? text + padding : padding + text;
    }

    KemitBytes (pass, channel, juce::MemoryBlock (text.data(), text.size()), KgetOutputPath (channel));
    return true;
}

bool KCTLNTOBS__CComponent::KsetConfiguration (juce::uint8 parameter, const juce::String& text)
{
    // All three settings are read as leading integers, so " 01" also turns left justify on.
    if (parameter == conversionParameter2)
        decimals = KCTLValue::KparseInteger (text);
    else if (parameter == conversionParameter3)
        width = KCTLValue::KparseInteger (text);
    else if (parameter == conversionParameter4)
        leftJustify = KCTLValue::KparseInteger (text) == 1;
    else
        return false;

    return true;
}
