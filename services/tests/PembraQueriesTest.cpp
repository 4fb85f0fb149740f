/*
 * Runs the service's reads, uploads and reachability tests against a simulated device and compares
 * four things: the result handed back, the frames the device received, the progress notices and
 * the log lines. A case primes the device with an image, a value or a fixed answer, then sets up
 * the recorders it needs, and only then makes the call, because the recorders have to be in place
 * when notices and log lines appear. The image reads share one table of lambdas, so the same rules
 * are run over all of them. The service and the system settings are shared between tests, so
 * changed settings have to be put back.
 */
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "services/tests/KPembraListenerRecorders.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The queries of a Pembra processor against a simulated device: controller and scheduler
// state, clock, preset table, image reads and uploads with their progress, reachability tests.

namespace
{
    using QueriesSim = KTest::KPembraDeviceSimulator;

    KPembraService& queriesService() { return KPembraService::KgetInstance(); }

    /** The reports as "started/finished/progress" texts, each checked against the text of row. */
    std::vector<std::string> queriesProgressOf (const KTest::KPembraProgressRecorder& listener, int row)
    {
        // A start notice at progress 0 becomes "S- 0.0" and an end notice at 1 becomes "-F 1.0".
        // One decimal is kept, so small differences in progress do not show.
        std::vector<std::string> seen;
        for (const auto& r : listener.Kreports())
        {
            // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
            // do not compile in a function that returns a vector.
            EXPECT_EQ (KUtility::KgetLocalizedText (row), r.text);
            seen.push_back (std::string (r.started ? "S" : "-") + (r.finished ? "F " : "- ") + juce::String (r.progress, 1).toStdString());
        }
        return seen;
    }

    /** The requests of the device without the connection's keep-alives. */
    std::vector<std::string> queriesFramesOf (const QueriesSim& device)
    {
        std::vector<std::string> frames;
        // A keep-alive left in the list would upset the exact frame counts and the frames[0]
        // checks of the tests.
        for (const auto& request : device.KgetRequests())
            if (QueriesSim::KcommandWordOf (request) != "KeepAlive")
                frames.push_back (request);
        return frames;
    }

    // Since 13 is odd, any 256 bytes in a row hold each byte value once. Index 2 gives 27 (ESC),
    // index 59 gives 768 & 0xFF = 0 and index 60 gives 13 (CR), so the data contains the frame's
    // own control bytes.
    std::string queriesPattern (size_t size)
    {
        std::string bytes (size, '\0');
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) ((i * 13 + 1) & 0xFF); // zeros and CRs among them
        return bytes;
    }

    // Builds an "Ok" reply by hand for tests that replace the device's answer. The raw bytes must
    // go through KstuffBinary first, because the pattern and the preset records can hold bytes
    // that also mark the frame.
    std::string queriesDownloadReply (const std::string& target, const std::string& raw)
    {
        return "\x1bOk " + target + ":" + QueriesSim::KstuffBinary (raw) + "\r";
    }

    // A start without an end is what a failed transfer leaves behind; the end notice is sent on
    // success only.
    const std::vector<std::string> queriesStartedOnly { "S- 0.0" };
    const std::vector<std::string> queriesStartedAndFinished { "S- 0.0", "-F 1.0" };

    /** One image read called the same way for every kind: buffer with room for room bytes. */
    struct QueriesImageRead
    {
        const char* what;
        std::string target;
        int row;
        std::function<bool (KDeviceID*, juce::uint8*, juce::uint32)> read;
        // Used twice: as the log line expected after a bad reply, and as the source of the
        // operation name, cut out between "->" and ":", for the lines about a missing device or an
        // "Error" answer.
        const char* readBackLine;
    };

    std::vector<QueriesImageRead> queriesImageReads()
    {
        // The lambdas are called after this function has returned. Capturing s by reference still
        // works, because s is itself a reference to the service object and not to a local one.
        auto& s = queriesService();
        // Preset numbers count from 0 in the calls but from 1 in the targets: 0 is read from
        // "/Dev/Preset/1" and 199, the last one, from "/Dev/Preset/200".
        return {
            { "netlist", "/Dev/Netlist", 258, [&s] (KDeviceID* d, juce::uint8* b, juce::uint32 m) { return s.KreadDeviceNetlist (d, b, m); },
              "KPembraService->KreadDeviceNetlist: Error reading back Netlist data" },
            { "schematic", "/Dev/Schematic", 260, [&s] (KDeviceID* d, juce::uint8* b, juce::uint32 m) { return s.KreadDeviceSchematic (d, b, m); },
              "KPembraService->KreadDeviceSchematic: Error reading back Schematic data" },
            { "3rd-party configuration", "/Dev/3rdPartyConfig", 488,
              [&s] (KDeviceID* d, juce::uint8* b, juce::uint32 m) { return s.KreadDevice3rdPartyConfig (d, b, m); },
              "KPembraService->KreadDevice3rdPartyConfig: Error reading back 3rd party config data" },
            { "preset 0", "/Dev/Preset/1", 262, [&s] (KDeviceID* d, juce::uint8* b, juce::uint32 m) { return s.KreadDevicePresetData (d, 0, b, m); },
              "KPembraService->KreadDevicePresetData: Error reading back preset data" },
            { "preset 199", "/Dev/Preset/200", 262,
              [&s] (KDeviceID* d, juce::uint8* b, juce::uint32 m) { return s.KreadDevicePresetData (d, 199, b, m); },
              "KPembraService->KreadDevicePresetData: Error reading back preset data" },
            { "current value", "/Dev/CurrentValue", 256,
              [&s] (KDeviceID* d, juce::uint8* b, juce::uint32 m)
              {
                  // Here the size goes in as the room in the buffer and comes out as the number of
                  // bytes read, while the other reads take it by value. The local copy lets this
                  // read fit the common signature.
                  juce::uint32 size = m;
                  const bool read = s.KreadDeviceCurrentDSPValue (d, b, size);
                  // Only the test with a 1000-byte maximum reads successfully, so 1000 is the size
                  // expected there; the tests with 16 and 8 bytes fail and expect 0.
                  EXPECT_EQ (read ? juce::jmin (m, (juce::uint32) 1000) : 0u, size) << "the bytes read, 0 on failure";
                  return read;
              },
              "KPembraService->KreadDeviceCurrentDSPValue: Error reading back current value data" },
        };
    }
}

