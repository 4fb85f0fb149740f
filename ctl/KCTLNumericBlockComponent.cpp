/*
 * Gives numeric blocks a common way to read inputs, notice changes, emit results and build report
 * paths. KreadInput turns a buffer and its flags into a KInput; KtakeIfChanged, KtakeSelection and
 * KtakeRequiredInput compare numbers with a KRemembered and report a text when they differ.
 * Results leave through Kemit, which fills the output buffer and reports the text in one step. The
 * remembered entries have to be made before the first pass, because KfoldRequiredInputs runs over
 * the length of the list it is given and not over the block's input count.
 */
#include "ctl/KCTLNumericBlockComponent.h"

#include "ctl/KCTLValues.h"

KCTLNumericBlockComponent::KCTLNumericBlockComponent() = default;
KCTLNumericBlockComponent::~KCTLNumericBlockComponent() = default;

//==============================================================================
double KCTLNumericBlockComponent::KInput::KgetNumber() const
{
    return KCTLValue::KtoNumber (value);
}

bool KCTLNumericBlockComponent::KInput::KgetLogic() const
{
    return KCTLValue::KtoLogic (value);
}

KCTLNumericBlockComponent::KInput KCTLNumericBlockComponent::KreadInput (const KPass& pass, int input) const
{
    const auto buffer = KgetInputBuffer (input);

    KInput read;
    read.present = KisFlagSet (pass.presentFlags, buffer);
    read.updated = KisFlagSet (pass.updatedFlags, buffer);

    // A buffer without a value leaves read.value at its default, while present still follows the
    // flag alone.
    if (const auto* value = KgetValue (pass.values, buffer))
        read.value = *value;

    return read;
}

bool KCTLNumericBlockComponent::KisOutputPresent (const KPass& pass, int output) const
{
    return KisFlagSet (pass.presentFlags, KgetOutputBuffer (output));
}

void KCTLNumericBlockComponent::Kemit (const KPass& pass, int output, const juce::var& value, const juce::String& path,
                                       const juce::String& text) const
{
    KemitValue (pass.values, pass.presentFlags, pass.updatedFlags, KgetOutputBuffer (output), value);
    KreportText (pass, path, text);
}

void KCTLNumericBlockComponent::KemitNumber (const KPass& pass, int output, double value, const juce::String& path) const
{
    Kemit (pass, output, value, path, KCTLValue::KnumberText (value));
}

void KCTLNumericBlockComponent::KreportText (const KPass& pass, const juce::String& path, const juce::String& text)
{
    Kreport (pass.targets, pass.texts, &path, text);
}

// So 0.0 and -0.0 count as the same, while a NaN is taken as changed each time, even against a
// remembered NaN.
bool KCTLNumericBlockComponent::KisChanged (const KRemembered& remembered, double value) noexcept
{
    // Equality, never bits: a NaN compares equal to nothing.
    return ! (value == remembered.value);
}

// Makes no comparison of its own: a block that must report an equal value written again calls this
// directly, others go through KtakeIfChanged.
void KCTLNumericBlockComponent::Kremember (const KPass& pass, KRemembered& remembered, double value)
{
    remembered.value = value;
    KreportText (pass, remembered.path, KCTLValue::KnumberText (value));
}

bool KCTLNumericBlockComponent::KtakeIfChanged (const KPass& pass, KRemembered& remembered, double value)
{
    if (! KisChanged (remembered, value))
        return false;

    Kremember (pass, remembered, value);
    return true;
}

KCTLNumericBlockComponent::KSelection KCTLNumericBlockComponent::KtakeSelection (const KPass& pass, int input,
                                                                               KRemembered& selector) const
{
    KSelection selection;
    const auto read = KreadInput (pass, input);
    // An absent input gives the default selection and leaves the selector alone, so that a
    // different channel is still noticed once the input is present.
    if (! read.present)
        return selection;

    const double value = read.KgetNumber();
    selection.channel = KCTLValue::KtoSelection (value);

    // Only a change of the selected channel counts: 2.1 and 2.7 both select channel 2.
    if (selection.channel != KCTLValue::KtoSelection (selector.value))
    {
        // The raw number is stored, but the channel is compared and reported. With 2.1 remembered,
        // a 2.7 changes nothing and 2.1 stays; a 3.0 is stored and reported as 3.
        selector.value = value;
        selection.changed = true;
        KreportText (pass, selector.path, juce::String (selection.channel));
    }

    return selection;
}

