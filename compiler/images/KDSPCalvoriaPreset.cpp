/*
 * Stores presets as fixed 20992-byte blocks, one per slot, and moves the whole set to and from a
 * cache file. Enabling a preset writes its header; the values are then appended in sequence, the
 * slot's count choosing the place, and a disabled value uses up its place without being written.
 * Reading goes by index and consults the state byte first. The file holds whole blocks, so header,
 * states and values travel together.
 */
#include "compiler/images/KDSPCalvoriaPreset.h"

#include "compiler/images/KImageBytes.h"
#include "compiler/images/KImageCacheFile.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr const char* kCalvoriaPresetCacheSuffix = "_Preset.dat";
}

KDSPCalvoriaPreset::KDSPCalvoriaPreset()
    : KDSPKelvanPreset (kSlotSize, kSlotSize, kMaxValues)
{
}

KDSPCalvoriaPreset::~KDSPCalvoriaPreset() = default;

void KDSPCalvoriaPreset::KinitializePreset (juce::uint64 id)
{
    // The cache file methods loop over this count: 70 slots make a file of 70 × 20992 = 1469440
    // bytes.
    slotCount = kInitializedSlots;
    KDSPKelvanPreset::KinitializePreset (id);
}

bool KDSPCalvoriaPreset::KenablePreset (juce::uint16 presetID, const juce::String& name, bool noMute)
{
    if (! KDSPKelvanPreset::KenablePreset (presetID, name, noMute))
        return false;

    auto* block = slots[presetID].bytes.data();
    block[kUsedField] = 0;
    // The name fills bytes 1 to 32 and so ends right before the hash field at 33.
    KImageBytes::KputTextField (block + kNameField, kNameSize, name);
    block[kNoMuteField] = noMute ? 0xff : 0;
    return true;
}

bool KDSPCalvoriaPreset::KhasPreset (juce::uint16 presetID)
{
    // The base check has to come first: the used flag may only be read in a valid slot that has a
    // buffer.
    return KDSPKelvanPreset::KhasPreset (presetID) && slots[presetID].bytes[kUsedField] == 0;
}

juce::String KDSPCalvoriaPreset::KgenerateHash (juce::uint16 presetID)
{
    auto* slot = kgetSlot (presetID, "KDSPCalvoriaPreset->KgenerateHash: Invalid preset ID:");
    if (slot == nullptr)
        return {};

    if (slot->bytes.empty())
    {
        // A slot without buffer also loses its stored hash, so that none from earlier contents
        // remains.
        slot->hash = {};
        return slot->hash;
    }

    return khashSlot (*slot, kSlotSize, kHashField);
}

juce::String KDSPCalvoriaPreset::KgetPresetName (juce::uint16 presetID)
{
    const auto* slot = kgetSlot (presetID, "KDSPCalvoriaPreset->KgetPresetName: Invalid preset ID:");
    if (slot == nullptr || slot->bytes.empty() || slot->bytes[kUsedField] == 0xff)
        return {};
    return KImageBytes::KgetTextField (slot->bytes.data() + kNameField, kNameSize);
}

// Both append methods get their slot here, so the limit is kept in one place. The last value,
// 4093, has its state byte at 512 + 4093 = 4605 and its data at 4608 + 4 × 4093 = 20980, both
// inside their sections.
KDSPKelvanPreset::Slot* KDSPCalvoriaPreset::kgetWritableSlot (juce::uint16 presetID, const char* invalidMessage)
{
    auto* slot = kgetSlot (presetID, invalidMessage);
    if (slot == nullptr || slot->bytes.empty() || slot->dataSize >= kMaxValues)
        return nullptr;
    return slot;
}

bool KDSPCalvoriaPreset::KwriteNextPresetValue (juce::uint16 presetID, juce::uint32 value)
{
    auto* slot = kgetWritableSlot (presetID, "KDSPCalvoriaPreset->KwriteNextPresetValue: Invalid preset ID:");
    if (slot == nullptr)
        return false;

    // The count before the append is the value's index: value 2 sets state byte 514 and goes to
    // offset 4608 + 4 × 2 = 4616.
    const auto n = (juce::uint32) slot->dataSize;
    slot->bytes[kStateSection + n] = 0;
    KImageBytes::KputU32 (slot->bytes.data() + kValueSection + 4 * n, value);
    ++slot->dataSize;
    return true;
}

