#pragma once

#include "compiler/images/KDSPKelvanPreset.h"

class KDSPParameterID;

/** Presets of the Pembra processors: 200 slots of an 80-byte header (preset ID, data size,
    NOMUTE flag, name, MD5 text) and up to 1 MiB of target:value text records. A slot holds
    in memory only the part written so far; readers still see the whole block. */
class KDSPPembraPreset : public KDSPKelvanPreset
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPPembraPreset>;

    static constexpr juce::uint32 kHeaderSize = 80;
    static constexpr juce::uint32 kTextCapacity = 1048576;
    static constexpr juce::uint32 kSlotSize = kHeaderSize + kTextCapacity;

    // Header fields.
    static constexpr juce::uint32 kPresetIDField = 0;
    static constexpr juce::uint32 kDataSizeField = 2;
    static constexpr juce::uint32 kNoMuteField = 6;
    static constexpr juce::uint32 kNameField = 7;
    static constexpr juce::uint32 kNameSize = 32;
    static constexpr juce::uint32 kHashField = 39;

    KDSPPembraPreset();
    ~KDSPPembraPreset() override;

    void KinitializePreset (juce::uint64 deviceID) override;

    /** Header: the ID, data size 0, 0xFF (NOMUTE) or 0, the name cut at 32 bytes. */
    bool KenablePreset (juce::uint16 presetID, const juce::String& name, bool noMute) override;

    /** Also needs a data size above 0. */
    bool KhasPreset (juce::uint16 presetID) override;

    /** MD5 of the header and text (80 + data size bytes) with the hash field at 0xFF. */
    juce::String KgenerateHash (juce::uint16 presetID) override;

    juce::String KgetPresetName (juce::uint16 presetID) override;

    /** Blocks of header and text back to back, for each slot whose header carries its own ID
        and a data size other than 0. A header whose size exceeds the slot's room is skipped
        and logged. */
    bool KwriteToCacheFile() override;

    /** Reads the blocks back (KloadFromCacheStream). */
    bool KloadFromCacheFile() override;

    /** Reads blocks of a cache file from the stream into their slots: a header declaring
        more than 1 MiB of text is passed over alone (the next header follows it); a record
        naming no slot is passed over whole, header and text; a block cut short ends the load
        (logged). True. */
    bool KloadFromCacheStream (juce::InputStream& stream);

    using KDSPKelvanPreset::KwriteNextPresetValue;

    /** Appends target, ':', the value in decimal; false when the slot has no buffer or the
        record does not fit. The header's data size follows. */
    bool KwriteNextPresetValue (juce::uint16 presetID, const juce::String& target, juce::int32 value) override;

    /** Data size + 80. */
    juce::uint32 KgetFilledPresetSize (juce::uint16 presetID) override;

    /** Reads the record at `position` of the slot's text and moves `position` past it: the
        value as a decimal integer, the target into the identifier (given this image's device
        ID; a target-path identifier of DSP type 1 parses it, anything else is logged as
        undecodable), then the identifier's key. False at the end of the text. */
    bool KobtainParamIDAndDateFromBuffer (juce::uint16 presetID, juce::uint32& position, KDSPParameterID& id,
                                          juce::int32& value);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPPembraPreset)
};
