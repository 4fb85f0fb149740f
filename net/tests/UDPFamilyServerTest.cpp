/*
 * Runs the UDP servers on real sockets and checks which messages they make of the datagrams, what
 * they drop and log, and how they behave when the bind fails or they are stopped. The fixture
 * builds the shared context and a peer that sends to a server's bound port; results arrive on
 * other threads in locked recorders, so the tests poll for them. KdeliveredBefore marks the end of
 * a batch with a sentinel, while the generic server's messages are compared in order. Listeners
 * are declared before their server so that they outlive it.
 */
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/KUDPFamilyServers.h"
#include "net/KUDPGenericServer.h"
#include "net/tests/KTestFrames.h"
#include "net/tests/KTestUDPServer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace
{
    using KTest::esc;
    using KTest::cr;
    using KTest::lf;

    std::string asText (const juce::MemoryBlock& block)
    {
        // Built from pointer and size, so NUL bytes inside binary frames survive the comparison.
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** Drops every binary message whose filler (byte 3) is its mark; records what it was asked. */
    struct MarkFilter : KMessageFilterListener
    {
        void KfilterMessage (int kind, const juce::uint8* data, int size, bool* reject) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            asked.push_back ({ kind, size });
            // The size check keeps byte 3 in range for short messages. The flag is set to true but
            // not cleared, so a veto already in it would stand.
            if (size > 3 && data[3] == 'X')
                *reject = true;
        }

        std::mutex mutex;
        std::vector<std::pair<int, int>> asked;
    };

    /** Records what a generic server hands on, in order. */
    struct GenericRecorder : KGenericProtocolListener
    {
        struct Message
        {
            int transport;
            juce::String address;
            int port;
            std::string bytes;
        };

        void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                     const juce::uint8* data, int size) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // Copies the bytes, so the record does not depend on the caller's buffer after the
            // call returns.
            messages.push_back ({ transport, address, port, std::string (reinterpret_cast<const char*> (data), (size_t) size) });
        }

        int KgetCount()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return (int) messages.size();
        }

        std::vector<Message> KgetMessages()
        {
            // Returns a copy made under the lock, so a test can walk through it while the receive
            // thread may still be adding.
            const std::lock_guard<std::mutex> guard (mutex);
            return messages;
        }

        std::mutex mutex;
        std::vector<Message> messages;
    };

    class UDPFamilyServerTest : public ::testing::Test
    {
    protected:
        UDPFamilyServerTest()
        {
            cleanup.KstartManager();
            context.settings = KTest::KshortNetworkSettings();
            // The text and adapter servers take their port from these settings and not from their
            // constructor. 0 lets the system pick a free one, which KgetBoundPort then reports.
            context.settings.textProtocolDiscoveryPort = 0;
            context.settings.adapterPort = 0;
            context.timerManager = &timer; // never started: nothing here needs a tick
            context.cleanupManager = &cleanup;
        }

        template <typename Server, typename... Args>
        std::unique_ptr<Server> KstartServer (KServerListener* listener, Args&&... args)
        {
            bool ok = false;
            // The server constructors used here all end in (ok, context), so args holds just what
            // differs between them. The bind takes place in the constructor, which reports the
            // result through ok.
            auto server = std::make_unique<Server> (std::forward<Args> (args)..., ok, context);
            // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
            EXPECT_TRUE (ok);
            // Added before the thread starts, so that no datagram can be handled while there is no
            // listener.
            server->KaddServerListener (listener);
            server->startThread();
            return server;
        }

        void KsendAll (const KUDPServer& server, const std::vector<std::string>& datagrams)
        {
            // A failed ASSERT leaves only this helper; the calling test carries on and then
            // usually fails in its wait.
            for (const auto& d : datagrams)
                ASSERT_TRUE (peer.KsendTo ("127.0.0.1", server.KgetBoundPort(), d.data(), (int) d.size()));
        }

        /** Sends the datagrams and then the sentinel, which the server delivers after all of
            them; answers what was delivered besides the sentinel, sorted (delivery threads
            run side by side). */
        std::vector<std::string> KdeliveredBefore (const KUDPServer& server, KTest::KRecordingServerListener& listener,
                                                   const std::vector<std::string>& datagrams, const std::string& sentinel)
        {
            // One listener serves all cases of a test. Entries before this index belong to earlier
            // cases, including their sentinels, which look just like the new one.
            const int before = listener.KgetCount();
            KsendAll (server, datagrams);
            KsendAll (server, { sentinel });

            std::vector<std::string> delivered;
            const auto sentinelCame = [&]
            {
                const auto d = listener.KgetDeliveries();
                return std::any_of (d.begin() + before, d.end(), [&] (const auto& x) { return asText (x.bytes) == sentinel; });
            };
            EXPECT_TRUE (KTest::KwaitUntil (sentinelCame));
            // The sentinel can be recorded while another delivery thread is still busy with an
            // earlier datagram, so its arrival alone does not mean that the list is complete.
            EXPECT_TRUE (KTest::KwaitUntil ([&] { return server.KgetBusyProcessorCount() == 0; }));

            const auto d = listener.KgetDeliveries();
            // Leaves out everything equal to the sentinel, so a test must pick one that differs
            // from all messages it expects.
            for (size_t i = (size_t) before; i < d.size(); ++i)
                if (asText (d[i].bytes) != sentinel)
                    delivered.push_back (asText (d[i].bytes));

            // The lists the tests expect must therefore be written in sorted order, not in the
            // order of sending.
            std::sort (delivered.begin(), delivered.end());
            return delivered;
        }

        KNetworkTimerManager timer { KTest::KshortNetworkSettings() };
        // The context points to this manager and to the timer. Servers are locals of the tests, so
        // they are destroyed before either of them.
        KNetworkThreadCleanupManager cleanup { KTest::KshortNetworkSettings() };
        KNetworkContext context;
        KTest::KUdpTestPeer peer;
    };
}

