/*
 * Describes parameters whose values are raw integers, shown as numbers divided by ten to the power
 * of precision. Loading reads the range, step and texts, builds the list of choices and settles
 * the displayed decimals; the other methods use these to convert, round, limit, snap and print
 * values. The derived kinds that load more attributes run their base load first and test the
 * element instead of the result, since a parameter may have ID 0.
 */
#include "definitions/KParameterDefinition.h"

#include "definitions/KDefinitionXmlNames.h"
#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace
{
    // As a step argument this means that the caller asks for none; see KgetEffectiveStep.
    constexpr int kNoCallerStep = INT_MAX;
    // The limit on the span divided by the step: 0 to 19 in steps of 1 gives a choice of 20
    // values, 0 to 20 gives none.
    constexpr int kMaxChoiceSpan = 20;

    double powerOfTen (int exponent)
    {
        return std::pow (10.0, (double) exponent);
    }

    // 10^exponent for exponents up to 18; callers keep below that.
    juce::int64 integerPowerOfTen (int exponent)
    {
        // 10^18 still fits 64 signed bits, 10^19 does not.
        juce::int64 value = 1;
        for (int i = 0; i < exponent; ++i)
            value *= 10;
        return value;
    }

    // The position in the list is the policy number, so the order of the names must match the
    // K_DUPLICATE_ constants that KhasInstanceAt switches on. The loop starts at 1, and "NONE", an
    // absent attribute and an unknown text all end at the last line.
    int duplicatePolicyOf (const juce::String& text)
    {
        const char* const names[] = { "NONE", "MODULE", "CHANNEL", "AUX", "AUX_CHNL0", "CHANNEL_AUX" };
        for (int policy = 1; policy < (int) std::size (names); ++policy)
            if (text == names[policy])
                return policy;
        return K_DUPLICATE_NONE;
    }

    int miniControlTypeOf (const juce::String& text)
    {
        if (text == "MINI_CONTROL_DIAL")        return K_MINI_CONTROL_DIAL;
        if (text == "MINI_CONTROL_BUTTON")      return K_MINI_CONTROL_BUTTON;
        if (text == "MINI_CONTROL_DIAL_BUTTON") return K_MINI_CONTROL_DIAL_BUTTON;
        return K_MINI_CONTROL_NONE;
    }
}

KParameterDefinition::KParameterDefinition()
{
    // Must be set before loading, or the base would refuse a parameter with ID 0.
    KsetZeroIDAccepted (true);
    KUtility::KconvertTextToVar (defaultValue, valueType, {});
}

KParameterDefinition::~KParameterDefinition() = default;

int KParameterDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int id = Base::KloadXML (element);
    // The base returns 0 both for a null element and for a valid ID of 0, so the element itself is
    // tested.
    if (element == nullptr)
        return 0;

    valueType = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeValueType, 0);
    // Needs valueType from the line before, which selects the type the text is converted to.
    KUtility::KconvertTextToVar (defaultValue, valueType, KDefinitionXml::KgetTextAttribute (*element, kAttributeDefault));
    rawMaximum = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeRawMaximum, 1);
    rawMinimum = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeRawMinimum, 0);
    rawStep = KDefinitionXml::KgetIntegerAttribute (*element, kAttributeRawStep, 1);
    unit = KDefinitionXml::KgetTextAttribute (*element, kAttributeUnit);
    precision = KDefinitionXml::KgetUInt16Attribute (*element, kAttributePrecision);
    noRead = KDefinitionXml::KgetFlagAttribute (*element, kAttributeNoRead);
    hasMapStrings = KDefinitionXml::KgetFlagAttribute (*element, kAttributeMapStrings);
    // Only the low byte is kept: 257 becomes 1.
    moduleType = (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (*element, kAttributeModuleType, 0) & 0xff);
    nonCurrentValue = KDefinitionXml::KgetFlagAttribute (*element, kAttributeNonCurrentValue);
    noPreset = KDefinitionXml::KgetFlagAttribute (*element, kAttributeNoPreset);

    if (! hasMapStrings)
    {
        // A short unscaled range is offered as a choice of its values. A step of 0 or below
        // would never reach D_MAX, so it offers no choice.
        const auto span = (juce::int64) rawMaximum - rawMinimum;
        // The step is tested before it divides, so a step of 0 never reaches the division.
        if (rawStep > 0 && rawMinimum >= 0 && precision == 0 && span / rawStep < kMaxChoiceSpan && rawMinimum <= rawMaximum)
        {
            // Counted in 64 bits, so that the last addition can pass a D_MAX near the top of the
            // int range and end the loop.
            for (auto v = (juce::int64) rawMinimum; v <= rawMaximum; v += rawStep)
            {
                choiceTexts.add (juce::String (v));
                // One above the value, so that value 0 gets ID 1; JUCE combo boxes reserve 0 for
                // no selection.
                choiceItemIDs.add ((int) v + 1);
            }
        }
    }
    else
    {
        for (int i = 0; i <= kMaxMappedValue; ++i)
        {
            const auto text = element->getStringAttribute (kAttributeMapStringPrefix + juce::String (i));
            if (text.isNotEmpty())
                mappedTexts.emplace (i, text); // keeps an entry already there

            // An index inside the range becomes a choice even when its text is empty, which keeps
            // texts and IDs in step. A range of 1 to 3 with texts for 1 and 3 only gives the IDs
            // 2, 3 and 4, the middle one with an empty text.
            if (rawMinimum <= i && i <= rawMaximum)
            {
                choiceTexts.add (text);
                choiceItemIDs.add (i + 1);
            }
        }
    }

    duplicatePolicy = duplicatePolicyOf (element->getStringAttribute (kAttributeDuplicatePolicy));
    KsetDisplayFormat (precision, rawStep);
    return id;
}

