/*
 * Checks the CPU messages in both directions against stored golden frames and against hand-written
 * byte sequences. Building tests fill a message through its setters and compare the finished
 * bytes; reading tests lay a message over a frame and call its getters, which work on the frame's
 * own bytes. Offsets count from the start of the frame: 19 bytes of frame header, then the
 * payload, which for most commands opens with three big-endian words, then one closing byte. The
 * stated length is the frame size minus two. Refusal cases also check that the caller's output
 * values keep what they held before the call.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaCPUMessage.h"
#include "services/KCalvoriaWire.h"
#include "services/tests/KCalvoriaTestFrames.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

// CPU messages: the command header, the settings the console writes, the information blocks
// it reads, preset information in tens and the extended data frame.

namespace
{
    using KTest::KFrameBytes;

    // Returns a deferred builder, so the message is created when the golden comparison asks for
    // it. The command word is loaded before the fill runs, with the second and third words zero.
    // The checks inside are EXPECT because ASSERT needs a function that returns void, and this
    // lambda returns the message.
    template <typename Message, typename Fill>
    std::function<std::unique_ptr<KCalvoriaMessage>()> cpuBuild (juce::uint16 command, Fill fill)
    {
        return [command, fill]
        {
            auto m = std::make_unique<Message>();
            KTest::KinitializeOwn (*m);
            EXPECT_TRUE (m->KloadCommand (command, 0, 0));
            EXPECT_TRUE (fill (*m));
            return std::unique_ptr<KCalvoriaMessage> (std::move (m));
        };
    }


    /** Every field of the record that the block carries, as one text per field. */
    juce::StringArray cpuBlockFields (const KCalvoriaDeviceID& r)
    {
        // Each entry starts with its field's label, so when two arrays differ the failure output
        // names the field. Addresses that a record keeps both as bytes and as text appear in both
        // forms, which catches a reader that updates one and forgets the other.
        auto ip = [] (const KIPv4Bytes& b) { return KUtility::KconvertIPBytesToText (b.data()); };
        return { "id " + juce::String::toHexString ((juce::int64) r.KgetDeviceID()),
                 "name " + r.KgetDeviceName(),
                 "model " + r.KgetModelName(),
                 "version " + r.KgetVersion(),
                 "password " + r.KgetPassword(),
                 "mac " + KUtility::KconvertMACBytesToText (r.KgetMAC().data()),
                 "ip " + ip (r.KgetIPAddress()) + " " + r.KgetIPText(),
                 "gateway " + ip (r.KgetGateway()),
                 "mask " + ip (r.KgetSubnetMask()),
                 "broadcast " + ip (r.KgetBroadcastAddress()) + " " + r.KgetBroadcastText(),
                 "dhcp " + juce::String (r.KgetDHCP()),
                 "boot " + juce::String (r.KgetBootID()),
                 "analog " + juce::String (r.KgetAnalogInfo()[0]) + "/" + juce::String (r.KgetAnalogInfo()[1]),
                 "panel " + juce::String (r.KgetPanelInfo()[0]) + "/" + juce::String (r.KgetPanelInfo()[1]),
                 "bytes " + juce::String (r.KgetExtraInfoByte1()) + "/" + juce::String (r.KgetExtraInfoByte2()),
                 "preset " + juce::String (r.KgetLastRecalledPreset()),
                 "uninit " + juce::String (r.KgetUninit()),
                 "dante1 " + ip (r.KgetDanteIP1()) + " " + ip (r.KgetDanteGateway1()) + " "
                     + ip (r.KgetDanteSubnet1()) + " " + juce::String (r.KgetDanteDHCP1()),
                 "dante2 " + ip (r.KgetDanteIP2()) + " " + ip (r.KgetDanteGateway2()) + " "
                     + ip (r.KgetDanteSubnet2()) + " " + juce::String (r.KgetDanteDHCP2()),
                 "app " + juce::String (r.KgetConsoleApp()),
                 "upgrade " + juce::String ((int) r.KgetFirmwareUpgrade()) };
    }
}

