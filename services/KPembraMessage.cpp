/*
 * Builds and reads the text-framed messages of the devices: ESC, a command word, a blank, segments
 * of target, colon and value separated by semicolons, and a closing CR. For sending, KsetCommand
 * lays down an empty frame and each KaddSegment replaces its CR with one more segment. For
 * reading, KinterpretMessageBuffer finds the command and KinterpretNextSegment then steps through
 * the segments from a shared read position. The numeric, string and binary classes differ in the
 * commands they accept and in how kwriteData and kreadData end or encode a value. Two fixed tables
 * translate commands and targets to their numbers.
 */
#include "services/KPembraMessage.h"

#include "foundation/KLogger.h"

#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace
{
    constexpr juce::uint8 pembraStartByte = 0x1B;
    constexpr juce::uint8 pembraEndByte = 0x0D;
    constexpr juce::uint8 pembraBlank = 0x20;
    // The mask equals the end byte. A masked byte could be 0x0D only if it had been 0, and the
    // stuffing leaves no zeros, so no CR can appear inside a stuffed value.
    constexpr juce::uint8 pembraStuffingMask = 0x0D;

    // The buffer of a frame grows in steps of this size.
    constexpr int pembraCodecBufferStep = 128;

    // KresetMessage rounds in place before the grown buffer is given back.
    constexpr int pembraCodecResetRounds = 3600;

    // A run of 254 non-zero bytes fills a stuffing block; its code is 255.
    constexpr int pembraCodecFullRunCode = 255;

    // The word as it stands in the frame, and the kind of value that goes with it;
    // kisCommandOfKind compares the kind to decide which message class may use the command.
    struct PembraCodecCommandWord
    {
        const char* word;
        int valueKind;
    };

    // Indexed by KPembraCommandType.
    constexpr PembraCodecCommandWord pembraCodecCommands[] = {
        { "*", 0 },            { "Ok", 0 },          { "Error", 0 },        { "KeepAlive", 0 },   { "DevInfo", 1 },
        { "HeartBeat", 1 },    { "ProjectGroup", 2 }, { "Get", 0 },         { "GetStr", 1 },      { "Set", 0 },
        { "SetStr", 1 },       { "Subscribe", 0 },   { "Unsubscribe", 0 },  { "Update", 0 },      { "UpdateStr", 1 },
        { "Upload", 2 },       { "Download", 2 },    { "GetFileInfo", 1 },  { "UploadFile", 2 },  { "DownloadFile", 2 },
        { "DeleteFile", 1 },   { "Lock", 0 },        { "Unlock", 0 },       { "Run", 1 },         { "Reset", 1 },
        { "SetEthernet", 1 },
    };

    // Catches a table whose length no longer fits the command numbers. It cannot catch two entries
    // in the wrong order, which would send the wrong word for both.
    static_assert (sizeof (pembraCodecCommands) / sizeof (pembraCodecCommands[0]) == KPembraMessage::kCommandCount);

    constexpr int pembraCodecWordLength (const char* word)
    {
        int length = 0;
        while (word[length] != 0)
            ++length;
        return length;
    }

    // Worked out at compile time from the table, so a longer word added there also widens the
    // search in KextractCommandType. At present it is 12, from "ProjectGroup" and "DownloadFile".
    constexpr int pembraCodecLongestWord()
    {
        int longest = 0;
        for (const auto& command : pembraCodecCommands)
            longest = pembraCodecWordLength (command.word) > longest ? pembraCodecWordLength (command.word) : longest;
        return longest;
    }

    constexpr int pembraLongestCommandWord = pembraCodecLongestWord();

    // A path of the target table, or a numbered family: the path followed by 1 to count, at
    // consecutive indices.
    struct PembraCodecTargetRange
    {
        const char* path;
        int count;
    };

    // The position of a text after the families are spread out is its target ID, so an entry
    // inserted or removed shifts all that follow. "/Dev/CardID/" with 24 members fills 76 to 99,
    // the main board version is 100, the card versions are 101 to 124, and "/Dev/Preset/1" is
    // therefore 125.
    constexpr PembraCodecTargetRange pembraCodecTargetRanges[] = {
        // 0
        { "/Int/SrcMac", 0 }, { "/Int/DestMac", 0 }, { "/Int/Error", 0 }, { "/Int/TcpTest", 0 }, { "/Int/UdpTest", 0 },
        { "/Int/UdpTestResp", 0 },
        // 6
        { "/Sys/Status", 0 }, { "/Sys/Ip", 0 }, { "/Sys/Gateway", 0 }, { "/Sys/Subnet", 0 }, { "/Sys/Dhcp", 0 },
        { "/Sys/CtrlPort", 0 }, { "/Sys/UpdatePort", 0 }, { "/Sys/Mac", 0 }, { "/Sys/Version", 0 },
        { "/Sys/NetworkConfig", 0 }, { "/Sys/Dante1/Mac", 0 }, { "/Sys/Dante1/Ip", 0 }, { "/Sys/Dante1/Gateway", 0 },
        { "/Sys/Dante1/Subnet", 0 }, { "/Sys/Dante1/Dhcp", 0 }, { "/Sys/Dante2/Mac", 0 }, { "/Sys/Dante2/Ip", 0 },
        { "/Sys/Dante2/Gateway", 0 }, { "/Sys/Dante2/Subnet", 0 }, { "/Sys/Dante2/Dhcp", 0 }, { "/Sys/Clock", 0 },
        { "/Sys/TimeZone", 0 }, { "/Sys/NTPEnable", 0 }, { "/Sys/DNSIp", 0 },
        // 30
        { "/Dev/Model", 0 }, { "/Dev/Name", 0 }, { "/Dev/Flash", 0 }, { "/Dev/Mute", 0 }, { "/Dev/CurrentPreset", 0 },
        { "/Dev/Password", 0 }, { "/Dev/Firmware", 0 }, { "/Dev/Netlist/Hash", 0 }, { "/Dev/Netlist/Size", 0 },
        { "/Dev/Netlist", 0 }, { "/Dev/Schematic/Hash", 0 }, { "/Dev/Schematic/Size", 0 }, { "/Dev/Schematic", 0 },
        { "/Dev/PresetMask", 0 }, { "/Dev/PresetInfo", 0 }, { "/Dev/3rdPartyConfig", 0 }, { "/Dev/CurrentValue", 0 },
        { "/Dev/Initialize", 0 }, { "/Dev/ClearData", 0 }, { "/Dev/FirmwareRun", 0 }, { "/Dev/NetlistInit", 0 },
        { "/Dev/NetlistRun", 0 }, { "/Dev/Reset", 0 }, { "/Dev/SamplingRate", 0 }, { "/Dev/PowerOnPreset", 0 },
        { "/Dev/ProjectID", 0 }, { "/Dev/GroupID", 0 }, { "/Dev/PresetUpdate", 0 }, { "/Dev/PresetDelete", 0 },
        { "/Dev/SerialNumber", 0 }, { "/Dev/Scheduler/Enable", 0 }, { "/Dev/Controller/Enable", 0 },
        // 62: a slot no operation uses, held by a text no device sends.
        { "/Int/Reserved62", 0 },
        { "/Dev/SelectedPresetNum", 0 }, { "/Dev/SelectedPresetName", 0 }, { "/Dev/ActivePresetName", 0 },
        { "/Dev/SlotInfo", 0 }, { "/Dev/TimeoutDisplay", 0 }, { "/Dev/TimeoutMainmenu", 0 }, { "/Dev/AutoLock", 0 },
        { "/Dev/JovSettings", 0 }, { "/Dev/Option/Installed", 0 }, { "/Dev/Option/Enabled", 0 },
        { "/Dev/GPIO/Logic", 0 }, { "/Dev/GPIO/Voltage", 0 }, { "/Dev/CardID/Dante", 0 },
        // 76
        { "/Dev/CardID/", 24 }, { "/Dev/MainBoardVersion", 0 }, { "/Dev/CardVersion/", 24 }, { "/Dev/Preset/", 200 },
        { "/Dev/HollinRecovery", 0 },
        // 326
        { "/CPU/Logic/Input/", 8 }, { "/CPU/Logic/Output/", 8 }, { "/CPU/Logic/ControlIn/", 128 },
        { "/CPU/Logic/ControlOut/", 128 }, { "/CPU/Logic/PresetTrigger/", 4 }, { "/CPU/Serial/Input/", 24 },
        { "/CPU/Serial/Output/", 24 },
        // 650
        { "/CPU/ProjectGroupList", 0 }, { "/CPU/File/Upload", 0 }, { "/CPU/File/Download", 0 }, { "/CPU/File/Info", 0 },
        { "/CPU/File/Delete", 0 },
        // 655
        { "/CPU/Input/SP/", 4 }, { "/CPU/Input/Clip/", 4 }, { "/CPU/Output/SP/", 4 }, { "/CPU/Output/Clip/", 4 },
        { "/CPU/Mips/Overflow/", 2 }, { "/CPU/PMDA/Used/", 2 }, { "/CPU/DMDA/Used/", 2 }, { "/CPU/ExtMem/Used/", 2 },
        // 679
        { "/CPU/Temperature", 0 }, { "/CPU/DspErr/Write", 0 }, { "/CPU/BT/Enable", 0 }, { "/CPU/BT/BroadcastName", 0 },
        { "/CPU/BT/Pairing", 0 }, { "/CPU/BT/ConnectionMode", 0 }, { "/CPU/BT/LED", 0 }, { "/CPU/BT/SupportedProfile", 0 },
        { "/CPU/BT/PIN", 0 }, { "/CPU/BT/PinCode", 0 }, { "/CPU/BT/ClearPairing", 0 }, { "/CPU/BT/Disconnect", 0 },
        { "/CPU/BT/ConfigApply", 0 }, { "/CPU/USB/Enable", 0 }, { "/CPU/USB/Name", 0 }, { "/CPU/USB/ID", 0 },
        { "/CPU/USB/ConfigApply", 0 }, { "/CPU/RELVA-AMP/MicName", 0 }, { "/CPU/RELVA-AMP/Ch1Name", 0 },
        { "/CPU/RELVA-AMP/Ch2Name", 0 }, { "/CPU/RELVA-AMP/Ch3Name", 0 }, { "/CPU/RELVA-AMP/Ch4Name", 0 },
        { "/CPU/RELVA-AMP/InStatus", 0 }, { "/CPU/RELVA-AMP/Out1Status", 0 }, { "/CPU/RELVA-AMP/Out2Status", 0 },
        { "/CPU/RELVA-AMP/Out3Status", 0 }, { "/CPU/RELVA-AMP/Out4Status", 0 }, { "/CPU/RELVA-AMP/Ch1Test", 0 },
        { "/CPU/RELVA-AMP/Ch2Test", 0 }, { "/CPU/RELVA-AMP/Ch3Test", 0 }, { "/CPU/RELVA-AMP/Ch4Test", 0 },
        { "/CPU/RELVA-AMP/TestTone", 0 }, { "/CPU/RELVA-AMP/TestVol", 0 }, { "/CPU/RELVA-AMP/StartTest", 0 },
        // 713
        { "/Dev/ReloadPanelConfig/", 0 }, { "/Dev/ClearPresetFile/", 0 },
    };

    /** The target texts and the map from their hash to their index, built once. */
    struct PembraCodecTargetTable
    {
        // Indexed by target ID; byHash leads the other way, from the hash of a received text to
        // the same index.
        std::vector<juce::String> texts;
        std::unordered_map<juce::uint64, KPembraTargetID> byHash;
    };

    const PembraCodecTargetTable& pembraCodecTargets()
    {
        // Messages are built and read on several threads; the table must be whole before any
        // of them looks at it.
        static std::once_flag built;
        static PembraCodecTargetTable table;

        std::call_once (built, []
        {
            table.texts.reserve ((size_t) KPembraMessage::kTargetCount);
            for (const auto& range : pembraCodecTargetRanges)
            {
                // A count of 0 adds the path once as it stands and skips the loop below; a family
                // adds only its numbered texts, never the bare path.
                if (range.count == 0)
                    table.texts.emplace_back (range.path);
                for (int n = 1; n <= range.count; ++n)
                    table.texts.push_back (juce::String (range.path) + juce::String (n));
            }
            jassert ((int) table.texts.size() == KPembraMessage::kTargetCount);

            // Hashes only are compared: a later equal hash would take the slot.
            for (size_t index = 0; index < table.texts.size(); ++index)
                table.byHash[(juce::uint64) table.texts[index].hashCode64()] = (KPembraTargetID) index;
        });

        return table;
    }

    // The position of the first of the two bytes at or after from; length when neither comes.
    int pembraFindEither (const juce::uint8* bytes, int from, int length, juce::uint8 a, juce::uint8 b)
    {
        // The bound is tested before the byte is read, so a start at or beyond length reads
        // nothing. A caller with only one byte to look for passes it twice.
        while (from < length && bytes[from] != a && bytes[from] != b)
            ++from;
        return from;
    }

    /** Stuffs the bytes into out: a reserved code byte before each run, the code telling how
        far the next zero stands (255 for a full run of 254 non-zero bytes, which carries no
        zero and is followed by a new block even at the end), every byte XOR 0x0D. */
    void pembraCodecStuff (const juce::uint8* data, int length, juce::MemoryBlock& out)
    {
        // Room for the worst case: the bytes, one code for each full run and one for the last
        // block. With 254 non-zero bytes that is 254 + 1 + 1 = 256, exactly what is written.
        out.ensureSize ((size_t) length + (size_t) length / 254 + 1);
        auto* stuffed = static_cast<juce::uint8*> (out.getData());

        // A block's code is known only when its run ends, so its place is kept in codePosition and
        // filled later. The bytes 11 00 22 (hex) form two blocks of code 2, giving 02 11 02 22
        // before the mask and 0F 1C 0F 2F after it.
        size_t codePosition = 0;
        size_t write = 1;
        int code = 1;

        for (int i = 0; i < length; ++i)
        {
            if (data[i] == 0)
            {
                stuffed[codePosition] = (juce::uint8) (code ^ pembraStuffingMask);
                codePosition = write++;
                code = 1;
                continue;
            }

            stuffed[write++] = (juce::uint8) (data[i] ^ pembraStuffingMask);
            if (++code == pembraCodecFullRunCode)
            {
                // The new block opened here is needed even when no byte follows. The decoder drops
                // the last byte it has produced, taking it for the implied zero; after 254
                // non-zero bytes the extra block of code 1 supplies that zero, without which the
                // last real byte would be lost.
                stuffed[codePosition] = (juce::uint8) (pembraCodecFullRunCode ^ pembraStuffingMask);
                codePosition = write++;
                code = 1;
            }
        }

        // Closes the block still open, which is there even for empty input, and then cuts the
        // block down to the bytes written.
        stuffed[codePosition] = (juce::uint8) (code ^ pembraStuffingMask);
        out.setSize (write);
    }

    bool pembraCodecIsSeparator (juce::uint8 byte)
    {
        return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\n';
    }

    /** A signed decimal number at the start of the bytes: white space and a sign first, the
        digits up to any other byte, 0 without digits; kept within int. */
    int pembraCodecReadNumber (const juce::uint8* bytes, int length)
    {
        int position = 0;
        while (position < length && (pembraCodecIsSeparator (bytes[position]) || bytes[position] == '\v' || bytes[position] == '\f'))
            ++position;

        bool negative = false;
        if (position < length && (bytes[position] == '-' || bytes[position] == '+'))
            negative = bytes[position++] == '-';

        juce::int64 value = 0;
        // One more than the largest int, so that the smallest int can be reached with a minus
        // sign. Holding the value here at each digit also keeps the 64-bit product from
        // overflowing however many digits come: "99999999999" gives 2147483647 and "-99999999999"
        // gives -2147483648.
        constexpr juce::int64 limit = (juce::int64) std::numeric_limits<int>::max() + 1;
        for (; position < length && bytes[position] >= '0' && bytes[position] <= '9'; ++position)
            value = juce::jmin (limit, value * 10 + (bytes[position] - '0'));

        if (negative)
            return (int) -value;
        return (int) juce::jmin (value, (juce::int64) std::numeric_limits<int>::max());
    }
}

