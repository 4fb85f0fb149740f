#pragma once

#include "ctl/KCTLIOModuleComponent.h"

/** The numeric IO module (object type 800001, "NIN____C"): mirrors a numeric parameter of a
    device. The control-logic value UI_MIN..UI_MAX maps linearly onto the device's
    DSP_MIN..DSP_MAX and back (UI_STEP takes no part). */
class KCTLNumericIOModuleComponent : public KCTLIOModuleComponent
{
public:
    KCTLNumericIOModuleComponent();
    ~KCTLNumericIOModuleComponent() override;

    /** Builds the report target and starts from the stored value (0.0 when none), then sets
        value updated. */
    void KinitializeProcessControl() override;

    /** Any control. */
    bool KisControlSupported (const KControlBaseComponent* control) override;

    /** UI_MAX, UI_MIN, UI_STEP: the control's effective maximum, minimum and step in display
        units. DSP_MAX: the control's maximum value, or UI_MAX truncated when the control maps
        its value through a 3rd-party or generic parameter. DSP_MIN: its minimum value. False
        without a control. */
    bool KsetRangeFromControl (const KControlBaseComponent* control) override;

    /** The raw device value of a control-logic value: truncate((DSP_MAX - DSP_MIN) x
        (ui - UI_MIN) / (UI_MAX - UI_MIN)) + DSP_MIN, limited to 32 bits. */
    int KtoDeviceValue (double ui) const;

    /** The control-logic value of a raw device value: (UI_MAX - UI_MIN) x (raw - DSP_MIN) /
        (DSP_MAX - DSP_MIN) + UI_MIN. */
    double KtoControlValue (int raw) const;

    double KgetLastValue() const noexcept { return lastValue; }

protected:
    /** A value that differs from the last one (a NaN always does) is emitted on output 0 and
        reported; the last value goes to an available device as a raw value in any case. */
    void KtakeInput (const KIOPass& pass, const juce::var& input) override;

    /** The device value becomes the last value, which output 0 takes; reported when it
        changed or output 0 held nothing yet; written back. */
    void KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue) override;

private:
    double lastValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNumericIOModuleComponent)
};