TEST (PembraQueries, ImageReadsFillTheBufferUpToTheMaximum)
{
    // Every read against a 1000-byte maximum; data of 1000 bytes passes, 1001 does not, and
    // a failed read leaves the buffer alone and sends no end notice.
    struct Case { const char* what; size_t dataSize; bool ok; };
    const Case cases[] = { { "exactly the maximum", 1000, true }, { "one byte over", 1001, false } };

    for (const auto& read : queriesImageReads())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (read.what) + ", " + c.what);
            KTest::KPembraCommandRecorder device;
            auto record = device.KmakeRecord();
            const auto image = queriesPattern (c.dataSize);
            device.Kdevice().KsetImage (read.target, image);

            KTest::KPembraProgressRecorder listener;
            KTest::KLogCapture log (1);
            // One byte more than the 1000 the read is told about. The last byte is a guard that
            // must keep its 0x5a even when 1001 bytes arrive.
            std::string buffer (1001, '\x5a');
            EXPECT_EQ (c.ok, read.read (record.get(), reinterpret_cast<juce::uint8*> (&buffer[0]), 1000));

            const auto frames = queriesFramesOf (device.Kdevice());
            // Has to stop the test here, since the next line indexes the list.
            ASSERT_EQ (1u, frames.size());
            // The literal is split after the escape because a hex escape takes in all hex digits
            // that follow, and the 'D' of "Download" is one.
            EXPECT_EQ ("\x1b" "Download " + read.target + ":\r", frames[0]);
            EXPECT_EQ (c.ok ? queriesStartedAndFinished : queriesStartedOnly, queriesProgressOf (listener, read.row));
            EXPECT_EQ (c.ok ? 0 : 1, log.KcountLines (read.readBackLine));
            if (c.ok)
                EXPECT_TRUE (buffer.compare (0, 1000, image) == 0);
            else
                EXPECT_EQ (std::string (1000, '\x5a'), buffer.substr (0, 1000));
            EXPECT_EQ ('\x5a', buffer.back()) << "nothing written past the maximum";
        }
}

TEST (PembraQueries, ImageReadBacksThatFail)
{
    // Replies that are "Ok" but do not hold the image: each fails with the read-back line.
    struct Case { const char* what; std::string (*reply) (const std::string& target); };
    // An "Ok" with an empty value counts as a failure here, not as an image of no bytes. The
    // preset table read differs: it accepts an "Ok" for another target and returns cleared tables.
    const Case cases[] = {
        { "empty data", [] (const std::string& target) { return "\x1bOk " + target + ":\r"; } },
        { "another target", [] (const std::string&) { return queriesDownloadReply ("/Dev/Other", "abc"); } },
        { "no segment", [] (const std::string&) { return std::string ("\x1bOk \r"); } },
        { "segment without colon", [] (const std::string& target) { return "\x1bOk " + target + "\r"; } },
    };

    for (const auto& read : queriesImageReads())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (read.what) + ", " + c.what);
            KTest::KPembraCommandRecorder device;
            auto record = device.KmakeRecord();
            const auto reply = c.reply (read.target);
            // The filter ignores its arguments and gives the same reply whatever was asked. It
            // holds its own copy of the text, so it does not depend on the local variable.
            device.Kdevice().KsetAnswerFilter ([reply] (const std::string&, const std::string&) { return reply; });

            KTest::KPembraProgressRecorder listener;
            KTest::KLogCapture log (1);
            std::string buffer (16, '\x5a');
            EXPECT_FALSE (read.read (record.get(), reinterpret_cast<juce::uint8*> (&buffer[0]), 16));
            EXPECT_EQ (1, log.KcountLines (read.readBackLine)) << log.KgetText();
            EXPECT_EQ (queriesStartedOnly, queriesProgressOf (listener, read.row));
            EXPECT_EQ (std::string (16, '\x5a'), buffer);
        }
}

