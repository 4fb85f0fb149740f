/*
 * Renumbers the buffers of a multi-core design in two passes over the module sequence, and turns
 * the number of inter-core audio buffers into a share of a core's MIPS.
 */
#include "compiler/KSchematicInterCore.h"

namespace
{
    constexpr double interCoreTransferCost = 300.0;
}

KSchematicInterCore::Result KSchematicInterCore::KremapBuffers (const juce::Array<KDSPCompilableComponent*>& sequence, juce::uint32 coreCount,
                                                                const BufferNumbers& numbers, KIOBufferRemap& audioMap,
                                                                KIOBufferRemap& logicMap)
{
    Result result { false, numbers.audioAfterSequencing, numbers.logicAfterSequencing };
    if (coreCount <= 1)
        return result;

    result.multiCore = true;
    auto audioCounter = numbers.audioBeforeSequencing;
    auto logicCounter = numbers.logicBeforeSequencing;

    for (auto* module : sequence)
        module->KreMapInterCoreIOBuffers (audioMap, audioCounter, logicMap, logicCounter);

    // Taken between the passes: the counters now stand one past the last inter-core buffer, and
    // the second pass moves them on.
    result.lastAudioBuffer = (juce::uint16) (audioCounter - 1);
    result.lastLogicBuffer = (juce::uint16) (logicCounter - 1);

    for (auto* module : sequence)
        module->KreMapOutputIOBuffers (audioMap, audioCounter, logicMap, logicCounter);

    return result;
}

double KSchematicInterCore::KgetTransferMIPSFigure (juce::uint16 firstAudioBuffer, juce::uint16 lastAudioBuffer, juce::uint32 mipsPerCore) noexcept
{
    // A device without a MIPS figure would divide by zero and fail every multi-core design.
    if (mipsPerCore == 0)
        return 0.0;

    // Both ends count: buffers 0 to 9 are 10 transfers, which at 100000 MIPS units per core is 10
    // * 300 / 100000 * 100 = 3 percent.
    const auto transfers = (juce::uint16) (lastAudioBuffer - firstAudioBuffer + 1);
    return transfers * interCoreTransferCost / mipsPerCore * 100.0;
}
