#pragma once

#include <juce_core/juce_core.h>

#include <array>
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

    /** How many presets a processor stores; the preset tables have one entry each. */
    static constexpr int kPresetCount = 200;

    /** The length of one record of the preset table's reply. */
    static constexpr int kPresetRecordSize = 80;

    struct KPresetTable
    {
        std::array<juce::uint8, kPresetCount>* state = nullptr; ///< 0 present, 0xFF absent
        std::array<juce::uint32, kPresetCount>* size = nullptr;
        std::array<juce::String, kPresetCount>* name = nullptr;
        std::array<juce::String, kPresetCount>* hash = nullptr;
    };

    /** Clears the tables (every preset absent), then fills them from the records of the reply
        to "/Dev/PresetInfo": 80-byte records from the start of its first segment's data while
        a whole one remains; numbers from 200 and size 0 are skipped, a later record of a
        number wins. The tables stay cleared when the reply does not parse, its first segment
        is another target or its data is shorter than one record. */
    static void KreadPresetInfo (const juce::uint8* frame, int length, const KPresetTable& table);

    /** The data of the first "/Sys/Clock" segment of a "GetStr" reply, as Latin-1 text;
        segments with an empty target or data are passed over. False when the frame does not
        parse, a segment cannot be read, or no segment names the clock. */
    static bool KreadClock (const juce::uint8* frame, int length, juce::String& clock);

    /** An enable flag of a "Get" reply: for every segment naming target, enabled becomes
        whether its data is "1" (the last counts). enabled is false when none does or the
        frame does not parse. */
    static void KreadEnable (const juce::uint8* frame, int length, const juce::String& target, bool& enabled);

    /** An image read's reply: the data of its first segment, which must name target, be
        non-empty and at most maximumSize bytes long. It is copied to destination (room for
        maximumSize bytes) and its length given in dataLength only on success. */
    static bool KreadImage (const juce::uint8* frame, int length, const juce::String& target, juce::uint32 maximumSize,
                            juce::uint8* destination, juce::uint32& dataLength);

    /** UTF-8 text up to the first zero byte, at most maxBytes long; bytes that are not valid
        UTF-8 are read as Latin-1 instead. */
    static juce::String KutfText (const juce::uint8* data, int maxBytes);

    /** A reply value as a signed decimal number: leading blanks, one sign, the digits up to the
        first other character; 0 without digits; clamped to the 32-bit range. */
    static juce::int32 KparseDecimal (const juce::String& text);

    /** Bytes as Latin-1 characters, up to the length or the first zero byte; empty for null. */
    static juce::String KlatinText (const juce::uint8* data, int length);
};
