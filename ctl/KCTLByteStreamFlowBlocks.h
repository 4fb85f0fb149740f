#pragma once

#include "ctl/KCTLChannelBlockComponent.h"

#include <deque>
#include <vector>

/** The byte-stream blocks that move streams in time and between points without changing
    them: the delay, the holder, the input and output selectors and the queue. Each keeps its
    run-time state from initialisation to release under its process lock; none logs. */

/** BDELAY_C (800404): every stream written to a channel leaves it again after the Delay (in
    milliseconds of KCTLClock), in order of arrival and at most one per channel and pass. After
    an initialisation or a Delay change every channel's present stream is queued once more;
    entries already pending keep their due times. */
class KCTLBDELAY_CComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBDELAY_CComponent();
    ~KCTLBDELAY_CComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;

    /** True while any stream is pending; otherwise the frame's rule. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 2: the Delay, read as a decimal integer. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    int KgetDelay() const noexcept { return delay; }

private:
    struct KPending
    {
        juce::int64 due;
        juce::MemoryBlock stream;
    };

    juce::StringArray inputPaths;
    juce::StringArray outputPaths;
    std::vector<juce::MemoryBlock> lastInputs;
    std::vector<std::deque<KPending>> pending;
    int delay = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBDELAY_CComponent)
};

/** BBUFFERC (800405): passes the present inputs on to their outputs when the "Enable Output"
    input is written true (rising-edge mode) or on every pass while it holds true (level
    mode); otherwise the outputs keep their values. */
class KCTLBBUFFERCComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBBUFFERCComponent();
    ~KCTLBBUFFERCComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

    /** Parameter 3: level mode exactly for "1", else rising edge. */
    void KparameterUpdated (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, const juce::String& value) override;

    bool KisLevelTriggered() const noexcept { return levelTriggered; }

private:
    juce::String enablePath;
    juce::StringArray inputPaths;
    juce::StringArray outputPaths;
    bool enableState = false;
    bool levelTriggered = false;
    std::vector<juce::MemoryBlock> lastInputs;
    std::vector<juce::MemoryBlock> held;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBBUFFERCComponent)
};

/** BQUEUE_C (800409): queues every changed or written input stream, in input order within a
    pass, without a length limit, and lets the oldest leave on each pass. */
class KCTLBQUEUE_CComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBQUEUE_CComponent();
    ~KCTLBQUEUE_CComponent() override;

    void KinitializeProcessControl() override;

    /** Also empties the queue. */
    void KreleaseProcessControl() override;

    /** True while the queue holds a stream; otherwise the frame's rule. */
    bool KisProcessRequired (const KCTLFlagTable& updatedFlags) override;

    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    juce::StringArray inputPaths;
    juce::String outputPath;
    std::vector<juce::MemoryBlock> lastInputs;
    std::deque<juce::MemoryBlock> queue;
    juce::MemoryBlock lastOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBQUEUE_CComponent)
};

/** BINSEL_C (800406): passes the last stream of the selected input (counted from 1) to its
    output when the selection changes to it or that input is written. An out-of-range
    selection emits nothing and leaves value updated set. The last selection outlives a
    release. */
class KCTLBINSEL_CComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBINSEL_CComponent();
    ~KCTLBINSEL_CComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    juce::String selectPath;
    juce::StringArray inputPaths;
    juce::String outputPath;
    double lastSelection = 0.0;
    std::vector<juce::MemoryBlock> lastInputs;
    juce::MemoryBlock lastOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBINSEL_CComponent)
};

/** BOUTSELC (800407): passes its input stream to the selected output (counted from 1) when
    the selection changes or the input is written; the other outputs keep their values. An
    out-of-range selection emits nothing and leaves value updated set. The last selection
    outlives a release. */
class KCTLBOUTSELCComponent : public KCTLChannelBlockComponent
{
public:
    KCTLBOUTSELCComponent();
    ~KCTLBOUTSELCComponent() override;

    void KinitializeProcessControl() override;
    void KreleaseProcessControl() override;
    void KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags, KCTLFlagTable& updatedFlags,
                                juce::uint32 reserved, KCTLTargetList& targets, juce::StringArray& texts) override;

private:
    juce::String selectPath;
    juce::String inputPath;
    juce::StringArray outputPaths;
    double lastSelection = 0.0;
    juce::MemoryBlock lastInput;
    std::vector<juce::MemoryBlock> lastOutputs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KCTLBOUTSELCComponent)
};
