#pragma once

#include "ctl/KCTLIOModuleComponent.h"

/** The logic IO module (object type 800000, "LIN____C"): mirrors an on/off parameter of a
    device. Its control-logic value is a logic state; towards the device the state is
    DSP_MAX (on) or DSP_MIN (off), and a device value is on unless it is DSP_MIN. */
class KCTLLogicIOModuleComponent : public KCTLIOModuleComponent
{
public:
    KCTLLogicIOModuleComponent();
    ~KCTLLogicIOModuleComponent() override;

    /** Builds the report target and starts from the stored state (off when none), then sets
        value updated. */
    void KinitializeProcessControl() override;

    /** A control whose range is exactly two values (maximum minus minimum is 1). */
    bool KisControlSupported (const KControlBaseComponent* control) override;

    /** For a supported control: UI_MAX, UI_MIN, UI_STEP its effective maximum, minimum and
        step; DSP_MAX, DSP_MIN its maximum and minimum value. False otherwise. */
    bool KsetRangeFromControl (const KControlBaseComponent* control) override;

    bool KgetState() const noexcept { return state; }

protected:
    /** A value that changes the state is emitted on output 0 and reported; the state is
        written to an available device in any case. */
    void KtakeInput (const KIOPass& pass, const juce::var& input) override;

    /** The device value becomes the state (on unless it is DSP_MIN), which output 0 takes;
        reported when it changed or output 0 held nothing yet; written back. */
    void KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue) override;

private:
    void kwriteState();

    bool state = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLogicIOModuleComponent)
};
