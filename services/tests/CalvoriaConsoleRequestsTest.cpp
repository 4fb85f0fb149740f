/*
 * Runs the service against a simulated device that connects to a real server on a local port, and
 * checks the reply frame, the files left behind and the listener calls for each request. The
 * fixture registers one recorder with the service as both kinds of listener and sends most
 * requests through the server. Frames whose length does not match their bytes go straight to the
 * handler instead. The service is a single shared instance, so the fixture must take its listeners
 * off again and the console identity has to be cleared before it goes away. In replies, byte 18 is
 * the result and the command word starts at byte 19.
 */
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkSettings.h"
#include "net/KTCPServer.h"
#include "services/KCalvoriaService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

// Requests a device of the family addresses to the console through a binary-protocol server
// given the service: bulk loads into temp files, PC files into the application data folder,
// names, action flags and values, each answered with its reply frame and result.

namespace
{
    using ConsoleSim = KTest::KCalvoriaDeviceSimulator;
    using ConsoleBytes = ConsoleSim::Bytes;

    const ConsoleSim::MAC kConsoleReqTConsoleMAC { 0x02, 0x00, 0x00, 0x00, 0x00, 0x03 };
    const ConsoleSim::MAC kConsoleReqTDeviceMAC { 0x00, 0x11, 0x22, 0x33, 0x44, 0x55 };

    // Builds a payload of three big-endian words followed by the data. In the frame the words sit
    // at offsets 19, 21 and 23, which is where the tests look for them in the reply.
    ConsoleBytes consoleReqTWords (int command, int second = 0, int third = 0, const ConsoleBytes& data = {})
    {
        ConsoleBytes payload { (juce::uint8) (command >> 8), (juce::uint8) command, (juce::uint8) (second >> 8),
                               (juce::uint8) second, (juce::uint8) (third >> 8), (juce::uint8) third };
        payload.insert (payload.end(), data.begin(), data.end());
        return payload;
    }

    /** An extended data frame: command, 32-bit length, name of 32, data size, data. */
    ConsoleBytes consoleReqTPCFile (int command, const std::string& name, const ConsoleBytes& data, juce::uint32 announced)
    {
        // 18 bytes from index 1 to the end of the frame header, plus 42 for command, length, name
        // and data size, plus the data. The first byte and the closing byte are not counted, hence
        // the two bytes added for the vector. 3000 bytes of data give a length of 3060 and a frame
        // of 3062.
        const juce::uint32 length = 18 + 42 + (juce::uint32) data.size();
        ConsoleBytes frame (length + 2, 0);
        frame[0] = 0x04;
        // 0xFFFF in the 16-bit length field marks the extended form; the real length is the 32-bit
        // one at offset 21.
        frame[1] = frame[2] = 0xFF;
        frame[4] = 1;
        std::copy (kConsoleReqTDeviceMAC.begin(), kConsoleReqTDeviceMAC.end(), frame.begin() + 5);
        std::copy (kConsoleReqTConsoleMAC.begin(), kConsoleReqTConsoleMAC.end(), frame.begin() + 11);
        frame[17] = 3;
        frame[19] = (juce::uint8) (command >> 8);
        frame[20] = (juce::uint8) command;
        for (int i = 0; i < 4; ++i)
        {
            frame[21 + (size_t) i] = (juce::uint8) (length >> (24 - 8 * i));
            // The announced size is passed in separately from the data, so a test can state more
            // than it sends.
            frame[57 + (size_t) i] = (juce::uint8) (announced >> (24 - 8 * i));
        }
        // A name longer than 32 bytes is cut, and a shorter one is followed by the zeros the
        // vector was filled with.
        std::copy (name.begin(), name.begin() + (std::ptrdiff_t) std::min<size_t> (32, name.size()), frame.begin() + 25);
        std::copy (data.begin(), data.end(), frame.begin() + 61);
        frame[length + 1] = 0x05;
        // The checksum is the low eight bits of the sum from index 1 up to the last payload byte.
        // Its own position, index 3, is left out, and so are the first and the closing byte. It
        // has to be computed last.
        unsigned sum = 0;
        for (size_t i = 1; i <= length; ++i)
            if (i != 3)
                sum += frame[i];
        frame[3] = (juce::uint8) sum;
        return frame;
    }

