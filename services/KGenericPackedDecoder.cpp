/*
 * Walks a packed message as a run of tags, each followed by an operand count that the tag alone
 * fixes. Text and slot tags write into the caller's identifier, number tags replace one running
 * value, and the report tag hands both to the callback. The order of tags in the message therefore
 * matters: a report carries whatever the tags before it left behind.
 */
#include "services/KGenericPackedDecoder.h"

#include "dsp/KDSPGenericParameterID.h"
#include "foundation/KLogger.h"

#include <array>

namespace
{
    constexpr juce::uint8 kPackedStartByte = 1;
    // Bytes 1 and 2 are passed over unread, so a message of one to three bytes with the right
    // start byte succeeds without reporting.
    constexpr int kPackedFirstTag = 3;

    constexpr juce::uint8 kTagEnd = 2;
    constexpr juce::uint8 kTagFirstText = 3;   // 4 operand bytes
    constexpr juce::uint8 kTagLastText = 7;    // 8 operand bytes
    constexpr juce::uint8 kTagSkipByte = 8;
    constexpr juce::uint8 kTagFirstSlotByte = 9;
    constexpr juce::uint8 kTagLastSlotByte = 12;
    constexpr juce::uint8 kTagFirstNumber = 16; // 1 digit
    constexpr juce::uint8 kTagLastNumber = 24;  // 9 digits
    constexpr juce::uint8 kTagReport = 31;

    constexpr juce::uint32 kPackedCharacterBase = 32;
    constexpr juce::uint32 kPackedDigitBase = 96;

    // The key slot that each of the tags 9 to 12 writes.
    constexpr std::array<int, 4> kSlotOfByteTag { 3, 4, 1, 2 };

    // Tags outside the known ranges count as having no operands, so the byte after one is read as
    // the next tag.
    int packedOperandCount (juce::uint8 tag) noexcept
    {
        if (tag >= kTagFirstText && tag <= kTagLastText)
            return tag - kTagFirstText + 4;
        if (tag == kTagSkipByte || (tag >= kTagFirstSlotByte && tag <= kTagLastSlotByte))
            return 1;
        if (tag >= kTagFirstNumber && tag <= kTagLastNumber)
            return tag - kTagFirstNumber + 1;
        return 0;
    }

    void packedStoreText (KDSPGenericParameterID& parameter, const juce::uint8* bytes, int count)
    {
        if (parameter.KgetKeyData().KgetSegmentType (0) != K_GENERIC_DATA_BINARY)
            return;

        // The identifier's key is a hash over the stored bytes: pad as the proxies' keys are.
        juce::MemoryBlock padded (bytes, (size_t) count);
        // Rounds up to a multiple of four with zero bytes: 5 becomes 8, while 4 and 8 stay.
        padded.setSize ((size_t) ((count + 3) & ~3), true);
        parameter.KsetBinaryData (0, padded.getData(), (juce::uint32) padded.getSize());
    }
}

// False does not undo anything: identifier changes and reports made before the bad tag stand.
bool KGenericPackedDecoder::Kdecode (const juce::uint8* data, int length, KDSPGenericParameterID& parameter, const Reporter& report)
{
    if (data == nullptr || length < 1 || data[0] != kPackedStartByte)
        return false;

    // Kept across reports, so two in a row give the same number, and one before any number tag
    // gives 0.
    juce::int32 current = 0;
    for (int index = kPackedFirstTag; index < length;)
    {
        const auto tag = data[index++];
        if (tag == kTagEnd)
            break;

        const int operands = packedOperandCount (tag);
        // Must come before the operands are read; index never exceeds length here, so the
        // difference cannot be negative.
        if (operands > length - index)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericPackedDecoder->Kdecode: Tag " + juce::String ((int) tag)
                                                  + " runs past the end of the message. Decoding stopped!");
            return false;
        }

        const auto* operand = data + index;
        index += operands;

        if (tag >= kTagFirstText && tag <= kTagLastText)
        {
            packedStoreText (parameter, operand, operands);
        }
        else if (tag >= kTagFirstSlotByte && tag <= kTagLastSlotByte)
        {
            const int slot = kSlotOfByteTag[(size_t) (tag - kTagFirstSlotByte)];
            // A slot of another type is left alone, though its operand is already consumed. Byte
            // 37 stores 5.
            if (parameter.KgetKeyData().KgetSegmentType (slot) == K_GENERIC_DATA_UINT8)
                parameter.KsetUInt8 (slot, (juce::uint8) (operand[0] - kPackedCharacterBase));
        }
        else if (tag >= kTagFirstNumber && tag <= kTagLastNumber)
        {
            // 32-bit arithmetic, wrapping: nine digits can pass it, and a byte below 32 is a
            // negative digit.
            juce::uint32 number = 0;
            // Most significant digit first: bytes 33 and 37 give 1, then 1 * 96 + 5 = 101.
            for (int i = 0; i < operands; ++i)
                number = number * kPackedDigitBase + (juce::uint32) operand[i] - kPackedCharacterBase;
            current = (juce::int32) number;
        }
        else if (tag == kTagReport && report)
        {
            report (parameter, juce::var (current));
        }
    }
    // Also reached when the data runs out without an end tag.
    return true;
}
