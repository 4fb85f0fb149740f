/*
 * Packs target and value records into a caller's byte buffer and reads them back one per call.
 * Both kinds of append share one body, which closes the newest record with CR and turns that CR
 * into the separator when another record follows. Nothing stored marks a record as text or number:
 * the reader decides by the target's prefix. The prefix test, the terminators and the size counted
 * for them must therefore change together.
 */
#include "foundation/KPresetBuffer.h"

#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
    constexpr juce::uint8 kSeparator = ';';
    constexpr juce::uint8 kColon = ':';
    constexpr juce::uint8 kCarriageReturn = 0x0D;
    constexpr juce::uint8 kSlash = '/';
    // The length of both text prefixes; the comparison below covers just these bytes, so "/CTLX"
    // counts as a text target too.
    constexpr int kPrefixLength = 4;

    // Only the bytes that exist are compared, so a target shorter than the prefix never
    // counts as a text target.
    bool isTextTarget (const void* target, juce::uint32 length)
    {
        if (target == nullptr || length < (juce::uint32) kPrefixLength)
            return false;

        return std::memcmp (target, KUtility::kTextTargetPrefixControl, kPrefixLength) == 0
               || std::memcmp (target, KUtility::kTextTargetPrefixDebug, kPrefixLength) == 0;
    }

    /** The shared body of both appenders: terminator is the bytes written between the value
        and CR (none for numbers, one zero byte for texts). */
    bool appendRecord (juce::uint8* buffer, juce::uint32 capacity, juce::uint32& used,
                       const char* target, juce::uint32 targetLength,
                       const char* value, juce::uint32 valueLength, bool textValue)
    {
        if (buffer == nullptr)
            return false;

        if ((target == nullptr && targetLength > 0) || (value == nullptr && valueLength > 0))
        {
            jassertfalse; // a length without its bytes
            return false;
        }

        // The colon and the CR, plus the zero byte of a text: "/A" with "5" takes 2 + 1 + 2 = 5
        // bytes.
        const juce::uint32 overhead = textValue ? 3 : 2;

        // Summed in 64 bits: lengths near the 32-bit limit must not wrap round and pass.
        if ((std::uint64_t) used + targetLength + valueLength + overhead > capacity)
            return false;

        // A mismatch is logged and the record still written. The reader goes by the target, so a
        // number under a text target would be searched for a zero byte it does not carry.
        if (textValue && ! isTextTarget (target, targetLength))
            KUtility::KwriteLog (K_LOG_ERROR, "KUtility::KaddNextStringSegmentToBuffer: Detected writing non CTL and D_B target as string. Warning this can cause error !!!!");
        else if (! textValue && isTextTarget (target, targetLength))
            KUtility::KwriteLog (K_LOG_ERROR, "Detected writing numeric data to CTL and D_B target. Warning this can cause error !!!!");

        // Done after the checks, so a refused record leaves the closing CR in place. After "/A:5"
        // and CR, used is 5: byte 4 becomes ';' and the new record starts at byte 5.
        if (used > 0)
            buffer[used - 1] = kSeparator;

        auto* out = buffer + used;
        // An empty part may come as a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (targetLength > 0)
            std::memcpy (out, target, targetLength);
        out += targetLength;
        *out++ = kColon;
        if (valueLength > 0)
            std::memcpy (out, value, valueLength);
        out += valueLength;
        if (textValue)
            *out++ = 0;
        *out = kCarriageReturn;

        used += targetLength + valueLength + overhead;
        return true;
    }

    void traceWrongTarget (const juce::uint8* buffer, juce::uint32 size, juce::uint32 position)
    {
        // The trace windows are clipped to the buffer: bytes outside it are never read.
        const auto trace = [buffer, size] (std::int64_t start, const char* prefix) {
            // Signed 64-bit starts let position - 30 fall below zero without wrapping: position 10
            // in 100 bytes gives start -20 and the window 0 to 30.
            const auto from = (juce::uint32) std::max<std::int64_t> (0, start);
            const auto to = (juce::uint32) std::min<std::int64_t> (size, start + 50);
            if (to > from)
                KUtility::KappendHexBytesToText (buffer + from, (int) (to - from), prefix);
        };

        trace ((std::int64_t) position - 30, "Found wrong target -30 : ");
        trace (position, "Found wrong target 0 : ");
    }
}