void KParameterDefinition::KsetDisplayFormat (int precisionDigits, int step)
{
    // The first format stays. A call made before loading therefore wins over the one at the end of
    // KloadXML.
    if (displayFormat.isNotEmpty())
        return;

    // The decimals the step uses: the smallest k with 10^k above the step counts the step's
    // digits below the decimal point. 10^10 exceeds every step, so k stays below 11.
    int decimals = 0;
    // With precision 2, a step of 1 stops at k = 1 and gives 2 decimals, a step of 10 stops at k =
    // 2 and gives 1, and a step of 100 finds no such k and leaves 0. The inner jmin matters for k
    // = 0, reached with a step of 0 or below, where the formula would give one decimal more than
    // the precision.
    for (int k = 0; k <= juce::jmin (precisionDigits, 10); ++k)
    {
        if (integerPowerOfTen (k) > step)
        {
            decimals = juce::jmin (precisionDigits - k + 1, precisionDigits);
            break;
        }
    }

    switch (decimals)
    {
        case 1:  displayDecimals = 1; displayFormat = "%.1f"; break;
        case 2:  displayDecimals = 2; displayFormat = "%.2f"; break;
        case 3:  displayDecimals = 3; displayFormat = "%.3f"; break;
        default: displayDecimals = 0; displayFormat = "%.0f"; break;
    }
}

// With precision 2, a raw 125 is 1.25.
double KParameterDefinition::KgetScaledValue (int raw) const
{
    return raw / powerOfTen (precision);
}

double KParameterDefinition::KroundToDisplayPrecision (int raw) const
{
    const int shift = (int) precision - displayDecimals;

    // Fewer digits below the point than shown: nothing to round.
    if (shift <= 0)
        return KgetScaledValue (raw);

    // More than ten digits to drop leave less than a half of any 32-bit value.
    if (shift > 10)
        return 0.0;

    // In integers, so that a decimal tie is a tie and rounds away from zero.
    const auto divisor = integerPowerOfTen (shift);
    // With precision 2 and one decimal shown, 125 is split into 12 and 5; twice 5 reaches the
    // divisor 10, so the quotient becomes 13 and the result 1.3. Division truncates toward zero
    // and the remainder takes the sign of raw, so -125 gives -1.3 in the same way.
    auto quotient = (juce::int64) raw / divisor;
    const auto remainder = (juce::int64) raw % divisor;
    if (2 * std::llabs (remainder) >= divisor)
        quotient += raw < 0 ? -1 : 1;

    return (double) quotient / powerOfTen (displayDecimals);
}

int KParameterDefinition::KgetRawValue (double value) const
{
    // Ties go upward, not away from zero as in KroundToDisplayPrecision: with precision 1, 1.25
    // becomes 13 and -1.25 becomes -12.
    const double raw = std::floor (value * powerOfTen (precision) + 0.5);
    // Converting NaN or a number outside the int range to int is undefined, hence this test and
    // the limits below.
    if (std::isnan (raw))
        return 0;

    return (int) juce::jlimit ((double) INT_MIN, (double) INT_MAX, raw);
}

