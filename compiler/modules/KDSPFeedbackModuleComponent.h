#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

/** The audio feedback module of a two-core `Pembra` processor (object 64000): it closes a
    signal loop across the cores. Core 1 writes input k into the cross-core exchange channel
    128 + k, core 0 reads it out to output k, one compile cycle later.

    So the module opens the loop as a signal source and closes it as a signal output: it takes
    part in the compile twice, stands first and last in the sequence, counts once on each core
    and writes one half record per core. Two toggles pick the core of each count and each half
    record; every compile start sets them back. Its output buffers stay reserved for the whole
    netlist. Made by the object factory; message thread only. */
class KDSPFeedbackModuleComponent : public KDSPCompilableComponent
{
public:
    /** Record type of each half record, and the first cross-core exchange channel. */
    static constexpr juce::uint16 kHalfRecordType = 150;
    static constexpr juce::uint16 kFirstExchangeChannel = 128;

    KDSPFeedbackModuleComponent();
    ~KDSPFeedbackModuleComponent() override;

    /** True: the loop may close through this module. */
    bool KisLoopFree (KComponent* origin, int value, int marker) override;

    /** True: the module opens the loop it closes, so its inputs are never waited for. */
    bool KisSignalSource() override;

    /** Hop 1: only the outputs take buffers (unconnected ones the empty output); at its own
        hop, the last: only the unconnected inputs take the empty input, the connected ones
        keep what their links gave them. At another hop, or before it is sequenced, logged and
        nothing. Nothing is given back. */
    void KassignIOBuffer (int hopLevel, juce::uint16& largestAudioBuffer, juce::uint16& largestLogicBuffer) override;

    /** Nothing: the output buffers are read by the other core a cycle later and stay reserved
        for the whole netlist. */
    void KreleaseIOBuffers() override;

    /** Both toggles back to the first core; the compile start runs twice, so the module counts
        as two modules with its point words twice. */
    bool KcompileInitialization (juce::uint16& moduleCount, juce::uint16& pointWords) override;

    /** Counts the module on core 0, the next call on core 1, and so on. */
    bool KaddToCoreCounts (KDSPCoreCounts& modulesPerCore, KDSPCoreCounts& pointWordsPerCore) override;

    /** At hop 1 and again at its own hop: counted, marked ready, appended to the sequence and
        its buffers of that hop assigned. */
    void KsequenceAtHopCount (int hop, juce::Array<KDSPCompilableComponent*>& sequence, juce::uint32& sequenced,
                              juce::uint16& nextAudioBuffer, juce::uint16& nextLogicBuffer) override;

    /** One half record, into core 0's area on the first call and core 1's on the next: 150,
        the input count twice, 0, then per channel k the pair (128 + k, output k's buffer) on
        core 0 or (input k's buffer, 128 + k) on core 1, and a 0 word to align to 4 bytes. With
        renumber, buffers of 4096 and up go through the audio map (0 when absent). Answers the
        core's write position; 0, logged and without toggling, for a null netlist. */
    juce::uint16 KwriteNetlistData (KDSPKelvanNetlist* netlist, bool renumber, const KIOBufferRemap& audioMap,
                                    const KIOBufferRemap& logicMap, bool& noBufferNumberWritten) override;

    /** Gives the buffer of every connected output that the audio map lacks the next audio
        number: every output crosses to the other core. */
    void KreMapInterCoreIOBuffers (KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                                   KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer) override;

    /** Nothing: the first form has numbered every output. */
    void KreMapOutputIOBuffers (KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                                KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer) override;

private:
    bool firstCoreCount = true;
    bool firstHalfRecord = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPFeedbackModuleComponent)
};
