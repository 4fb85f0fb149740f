/*
 * Pins down how received target text becomes a table index, a 64-bit hash or a file range. A
 * written-out copy of the table is compared with the real one in both directions, from index to
 * text and from text to index. Targets outside the table still give a hash, and that hash is the
 * key by which a parameter identifier is matched to a reply. The remaining tests cover the
 * bracketed numbers behind a file path and the decoding of the path in front of them. Log captures
 * separate an ordinary miss from refused input.
 */
#include "dsp/KDSPKelvanParameterID.h"
#include "services/KPembraMessage.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The target table of the device text protocol, the lookup of received targets by their hash,
// and the range suffix of file targets.

namespace
{
    // Only borrows the string's bytes, so the string must outlive the use. A temporary built from
    // a literal lasts until the end of the calling expression, which is enough for the direct
    // calls below.
    const juce::uint8* targetsBytes (const std::string& s) { return reinterpret_cast<const juce::uint8*> (s.data()); }

    /** A path at its index, or a numbered family: the path followed by 1 to count from the
        index on. Every slot but the reserved 62. */
    struct TargetsExpected
    {
        // For a family this is the index of its first member: 76 with a count of 24 covers 76 to
        // 99, and the next row starts at 100.
        int index;
        const char* path;
        // Zero means a single path taken as it stands, even when it ends in a slash. A count of 1
        // would be different, as it would append the number 1.
        int count;
    };