TEST_F (UDPFamilyServerTest, TextServerDeliversEveryWholeFrameOfADatagram)
{
    KTest::KRecordingServerListener listener;
    auto server = KstartServer<KUDPPembraServer> (&listener, 12345);
    // The sentinel has to be a whole frame itself, or the server would not deliver it.
    const auto sentinel = esc + "#" + cr;

    struct Case
    {
        const char* label;
        std::vector<std::string> datagrams;
        std::vector<std::string> delivered;
    };

    // A frame runs from ESC up to and including CR. From "7 ESC A CR" the 7 is dropped, and so is
    // the x between the two frames of the second case.
    const Case cases[] = {
        { "text before the ESC", { "7" + esc + "A" + cr }, { esc + "A" + cr } },
        { "two frames in one datagram", { esc + "A" + cr + "x" + esc + "B" + cr }, { esc + "A" + cr, esc + "B" + cr } },
        { "no ESC at all", { "junk" + cr }, {} },
        // A frame never spans datagrams: the one cut short is lost with the CR that follows it.
        { "ESC without CR, then the CR", { esc + "A", cr + "B" }, {} },
        { "a frame cut short, then a whole one", { esc + "A", esc + "B" + cr }, { esc + "B" + cr } },
        { "a whole frame, then one cut short", { esc + "A" + cr + esc + "B" }, { esc + "A" + cr } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The sentinel follows directly on the cut-off frames, so a server that kept the leftover
        // "ESC B" of the last case would join it to the sentinel and fail here.
        EXPECT_EQ (c.delivered, KdeliveredBefore (*server, listener, c.datagrams, sentinel));
    }

    EXPECT_EQ ("UDP Server Thread :0", server->getThreadName()) << "the port comes from the settings";
    server->KstopServer();
}

TEST_F (UDPFamilyServerTest, BinaryServerDeliversADatagramCutToItsLengthAndLogsWhatItDrops)
{
    KTest::KLogCapture capture;
    KTest::KRecordingServerListener listener;
    auto server = KstartServer<KUDPCalvoriaServer> (&listener, 0);
    const auto sentinel = KTest::KbinaryFrame (20, '#');
    const auto frame = KTest::KbinaryFrame (24, 'a');

    std::string extended = KTest::KbinaryFrame (40, 'e');
    // Bytes 1 and 2 hold the length. With both at 0xFF it is 65535, and the log line below reports
    // that plus two, 65537.
    extended[1] = extended[2] = (char) 0xFF;

    struct Case
    {
        const char* label;
        std::string datagram;
        std::vector<std::string> delivered;
        const char* line;
    };

    // The start byte is logged as a signed char, so 0x84 appears as 132 - 256 = -124. A wrong end
    // byte shares the "shorter than" text, which is why that line compares 24 with 24. The
    // two-byte datagram passes its size explicitly, because a plain literal would end at the NUL.
    const Case cases[] = {
        { "a whole frame", frame, { frame }, nullptr },
        { "longer than its length", frame + "zz", { frame }, nullptr },
        { "first byte 0x84", "\x84" + frame.substr (1), {}, "KUDPCalvoriaServer->run: Invalid Start Byte Read \"-124\". Ignore message." },
        { "length promising more", frame.substr (0, 10), {},
          "KUDPCalvoriaServer->run: Message buffer \"10\" shorter than expected message size \"24\". Ignore message." },
        { "wrong end byte", frame.substr (0, 23) + "\x06", {},
          "KUDPCalvoriaServer->run: Message buffer \"24\" shorter than expected message size \"24\". Ignore message." },
        { "0xFFFF is no length a datagram has", extended, {},
          "KUDPCalvoriaServer->run: Message buffer \"40\" shorter than expected message size \"65537\". Ignore message." },
        { "no length at all", std::string ("\x04\x00", 2), {},
          "KUDPCalvoriaServer->run: Message buffer \"2\" shorter than expected message size \"3\". Ignore message." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The capture collects the lines of all cases, so the earlier ones are counted here and
        // cut off below. The sentinel is a valid frame and adds no line.
        const int linesBefore = capture.KgetMessages().size();
        EXPECT_EQ (c.delivered, KdeliveredBefore (*server, listener, { c.datagram }, sentinel));

        auto lines = capture.KgetMessages();
        lines.removeRange (0, linesBefore);
        // A null line means that the case must log nothing. This holds for the datagram with "zz"
        // behind its frame too: the extra bytes are cut off silently.
        EXPECT_EQ (c.line != nullptr ? juce::StringArray { c.line } : juce::StringArray(), lines);
    }

    server->KstopServer();
}

TEST_F (UDPFamilyServerTest, BinaryServerFiltersSeeTheFrameAndMayVetoIt)
{
    KTest::KRecordingServerListener listener;
    MarkFilter filter;
    bool ok = false;
    // Built by hand and not through KstartServer, because the filter has to be added and enabled
    // before the thread starts.
    KUDPCalvoriaServer server (0, ok, context);
    ASSERT_TRUE (ok);
    server.KaddServerListener (&listener);
    server.KaddMessageFilterListener (&filter);
    server.KenableMessageFilter (true);
    server.startThread();

    const auto vetoed = KTest::KbinaryFrame (24, 'X');
    const auto passed = KTest::KbinaryFrame (30, 'Y');
    const auto sentinel = KTest::KbinaryFrame (20, 'S');
    // The vetoed datagram is 28 bytes long with its tail, yet the filter is asked about 24: it
    // sees the frame after the cut.
    EXPECT_EQ ((std::vector<std::string> { passed }), KdeliveredBefore (server, listener, { vetoed + "tail", passed }, sentinel));

    const std::lock_guard<std::mutex> guard (filter.mutex);
    // The sentinel passes through the filter as well, hence the third entry. This list is compared
    // unsorted, so the filter must be asked in the order the datagrams were sent.
    EXPECT_EQ ((std::vector<std::pair<int, int>> { { 0, 24 }, { 0, 30 }, { 0, 20 } }), filter.asked);
    server.KstopServer();
    server.KremoveMessageFilterListener (&filter);
}

TEST_F (UDPFamilyServerTest, AdapterServerDeliversOnlyItsThirtyFiveBytePackets)
{
    KTest::KLogCapture capture;
    KTest::KRecordingServerListener listener;
    auto server = KstartServer<KUDPVarlinkServer> (&listener, 1500);
    const std::string sentinel (35, '#');

    const std::string packet (35, 'p');
    // The sizes 34 and 36 lie on either side of the accepted 35, so neither a minimum nor a
    // maximum alone would pass.
    const std::vector<std::string> datagrams = { std::string (34, 'a'), packet, std::string (36, 'b'),
                                                 std::string (100, 'c'), std::string (135, 'd') };

    EXPECT_EQ ((std::vector<std::string> { packet }), KdeliveredBefore (*server, listener, datagrams, sentinel));
    // Wrong sizes are dropped without a log line, unlike in the binary server.
    EXPECT_TRUE (capture.KgetMessages().isEmpty());
    server->KstopServer();
}

TEST_F (UDPFamilyServerTest, ControllerServerDeliversEachDatagramWholeAndSendsWithItsOwnTexts)
{
    KTest::KLogCapture capture;
    KTest::KRecordingServerListener listener;
    auto server = KstartServer<KUDPControllerServer> (&listener, 0);
    const std::string sentinel = "#";

    const std::string small = "x";
    const std::string full (1024, 'f');
    const std::string longer (1500, 'g');
    // The empty datagram leads to no delivery, and of the 1500 bytes the first 1024 arrive while
    // the rest is lost. The list is in sorted order: f, g, x.
    EXPECT_EQ ((std::vector<std::string> { full, longer.substr (0, 1024), small }),
               KdeliveredBefore (*server, listener, { small, std::string(), full, longer }, sentinel));

    const auto bytes = KTest::KpatternBytes (2049, 1);
    EXPECT_FALSE (server->KsendMessage ("127.0.0.1", peer.KgetPort(), bytes.getData(), 2049));
    EXPECT_FALSE (server->KsendMessage ("127.0.0.1", 70000, bytes.getData(), 16));
    // Succeeds although the send before it failed: despite the logged "Inactivating", a failed
    // write does not end sending here, whereas in KUDPClient it closes the connection until the
    // next tick.
    EXPECT_TRUE (server->KsendMessage ("127.0.0.1", peer.KgetPort(), bytes.getData(), 2048));

    EXPECT_EQ ((juce::StringArray { "KUDPControllerServer->KsendMessage: Message size \"2049\" exceed system maximum of \"2048\"",
                                    "KUDPControllerServer->KsendMessage: Error writing UDP message to 127.0.0.1:70000 : error=-1",
                                    "KUDPControllerServer->KsendMessage: Error sending to UDP port 127.0.0.1:70000!! Inactivating the connection." }),
               capture.KgetMessages());

    const auto arrived = peer.Kreceive();
    ASSERT_TRUE (arrived.has_value());
    EXPECT_EQ (2048u, arrived->data.getSize());
    // Replies leave through the socket the server receives on, so the peer sees the server's bound
    // port as their source.
    EXPECT_EQ (server->KgetBoundPort(), arrived->sourcePort);
    server->KstopServer();
}

TEST_F (UDPFamilyServerTest, AServerWhoseBindFailedSaysItCannotRunAndItsThreadEnds)
{
    // Created with false, so the port is not shared and every bind to it below has to fail.
    KTest::KUdpTestPeer holder (false);
    const int held = holder.KgetPort();
    context.settings.textProtocolDiscoveryPort = held;
    context.settings.adapterPort = held;
    const KFramingParameters framing;

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<KUDPServer> (bool&)> make;
    };

    // The two servers that read their port from the settings are given 1, which must not matter.
    // The other three receive the held port directly.
    const Case cases[] = {
        { "KUDPPembraServer", [&] (bool& ok) { return std::make_unique<KUDPPembraServer> (1, ok, context); } },
        { "KUDPCalvoriaServer", [&] (bool& ok) { return std::make_unique<KUDPCalvoriaServer> (held, ok, context); } },
        { "KUDPVarlinkServer", [&] (bool& ok) { return std::make_unique<KUDPVarlinkServer> (1, ok, context); } },
        { "KUDPControllerServer", [&] (bool& ok) { return std::make_unique<KUDPControllerServer> (held, ok, context); } },
        { "KUDPGenericServer", [&] (bool& ok) { return std::make_unique<KUDPGenericServer> ("127.0.0.1", held, framing, ok, context); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KLogCapture capture;
        // Starts as true, so the check below passes only if the constructor really writes false.
        bool ok = true;
        auto server = c.make (ok);
        EXPECT_FALSE (ok);

        // Starting the thread is still allowed after a failed bind: run() logs one line with the
        // class name and port and returns, and nobody has to stop it.
        server->startThread();
        EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! server->isThreadRunning(); }));
        EXPECT_TRUE (capture.Kcontains (juce::String (c.name) + "->run: Not able to run UDP Server Thread on port " + juce::String (held)));
    }
}