int KParameterDefinition::KgetScaleFactor() const
{
    juce::int64 factor = 1;
    for (int i = 0; i < (int) precision; ++i)
    {
        factor *= 10;
        // Leaving here also keeps the 64-bit product from overflowing at high precisions.
        // Precision 9 still gives 1000000000; from 10 on the result is INT_MAX.
        if (factor > INT_MAX)
            return INT_MAX;
    }
    return (int) factor;
}

double KParameterDefinition::KgetScaledMinimum() const
{
    return KgetScaledValue (rawMinimum);
}

double KParameterDefinition::KgetScaledMaximum() const
{
    return KgetScaledValue (rawMaximum);
}

// A caller's bound can only narrow the range: with a minimum of 0, a bound of -10 gives 0 and a
// bound of 5 gives 5. The maximum works the same way from the other side.
int KParameterDefinition::KgetEffectiveMinimum (int bound) const noexcept
{
    return juce::jmax (rawMinimum, bound);
}

int KParameterDefinition::KgetEffectiveMaximum (int bound) const noexcept
{
    return juce::jmin (rawMaximum, bound);
}

// A caller's step counts only when it is coarser than the parameter's own. With rawStep 2, a step
// of 5 gives 5, while 1 and INT_MAX give 2.
int KParameterDefinition::KgetEffectiveStep (int step) const noexcept
{
    return (step < kNoCallerStep && step > rawStep) ? step : rawStep;
}

// Snaps down to a grid that starts at the effective minimum, not at 0. With a minimum of 3 and a
// step of 5, the value 10 lies 7 above the minimum, the remainder is 2, and the result is 8.
int KParameterDefinition::KsnapToStep (int value, int upperBound, int lowerBound, int step) const
{
    const int high = KgetEffectiveMaximum (upperBound);
    const int low = KgetEffectiveMinimum (lowerBound);
    // Values at or beyond a limit come back unchanged and are not clamped. This also keeps the
    // maximum reachable when it does not lie on the grid.
    if (value <= low || value >= high)
        return value;

    // The documents never give a step of 0 or below; such a step leaves the value alone.
    const int effectiveStep = KgetEffectiveStep (step);
    if (effectiveStep <= 0)
        return value;

    // In 64 bits, because the distance between two ints can exceed an int.
    const auto offset = (juce::int64) value - low;
    return (int) ((juce::int64) value - offset % effectiveStep);
}

juce::String KParameterDefinition::kformat (double value) const
{
    // The display decimals stand for the format text; the text itself is never used as a
    // format, so no document text reaches printf.
    char buffer[64] = {};
    std::snprintf (buffer, sizeof (buffer), "%.*f", displayDecimals, value);
    return juce::String (buffer);
}

// A raw value with no text of its own, or outside the mapped indices, is shown as a scaled number.
juce::String KParameterDefinition::KgetMapString (int raw) const
{
    if (hasMapStrings && raw >= 0 && raw <= kMaxMappedValue)
    {
        const auto found = mappedTexts.find (raw);
        if (found != mappedTexts.end())
            return found->second;
    }

    return kformat (KgetScaledValue (raw));
}

juce::String KParameterDefinition::KgetMinimumText() const
{
    return KgetMapString (rawMinimum);
}

juce::String KParameterDefinition::KgetMaximumText() const
{
    return KgetMapString (rawMaximum);
}

// Gives the number even for a parameter with mapped texts, unlike KgetMinimumText.
juce::String KParameterDefinition::KgetBoundedMinimumText (int bound) const
{
    return kformat (KgetScaledValue (KgetEffectiveMinimum (bound)));
}

juce::String KParameterDefinition::KgetBoundedMaximumText (int bound) const
{
    return kformat (KgetScaledValue (KgetEffectiveMaximum (bound)));
}