    // Indices are written out instead of being derived from the order of the rows, so a row added
    // or moved by mistake shows up as a wrong index and does not silently shift the rest.
    const TargetsExpected targetsExpected[] = {
        { 0, "/Int/SrcMac", 0 }, { 1, "/Int/DestMac", 0 }, { 2, "/Int/Error", 0 }, { 3, "/Int/TcpTest", 0 },
        { 4, "/Int/UdpTest", 0 }, { 5, "/Int/UdpTestResp", 0 }, { 6, "/Sys/Status", 0 }, { 7, "/Sys/Ip", 0 },
        { 8, "/Sys/Gateway", 0 }, { 9, "/Sys/Subnet", 0 }, { 10, "/Sys/Dhcp", 0 }, { 11, "/Sys/CtrlPort", 0 },
        { 12, "/Sys/UpdatePort", 0 }, { 13, "/Sys/Mac", 0 }, { 14, "/Sys/Version", 0 },
        { 15, "/Sys/NetworkConfig", 0 }, { 16, "/Sys/Dante1/Mac", 0 }, { 17, "/Sys/Dante1/Ip", 0 },
        { 18, "/Sys/Dante1/Gateway", 0 }, { 19, "/Sys/Dante1/Subnet", 0 }, { 20, "/Sys/Dante1/Dhcp", 0 },
        { 21, "/Sys/Dante2/Mac", 0 }, { 22, "/Sys/Dante2/Ip", 0 }, { 23, "/Sys/Dante2/Gateway", 0 },
        { 24, "/Sys/Dante2/Subnet", 0 }, { 25, "/Sys/Dante2/Dhcp", 0 }, { 26, "/Sys/Clock", 0 },
        { 27, "/Sys/TimeZone", 0 }, { 28, "/Sys/NTPEnable", 0 }, { 29, "/Sys/DNSIp", 0 }, { 30, "/Dev/Model", 0 },
        { 31, "/Dev/Name", 0 }, { 32, "/Dev/Flash", 0 }, { 33, "/Dev/Mute", 0 }, { 34, "/Dev/CurrentPreset", 0 },
        { 35, "/Dev/Password", 0 }, { 36, "/Dev/Firmware", 0 }, { 37, "/Dev/Netlist/Hash", 0 },
        { 38, "/Dev/Netlist/Size", 0 }, { 39, "/Dev/Netlist", 0 }, { 40, "/Dev/Schematic/Hash", 0 },
        { 41, "/Dev/Schematic/Size", 0 }, { 42, "/Dev/Schematic", 0 }, { 43, "/Dev/PresetMask", 0 },
        { 44, "/Dev/PresetInfo", 0 }, { 45, "/Dev/3rdPartyConfig", 0 }, { 46, "/Dev/CurrentValue", 0 },
        { 47, "/Dev/Initialize", 0 }, { 48, "/Dev/ClearData", 0 }, { 49, "/Dev/FirmwareRun", 0 },
        { 50, "/Dev/NetlistInit", 0 }, { 51, "/Dev/NetlistRun", 0 }, { 52, "/Dev/Reset", 0 },
        { 53, "/Dev/SamplingRate", 0 }, { 54, "/Dev/PowerOnPreset", 0 }, { 55, "/Dev/ProjectID", 0 },
        { 56, "/Dev/GroupID", 0 }, { 57, "/Dev/PresetUpdate", 0 }, { 58, "/Dev/PresetDelete", 0 },
        { 59, "/Dev/SerialNumber", 0 }, { 60, "/Dev/Scheduler/Enable", 0 }, { 61, "/Dev/Controller/Enable", 0 },
        { 63, "/Dev/SelectedPresetNum", 0 }, { 64, "/Dev/SelectedPresetName", 0 },
        { 65, "/Dev/ActivePresetName", 0 }, { 66, "/Dev/SlotInfo", 0 }, { 67, "/Dev/TimeoutDisplay", 0 },
        { 68, "/Dev/TimeoutMainmenu", 0 }, { 69, "/Dev/AutoLock", 0 }, { 70, "/Dev/JovSettings", 0 },
        { 71, "/Dev/Option/Installed", 0 }, { 72, "/Dev/Option/Enabled", 0 }, { 73, "/Dev/GPIO/Logic", 0 },
        { 74, "/Dev/GPIO/Voltage", 0 }, { 75, "/Dev/CardID/Dante", 0 }, { 76, "/Dev/CardID/", 24 },
        { 100, "/Dev/MainBoardVersion", 0 }, { 101, "/Dev/CardVersion/", 24 }, { 125, "/Dev/Preset/", 200 },
        { 325, "/Dev/HollinRecovery", 0 }, { 326, "/CPU/Logic/Input/", 8 }, { 334, "/CPU/Logic/Output/", 8 },
        { 342, "/CPU/Logic/ControlIn/", 128 }, { 470, "/CPU/Logic/ControlOut/", 128 },
        { 598, "/CPU/Logic/PresetTrigger/", 4 }, { 602, "/CPU/Serial/Input/", 24 },
        { 626, "/CPU/Serial/Output/", 24 }, { 650, "/CPU/ProjectGroupList", 0 }, { 651, "/CPU/File/Upload", 0 },
        { 652, "/CPU/File/Download", 0 }, { 653, "/CPU/File/Info", 0 }, { 654, "/CPU/File/Delete", 0 },
        { 655, "/CPU/Input/SP/", 4 }, { 659, "/CPU/Input/Clip/", 4 }, { 663, "/CPU/Output/SP/", 4 },
        { 667, "/CPU/Output/Clip/", 4 }, { 671, "/CPU/Mips/Overflow/", 2 }, { 673, "/CPU/PMDA/Used/", 2 },
        { 675, "/CPU/DMDA/Used/", 2 }, { 677, "/CPU/ExtMem/Used/", 2 }, { 679, "/CPU/Temperature", 0 },
        { 680, "/CPU/DspErr/Write", 0 }, { 681, "/CPU/BT/Enable", 0 }, { 682, "/CPU/BT/BroadcastName", 0 },
        { 683, "/CPU/BT/Pairing", 0 }, { 684, "/CPU/BT/ConnectionMode", 0 }, { 685, "/CPU/BT/LED", 0 },
        { 686, "/CPU/BT/SupportedProfile", 0 }, { 687, "/CPU/BT/PIN", 0 }, { 688, "/CPU/BT/PinCode", 0 },
        { 689, "/CPU/BT/ClearPairing", 0 }, { 690, "/CPU/BT/Disconnect", 0 }, { 691, "/CPU/BT/ConfigApply", 0 },
        { 692, "/CPU/USB/Enable", 0 }, { 693, "/CPU/USB/Name", 0 }, { 694, "/CPU/USB/ID", 0 },
        { 695, "/CPU/USB/ConfigApply", 0 }, { 696, "/CPU/RELVA-AMP/MicName", 0 },
        { 697, "/CPU/RELVA-AMP/Ch1Name", 0 }, { 698, "/CPU/RELVA-AMP/Ch2Name", 0 },
        { 699, "/CPU/RELVA-AMP/Ch3Name", 0 }, { 700, "/CPU/RELVA-AMP/Ch4Name", 0 },
        { 701, "/CPU/RELVA-AMP/InStatus", 0 }, { 702, "/CPU/RELVA-AMP/Out1Status", 0 },
        { 703, "/CPU/RELVA-AMP/Out2Status", 0 }, { 704, "/CPU/RELVA-AMP/Out3Status", 0 },
        { 705, "/CPU/RELVA-AMP/Out4Status", 0 }, { 706, "/CPU/RELVA-AMP/Ch1Test", 0 },
        { 707, "/CPU/RELVA-AMP/Ch2Test", 0 }, { 708, "/CPU/RELVA-AMP/Ch3Test", 0 },
        { 709, "/CPU/RELVA-AMP/Ch4Test", 0 }, { 710, "/CPU/RELVA-AMP/TestTone", 0 },
        { 711, "/CPU/RELVA-AMP/TestVol", 0 }, { 712, "/CPU/RELVA-AMP/StartTest", 0 },
        { 713, "/Dev/ReloadPanelConfig/", 0 }, { 714, "/Dev/ClearPresetFile/", 0 },
    };