TEST (PembraQueries, ImageReadsOfNoDeviceOrAnErrorSendNoEndNotice)
{
    KTest::KPembraCommandRecorder device;
    // A plain KDeviceID with an ID set, but not a record made by the Pembra device. The reads must
    // treat it like a null record, down to the same log line.
    KDeviceID otherFamily;
    otherFamily.KsetDeviceID (0x001122334455ull);

    struct Case { const char* what; KDeviceID* record; bool deviceError; std::vector<std::string> progress; };
    // Must be declared before the cases and outlive them, because the table keeps only the raw
    // pointer.
    auto record = device.KmakeRecord();
    // The first two are turned away before the start notice, so no progress is seen. The "Error"
    // answer comes after the start notice and leaves it without an end.
    const Case cases[] = {
        { "no record", nullptr, false, {} },
        { "another family", &otherFamily, false, {} },
        { "an Error answer", record.get(), true, queriesStartedOnly },
    };

    for (const auto& read : queriesImageReads())
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (read.what) + ", " + c.what);
            device.Kdevice().KsetAnswerFilter (nullptr); // images missing: the device answers "Error"
            KTest::KPembraProgressRecorder listener;
            KTest::KLogCapture log (1);
            std::string buffer (8, '\x5a');
            EXPECT_FALSE (read.read (c.record, reinterpret_cast<juce::uint8*> (&buffer[0]), 8));
            EXPECT_EQ (c.progress, queriesProgressOf (listener, read.row));
            // From "KPembraService->KreadDeviceNetlist: Error reading back Netlist data" this
            // leaves "KreadDeviceNetlist".
            const juce::String operation = juce::String (read.readBackLine).fromFirstOccurrenceOf ("->", false, false).upToFirstOccurrenceOf (":", false, false);
            // The two lines differ in the separator as well: "->" once a command has reached the
            // device, "::" when there is no device to send to. The match depends on it.
            const auto expected = c.deviceError
                                      ? "KPembraService->" + operation + ": Error writing TCP message to remote. Checking whether need to retry..."
                                      : "KPembraService::" + operation + ": Null device to send to! Operation aborted!";
            EXPECT_EQ (1, log.KcountLines (expected)) << log.KgetText();
        }
}

TEST (PembraQueries, UploadsSendTheirImageWithProgress)
{
    auto& s = queriesService();
    struct Case
    {
        const char* what;
        std::function<bool (KDeviceID*, const juce::uint8*, int)> upload;
        const char* word;
        const char* target;
        int row;
    };
    // The group list is the odd one out: it goes through the same checks but uses the word
    // "ProjectGroup" instead of "Upload". Preset numbers are again shifted by one between call and
    // target.
    const Case cases[] = {
        { "netlist", [&s] (KDeviceID* d, const juce::uint8* b, int n) { return s.KuploadDeviceNetlist (d, b, n); }, "Upload", "/Dev/Netlist", 257 },
        { "schematic", [&s] (KDeviceID* d, const juce::uint8* b, int n) { return s.KuploadDeviceSchematic (d, b, n); }, "Upload", "/Dev/Schematic", 259 },
        { "preset 0", [&s] (KDeviceID* d, const juce::uint8* b, int n) { return s.KuploadDevicePreset (d, 0, b, n); }, "Upload", "/Dev/Preset/1", 261 },
        { "preset 199", [&s] (KDeviceID* d, const juce::uint8* b, int n) { return s.KuploadDevicePreset (d, 199, b, n); }, "Upload", "/Dev/Preset/200", 261 },
        { "card configuration", [&s] (KDeviceID* d, const juce::uint8* b, int n) { return s.KuploadDeviceCardConfig (d, b, n); }, "Upload", "/Dev/SlotInfo", 832 },
        { "3rd-party configuration", [&s] (KDeviceID* d, const juce::uint8* b, int n) { return s.KuploadDevice3rdPartyConfig (d, b, n); }, "Upload",
          "/Dev/3rdPartyConfig", 489 },
        { "group list", [&s] (KDeviceID* d, const juce::uint8* b, int n) { return s.KsendDeviceGroupList (d, b, n); }, "ProjectGroup", "/Dev/GroupID", 697 },
    };

    // 3000 bytes run through the whole byte range more than eleven times, so a control byte that
    // is stuffed wrongly shows up in the comparison below.
    const auto image = queriesPattern (3000);
    for (const auto& c : cases)
        for (const bool accepted : { true, false })
        {
            SCOPED_TRACE (std::string (c.what) + (accepted ? ", accepted" : ", refused"));
            KTest::KPembraCommandRecorder device;
            auto record = device.KmakeRecord();
            device.Kdevice().KsetCommandAnswer (accepted ? QueriesSim::CommandAnswer::ok : QueriesSim::CommandAnswer::error);

            KTest::KPembraProgressRecorder listener;
            EXPECT_EQ (accepted, c.upload (record.get(), reinterpret_cast<const juce::uint8*> (image.data()), (int) image.size()));
            EXPECT_EQ (accepted ? queriesStartedAndFinished : queriesStartedOnly, queriesProgressOf (listener, c.row));

            // Holds for the refused uploads too: the full image goes out in one frame before the
            // "Error" comes back, and it is not sent a second time.
            const auto frames = queriesFramesOf (device.Kdevice());
            ASSERT_EQ (1u, frames.size());
            const std::string prefix = std::string ("\x1b") + c.word + " " + c.target + ":";
            ASSERT_EQ (0u, frames[0].find (prefix));
            std::string sent;
            // Cuts the payload out between the prefix and the closing CR. For the netlist the
            // prefix is 21 bytes long, so the payload starts at index 21 and is 22 bytes shorter
            // than the frame.
            ASSERT_TRUE (QueriesSim::KunstuffBinary (frames[0].substr (prefix.size(), frames[0].size() - prefix.size() - 1), sent));
            // Compared inside EXPECT_TRUE so that a mismatch does not print 3000 bytes of binary
            // data.
            EXPECT_TRUE (sent == image);
        }
}