TEST (CalvoriaCPUMessages, GoldenFrames)
{
    // Repeats 0, 255, 255 over the 70 presets. A period of three does not line up with bytes or
    // words, so a mask shifted by one entry gives different bytes.
    const auto mask = []
    {
        std::array<juce::uint8, 70> m {};
        for (size_t i = 0; i < m.size(); ++i)
            m[i] = i % 3 == 0 ? 0 : 255;
        return m;
    }();

    // Each entry pairs the name of a golden frame with a builder for it. Some inputs are chosen to
    // be awkward: the device name has 40 characters where the field holds 32, and the second and
    // third interfaces leave some addresses null.
    KTest::KexpectGoldenFrames ({
        { "cpu-action", cpuBuild<KCalvoriaCPUActionMessage> (0x002A, [] (auto& m) { return m.KsetActionCode (3); }) },
        { "cpu-load-begin", cpuBuild<KCalvoriaCPULoadBeginMessage> (0x0014, [] (auto& m) { return m.KloadLoadType (0); }) },
        { "cpu-password", cpuBuild<KCalvoriaCPUPasswordMessage> (0x0003, [] (auto& m) { return m.KsetPassword ("abc"); }) },
        { "cpu-device-name", cpuBuild<KCalvoriaCPUDeviceNameMessage> (
                                 0x000B, [] (auto& m) { return m.KsetDeviceName ("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd"); }) },
        { "cpu-dns", cpuBuild<KCalvoriaCPUDeviceDNSSetupMessage> (0x004C, [] (auto& m) { return m.KsetDNSAddress (KTest::KcalvoriaIP ("8.8.8.8").data()); }) },
        { "cpu-rtc", cpuBuild<KCalvoriaCPURTCMessage> (0x0045, [] (auto& m) { return m.KsetClockText ("2024-05-17 08:30:00"); }) },
        { "cpu-time-zone", cpuBuild<KCalvoriaCPUDeviceTimeZoneSetupMessage> (0x004D, [] (auto& m) { return m.KsetTimeZone (true, "UTC+01:00"); }) },
        { "cpu-ethernet", cpuBuild<KCalvoriaCPUEthernetInfoMessage> (0x000C,
                                                                     [] (auto& m)
                                                                     {
                                                                         return m.KsetInterface1 (KTest::KcalvoriaIP ("192.168.1.20").data(), KTest::KcalvoriaIP ("192.168.1.1").data(),
                                                                                                  KTest::KcalvoriaIP ("255.255.255.0").data(), false)
                                                                                && m.KsetInterface2 (KTest::KcalvoriaIP ("10.0.0.5").data(), nullptr, nullptr, true)
                                                                                && m.KsetInterface3 (nullptr, nullptr, nullptr, false);
                                                                     }) },
        { "cpu-preset-mask", cpuBuild<KCalvoriaCPUPresetEnableMaskMessage> (0x0010, [mask] (auto& m) { return m.KsetPresetEnableMask (mask.data()); }) },
        { "cpu-schematic-info", cpuBuild<KCalvoriaCPUSchematicInfoMessage> (
                                    0x001A, [] (auto& m) { return m.KsetInfo (0x00012345, "0123456789abcdef0123456789abcdef"); }) },
        { "cpu-netlist-info", cpuBuild<KCalvoriaCPUNetlistInfoMessage> (
                                  0x0012, [] (auto& m) { return m.KsetInfo (2500, "fedcba9876543210fedcba9876543210"); }) },
        { "cpu-file-info-read", cpuBuild<KCalvoriaCPUFileInfoReadMessage> (
                                    0x0043, [] (auto& m) { return m.KsetFilePath ("/mnt/data/site/config.xml"); }) },
        { "cpu-file-load-begin", cpuBuild<KCalvoriaCPUFileLoadBeginMessage> (0x003D,
                                                                             [] (auto& m)
                                                                             {
                                                                                 return m.KsetFileLoadBegin ("/mnt/data/site/logo.png", 4242,
                                                                                                             "00112233445566778899aabbccddeeff");
                                                                             }) },
        { "cpu-device-info", cpuBuild<KCalvoriaCPUDeviceInfoMessage> (
                                 0x800E, [] (auto& m) { return m.KsetDeviceInfo (KTest::KmakeDistinctCalvoriaRecord().get()); }) },
        { "cpu-preset-info-request-60",
          []
          {
              // This message has its own load call for ten headers, so it cannot go through
              // cpuBuild, which calls KloadCommand. The size of 80 is the 19-byte frame header,
              // ten headers of six bytes and the closing byte: 19 + 60 + 1.
              auto m = std::make_unique<KCalvoriaCPUPresetInfoMultiRequestMessage>();
              KTest::KinitializeOwn (*m);
              EXPECT_TRUE (m->KloadMultiCommand (60));
              EXPECT_EQ (80, m->KgetMaxMessageSize());
              return std::unique_ptr<KCalvoriaMessage> (std::move (m));
          } },
    });
}

