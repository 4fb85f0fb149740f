/*
 * Passes on one of several numeric inputs, chosen by a selector input. A pass takes the selection
 * first, then brings the remembered inputs up to date, and finally emits the chosen input if the
 * selection changed or that input was written. Writes to the other inputs are remembered without
 * an emission.
 */
#include "ctl/KCTLNINSEL_CComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 inselSelectParameter = 0;
    constexpr juce::uint8 inselInputParameter = 1;
    constexpr juce::uint8 inselOutputParameter = 2;

    constexpr int inselSelectInput = 0;
    constexpr int inselOutput = 0;
}

KCTLNINSEL_CComponent::KCTLNINSEL_CComponent() = default;

KCTLNINSEL_CComponent::~KCTLNINSEL_CComponent()
{
    KCTLNINSEL_CComponent::KreleaseProcessControl();
}

void KCTLNINSEL_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    // Input 0 is the selector, inputs 1.. the values of channels 0..
    selector = KmakeRemembered (KCTLValue::kReportModuleType, inselSelectParameter);
    inputs = KmakeRememberedChannels (KCTLValue::kReportModuleType, inselInputParameter, KgetNumInputIO() - 1);
    outputPath = KmakeModulePath (KCTLValue::kReportModuleType, inselOutputParameter);
    KsetValueUpdated (true);
}

void KCTLNINSEL_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // The selector and the output path stay until the next initialisation; with no inputs left, no
    // selection passes the range test in a pass.
    inputs.clear();
}

void KCTLNINSEL_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    const auto selection = KtakeSelection (pass, inselSelectInput, selector);

    // Runs before the selection is tested, so changes are taken even while no valid input is
    // selected.
    for (size_t channel = 0; channel < inputs.size(); ++channel)
    {
        const auto input = KreadInput (pass, (int) channel + 1);
        if (input.present)
            KtakeIfChanged (pass, inputs[channel], input.KgetNumber());
    }

    // Channel n is input n, after the selector.
    if (selection.channel == 0 || selection.channel > inputs.size())
        return;

    // The selection needs no offset here: 2 reads input 2, whose remembered value is inputs[1].
    const auto selected = KreadInput (pass, (int) selection.channel);
    if (! selected.present)
        return;

    if (selection.changed || selected.updated)
        KemitNumber (pass, inselOutput, selected.KgetNumber(), outputPath);

    // The early returns above skip this, so value updated stays set while the selection is out of
    // range or the selected input has no value.
    KsetValueUpdated (false);
}