    // Gives -1 for a frame too short to hold the word, which no real word can equal, so the
    // comparison fails instead of reading past the end.
    int consoleReqTWord (const ConsoleBytes& frame, size_t at) { return frame.size() > at + 1 ? (frame[at] << 8) | frame[at + 1] : -1; }

    // A file that cannot be read gives an empty vector, so comparing it with expected data fails
    // rather than crashes.
    ConsoleBytes consoleReqTFile (const juce::File& file)
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        const auto* bytes = static_cast<const juce::uint8*> (block.getData());
        return ConsoleBytes (bytes, bytes + block.getSize());
    }

    /** The notices of the console's requests. */
    struct ConsoleReqTRecorder : public KCalvoriaDeviceServiceListener, public KCalvoriaDSPServiceListener
    {
        void KDeviceHeartBeatReceived (juce::uint64, juce::uint16) override {}
        void KDeviceLocalProgressUpdate (juce::uint64, bool, bool, const juce::String&, double) override {}
        void KDeviceInfoReceived (juce::uint64, KCalvoriaDeviceID*, bool) override {}
        void KDevicePresetInfoChanged (juce::uint64) override {}
        void KDeviceOnlineCheckRequested (juce::uint64) override {}
        void KDeviceUDPTestResponseReceived (juce::uint64) override {}
        void KPCConfigFileReceived() override { add ("config"); }
        void KPCFirmwareFileReceived() override { add ("firmware"); }
        void KDeviceActionFlagReceived (bool flag) override { add (flag ? "flag on" : "flag off"); }
        void KDSPCalvoriaDataUpdated (juce::uint64, const KDSPKelvanParameterID* p, juce::int32 value) override
        {
            // Uses -1 as the module number when no parameter comes with the notice, so the
            // recorder does not dereference null and the case shows up in the list.
            add ("value " + juce::String (p != nullptr ? p->KgetModuleID() : -1) + " " + juce::String (value));
        }
        void KhasDeviceDSPProxies (juce::uint64, bool& hasProxies) override { hasProxies = true; }

        void add (const juce::String& what)
        {
            // Notices can arrive on the server's thread while the test thread looks at the list,
            // so both sides take the lock.
            const std::lock_guard<std::mutex> guard (mutex);
            calls.add (what);
        }

        // Returns a copy made under the lock, so the comparison afterwards does not touch the
        // shared list.
        juce::StringArray Kcalls()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return calls;
        }

        std::mutex mutex;
        juce::StringArray calls;
    };

    class CalvoriaConsoleRequestsTest : public ::testing::Test
    {
    protected:
        CalvoriaConsoleRequestsTest()
        {
            console.KsetMAC (kConsoleReqTConsoleMAC);
            // The message class keeps a pointer to this member of the fixture. It is set before
            // the server can deliver a request and cleared again in the destructor.
            KCalvoriaMessage::KsetConsoleDeviceID (&console);
            service().KaddDeviceServiceListener (&recorder);
            service().KaddDSPServiceListener (&recorder);

            bool ok = false;
            // Port 0 lets the system choose a free port, and KgetPort tells which one it became.
            // The service is added as listener before the thread starts, so the first request
            // already finds it. If the server cannot be set up, the thread is not started; the
            // tests that check the port then stop early.
            server = std::make_unique<KTCPServer> (0, KTCPServer::kBinaryProtocol, ok, network.KgetContext());
            server->KaddServerListener (&service());
            if (ok)
                server->startThread();
        }

        ~CalvoriaConsoleRequestsTest() override
        {
            // The server goes first, while the recorder and the identity still exist, so no
            // request can reach them halfway through the teardown. The pointer to the console
            // identity is cleared last, before the member itself is destroyed.
            server->KstopServer();
            server.reset();
            service().KremoveDeviceServiceListener (&recorder);
            service().KremoveDSPServiceListener (&recorder);
            KCalvoriaMessage::KsetConsoleDeviceID (nullptr);
        }

        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        /** A CPU request from the device, and the console's reply. */
        ConsoleBytes ask (int command, int second = 0, int third = 0, const ConsoleBytes& data = {})
        {
            // Uses payload type 1, the CPU type, and waits for the reply, so when this returns the
            // console has answered.
            return device.KrequestConsole (server->KgetPort(), device.KconsoleRequestFrame (kConsoleReqTConsoleMAC, 1,
                                                                                            consoleReqTWords (command, second, third, data)));
        }

        /** Straight into the handler, for frames no server would cut. */
        std::pair<juce::uint8, int> handle (const ConsoleBytes& frame)
        {
            juce::MemoryBlock data (frame.data(), frame.size());
            juce::MemoryBlock reply (2048, true);
            // The size starts at -1 and the result at 0x55. A size of 0 in a test therefore means
            // that the handler set it, and a result it never wrote would be noticed.
            int replySize = -1;
            juce::uint8 result = 0x55;
            service().KtcpMessageHandler (100, data, (int) frame.size(), reply, replySize, result);
            return { result, replySize };
        }

        // The log capture's temporary application data folder.
        const juce::File& folder() const { return log.KgetAppData().KgetAppDataFolder(); }
        juce::File appFile (const juce::String& name) const { return folder().getChildFile (name); }

        /** The files of the folder but the log. */
        int storedFiles() const
        {
            // Counts files in subfolders too, and leaves out the log, which can appear or grow
            // while a request is handled.
            int count = 0;
            for (const auto& f : folder().findChildFiles (juce::File::findFiles, true))
                count += f != log.KgetLogFile() ? 1 : 0;
            return count;
        }

        // Declared first, so it is built before the other members and destroyed after them.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_WARNING };
        KTest::KServiceTestNetwork network;
        ConsoleSim device { ConsoleSim::Ports { 10002, 10001, 10002 } };
        KCalvoriaDeviceID console;
        ConsoleReqTRecorder recorder;
        std::unique_ptr<KTCPServer> server;
    };
}