TEST (PembraQueries, UploadsOfNoDeviceSendNothing)
{
    KTest::KPembraCommandRecorder device;
    KDeviceID otherFamily;
    otherFamily.KsetDeviceID (0x001122334455ull);
    const juce::uint8 bytes[] = { 1, 2, 3 };

    KTest::KPembraProgressRecorder listener;
    KTest::KLogCapture log (1);
    // A null record ends an upload without a notice and without a log line, whereas the image
    // reads log "Null device to send to!" for it.
    EXPECT_FALSE (queriesService().KuploadDeviceNetlist (nullptr, bytes, 3));
    EXPECT_TRUE (listener.Kreports().empty());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();

    // Another family is refused inside the command, after the start notice.
    EXPECT_FALSE (queriesService().KuploadDeviceNetlist (&otherFamily, bytes, 3));
    EXPECT_EQ (queriesStartedOnly, queriesProgressOf (listener, 257));
    // Checked once at the end, so it covers both refused uploads.
    EXPECT_FALSE (device.Kdevice().KwaitForRequests (1, 100));
}

TEST (PembraQueries, AnUploadedImageReadsBack)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    const auto image = queriesPattern (70000); // above the 1024-byte starting block
    auto& s = queriesService();
    ASSERT_TRUE (s.KuploadDeviceSchematic (record.get(), reinterpret_cast<const juce::uint8*> (image.data()), (int) image.size()));
    // Looking at the device's copy before reading it back shows which direction is at fault when
    // the test fails.
    EXPECT_TRUE (device.Kdevice().KgetImage ("/Dev/Schematic") == image);

    // The buffer is exactly as large as the image, so this also reads 70000 bytes at the limit of
    // the maximum.
    std::string buffer (image.size(), '\0');
    ASSERT_TRUE (s.KreadDeviceSchematic (record.get(), reinterpret_cast<juce::uint8*> (&buffer[0]), (juce::uint32) buffer.size()));
    EXPECT_TRUE (buffer == image);
}