    // The gap between rows 61 and 63. The table has a text there too, but the expected rows leave
    // it out, so it is tested on its own.
    constexpr KPembraTargetID targetsReserved = 62;
}

TEST (PembraTargetTable, EveryPathStandsAtItsIndexAndIsFoundByItsText)
{
    KTest::KLogCapture log (1);
    std::set<int> covered;

    for (const auto& expected : targetsExpected)
    {
        // A count of 0 still has to run once for its single path, hence the lower limit of 1.
        for (int n = 0; n < juce::jmax (1, expected.count); ++n)
        {
            const int index = expected.index + n;
            // Members are numbered from 1 while n starts at 0: /Dev/Preset/ with n = 199 gives
            // /Dev/Preset/200 at index 125 + 199 = 324.
            const std::string path = expected.count == 0 ? std::string (expected.path) : expected.path + std::to_string (n + 1);
            SCOPED_TRACE (path);

            // The insertion fails when two rows claim the same index, for instance when a family's
            // count runs into the row after it.
            EXPECT_TRUE (covered.insert (index).second);
            EXPECT_EQ (juce::String (path), KPembraMessage::KgetTargetText (index));

            juce::uint64 hash = 0;
            EXPECT_EQ (index, KPembraMessage::KdetermineTargetID (targetsBytes (path), (int) path.size(), hash));
            // The lookup also hands back the hash it used, which has to equal JUCE's own 64-bit
            // hash of the same text, because other code builds its keys from that.
            EXPECT_EQ ((juce::uint64) juce::String (path).hashCode64(), hash);
        }
    }

    // Together the next three checks leave no room for gaps. The rows end at 714, so the table has
    // 715 slots; 714 different indices without 62 and with 714 as the highest must be all the
    // others.
    EXPECT_EQ (KPembraMessage::kTargetCount - 1, (int) covered.size());
    EXPECT_EQ (0, covered.count (targetsReserved));
    EXPECT_EQ (KPembraMessage::kTargetCount - 1, *covered.rbegin());
    // The overload without a hash gives the same index. The length 15 is the 12 characters of the
    // family's path plus three digits.
    EXPECT_EQ (324, KPembraMessage::KdetermineTargetID (targetsBytes ("/Dev/Preset/200"), 15));
    EXPECT_TRUE (log.KgetMessages().isEmpty());
}

