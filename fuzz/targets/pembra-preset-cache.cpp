// The preset cache file of a first-family processor as its proxy reads it back: any bytes load
// (or end the load) without reading past them, every slot loaded holds a record whose header
// names that slot and whose text fits it, and the records loaded, written back to back as the
// cache file is written, load into the same slots again.

#include "compiler/images/KDSPPembraPreset.h"

#include <cstdint>
#include <cstdlib>

namespace
{
// A broken promise is a finding: abort, so that libFuzzer keeps the input.
void kexpectPresetCache (bool condition)
{
    if (! condition)
        std::abort();
}

juce::MemoryBlock kfilledBlock (KDSPPembraPreset& preset, juce::uint16 slot)
{
    juce::uint32 size = 0;
    const auto* data = preset.KgetFilledPresetBuffer (slot, size);
    return data != nullptr ? juce::MemoryBlock (data, size) : juce::MemoryBlock();
}

juce::uint32 kbigEndian (const juce::MemoryBlock& block, size_t at, size_t bytes)
{
    juce::uint32 value = 0;
    for (size_t i = 0; i < bytes; ++i)
        value = (value << 8) | static_cast<const juce::uint8*> (block.getData())[at + i];
    return value;
}
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* input, std::size_t inputSize)
{
    if (inputSize > 4 * 1024 * 1024)
        return 0;

    KDSPPembraPreset preset;
    juce::MemoryInputStream stream (input, inputSize, false);
    kexpectPresetCache (preset.KloadFromCacheStream (stream));

    juce::MemoryOutputStream rewritten;
    for (juce::uint16 slot = 0; slot < KDSPPembraPreset::kMaxSlots; ++slot)
    {
        if (! preset.KhasPreset (slot))
            continue;

        const auto block = kfilledBlock (preset, slot);
        kexpectPresetCache (block.getSize() >= KDSPPembraPreset::kHeaderSize);
        kexpectPresetCache (kbigEndian (block, 0, 2) == slot);
        const auto textSize = kbigEndian (block, 2, 4);
        kexpectPresetCache (textSize > 0 && textSize <= KDSPPembraPreset::kTextCapacity);
        kexpectPresetCache (block.getSize() == KDSPPembraPreset::kHeaderSize + textSize);
        rewritten.write (block.getData(), block.getSize());
    }

    KDSPPembraPreset again;
    juce::MemoryInputStream reread (rewritten.getData(), rewritten.getDataSize(), false);
    kexpectPresetCache (again.KloadFromCacheStream (reread));
    for (juce::uint16 slot = 0; slot < KDSPPembraPreset::kMaxSlots; ++slot)
    {
        kexpectPresetCache (again.KhasPreset (slot) == preset.KhasPreset (slot));
        if (preset.KhasPreset (slot))
            kexpectPresetCache (kfilledBlock (again, slot) == kfilledBlock (preset, slot));
    }
    return 0;
}
