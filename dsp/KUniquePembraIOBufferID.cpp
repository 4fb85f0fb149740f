/*
 * Turns off per-kind numbering in the audio and logic buffer allocators of Pembra processors. Each
 * constructor hands its base class the caller's base number together with placeholder ranges. The
 * per-kind overrides all go through one helper that logs the operation and returns kNoIOBufferID,
 * so a wrong call changes nothing in the allocator.
 */
#include "dsp/KUniquePembraIOBufferID.h"

#include "foundation/KLogger.h"

namespace
{
    // Pembra processors number their physical IO points through their IO card buffer bases,
    // so a per-kind request is a compiler fault.
    juce::uint16 refuseKindNumber (const char* operation)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (operation) + ": Should not be called. Error");
        // The call returns normally after logging, so a caller has to compare the result with
        // kNoIOBufferID before using it as a buffer number.
        return kNoIOBufferID;
    }

    // Both families keep per-kind ranges; the Pembra ones are never read.
    std::vector<KIOBufferRange> unusedRanges (size_t count)
    {
        // One { 0, 0 } entry per kind gives the base class a vector of kNumKinds elements.
        return std::vector<KIOBufferRange> (count, KIOBufferRange { 0, 0 });
    }
}

// A free function can supply the ranges here, since base class arguments are evaluated before any
// part of this object is constructed.
KUniquePembraAudioIOBufferID::KUniquePembraAudioIOBufferID (juce::uint16 base)
    : KUniqueAudioIOBufferID (unusedRanges (kNumKinds), base)
{
}

juce::uint16 KUniquePembraAudioIOBufferID::KgetNextAnalogInputID()   { return refuseKindNumber ("KUniquePembraAudioIOBufferID::KgetNextAnalogInputID"); }
juce::uint16 KUniquePembraAudioIOBufferID::KgetNextNetworkInputID()  { return refuseKindNumber ("KUniquePembraAudioIOBufferID::KgetNextNetworkInputID"); }
juce::uint16 KUniquePembraAudioIOBufferID::KgetNextAnalogOutputID()  { return refuseKindNumber ("KUniquePembraAudioIOBufferID::KgetNextAnalogOutputID"); }
juce::uint16 KUniquePembraAudioIOBufferID::KgetNextNetworkOutputID() { return refuseKindNumber ("KUniquePembraAudioIOBufferID::KgetNextNetworkOutputID"); }

KUniquePembraLogicIOBufferID::KUniquePembraLogicIOBufferID (juce::uint16 base)
    : KUniqueLogicIOBufferID (unusedRanges (kNumKinds), base)
{
}

juce::uint16 KUniquePembraLogicIOBufferID::KgetNextLogicInputID()    { return refuseKindNumber ("KUniquePembraLogicIOBufferID::KgetNextLogicInputID"); }
juce::uint16 KUniquePembraLogicIOBufferID::KgetNextControlInputID()  { return refuseKindNumber ("KUniquePembraLogicIOBufferID::KgetNextControlInputID"); }
juce::uint16 KUniquePembraLogicIOBufferID::KgetNextLogicOutputID()   { return refuseKindNumber ("KUniquePembraLogicIOBufferID::KgetNextLogicOutputID"); }
juce::uint16 KUniquePembraLogicIOBufferID::KgetNextControlOutputID() { return refuseKindNumber ("KUniquePembraLogicIOBufferID::KgetNextControlOutputID"); }
juce::uint16 KUniquePembraLogicIOBufferID::KgetNextTriggerOutputID() { return refuseKindNumber ("KUniquePembraLogicIOBufferID::KgetNextTriggerOutputID"); }
