/*
 * Routes one numeric input to one of several output channels. Initialisation loads the remembered
 * selection and input from stored values and builds one report path per output. Each pass takes
 * the selection first, then tracks the input, and writes only to the chosen output. The number of
 * paths doubles as the channel limit, so after a release each selection is out of range until the
 * next initialisation.
 */
#include "ctl/KCTLNOUTSELCComponent.h"

#include "ctl/KCTLValues.h"

namespace
{
    constexpr juce::uint8 outselSelectParameter = 0;
    constexpr juce::uint8 outselInputParameter = 1;
    constexpr juce::uint8 outselOutputParameter = 2;

    constexpr int outselSelectInput = 0;
    constexpr int outselValueInput = 1;
}

KCTLNOUTSELCComponent::KCTLNOUTSELCComponent() = default;

KCTLNOUTSELCComponent::~KCTLNOUTSELCComponent()
{
    KCTLNOUTSELCComponent::KreleaseProcessControl();
}

void KCTLNOUTSELCComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    KreleaseProcessControl();

    selector = KmakeRemembered (KCTLValue::kReportModuleType, outselSelectParameter);
    input = KmakeRemembered (KCTLValue::kReportModuleType, outselInputParameter);
    outputPaths = KmakeChannelPaths (KCTLValue::kReportModuleType, outselOutputParameter, KgetNumOutputIO());
    KsetValueUpdated (true);
}

void KCTLNOUTSELCComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    selector = {};
    input = {};
    outputPaths.clear();
}

void KCTLNOUTSELCComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());
    const KPass pass { values, presentFlags, updatedFlags, targets, texts };

    const auto selection = KtakeSelection (pass, outselSelectInput, selector);

    const auto read = KreadInput (pass, outselValueInput);
    const double value = read.KgetNumber();
    // Done before the selection is checked, so that a changed input is remembered and reported
    // even while no output is selected.
    if (read.present)
        KtakeIfChanged (pass, input, value);

    // The zero test keeps the index below from becoming -1.
    if (selection.channel == 0 || selection.channel > (juce::uint32) outputPaths.size())
        return;

    if (read.present && (selection.changed || read.updated))
    {
        // Channels count from 1 and outputs from 0: selection 3 writes output 2 and reports under
        // outputPaths[2].
        const int output = (int) selection.channel - 1;
        KemitNumber (pass, output, value, outputPaths[output]);
    }

    KsetValueUpdated (false);
}
