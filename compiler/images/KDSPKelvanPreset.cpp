/*
 * Keeps one growable byte block per preset slot, with its hash and data size, and leaves the
 * layout inside the block to the derived families. A slot gets its buffer when it is enabled or
 * opened for a read-back; values or device bytes then go in, KgenerateHash stamps the block and
 * KgetFilledPresetBuffer hands it out for upload. kgetSlot checks the preset ID and kensureRoom
 * does the growing, so a byte pointer taken before a slot grows may be stale afterwards.
 */
#include "compiler/images/KDSPKelvanPreset.h"

#include "compiler/images/KImageBytes.h"
#include "foundation/KHashes.h"
#include "foundation/KLogger.h"

#include <algorithm>

KDSPKelvanPreset::KDSPKelvanPreset (juce::uint32 blockSize, juce::uint32 roomAtFirst, juce::int32 largestDataSize)
    : slotBufferSize (blockSize), initialRoom (roomAtFirst), maxDataSize (largestDataSize)
{
}

KDSPKelvanPreset::~KDSPKelvanPreset() = default;

void KDSPKelvanPreset::klogPresetID (const char* message, juce::uint16 presetID)
{
    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (message) + juce::String (presetID));
}

KDSPKelvanPreset::Slot* KDSPKelvanPreset::kgetSlot (juce::uint16 presetID, const char* invalidMessage)
{
    // With 200 slots, ID 199 is the last one accepted and 200 is logged. The slot returned stays
    // in place in the array even when its bytes move.
    if (presetID >= slotCount)
    {
        klogPresetID (invalidMessage, presetID);
        return nullptr;
    }
    return &slots[presetID];
}

void KDSPKelvanPreset::kensureRoom (Slot& slot, juce::uint32 size)
{
    // A request above slotBufferSize is cut to it without a message. With an initial room of 1000
    // and a slot size of 5000, a first request for 10 bytes makes 1000; a later one for 1200
    // doubles that to 2000.
    size = juce::jmin (juce::jmax (size, initialRoom), slotBufferSize);
    if (slot.bytes.size() >= size)
        return;

    // Grown in doubling steps, so that a preset written record by record is copied only a
    // few times.
    const auto doubled = juce::jmin ((juce::uint32) slot.bytes.size() * 2, slotBufferSize);
    slot.bytes.resize (juce::jmax (size, doubled), KImageBytes::kFill);
}

juce::String KDSPKelvanPreset::khashSlot (Slot& slot, juce::uint32 length, juce::uint32 hashField)
{
    auto* bytes = slot.bytes.data();
    // The hash cannot cover its own text, so the field is blanked first; hashing an unchanged slot
    // again then gives the same result. The caller ensures that `length` and the 32-byte field lie
    // within the slot's bytes.
    KImageBytes::Kfill (bytes + hashField, 32);
    slot.hash = KUtility::KgetMD5Text (bytes, length);
    KImageBytes::KputTextField (bytes + hashField, 32, slot.hash);
    return slot.hash;
}

void KDSPKelvanPreset::KinitializePreset (juce::uint64 id)
{
    deviceID = id;
    for (juce::uint32 i = 0; i < slotCount; ++i)
    {
        auto& slot = slots[i];
        slot.hash = {};
        // Buffers keep their length here, so a slot that had one still counts as present in the
        // base KhasPreset. KclearPreset is the call that drops it.
        std::fill (slot.bytes.begin(), slot.bytes.end(), KImageBytes::kFill);
        slot.dataSize = 0;
    }
}

bool KDSPKelvanPreset::KenablePreset (juce::uint16 presetID, const juce::String&, bool)
{
    auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KenablePreset: Invalid preset ID:");
    if (slot == nullptr)
        return false;

    // A buffer that already has this room keeps its old bytes; just the hash and the size start
    // afresh.
    kensureRoom (*slot, initialRoom);
    slot->hash = {};
    slot->dataSize = 0;
    return true;
}

bool KDSPKelvanPreset::KhasPreset (juce::uint16 presetID)
{
    const auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KhasPreset: Invalid preset ID:");
    return slot != nullptr && ! slot->bytes.empty();
}

bool KDSPKelvanPreset::KwriteNextPresetValue (juce::uint16, const juce::String&, juce::int32)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanPreset::KwriteNextPresetValue: Program error, should not be called");
    return false;
}

bool KDSPKelvanPreset::KwriteNextPresetValue (juce::uint16, juce::uint32)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanPreset::KwriteNextPresetValue: Program error, should not be called");
    return false;
}

bool KDSPKelvanPreset::KwriteNextDisabledPresetValue (juce::uint16)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanPreset::KwriteNextDisabledPresetValue: Program error, should not be called");
    return false;
}

void KDSPKelvanPreset::KgenerateAllHashes()
{
    for (juce::uint32 i = 0; i < slotCount; ++i)
        KgenerateHash ((juce::uint16) i);
}

juce::String KDSPKelvanPreset::KgetHash (juce::uint16 presetID)
{
    const auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KgetHash: Invalid preset ID:");
    return slot != nullptr ? slot->hash : juce::String();
}

juce::uint8* KDSPKelvanPreset::KgetEntirePresetBuffer (juce::uint16 presetID, juce::uint32& size)
{
    size = 0;
    auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KgetEntirePresetBuffer: Invalid preset ID:");
    if (slot == nullptr)
        return nullptr;

    // KupdatePresetDataSize also accepts a size for a slot without buffer; that size must not
    // describe the 0xFF block about to be made.
    if (slot->bytes.empty())
        slot->dataSize = 0;
    // The caller may write up to the full block, so it must all exist before the pointer goes out.
    kensureRoom (*slot, slotBufferSize);
    size = slotBufferSize;
    return slot->bytes.data();
}

const juce::uint8* KDSPKelvanPreset::KgetFilledPresetBuffer (juce::uint16 presetID, juce::uint32& size)
{
    size = 0;
    auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KgetFilledPresetBuffer: Invalid preset ID:");
    if (slot == nullptr)
        return nullptr;

    if (slot->bytes.empty())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPKelvanPreset->KgetFilledPresetBuffer: Null buffer detected");
        return nullptr;
    }

    size = KgetFilledPresetSize (presetID);
    return slot->bytes.data();
}

bool KDSPKelvanPreset::KupdatePresetDataSize (juce::uint16 presetID, juce::int32 size)
{
    auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KupdatePresetDataSize: Invalid preset ID:");
    if (slot == nullptr)
        return false;

    // The size comes from a device: one beyond the slot would send the hash, the upload and
    // the cache writer past its end.
    if (size < 0 || size > maxDataSize)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPKelvanPreset->KupdatePresetDataSize: Invalid data size:" + juce::String (size));
        return false;
    }

    // Stored before the room is made, so that KgetFilledPresetSize can work from the new size.
    slot->dataSize = size;
    // A slot without buffer just records the size and stays absent for KhasPreset.
    if (! slot->bytes.empty())
        kensureRoom (*slot, KgetFilledPresetSize (presetID));
    return true;
}

void KDSPKelvanPreset::KclearPreset (juce::uint16 presetID)
{
    if (auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KclearPreset: Invalid preset ID:"))
        *slot = Slot();
}

void KDSPKelvanPreset::KclearAllPresets()
{
    // Covers the whole array, including slots at or above slotCount.
    for (auto& slot : slots)
        slot = Slot();
}
