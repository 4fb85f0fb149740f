#pragma once

#include <juce_core/juce_core.h>

/** Text preset records in a caller-owned byte buffer: the target path, ":" and the value,
    records joined by ";" and the last one closed by CR. Values of targets beginning with
    "/CTL" or "/D_B" are texts and carry a zero byte after their bytes; all other values are
    number texts. The buffer, its used count and the reading position belong to the caller;
    these functions keep no state and may run on any thread. */
namespace KUtility
{
    /** Target prefixes whose records carry text values. */
    inline constexpr const char* kTextTargetPrefixControl = "/CTL";
    inline constexpr const char* kTextTargetPrefixDebug = "/D_B";

    /** Capacity of the preset images' text area (1 MiB). */
    inline constexpr juce::uint32 kPresetTextBufferCapacity = 1048576;

    /** Appends a number record (target, ":", value, CR), first turning the closing CR of the
        record before it into ";". False, with buffer and used unchanged, when the buffer is
        missing or the record does not fit the capacity. A text target logs a warning at
        level 1 and is written all the same. */
    bool KaddNextPresetValueToBuffer (juce::uint8* buffer, juce::uint32 capacity, juce::uint32& used,
                                      const char* target, juce::uint32 targetLength,
                                      const char* value, juce::uint32 valueLength);

    /** Appends a text record (target, ":", value, a zero byte, CR); otherwise as above. A
        number target logs a warning at level 1 and is written all the same. */
    bool KaddNextStringSegmentToBuffer (juce::uint8* buffer, juce::uint32 capacity, juce::uint32& used,
                                        const char* target, juce::uint32 targetLength,
                                        const char* value, juce::uint32 valueLength);

    /** Appends the value's decimal text as a number record to a buffer of
        kPresetTextBufferCapacity bytes. */
    bool KaddNextPresetIntegerToBuffer (juce::uint8* buffer, juce::uint32& used, const juce::String& target, int value);

    /** Reads the record at the position and moves the position to the next record. The
        target and value point into the buffer (no copy, no terminating zero) and stay valid
        as long as it does; an empty value is null with length 0. False, with the position
        unchanged, at the end of the records or on a malformed record. */
    bool KreadNextPresetRecord (const juce::uint8* buffer, juce::uint32 size, juce::uint32& position,
                                const char*& target, juce::uint32& targetLength,
                                const char*& value, juce::uint32& valueLength);
}
