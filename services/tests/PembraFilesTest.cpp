/*
 * Drives the transfer, information and delete calls of KPembraService against a simulated device,
 * and judges them by return value, by the requests that reached the device, by progress reports
 * and by log lines. The command recorder gives both the simulated device and the record that the
 * calls take. A test puts a file into the device or replaces its answers with a filter, makes the
 * call and reads the requests back through the helpers at the top. The request list keeps growing,
 * so the tables that count requests make a new recorder for each row.
 */
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "services/KPembraService.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "services/tests/KPembraListenerRecorders.h"
#include "tests/support/KLogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Files on Pembra devices: read and written in chunks of 1 MiB against a simulated device's
// file store, their size and hash asked for, deleted; transfers report their progress.

namespace
{
    constexpr int filesMiB = KPembraService::kFileChunkSize;

    /** Bytes that hold every value, zeros and CRs among them, so that stuffing is exercised. */
    std::string filesPattern (int size)
    {
        std::string bytes ((size_t) size, '\0');
        // The share i / 251 moves the pattern on, so that it doesn't repeat from chunk to chunk:
        // byte 0 is 0, while byte 1048576, the first of the second chunk, is 4177 & 0xFF = 81. A
        // chunk stored at the wrong offset therefore fails the comparison.
        for (int i = 0; i < size; ++i)
            bytes[(size_t) i] = (char) ((i * 7 + i / 251) & 0xFF);
        return bytes;
    }

    /** The targets of the requests of one command word, in order. */
    std::vector<std::string> filesTargetsOf (const KTest::KPembraDeviceSimulator& device, const std::string& word)
    {
        std::vector<std::string> targets;
        for (const auto& request : device.KgetRequests())
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) == word)
            {
                const auto blank = request.find (' ');
                // The target may hold blanks of its own, as in /root/data/a.xml[0 10 10], so it
                // ends at the first colon after the command word's blank and not at the next
                // blank.
                targets.push_back (request.substr (blank + 1, request.find (':', blank) - blank - 1));
            }
        return targets;
    }

    /** The last request of one command word; keep-alives may come after it. */
    std::string filesLastOf (const KTest::KPembraDeviceSimulator& device, const std::string& word)
    {
        std::string last;
        for (const auto& request : device.KgetRequests())
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) == word)
                last = request;
        return last;
    }

    /** The reports as "started/finished/progress" texts. */
    std::vector<std::string> filesProgressOf (const std::vector<KTest::KPembraProgressReport>& reports, const juce::String& text)
    {
        std::vector<std::string> seen;
        for (const auto& r : reports)
        {
            EXPECT_EQ (text, r.text);
            seen.push_back (std::string (r.started ? "S" : "-") + (r.finished ? "F " : "- ") + juce::String (r.progress, 4).toStdString());
        }
        return seen;
    }

    // Puts a reply together without stuffing or checking anything: the data must come stuffed
    // already, and may be cut short or empty on purpose to make a broken frame.
    std::string filesRaw (const std::string& word, const std::string& target, const std::string& stuffed)
    {
        return "\x1b" + word + " " + target + ":" + stuffed + "\r";
    }
}

