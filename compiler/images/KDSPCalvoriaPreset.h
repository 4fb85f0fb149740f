#pragma once

#include "compiler/images/KDSPKelvanPreset.h"

/** Presets of the Calvoria processors: slots of 20992 bytes with a header (a used flag, the
    name, the MD5 text and the NOMUTE flag), a state byte per value (0 present, 0xFF
    disabled) and up to 4094 values as u32. Value n belongs to parameter entry n of the
    device's netlist. */
class KDSPCalvoriaPreset : public KDSPKelvanPreset
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPCalvoriaPreset>;

    static constexpr juce::uint32 kSlotSize = 20992;
    static constexpr juce::uint32 kInitializedSlots = 70;
    static constexpr juce::int32 kMaxValues = 4094;

    // Block fields.
    static constexpr juce::uint32 kUsedField = 0;
    static constexpr juce::uint32 kNameField = 1;
    static constexpr juce::uint32 kNameSize = 32;
    static constexpr juce::uint32 kHashField = 33;
    static constexpr juce::uint32 kNoMuteField = 65;
    static constexpr juce::uint32 kStateSection = 512;
    static constexpr juce::uint32 kValueSection = 4608;

    KDSPCalvoriaPreset();
    ~KDSPCalvoriaPreset() override;

    /** Also sets the slot count to 70. */
    void KinitializePreset (juce::uint64 deviceID) override;

    /** Header: used flag 0, the name cut at 32 bytes, 0xFF (NOMUTE) or 0. */
    bool KenablePreset (juce::uint16 presetID, const juce::String& name, bool noMute) override;

    /** Also needs the used flag at 0. */
    bool KhasPreset (juce::uint16 presetID) override;

    /** MD5 of the whole block with the hash field at 0xFF, for any slot with a buffer. */
    juce::String KgenerateHash (juce::uint16 presetID) override;

    /** Empty also when the used flag is 0xFF. */
    juce::String KgetPresetName (juce::uint16 presetID) override;

    /** Every slot's block in order, 0xFF for a slot without buffer. */
    bool KwriteToCacheFile() override;

    /** A block whose used flag is 0 becomes the slot's buffer; any other, or one cut short,
        leaves the slot without. */
    bool KloadFromCacheFile() override;

    using KDSPKelvanPreset::KwriteNextPresetValue;

    /** Value n (the slot's count) present with the value; false once 4094 are written. */
    bool KwriteNextPresetValue (juce::uint16 presetID, juce::uint32 value) override;

    /** Value n disabled (state and value stay 0xFF); false once 4094 are written. */
    bool KwriteNextDisabledPresetValue (juce::uint16 presetID) override;

    /** Always the whole block. */
    juce::uint32 KgetFilledPresetSize (juce::uint16 presetID) override;

    /** Value `index` of a slot that holds a preset; false for a disabled value, and, logged,
        for an index outside 0..4093. */
    bool KgetPresetDataValue (juce::uint16 presetID, juce::int32 index, juce::uint32& value);

private:
    /** The slot of a valid ID that has a buffer and room for one more value, else null. */
    Slot* kgetWritableSlot (juce::uint16 presetID, const char* invalidMessage);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPCalvoriaPreset)
};
