#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

/** The buffers a multi-core design passes between its cores: the netlist numbers them anew
    (those read on another core first) and every core pays for the transfers. Message thread. */
namespace KSchematicInterCore
{
    struct Result
    {
        bool multiCore = false;
        juce::uint16 lastAudioBuffer = 0; ///< the last number given to a buffer read on another core
        juce::uint16 lastLogicBuffer = 0;
    };

    /** With more than one core, renumbers the buffers of the sequence's modules into the
        maps from the next numbers on: first those read on another core, then every other
        output. One core: nothing renumbered, the last numbers are the next ones. */
    Result KremapBuffers (const juce::Array<KDSPCompilableComponent*>& sequence, juce::uint32 coreCount, juce::uint16 nextAudioBuffer,
                          juce::uint16 nextLogicBuffer, KIOBufferRemap& audioMap, KIOBufferRemap& logicMap);

    /** Percent of a core's MIPS the inter-core audio transfers take (300 MIPS units per buffer
        from firstAudioBuffer to lastAudioBuffer); 0 when the device gives no MIPS per core. */
    double KgetTransferMIPSFigure (juce::uint16 firstAudioBuffer, juce::uint16 lastAudioBuffer, juce::uint32 mipsPerCore) noexcept;
}