// One table serves both directions, as upload and download must cut a file at the same places. The
// end in an address is not included in the chunk, and progress counts finished chunks, not bytes:
// of 2097157 bytes the first two chunks carry all but 5, yet progress after them is 0.6667.
TEST (PembraFiles, TransfersGoInChunksAddressedByOffsetEndAndSize)
{
    struct Case { const char* what; int size; std::vector<std::string> addresses; std::vector<std::string> progress; };
    // A size of exactly one chunk must not bring an empty second one, and an empty file has no
    // chunk at all but still reports its start and its end.
    const Case cases[] = {
        { "empty file", 0, {}, { "S- 0.0000", "-F 1.0000" } },
        { "ten bytes", 10, { "/root/data/a.xml[0 10 10]" }, { "S- 0.0000", "-- 1.0000", "-F 1.0000" } },
        { "exactly one chunk", filesMiB, { "/root/data/a.xml[0 1048576 1048576]" }, { "S- 0.0000", "-- 1.0000", "-F 1.0000" } },
        { "one byte more", filesMiB + 1,
          { "/root/data/a.xml[0 1048576 1048577]", "/root/data/a.xml[1048576 1048577 1048577]" },
          { "S- 0.0000", "-- 0.5000", "-- 1.0000", "-F 1.0000" } },
        { "three chunks", 2 * filesMiB + 5,
          { "/root/data/a.xml[0 1048576 2097157]", "/root/data/a.xml[1048576 2097152 2097157]", "/root/data/a.xml[2097152 2097157 2097157]" },
          { "S- 0.0000", "-- 0.3333", "-- 0.6667", "-- 1.0000", "-F 1.0000" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        auto& service = KPembraService::KgetInstance();
        const auto content = filesPattern (c.size);

        {
            KTest::KPembraProgressRecorder listener;
            EXPECT_TRUE (service.KloadDeviceFile (record.get(), "/root/data/a.xml", reinterpret_cast<const juce::uint8*> (content.data()), c.size));
            EXPECT_EQ (c.addresses, filesTargetsOf (device.Kdevice(), "UploadFile"));
            EXPECT_EQ (c.progress, filesProgressOf (listener.Kreports(), KUtility::KgetLocalizedText (281)));
            for (const auto& r : listener.Kreports())
                EXPECT_EQ (record->KgetDeviceID(), r.deviceID);
        }
        if (c.size > 0)
        {
            EXPECT_TRUE (device.Kdevice().KgetFile ("/root/data/a.xml") == content);
        }
        else
        {
            // With no chunk sent, the device never hears of an empty file, so the upload succeeds
            // without creating it.
            EXPECT_FALSE (device.Kdevice().KhasFile ("/root/data/a.xml"));
        }

        // The file is set directly, so the download doesn't depend on the upload before it, and
        // the empty file now exists too.
        device.Kdevice().KsetFile ("/root/data/a.xml", content);
        KTest::KPembraProgressRecorder listener;
        // One byte more than the file, filled with 0x5a: for 10 bytes, index 10 must still hold
        // the mark after the read. It also gives the empty file a real byte to point at.
        std::string back ((size_t) c.size + 1, '\x5a');
        EXPECT_TRUE (service.KreadDeviceFile (record.get(), "/root/data/a.xml", reinterpret_cast<juce::uint8*> (&back[0]), c.size));
        EXPECT_EQ (c.addresses, filesTargetsOf (device.Kdevice(), "DownloadFile"));
        EXPECT_EQ (c.progress, filesProgressOf (listener.Kreports(), KUtility::KgetLocalizedText (282)));
        EXPECT_TRUE (back.compare (0, (size_t) c.size, content) == 0);
        EXPECT_EQ ('\x5a', back.back()) << "nothing written behind the file";
    }
}

// CR ends a frame, so a chunk made of nothing but CRs shows two things at once: stuffing must
// replace each of them, and the result must still fit. At one code byte for 254 bytes, 1048576
// bytes need 4129 code bytes on top, besides the command word and the address.
TEST (PembraFiles, AStuffedChunkStaysWithinTheTextFrameMaximum)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();

    // Bytes without zeros stuff the longest: one code byte for every 254.
    const std::string content ((size_t) filesMiB, '\x0d');
    ASSERT_TRUE (KPembraService::KgetInstance().KloadDeviceFile (record.get(), "/root/tmp/Firmware.zip",
                                                                 reinterpret_cast<const juce::uint8*> (content.data()), filesMiB));
    const auto frame = filesLastOf (device.Kdevice(), "UploadFile");
    ASSERT_FALSE (frame.empty());
    EXPECT_LE (frame.size(), (size_t) KNetworkSettings().maxTextFrameSize);
    EXPECT_EQ (frame.size() - 1, frame.find ('\r')) << "only the frame's own end";
}

// Chunks go into the caller's buffer as they arrive, so a failed read leaves it partly filled and
// a caller must go by the return value.
TEST (PembraFiles, ABadChunkReplyEndsTheReadKeepingEarlierChunks)
{
    struct Case { const char* what; std::string (*reply) (const std::string& target, const std::string& good); const char* line; };
    // The four Ok rows fail because their data doesn't come to exactly one chunk, for example
    // 1048575 bytes instead of 1048576; an Error reply is told apart by its own log line.
    const Case cases[] = {
        { "one byte short", [] (const std::string& t, const std::string&)
          { return filesRaw ("Ok", t, KTest::KPembraDeviceSimulator::KstuffBinary (std::string ((size_t) filesMiB - 1, 'x'))); },
          "KPembraService->KreadDeviceFile: Error reading back firmware data" },
        { "Ok without segment", [] (const std::string&, const std::string&) { return std::string ("\x1bOk \r"); },
          "KPembraService->KreadDeviceFile: Error reading back firmware data" },
        { "Ok with stuffing cut short", [] (const std::string& t, const std::string&) { return filesRaw ("Ok", t, "\xf2\x01\x02"); },
          "KPembraService->KreadDeviceFile: Error reading back firmware data" },
        { "Ok with empty data", [] (const std::string& t, const std::string&) { return filesRaw ("Ok", t, ""); },
          "KPembraService->KreadDeviceFile: Error reading back firmware data" },
        { "Error", [] (const std::string&, const std::string&) { return std::string ("\x1b" "Error /Int/Error:2\r"); },
          "KPembraService->KreadDeviceFile: Error writing TCP message to remote. Checking whether need to retry..." },
    };

    const auto content = filesPattern (2 * filesMiB + 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KPembraCommandRecorder device;
        auto record = device.KmakeRecord();
        device.Kdevice().KsetFile ("/root/data/b.bin", content);

        // The second chunk's answer is replaced.
        int chunk = 0;
        device.Kdevice().KsetAnswerFilter ([&c, &chunk] (const std::string& request, const std::string& answer)
        {
            // The order of the two conditions matters: chunk is counted up only for DownloadFile,
            // so another request in between, such as a keep-alive, passes unchanged and doesn't
            // shift the count.
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) != "DownloadFile" || ++chunk != 2)
                return answer;
            const auto blank = request.find (' ');
            return c.reply (request.substr (blank + 1, request.find (':', blank) - blank - 1), answer);
        });

        KTest::KLogCapture log (1);
        KTest::KPembraProgressRecorder listener;
        std::string back (content.size(), '\0');
        EXPECT_FALSE (KPembraService::KgetInstance().KreadDeviceFile (record.get(), "/root/data/b.bin", reinterpret_cast<juce::uint8*> (&back[0]),
                                                                      (int) content.size()));
        EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
        EXPECT_EQ (2u, filesTargetsOf (device.Kdevice(), "DownloadFile").size()) << "no chunk after the failing one";
        EXPECT_TRUE (back.compare (0, (size_t) filesMiB, content, 0, (size_t) filesMiB) == 0) << "the first chunk stays";
        EXPECT_EQ (std::string ((size_t) filesMiB, '\0'), back.substr ((size_t) filesMiB, (size_t) filesMiB));
        EXPECT_EQ ((std::vector<std::string> { "S- 0.0000", "-- 0.3333" }), filesProgressOf (listener.Kreports(), KUtility::KgetLocalizedText (282)))
            << "started, never finished";
    }
}

