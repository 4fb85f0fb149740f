#pragma once

#include "ctl/KCTLCompilableComponent.h"
#include "ctl/KCTLValueKinds.h"

/** What the per-channel value blocks (feedback and store) share: per channel c the path of
    the input report (9, c, 0, 0), the last input taken and a kept value of the block's own
    (the feedback's initial value, the store's stored value) read at initialisation from the
    current values at (keptModuleType, c, 0, 2); the written input of a cycle; a parameter
    set of the kept value. Each block adds its own per-channel state and its own passes.

    Kind is one of the value kinds of KCTLValueKind; Base is the block's compilable class.
    The run state lives under the block's lock. */
template <typename Kind, typename Base>
class KCTLChannelValueBlock : public Base
{
public:
    using Value = typename Kind::Value;

    static constexpr juce::uint8 kInputParameter = 0;
    static constexpr juce::uint8 kKeptParameter = 2;

    /** Runs the release of the shared state. */
    ~KCTLChannelValueBlock() override { kreleaseSharedChannels(); }

    /** The release, then per channel the input path, the last input and the kept value from
        the current values (the kind's zero when missing) and the block's own preparation;
        value updated. */
    void KinitializeProcessControl() override
    {
        KreleaseProcessControl();

        {
            const juce::ScopedLock lock (this->KgetProcessLock());
            const int channels = juce::jmax (0, this->KgetNumInputIO());
            const auto zero = Kind::KtoVar (Kind::Kzero());

            for (int c = 0; c < channels; ++c)
            {
                const auto channel = (juce::uint8) c;
                inputPaths.add (new juce::String (this->KmakeTargetPath (KCTLValue::kReportModuleType, channel, 0, kInputParameter)));
                lastInputs.push_back (Kind::KfromStored (this->KgetStoredValue (KCTLValue::kReportModuleType, channel, 0, kInputParameter, zero)));
                keptValues.push_back (kreadKeptValue (this->KgetStoredValue (keptModuleType, channel, 0, kKeptParameter, zero)));
            }
            kprepareChannels (channels);
        }

        Base::KinitializeProcessControl();
    }

    /** Frees the paths and the per-channel values, the block's own included. */
    void KreleaseProcessControl() override
    {
        const juce::ScopedLock lock (this->KgetProcessLock());
        kreleaseSharedChannels();
        kreleaseChannels();
    }

protected:
    /** The module type under which the block keeps its own value. */
    explicit KCTLChannelValueBlock (juce::uint8 keptValueModuleType) : keptModuleType (keptValueModuleType) {}

    /** The block's steps: how a kept value is read from the current values, and its own
        per-channel state made (under the lock, after the shared state) and freed. */
    virtual Value kreadKeptValue (const juce::var& stored) const = 0;
    virtual void kprepareChannels (int channels) = 0;
    virtual void kreleaseChannels() = 0;

    /** The value written into input c in the cycle as the kind takes it; false when the input
        holds none, was not written in the cycle or the kind refuses it. Under the lock. */
    bool ktakeWrittenInput (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags, int c,
                            Value& value) const
    {
        const auto buffer = this->KgetInputBuffer (c);
        const auto* input = this->KgetValue (values, buffer);
        return input != nullptr && this->KisFlagSet (presentFlags, buffer) && this->KisFlagSet (updatedFlags, buffer)
            && Kind::KtakeInput (*input, value);
    }

    /** Parameter 2 of a channel below the count replaces that channel's kept value and sets
        value updated; anything else (channel 255 included) changes nothing. */
    void ksetKeptValue (juce::uint8 channel, juce::uint8 parameter, int channelCount, const juce::String& value)
    {
        if (parameter != kKeptParameter || (int) channel >= channelCount)
            return;

        const juce::ScopedLock lock (this->KgetProcessLock());
        KCTLValueKind::KsetFromText<Kind> (keptValues, channel, value);
        this->KsetValueUpdated (true);
    }

    /** The kept value of a channel; the kind's zero outside the channels. */
    Value kgetKeptValue (int channel) const
    {
        const juce::ScopedLock lock (this->KgetProcessLock());
        return KCTLValueKind::KvalueAt<Kind> (keptValues, channel);
    }

    juce::OwnedArray<juce::String> inputPaths;
    KCTLValueKind::KChannelValues<Kind> lastInputs;
    KCTLValueKind::KChannelValues<Kind> keptValues;

private:
    void kreleaseSharedChannels()
    {
        const juce::ScopedLock lock (this->KgetProcessLock());
        inputPaths.clear();
        KCTLValueKind::Kfree<Kind> (lastInputs);
        KCTLValueKind::Kfree<Kind> (keptValues);
    }

    const juce::uint8 keptModuleType;

    JUCE_DECLARE_NON_COPYABLE (KCTLChannelValueBlock)
};
