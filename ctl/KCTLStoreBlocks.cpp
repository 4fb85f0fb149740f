/*
 * Passes each input channel to its output and keeps the value per channel, for logic, number and
 * byte kinds alike. A pass takes a written input that differs from the channel's last one, reports
 * it as input and as kept value, then emits the kept value. Parameter sets change the kept value
 * through the shared base without emitting.
 */
#include "ctl/KCTLStoreBlocks.h"

namespace
{
    // The device keeps the stored value in flash across restarts.
    constexpr juce::uint8 storePersistentModuleType = 5;
}

template <typename Kind>
KCTLStoreComponent<Kind>::KCTLStoreComponent() : KCTLChannelValueBlock<Kind, KCTLCompilableComponent> (storePersistentModuleType)
{
}

template <typename Kind>
KCTLStoreComponent<Kind>::~KCTLStoreComponent() = default;

template <typename Kind>
typename KCTLStoreComponent<Kind>::Value KCTLStoreComponent<Kind>::kreadKeptValue (const juce::var& stored) const
{
    return Kind::KfromStoredInteger (stored);
}

// Appends, so the list must be empty beforehand for entry c to be the path of channel c.
template <typename Kind>
void KCTLStoreComponent<Kind>::kprepareChannels (int channels)
{
    for (int c = 0; c < channels; ++c)
        storedPaths.add (new juce::String (this->KmakeTargetPath (storePersistentModuleType, (juce::uint8) c, 0, this->kKeptParameter)));
}

template <typename Kind>
void KCTLStoreComponent<Kind>::kreleaseChannels()
{
    storedPaths.clear();
}

template <typename Kind>
void KCTLStoreComponent<Kind>::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                      KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                      juce::StringArray& texts)
{
    const juce::ScopedLock lock (this->KgetProcessLock());

    // Channels that the initialisation did not prepare (none before it runs) pass nothing.
    const int channels = juce::jmin (this->KgetNumInputIO(), (int) this->lastInputs.size());
    for (int c = 0; c < channels; ++c)
    {
        Value value {};
        // The comparison is with the last input, not with the kept value: a repeated input is
        // skipped even when the kept value differs from it. The test only runs once an input was
        // taken, so the default value is never compared.
        if (! this->ktakeWrittenInput (values, presentFlags, updatedFlags, c, value)
            || ! Kind::Kdiffers (value, this->lastInputs[(size_t) c]))
            continue;

        const auto text = Kind::Ktext (value);
        Kind::Kassign (this->lastInputs[(size_t) c], value);
        // One text serves two reports, first under the input's path and then under the persistent
        // one.
        this->Kreport (targets, texts, this->inputPaths[c], text);
        Kind::Kassign (this->keptValues[(size_t) c], value);
        this->Kreport (targets, texts, storedPaths[c], text);

        this->KemitValue (values, presentFlags, updatedFlags, this->KgetOutputBuffer (c), Kind::KtoVar (this->keptValues[(size_t) c]));
    }

    // The flag only asks for a pass; a parameter change alone emits nothing.
    this->KsetValueUpdated (false);
}

template <typename Kind>
void KCTLStoreComponent<Kind>::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    // The current input count is passed along as the channel limit.
    this->ksetKeptValue (channel, parameter, this->KgetNumInputIO(), value);
}

template <typename Kind>
typename KCTLStoreComponent<Kind>::Value KCTLStoreComponent<Kind>::KgetStoredValueOfChannel (int channel) const
{
    return this->kgetKeptValue (channel);
}

// The template bodies are defined in this source, so other sources can link only against the kinds
// instantiated here; a further kind needs its own line.
template class KCTLStoreComponent<KCTLValueKind::KLogic>;
template class KCTLStoreComponent<KCTLValueKind::KNumber>;
template class KCTLStoreComponent<KCTLValueKind::KBytes>;

//==============================================================================
KCTLLSTORE_CComponent::KCTLLSTORE_CComponent() = default;
KCTLNSTORE_CComponent::KCTLNSTORE_CComponent() = default;
KCTLBSTORE_CComponent::KCTLBSTORE_CComponent() = default;
