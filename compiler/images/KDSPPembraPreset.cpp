/*
 * Keeps each preset as one block of bytes, a big-endian header followed by text records, and moves
 * these blocks between memory and a per-device cache file. A slot must be enabled or loaded before
 * it takes values, because appending, name lookup and saving all work on the header put there. The
 * text length is held twice, in the slot's dataSize and in the header: hashing and reading go by
 * the first, saving by the second. Loading fills slots block by block and recomputes the hash of
 * each, while reading records back walks the text by a position that the caller keeps.
 */
#include "compiler/images/KDSPPembraPreset.h"

#include "compiler/images/KImageBytes.h"
#include "compiler/images/KImageCacheFile.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KPresetBuffer.h"
#include "foundation/KTextConversions.h"

#include <algorithm>

namespace
{
    constexpr const char* kPembraPresetCacheSuffix = "_Preset.dat";

    // An enabled slot starts with this much in memory; most presets need little more.
    constexpr juce::uint32 kPembraPresetInitialRoom = 4096;
}

KDSPPembraPreset::KDSPPembraPreset()
    : KDSPKelvanPreset (kSlotSize, kPembraPresetInitialRoom, (juce::int32) kTextCapacity)
{
}

KDSPPembraPreset::~KDSPPembraPreset() = default;

void KDSPPembraPreset::KinitializePreset (juce::uint64 id)
{
    // slotCount bounds both the loop that saves and the IDs that a load accepts.
    slotCount = kMaxSlots;
    KDSPKelvanPreset::KinitializePreset (id);
}

bool KDSPPembraPreset::KenablePreset (juce::uint16 presetID, const juce::String& name, bool noMute)
{
    if (! KDSPKelvanPreset::KenablePreset (presetID, name, noMute))
        return false;

    // The base call comes first because its success is what permits indexing slots with this ID
    // and writing through the pointer.
    auto* header = slots[presetID].bytes.data();
    KImageBytes::KputU16 (header + kPresetIDField, presetID);
    // The fields are packed without alignment: the ID takes bytes 0-1, this size 2-5, the flag 6
    // and the name 7-38, so the hash field begins at 39. Writing them byte by byte avoids
    // unaligned access.
    KImageBytes::KputU32 (header + kDataSizeField, 0);
    header[kNoMuteField] = noMute ? 0xff : 0;
    KImageBytes::KputTextField (header + kNameField, kNameSize, name);
    return true;
}

bool KDSPPembraPreset::KhasPreset (juce::uint16 presetID)
{
    return KDSPKelvanPreset::KhasPreset (presetID) && slots[presetID].dataSize > 0;
}

juce::String KDSPPembraPreset::KgenerateHash (juce::uint16 presetID)
{
    auto* slot = kgetSlot (presetID, "KDSPPembraPreset->KgenerateHash: Invalid preset ID:");
    if (slot == nullptr)
        return {};

    // A preset without text has no hash. The stored one is cleared as well, so that a hash of
    // earlier contents does not linger in the slot.
    if (slot->bytes.empty() || slot->dataSize <= 0)
    {
        slot->hash = {};
        return slot->hash;
    }

    return khashSlot (*slot, kHeaderSize + (juce::uint32) slot->dataSize, kHashField);
}

juce::String KDSPPembraPreset::KgetPresetName (juce::uint16 presetID)
{
    const auto* slot = kgetSlot (presetID, "KDSPPembraPreset->KgetPresetName: Invalid preset ID:");
    if (slot == nullptr || slot->bytes.empty())
        return {};
    // A name of 32 bytes or more fills its field without a terminator, so the read is bounded by
    // the field size and not by a zero byte alone.
    return KImageBytes::KgetTextField (slot->bytes.data() + kNameField, kNameSize);
}