// The call succeeds only when both parts were found, but it still hands out the part it has. A
// caller that ignores the result would take size 0 for a real size.
TEST (PembraFiles, InformationNeedsBothSizeAndHash)
{
    const std::string nul (1, '\0');
    struct Case { const char* what; std::string reply; bool succeeds; juce::int32 size; const char* hash; };
    // Size is read as a number with a leading blank and trailing letters allowed, so " 77x" gives
    // 77. Byte E9 of the hash becomes the character U+00E9, which is C3 A9 in UTF-8. Target names
    // are compared with their case, so Size is passed over like any unknown target.
    const Case cases[] = {
        { "both", "\x1bOk /CPU/File/Info/size:1234" + nul + ";/CPU/File/Info/hash:ab\xe9" + nul + "\r", true, 1234, "ab\xc3\xa9" },
        { "only the size", "\x1bOk /CPU/File/Info/size: 77x" + nul + "\r", false, 77, "" },
        { "only the hash", "\x1bOk /CPU/File/Info/hash:cafe" + nul + "\r", false, 0, "cafe" },
        { "empty size is passed over", "\x1bOk /CPU/File/Info/size:" + nul + ";/CPU/File/Info/hash:cafe" + nul + "\r", false, 0, "cafe" },
        { "other targets and case differ", "\x1bOk /CPU/File/Info/Size:5" + nul + ";/Dev/Name:x" + nul + ";/CPU/File/Info/hash:1" + nul + "\r",
          false, 0, "1" },
        { "no segment", "\x1bOk \r", false, 0, "" },
    };

    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        device.Kdevice().KsetAnswerFilter ([&c] (const std::string&, const std::string&) { return c.reply; });
        // Neither start value may survive: a part that the reply lacks must come back as 0 or as
        // an empty text.
        juce::int32 size = -1;
        juce::String hash = "stale";
        EXPECT_EQ (c.succeeds, KPembraService::KgetInstance().KreadDeviceFileInfo (record.get(), "/root/data/a.xml", size, hash));
        EXPECT_EQ (c.size, size);
        EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (c.hash)), hash);
    }
    EXPECT_EQ ("\x1bGetFileInfo /root/data/a.xml:0" + nul + "\r", filesLastOf (device.Kdevice(), "GetFileInfo"));
}

