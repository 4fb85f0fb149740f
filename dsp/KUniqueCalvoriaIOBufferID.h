#pragma once

#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"

/** Audio buffer allocator of the Calvoria family. With A analog and N network channels and
    R reserved numbers it numbers analog inputs 0 to A-1, network inputs A to A+N-1, analog
    outputs A+N to 2A+N-1 and network outputs 2A+N to 2(A+N)-1, leaves R numbers unused,
    reserves 2(A+N)+R and the number after it, and hands out general numbers from
    2(A+N)+R+2. A count of 0 gives that kind no numbers at all. */
class KUniqueCalvoriaAudioIOBufferID : public KUniqueAudioIOBufferID
{
public:
    KUniqueCalvoriaAudioIOBufferID (int analogCount, int networkCount, int reservedCount);

    /** The lowest number of the kind's range not yet handed out; 65535 with the level-1 log
        "KUniqueCalvoriaAudioIOBufferID::<operation>: Object ID exceed maximum count" when the
        range is used up. */
    juce::uint16 KgetNextAnalogInputID() override;
    juce::uint16 KgetNextNetworkInputID() override;
    juce::uint16 KgetNextAnalogOutputID() override;
    juce::uint16 KgetNextNetworkOutputID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniqueCalvoriaAudioIOBufferID)
};

/** Logic buffer allocator of the Calvoria family. With L logic, K control and T trigger points
    it numbers logic inputs 0 to L-1, logic outputs L to 2L-1, control inputs 2L to 2L+K-1,
    control outputs 2L+K to 2(L+K)-1 and trigger outputs 2(L+K) to 2(L+K)+T-1, reserves
    2(L+K)+T and the number after it, and hands out general numbers from 2(L+K)+T+2. A count
    of 0 gives that kind no numbers at all. */
class KUniqueCalvoriaLogicIOBufferID : public KUniqueLogicIOBufferID
{
public:
    /** The fourth count is accepted for the compiler's call and not read. */
    KUniqueCalvoriaLogicIOBufferID (int logicCount, int controlCount, int triggerCount, int unusedCount);

    /** The lowest number of the kind's range not yet handed out; 65535 with the level-1 log
        "KUniqueCalvoriaLogicIOBufferID::<operation>: Object ID exceed maximum count" when the
        range is used up. */
    juce::uint16 KgetNextLogicInputID() override;
    juce::uint16 KgetNextControlInputID() override;
    juce::uint16 KgetNextLogicOutputID() override;
    juce::uint16 KgetNextControlOutputID() override;
    juce::uint16 KgetNextTriggerOutputID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniqueCalvoriaLogicIOBufferID)
};