namespace KUtility
{
    bool KaddNextPresetValueToBuffer (juce::uint8* buffer, juce::uint32 capacity, juce::uint32& used,
                                      const char* target, juce::uint32 targetLength,
                                      const char* value, juce::uint32 valueLength)
    {
        return appendRecord (buffer, capacity, used, target, targetLength, value, valueLength, false);
    }

    bool KaddNextStringSegmentToBuffer (juce::uint8* buffer, juce::uint32 capacity, juce::uint32& used,
                                        const char* target, juce::uint32 targetLength,
                                        const char* value, juce::uint32 valueLength)
    {
        return appendRecord (buffer, capacity, used, target, targetLength, value, valueLength, true);
    }

    bool KaddNextPresetIntegerToBuffer (juce::uint8* buffer, juce::uint32& used, const juce::String& target, int value)
    {
        const juce::String number (value);

        // Lengths in UTF-8 bytes: the same as in characters for the plain ASCII targets in
        // use, and still right for any other.
        return KaddNextPresetValueToBuffer (buffer, kPresetTextBufferCapacity, used,
                                            target.toRawUTF8(), (juce::uint32) target.getNumBytesAsUTF8(),
                                            number.toRawUTF8(), (juce::uint32) number.getNumBytesAsUTF8());
    }

    bool KreadNextPresetRecord (const juce::uint8* buffer, juce::uint32 size, juce::uint32& position,
                                const char*& target, juce::uint32& targetLength,
                                const char*& value, juce::uint32& valueLength)
    {
        // Cleared first, so a false return leaves null pointers and zero lengths, not the previous
        // record's.
        target = nullptr;
        value = nullptr;
        targetLength = 0;
        valueLength = 0;

        if (buffer == nullptr || position >= size)
            return false;

        if (buffer[position] != kSlash)
        {
            traceWrongTarget (buffer, size, position);
            return false;
        }

        // A ';' or CR met before the colon means a target without a value; stopping there keeps
        // the search inside this record.
        auto colon = position + 1;
        for (;; ++colon)
        {
            if (colon >= size || buffer[colon] == kSeparator || buffer[colon] == kCarriageReturn)
                return false;
            if (buffer[colon] == kColon)
                break;
        }

        const auto start = colon + 1;
        if (start >= size)
            return false;

        // A text may itself hold ';' or CR, so it is ended by its zero byte and not by those.
        const bool textValue = isTextTarget (buffer + position, colon - position);
        auto end = start;

        if (textValue)
        {
            // Ends at the zero byte; a buffer ending first gives up its last byte as the end.
            while (end < size - 1 && buffer[end] != 0)
                ++end;
        }
        else
        {
            while (end < size && buffer[end] != kSeparator && buffer[end] != kCarriageReturn)
                ++end;
            // A number needs its ';' or CR inside the buffer: the digits of one cut short would
            // pass for a whole value.
            if (end >= size)
                return false;
        }

        target = reinterpret_cast<const char*> (buffer + position);
        targetLength = colon - position;
        valueLength = end - start;
        if (valueLength > 0)
            value = reinterpret_cast<const char*> (buffer + start);

        // Steps over a text's zero byte, then over a ';': in "/A:5;" the value ends at 4 and the
        // next record starts at 5. A closing CR is not stepped over, so the next call stops on it
        // at the slash check.
        auto next = textValue ? end + 1 : end;
        if (next < size && buffer[next] == kSeparator)
            ++next;

        position = next;
        return true;
    }
}