TEST (PembraQueries, PresetTableFromTheRecords)
{
    using Sim = QueriesSim;
    // Fills the 32-byte text completely, so there is no zero to end it and the reader has to stop
    // at the field's length.
    const std::string nameOf32 (32, 'N');
    struct Expected { int number; juce::uint32 size; std::string name; std::string hash; };
    struct Case { const char* what; std::string data; std::vector<Expected> present; };
    // A record with a number above 199 is skipped on its own: after 200, the record for 199 is
    // still read. Incomplete data of 79 bytes, or a 40-byte tail, is ignored without failing the
    // call. In "Bad\xc3" the lone byte is taken as the character U+00C3, which is "\xc3\x83" in
    // UTF-8.
    const Case cases[] = {
        { "records for 3 and 250: only 3", Sim::KpresetRecord (3, 4096, "Hall", "ab12") + Sim::KpresetRecord (250, 10, "Too far", "ff"),
          { { 3, 4096, "Hall", "ab12" } } },
        { "number 200 is past the last preset", Sim::KpresetRecord (200, 5, "Past", "ee") + Sim::KpresetRecord (199, 4, "Last", "dd"),
          { { 199, 4, "Last", "dd" } } },
        { "79 bytes", Sim::KpresetRecord (5, 1, "Short", "01").substr (0, 79), {} },
        { "size 0 is an empty slot", Sim::KpresetRecord (7, 0, "Empty", "00"), {} },
        { "a short tail after a whole record", Sim::KpresetRecord (0, 9, "First", "aa") + std::string (40, '\x01'), { { 0, 9, "First", "aa" } } },
        { "a later record wins", Sim::KpresetRecord (199, 5, "Old", "11") + Sim::KpresetRecord (199, 6, "New", "22"), { { 199, 6, "New", "22" } } },
        { "32 bytes without a zero", Sim::KpresetRecord (8, 2, nameOf32, nameOf32), { { 8, 2, nameOf32, nameOf32 } } },
        { "UTF-8 names", Sim::KpresetRecord (9, 3, "Caf\xc3\xa9", "h"), { { 9, 3, "Caf\xc3\xa9", "h" } } },
        { "a broken UTF-8 sequence", Sim::KpresetRecord (10, 3, "Bad\xc3", "h"), { { 10, 3, "Bad\xc3\x83", "h" } } },
        { "no data", "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        device.Kdevice().KsetImage ("/Dev/PresetInfo", c.data);

        KPembraService::KPresetStates state;
        KPembraService::KPresetSizes size;
        KPembraService::KPresetTexts name, hash;
        // 7 is neither the 0 of a present preset nor the 0xFF of an empty slot, and "stale" is not
        // empty, so a slot the call forgets to write is noticed.
        state.fill (7);
        size.fill (7);
        name.fill ("stale");
        hash.fill ("stale");
        KTest::KPembraProgressRecorder listener;
        // True for each case, even with no data at all: an empty or damaged table means "no
        // presets", not a failed read.
        EXPECT_TRUE (queriesService().KreadDevicePresetInfo (record.get(), state, size, name, hash));
        EXPECT_TRUE (listener.Kreports().empty()) << "no notices";
        EXPECT_EQ (std::vector<std::string> { "\x1b" "Download /Dev/PresetInfo:\r" }, queriesFramesOf (device.Kdevice()));

        std::vector<bool> present (200, false);
        for (const auto& e : c.present)
        {
            present[(size_t) e.number] = true;
            EXPECT_EQ (0, state[(size_t) e.number]);
            EXPECT_EQ (e.size, size[(size_t) e.number]);
            // The name is decoded as UTF-8 with its byte count, which "Caf\xc3\xa9" needs; the
            // hashes here are plain ASCII.
            EXPECT_EQ (juce::String::fromUTF8 (e.name.c_str(), (int) e.name.size()), name[(size_t) e.number]);
            EXPECT_EQ (juce::String (e.hash), hash[(size_t) e.number]);
        }
        // Walks all 200 slots, so a record written to the wrong number is caught as well as one
        // that is missing.
        for (size_t i = 0; i < 200; ++i)
            if (! present[i])
            {
                SCOPED_TRACE (i);
                EXPECT_EQ (0xFF, state[i]);
                EXPECT_EQ (0u, size[i]);
                EXPECT_TRUE (name[i].isEmpty() && hash[i].isEmpty());
            }
    }
}

TEST (PembraQueries, PresetTableOfTheDeviceAndItsFailures)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    device.Kdevice().KsetPreset (0, 100, "Speech", "0123");
    device.Kdevice().KsetPreset (42, 200, "Music", "4567");

    KPembraService::KPresetStates state;
    KPembraService::KPresetSizes size;
    KPembraService::KPresetTexts name, hash;
    ASSERT_TRUE (queriesService().KreadDevicePresetInfo (record.get(), state, size, name, hash));
    EXPECT_EQ (0, state[0]);
    EXPECT_EQ (0, state[42]);
    EXPECT_EQ ("Music", name[42]);
    EXPECT_EQ ("4567", hash[42]);
    EXPECT_EQ (200u, size[42]);
    // The direct neighbour of preset 0, which must stay marked as empty.
    EXPECT_EQ (0xFF, state[1]);

    // An "Ok" for another target, or an "Error": cleared tables; only the error fails.
    struct Case { const char* what; std::string reply; bool ok; };
    // The first reply holds a valid record for preset 1 under the netlist's target. State 1 must
    // still be 0xFF, so the target decides and not the shape of the data.
    const Case cases[] = {
        { "another target", queriesDownloadReply ("/Dev/Netlist", QueriesSim::KpresetRecord (1, 1, "x", "y")), true },
        { "Error", "\x1b" "Error /Int/Error:2\r", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto reply = c.reply;
        device.Kdevice().KsetAnswerFilter ([reply] (const std::string&, const std::string&) { return reply; });
        // The tables still hold presets 0 and 42 from the read above, so the 0xFF check proves
        // that old entries are cleared, on the failing call too.
        EXPECT_EQ (c.ok, queriesService().KreadDevicePresetInfo (record.get(), state, size, name, hash));
        for (size_t i = 0; i < 200; ++i)
            EXPECT_EQ (0xFF, state[i]);
        EXPECT_TRUE (name[0].isEmpty());
    }
}

TEST (PembraQueries, ControllerAndSchedulerStateWithTheirFileHash)
{
    const std::string program = "<schematic/>";
    struct Case
    {
        const char* what;
        const char* enable; ///< nullptr: the device does not know the target
        bool hasFile;
        bool ok;
        bool enabled;
        bool asksForFile;
    };
    // Only the exact text "1" counts as on, and a target missing from the reply counts as off
    // without failing. When the file request fails the call returns false, yet enabled stays true,
    // because the flag was already read.
    const Case cases[] = {
        { "off: no file request", "0", true, true, false, false },
        { "on with the file", "1", true, true, true, true },
        { "on, file request fails", "1", false, false, true, true },
        { "\"01\" is not on", "01", true, true, false, false },
        { "target missing from the reply", nullptr, true, true, false, false },
    };

    struct Kind { const char* what; const char* target; const char* path; bool scheduler; };
    const Kind kinds[] = {
        { "controller", "/Dev/Controller/Enable", "/root/data/ProjectControlSchematic.xml", false },
        { "scheduler", "/Dev/Scheduler/Enable", "/root/data/scheduler.conf", true },
    };

    for (const auto& kind : kinds)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (kind.what) + ": " + c.what);
            KTest::KPembraCommandRecorder device;
            auto record = device.KmakeRecord();
            if (c.enable != nullptr)
                device.Kdevice().KsetValue (kind.target, c.enable);
            if (c.hasFile)
                device.Kdevice().KsetFile (kind.path, program);

            KTest::KLogCapture log (1);
            // Starts as the opposite of what is expected, so the check passes only if the call
            // really writes the flag.
            bool enabled = ! c.enabled;
            juce::String hash = "stale";
            auto& s = queriesService();
            const bool ok = kind.scheduler ? s.KreadDeviceSchedulerInfo (record.get(), kind.path, enabled, hash)
                                           : s.KreadDeviceControllerInfo (record.get(), kind.path, enabled, hash);
            EXPECT_EQ (c.ok, ok);
            EXPECT_EQ (c.enabled, enabled);
            // The device holds the file in the "off" cases as well, but the hash must come back
            // empty there since the file is not asked for.
            EXPECT_EQ (c.ok && c.enabled ? juce::String (QueriesSim::KfileHashOf (program)) : juce::String(), hash);

            const auto frames = queriesFramesOf (device.Kdevice());
            ASSERT_EQ (c.asksForFile ? 2u : 1u, frames.size());
            EXPECT_EQ (std::string ("\x1bGet ") + kind.target + ":0\r", frames[0]);
            if (c.asksForFile)
            {
                // The file request ends its value with a zero byte, which the "Get" request above
                // does not have. The zero is added as a std::string of length 1, because inside a
                // literal it would end the text early.
                EXPECT_EQ (std::string ("\x1bGetFileInfo ") + kind.path + ":0" + std::string (1, '\0') + "\r", frames[1]);
            }
            const juce::String line = std::string ("KPembraService->") + (kind.scheduler ? "KreadDeviceSchedulerInfo" : "KreadDeviceControllerInfo")
                                    + ": Error reading file hash";
            EXPECT_EQ (c.ok ? 0 : 1, log.KcountLines (line));
        }
}