//==============================================================================
// A bulk load goes begin, numbered segments, end into its slot's temp file; a wrong segment
// leaves the file as it was and the slot waiting for the same number.
TEST_F (CalvoriaConsoleRequestsTest, BulkLoadsLandInTheirTempFiles)
{
    ASSERT_GT (server->KgetPort(), 0);
    const auto file = appFile ("TempNetlistReceiveBuffer");
    // Old content that is still there after a begin would show up in the final comparison.
    ASSERT_TRUE (file.replaceWithText ("left over from before"));

    // The two segments use separate ranges, 1 to 100 and 200 to 223, so their order and their
    // border can be seen in the file.
    ConsoleBytes first (100), second (24);
    for (size_t i = 0; i < first.size(); ++i)
        first[i] = (juce::uint8) (i + 1);
    for (size_t i = 0; i < second.size(); ++i)
        second[i] = (juce::uint8) (200 + i);

    struct Step
    {
        const char* name;
        int command, third;
        ConsoleBytes data;
        int result;
        size_t fileSize; // after the step, when the file is looked at
    };

    // The steps build on each other and their order matters. A second begin gives 0x85, data or an
    // end without an active load gives 0x86, and a wrong or empty segment gives 0x88. Repeating
    // segment 1 fails because the slot already waits for 2, and neither refusal ends the load,
    // since the end after them succeeds. The preset command belongs to a load that was never
    // begun.
    const Step steps[] {
        { "begin replaces the old file", 0x14, 0, {}, 0, 0 },
        { "begin while active", 0x14, 0, {}, 0x85, 0 },
        { "segment 0", 0x16, 0, first, 0, 100 },
        { "segment 1", 0x16, 1, second, 0, 124 },
        { "segment 1 again", 0x16, 1, second, 0x88, 124 },
        { "an empty segment 2", 0x16, 2, {}, 0x88, 124 },
        { "end", 0x18, 0, {}, 0, 124 },
        { "end again", 0x18, 0, {}, 0x86, 124 },
        { "preset data without a begin", 0x2E, 0, first, 0x86, 124 },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.name);
        const auto reply = ask (step.command, 3, step.third, step.data);
        ASSERT_EQ (26u, reply.size()) << log.KgetText();
        EXPECT_TRUE (ConsoleSim::KisValidFrame (reply));
        // The reply has the request's command with the top bit set, 0x14 becoming 0x8014, and
        // repeats the second and third words, also when the step is refused.
        EXPECT_EQ (0x8000 | step.command, consoleReqTWord (reply, 19));
        EXPECT_EQ (3, consoleReqTWord (reply, 21));
        EXPECT_EQ (step.third, consoleReqTWord (reply, 23));
        EXPECT_EQ (step.result, reply[18]);
        EXPECT_EQ (1, reply[4]);
        // The addresses change places: the console now stands first, at offset 5, and the device
        // that asked stands at offset 11.
        EXPECT_EQ (ConsoleBytes (kConsoleReqTDeviceMAC.begin(), kConsoleReqTDeviceMAC.end()), ConsoleBytes (reply.begin() + 11, reply.begin() + 17));
        EXPECT_EQ (ConsoleBytes (kConsoleReqTConsoleMAC.begin(), kConsoleReqTConsoleMAC.end()), ConsoleBytes (reply.begin() + 5, reply.begin() + 11));
    }

    // 124 bytes. Had the repeated segment been appended, the file would hold 148.
    auto expected = first;
    expected.insert (expected.end(), second.begin(), second.end());
    EXPECT_EQ (expected, consoleReqTFile (file));
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->khandleBulkDataLoadMessage: Invalid sequence with size:24 Expecting sequence:2 Got sequence:1"));
}

