/*
 * Translates between a number in a configured range and a control position in thousandths, in both
 * directions. An updated input becomes a position through KgetPosition; a position written by
 * KparameterUpdated becomes an output through KgetValueAt on a later pass. KprocessControlModule
 * takes one of the two ways per pass, input first, and uses lastOutput to decide whether the
 * position still has to be sent. With followsOnlyChanges set, the second way also needs the
 * value-updated flag.
 */
#include "ctl/KCTLUIRangeComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 rangeConfigurationType = 0;
}

KCTLUIRangeComponent::KCTLUIRangeComponent (bool followsOnlyChangesToUse) : followsOnlyChanges (followsOnlyChangesToUse)
{
}

KCTLUIRangeComponent::~KCTLUIRangeComponent() = default;

int KCTLUIRangeComponent::KgetPosition (double value, double rangeStart, double rangeEnd) noexcept
{
    // Negated so that a NaN value or start ends here as 0.
    if (! (value > rangeStart))
        return 0;

    // A value that gets past both tests lies strictly between the bounds, so the divisor below is
    // above zero. An empty range never gets there: with both bounds 0, value 5 gives 1000.
    if (! (value < rangeEnd))
        return kFullPosition;

    // Between ordered bounds this lies in 0..1000; only ranges at the ends of the double
    // scale (an infinite bound, a span that overflows) give a NaN, which must not reach the
    // integer conversion.
    const double position = (value - rangeStart) / (rangeEnd - rangeStart) * kFullPosition;
    // The cast truncates: value 1 in a range of 0 to 3 is 333.3 and gives 333. A NaN fails the
    // comparison and gives 0.
    return position > 0.0 ? (int) juce::jmin (position, (double) kFullPosition) : 0;
}

double KCTLUIRangeComponent::KgetValueAt (int position, double rangeStart, double rangeEnd) noexcept
{
    // The position is not limited here: 1500 in a range of 0 to 10 gives 15. The arithmetic is in
    // double, so 250 gives 2.5.
    return rangeStart + (rangeEnd - rangeStart) * position / kFullPosition;
}

void KCTLUIRangeComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    const auto stored = [this] (juce::uint8 moduleType, juce::uint8 parameter)
    {
        return KgetStoredValue (moduleType, KCTLValue::kModuleChannel, 0, parameter, 0.0);
    };

    inputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kInValueParameter);
    outputPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kOutValueParameter);
    currentPath = KmakeTargetPath (KCTLValue::kReportModuleType, KCTLValue::kModuleChannel, 0, kCurrentValueParameter);

    lastInput = KCTLValue::KtoNumber (stored (KCTLValue::kReportModuleType, kInValueParameter));
    lastOutput = KCTLValue::KtoNumber (stored (KCTLValue::kReportModuleType, kOutValueParameter));
    rangeStart = KCTLValue::KtoNumber (stored (rangeConfigurationType, kRangeStartParameter));
    rangeEnd = KCTLValue::KtoNumber (stored (rangeConfigurationType, kRangeEndParameter));
    currentValue = (int) stored (KCTLValue::kReportModuleType, kCurrentValueParameter);
    uiOnly = (int) stored (rangeConfigurationType, kPassThroughParameter) == 1;

    KsetValueUpdated (true);
}

void KCTLUIRangeComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                  KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                  juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const auto input = KgetInputBuffer (0);
    const auto output = KgetOutputBuffer (0);

    const auto emit = [&] (double value)
    {
        lastOutput = value;
        KemitValue (values, presentFlags, updatedFlags, output, value);
        Kreport (targets, texts, &outputPath, KCTLValue::KnumberText (value));
    };

    if (KisFlagSet (presentFlags, input) && KisFlagSet (updatedFlags, input))
    {
        const auto* slot = KgetValue (values, input);
        const double value = slot != nullptr ? KCTLValue::KtoNumber (*slot) : 0.0;
        lastInput = value;
        Kreport (targets, texts, &inputPath, KCTLValue::KnumberText (value));

        const int position = KgetPosition (value, rangeStart, rangeEnd);
        // In UI-only mode lastOutput stays, and an output for this input can come only from its
        // position in a later pass: 3.337 in 0 to 10 becomes 333 and then 3.33.
        if (! uiOnly)
            emit (value);

        currentValue = position;
        Kreport (targets, texts, &currentPath, juce::String (position));
    }
    else if (! followsOnlyChanges || KisValueUpdated())
    {
        // Compares positions, not values, so that an output of 3.337 in a range of 0 to 10,
        // position 333, is not replaced by 3.33. A changed range counts too: output 5 at position
        // 500 of 0 to 10 falls to 250 when the end becomes 20, and 10 is emitted.
        if (uiOnly || currentValue != KgetPosition (lastOutput, rangeStart, rangeEnd))
            emit (KgetValueAt (currentValue, rangeStart, rangeEnd));
    }

    // Cleared after the input branch too, so with followsOnlyChanges set an updated input uses up
    // a pending parameter change.
    KsetValueUpdated (false);
}

void KCTLUIRangeComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (channel != KCTLValue::kModuleChannel)
        return;

    const juce::ScopedLock sl (KgetProcessLock());
    switch (parameter)
    {
        case kInValueParameter:      lastInput = KCTLValue::KparseNumber (value); break;
        case kOutValueParameter:     lastOutput = KCTLValue::KparseNumber (value); break;
        case kRangeStartParameter:   rangeStart = KCTLValue::KparseNumber (value); break;
        case kRangeEndParameter:     rangeEnd = KCTLValue::KparseNumber (value); break;
        case kCurrentValueParameter: currentValue = KCTLValue::KparseInteger (value); break;
        case kPassThroughParameter:  uiOnly = KCTLValue::KparseLogic (value); break;
        default:                     return;
    }

    KsetValueUpdated (true);
}

double KCTLUIRangeComponent::KgetLastInput() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastInput;
}

double KCTLUIRangeComponent::KgetLastOutput() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastOutput;
}

juce::int32 KCTLUIRangeComponent::KgetCurrentValue() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return currentValue;
}