TEST (PembraQueries, RepeatedOrReorderedSegmentsOfTheStateAndClockReplies)
{
    // The enable flag comes from the last segment of its target, the clock from the first; the
    // file information needs both its segments in whatever order.
    using Layout = QueriesSim::ReplySegments;
    const std::string path = "/root/data/ProjectControlSchematic.xml";
    const std::string program = "<control/>";
    struct Case { const char* what; const char* enable; Layout layout; bool ok; bool enabled; int requests; };
    // The last braces of a layout add copies that come ahead of the device's own segment, so "1"
    // with an extra "0" reads as off, then on. The repeated hash follows the same rule: "0000"
    // comes first and the device's real hash is the one expected.
    const Case cases[] = {
        { "off, then on: on", "1", { false, {}, { { "/Dev/Controller/Enable", "0" } } }, true, true, 2 },
        { "on, then off: off", "0", { false, {}, { { "/Dev/Controller/Enable", "1" } } }, true, false, 1 },
        { "file hash before its size", "1", { true, {}, {} }, true, true, 2 },
        { "file size left out", "1", { false, { "/CPU/File/Info/size" }, {} }, false, true, 2 },
        { "file hash repeated", "1", { false, {}, { { "/CPU/File/Info/hash", "0000" } } }, true, true, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        device.Kdevice().KsetValue ("/Dev/Controller/Enable", c.enable);
        device.Kdevice().KsetFile (path, program);
        device.Kdevice().KsetReplySegments (c.layout);

        KTest::KLogCapture log (1);
        bool enabled = ! c.enabled;
        juce::String hash = "stale";
        EXPECT_EQ (c.ok, queriesService().KreadDeviceControllerInfo (record.get(), path, enabled, hash));
        EXPECT_EQ (c.enabled, enabled);
        // A failed file information still hands on the hash it found.
        EXPECT_EQ (c.enabled ? juce::String (QueriesSim::KfileHashOf (program)) : juce::String(), hash);
        // Two requests when the flag is on, the flag and then the file information; a single one
        // when it ends up off.
        EXPECT_EQ ((size_t) c.requests, queriesFramesOf (device.Kdevice()).size());
        EXPECT_EQ (c.ok ? 0 : 1, log.KcountLines ("KPembraService->KreadDeviceControllerInfo: Error reading file hash"));
    }

    struct ClockCase { const char* what; Layout layout; bool ok; const char* clock; };
    // The extra copy from 1999 comes before the device's own 2027 value and is the one expected,
    // the reverse of the enable flag.
    const ClockCase clockCases[] = {
        { "repeated: the first copy", { false, {}, { { "/Sys/Clock", "1999-12-31 23:59:59" } } }, true, "1999-12-31 23:59:59" },
        { "left out", { false, { "/Sys/Clock" }, {} }, false, "" },
    };
    for (const auto& c : clockCases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        device.Kdevice().KsetValue ("/Sys/Clock", "2027-01-01 00:00:00");
        device.Kdevice().KsetReplySegments (c.layout);
        juce::String clock;
        EXPECT_EQ (c.ok, queriesService().KreadDeviceRTClock (record.get(), clock));
        EXPECT_EQ (juce::String (c.clock), clock);
    }
}

TEST (PembraQueries, ControllerStateOfNoDeviceOrAnErrorFails)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    device.Kdevice().KsetAnswerFilter ([] (const std::string&, const std::string&) { return std::string ("\x1b" "Error /Int/Error:2\r"); });
    // No ID is set this time, and the refusal is the same as for a null record.
    KDeviceID otherFamily;

    struct Case { const char* what; KDeviceID* record; const char* line; };
    const Case cases[] = {
        { "no record", nullptr, "KPembraService::KreadDeviceControllerInfo: Null device to send to! Operation aborted!" },
        { "another family", &otherFamily, "KPembraService::KreadDeviceControllerInfo: Null device to send to! Operation aborted!" },
        { "Error", record.get(), "KPembraService->KreadDeviceControllerInfo: Error writing TCP message to remote. Checking whether need to retry..." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KLogCapture log (1);
        // Both outputs start with wrong values because the call has to reset them on failure too,
        // even when it is refused before sending anything.
        bool enabled = true;
        juce::String hash = "stale";
        EXPECT_FALSE (queriesService().KreadDeviceControllerInfo (c.record, "/root/data/ProjectControlSchematic.xml", enabled, hash));
        EXPECT_FALSE (enabled);
        EXPECT_TRUE (hash.isEmpty());
        EXPECT_EQ (1, log.KcountLines (c.line)) << log.KgetText();
    }
}

TEST (PembraQueries, ClockText)
{
    const std::string nul (1, '\0');
    struct Case { const char* what; std::string reply; bool ok; const char* clock; };
    // Only the first colon parts target and value, so "12:00" arrives whole. An empty clock is
    // passed over in favour of the next one. The bytes are read as Latin-1: 0xe9 becomes U+00E9,
    // which is "\xc3\xa9" in UTF-8, unlike the preset names, which are read as UTF-8.
    const Case cases[] = {
        { "the clock", "\x1bOk /Sys/Clock:2026-12-14 11:30:00" + nul + "\r", true, "2026-12-14 11:30:00" },
        { "after an empty one", "\x1bOk /Sys/Clock:" + nul + ";/Sys/Clock:12:00" + nul + "\r", true, "12:00" },
        { "Latin-1", "\x1bOk /Sys/Clock:\xe9t\xe9" + nul + "\r", true, "\xc3\xa9t\xc3\xa9" },
        { "no clock segment", "\x1bOk /Sys/Name:x" + nul + "\r", false, "stale" },
        { "no segment", "\x1bOk \r", false, "stale" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        const auto reply = c.reply;
        device.Kdevice().KsetAnswerFilter ([reply] (const std::string&, const std::string&) { return reply; });

        KTest::KLogCapture log (1);
        // In the failing cases this text must survive: without a clock the caller's string is left
        // as it was, where the controller read would clear its hash.
        juce::String clock = "stale";
        EXPECT_EQ (c.ok, queriesService().KreadDeviceRTClock (record.get(), clock));
        EXPECT_EQ (juce::String::fromUTF8 (c.clock), clock);
        // Holds for the failing cases as well; a reply without a clock is reported by the return
        // value alone.
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
        EXPECT_EQ (std::vector<std::string> { "\x1bGetStr /Sys/Clock:0" + nul + "\r" }, queriesFramesOf (device.Kdevice()));
    }

    // The simulated device's own value table.
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    device.Kdevice().KsetValue ("/Sys/Clock", "2027-01-01 00:00:00");
    juce::String clock;
    EXPECT_TRUE (queriesService().KreadDeviceRTClock (record.get(), clock));
    EXPECT_EQ ("2027-01-01 00:00:00", clock);
}

TEST (PembraQueries, UdpTestOnEveryInterfaceOrOne)
{
    auto& settings = KUtility::KgetSystemSettings();
    // A copy and not a reference, because the loop replaces the list in the shared settings for
    // each case.
    const auto previousInterfaces = settings.localIPAddresses;
    const std::string nul (1, '\0');
    constexpr KMACBytes deviceMAC { 0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C };
    // The source MAC is sent empty and the destination is the record's MAC as hex pairs with
    // dashes, so 0x1D becomes "1D". Each of the three values ends with a zero byte.
    const std::string frame = "\x1bRun /Int/SrcMac:" + nul + ";/Int/DestMac:00-1D-C1-0A-0B-0C" + nul + ";/Int/UdpTest:1" + nul + "\r";

    // An address that is not a local interface is sent from the system's choice (binding it
    // would fail); so is every send without an interface list. The device sees which local
    // address the test came from (the system's choice towards it is 127.0.0.1).
    struct Case { const char* what; juce::StringArray interfaces; const char* interfaceAddress; const char* source; };
    const Case cases[] = {
        { "every interface", { "127.0.0.1" }, nullptr, "127.0.0.1" },
        { "every interface, none listed", {}, nullptr, "127.0.0.1" },
        { "a local interface", { "127.0.0.1" }, "127.0.0.1", "127.0.0.1" },
        { "not a local interface", { "127.0.0.1" }, "10.99.99.99", "127.0.0.1" },
        { "another listed local interface", { "127.0.0.1", "127.0.0.7" }, "127.0.0.7", "127.0.0.7" },
        { "an address of the machine that is not listed", { "127.0.0.1" }, "127.0.0.7", "127.0.0.1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        record->KsetMAC (deviceMAC);
        auto& sim = device.Kdevice();
        // The device has to be listening before the test is sent: a UDP datagram that arrives at a
        // closed port is lost and not delivered later.
        ASSERT_TRUE (sim.KlistenForBroadcasts (queriesService().KgetNetworkContext().settings.textProtocolDiscoveryPort));
        settings.localIPAddresses = c.interfaces;

        KTest::KLogCapture log (1);
        if (c.interfaceAddress == nullptr)
            EXPECT_TRUE (queriesService().KperformUdpTest (record.get()));
        else
            EXPECT_TRUE (queriesService().KperformUdpTestOnInterface (record.get(), c.interfaceAddress));
        EXPECT_EQ (frame, sim.KreceiveBroadcast());
        EXPECT_EQ (juce::String (c.source), sim.KgetLastBroadcastSource());
        // A second receive must come back empty, which proves that one call sent one datagram,
        // also when two interfaces are listed and one is asked for.
        EXPECT_TRUE (sim.KreceiveBroadcast (100).empty());
        EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
    }
    settings.localIPAddresses = previousInterfaces;

    KTest::KLogCapture log (1);
    EXPECT_FALSE (queriesService().KperformUdpTest (nullptr));
    EXPECT_FALSE (queriesService().KperformUdpTestOnInterface (nullptr, "127.0.0.1"));
    // Each entry point logs under its own name, so one line is expected for each and not two of
    // the same.
    EXPECT_EQ (1, log.KcountLines ("KPembraService::KperformUdpTest: Null device to send to! Operation aborted!"));
    EXPECT_EQ (1, log.KcountLines ("KPembraService::KperformUdpTestOnInterface: Null device to send to! Operation aborted!"));
}

TEST (PembraQueries, TcpTestRunsOneCommand)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    EXPECT_TRUE (queriesService().KperformTcpTest (record.get()));
    EXPECT_EQ (std::vector<std::string> { std::string ("\x1bRun /Int/TcpTest:1") + std::string (1, '\0') + "\r" }, queriesFramesOf (device.Kdevice()));

    // From here the same device answers "Error", and the result of the test must follow that
    // answer even though the connection itself works.
    device.Kdevice().KsetCommandAnswer (QueriesSim::CommandAnswer::error);
    EXPECT_FALSE (queriesService().KperformTcpTest (record.get()));
}