//==============================================================================
TEST_F (UDPFamilyServerTest, GenericServerHandsEveryFramedMessageOnOnItsReceiveThread)
{
    struct Case
    {
        const char* label;
        KFramingParameters framing;
        std::vector<std::string> datagrams;
        std::vector<std::string> messages;
    };

    // Messages keep their start and stop bytes, and what lies outside them is dropped:
    // "xx<<a>>yy<<b>>z" gives "<<a>>" and "<<b>>".
    const auto whole = KTest::Kframing (KFramingParameters::kWholePacket, "", "");
    const auto crlf = KTest::Kframing (KFramingParameters::kStopBytes, "", cr + lf);
    const auto angles = KTest::Kframing (KFramingParameters::kStartAndStopBytes, "<<", ">>");

    const Case cases[] = {
        { "whole datagrams", whole, { "abc", "de" }, { "abc", "de" } },
        { "CR LF stops, two in one datagram", crlf, { "A" + cr + lf + "B" + cr + lf }, { "A" + cr + lf, "B" + cr + lf } },
        { "a message does not span datagrams", crlf, { "A", "B" + cr + lf }, { "B" + cr + lf } },
        // Both messages of one datagram come without any later datagram to push the second.
        { "two framed messages in one datagram", angles, { "xx<<a>>yy<<b>>z" }, { "<<a>>", "<<b>>" } },
        { "a message split over two datagrams", angles, { "<<a", ">>", "<<c>>" }, { "<<c>>" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        GenericRecorder recorder;
        bool ok = false;
        KUDPGenericServer server ("10.1.2.3", 0, c.framing, ok, context);
        ASSERT_TRUE (ok);
        server.KaddGenericProtocolListener (&recorder);
        server.startThread();

        KsendAll (server, c.datagrams);
        // Waits for at least the expected number, so that surplus messages show up in the
        // comparison below and do not make the wait time out.
        ASSERT_TRUE (KTest::KwaitUntil ([&] { return recorder.KgetCount() >= (int) c.messages.size(); }));
        juce::Thread::sleep (50); // room for anything that should not come

        const auto got = recorder.KgetMessages();
        std::vector<std::string> bytes;
        for (const auto& m : got)
        {
            bytes.push_back (m.bytes);
            EXPECT_EQ (1, m.transport);
            EXPECT_EQ ("10.1.2.3", m.address);
            EXPECT_EQ (server.KgetBoundPort(), m.port);
        }
        // Compared unsorted, unlike the other servers' deliveries, because a single receive thread
        // hands the messages on and their order is fixed.
        EXPECT_EQ (c.messages, bytes);

        server.KstopServer();
        // Waits up to five seconds for the receive thread to end, so that it no longer calls the
        // recorder when the round's locals are destroyed.
        server.stopThread (5000);
    }
}

TEST_F (UDPFamilyServerTest, GenericServerWithAnotherFrameTypeReadsNothingAndStillStops)
{
    GenericRecorder recorder;
    KFramingParameters framing;
    // With this type the server hands nothing on, even though the datagram sent below ends in CR
    // LF.
    framing.frameType = 3;

    bool ok = false;
    KUDPGenericServer server ("127.0.0.1", 0, framing, ok, context);
    ASSERT_TRUE (ok);
    server.KaddGenericProtocolListener (&recorder);
    server.startThread();

    KsendAll (server, { "abc" + cr + lf });
    juce::Thread::sleep (50);
    EXPECT_EQ (0, recorder.KgetCount());

    server.KstopServer();
    // No stopThread() here: the thread has to end by itself after KstopServer, even though it has
    // not been reading.
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! server.isThreadRunning(); }));
}
