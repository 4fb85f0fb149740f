/*
 * Turns the channel and point counts of a device into end-to-end number ranges and hands out fixed
 * buffer numbers from them. Each constructor passes the base class one range per kind, plus the
 * first reserved number, computed from the same counts so that it falls behind the last range. The
 * getters hold no state of their own: each asks the shared numbering member for the next number of
 * its kind and passes its own name along for the log.
 */
#include "dsp/KUniqueCalvoriaIOBufferID.h"

namespace
{
    // Ranges are laid end to end in the given order; a count of 0 leaves its range empty
    // rather than letting first - 1 wrap round to the whole 16-bit span.
    std::vector<KIOBufferRange> consecutiveRanges (std::initializer_list<int> counts)
    {
        // Counts 2, 0, 3 give 0 to 1, then 2 to 1 (empty), then 2 to 4. An empty range leaves next
        // where it was, so the following kind starts without a gap.
        std::vector<KIOBufferRange> ranges;
        int next = 0;
        for (auto count : counts)
        {
            jassert (count >= 0); // the device model's counts are never negative
            // The assertion is active in debug builds only; the clamp keeps a negative count from
            // moving next backwards and making ranges overlap in release builds.
            count = juce::jmax (0, count);
            ranges.push_back ({ next, next + count - 1 });
            next += count;
        }
        return ranges;
    }

    std::vector<KIOBufferRange> calvoriaAudioRanges (int analog, int network)
    {
        // laid out as analog in, network in, analog out, network out: the KKind order
        return consecutiveRanges ({ analog, network, analog, network });
    }

    std::vector<KIOBufferRange> calvoriaLogicRanges (int logic, int control, int trigger)
    {
        // laid out as logic in, logic out, control in, control out, trigger out
        const auto laidOut = consecutiveRanges ({ logic, logic, control, control, trigger });

        // The layout order differs from the KKind order, where control inputs come before logic
        // outputs, so each range is assigned by its kind. With 4 logic, 2 control and 1 trigger
        // point, logic outputs get 4 to 7 and control inputs 8 to 9.
        std::vector<KIOBufferRange> ranges (KUniqueLogicIOBufferID::kNumKinds);
        ranges[KUniqueLogicIOBufferID::kLogicInput] = laidOut[0];
        ranges[KUniqueLogicIOBufferID::kLogicOutput] = laidOut[1];
        ranges[KUniqueLogicIOBufferID::kControlInput] = laidOut[2];
        ranges[KUniqueLogicIOBufferID::kControlOutput] = laidOut[3];
        ranges[KUniqueLogicIOBufferID::kTriggerOutput] = laidOut[4];
        return ranges;
    }

    // Clamps counts just as consecutiveRanges does, so the sum is the number right after the last
    // range. For audio, 4 analog, 2 network and 3 reserved give 15: the ranges fill 0 to 11, 12 to
    // 14 stay unused, 15 and 16 are reserved and general numbers start at 17.
    int firstReservedAfter (std::initializer_list<int> counts)
    {
        int total = 0;
        for (auto count : counts)
            total += juce::jmax (0, count);
        return total;
    }
}

//==============================================================================
KUniqueCalvoriaAudioIOBufferID::KUniqueCalvoriaAudioIOBufferID (int analogCount, int networkCount, int reservedCount)
    : KUniqueAudioIOBufferID (calvoriaAudioRanges (analogCount, networkCount),
                              firstReservedAfter ({ analogCount, networkCount, analogCount, networkCount, reservedCount }))
{
}

juce::uint16 KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogInputID()
{
    return numbering.KtakeKindNumber (kAnalogInput, "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogInputID");
}

juce::uint16 KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkInputID()
{
    return numbering.KtakeKindNumber (kNetworkInput, "KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkInputID");
}

juce::uint16 KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogOutputID()
{
    return numbering.KtakeKindNumber (kAnalogOutput, "KUniqueCalvoriaAudioIOBufferID::KgetNextAnalogOutputID");
}

juce::uint16 KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkOutputID()
{
    return numbering.KtakeKindNumber (kNetworkOutput, "KUniqueCalvoriaAudioIOBufferID::KgetNextNetworkOutputID");
}

//==============================================================================
KUniqueCalvoriaLogicIOBufferID::KUniqueCalvoriaLogicIOBufferID (int logicCount, int controlCount, int triggerCount, int)
    : KUniqueLogicIOBufferID (calvoriaLogicRanges (logicCount, controlCount, triggerCount),
                              firstReservedAfter ({ logicCount, logicCount, controlCount, controlCount, triggerCount }))
{
}

juce::uint16 KUniqueCalvoriaLogicIOBufferID::KgetNextLogicInputID()
{
    return numbering.KtakeKindNumber (kLogicInput, "KUniqueCalvoriaLogicIOBufferID::KgetNextLogicInputID");
}

// Control inputs are numbered behind both logic ranges, although their kind comes second in the
// enum.
juce::uint16 KUniqueCalvoriaLogicIOBufferID::KgetNextControlInputID()
{
    return numbering.KtakeKindNumber (kControlInput, "KUniqueCalvoriaLogicIOBufferID::KgetNextControlInputID");
}

juce::uint16 KUniqueCalvoriaLogicIOBufferID::KgetNextLogicOutputID()
{
    return numbering.KtakeKindNumber (kLogicOutput, "KUniqueCalvoriaLogicIOBufferID::KgetNextLogicOutputID");
}

juce::uint16 KUniqueCalvoriaLogicIOBufferID::KgetNextControlOutputID()
{
    return numbering.KtakeKindNumber (kControlOutput, "KUniqueCalvoriaLogicIOBufferID::KgetNextControlOutputID");
}

juce::uint16 KUniqueCalvoriaLogicIOBufferID::KgetNextTriggerOutputID()
{
    return numbering.KtakeKindNumber (kTriggerOutput, "KUniqueCalvoriaLogicIOBufferID::KgetNextTriggerOutputID");
}
