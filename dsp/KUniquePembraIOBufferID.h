#pragma once

#include "dsp/KUniqueAudioIOBufferID.h"
#include "dsp/KUniqueLogicIOBufferID.h"

/** Buffer allocators of the Pembra family, which numbers every buffer from the general range:
    the reserved numbers are the base and the base + 1, general numbers begin at the base + 2.
    The compiler uses base 4096 when it compiles or measures a schematic and 0 when it
    prepares a project save. The per-kind operations must not be called: each logs
    "<class>::<operation>: Should not be called. Error" at level 1 and returns 65535. */
class KUniquePembraAudioIOBufferID : public KUniqueAudioIOBufferID
{
public:
    explicit KUniquePembraAudioIOBufferID (juce::uint16 base);

    juce::uint16 KgetNextAnalogInputID() override;
    juce::uint16 KgetNextNetworkInputID() override;
    juce::uint16 KgetNextAnalogOutputID() override;
    juce::uint16 KgetNextNetworkOutputID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniquePembraAudioIOBufferID)
};

/** The logic twin of KUniquePembraAudioIOBufferID. */
class KUniquePembraLogicIOBufferID : public KUniqueLogicIOBufferID
{
public:
    explicit KUniquePembraLogicIOBufferID (juce::uint16 base);

    juce::uint16 KgetNextLogicInputID() override;
    juce::uint16 KgetNextControlInputID() override;
    juce::uint16 KgetNextLogicOutputID() override;
    juce::uint16 KgetNextControlOutputID() override;
    juce::uint16 KgetNextTriggerOutputID() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUniquePembraLogicIOBufferID)
};