// No filter here: the answers come from the simulator's file store, so the calls must agree with a
// device that keeps state. The order matters, as the failing rows need the file deleted first.
TEST (PembraFiles, InformationAndDeleteOfTheStore)
{
    KTest::KPembraCommandRecorder device;
    auto record = device.KmakeRecord();
    auto& service = KPembraService::KgetInstance();
    const auto content = filesPattern (300);
    device.Kdevice().KsetFile ("/root/data/scheduler.conf", content);

    juce::int32 size = 0;
    juce::String hash;
    EXPECT_TRUE (service.KreadDeviceFileInfo (record.get(), "/root/data/scheduler.conf", size, hash));
    EXPECT_EQ (300, size);
    EXPECT_EQ (juce::String (KTest::KPembraDeviceSimulator::KfileHashOf (content)), hash);

    EXPECT_TRUE (service.KdeleteDeviceFile (record.get(), "/root/data/scheduler.conf"));
    EXPECT_FALSE (device.Kdevice().KhasFile ("/root/data/scheduler.conf"));
    // The literal is split after the escape because D and e are hex digits and would be taken into
    // it.
    EXPECT_EQ ("\x1b" "DeleteFile /root/data/scheduler.conf:0" + std::string (1, '\0') + "\r", filesLastOf (device.Kdevice(), "DeleteFile"));

    struct Case { const char* what; bool info; const char* line; };
    const Case cases[] = {
        { "information of a missing file", true, "KPembraService->KreadDeviceFileInfo: Error writing TCP message to remote. Checking whether need to retry..." },
        { "delete of a missing file", false, "KPembraService->KdeleteDeviceFile: Error sending file delete message" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KLogCapture log (1);
        EXPECT_FALSE (c.info ? service.KreadDeviceFileInfo (record.get(), "/root/data/scheduler.conf", size, hash)
                             : service.KdeleteDeviceFile (record.get(), "/root/data/scheduler.conf"));
        EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
    }
    // Size was 300 and the hash was filled by the first call, so the failed request must have
    // cleared both.
    EXPECT_EQ (0, size);
    EXPECT_TRUE (hash.isEmpty());
}

// The calls differ in how they refuse a record: read and information log a null device even for a
// record of another family, delete and write stay silent on null, and a write to the other family
// gets as far as one progress report and then logs a failed send.
TEST (PembraFiles, RecordsThatAreNoPembraDevice)
{
    KTest::KPembraCommandRecorder device;
    auto& service = KPembraService::KgetInstance();
    KDeviceID otherFamily;
    otherFamily.KsetDeviceID (0x001122334455ull);
    juce::uint8 buffer[16] = {};
    juce::int32 size = 0;
    juce::String hash;

    // The calls capture the service and the buffers, which a plain function pointer could not
    // hold. A null line means that the log must stay empty, not that it goes unchecked.
    struct Case { const char* what; KDeviceID* record; std::function<bool (KDeviceID*)> call; const char* line; bool reports; };
    const Case cases[] = {
        { "read, other family", &otherFamily, [&] (KDeviceID* d) { return service.KreadDeviceFile (d, "/a", buffer, 16); },
          "KPembraService::KreadDeviceFile: Null device to send to! Operation aborted!", false },
        { "read, null", nullptr, [&] (KDeviceID* d) { return service.KreadDeviceFile (d, "/a", buffer, 16); },
          "KPembraService::KreadDeviceFile: Null device to send to! Operation aborted!", false },
        { "information, other family", &otherFamily, [&] (KDeviceID* d) { return service.KreadDeviceFileInfo (d, "/a", size, hash); },
          "KPembraService::KreadDeviceFileInfo: Null device to send to! Operation aborted!", false },
        { "delete, null", nullptr, [&] (KDeviceID* d) { return service.KdeleteDeviceFile (d, "/a"); }, nullptr, false },
        { "write, null", nullptr, [&] (KDeviceID* d) { return service.KloadDeviceFile (d, "/a", buffer, 16); }, nullptr, false },
        { "write, other family", &otherFamily, [&] (KDeviceID* d) { return service.KloadDeviceFile (d, "/a", buffer, 16); },
          "KPembraService->KloadDeviceFile: Error sending message", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KLogCapture log (1);
        KTest::KPembraProgressRecorder listener;
        EXPECT_FALSE (c.call (c.record));
        if (c.line != nullptr)
        {
            EXPECT_TRUE (log.Kcontains (c.line)) << log.KgetText();
        }
        else
        {
            EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
        }
        EXPECT_EQ (c.reports ? 1u : 0u, listener.Kreports().size());
    }
    EXPECT_TRUE (device.Kframes().empty());
}