// Writes members of a JavaScript object, each line ending in a comma, so the caller must supply
// the surrounding braces. A positive count takes the labels from texts, as many as both allow;
// otherwise there is one label for each raw value, and item 0 stands for the minimum.
bool KParameterDefinition::KgenerateWebParameterText (juce::OutputStream& stream, int count, const juce::StringArray& texts) const
{
    if (! KUtility::KwriteStringToStream (stream, "max:" + juce::String (rawMaximum) + ", " + "min:" + juce::String (rawMinimum)
                                                      + ", " + "step:" + juce::String (rawStep) + ",\n"))
        return false;

    if (! hasMapStrings)
        return true;

    // The texts stand inside JavaScript strings of the page's script: a quote or a backslash
    // in a text must not end its string early.
    const auto item = [] (const juce::String& text) { return "\"" + KUtility::KescapeJavaScriptText (text) + "\""; };

    juce::StringArray items;
    if (count > 0)
    {
        for (int i = 0; i < juce::jmin (count, texts.size()); ++i)
            items.add (item (texts[i]));
    }
    else
    {
        // The 64-bit counter lets the loop end even when the maximum is INT_MAX.
        for (auto raw = (juce::int64) rawMinimum; raw <= rawMaximum; ++raw)
            items.add (item (KgetMapString ((int) raw)));
    }

    return KUtility::KwriteStringToStream (stream, "mapStr:true, str:[" + items.joinIntoString (", ") + "],\n");
}

KDSPParameterDefinition::KDSPParameterDefinition() = default;
KDSPParameterDefinition::~KDSPParameterDefinition() = default;

int KDSPParameterDefinition::KloadXML (const juce::XmlElement* element)
{
    using namespace KDefinitionXmlNames;

    const int id = Base::KloadXML (element);
    // A result of 0 may be a valid ID here too, so only a null element ends the load.
    if (element == nullptr)
        return 0;

    micPreParameter = KDefinitionXml::KgetFlagAttribute (*element, kAttributeMicPreParameter);
    hwLogicOutParameter = KDefinitionXml::KgetFlagAttribute (*element, kAttributeHWLogicOutParameter);
    usbControlParameter = KDefinitionXml::KgetFlagAttribute (*element, kAttributeUSBControlParameter);
    limitParameter = KDefinitionXml::KgetFlagAttribute (*element, kAttributeLimit);
    miniControlType = miniControlTypeOf (element->getStringAttribute (kAttributeMiniControlType));
    thirdPartyType = (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (*element, kAttributeThirdType, 0) & 0xff);
    thirdPartyStringType = (juce::uint8) (KDefinitionXml::KgetIntegerAttribute (*element, kAttributeThirdStringType, 0) & 0xff);
    thirdPartyToggle = KDefinitionXml::KgetFlagAttribute (*element, kAttributeThirdToggle);
    thirdPartyIncrement = KDefinitionXml::KgetFlagAttribute (*element, kAttributeThirdIncrement);
    return id;
}

KCTLParameterDefinition::KCTLParameterDefinition() = default;
KCTLParameterDefinition::~KCTLParameterDefinition() = default;

KAWDSPParameterDefinition::KAWDSPParameterDefinition() = default;
KAWDSPParameterDefinition::~KAWDSPParameterDefinition() = default;

int KAWDSPParameterDefinition::KloadXML (const juce::XmlElement* element)
{
    const int id = Base::KloadXML (element);
    if (element == nullptr)
        return 0;

    handle = KDefinitionXml::KgetTextAttribute (*element, KDefinitionXmlNames::kAttributeHandle);
    return id;
}

// Tells whether a policy places an instance at a position. Channels count from 0, and the position
// equal to channels stands for the module as a whole. With 2 channels, K_DUPLICATE_CHANNEL holds
// at channels 0 and 1 for aux 0, and K_DUPLICATE_AUX at position 2 for whatever aux is passed. Use
// channelByte only after a true result: an unknown policy leaves it unset, and the others write it
// even when they return false.
bool KParameterDefinition::KhasInstanceAt (int policy, int channel, int aux, int channels, juce::uint8& channelByte) noexcept
{
    constexpr juce::uint8 moduleLevelChannel = 255;
    const bool moduleLevel = channel == channels;

    switch (policy)
    {
        case K_DUPLICATE_MODULE:      channelByte = moduleLevelChannel;    return moduleLevel && aux == 0;
        case K_DUPLICATE_CHANNEL:     channelByte = (juce::uint8) channel; return ! moduleLevel && aux == 0;
        case K_DUPLICATE_AUX:         channelByte = moduleLevelChannel;    return moduleLevel;
        case K_DUPLICATE_AUX_CHNL0:   channelByte = 0;                     return moduleLevel;
        case K_DUPLICATE_CHANNEL_AUX: channelByte = (juce::uint8) channel; return ! moduleLevel;
        default:                      return false;
    }
}
