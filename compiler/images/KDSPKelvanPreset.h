#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** The presets of a processor: per slot the block the device stores for one preset, a
    header with the preset's ID, name and MD5 text followed by its values. KDSPPembraPreset
    keeps the values as text records, KDSPCalvoriaPreset as a fixed binary table.

    A slot is empty (no buffer), enabled (header written) or filled. Its bytes past what has
    been written are 0xFF; a family may hold only the written part in memory and add the
    0xFF bytes when a reader asks for more. Pointers handed out stay valid until the next
    change of that slot.

    Made by the compile and kept by the proxies as their per-device cache (hence reference
    counted). Message thread, or under the owning proxy's lock; no lock of its own. Every
    operation that takes a preset ID logs an ID not below the slot count and fails. */
class KDSPKelvanPreset : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<KDSPKelvanPreset>;

    /** Slots of a constructed image, in both families. */
    static constexpr juce::uint32 kMaxSlots = 200;

    ~KDSPKelvanPreset() override;

    /** Stores the device ID and empties every slot's hash and size, refilling existing
        buffers with 0xFF; the families set their slot counts first. */
    virtual void KinitializePreset (juce::uint64 deviceID);

    /** Makes the slot's buffer when it has none, empties its hash and size, and writes the
        family's header with the name and the NOMUTE flag. */
    virtual bool KenablePreset (juce::uint16 presetID, const juce::String& name, bool noMute);

    /** The slot has a buffer (the families add their own tests). */
    virtual bool KhasPreset (juce::uint16 presetID);

    /** The slot's MD5 text, stored in the slot and in its header; empty for a slot without
        data. */
    virtual juce::String KgenerateHash (juce::uint16 presetID) = 0;

    /** The name in the slot's header; empty without one. */
    virtual juce::String KgetPresetName (juce::uint16 presetID) = 0;

    /** The cache file "<device ID>_Preset.dat". */
    virtual bool KloadFromCacheFile() = 0;
    virtual bool KwriteToCacheFile() = 0;

    /** Value writers; each family overrides the form it stores, the others log a program
        error and refuse. */
    virtual bool KwriteNextPresetValue (juce::uint16 presetID, const juce::String& target, juce::int32 value);
    virtual bool KwriteNextPresetValue (juce::uint16 presetID, juce::uint32 value);
    virtual bool KwriteNextDisabledPresetValue (juce::uint16 presetID);

    /** The bytes a device receives for the slot. */
    virtual juce::uint32 KgetFilledPresetSize (juce::uint16 presetID) = 0;

    void KgenerateAllHashes();

    /** The slot's hash as last generated. */
    juce::String KgetHash (juce::uint16 presetID);

    /** The slot's whole block (made, 0xFF, when absent) with the slot buffer size, for a
        preset read back from a device; null for an invalid ID. */
    juce::uint8* KgetEntirePresetBuffer (juce::uint16 presetID, juce::uint32& size);

    /** The slot's block with KgetFilledPresetSize, what a proxy uploads; null (logged) for a
        slot without buffer. */
    const juce::uint8* KgetFilledPresetBuffer (juce::uint16 presetID, juce::uint32& size);

    /** Sets the slot's data size after a read-back (the header is not touched). A size that
        is negative or beyond the slot's room is refused and logged, so that no reader is led
        past the slot. */
    bool KupdatePresetDataSize (juce::uint16 presetID, juce::int32 size);

    /** Frees the slot's buffer and empties its hash and size. */
    void KclearPreset (juce::uint16 presetID);
    void KclearAllPresets();

    void KsetDeviceID (juce::uint64 id) noexcept { deviceID = id; }
    juce::uint64 KgetDeviceID() const noexcept { return deviceID; }
    juce::uint32 KgetSlotCount() const noexcept { return slotCount; }
    juce::uint32 KgetSlotBufferSize() const noexcept { return slotBufferSize; }

protected:
    struct Slot
    {
        std::vector<juce::uint8> bytes; ///< the written part of the block; empty = no buffer
        juce::String hash;
        juce::int32 dataSize = 0;
    };

    /** slotBufferSize: the block a device stores; initialRoom: what an enabled slot holds in
        memory at first; maxDataSize: the largest data size the slot has room for. */
    KDSPKelvanPreset (juce::uint32 slotBufferSize, juce::uint32 initialRoom, juce::int32 maxDataSize);

    /** The slot of a valid ID, else null with the message logged. */
    Slot* kgetSlot (juce::uint16 presetID, const char* invalidMessage);

    /** Grows the slot's bytes to at least `size` (at most the slot buffer size), the new
        bytes 0xFF; makes the buffer when there is none. */
    void kensureRoom (Slot& slot, juce::uint32 size);

    /** The MD5 of the slot's first `length` bytes with the header's hash field (offset,
        32 bytes) set to 0xFF; stored and copied into that field. */
    static juce::String khashSlot (Slot& slot, juce::uint32 length, juce::uint32 hashField);

    static void klogPresetID (const char* message, juce::uint16 presetID);

    std::array<Slot, kMaxSlots> slots;
    juce::uint32 slotCount = kMaxSlots;
    juce::uint64 deviceID = 0;

private:
    juce::uint32 slotBufferSize;
    juce::uint32 initialRoom;
    juce::int32 maxDataSize;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPKelvanPreset)
};