//==============================================================================
const char* KPembraMessage::KgetCommandWord (KPembraCommandType type)
{
    // A number outside the table gives an empty word, not null, so the result can be used as a
    // string without a check.
    return type >= 0 && type < kCommandCount ? pembraCodecCommands[type].word : "";
}

int KPembraMessage::KgetCommandValueKind (KPembraCommandType type)
{
    return type >= 0 && type < kCommandCount ? pembraCodecCommands[type].valueKind : -1;
}

const juce::String& KPembraMessage::KgetTargetText (KPembraTargetID target)
{
    // The method returns a reference, so the empty text for an unknown target has to outlive the
    // call.
    static const juce::String none;
    const auto& table = pembraCodecTargets();
    return target >= 0 && target < (int) table.texts.size() ? table.texts[(size_t) target] : none;
}

KPembraTargetID KPembraMessage::KdetermineTargetID (const juce::uint8* text, int length, juce::uint64& hash)
{
    hash = 0;

    // The upper limit protects the fixed character array below; a longer text is refused as a
    // whole, not cut.
    if (text == nullptr || length <= 0 || length > kMaxTargetTextLength)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraMessage::KdetermineTargetID: Invalid Target Parsing");
        return kNoTarget;
    }

    // Each byte is one character (Latin-1), so that the hash is that of the identifiers' texts.
    juce::juce_wchar characters[kMaxTargetTextLength];
    int count = 0;
    // A zero byte ends the text early, so padding after the target does not alter its hash.
    while (count < length && text[count] != 0)
    {
        characters[count] = (juce::juce_wchar) text[count];
        ++count;
    }

    hash = (juce::uint64) juce::String (juce::CharPointer_UTF32 (characters), (size_t) count).hashCode64();

    const auto& table = pembraCodecTargets();
    // The hash has been handed out by now, so a caller still gets it for a text that is not in the
    // table and can match it against identifiers of its own.
    const auto found = table.byHash.find (hash);
    return found != table.byHash.end() ? found->second : kNoTarget;
}