// Segments whose length field leaves no data or runs past the bytes held write nothing.
TEST_F (CalvoriaConsoleRequestsTest, SegmentsOutsideTheirFrameAreRefused)
{
    // Begins the load; the slot stays active through the refused frames below.
    ASSERT_EQ (0, ask (0x3D)[18]);
    const auto file = appFile ("TempFileReceiveBuffer");

    // A correct segment 0 with 40 bytes of data: its length is 18 + 6 + 40 = 64 and the frame has
    // 66 bytes. Each case below changes a copy of it.
    auto frame = device.KconsoleRequestFrame (kConsoleReqTConsoleMAC, 1, consoleReqTWords (0x3F, 0, 0, ConsoleBytes (40, 7)));
    struct Case
    {
        const char* name;
        int length;
        size_t held;
    };
    // A length of 200 reaches past the 66 bytes, a length of 64 is right but just 50 bytes are
    // held, and a length of 24 ends right after the three words, leaving no data.
    for (const auto& c : { Case { "length beyond the bytes", 200, frame.size() }, Case { "bytes cut", 64, 50 },
                           Case { "no data", 24, frame.size() } })
    {
        SCOPED_TRACE (c.name);
        auto bad = frame;
        bad[1] = (juce::uint8) (c.length >> 8);
        bad[2] = (juce::uint8) c.length;
        bad.resize (c.held);
        EXPECT_EQ (0x88, handle (bad).first);
    }
    EXPECT_EQ (0, ask (0x3F, 0, 0, ConsoleBytes (40, 7))[18]) << "the slot still expects segment 0";
    EXPECT_EQ (0, ask (0x41)[18]);
    // Exactly the 40 bytes of the accepted segment, so the three refused ones added nothing to the
    // file.
    EXPECT_EQ (ConsoleBytes (40, 7), consoleReqTFile (file));
}

