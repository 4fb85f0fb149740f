#pragma once

#include "ctl/KCTLCompilableComponent.h"

/** What the slider and the radio button share (KCTLUISLID_CComponent,
    KCTLUIRBTN_CComponent): one numeric input and output, bound on a control page to the
    "Current Value" (9, 255, 0, 4), a position in thousandths (0 to 1000) of the range from
    "Range High Value" (parameter 2, the value at position 0) to "Range Low Value"
    (parameter 3, the value at 1000); the panel labels them low and high, whatever the names.

    An updated input is reported ("In Value", 9, 255, 0, 0), passes to the output in
    pass-through mode ("Out Value", 9, 255, 0, 1, reported on every such pass) and moves the
    control to its position ("Current Value" reported). Otherwise a pass emits the value of
    the control's position unless the output already stands there in pass-through mode; the
    radio button does that only after a parameter change or an initialisation.

    Run-time state under the block's lock; the release keeps the state and paths until the
    next initialisation. */
class KCTLUIRangeComponent : public KCTLCompilableComponent
{
public:
    static constexpr juce::uint8 kInValueParameter = 0;
    static constexpr juce::uint8 kOutValueParameter = 1;
    static constexpr juce::uint8 kRangeStartParameter = 2;
    static constexpr juce::uint8 kRangeEndParameter = 3;
    static constexpr juce::uint8 kCurrentValueParameter = 4;
    static constexpr juce::uint8 kPassThroughParameter = 5;

    /** The position of the range's end. */
    static constexpr int kFullPosition = 1000;

    ~KCTLUIRangeComponent() override;

    /** The position of a value in the range from start to end: 0 when the value is not
        above the start (a NaN too), else 1000 when it is not below the end, else the
        thousandths truncated toward zero. Compared in this order, so a reversed range yields
        only 0 and 1000. */
    static int KgetPosition (double value, double rangeStart, double rangeEnd) noexcept;

    /** The value at a position: start + (end - start) * position / 1000. */
    static double KgetValueAt (int position, double rangeStart, double rangeEnd) noexcept;

    /** The three paths and the stored values (0 or false when absent; UI-only when the
        stored "Pass through" is the integer 1); sets value updated. */
    void KinitializeProcessControl() override;

    /** Takes an updated input or emits the control's value, as described above. Clears
        value updated. */
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Channel 255 only. 0 last input, 1 last output, 2 range start, 3 range end (number
        text); 4 current value (integer text); 5 UI-only ("1" true); value updated is set
        after them. Anything else changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    // --- state, read under the lock ---

    double KgetLastInput() const;
    double KgetLastOutput() const;
    juce::int32 KgetCurrentValue() const;

protected:
    /** followsOnlyChanges: a pass without updated input emits only while value updated is
        set (the radio button). */
    explicit KCTLUIRangeComponent (bool followsOnlyChanges);

private:
    const bool followsOnlyChanges;

    juce::String inputPath;
    juce::String outputPath;
    juce::String currentPath;
    double lastInput = 0.0;
    double lastOutput = 0.0;
    double rangeStart = 0.0;
    double rangeEnd = 0.0;
    juce::int32 currentValue = 0;
    bool uiOnly = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLUIRangeComponent)
};
