#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class KDSPKelvanParameterID;

/** The current-value block a text-protocol processor answers with: "target:value" records
    as the preset texts hold them (KUtility::KreadNextPresetRecord). Device input: every
    record is read within the block's bytes, and a target that names no parameter is passed
    over. Pure; any thread. */
namespace KPembraCurrentValueBlock
{
    /** Called for each record whose target names a parameter: the identifier (device ID,
        DSP type 1, the target's fields and key) and the value text, empty when the record has
        none. The identifier is reused for the next record. */
    using KRecordSink = std::function<void (KDSPKelvanParameterID& identifier, const juce::String& value)>;

    /** Walks the block from its start to its end, or to the first record that cannot be read;
        true in both cases. */
    bool KwalkBlock (const juce::uint8* buffer, juce::uint32 size, juce::uint64 deviceID, const KRecordSink& sink);
}