// The reverse of the golden comparison: each stored frame is read by a fresh message, so a mistake
// shared by a setter and its getter cannot hide here.
TEST (CalvoriaCPUMessages, FieldsReadBackFromTheirFrames)
{
    struct Case
    {
        const char* golden;
        std::function<juce::String (KFrameBytes&)> read;
        juce::String expected;
    };

    // Joins a message factory and a getter into one function from frame to text, so messages of
    // different types fit in one table. The frame comes by reference because the message reads the
    // caller's bytes, which must live as long as the message does.
    auto over = [] (auto message, auto get)
    {
        return [message, get] (KFrameBytes& frame) mutable
        {
            auto m = message();
            KTest::KlayOver (*m, frame);
            return get (*m);
        };
    };

    // Expected texts show what survives the frame. The 40-character name comes back as 32: the 26
    // letters and then 012345. The schematic size 0x00012345 reads back as 74565 in decimal. The
    // file information reply is read twice, once for its contents and once for its command header.
    const Case cases[] = {
        { "cpu-device-name", over ([] { return std::make_unique<KCalvoriaCPUDeviceNameMessage>(); },
                                   [] (auto& m) { juce::String t; m.KgetDeviceName (t); return t; }),
          "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345" },
        { "cpu-rtc", over ([] { return std::make_unique<KCalvoriaCPURTCMessage>(); },
                           [] (auto& m) { juce::String t; m.KgetClockText (t); return t; }),
          "2024-05-17 08:30:00" },
        { "cpu-action", over ([] { return std::make_unique<KCalvoriaCPUActionMessage>(); },
                              [] (auto& m) { juce::uint8 c = 0; m.KgetActionCode (c); return juce::String (c); }),
          "3" },
        { "cpu-schematic-info", over ([] { return std::make_unique<KCalvoriaCPUSchematicInfoMessage>(); },
                                      [] (auto& m) { juce::uint32 s = 0; juce::String h; m.KgetInfo (s, h); return juce::String (s) + " " + h; }),
          "74565 0123456789abcdef0123456789abcdef" },
        { "cpu-netlist-info", over ([] { return std::make_unique<KCalvoriaCPUNetlistInfoMessage>(); },
                                    [] (auto& m) { juce::uint32 s = 0; juce::String h; m.KgetInfo (s, h); return juce::String (s) + " " + h; }),
          "2500 fedcba9876543210fedcba9876543210" },
        { "cpu-file-info-reply", over ([] { return std::make_unique<KCalvoriaCPUFileInfoMessage>(); },
                                       [] (auto& m) { juce::uint32 s = 0; juce::String h; m.KgetFileInfo (s, h); return juce::String (s) + " " + h; }),
          "123456 cafebabecafebabecafebabecafebabe" },
        { "cpu-file-info-reply", over ([] { return std::make_unique<KCalvoriaCPUCommandMessage>(); },
                                       [] (auto& m)
                                       {
                                           // The second and third words start at 1, so the zeros
                                           // expected below must come from the frame and not from
                                           // the initial values. The command reads 8043: the
                                           // request command 0x0043 with its top bit set.
                                           juce::uint16 c = 0, p = 1, s = 1;
                                           m.KreadCommand (c, p, s);
                                           return juce::String::toHexString (c) + " " + juce::String (p) + " " + juce::String (s);
                                       }),
          "8043 0 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.golden);
        auto frame = KTest::KreadCalvoriaGolden (c.golden);
        EXPECT_EQ (c.expected, c.read (frame));
    }
}

// Covers the shared text reader on raw bytes first, then a device name through a whole message,
// where the writer and the reader treat a character at the field's edge differently.
TEST (CalvoriaCPUMessages, ReceivedTextsEndAtZeroAndNeverSplitACharacter)
{
    // A device cuts texts at the field's width, possibly inside a character.
    const juce::uint8 cutE[] = { 'C', 'a', 'f', 0xC3 };                 // é cut after its first byte
    const juce::uint8 cutCJK[] = { 0xE9, 0x9F, 0xB3, 0xE9, 0x87 };      // 音 then a cut character
    const juce::uint8 stray[] = { 'a', 0x80, 'b', 0xFF, 'c', 0xC0, 0xAF }; // bytes no character starts with
    const juce::uint8 stops[] = { 'o', 'k', 0, 'x', 'y' };
    const juce::uint8 whole[] = { 0xC3, 0xA9, 't', 0xC3, 0xA9 };

    struct Case
    {
        const char* label;
        const juce::uint8* bytes;
        juce::uint32 width;
        juce::String expected;
    };

    // Three rules meet here: a zero or the width ends the text, whichever comes first; a character
    // whose last bytes are missing is dropped; and a byte that can start no character is skipped
    // while reading goes on, so the seven stray bytes give "abc". A width of zero gives an empty
    // text.
    const Case cases[] = {
        { "cut two-byte character", cutE, 4, "Caf" },
        { "cut three-byte character", cutCJK, 5, juce::String::fromUTF8 ("\xe9\x9f\xb3") },
        { "stray bytes", stray, 7, "abc" },
        { "zero ends the text", stops, 5, "ok" },
        { "width ends the text", stops, 1, "o" },
        { "whole characters", whole, 5, juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9") },
        { "nothing", stops, 0, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.expected, KCalvoriaWire::KreadText (c.bytes, c.width));
    }

    // Written, a text is cut at the width wherever that falls.
    KCalvoriaCPUDeviceNameMessage message;
    KTest::KinitializeOwn (message);
    // 31 letters plus a two-byte character make 33 bytes for a field of 32, so the cut falls
    // inside the last character.
    const auto name = juce::String::repeatedString ("a", 31) + juce::String::fromUTF8 ("\xc3\xa9");
    ASSERT_TRUE (message.KsetDeviceName (name));
    auto frame = KTest::KfinishFrame (message);
    // The name starts at 25, after the 19-byte frame header and the 6-byte command header. Its
    // last byte, at index 31 of the field, is the first half of the character; the second half,
    // 0xA9, did not fit.
    EXPECT_EQ (0xC3, frame[25 + 31]);

    KCalvoriaCPUDeviceNameMessage received;
    KTest::KlayOver (received, frame);
    juce::String back;
    ASSERT_TRUE (received.KgetDeviceName (back));
    // The reader drops the half character that the writer left, so the name comes back as the 31
    // letters and not with a broken character at its end.
    EXPECT_EQ (juce::String::repeatedString ("a", 31), back);
}

TEST (CalvoriaCPUMessages, DeviceInformationRoundTrip)
{
    // Capturing from debug level lets the last check of this test cover debug lines as well as
    // warnings.
    KTest::KLogCapture log (K_LOG_DEBUG);
    const auto source = KTest::KmakeDistinctCalvoriaRecord();

    // The golden frame was laid out from the same values by hand; reading it fills a fresh
    // record with every field the block carries.
    auto frame = KTest::KreadCalvoriaGolden ("cpu-device-info");
    KCalvoriaCPUDeviceInfoMessage message;
    KTest::KlayOver (message, frame);

    KCalvoriaDeviceID fresh;
    // Set before the block is read, so that the check further down can tell a field left alone
    // from one that was reset.
    fresh.KsetLocalPassword ("mine");
    ASSERT_TRUE (message.KgetDeviceInfo (&fresh));
    // Compares field by field with the record that the golden frame was laid out from. The literal
    // ID in the next check does not depend on either record, so it would still fail if both went
    // wrong in the same way.
    EXPECT_EQ (cpuBlockFields (*source), cpuBlockFields (fresh));
    EXPECT_EQ (0x001122334455ull, fresh.KgetDeviceID());

    // What the block does not carry stays the fresh record's.
    const KCalvoriaDeviceID defaults;
    EXPECT_EQ (juce::String ("mine"), fresh.KgetLocalPassword());
    EXPECT_EQ (defaults.KgetDNSAddress(), fresh.KgetDNSAddress());
    EXPECT_EQ (defaults.KgetNTP(), fresh.KgetNTP());
    EXPECT_EQ (defaults.KgetTimeZone(), fresh.KgetTimeZone());
    EXPECT_EQ (defaults.KgetNetlistSize(), fresh.KgetNetlistSize());

    // A record of another family is neither written nor read.
    KDeviceID plain;
    EXPECT_FALSE (message.KgetDeviceInfo (&plain));
    EXPECT_FALSE (message.KsetDeviceInfo (&plain));
    EXPECT_FALSE (message.KgetDeviceInfo (nullptr));

    // Handling the block, including the refused calls above, must not put this text into the log
    // at the captured level.
    EXPECT_FALSE (log.Kcontains ("pw123"));
}

// Reading and writing are not symmetrical for this flag: one byte value means set and the others
// tried here mean not set, while the writer uses 1 and 0xFF.
TEST (CalvoriaCPUMessages, FirmwareUpgradeIsSetOnlyByOne)
{
    struct Case
    {
        juce::uint8 byte;
        bool set;
    };

    for (const auto c : { Case { 1, true }, Case { 0xFF, false }, Case { 0, false }, Case { 2, false } })
    {
        SCOPED_TRACE ((int) c.byte);
        auto frame = KTest::KreadCalvoriaGolden ("cpu-device-info");
        // Byte 206 of the payload, counted from the end of the 19-byte frame header, so index 225
        // in the frame. The checksum is not updated after this change and the getter still
        // succeeds, so it does not verify the checksum itself.
        frame[19 + 206] = c.byte;
        KCalvoriaCPUDeviceInfoMessage message;
        KTest::KlayOver (message, frame);
        KCalvoriaDeviceID record;
        // The record starts with the opposite of the expected flag. For the byte 2, for example,
        // it starts as true and must become false, so a reader that skipped the field would fail.
        record.KsetFirmwareUpgrade (! c.set);
        ASSERT_TRUE (message.KgetDeviceInfo (&record));
        EXPECT_EQ (c.set, record.KgetFirmwareUpgrade());
    }

    for (const bool set : { true, false })
    {
        auto record = KTest::KmakeDistinctCalvoriaRecord();
        record->KsetFirmwareUpgrade (set);
        KCalvoriaCPUDeviceInfoMessage message;
        KTest::KinitializeOwn (message);
        ASSERT_TRUE (message.KsetDeviceInfo (record.get()));
        // Not set is written as 0xFF and not as 0. The reading cases above show that either value
        // comes back as false.
        EXPECT_EQ (set ? 1 : 0xFF, message.KgetBuffer()[19 + 206]);
    }
}

// The block is taken whole or not at all: length and held bytes are checked before the first field
// is written to the record.
TEST (CalvoriaCPUMessages, AShortBlockLeavesTheRecordAlone)
{
    struct Case
    {
        const char* label;
        int length;
        size_t held;
    };

    // A complete frame holds 1050 bytes and states a length of 1048. The first case understates
    // the length while the bytes are there. The second states the right length but holds 1048
    // bytes, so the last payload byte, at index 1048, is gone along with the closing byte. The
    // third is a bare command: 19 + 6 + 1 = 26 bytes.
    for (const auto c : { Case { "L one short", 1047, 1050 }, Case { "bytes one short", 1048, 1048 }, Case { "header only", 24, 26 } })
    {
        SCOPED_TRACE (c.label);
        auto frame = KTest::KreadCalvoriaGolden ("cpu-device-info");
        KTest::KsetFrameLength (frame, c.length);
        frame.resize (c.held);

        // A new capture for each case, so the message looked for below must have been logged by
        // this case and not by an earlier one.
        KTest::KLogCapture log;
        KCalvoriaCPUDeviceInfoMessage message;
        KTest::KlayOver (message, frame);
        KCalvoriaDeviceID record;
        record.KsetName ("untouched");
        EXPECT_FALSE (message.KgetDeviceInfo (&record));
        EXPECT_EQ (juce::String ("untouched"), record.KgetDeviceName());
        EXPECT_EQ (0u, record.KgetDeviceID());
        EXPECT_TRUE (log.Kcontains ("KCalvoriaCPUDeviceInfoPayload->KgetDeviceInfo: Message length too short"));
    }
}

TEST (CalvoriaCPUMessages, PalidoBlockTextsAndSettings)
{
    // One block carries both the six texts and settings that have getters of their own. Each
    // getter reads the same laid-over frame independently.
    auto frame = KTest::KreadCalvoriaGolden ("cpu-palido-info");
    KCalvoriaCPUDevicePalidoInfoMessage message;
    KTest::KlayOver (message, frame);

    std::array<juce::String, 6> texts;
    ASSERT_TRUE (message.KgetPalidoInfo (texts));
    // The fourth field is six bytes wide and holds no zero: its text runs on into the fifth.
    const std::array<juce::String, 6> expected { "alpha", "bravo", "charlie", "DELTA1echo", "echo", "foxtrot" };
    // The fifth text is still "echo": the run-on changes what the fourth field reads as, not where
    // the fifth begins.
    EXPECT_EQ (expected, texts);

    KIPv4Bytes dns {};
    ASSERT_TRUE (message.KgetDNSAddress (dns));
    EXPECT_EQ (KTest::KcalvoriaIP ("8.8.4.4"), dns);

    bool ntp = false;
    juce::String zone;
    ASSERT_TRUE (message.KgetTimeZone (ntp, zone));
    EXPECT_TRUE (ntp);
    EXPECT_EQ (juce::String ("Europe/Berlin"), zone);

    // NTP is on for 1 only.
    frame[19 + 6] = 2;
    ASSERT_TRUE (message.KgetTimeZone (ntp, zone));
    EXPECT_FALSE (ntp);

    // A block cut short gives nothing.
    auto cut = KTest::KreadCalvoriaGolden ("cpu-palido-info");
    // Keeps 262 bytes of the payload, which is less than the block needs. The six texts must then
    // stay empty, even those whose bytes are still there.
    cut.resize (19 + 262);
    KCalvoriaCPUDevicePalidoInfoMessage shortMessage;
    KTest::KlayOver (shortMessage, cut);
    std::array<juce::String, 6> none;
    EXPECT_FALSE (shortMessage.KgetPalidoInfo (none));
    // The extra parentheses keep the macro from taking the comma in the template arguments as a
    // separator between its own arguments.
    EXPECT_EQ ((std::array<juce::String, 6> {}), none);
}

// One message asks for ten consecutive presets, with one command header each. Preset numbers end
// at 69, so a start from 61 to 69 fills fewer than ten headers, and a start of 70 is refused.
TEST (CalvoriaCPUMessages, PresetInformationRequestsGoInTensBelowSeventy)
{
    struct Case
    {
        const char* label;
        std::vector<int> loads;      // first presets loaded one after the other
        std::array<int, 10> presets; // then the preset word of each header; -1 for a zero header
        bool lastLoaded;
    };

    // Loading 65 writes headers 0 to 4 with 65 to 69 and stops there. On a fresh message the other
    // five stay zero. After a load of 60 they still hold 65 to 69 from that load, so these presets
    // appear twice. Use a fresh message if that is not wanted.
    const Case cases[] = {
        { "60", { 60 }, { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69 }, true },
        { "65 on a fresh message", { 65 }, { 65, 66, 67, 68, 69, -1, -1, -1, -1, -1 }, true },
        { "65 after 60 keeps headers 5 to 9", { 60, 65 }, { 65, 66, 67, 68, 69, 65, 66, 67, 68, 69 }, true },
        { "70 writes nothing", { 60, 70 }, { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69 }, false },
        { "0", { 0 }, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        KTest::KLogCapture log;
        KCalvoriaCPUPresetInfoMultiRequestMessage message;
        KTest::KinitializeOwn (message);
        bool loaded = false;
        // Only the result of the last load is kept, which is the one that lastLoaded describes.
        for (const int first : c.loads)
            loaded = message.KloadMultiCommand ((juce::uint16) first);
        EXPECT_EQ (c.lastLoaded, loaded);
        // Checked in both directions: the refusal must be logged when the last load fails and must
        // be absent when it succeeds.
        EXPECT_EQ (! c.lastLoaded, log.Kcontains ("KCalvoriaCPUPresetInfoMultiRequestMessage->KloadMultiCommand: "
                                                  "Invalid preset ID. Command aborted!"));

        const auto* buffer = message.KgetBuffer();
        for (int k = 0; k < 10; ++k)
        {
            // Headers are six bytes apart from offset 19. The tenth starts at 73 and ends at 78,
            // just before the closing byte at 79.
            const auto* header = buffer + 19 + 6 * k;
            const int command = (header[0] << 8) | header[1];
            const int preset = (header[2] << 8) | header[3];
            // A header that was never written has command and preset both zero. Combining them
            // with a bitwise or checks the two at once.
            if (c.presets[(size_t) k] < 0)
                EXPECT_EQ (0, command | preset) << k;
            else
            {
                EXPECT_EQ (0x000F, command) << k;
                EXPECT_EQ (c.presets[(size_t) k], preset) << k;
            }
        }
    }
}

TEST (CalvoriaCPUMessages, PresetInformationRepliesFillTheirTenSlots)
{
    auto frame = KTest::KreadCalvoriaGolden ("cpu-preset-info-reply-60");
    // 19 bytes of frame header, ten records of 71 bytes and the closing byte make 730. The stated
    // length checked below is two less.
    ASSERT_EQ (730u, frame.size());
    KCalvoriaCPUPresetInfoMultiResponseMessage message;
    EXPECT_EQ (730, message.KgetMaxMessageSize());
    KTest::KlayOver (message, frame);
    EXPECT_EQ (728, message.KgetMessageLength());

    std::array<juce::uint8, 70> states;
    std::array<juce::String, 70> names, hashes;
    auto reset = [&]
    {
        // Marks slots as untouched. 0xEE differs from the states the frame carries, 0 to 9 and
        // 255, so a slot that was written can be told from one that was not.
        states.fill (0xEE);
        names.fill ("unset");
        hashes.fill ("unset");
    };

    reset();
    ASSERT_TRUE (message.KgetMultiPresetInfo (60, states, names, hashes));
    EXPECT_EQ (0xEE, states[59]);
    EXPECT_EQ (juce::String ("unset"), names[59]);
    for (int k = 0; k < 10; ++k)
    {
        SCOPED_TRACE (k);
        // Records 3 and 8, presets 63 and 68, are the empty ones in this frame: state 255 and
        // empty texts, which must replace the "unset" marker. The others carry their index as
        // state and their preset number repeated 16 times as a 32-character hash.
        const bool empty = k == 3 || k == 8;
        EXPECT_EQ (empty ? 255 : k, states[(size_t) (60 + k)]);
        EXPECT_EQ (empty ? juce::String() : "Preset " + juce::String (60 + k), names[(size_t) (60 + k)]);
        EXPECT_EQ (empty ? juce::String() : juce::String::repeatedString (juce::String (60 + k), 16), hashes[(size_t) (60 + k)]);
    }

    // A first number above 60 stores nothing past the arrays.
    reset();
    // The caller's first number decides the slots, not the preset numbers in the reply. With 65,
    // records 0 to 4 go to slots 65 to 69, so "Preset 60" lands in slot 65. Records 5 to 9 would
    // need slots 70 to 74 and are dropped, yet the call still returns true.
    ASSERT_TRUE (message.KgetMultiPresetInfo (65, states, names, hashes));
    EXPECT_EQ (juce::String ("Preset 60"), names[65]);
    EXPECT_EQ (juce::String ("Preset 64"), names[69]);
    EXPECT_EQ (0xEE, states[64]);

    // A reply short of the last byte of its tenth record stores nothing.
    reset();
    auto cut = frame;
    // The last payload byte sits at index 728, so 728 held bytes lack it. The nine complete
    // records before it are not stored either.
    cut.resize (728);
    KCalvoriaCPUPresetInfoMultiResponseMessage shortMessage;
    KTest::KlayOver (shortMessage, cut);
    EXPECT_FALSE (shortMessage.KgetMultiPresetInfo (60, states, names, hashes));
    EXPECT_EQ (0xEE, states[60]);
    EXPECT_EQ (juce::String ("unset"), names[60]);
}

// The extended form has a 32-bit length inside the payload, for data that may outgrow the 16-bit
// length field. The payload is the command (2 bytes), the length (4), a name (32), the data size
// (4) and then the data, which therefore starts at 19 + 42 = 61.
TEST (CalvoriaCPUMessages, ExtendedDataFrame)
{
    KTest::KCalvoriaConsoleIdentity console;
    const auto golden = KTest::KreadCalvoriaGolden ("pc-data-1000");
    ASSERT_EQ (1062u, golden.size());

    // Multiplying by 7 gives 256 different bytes before the pattern repeats, so data that is
    // shifted or cut does not compare equal.
    KFrameBytes data (1000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (juce::uint8) (i * 7);

    // The caller's buffer is the data size plus 100 bytes.
    KFrameBytes buffer (data.size() + 100, 0);
    KCalvoriaCPUPCDataLoadMessage message;
    KTest::KlayOver (message, buffer);
    ASSERT_TRUE (message.KloadCommand (0x8200, 0, 0));
    ASSERT_TRUE (message.KloadData ("panel.cfg", data.data(), (juce::uint32) data.size()));
    message.KloadDeviceIDs (KTest::kCalvoriaPeerMAC.data());
    message.KsetTransportMarker (KCalvoriaMessage::kTransportTCP);
    EXPECT_EQ (1060u, message.KgetExtendedMessageLength());
    // Comes after the data, the addresses and the marker have been written, since the checksum is
    // a sum over the frame's bytes and a later change would leave it stale. The result, 1060, is
    // the 1062 bytes of the frame less two.
    ASSERT_EQ (1060u, message.KupdateExtendedMessageLengthAndCRC());
    // The buffer is larger than the frame, so just the first 1062 of its 1100 bytes are compared.
    EXPECT_TRUE (KTest::KsameFrame (golden, KFrameBytes (buffer.begin(), buffer.begin() + 1062)));
    EXPECT_EQ (golden[3], message.KcalculateExtendedCRC());

    // Read back from the received frame: the data is pointed at, not copied.
    auto received = golden;
    KCalvoriaCPUPCDataLoadMessage reader;
    KTest::KlayOver (reader, received);
    EXPECT_EQ (KCalvoriaMessage::kPayloadTypeCPUData, received[17]);
    juce::String name;
    const juce::uint8* at = nullptr;
    juce::uint32 size = 0;
    ASSERT_TRUE (reader.KgetDataSizeAndBufferFromMessage (name, at, size));
    EXPECT_EQ (juce::String ("panel.cfg"), name);
    EXPECT_EQ (1000u, size);
    // The returned pointer leads into the received frame, so it is good for as long as that frame
    // is neither freed nor resized. A caller that needs the data longer has to copy it.
    EXPECT_EQ (received.data() + 61, at);
    EXPECT_EQ (data, KFrameBytes (at, at + size));
}

TEST (CalvoriaCPUMessages, ExtendedDataSizeBeyondTheFrameIsRefused)
{
    struct Case
    {
        const char* label;
        juce::uint32 announced;
        size_t held;
    };

    // Announcing 1001 would fit the 1062 held bytes, 61 + 1001, but its last byte would be the
    // closing byte of the frame, so that byte must not count as data. For 0xFFFFFFF0, adding 61 in
    // 32 bits wraps round to 45, which would look small enough; the size check must not be fooled
    // by that.
    for (const auto c : { Case { "one byte more than sent", 1001, 1062 }, Case { "frame cut", 1000, 1000 },
                          Case { "size near 4 GiB", 0xFFFFFFF0u, 1062 } })
    {
        SCOPED_TRACE (c.label);
        auto frame = KTest::KreadCalvoriaGolden ("pc-data-1000");
        for (int i = 0; i < 4; ++i)
            frame[57 + (size_t) i] = (juce::uint8) (c.announced >> (24 - 8 * i));
        frame.resize (c.held);

        KTest::KLogCapture log;
        KCalvoriaCPUPCDataLoadMessage message;
        KTest::KlayOver (message, frame);
        // The three outputs start with recognisable values, and a refused frame must leave them as
        // they are.
        juce::String name = "kept";
        const juce::uint8* at = nullptr;
        juce::uint32 size = 7;
        EXPECT_FALSE (message.KgetDataSizeAndBufferFromMessage (name, at, size));
        EXPECT_EQ (juce::String ("kept"), name);
        EXPECT_EQ (nullptr, at);
        EXPECT_EQ (7u, size);
        EXPECT_TRUE (log.Kcontains ("KCalvoriaCPUPCDataLoadPayload->KgetDataSizeAndBufferFromMessage: Message length too short"));
    }
}

TEST (CalvoriaCPUMessages, HeaderOperationsNeedACPUPayload)
{
    KTest::KLogCapture log;
    KCalvoriaCPUMessage bare;
    KTest::KinitializeOwn (bare);
    // A message without a payload has the 19-byte frame header and the closing byte.
    EXPECT_EQ (20u, bare.KgetBufferSize());

    // Non-zero start values, so that a failed read that cleared its outputs would show in the
    // check of the first one.
    juce::uint16 a = 1, b = 2, c = 3;
    EXPECT_FALSE (bare.KloadCommand (1, 2, 3));
    EXPECT_FALSE (bare.KreadCommand (a, b, c));
    EXPECT_FALSE (bare.KloadPayloadNubmer (4));
    EXPECT_EQ (1, a);
    for (const char* method : { "KloadCommand", "KreadCommand", "KloadPayloadNubmer" })
        EXPECT_TRUE (log.Kcontains ("KCalvoriaCPUMessage->" + juce::String (method) + ": Null payload. Command aborted!")) << method;

    // The third word alone.
    KCalvoriaCPUCommandMessage command;
    KTest::KinitializeOwn (command);
    command.KloadCommand (0x002E, 5, 0);
    // Replaces the third word and leaves the command and the preset number as loaded. The two
    // bytes of 0x0102 differ, so a swapped byte order would be noticed.
    ASSERT_TRUE (command.KloadPayloadNubmer (0x0102));
    auto frame = KTest::KfinishFrame (command);
    // These static readers work on raw bytes without a message object and take the stated length,
    // 24, and the number of bytes held, 26.
    EXPECT_EQ (0x002E, KCalvoriaCPUMessage::KgetCPUCommand (frame.data(), 24, 26));
    EXPECT_EQ (5, KCalvoriaCPUMessage::KgetCPUPresetNumber (frame.data(), 24, 26));
    EXPECT_EQ (0x0102, KCalvoriaCPUMessage::KgetCPUPayloadSequence (frame.data(), 24, 26));
}
