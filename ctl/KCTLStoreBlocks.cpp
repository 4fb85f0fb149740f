#include "ctl/KCTLStoreBlocks.h"

namespace
{
    constexpr juce::uint8 storeInputParameter = 0;
    constexpr juce::uint8 storeStoredParameter = 2;

    // The device keeps the stored value in flash across restarts.
    constexpr juce::uint8 storePersistentModuleType = 5;
}

template <typename Kind>
KCTLStoreComponent<Kind>::KCTLStoreComponent() = default;

template <typename Kind>
KCTLStoreComponent<Kind>::~KCTLStoreComponent()
{
    kreleaseChannels();
}

template <typename Kind>
void KCTLStoreComponent<Kind>::kreleaseChannels()
{
    const juce::ScopedLock lock (KgetProcessLock());
    inputPaths.clear();
    storedPaths.clear();
    KCTLValueKind::Kfree<Kind> (lastInputs);
    KCTLValueKind::Kfree<Kind> (storedValues);
}

template <typename Kind>
void KCTLStoreComponent<Kind>::KreleaseProcessControl()
{
    kreleaseChannels();
}

template <typename Kind>
void KCTLStoreComponent<Kind>::KinitializeProcessControl()
{
    KreleaseProcessControl();

    {
        const juce::ScopedLock lock (KgetProcessLock());
        const int channels = juce::jmax (0, KgetNumInputIO());
        const auto zero = Kind::KtoVar (Kind::Kzero());

        for (int c = 0; c < channels; ++c)
        {
            const auto channel = (juce::uint8) c;
            inputPaths.add (new juce::String (KmakeTargetPath (KCTLValue::kReportModuleType, channel, 0, storeInputParameter)));
            storedPaths.add (new juce::String (KmakeTargetPath (storePersistentModuleType, channel, 0, storeStoredParameter)));
            lastInputs.push_back (Kind::KfromStored (KgetStoredValue (KCTLValue::kReportModuleType, channel, 0, storeInputParameter, zero)));
            storedValues.push_back (Kind::KfromStoredInteger (KgetStoredValue (storePersistentModuleType, channel, 0, storeStoredParameter, zero)));
        }
    }

    KCTLCompilableComponent::KinitializeProcessControl();
}

template <typename Kind>
void KCTLStoreComponent<Kind>::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                      KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                      juce::StringArray& texts)
{
    const juce::ScopedLock lock (KgetProcessLock());

    // Channels that the initialisation did not prepare (none before it runs) pass nothing.
    const int channels = juce::jmin (KgetNumInputIO(), (int) lastInputs.size());
    for (int c = 0; c < channels; ++c)
    {
        const auto buffer = KgetInputBuffer (c);
        const auto* input = KgetValue (values, buffer);
        if (input == nullptr || ! KisFlagSet (presentFlags, buffer) || ! KisFlagSet (updatedFlags, buffer))
            continue;

        Value value {};
        if (! Kind::KtakeInput (*input, value) || ! Kind::Kdiffers (value, lastInputs[(size_t) c]))
            continue;

        const auto text = Kind::Ktext (value);
        Kind::Kassign (lastInputs[(size_t) c], value);
        Kreport (targets, texts, inputPaths[c], text);
        Kind::Kassign (storedValues[(size_t) c], value);
        Kreport (targets, texts, storedPaths[c], text);

        KemitValue (values, presentFlags, updatedFlags, KgetOutputBuffer (c), Kind::KtoVar (storedValues[(size_t) c]));
    }

    // The flag only asks for a pass; a parameter change alone emits nothing.
    KsetValueUpdated (false);
}

template <typename Kind>
void KCTLStoreComponent<Kind>::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (parameter != storeStoredParameter || (int) channel >= KgetNumInputIO())
        return;

    const juce::ScopedLock lock (KgetProcessLock());
    KCTLValueKind::KsetFromText<Kind> (storedValues, channel, value);
    KsetValueUpdated (true);
}

template <typename Kind>
typename KCTLStoreComponent<Kind>::Value KCTLStoreComponent<Kind>::KgetStoredValueOfChannel (int channel) const
{
    const juce::ScopedLock lock (KgetProcessLock());
    return KCTLValueKind::KvalueAt<Kind> (storedValues, channel);
}

template class KCTLStoreComponent<KCTLValueKind::KLogic>;
template class KCTLStoreComponent<KCTLValueKind::KNumber>;
template class KCTLStoreComponent<KCTLValueKind::KBytes>;

//==============================================================================
KCTLLSTORE_CComponent::KCTLLSTORE_CComponent() = default;
KCTLNSTORE_CComponent::KCTLNSTORE_CComponent() = default;
KCTLBSTORE_CComponent::KCTLBSTORE_CComponent() = default;