KPembraTargetID KPembraMessage::KdetermineTargetID (const juce::uint8* text, int length)
{
    juce::uint64 hash = 0;
    return KdetermineTargetID (text, length, hash);
}

//==============================================================================
bool KPembraMessage::kisCommandOfKind (int type, int valueKind, const char* invalidLine)
{
    // Command 0 is logged with the line of the calling class, while a number outside the table is
    // refused silently. The range test must come before the table is indexed.
    if (type == kCommandNone)
    {
        KUtility::KwriteLog (K_LOG_ERROR, invalidLine);
        return false;
    }

    if (type < 0 || type >= kCommandCount)
        return false;

    // "Ok" passes for every kind, whatever its table entry says, so each message class can carry
    // the acknowledgement.
    return type == kCommandOk || pembraCodecCommands[type].valueKind == valueKind;
}

bool KPembraMessage::kensureCapacity (juce::int64 needed)
{
    if (outgoing != nullptr && needed <= outgoingCapacity)
        return true;

    // Leaves room for the rounding below, which could otherwise pass the largest int. The 64-bit
    // parameter lets callers add their lengths without overflowing first.
    if (needed > std::numeric_limits<int>::max() - pembraCodecBufferStep)
        return false;

    // Rounds up to whole steps and never below one: 0 or 100 gives 128, 129 gives (129 + 127) /
    // 128 = 2 steps, so 256.
    const auto capacity = juce::jmax (pembraCodecBufferStep,
                                      (int) ((needed + pembraCodecBufferStep - 1) / pembraCodecBufferStep) * pembraCodecBufferStep);
    auto grown = std::make_unique<juce::uint8[]> ((size_t) capacity);
    // Only the bytes in use are carried over. The old buffer is freed by the move that follows, so
    // a pointer into it taken before this call is no longer valid.
    if (outgoing != nullptr && outgoingUsed > 0)
        std::memcpy (grown.get(), outgoing.get(), (size_t) outgoingUsed);

    outgoing = std::move (grown);
    outgoingCapacity = capacity;
    return true;
}

