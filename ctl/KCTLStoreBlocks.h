#pragma once

#include "ctl/KCTLChannelValueBlock.h"

#include <vector>

/** The shared body of the store blocks: 1 to 64 channels that pass a value from input c to
    output c and keep a stored copy of it as a parameter of their own, which the device that
    runs the control netlist saves to flash (module type 5). Per channel the block remembers
    the last input it took and the stored value.

    A channel passes a value only when its input was written in the cycle and differs from
    the last input: the input and the stored value are then reported with the same text and
    the value is emitted. A parameter set of the stored value changes what is stored, without
    report or emission. Parameters: the input of channel c at (9, c, 0, 0), the stored value
    at (5, c, 0, 2): the channel state the feedback blocks share, with the stored value as the
    kept value.

    Kind is one of the value kinds of KCTLValueKind. The run state lives under the block's
    lock. */
template <typename Kind>
class KCTLStoreComponent : public KCTLChannelValueBlock<Kind, KCTLCompilableComponent>
{
public:
    using Value = typename Kind::Value;

    KCTLStoreComponent();
    ~KCTLStoreComponent() override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 2 of one of the block's channels replaces that channel's stored value and
        sets value updated; anything else (channel 255 included) changes nothing. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    /** The stored value of a channel; the kind's zero outside the channels. */
    Value KgetStoredValueOfChannel (int channel) const;

protected:
    /** The stored value is read as an integer where the kind keeps one; each channel also has
        the path of its stored-value report. Emits nothing at initialisation. */
    Value kreadKeptValue (const juce::var& stored) const override;
    void kprepareChannels (int channels) override;
    void kreleaseChannels() override;

private:
    juce::OwnedArray<juce::String> storedPaths;

    JUCE_DECLARE_NON_COPYABLE (KCTLStoreComponent)
};

/** Logic data persistent storage (800603, "LSTORE_C"). */
class KCTLLSTORE_CComponent : public KCTLStoreComponent<KCTLValueKind::KLogic>
{
public:
    KCTLLSTORE_CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLLSTORE_CComponent)
};

/** Numeric data persistent storage (800604, "NSTORE_C"). */
class KCTLNSTORE_CComponent : public KCTLStoreComponent<KCTLValueKind::KNumber>
{
public:
    KCTLNSTORE_CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLNSTORE_CComponent)
};

/** Binary data persistent storage (800605, "BSTORE_C"). */
class KCTLBSTORE_CComponent : public KCTLStoreComponent<KCTLValueKind::KBytes>
{
public:
    KCTLBSTORE_CComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBSTORE_CComponent)
};

extern template class KCTLStoreComponent<KCTLValueKind::KLogic>;
extern template class KCTLStoreComponent<KCTLValueKind::KNumber>;
extern template class KCTLStoreComponent<KCTLValueKind::KBytes>;