bool KDSPPembraPreset::KwriteNextPresetValue (juce::uint16 presetID, const juce::String& target, juce::int32 value)
{
    auto* slot = kgetSlot (presetID, "KDSPPembraPreset->KwriteNextPresetValue: Invalid preset ID:");
    if (slot == nullptr || slot->bytes.empty())
        return false;

    // The lengths are counted in UTF-8 bytes, not characters, since bytes are what the slot
    // stores.
    const juce::String number (value);
    const auto targetLength = (juce::uint32) target.getNumBytesAsUTF8();
    const auto numberLength = (juce::uint32) number.getNumBytesAsUTF8();

    // Room for the record first; a record that cannot fit the 1 MiB is refused below.
    const auto needed = (juce::uint64) kHeaderSize + (juce::uint32) slot->dataSize + targetLength + numberLength + 2;
    // The sum is taken in 64 bits so that a very long target cannot wrap it. For an empty slot,
    // the target "/a" and the value -60, it is 80 + 0 + 2 + 3 + 2 = 87 bytes.
    kensureRoom (*slot, (juce::uint32) juce::jmin (needed, (juce::uint64) kSlotSize));

    // The append works on a copy of the length, so a refused record leaves both stored sizes as
    // they were.
    auto used = (juce::uint32) slot->dataSize;
    if (! KUtility::KaddNextPresetValueToBuffer (slot->bytes.data() + kHeaderSize,
                                                 (juce::uint32) slot->bytes.size() - kHeaderSize, used,
                                                 target.toRawUTF8(), targetLength, number.toRawUTF8(), numberLength))
        return false;

    // Both sizes change together. If they drifted apart, a save would write a different amount of
    // text from what the hash covers.
    slot->dataSize = (juce::int32) used;
    KImageBytes::KputU32 (slot->bytes.data() + kDataSizeField, used);
    return true;
}

juce::uint32 KDSPPembraPreset::KgetFilledPresetSize (juce::uint16 presetID)
{
    const auto* slot = kgetSlot (presetID, "KDSPKelvanPreset->KgetFilledPresetSize: Invalid preset ID:");
    // A valid slot without text still counts its 80 header bytes; 0 stands for an ID that has no
    // slot.
    return slot != nullptr ? kHeaderSize + (juce::uint32) slot->dataSize : 0;
}

bool KDSPPembraPreset::KobtainParamIDAndDateFromBuffer (juce::uint16 presetID, juce::uint32& position,
                                                        KDSPParameterID& id, juce::int32& value)
{
    auto* slot = kgetSlot (presetID, "KDSPPembraPreset->KobtainParamIDAndDateFromBuffer: Invalid preset ID:");
    if (slot == nullptr)
        return false;

    // The position counts from the start of the text, not of the slot. Running out of range is
    // logged, unlike an empty slot or the end of the text, which return false quietly.
    if (position >= kTextCapacity || position >= KgetSlotBufferSize())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPPembraPreset->KobtainParamIDAndDateFromBuffer: BufferIndex out of range."
                                                  + juce::String (" Max size of buffer:") + juce::String (KgetSlotBufferSize())
                                                  + " pointer:" + juce::String (position));
        return false;
    }

    if (slot->bytes.empty() || slot->dataSize <= 0)
        return false;

    const char* target = nullptr;
    const char* valueText = nullptr;
    juce::uint32 targetLength = 0;
    juce::uint32 valueLength = 0;
    // The two pointers lead into the slot's own text and come with lengths, so they are turned
    // into strings by length and not as terminated text.
    if (! KUtility::KreadNextPresetRecord (slot->bytes.data() + kHeaderSize, (juce::uint32) slot->dataSize, position,
                                           target, targetLength, valueText, valueLength))
        return false;

    // A record without value text reads as 0.
    value = valueText != nullptr
                ? KUtility::KparseLeadingInteger (KImageBytes::KgetText (reinterpret_cast<const juce::uint8*> (valueText), valueLength))
                : 0;

    const auto targetPath = KImageBytes::KgetText (reinterpret_cast<const juce::uint8*> (target), targetLength);
    id.KsetDevicePhysicalID (deviceID);

    // The position has already moved past this record, so a target that cannot be decoded is
    // logged and the call still returns true. A caller looping until false therefore goes on to
    // the next record.
    auto* pathIdentifier = dynamic_cast<KDSPKelvanParameterID*> (&id);
    if (pathIdentifier == nullptr || ! pathIdentifier->KparseTargetPath (targetPath))
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPPembraPreset->KobtainParamIDAndDateFromBuffer: Cannot decode target : " + targetPath);

    id.KupdateParameterKey();
    return true;
}