void KPembraMessage::kappend (const juce::uint8* bytes, int count)
{
    // Nothing grows here: the caller must have made room with kensureCapacity, and the assertion
    // checks that in debug builds only.
    jassert (outgoingUsed + count <= outgoingCapacity);
    if (bytes != nullptr && count > 0)
    {
        std::memcpy (outgoing.get() + outgoingUsed, bytes, (size_t) count);
        outgoingUsed += count;
    }
}

void KPembraMessage::kappend (juce::uint8 byte)
{
    jassert (outgoingUsed < outgoingCapacity);
    outgoing[(size_t) outgoingUsed++] = byte;
}

bool KPembraMessage::KsetCommand (KPembraCommandType type)
{
    // Builds the target table at the first command if no one has needed it yet, so that cost does
    // not fall on the first segment.
    pembraCodecTargets();

    // Refused before anything is touched: the frame built earlier and its command remain usable.
    if (! KvalidateMessageCommandType (type))
        return false;

    commandType = type;
    // The buffer is given back and a new one of a single step is taken, which holds any empty
    // frame: the longest needs 1 + 12 + 1 + 1 = 15 bytes.
    outgoing.reset();
    outgoingUsed = 0;
    outgoingCapacity = 0;
    kensureCapacity (pembraCodecBufferStep);
    segmentCount = 0;
    segmentsInFrame = 0;
    errorNumber = 1;

    // The console never numbers its frames.
    const auto* word = pembraCodecCommands[type].word;
    // For "Get" this writes ESC, the three letters, a blank and CR, 6 bytes in all. The frame is
    // complete at once and ends with a CR after each successful step, which KaddSegment relies on.
    kappend (pembraStartByte);
    kappend (reinterpret_cast<const juce::uint8*> (word), pembraCodecWordLength (word));
    kappend (pembraBlank);
    kappend (pembraEndByte);

    // -1 says that the frame has not been reset since it was built; KresetMessage starts its count
    // from there.
    resetCountdown = -1;
    return true;
}

