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

    /** The first free buffer numbers of a compile: as they stood before the modules were
        sequenced, and after sequencing gave out its numbers. */
    struct BufferNumbers
    {
        juce::uint16 audioBeforeSequencing = 0;
        juce::uint16 logicBeforeSequencing = 0;
        juce::uint16 audioAfterSequencing = 0;
        juce::uint16 logicAfterSequencing = 0;
    };

    /** With more than one core, renumbers the buffers of the sequence's modules into the
        maps from the numbers before sequencing on: first those read on another core, then
        every other output. One core: nothing renumbered, and the last numbers are the next
        free ones after sequencing, which the netlist header counts. */
    Result KremapBuffers (const juce::Array<KDSPCompilableComponent*>& sequence, juce::uint32 coreCount, const BufferNumbers& numbers,
                          KIOBufferRemap& audioMap, KIOBufferRemap& logicMap);

    /** Percent of a core's MIPS the inter-core audio transfers take (300 MIPS units per buffer
        from firstAudioBuffer to lastAudioBuffer); 0 when the device gives no MIPS per core. */
    double KgetTransferMIPSFigure (juce::uint16 firstAudioBuffer, juce::uint16 lastAudioBuffer, juce::uint32 mipsPerCore) noexcept;
}
