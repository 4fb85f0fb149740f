/*
 * Holds the conversions the control-logic blocks share, between variants, numbers, bytes and text.
 * The number conversions define a result for NaN and out-of-range input, where a plain cast would
 * be undefined; KtoScaledInteger builds on KtoInteger. The functions keep no changing state, so
 * they need no order of calls.
 */
#include "ctl/KCTLValues.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KTextConversions.h"
#include "model/modules/KModulePresetValue.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace KCTLValue
{
    bool KtoLogic (const juce::var& value)
    {
        return (bool) value;
    }

    double KtoNumber (const juce::var& value)
    {
        return (double) value;
    }

    bool KtoBytes (const juce::var& value, juce::MemoryBlock& bytes)
    {
        // The pointer is null unless the variant holds binary data, so text or a number takes the
        // path below, which also clears what the caller's block held before.
        if (const auto* block = value.getBinaryData())
        {
            KUtility::KcopyBytes (bytes, *block);
            return true;
        }

        bytes.reset();
        return false;
    }

    juce::int32 KtoInteger (double value)
    {
        // Written as range tests that a NaN fails.
        if (value > -2147483649.0 && value < 2147483648.0)
            return (juce::int32) value;

        return std::numeric_limits<juce::int32>::min();
    }

    juce::int32 KtoScaledInteger (double value)
    {
        // The limits apply after the scaling: 3000000 becomes 3e9 and gives -2147483648.
        return KtoInteger (value * 1000.0);
    }

    juce::uint32 KtoSelection (double value)
    {
        // The bounds are open because truncation comes after the test: -0.5 still gives 0 and
        // 4294967295.5 gives 4294967295. A NaN fails both comparisons.
        if (value > -1.0 && value < 4294967296.0)
            return (juce::uint32) value;

        return std::numeric_limits<juce::uint32>::max();
    }

    juce::String KlogicText (bool value)
    {
        return KUtility::KconvertVarToText (value, K_VALUE_TYPE_BOOL);
    }

    juce::String KnumberText (double value)
    {
        return KUtility::KconvertVarToText (value, K_VALUE_TYPE_DOUBLE);
    }

    juce::String KbytesText (const juce::MemoryBlock& bytes)
    {
        return KUtility::KconvertVarToText (juce::var (bytes), K_VALUE_TYPE_BINARY);
    }

    bool KparseLogic (const juce::String& text)
    {
        return text == "1";
    }

    int KparseInteger (const juce::String& text)
    {
        return KUtility::KparseLeadingInteger (text);
    }

    double KparseNumber (const juce::String& text)
    {
        // Text that does not start with a number gives 0.
        return text.getDoubleValue();
    }

    juce::MemoryBlock KparseBytes (const juce::String& text)
    {
        juce::MemoryBlock bytes;
        // Two digits make one byte, so "0A ff" loads as the two bytes 0a and ff.
        bytes.loadFromHexString (text);
        return bytes;
    }

    juce::uint32 KmakeKey (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter)
    {
        return KParameterKeyBytes { moduleType, channel, aux, parameter }.KgetKey();
    }

    juce::String KmakeTargetPath (const juce::String& definitionName, juce::uint16 moduleID, juce::uint8 moduleType,
                                  juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter)
    {
        return KDSPKelvanParameterID::KgenerateTargetPath (KDSPKelvanParameterID::kProcessorTargetControl, definitionName,
                                                           moduleID, moduleType, channel, aux, parameter);
    }

    float KtoSinglePrecision (double value)
    {
        // Half a unit in the last place above the largest float: from there on the nearest
        // value (ties to even, and the largest float is odd) is the infinity.
        static const double overflow = (double) std::numeric_limits<float>::max() + std::ldexp (1.0, 103);

        constexpr auto infinity = std::numeric_limits<float>::infinity();

        // A NaN fails this test and passes through the cast as a NaN. 3.5e38 lies above the limit
        // of about 3.4028236e38 and becomes infinity.
        if (std::abs (value) >= overflow)
            return value < 0 ? -infinity : infinity;

        return (float) value;
    }
}