// Works by overwriting the closing CR and letting the class's kwriteData add the value and a new
// CR. Returns the number of segments so far, or 0 when the segment is refused before the frame is
// touched. KsetCommand has to come first, since there is no buffer without it.
juce::uint8 KPembraMessage::KaddSegment (KPembraCommandType type, const juce::uint8* target, int targetLength,
                                         const juce::uint8* data, int dataLength)
{
    if (outgoing == nullptr || ! KvalidateMessageCommandType (type))
        return 0;

    if (targetLength < 0 || dataLength < 0 || (target == nullptr && targetLength > 0))
    {
        jassertfalse; // a segment needs a target and lengths of 0 or more
        return 0;
    }

    // Covers the target and its colon only; kwriteData asks again for the value and may move the
    // buffer, so the code below addresses bytes by position and keeps no pointer.
    if (! kensureCapacity ((juce::int64) outgoingUsed + 1 + targetLength))
        return 0;

    // The CR that ends the frame becomes the separator, or goes when this is the first segment.
    const int usedBefore = outgoingUsed;
    // A first "/Dev/Mute" with 1 turns the blank and CR of a "Set" frame into " /Dev/Mute:1" and
    // CR. A second segment turns that CR into ";" and continues behind it, so the length drops by
    // one only in the first case.
    if (segmentsInFrame != 0)
        outgoing[(size_t) outgoingUsed - 1] = ';';
    else
        --outgoingUsed;

    kappend (target, targetLength);
    kappend ((juce::uint8) ':');

    if (! kwriteData (data, dataLength))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraMessage::KaddSegment: error writing data value");

        // The frame stays as it was, ended by its CR.
        outgoingUsed = usedBefore;
        // Going back in length is not enough: the CR was overwritten by the separator or by the
        // first byte of the segment. The result is then the old count, so a caller detects this
        // failure by a count that did not rise.
        outgoing[(size_t) outgoingUsed - 1] = pembraEndByte;
        return segmentCount;
    }

    ++segmentsInFrame;
    return ++segmentCount;
}

juce::uint8 KPembraMessage::KaddSegment (KPembraCommandType type, KPembraTargetID target, int value)
{
    const auto& table = pembraCodecTargets();
    if (target < 0 || target >= (int) table.texts.size())
        return 0;

    // The table text lives as long as the program and valueText until the call returns, so the raw
    // pointers hold. The byte counts leave out the terminating zero, which must not enter the
    // frame.
    const auto& text = table.texts[(size_t) target];
    const juce::String valueText (value);
    return KaddSegment (type, reinterpret_cast<const juce::uint8*> (text.toRawUTF8()), (int) text.getNumBytesAsUTF8(),
                        reinterpret_cast<const juce::uint8*> (valueText.toRawUTF8()), (int) valueText.getNumBytesAsUTF8());
}