bool KDSPCalvoriaPreset::KwriteNextDisabledPresetValue (juce::uint16 presetID)
{
    auto* slot = kgetWritableSlot (presetID, "KDSPCalvoriaPreset->KwriteNextDisabledPresetValue: Invalid preset ID:");
    if (slot == nullptr)
        return false;

    // Raising the count alone skips the place, which keeps the later values in line with their
    // netlist entries. The state byte is not written, so it must still hold the 0xFF of an unused
    // block.
    ++slot->dataSize;
    return true;
}

juce::uint32 KDSPCalvoriaPreset::KgetFilledPresetSize (juce::uint16 presetID)
{
    // The size does not depend on how many values were written; an invalid ID gives 0.
    return kgetSlot (presetID, "KDSPKelvanPreset->KgetFilledPresetSize: Invalid preset ID:") != nullptr ? kSlotSize : 0;
}

bool KDSPCalvoriaPreset::KgetPresetDataValue (juce::uint16 presetID, juce::int32 index, juce::uint32& value)
{
    const auto* slot = kgetSlot (presetID, "KDSPCalvoriaPreset->KgetPresetDataValue: Invalid preset ID:");
    if (slot == nullptr)
        return false;

    if (index < 0 || index >= kMaxValues)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPCalvoriaPreset->KgetPresetDataValue: Invalid data index:" + juce::String (index));
        return false;
    }

    // The out parameter keeps its old content whenever the answer is false, so callers must look
    // at the result before they use it.
    if (slot->bytes.empty() || slot->bytes[kUsedField] != 0 || slot->bytes[kStateSection + (juce::uint32) index] != 0)
        return false;

    value = KImageBytes::KgetU32 (slot->bytes.data() + kValueSection + 4 * (juce::uint32) index);
    return true;
}

bool KDSPCalvoriaPreset::KwriteToCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KDSPCalvoriaPreset->KwriteToCacheFile: Cannot read, device ID 0",
        "KDSPCalvoriaPreset->KwriteToCacheFile: error removing old preset File:",
        "KDSPCalvoriaPreset->KwriteToCacheFile: error writing preset File:"
    };

    return KImageCacheFile::KwriteCacheFile (deviceID, kCalvoriaPresetCacheSuffix, messages, [this] (juce::OutputStream& stream) {
        // The filler block is built when the first slot without buffer turns up and is then reused
        // for the others.
        std::vector<juce::uint8> empty;
        for (juce::uint32 i = 0; i < slotCount; ++i)
        {
            const auto& bytes = slots[i].bytes;
            if (bytes.empty() && empty.empty())
                empty.assign (kSlotSize, KImageBytes::kFill);

            // Slots without buffer must be written too, because the loader finds a block by its
            // position alone: slot 3 starts at 3 × 20992 = 62976.
            if (! stream.write ((bytes.empty() ? empty : bytes).data(), kSlotSize))
                return false;
        }
        return true;
    });
}

bool KDSPCalvoriaPreset::KloadFromCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KDSPCalvoriaPreset->KloadFromCacheFile: Cannot load, device ID 0",
        "KDSPCalvoriaPreset->KloadFromCacheFile: File Not Found"
    };

    auto stream = KImageCacheFile::KopenCacheFile (deviceID, kCalvoriaPresetCacheSuffix, messages);
    if (stream == nullptr)
        return false;

    for (juce::uint32 i = 0; i < slotCount; ++i)
    {
        std::vector<juce::uint8> block (kSlotSize);
        const bool complete = KImageCacheFile::KreadExactly (*stream, block.data(), kSlotSize);

        auto& slot = slots[i];
        // The slot is emptied before the block is judged, so nothing it held before the load
        // survives. After the end of a short file the remaining slots are emptied in the same way,
        // and the answer is still true.
        slot = Slot();
        if (complete && block[kUsedField] == 0)
            slot.bytes = std::move (block);
    }
    return true;
}