TEST (PembraTargetTable, AllHashesDifferAndTheReservedSlotHoldsATextOfItsOwn)
{
    // The map keeps hashes only: two equal hashes would make one target unreachable.
    std::set<juce::uint64> hashes;
    // Texts are collected beside the hashes so that a failure tells a path entered twice from two
    // different paths whose hashes collide.
    std::set<juce::String> texts;
    for (KPembraTargetID target = 0; target < KPembraMessage::kTargetCount; ++target)
    {
        const auto& text = KPembraMessage::KgetTargetText (target);
        EXPECT_TRUE (text.startsWith ("/")) << target;
        EXPECT_TRUE (hashes.insert ((juce::uint64) text.hashCode64()).second) << text;
        EXPECT_TRUE (texts.insert (text).second) << text;
    }

    const auto& reserved = KPembraMessage::KgetTargetText (targetsReserved);
    const std::string reservedText = reserved.toStdString();
    // The reserved slot can be looked up like any other: its text leads back to index 62.
    EXPECT_EQ (targetsReserved, KPembraMessage::KdetermineTargetID (targetsBytes (reservedText), (int) reservedText.size()));

    // An index outside the table gives an empty text, so a caller can pass on the result of a
    // failed lookup.
    EXPECT_TRUE (KPembraMessage::KgetTargetText (KPembraMessage::kNoTarget).isEmpty());
    EXPECT_TRUE (KPembraMessage::KgetTargetText (-1).isEmpty());
}