std::optional<double> KCTLNumericBlockComponent::KtakeRequiredInput (const KPass& pass, int input, KRemembered& remembered,
                                                                     KInputsSeen& seen) const
{
    const auto read = KreadInput (pass, input);
    if (! read.present)
    {
        // One missing input marks the whole set as incomplete; its remembered value is left as it
        // was.
        seen.allPresent = false;
        return std::nullopt;
    }

    // An earlier true is kept, so one written input is enough. This is apart from the change test
    // below: an equal number written again counts as updated without being reported.
    seen.anyUpdated = seen.anyUpdated || read.updated;

    const double value = read.KgetNumber();
    KtakeIfChanged (pass, remembered, value);
    return value;
}

double KCTLNumericBlockComponent::KfoldRequiredInputs (const KPass& pass, int firstInput, KRememberedList& inputs, double start,
                                                       double (*step) (double, double), KInputsSeen& seen) const
{
    // With an empty list the start value comes back unchanged.
    double accumulator = start;

    // Entry i follows block input firstInput + i. The loop goes on past a missing input so that
    // later ones are still tracked: start 1.0 with 2, nothing and 5 multiplies to 10, and
    // allPresent being false tells the caller that this is only a partial result.
    for (size_t i = 0; i < inputs.size(); ++i)
        if (const auto value = KtakeRequiredInput (pass, firstInput + (int) i, inputs[i], seen))
            accumulator = step (accumulator, *value);

    return accumulator;
}

//==============================================================================
double KCTLNumericBlockComponent::KgetStoredNumber (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const
{
    // Uses the same conversion as KInput::KgetNumber, so that a stored number and a live one
    // compare on equal terms.
    return KCTLValue::KtoNumber (KgetStoredValue (moduleType, channel, 0, parameter, 0.0));
}

bool KCTLNumericBlockComponent::KgetStoredLogic (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const
{
    return KCTLValue::KtoLogic (KgetStoredValue (moduleType, channel, 0, parameter, false));
}

int KCTLNumericBlockComponent::KgetStoredInteger (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const
{
    // A plain cast, unlike the two readers above: a stored 2.9 gives 2.
    return (int) KgetStoredValue (moduleType, channel, 0, parameter, 0);
}

juce::String KCTLNumericBlockComponent::KmakeModulePath (juce::uint8 moduleType, juce::uint8 parameter)
{
    return KmakeTargetPath (moduleType, KCTLValue::kModuleChannel, 0, parameter);
}

juce::StringArray KCTLNumericBlockComponent::KmakeChannelPaths (juce::uint8 moduleType, juce::uint8 parameter, int count)
{
    juce::StringArray paths;
    // Index and channel number are the same, counted from 0. Channels have to stay below 255,
    // which addresses the module as a whole; a count of 0 or less gives no paths.
    for (int channel = 0; channel < count; ++channel)
        paths.add (KmakeTargetPath (moduleType, (juce::uint8) channel, 0, parameter));

    return paths;
}

KCTLNumericBlockComponent::KRemembered KCTLNumericBlockComponent::KmakeRemembered (juce::uint8 moduleType, juce::uint8 parameter)
{
    // Value and path use the same address, so the first comparison is made with what was stored
    // under the path that later reports go to.
    return { KgetStoredNumber (moduleType, KCTLValue::kModuleChannel, parameter), KmakeModulePath (moduleType, parameter) };
}

KCTLNumericBlockComponent::KRememberedList KCTLNumericBlockComponent::KmakeRememberedChannels (juce::uint8 moduleType,
                                                                                                juce::uint8 parameter, int count)
{
    KRememberedList list;
    // The position in the list is the channel number, so callers may index it by channel; a
    // negative count gives an empty list.
    for (int channel = 0; channel < count; ++channel)
        list.push_back ({ KgetStoredNumber (moduleType, (juce::uint8) channel, parameter),
                          KmakeTargetPath (moduleType, (juce::uint8) channel, 0, parameter) });

    return list;
}

//==============================================================================
bool KCTLNumericBlockComponent::KisChannelAccepted (juce::uint8 channel, int count) noexcept
{
    // With a count of 4 this accepts 0 to 3 and 255. Code that indexes by channel needs
    // KisRealChannel, which refuses 255.
    return channel == KCTLValue::kModuleChannel || KisRealChannel (channel, count);
}

bool KCTLNumericBlockComponent::KisRealChannel (juce::uint8 channel, int count) noexcept
{
    // The first test matters for counts above 255, where the comparison alone would let 255
    // through.
    return channel != KCTLValue::kModuleChannel && (int) channel < count;
}
