/*
 * Converts between control values and raw device integers, with the last control value as the
 * shared state. An input or a device value replaces it, the output and the report follow when it
 * changed, and the value then goes back to the device through the same conversion.
 */
#include "ctl/KCTLNumericIOModuleComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KTextConversions.h"
#include "pages/KControlBaseComponent.h"

#include <cmath>

KCTLNumericIOModuleComponent::KCTLNumericIOModuleComponent() = default;
KCTLNumericIOModuleComponent::~KCTLNumericIOModuleComponent() = default;

void KCTLNumericIOModuleComponent::KinitializeProcessControl()
{
    KbuildTargetText();
    lastValue = KCTLValue::KtoNumber (KgetOwnStoredValue (0.0));
    KCTLIOModuleComponent::KinitializeProcessControl();
}

// The product is truncated before the minimum is added, which matters for negative minimums. With
// UI 0 to 1 and DSP -10 to 10, 0.33 gives 6.6, then 6, then -4; truncating after the addition
// would give -3.
int KCTLNumericIOModuleComponent::KtoDeviceValue (double ui) const
{
    // In doubles and limited at the end: the unset ranges span the whole 32-bit range, and
    // an empty UI range divides by zero.
    const double span = (double) KgetDSPMaximum() - (double) KgetDSPMinimum();
    const double scaled = std::trunc (span * ((ui - KgetUIMinimum()) / (KgetUIMaximum() - KgetUIMinimum())));
    return KUtility::KtruncateToInt32 (scaled + (double) KgetDSPMinimum());
}

double KCTLNumericIOModuleComponent::KtoControlValue (int raw) const
{
    const double span = (double) KgetDSPMaximum() - (double) KgetDSPMinimum();
    return (KgetUIMaximum() - KgetUIMinimum()) * (((double) raw - (double) KgetDSPMinimum()) / span) + KgetUIMinimum();
}

void KCTLNumericIOModuleComponent::KtakeInput (const KIOPass& pass, const juce::var& input)
{
    const double v = KCTLValue::KtoNumber (input);

    // A negated equality, so that a NaN always counts as a change.
    if (! (v == lastValue))
    {
        lastValue = v;
        pass.Kemit (v);
        KreportOwn (pass, KCTLValue::KnumberText (v));
    }

    KwriteToDevice (KtoDeviceValue (lastValue));
}

void KCTLNumericIOModuleComponent::KtakeDeviceValue (const KIOPass& pass, const juce::var& deviceValue)
{
    // Kept before the overwrite, as the change test below needs the old value.
    const double previous = lastValue;
    lastValue = KtoControlValue ((int) deviceValue);
    pass.KsetOutputValue (lastValue);

    if (! pass.KisOutputPresent() || ! (lastValue == previous))
    {
        pass.KmarkOutputUpdated();
        KreportOwn (pass, KCTLValue::KnumberText (lastValue));
    }

    // Has to stay after the test above, which would otherwise never find the output empty and
    // would leave a first value equal to the last one unreported.
    pass.KmarkOutputPresent();
    KwriteToDevice (KtoDeviceValue (lastValue));
}

bool KCTLNumericIOModuleComponent::KisControlSupported (const KControlBaseComponent* control)
{
    return control != nullptr;
}

bool KCTLNumericIOModuleComponent::KsetRangeFromControl (const KControlBaseComponent* control)
{
    if (control == nullptr)
        return false;

    // Set before the DSP range, because a mapped control takes its DSP maximum from the UI maximum
    // stored here: 12.7 gives 12.
    KsetUIRange (control->KgetDisplayValueOf (control->KgetEffectiveMaximum()),
                 control->KgetDisplayValueOf (control->KgetEffectiveMinimum()),
                 control->KgetDisplayValueOf (control->KgetEffectiveStep()));

    const bool mapped = control->KmapsThroughThirdPartyParameter() || control->KmapsThroughGenericParameter();
    KsetDSPRange (mapped ? KUtility::KtruncateToInt32 (KgetUIMaximum()) : control->KgetMaximumValue(), control->KgetMinimumValue());
    return true;
}
