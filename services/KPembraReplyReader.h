#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** Turns the reply frames of the Pembra service's reads into values. Each function takes the
    bytes of one received frame and nothing else, so that every byte a device sends reaches the
    console's values through one of them; none reads past the length it is given.

    The caller has checked that the frame is an "Ok" reply; a frame that does not parse is
    refused here all the same. */
class KPembraReplyReader
{
public:
    /** One value of a multiple read: the 64-bit hash of the reply's target and its data as
        Latin-1 text. */
    using KTargetValue = std::pair<juce::uint64, juce::String>;

    /** The first segment of a single read's reply, as text (Latin-1, up to a zero byte; empty
        when the segment has no data). False when the frame does not parse, has no segment,
        or the 64-bit key of the segment's target differs from expectedKey. textValues picks
        the text kind ("GetStr") over the numeric kind ("Get"). value is written only on
        success. */
    static bool KreadSingleValue (const juce::uint8* frame, int length, bool textValues, juce::uint64 expectedKey,
                                  juce::String& value);

    /** Every segment of a multiple read's reply, in order, up to the first that cannot be
        read. False only when the frame does not parse. */
    static bool KreadValues (const juce::uint8* frame, int length, bool textValues, std::vector<KTargetValue>& values);

    /** A file-information reply: the size from "/CPU/File/Info/size" and the hash from
        "/CPU/File/Info/hash"; segments with an empty target or data are passed over. size and
        hash hold what was found (0 and empty otherwise); true when both were found. */
    static bool KreadFileInfo (const juce::uint8* frame, int length, juce::int32& size, juce::String& hash);

    /** The data of a file chunk's reply: the unstuffed data of its first segment, whatever its
        target. False when the frame does not parse, the segment cannot be read, or its data
        is empty or of another length than expectedLength; destination (room for
        expectedLength bytes) is written only on success. */
    static bool KreadFileChunk (const juce::uint8* frame, int length, int expectedLength, juce::uint8* destination);

    /** Where one value of an information reply goes: the table index of its target and an
        output of one kind. */
    struct KReadField
    {
        int target = 0;                  ///< KPembraTargetID
        juce::String* text = nullptr;    ///< Latin-1 text up to a zero byte
        juce::int32* number = nullptr;   ///< KparseDecimal of the text
        bool* flag = nullptr;            ///< true exactly for the text "1"
    };

    /** Stores every segment of an information reply whose target's table index is one of the
        fields', converted by the field's kind (empty data gives empty, 0 or false); a target
        that comes twice is stored twice. The walk ends at the first segment that cannot be
        read. False, with nothing stored, when the frame does not parse. */
    static bool KstoreFields (const juce::uint8* frame, int length, bool textValues, const std::vector<KReadField>& fields);

    /** A reply value as a signed decimal number: leading blanks, one sign, the digits up to the
        first other character; 0 without digits; clamped to the 32-bit range. */
    static juce::int32 KparseDecimal (const juce::String& text);

    /** Bytes as Latin-1 characters, up to the length or the first zero byte; empty for null. */
    static juce::String KlatinText (const juce::uint8* data, int length);
};