bool KPembraMessage::KresetMessage (KPembraCommandType type)
{
    if (type != commandType)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraMessage::KresetMessage: reset a message to a different command is invalid");
        return false;
    }

    // The first reset after KsetCommand sets the countdown to 3600 and the next 3600 bring it to
    // 0, so the 3602nd rebuilds the frame. A buffer that one large message has grown is thus not
    // kept for good.
    if (resetCountdown == 0 || outgoing == nullptr || outgoingCapacity == 0)
        return KsetCommand (type);

    resetCountdown = resetCountdown == -1 ? pembraCodecResetRounds : resetCountdown - 1;
    segmentCount = 0;
    segmentsInFrame = 0;

    // ESC and the word stay where they are.
    outgoingUsed = 1 + pembraCodecWordLength (pembraCodecCommands[type].word);
    kappend (pembraBlank);
    kappend (pembraEndByte);
    return true;
}

//==============================================================================
KPembraCommandType KPembraMessage::KextractCommandType (const juce::uint8* bytes, int length)
{
    // Both ends must be right before the word is looked at, so a frame that was cut short or has
    // bytes after its CR is not taken for a command.
    if (bytes == nullptr || length < 2 || bytes[0] != pembraStartByte || bytes[length - 1] != pembraEndByte)
        return 0;

    // A word of 12 letters has its blank at position 13, the last one tried; the limit keeps a
    // long value without blanks from being searched to its end.
    for (int position = 1; position - 1 <= pembraLongestCommandWord && position < length - 1; ++position)
    {
        if (bytes[position] != pembraBlank)
            continue;

        // A blank that matches no word does not end the walk.
        const int wordLength = position - 1;
        // Starts at 1 because 0 is the answer for no match. The lengths must be equal as well as
        // the bytes, which keeps "Get" and "GetStr" apart.
        for (KPembraCommandType type = 1; type < kCommandCount; ++type)
            if (pembraCodecWordLength (pembraCodecCommands[type].word) == wordLength
                && std::memcmp (bytes + 1, pembraCodecCommands[type].word, (size_t) wordLength) == 0)
                return type;
    }

    return 0;
}

bool KPembraMessage::KinterpretMessageBuffer (const juce::uint8* bytes, int length)
{
    if (bytes == nullptr || length <= 0)
        return false;

    // The bytes are not copied. The caller must keep them unchanged until the last segment has
    // been read, since targets and the numeric and string values are handed out as pointers into
    // them.
    frame = bytes;
    frameLength = length;
    readPosition = 0;

    commandType = KextractCommandType (bytes, length);
    if (commandType == 0)
        return false;

    // The 2 stands for ESC and the blank: after "Get" reading goes on at 3 + 2 = 5.
    readPosition = pembraCodecWordLength (pembraCodecCommands[commandType].word) + 2;

    // A message number is stepped over: the console does not use it.
    if (readPosition < frameLength && frame[readPosition] == '<')
    {
        int close = readPosition + 1;
        while (close < frameLength && frame[close] != '>' && frame[close] != '/')
            ++close;

        // Reaching a "/" first means that the target began before the number was closed. The read
        // position stays on the "<", so KinterpretNextSegment then finds no segment.
        if (close == frameLength || frame[close] != '>')
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraMessage::KinterpretMessageBuffer: cannot find message ID termination char");
            return false;
        }

        readPosition = close + 1;
    }

    return true;
}

// Hands out the segment at the read position and moves past it; called until it returns false. The
// pointers lead into the frame, except for a binary value, which lies in the decoder's own block.
bool KPembraMessage::KinterpretNextSegment (const juce::uint8*& target, int& targetLength,
                                            const juce::uint8*& data, int& dataLength)
{
    target = nullptr;
    data = nullptr;
    targetLength = 0;
    dataLength = 0;

    // A target begins with "/", so the closing CR, or any other byte, ends the run of segments.
    if (frame == nullptr || readPosition >= frameLength || frame[readPosition] != '/')
        return false;

    const int begin = readPosition;
    int position = begin + 1;
    while (position < frameLength && frame[position] != ':' && frame[position] != ';' && frame[position] != pembraEndByte)
        ++position;

    if (position == frameLength)
        return false;

    // A target without a colon has no value and gives false, but the position moves past its
    // semicolon, so a further call goes on with the next segment.
    if (frame[position] != ':')
    {
        if (frame[position] == ';')
            ++position;
        readPosition = position;
        return false;
    }

    target = frame + begin;
    targetLength = position - begin;
    readPosition = position + 1;

    // The value's end depends on the class, so kreadData also moves the read position. When it
    // fails the target stays filled in although the result is false.
    if (! kreadData (data, dataLength))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraMessage::KinterpretNextSegment: Found target, but cannot find data");
        return false;
    }

    // A string value stops after its zero byte, which leaves the separator here to be skipped; a
    // numeric value has already consumed it.
    if (readPosition < frameLength && frame[readPosition] == ';')
        ++readPosition;

    return true;
}