TEST (PembraTargetTable, TextsOutsideTheTableGiveNoTarget)
{
    struct Case
    {
        const char* label;
        std::string text;
        // Passed on instead of the text's own size, which lets a case stop early or claim an
        // impossible length.
        int length;
        KPembraTargetID expected;
        // Expected even when no index is found. It is 0 only for the refused inputs.
        juce::uint64 hash;
        bool logged;
    };

    // One slash and 199 letters make 200 bytes, the longest text accepted; the next string is one
    // byte over the limit.
    const std::string longest = "/" + std::string (199, 'a');
    const std::string tooLong = "/" + std::string (200, 'a');
    // Three outcomes are kept apart: found, unknown but hashed without a log line, and refused
    // with hash 0 and a log line. In the shortened case 13 of 14 bytes are read, leaving
    // /Dev/Preset/2, the second member of its family at 125 + 1 = 126.
    const Case cases[] = {
        { "a parameter path", "/DSP/PEMGAIN_/10/3/0/0/1", 24, KPembraMessage::kNoTarget,
          (juce::uint64) juce::String ("/DSP/PEMGAIN_/10/3/0/0/1").hashCode64(), false },
        { "a table path cut short", "/Dev/Preset/20", 13, 126, (juce::uint64) juce::String ("/Dev/Preset/2").hashCode64(), false },
        { "a zero byte ends the text", std::string ("/Sys/Ip\0junk", 12), 12, 7, (juce::uint64) juce::String ("/Sys/Ip").hashCode64(), false },
        { "bytes from 0x80 up are Latin-1", "/Dev/Caf\xe9", 9, KPembraMessage::kNoTarget,
          (juce::uint64) juce::String (juce::CharPointer_UTF8 ("/Dev/Caf\xc3\xa9")).hashCode64(), false },
        { "200 bytes", longest, 200, KPembraMessage::kNoTarget, (juce::uint64) juce::String (longest).hashCode64(), false },
        { "201 bytes", tooLong, 201, KPembraMessage::kNoTarget, 0, true },
        { "no bytes", "/Sys/Ip", 0, KPembraMessage::kNoTarget, 0, true },
        { "a negative length", "/Sys/Ip", -1, KPembraMessage::kNoTarget, 0, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture log (1);
        // Neither 0 nor an expected hash, so a lookup that returned without writing the hash would
        // be noticed.
        juce::uint64 hash = 12345;
        EXPECT_EQ (c.expected, KPembraMessage::KdetermineTargetID (targetsBytes (c.text), c.length, hash));
        EXPECT_EQ (c.hash, hash);
        EXPECT_EQ (c.logged, log.Kcontains ("KPembraMessage::KdetermineTargetID: Invalid Target Parsing"));
    }

    KTest::KLogCapture log (1);
    juce::uint64 hash = 1;
    // A null pointer is refused like an impossible length, even though the length given with it is
    // valid.
    EXPECT_EQ (KPembraMessage::kNoTarget, KPembraMessage::KdetermineTargetID (nullptr, 5, hash));
    EXPECT_EQ (0u, hash);
    EXPECT_TRUE (log.Kcontains ("Invalid Target Parsing"));
}

TEST (PembraTargetTable, AReplyTargetFindsTheKeyOfItsParameterIdentifier)
{
    KDSPKelvanParameterID id;
    id.KsetModuleDefinitionName ("PEMGAIN_");
    id.KsetModuleID (10);
    id.KsetModuleType (3);
    id.KsetParameterNumber (1);
    id.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    // The path is checked first, so that a wrong key further down cannot be blamed on the way the
    // identifier was put together.
    ASSERT_EQ ("/DSP/PEMGAIN_/10/3/0/0/1", id.KgetTargetPath());

    const std::string reply = "\x1bUpdate /DSP/PEMGAIN_/10/3/0/0/1:-60\r";
    KPembraNumericMessage message;
    ASSERT_TRUE (message.KinterpretMessageBuffer (targetsBytes (reply), (int) reply.size()));
    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;
    // The target comes back as a pointer and a length without the colon or the value. One byte too
    // many would change the hash and the key below would no longer match.
    ASSERT_TRUE (message.KinterpretNextSegment (target, targetLength, data, dataLength));

    juce::uint64 hash = 0;
    EXPECT_EQ (KPembraMessage::kNoTarget, KPembraMessage::KdetermineTargetID (target, targetLength, hash));
    // DSP targets have no slot in the table, so this equality is what links a received value to
    // its parameter.
    EXPECT_EQ (id.KgetParameterKey(), hash);

    const std::string shortPath = "/DSP/a1";
    // The index is ignored on purpose, as only the hash matters here. The variable still holds the
    // previous key, so the call has to overwrite it.
    KPembraMessage::KdetermineTargetID (targetsBytes (shortPath), (int) shortPath.size(), hash);
    EXPECT_EQ ((juce::uint64) juce::String ("/DSP/a1").hashCode64(), hash);
}

TEST (PembraTargetTable, ReadsTheRangeSuffixOfATarget)
{
    struct Case
    {
        const char* label;
        std::string target;
        // False does not mean that nothing was read: three tokens with unusable numbers still
        // deliver their values and the bracket position.
        bool result;
        int bracket;             ///< expected bracket position; -1 for the length
        std::vector<int> values; ///< expected values; empty when none are found
    };

    // A range passes when the first number is below the second, the second is not above the third,
    // and the span is at most 1,048,576. From 10 to 1048586 is exactly that span; 1048587 is one
    // too many. The comparisons are unsigned, so -1 as the third number is a very high limit,
    // while as the first it is above everything that follows.
    const Case cases[] = {
        { "a range", "/CPU/File/Upload/a.bin[0 512 4096]", true, 22, { 0, 512, 4096 } },
        { "second equal to first", "/f[512 512 4096]", false, 2, { 512, 512, 4096 } },
        { "second below first", "/f[512 0 4096]", false, 2, { 512, 0, 4096 } },
        { "second above third", "/f[0 4097 4096]", false, 2, { 0, 4097, 4096 } },
        { "second equal to third", "/f[0 4096 4096]", true, 2, { 0, 4096, 4096 } },
        { "a span of exactly 1,048,576", "/f[10 1048586 2000000]", true, 2, { 10, 1048586, 2000000 } },
        { "a span above 1,048,576", "/f[10 1048587 2000000]", false, 2, { 10, 1048587, 2000000 } },
        { "tabs and line ends separate", "/f[0\t512\r\n4096]", true, 2, { 0, 512, 4096 } },
        { "blanks around the numbers", "/f[  0  512 4096 ]", true, 2, { 0, 512, 4096 } },
        { "quotes keep a token whole", "/f[\"0 1\" 512 4096]", true, 2, { 0, 512, 4096 } },
        { "a quoted number reads as 0", "/f[1 \"512\" 4096]", false, 2, { 1, 0, 4096 } },
        { "signs and trailing text", "/f[+1 512x -1]", true, 2, { 1, 512, -1 } },
        { "a negative first is a large unsigned number", "/f[-1 512 4096]", false, 2, { -1, 512, 4096 } },
        { "numbers beyond int stop at its limits", "/f[0 99999999999 99999999999]", false, 2,
          { 0, 2147483647, 2147483647 } },
        { "an earlier bracket without three tokens", "/f[x y]/g[0 1 2]", true, 9, { 0, 1, 2 } },
        { "the first bracket with three tokens counts", "/f[a/g[0 1 2]", true, 2, { 0, 1, 2 } },
        { "two numbers", "/f[0 512]", false, -1, {} },
        { "four numbers", "/f[0 1 2 3]", false, -1, {} },
        { "no closing bracket", "/f[0 512 4096", false, -1, {} },
        { "nothing but the brackets", "[]", false, -1, {} },
        { "one number", "/f[1]", false, -1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Starting values that no case expects. Without three tokens the array must keep its 7,
        // while the bracket position is still set, to the length of the text.
        juce::Array<int> values { 7 };
        int bracket = -5;
        EXPECT_EQ (c.result, KPembraMessage::KparseTargetRange (targetsBytes (c.target), (int) c.target.size(), bracket, values));
        EXPECT_EQ (c.bracket == -1 ? (int) c.target.size() : c.bracket, bracket);

        const std::vector<int> read (values.begin(), values.end());
        EXPECT_EQ (c.values.empty() ? std::vector<int> { 7 } : c.values, read);
    }

    int bracket = -5;
    juce::Array<int> values;
    // Null with length 0 follows the same rule as text without a range: false, with the bracket
    // position at the length, which is 0.
    EXPECT_FALSE (KPembraMessage::KparseTargetRange (nullptr, 0, bracket, values));
    EXPECT_EQ (0, bracket);
}

TEST (PembraTargetTable, AFilePathIsTheTextBeforeItsBracketAndNeverWalksPastIt)
{
    struct Case
    {
        const char* label;
        std::string target;
        // Written as UTF-8 whatever the target's bytes were. The Latin-1 byte F2 is the character
        // U+00F2 and so appears here as C3 B2.
        const char* pathUTF8;
        // The first number in the brackets: 2 for [2 4 9] and 3 for [3 4 9].
        int pathNumber;
    };
    // The same kind of byte is read in two ways: C3 A9 is valid UTF-8 and becomes one letter,
    // while the six bytes of the last case are not and become six characters, one for each byte.
    const Case cases[] = {
        { "plain UTF-8", "/Dev/File[2 4 9]", "/Dev/File", 2 },
        { "a letter of two bytes", "/Dev/Caf\xc3\xa9[3 4 9]", "/Dev/Caf\xc3\xa9", 3 },
        // Lead bytes without their continuations right before the bracket (a fuzzed frame):
        // read as Latin-1 rather than walked as UTF-8.
        { "lead bytes that are not UTF-8", "/Dev/Fi\xf2\xf2\xf2\x91\xff\xbb[2 4 9]",
          "/Dev/Fi\xc3\xb2\xc3\xb2\xc3\xb2\xc2\x91\xc3\xbf\xc2\xbb", 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The bytes end their own block, so a walk past the bracket's text is seen by the
        // sanitizers.
        juce::MemoryBlock block (c.target.data(), c.target.size());
        int number = -1;
        juce::String path ("untouched");
        // Has to succeed for the broken bytes as well, since bad UTF-8 changes how the path is
        // decoded and not whether it is accepted.
        ASSERT_TRUE (KPembraMessage::KparseFilePath (static_cast<const juce::uint8*> (block.getData()), (int) block.getSize(), number, path));
        EXPECT_EQ (c.pathNumber, number);
        EXPECT_EQ (juce::String::fromUTF8 (c.pathUTF8), path);
    }
}
