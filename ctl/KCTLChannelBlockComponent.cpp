/*
 * Turns a point's index into a buffer number and uses that number on the tables of a pass, so that
 * a block works with inputs and outputs instead of buffers. Reads go through the flag and value
 * tables; an emit writes value and flags, then queues a report. The stored-value readers and the
 * path builders supply what a block keeps between passes. The helpers hold no state: remembered
 * bytes and the last selection belong to the caller and are passed in by reference.
 */
#include "ctl/KCTLChannelBlockComponent.h"

#include "ctl/KCTLValues.h"

KCTLChannelBlockComponent::KCTLChannelBlockComponent() = default;
KCTLChannelBlockComponent::~KCTLChannelBlockComponent() = default;

//==============================================================================
bool KCTLChannelBlockComponent::KisInputPresent (const KPass& pass, int input) const
{
    return KisFlagSet (pass.presentFlags, KgetInputBuffer (input));
}

bool KCTLChannelBlockComponent::KisInputUpdated (const KPass& pass, int input) const
{
    return KisFlagSet (pass.updatedFlags, KgetInputBuffer (input));
}

bool KCTLChannelBlockComponent::KisOutputPresent (const KPass& pass, int output) const
{
    return KisFlagSet (pass.presentFlags, KgetOutputBuffer (output));
}

juce::var KCTLChannelBlockComponent::KreadInput (const KPass& pass, int input) const
{
    // The flags are not looked at here, so a caller that needs a value of this pass tests presence
    // first.
    const auto* value = KgetValue (pass.values, KgetInputBuffer (input));
    return value != nullptr ? *value : juce::var();
}

bool KCTLChannelBlockComponent::KreadPresentBytes (const KPass& pass, int input, juce::MemoryBlock& bytes) const
{
    // An absent input empties the caller's buffer, so bytes left from an earlier call cannot pass
    // for this input's.
    if (! KisInputPresent (pass, input))
    {
        bytes.reset();
        return false;
    }

    return KCTLValue::KtoBytes (KreadInput (pass, input), bytes);
}

// The report is queued even when the path is null, as KpathAt gives beyond its list; whoever reads
// the targets must expect null entries.
void KCTLChannelBlockComponent::Kemit (const KPass& pass, int output, const juce::var& value, const juce::String* path,
                                       const juce::String& text) const
{
    KemitValue (pass.values, pass.presentFlags, pass.updatedFlags, KgetOutputBuffer (output), value);
    KreportText (pass, path, text);
}

void KCTLChannelBlockComponent::KemitBytes (const KPass& pass, int output, const juce::MemoryBlock& bytes, const juce::String* path) const
{
    Kemit (pass, output, juce::var (bytes), path, KCTLValue::KbytesText (bytes));
}

void KCTLChannelBlockComponent::KreportText (const KPass& pass, const juce::String* path, const juce::String& text)
{
    Kreport (pass.targets, pass.texts, path, text);
}

bool KCTLChannelBlockComponent::KtakeChangedBytes (const KPass& pass, juce::MemoryBlock& remembered, const juce::MemoryBlock& bytes,
                                                   const juce::String* path)
{
    if (KUtility::KsameBytes (remembered, bytes))
        return false;

    KUtility::KcopyBytes (remembered, bytes);
    KreportText (pass, path, KCTLValue::KbytesText (bytes));
    return true;
}

KCTLChannelBlockComponent::KSelection KCTLChannelBlockComponent::KtakeSelection (const KPass& pass, int input, double& lastSelection,
                                                                                 const juce::String* path) const
{
    // The last selection stays as it was, so an input that goes away and returns with the same
    // selection does not count as changed.
    if (! KisInputPresent (pass, input))
        return {};

    const double value = KCTLValue::KtoNumber (KreadInput (pass, input));
    KSelection selection { KCTLValue::KtoSelection (value), false };

    // Both sides go through KtoSelection, so two different numbers that select the same channel
    // are no change, and lastSelection then keeps the older number.
    if (selection.channel != KCTLValue::KtoSelection (lastSelection))
    {
        lastSelection = value;
        selection.changed = true;
        KreportText (pass, path, juce::String (selection.channel));
    }

    return selection;
}

//==============================================================================
juce::MemoryBlock KCTLChannelBlockComponent::KgetStoredBytes (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const
{
    juce::MemoryBlock bytes;
    // A missing entry reaches the conversion as a void variant; its result is not tested, and
    // bytes starts out empty.
    KCTLValue::KtoBytes (KgetStoredValue (moduleType, channel, 0, parameter, {}), bytes);
    return bytes;
}

int KCTLChannelBlockComponent::KgetStoredInteger (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const
{
    const auto value = KgetStoredValue (moduleType, channel, 0, parameter, 0);
    // A stored byte stream has no number; the variant would read its text form.
    return value.isBinaryData() ? 0 : (int) value;
}

bool KCTLChannelBlockComponent::KgetStoredLogic (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const
{
    const auto value = KgetStoredValue (moduleType, channel, 0, parameter, false);
    // The test for binary data comes first, so a stored byte stream reads as false without being
    // converted.
    return ! value.isBinaryData() && KCTLValue::KtoLogic (value);
}

double KCTLChannelBlockComponent::KgetStoredNumber (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter) const
{
    const auto value = KgetStoredValue (moduleType, channel, 0, parameter, 0.0);
    return value.isBinaryData() ? 0.0 : KCTLValue::KtoNumber (value);
}

//==============================================================================
juce::String KCTLChannelBlockComponent::KmakeModulePath (juce::uint8 moduleType, juce::uint8 parameter)
{
    return KmakeTargetPath (moduleType, KCTLValue::kModuleChannel, 0, parameter);
}

juce::StringArray KCTLChannelBlockComponent::KmakeChannelPaths (juce::uint8 moduleType, juce::uint8 parameter, int count)
{
    juce::StringArray paths;
    // The list index is the channel number, which KpathAt relies on. Channels are 8-bit and 255
    // means the module, so a count up to 255 gives distinct channel paths.
    for (int c = 0; c < count; ++c)
        paths.add (KmakeTargetPath (moduleType, (juce::uint8) c, 0, parameter));

    return paths;
}

const juce::String* KCTLChannelBlockComponent::KpathAt (const juce::StringArray& paths, int index)
{
    // The address leads into the array's own storage; adding to or clearing the list invalidates
    // addresses already handed out.
    return juce::isPositiveAndBelow (index, paths.size()) ? &paths.getReference (index) : nullptr;
}

bool KCTLChannelBlockComponent::KisChannelAccepted (juce::uint8 channel, int count) noexcept
{
    // With a count of 4, channels 0 to 3 and 255 pass, and 4 to 254 do not.
    return channel == KCTLValue::kModuleChannel || (int) channel < count;
}

bool KCTLChannelBlockComponent::KisRealChannel (juce::uint8 channel, int count) noexcept
{
    // Channel 255 is excluded by name, so it stays the module's even if the count were 256.
    return channel != KCTLValue::kModuleChannel && (int) channel < count;
}