TEST_F (CalvoriaConsoleRequestsTest, CPURequestsGetTheirReplyCommand)
{
    ASSERT_GT (server->KgetPort(), 0);

    struct Case
    {
        const char* name;
        int command;
        ConsoleBytes data;
        int replyCommand;
        const char* heard;
    };

    // The reply command is not simply the request with its top bit set: 0x0036 is answered as
    // 0x8001, like the reset. For the action flag the data byte 1 means on and 2 means off. A null
    // in the last column means that no listener may be called.
    const Case cases[] {
        { "command 0x36", 0x0036, {}, 0x8001, nullptr },
        { "reset", 0x0001, {}, 0x8001, nullptr },
        { "action flag set", 0x000D, { 1 }, 0x800D, "flag on" },
        { "action flag clear", 0x000D, { 2 }, 0x800D, "flag off" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        recorder.calls.clear();
        const auto reply = ask (c.command, 0, 0, c.data);
        ASSERT_EQ (26u, reply.size());
        EXPECT_EQ (c.replyCommand, consoleReqTWord (reply, 19));
        EXPECT_EQ (0, reply[18]);
        EXPECT_EQ (c.heard != nullptr ? juce::StringArray (c.heard) : juce::StringArray(), recorder.Kcalls());
    }

    // Unknown commands and payload types get no reply.
    const auto unknown = handle (device.KconsoleRequestFrame (kConsoleReqTConsoleMAC, 1, consoleReqTWords (0x0099)));
    // The handler reports the reason in the result and a reply size of 0, so there is nothing to
    // send back.
    EXPECT_EQ (0x83, unknown.first);
    EXPECT_EQ (0, unknown.second);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->khandleTCPCPUMessage: Unexpected CPU command received :0x  99"));
    // The same words as the reset request above, which does get an answer. Only the payload type
    // differs, so the type is what is refused here.
    const auto type = handle (device.KconsoleRequestFrame (kConsoleReqTConsoleMAC, 7, consoleReqTWords (1)));
    EXPECT_EQ (0x82, type.first);
    EXPECT_EQ (0, type.second);
    EXPECT_TRUE (log.Kcontains ("KCalvoriaService->KtcpMessageHandler: Unexpected Payload :7"));
}

// A name from any peer renames the console's own identity and rewrites its file.
TEST_F (CalvoriaConsoleRequestsTest, ANameRequestRenamesTheSystemDevice)
{
    auto& settings = KUtility::KgetSystemSettings();
    // The settings object takes over the record; release gives up the first owner so that it is
    // not deleted twice.
    settings.systemDeviceID.reset (std::make_unique<KCalvoriaDeviceID>().release());
    settings.systemDeviceID->KsetName ("Old");

    ConsoleBytes name (32, 0);
    const std::string text = "Front Of House";
    std::copy (text.begin(), text.end(), name.begin());
    // A 0xFF directly after the text, with zeros behind it. The stray byte must not become part of
    // the name.
    name[text.size()] = 0xFF;
    const auto reply = ask (0x000B, 0, 0, name);
    ASSERT_EQ (26u, reply.size());
    EXPECT_EQ (0x800B, consoleReqTWord (reply, 19));
    EXPECT_EQ (juce::String ("Front Of House"), settings.systemDeviceID->KgetDeviceName());
    EXPECT_TRUE (appFile ("SystemDevice.xml").loadFileAsString().contains ("Front Of House"));
}

// PC files land in the application data folder under their own or the fixed names; a name
// that is not a plain file name, a size beyond the bytes or a file that cannot be written
// writes nothing and calls no listener.
TEST_F (CalvoriaConsoleRequestsTest, PCFilesLandInTheApplicationDataFolder)
{
    ASSERT_GT (server->KgetPort(), 0);
    ConsoleBytes data (3000);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (juce::uint8) (i * 3);

    struct Case
    {
        const char* name;
        int command;
        std::string carried;
        const char* written;
        int result;
        const char* heard;
    };

    // Command 0x8202 stores under the name it carries, while 0x8200 and 0x8204 ignore it and use a
    // fixed one. The refused names would leave the folder, point into a subfolder, be empty or
    // mean the folder itself. They give 0x87.
    const Case cases[] {
        { "image", 0x8202, "logo.png", "logo.png", 0, "config" },
        { "configuration", 0x8200, "ignored.xml", "ControlPanelConfig.xml", 0, "config" },
        { "firmware", 0x8204, "x.zip", "PembraControlFW.zip", 0, "firmware" },
        { "a way up", 0x8202, "../x", nullptr, 0x87, nullptr },
        { "a folder", 0x8202, "a/b", nullptr, 0x87, nullptr },
        { "a backslash", 0x8202, "a\\b", nullptr, 0x87, nullptr },
        { "no name", 0x8202, "", nullptr, 0x87, nullptr },
        { "the folder itself", 0x8202, ".", nullptr, 0x87, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        recorder.calls.clear();
        const auto before = storedFiles();
        const auto reply = device.KrequestConsole (server->KgetPort(), consoleReqTPCFile (c.command, c.carried, data, (juce::uint32) data.size()));
        // The reply is an extended frame without data: 61 bytes up to where data would begin, and
        // the closing byte.
        ASSERT_EQ (62u, reply.size()) << log.KgetText();
        EXPECT_TRUE (ConsoleSim::KisValidFrame (reply));
        // These replies use the command plus one, 0x8202 becoming 0x8203, because the top bit is
        // already set in the request.
        EXPECT_EQ (c.command + 1, consoleReqTWord (reply, 19));
        EXPECT_EQ (c.result, reply[18]);

        if (c.written != nullptr)
        {
            EXPECT_EQ (data, consoleReqTFile (appFile (c.written)));
            EXPECT_EQ (juce::StringArray (c.heard), recorder.Kcalls());
        }
        else
        {
            // The count covers the folder itself. A file written through "../x" would land outside
            // it, so the parent is checked separately.
            EXPECT_EQ (before, storedFiles());
            EXPECT_FALSE (folder().getParentDirectory().getChildFile ("x").exists());
            EXPECT_TRUE (recorder.Kcalls().isEmpty());
        }
    }

    // A size beyond the bytes received.
    EXPECT_EQ (0x88, handle (consoleReqTPCFile (0x8202, "big.png", data, 5000)).first);
    EXPECT_FALSE (appFile ("big.png").exists());

    // A file whose stream cannot be opened: a folder stands where it would go.
    ASSERT_TRUE (appFile ("ControlPanelConfig.xml").deleteFile());
    ASSERT_TRUE (appFile ("ControlPanelConfig.xml").createDirectory());
    // A file inside keeps the folder from being removed by a plain delete, so the path stays
    // blocked. The empty carried name does not matter here, since this command stores under its
    // fixed name.
    ASSERT_TRUE (appFile ("ControlPanelConfig.xml").getChildFile ("keep").replaceWithText ("x"));
    recorder.calls.clear();
    const auto blocked = handle (consoleReqTPCFile (0x8200, "", data, (juce::uint32) data.size()));
    EXPECT_NE (0, blocked.first);
    EXPECT_TRUE (recorder.Kcalls().isEmpty());
}

TEST_F (CalvoriaConsoleRequestsTest, ValuesWrittenToTheConsoleReachTheListeners)
{
    ASSERT_GT (server->KgetPort(), 0);
    // 14 bytes that name one parameter. Byte 10 is the low byte of the module number the listener
    // reports, here 42.
    const ConsoleBytes address { 'E', 'Q', '0', '1', 0, 0, 0, 0, 3, 0, 42, 1, 0, 7 };
    auto payload = address;
    // The value follows as 32 bits, high byte first: 0x012C is 300, which gives the notice "value
    // 42 300".
    for (const juce::uint8 b : { 0, 0, 0x01, 0x2C })
        payload.push_back (b);

    const auto reply = device.KrequestConsole (server->KgetPort(), device.KconsoleRequestFrame (kConsoleReqTConsoleMAC, 0, payload));
    // 19 + 14 + 1 = 34 bytes: the reply repeats the address and leaves out the value.
    ASSERT_EQ (34u, reply.size()) << log.KgetText();
    EXPECT_EQ (0, reply[17]);
    EXPECT_EQ (address, ConsoleBytes (reply.begin() + 19, reply.begin() + 33));
    EXPECT_EQ (juce::StringArray ("value 42 300"), recorder.Kcalls());

    // Several: the reply names the last one passed on.
    recorder.calls.clear();
    // The payload starts with a 16-bit count, followed by that many entries of 18 bytes, each an
    // address of 14 and a value of 4.
    ConsoleBytes multi { 0, 3 };
    for (int i = 0; i < 3; ++i)
    {
        auto entry = address;
        entry[10] = (juce::uint8) (50 + i);
        multi.insert (multi.end(), entry.begin(), entry.end());
        for (const juce::uint8 b : { 0, 0, 0, (int) (10 + i) })
            multi.push_back (b);
    }
    const auto multiReply = device.KrequestConsole (server->KgetPort(), device.KconsoleRequestFrame (kConsoleReqTConsoleMAC, 2, multi));
    ASSERT_EQ (34u, multiReply.size());
    // Byte 10 of the address, at 19 + 10 in the frame. It is 52, from the third entry, although
    // the listener was told of the three in order.
    EXPECT_EQ (52, multiReply[29]);
    EXPECT_EQ (juce::StringArray ({ "value 50 10", "value 51 11", "value 52 12" }), recorder.Kcalls());
}