// Looks for a closing "[first second third]" and gives its three numbers and the position of its
// bracket. For "/F[0 64 200]" the bracket is at 2 and the values are 0, 64 and 200. Without such
// an ending bracketPosition is the whole length.
bool KPembraMessage::KparseTargetRange (const juce::uint8* target, int length, int& bracketPosition, juce::Array<int>& values)
{
    bracketPosition = length;
    if (target == nullptr || length <= 0 || target[length - 1] != ']')
        return false;

    const int end = length - 1;

    for (int open = 0; open < length - 2; ++open)
    {
        if (target[open] != '[')
            continue;

        // Up to four tokens: a fourth already rules this "[" out.
        int starts[4] = {};
        int ends[4] = {};
        int tokens = 0;
        int position = open + 1;

        while (tokens < 4)
        {
            while (position < end && pembraCodecIsSeparator (target[position]))
                ++position;
            if (position >= end)
                break;

            starts[tokens] = position;
            bool quoted = false;
            // Blanks between quotation marks do not end a token, and the marks themselves stay
            // part of it.
            while (position < end && (quoted || ! pembraCodecIsSeparator (target[position])))
            {
                if (target[position] == '"')
                    quoted = ! quoted;
                ++position;
            }
            ends[tokens++] = position;
        }

        // Another count means that this bracket belongs to the path, and the search moves to the
        // next one. In "/x[a b[1 2 3]" the first bracket gives four tokens and the second gives
        // three.
        if (tokens != 3)
            continue;

        int numbers[3];
        for (int t = 0; t < 3; ++t)
            numbers[t] = pembraCodecReadNumber (target + starts[t], ends[t] - starts[t]);

        // The results are filled in before the range is judged, so values and bracketPosition can
        // be set although the method returns false.
        values.clearQuick();
        for (const int number : numbers)
            values.add (number);
        bracketPosition = open;

        // Compared without sign, a first number of -1 becomes 4294967295, which no second number
        // can exceed, so the range is refused. The order test also comes before the subtraction,
        // which therefore cannot wrap.
        const auto first = (juce::uint32) numbers[0];
        const auto second = (juce::uint32) numbers[1];
        const auto third = (juce::uint32) numbers[2];
        return second > first && second <= third && second - first <= kMaxTargetRangeSpan;
    }

    return false;
}

void KPembraMessage::kreadUpTo (juce::uint8 a, juce::uint8 b, const juce::uint8*& data, int& length)
{
    data = nullptr;
    length = 0;

    // A value the frame ends inside stays empty.
    const int end = pembraFindEither (frame, readPosition, frameLength, a, b);
    if (end == frameLength)
    {
        readPosition = frameLength;
        return;
    }

    // An empty value leaves data null and length 0, but the position still moves past the
    // terminator.
    if (end > readPosition)
    {
        data = frame + readPosition;
        length = end - readPosition;
    }
    readPosition = end + 1;
}

bool KPembraMessage::kwriteData (const juce::String& text)
{
    // Sends the text as UTF-8 through the class's own byte version, which adds the terminator that
    // its kind of value needs.
    return kwriteData (reinterpret_cast<const juce::uint8*> (text.toRawUTF8()), (int) text.getNumBytesAsUTF8());
}

//==============================================================================
bool KPembraNumericMessage::KvalidateMessageCommandType (int type)
{
    return kisCommandOfKind (type, kValueKindNumeric, "KPembraNumericMessage::KvalidateMessageCommandType: Invalid Command!");
}

bool KPembraNumericMessage::kreadData (const juce::uint8*& data, int& length)
{
    // The last value ends at the CR and the others at a semicolon, so a numeric value can contain
    // neither. An empty or unfinished one is handed on as no data, not as an error.
    kreadUpTo (';', pembraEndByte, data, length);
    return true;
}

bool KPembraNumericMessage::kwriteData (const juce::uint8* data, int length)
{
    if (! kensureCapacity ((juce::int64) KgetMessageLength() + length + 1))
        return false;

    if (data != nullptr && length > 0)
        kappend (data, length);
    kappend (pembraEndByte);
    return true;
}

//==============================================================================
bool KPembraStringMessage::KvalidateMessageCommandType (int type)
{
    return kisCommandOfKind (type, kValueKindText, "KPembraStringMessage::KvalidateMessageCommandType: Invalid Command!");
}

bool KPembraStringMessage::kreadData (const juce::uint8*& data, int& length)
{
    // The zero byte is the only terminator, which lets a string value contain semicolons and CRs.
    kreadUpTo (0, 0, data, length);
    return true;
}

bool KPembraStringMessage::kwriteData (const juce::uint8* data, int length)
{
    // The 2 covers the zero that ends the text and the CR that ends the frame; the next segment
    // overwrites only the CR.
    if (! kensureCapacity ((juce::int64) KgetMessageLength() + length + 2))
        return false;

    if (data != nullptr && length > 0)
        kappend (data, length);
    kappend ((juce::uint8) 0);
    kappend (pembraEndByte);
    return true;
}

//==============================================================================
bool KPembraBinaryMessage::KvalidateMessageCommandType (int type)
{
    return kisCommandOfKind (type, kValueKindBinary, "KPembraBinaryMessage::KvalidateMessageCommandType: Invalid Command!");
}

bool KPembraBinaryMessage::kwriteData (const juce::uint8* data, int length)
{
    // An empty value puts nothing before the CR, and kreadData reads that back as success with no
    // data.
    if (data == nullptr || length <= 0)
    {
        if (! kensureCapacity ((juce::int64) KgetMessageLength() + 1))
            return false;
        kappend (pembraEndByte);
        return true;
    }

    // Stuffed into a block of its own first, because the room needed in the frame is known only
    // afterwards.
    pembraCodecStuff (data, length, stuffedBlock);

    const auto stuffedLength = (juce::int64) stuffedBlock.getSize();
    if (! kensureCapacity ((juce::int64) KgetMessageLength() + stuffedLength + 2))
        return false;

    kappend (static_cast<const juce::uint8*> (stuffedBlock.getData()), (int) stuffedLength);
    kappend (pembraEndByte);
    return true;
}

