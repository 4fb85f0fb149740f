/*
 * Keeps one on/off state in step between a control-logic input, a device parameter and output 0. A
 * new input or a device value first settles the state, then output 0 and the report follow, and
 * both paths end by writing the state to the device.
 */
#include "ctl/KCTLLogicIOModuleComponent.h"

#include "ctl/KCTLValues.h"
#include "pages/KControlBaseComponent.h"

KCTLLogicIOModuleComponent::KCTLLogicIOModuleComponent() = default;
KCTLLogicIOModuleComponent::~KCTLLogicIOModuleComponent() = default;

void KCTLLogicIOModuleComponent::KinitializeProcessControl()
{
    KbuildTargetText();
    state = KCTLValue::KtoLogic (KgetOwnStoredValue (false));
    KCTLIOModuleComponent::KinitializeProcessControl();
}

void KCTLLogicIOModuleComponent::kwriteState()
{
    KwriteToDevice (state ? KgetDSPMaximum() : KgetDSPMinimum());
}

void KCTLLogicIOModuleComponent::KtakeInput (const KIOPass& pass, const juce::var& input)
{
    const bool b = KCTLValue::KtoLogic (input);
    if (b != state)
    {
        state = b;
        pass.Kemit (state);
        KreportOwn (pass, KCTLValue::KlogicText (state));
    }

    // Outside the change test, so an input that repeats the state still writes it to the device.
    kwriteState();
}

void KCTLLogicIOModuleComponent::KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue)
{
    const bool previous = state;
    // With DSP_MIN 0 and DSP_MAX 1, a device value of 5 counts as on and is written back as 1.
    state = (int) deviceValue != KgetDSPMinimum();
    pass.KsetOutputValue (state);

    if (! pass.KisOutputPresent() || state != previous)
    {
        pass.KmarkOutputUpdated();
        KreportOwn (pass, KCTLValue::KlogicText (state));
    }

    // Must follow the test above, which would otherwise find the output present on the very first
    // device value.
    pass.KmarkOutputPresent();
    kwriteState();
}

bool KCTLLogicIOModuleComponent::KisControlSupported (const KControlBaseComponent* control)
{
    // Widened to 64 bits so that extreme limits cannot overflow; a range of 0 to 1 passes, 0 to 2
    // does not.
    return control != nullptr && (juce::int64) control->KgetMaximumValue() - control->KgetMinimumValue() == 1;
}

bool KCTLLogicIOModuleComponent::KsetRangeFromControl (const KControlBaseComponent* control)
{
    if (! KisControlSupported (control))
        return false;

    KsetUIRange (control->KgetEffectiveMaximum(), control->KgetEffectiveMinimum(), control->KgetEffectiveStep());
    KsetDSPRange (control->KgetMaximumValue(), control->KgetMinimumValue());
    return true;
}
