/*
 * Walks a raw block of target and value records and calls the sink for each target that parses as
 * a parameter path. One identifier gets the device ID and DSP type up front and is parsed and
 * keyed again for each record.
 */
#include "proxies/KPembraCurrentValueBlock.h"

#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KPresetBuffer.h"

namespace
{
    /** The bytes as text: UTF-8 when they are valid UTF-8, else one character per byte. */
    juce::String currentValueBlockText (const char* bytes, juce::uint32 length)
    {
        // A lone byte 0xE9 fails this test and takes the loop below, where it becomes the
        // character U+00E9.
        if (juce::CharPointer_UTF8::isValidString (bytes, (int) length))
            return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length));

        juce::String text;
        text.preallocateBytes ((size_t) length * 2);
        // The cast to an unsigned byte keeps 0x80 to 0xFF from being sign-extended. A zero byte
        // ends the text early.
        for (juce::uint32 i = 0; i < length && bytes[i] != 0; ++i)
            text += (juce::juce_wchar) (juce::uint8) bytes[i];
        return text;
    }
}

bool KPembraCurrentValueBlock::KwalkBlock (const juce::uint8* buffer, juce::uint32 size, juce::uint64 deviceID, const KRecordSink& sink)
{
    if (buffer == nullptr || ! sink)
        return true;

    KDSPKelvanParameterID identifier;
    identifier.KsetDevicePhysicalID (deviceID);
    identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);

    juce::uint32 position = 0;
    const char* target = nullptr;
    const char* value = nullptr;
    juce::uint32 targetLength = 0, valueLength = 0;
    while (position < size && KUtility::KreadNextPresetRecord (buffer, size, position, target, targetLength, value, valueLength))
    {
        if (target == nullptr || targetLength == 0)
            continue;

        const auto path = currentValueBlockText (target, targetLength);
        if (! identifier.KparseTargetPath (path))
            continue;
        identifier.KupdateParameterKey();

        sink (identifier, value != nullptr ? currentValueBlockText (value, valueLength) : juce::String());
    }
    return true;
}