bool KPembraBinaryMessage::kwriteData (const juce::String&)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KPembraBinaryMessage::kwriteData: Binary message does not support string data");
    return false;
}

bool KPembraBinaryMessage::kreadData (const juce::uint8*& data, int& length)
{
    data = nullptr;
    length = 0;

    if (frameLength <= 0 || frame[frameLength - 1] != pembraEndByte)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraBinaryMessage::kreadData: Cannot find message Stop byte! Abort read");
        return false;
    }

    // The value is all that stands before the final CR.
    const int stuffedLength = frameLength - 1 - readPosition;
    if (stuffedLength <= 0)
        return true;

    const auto* stuffed = frame + readPosition;
    // Moved to the CR before decoding, so a value that fails to decode is not tried again by the
    // next call.
    readPosition = frameLength - 1;

    int decoded = 0;
    if (! kdecodeBuffer (stuffed, stuffedLength, decoded))
        return false;

    if (decoded > 0)
    {
        // Points into rawBlock and not into the frame: the bytes hold only until the next value is
        // decoded or the message is destroyed.
        data = static_cast<const juce::uint8*> (rawBlock.getData());
        length = decoded;
    }
    return true;
}

bool KPembraBinaryMessage::kdecodeBuffer (const juce::uint8* stuffed, int stuffedLength, int& decodedLength)
{
    decodedLength = 0;
    rawBlock.ensureSize ((size_t) stuffedLength + 1);
    auto* raw = static_cast<juce::uint8*> (rawBlock.getData());

    // Each block of code c is c - 1 bytes and a zero (none after a full run), so the output
    // never runs ahead of the input: count <= position <= stuffedLength.
    int count = 0;
    int position = 0;
    while (position < stuffedLength)
    {
        // Unmasks the code, which counts itself: 2 means one byte follows in this block. A code of
        // 5 with three bytes left needs four and is refused below.
        const int code = stuffed[position++] ^ pembraStuffingMask;

        // A value cut short, or a code the stuffing never makes, is not a value: handing back
        // part of one would pass corrupted data as good.
        if (code == 0 || code - 1 > stuffedLength - position)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraBinaryMessage::kdecodeBuffer: Got unexpected encoded message! message chopped");
            return false;
        }

        for (int i = 1; i < code; ++i)
            raw[count++] = (juce::uint8) (stuffed[position++] ^ pembraStuffingMask);

        // Restores the zero that the stuffing took out. Codes 2 and 2 around 11 and 22 give 11 00
        // 22 00, and dropping the last zero leaves the original three bytes.
        if (code < pembraCodecFullRunCode)
            raw[count++] = 0;
    }

    // The zero after the last block is implied by the end of the value.
    decodedLength = count >= 2 ? count - 1 : count;
    if (decodedLength >= 1)
        rawBlock.setSize ((size_t) decodedLength);
    return true;
}

bool KPembraMessage::KparseFilePath (const juce::uint8* target, int length, int& pathNumber, juce::String& path)
{
    pathNumber = 0;
    path = {};

    int bracket = 0;
    juce::Array<int> values;
    // On any failure the number stays 0 and the path empty, so nothing of an earlier call is left
    // in them.
    if (target == nullptr || length <= 0 || ! KparseTargetRange (target, length, bracket, values) || values.isEmpty())
        return false;

    pathNumber = values[0];
    // The path is outside bytes: text that is not UTF-8 must not be walked as such.
    path = KutfText (target, juce::jlimit (0, length, bracket));
    return true;
}

juce::String KPembraMessage::KlatinText (const juce::uint8* data, int length)
{
    juce::String text;
    if (data == nullptr || length <= 0)
        return text;

    // A Latin-1 character takes at most two bytes in UTF-8, and one more is for the terminator, so
    // the appending below need not reallocate.
    text.preallocateBytes ((size_t) length * 2 + 1);
    for (int i = 0; i < length && data[i] != 0; ++i)
        text += (juce::juce_wchar) data[i];
    return text;
}

juce::String KPembraMessage::KutfText (const juce::uint8* data, int maxBytes)
{
    if (data == nullptr || maxBytes <= 0)
        return {};

    // The data need not end with a zero: the search stops at maxBytes, and nothing beyond it is
    // read.
    int length = 0;
    while (length < maxBytes && data[length] != 0)
        ++length;

    const auto* chars = reinterpret_cast<const char*> (data);
    // Bytes that are not valid UTF-8 are read one character each: 63 61 66 E9 (hex) fails the
    // test, as E9 would need two more bytes, and becomes "caf" followed by U+00E9.
    if (! juce::CharPointer_UTF8::isValidString (chars, length))
        return KlatinText (data, length);
    return juce::String::fromUTF8 (chars, length);
}