bool KDSPPembraPreset::KwriteToCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KDSPPembraPreset->KwriteToCacheFile: Cannot read, device ID 0",
        "KDSPPembraPreset->KwriteToCacheFile: error removing old preset File:",
        "KDSPPembraPreset->KwriteToCacheFile: error writing preset File:"
    };

    return KImageCacheFile::KwriteCacheFile (deviceID, kPembraPresetCacheSuffix, messages, [this] (juce::OutputStream& stream) {
        for (juce::uint32 i = 0; i < slotCount; ++i)
        {
            auto& slot = slots[i];
            // A header that does not carry its own slot number was not filled in for this slot.
            // One whose ID bytes are still 0xFF, for instance, reads as 65535 and matches no
            // index.
            if (slot.bytes.empty() || KImageBytes::KgetU16 (slot.bytes.data() + kPresetIDField) != i)
                continue;

            // The header's size is what a load reads back; one from a device that exceeds
            // the slot would make the block run past it.
            const auto size = KImageBytes::KgetU32 (slot.bytes.data() + kDataSizeField);
            if (size == 0)
                continue;
            if (size > kTextCapacity)
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "KDSPPembraPreset->KwriteToCacheFile: Invalid data size in preset:" + juce::String (i));
                continue;
            }

            // The header may declare more text than is held in memory, so the block is grown
            // before that many bytes are read from it.
            kensureRoom (slot, kHeaderSize + size);
            // Returning false fails the whole save, and the previous cache file then stays in
            // place.
            if (! stream.write (slot.bytes.data(), kHeaderSize + size))
                return false;
        }
        return true;
    });
}

bool KDSPPembraPreset::KloadFromCacheFile()
{
    constexpr KImageCacheFile::KMessages messages {
        "KDSPPembraPreset->KloadFromCacheFile: Cannot load, device ID 0",
        "KDSPPembraPreset->KloadFromCacheFile: File Not Found"
    };

    auto stream = KImageCacheFile::KopenCacheFile (deviceID, kPembraPresetCacheSuffix, messages);
    return stream != nullptr && KloadFromCacheStream (*stream);
}

bool KDSPPembraPreset::KloadFromCacheStream (juce::InputStream& stream)
{
    juce::uint8 header[kHeaderSize];
    // Fewer than 80 bytes left cannot hold a header, so such a tail ends the loop without a log
    // line.
    while (stream.getNumBytesRemaining() >= (juce::int64) kHeaderSize && KImageCacheFile::KreadExactly (stream, header, kHeaderSize))
    {
        const auto presetID = KImageBytes::KgetU16 (header + kPresetIDField);
        const auto size = KImageBytes::KgetU32 (header + kDataSizeField);

        // A size no slot can hold is no record's: the header alone is passed over and the
        // next header is read right after it.
        if (size > kTextCapacity)
            continue;

        // A record of a slot beyond the table is passed over whole, its text with it: the
        // next header is read where it begins, never from inside that text, whose bytes could
        // otherwise land in a slot that is later sent to the unit. A text longer than what
        // remains ends the file.
        if (presetID >= slotCount)
        {
            if ((juce::int64) size > stream.getNumBytesRemaining())
                break;
            if (! stream.setPosition (stream.getPosition() + (juce::int64) size))
                break;
            continue;
        }

        // The record is assembled apart from its slot and moved in once complete, so a block cut
        // short leaves the slot's earlier contents intact. A size of 20 makes a block of 100
        // bytes. A size of 0 is accepted too and gives a slot that KhasPreset does not count.
        std::vector<juce::uint8> block (kHeaderSize + size);
        std::copy (header, header + kHeaderSize, block.begin());
        if (! KImageCacheFile::KreadExactly (stream, block.data() + kHeaderSize, size))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "Cannot read in full data segment of size :" + juce::String (size));
            break;
        }

        // A later record with the same ID replaces the earlier one.
        auto& slot = slots[presetID];
        slot.bytes = std::move (block);
        // The size must be set before the hash is made, because KgenerateHash takes the length to
        // cover from it.
        slot.dataSize = (juce::int32) size;
        KgenerateHash (presetID);
    }
    return true;
}
