/*
 * Runs the generic and the controller TCP client against a test server on the local host, over
 * real sockets. A typical test builds a protocol description from hex text, starts a server whose
 * handler answers requests, starts a client and sends. It then compares the call's result, what
 * the listener recorded and what the server received. A reply to a request comes back through the
 * call itself, while other incoming bytes reach the listener later, so tests wait for a message
 * count before they compare. Tests that expect a connection to go away call Ktick until the count
 * drops.
 */
#include "dsp/KGenericProtocolDescription.h"
#include "net/KGenericProtocolFraming.h"
#include "net/KTCPControllerClient.h"
#include "net/KTCPGenericClient.h"
#include "net/tests/KTestTCPServer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>

namespace
{
    // The peer's requests end with this byte.
    constexpr char kRequestEnd = '\n';

    using Connection = KTest::KTcpTestServer::Connection;

    /** A protocol description with the frame type and byte sequences given as hex texts. */
    std::unique_ptr<KGenericProtocolDescription> genericDescription (int frameType, const juce::String& startBytes = {},
                                                                     const juce::String& stopBytes = {})
    {
        // Goes through KloadXML, so the hex texts are parsed by the description itself. The caller
        // owns the result and clients get a raw pointer to it; each test declares the description
        // before its client, so the pointer outlives the client.
        juce::XmlElement element ("DEFINITION");
        element.setAttribute ("FRAME_TYPE", frameType);
        element.setAttribute ("START_BYTES", startBytes);
        element.setAttribute ("STOP_BYTES", stopBytes);

        auto description = std::make_unique<KGenericProtocolDescription>();
        description->KloadXML (element);
        return description;
    }

    // A failed exchange reports -1, which as a size_t would be a huge length; zero and negative
    // lengths therefore give an empty string.
    std::string genericText (const juce::MemoryBlock& block, int length)
    {
        return length > 0 ? std::string (static_cast<const char*> (block.getData()), (size_t) length) : std::string();
    }

    /** Records what a client hands to its listeners. */
    class GenericRecordingListener : public KGenericProtocolListener
    {
    public:
        // Copies the bytes, so nothing here depends on the data pointer after the call. The four
        // lists grow together under one lock, so that entry i of each describes the same message.
        void KprocessGenericMessage (int transport, const juce::String& address, int port,
                                     const juce::uint8* data, int size) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            messages.emplace_back (reinterpret_cast<const char*> (data), (size_t) size);
            transports.push_back (transport);
            ports.push_back (port);
            addresses.add (address);
        }

        // Returns a copy made under the lock, so a test can compare it while further messages come
        // in.
        std::vector<std::string> KgetMessages() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return messages;
        }

        // The listener outlives the rows of a table, so a row that reuses it must start from empty
        // lists.
        void Kclear()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            messages.clear();
            transports.clear();
            ports.clear();
            addresses.clear();
        }

        // Waits for at least count messages and does not notice a surplus. Tests that need the
        // exact number pause a little longer and then compare the whole list.
        bool KwaitForMessages (size_t count) const
        {
            return KTest::KwaitUntil ([&] { return KgetMessages().size() >= count; });
        }

        // Mutable so that the const getters can lock it.
        mutable std::mutex mutex;
        std::vector<std::string> messages;
        std::vector<int> transports, ports;
        juce::StringArray addresses;
    };

    // The listener is a member of the fixture, so it outlives the clients that the tests hold as
    // locals and that keep its address.
    class GenericTCPClientTest : public KTest::KNetContextFixture
    {
    protected:
        // The listener is added before the start, so that no message can arrive while nobody
        // records it.
        std::unique_ptr<KTCPGenericClient> KstartClient()
        {
            auto client = std::make_unique<KTCPGenericClient> (context);
            client->KaddListener (&listener);
            client->KstartClient();
            return client;
        }

        /** One request with its reply; the reply's bytes, empty on failure. */
        static std::string Krequest (KTCPGenericClient& client, int port, const KGenericProtocolDescription* description,
                                     int& result, const std::string& request = "ask\n", bool closeWhenIdle = true)
        {
            juce::MemoryBlock reply;
            // The result is the reply's length, or -1 when the exchange fails. The default request
            // ends with kRequestEnd, without which the server would not see a complete request.
            result = client.KsendMessageAndGetReply ("127.0.0.1", port, description, closeWhenIdle, request.data(),
                                                     (int) request.size(), reply);
            return genericText (reply, result);
        }

        // Sends without waiting for an answer, so whatever the server sends back goes to the
        // listener.
        static bool Ksend (KTCPGenericClient& client, int port, const KGenericProtocolDescription* description,
                           const std::string& message, bool closeWhenIdle = true)
        {
            return client.KsendMessage ("127.0.0.1", port, description, closeWhenIdle, message.data(), (int) message.size());
        }

        GenericRecordingListener listener;
    };
}

// Needs no network. The hex text "02 7e" must become the two bytes 0x02 and 0x7e, and frame type 1
// must become the start-and-stop rule.
TEST (GenericProtocolFraming, ADescriptionGivesItsFrameTypeAndByteSequences)
{
    const auto description = genericDescription (1, "02 7e", "0d 0a");
    const auto framing = KframingOf (*description);

    EXPECT_EQ (KFramingParameters::kStartAndStopBytes, framing.frameType);
    EXPECT_EQ (juce::MemoryBlock ("\x02\x7e", 2), framing.startBytes);
    EXPECT_EQ (juce::MemoryBlock ("\r\n", 2), framing.stopBytes);
    // A description that was never loaded from XML falls back to whole packets.
    EXPECT_EQ (KFramingParameters::kWholePacket, KframingOf (KGenericProtocolDescription()).frameType);
}

// The reply of a request is the next message by the description's framing; bytes before the
// start sequence, and a stop sequence before it, do not count.
TEST_F (GenericTCPClientTest, ARequestGetsTheNextMessageByItsFrameType)
{
    struct Case
    {
        const char* name;
        // The FRAME_TYPE number: 1 is start and stop bytes, 2 stop bytes alone, 4 the whole
        // packet. 3 has no rule and is tested separately.
        int frameType;
        const char* startBytes;
        const char* stopBytes;
        std::string sent;
        std::string reply;
    };

    // In the first row the leading 0x03 comes before any start and is skipped with "zz"; the reply
    // is the 4 bytes 02 41 42 03, and "tail" is not part of it. The literals are split after \x02
    // because A and B are hex digits and would otherwise be read as part of the escape.
    const Case cases[] = {
        { "start and stop bytes", 1, "02", "03", std::string ("\x03zz\x02" "AB\x03" "tail", 11), "\x02" "AB\x03" },
        { "two-byte start and stop", 1, "aa bb", "0d 0a", "x\xaa\xbbhi\r\n", "\xaa\xbbhi\r\n" },
        { "stop bytes", 2, "", "0d 0a", "AB\r\nC\r\n", "AB\r\n" },
        { "whole packet", 4, "", "", "hello", "hello" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto description = genericDescription (c.frameType, c.startBytes, c.stopBytes);
        // The handler runs when a request ending in kRequestEnd has arrived. It refers to the row,
        // which outlives the server.
        KTest::KTcpTestServer server (kRequestEnd, [&] (Connection& connection, const std::string&) { connection.Ksend (c.sent); });
        auto client = KstartClient();

        int result = 0;
        EXPECT_EQ (c.reply, Krequest (*client, server.KgetPort(), description.get(), result));
        EXPECT_EQ ((int) c.reply.size(), result);
        EXPECT_EQ (std::vector<std::string> { "ask\n" }, server.KgetRequests());
        // The client is stopped while the server and description of this row still exist.
        client->KstopClient();
    }
}

// A frame type without a rule frames nothing: the request goes out, and the exchange fails at
// once rather than after the reply wait; the reader hands nothing on.
TEST_F (GenericTCPClientTest, AFrameTypeWithoutARuleNeverGivesAMessage)
{
    KTest::KLogCapture capture;
    // A long reply wait tells "at once" from "after the wait" however slow the machine is.
    context.settings.genericReplyWaitMs = 5000;
    const auto description = genericDescription (3, "02", "03");
    KTest::KTcpTestServer server (kRequestEnd, [] (Connection& connection, const std::string&) { connection.Ksend ("\x02" "A\x03"); });
    auto client = KstartClient();

    const auto began = juce::Time::getMillisecondCounterHiRes();
    int result = 0;
    Krequest (*client, server.KgetPort(), description.get(), result);

    EXPECT_EQ (-1, result);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - began, (double) context.settings.genericReplyWaitMs);
    // The exchange fails without waiting for an answer, so the call may return before the server
    // has read the request; hence the wait.
    EXPECT_TRUE (server.KwaitForRequests (1));
    EXPECT_TRUE (capture.Kcontains ("KTCPGenericClientConnection->KsendMessageAndGetReply: Timeout on Read. Abort Read!"));

    // The failed exchange closed its connection; a new one gets the same answer to read.
    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        // Removal happens at a tick and may need more than one, so the condition ticks again
        // whenever it is checked.
        Ktick (*client, 1);
        return client->KgetConnectionCount() == 0;
    }));
    // Sent outside an exchange, so the server's answer is left to the reader and could only show
    // up at the listener.
    ASSERT_TRUE (Ksend (*client, server.KgetPort(), description.get(), "again\n"));
    ASSERT_TRUE (server.KwaitForRequests (2));
    // That nothing arrives can only be shown by giving the answer time to come.
    juce::Thread::sleep (150);
    EXPECT_TRUE (listener.KgetMessages().empty());
}

// What the remote sends outside a request reaches the listeners one message at a time,
// however it is split: a message cut by a pause longer than the reader's poll stays buffered.
TEST_F (GenericTCPClientTest, TheReaderHandsOnEveryMessageWholeHoweverItArrives)
{
    struct Case
    {
        const char* name;
        int frameType;
        const char* startBytes;
        const char* stopBytes;
        std::vector<std::string> pieces; // sent with a pause between them
        std::vector<std::string> messages;
        size_t wholeInFirst; // messages the first piece completes
    };

    // In the second row the first piece ends in CR, half of the stop sequence, so it completes
    // nothing and must stay buffered; the LF of the second piece then ends "AB" and "C" follows as
    // a message of its own. In the third row 0x03 and "junk" go, and 0x02 "A" waits for "B" and
    // 0x03. In the last row reads are messages, so two pieces merged into one read would fail the
    // test.
    const Case cases[] = {
        { "two stop bytes end a message after the second", 2, "", "0d 0a", { "AB\r\nC\r\n" }, { "AB\r\n", "C\r\n" }, 2 },
        { "a stop sequence split by a pause", 2, "", "0d 0a", { "AB\r", "\nC\r\n" }, { "AB\r\n", "C\r\n" }, 0 },
        { "bytes before the start are dropped", 1, "02", "03", { "\x03junk\x02" "A", "B\x03" }, { "\x02" "AB\x03" }, 0 },
        { "every read of a whole packet", 4, "", "", { "one", "two" }, { "one", "two" }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.Kclear();
        const auto description = genericDescription (c.frameType, c.startBytes, c.stopBytes);
        KTest::KTcpTestServer server (kRequestEnd, [&] (Connection& connection, const std::string&)
        {
            for (size_t i = 0; i < c.pieces.size(); ++i)
            {
                // A loaded reader may come late to the first piece: what it completes is
                // heard before the pause, so that each piece is a read of its own.
                if (i > 0)
                {
                    // With wholeInFirst at 0 the condition holds at once and just the sleep
                    // separates the pieces.
                    KTest::KwaitUntil ([&] { return listener.KgetMessages().size() >= c.wholeInFirst; });
                    juce::Thread::sleep (80);
                }
                connection.Ksend (c.pieces[i]);
            }
        });
        auto client = KstartClient();

        // A plain send rather than a request, so that the pieces are not taken as a reply but go
        // through the reader.
        ASSERT_TRUE (Ksend (*client, server.KgetPort(), description.get(), "go\n"));
        ASSERT_TRUE (listener.KwaitForMessages (c.messages.size()));
        // Gives a surplus message time to arrive, which the exact comparison below would then
        // catch.
        juce::Thread::sleep (100);
        EXPECT_EQ (c.messages, listener.KgetMessages());
        // Messages from this client carry transport 0, and the port is that of the remote, not a
        // local one.
        EXPECT_EQ (std::vector<int> (c.messages.size(), 0), listener.transports);
        EXPECT_EQ (std::vector<int> (c.messages.size(), server.KgetPort()), listener.ports);
        for (const auto& address : listener.addresses)
            EXPECT_EQ ("127.0.0.1", address);
        client->KstopClient();
    }
}

// A message that fills the 1024-byte receive buffer without its stop bytes is given up with a
// level-1 line; the connection reads on.
TEST_F (GenericTCPClientTest, AMessageLongerThanTheReceiveBufferIsDroppedAndTheConnectionReadsOn)
{
    KTest::KLogCapture capture;
    const auto description = genericDescription (2, "", "0a");
    KTest::KTcpTestServer server (kRequestEnd, [] (Connection& connection, const std::string&)
    {
        // 1030 bytes of 'x' fill the 1024-byte buffer and leave 6, which together with the line
        // feed make the first message heard.
        connection.Ksend (std::string (1030, 'x') + "\nok\n");
    });
    auto client = KstartClient();

    ASSERT_TRUE (Ksend (*client, server.KgetPort(), description.get(), "go\n"));
    ASSERT_TRUE (listener.KwaitForMessages (2));
    EXPECT_EQ ((std::vector<std::string> { "xxxxxx\n", "ok\n" }), listener.KgetMessages())
        << "the first 1024 bytes are dropped, the rest of that message is cut at its stop byte";
    EXPECT_TRUE (capture.Kcontains ("KTCPGenericClientConnection->kreadNextMessage: Message of at least \"1024\" bytes exceeds the receive buffer of \"1024\". Buffered data dropped!"));
}

// One remote serves one protocol: a request with another description fails and leaves the
// connection as it was (here: kept open while idle, which the refused call would have undone).
TEST_F (GenericTCPClientTest, ASecondProtocolOnOneRemoteIsRefusedWithoutTouchingTheFirst)
{
    KTest::KLogCapture capture;
    // Two descriptions with equal contents: the refusal below shows that a connection is bound to
    // the description object, not to what it says.
    const auto first = genericDescription (2, "", "0a");
    const auto second = genericDescription (2, "", "0a");
    KTest::KTcpTestServer server (kRequestEnd, [] (Connection& connection, const std::string&) { connection.Ksend ("ok\n"); });
    auto client = KstartClient();

    int result = 0;
    // The false at the end asks for the connection to stay open while idle.
    EXPECT_EQ ("ok\n", Krequest (*client, server.KgetPort(), first.get(), result, "ask\n", false));

    // Passes true for closeWhenIdle. Had the refused call changed the connection, the tick further
    // down would remove it.
    EXPECT_EQ ("", Krequest (*client, server.KgetPort(), second.get(), result, "ask\n", true));
    EXPECT_EQ (-1, result);
    EXPECT_FALSE (Ksend (*client, server.KgetPort(), second.get(), "tell\n"));
    // Releasing with the wrong description must leave the connection alone too, which the count of
    // 1 after the tick confirms.
    client->KreleaseConnection ("127.0.0.1", server.KgetPort(), second.get());
    EXPECT_TRUE (capture.Kcontains ("KTCPGenericClient->kgetConnection: Detected a different protocol for connection. Abort!"));
    EXPECT_TRUE (capture.Kcontains ("KTCPGenericClient->KsendMessageAndGetReply: Failed to get connection! Aborted!"));
    EXPECT_TRUE (capture.Kcontains ("KTCPGenericClient->KsendMessage: Failed to get connection! Aborted!"));

    Ktick (*client, 10);
    EXPECT_EQ (1, client->KgetConnectionCount());
    EXPECT_EQ ("ok\n", Krequest (*client, server.KgetPort(), first.get(), result, "ask\n", false));
    // One accepted connection shows that the last request reused the first one, and two requests
    // show that the refused calls put nothing on the wire.
    EXPECT_EQ (1, server.KgetAcceptedCount());
    EXPECT_EQ ((size_t) 2, server.KgetRequests().size());
}

// Start-up messages belong to the moment a connection is made: the first call makes one and sends
// all three in order, the second finds it there, sends nothing and still answers true.
TEST_F (GenericTCPClientTest, StartupMessagesGoOnlyOnANewConnectionWithTheirDelays)
{
    const auto description = genericDescription (4);
    // With an empty handler the server records requests and answers nothing.
    KTest::KTcpTestServer server (kRequestEnd, {});
    auto client = KstartClient();
    const std::vector<juce::MemoryBlock> messages { KTest::Kbytes ("one\n"), KTest::Kbytes ("two\n"), KTest::Kbytes ("three\n") };

    // The call sleeps the first delay itself, so its own duration bounds it from below; the
    // peer's receive times do not, since a late read of the first message shortens the gap.
    const auto started = juce::Time::getMillisecondCounterHiRes();
    // The delay list may be shorter than the message list: here two delays serve three messages,
    // and the second call gives none.
    EXPECT_TRUE (client->KsendStartupMessage ("127.0.0.1", server.KgetPort(), description.get(), true, messages, { 60, 0 }));
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 55.0) << "the first message's delay";
    ASSERT_TRUE (server.KwaitForRequests (3));
    EXPECT_EQ ((std::vector<std::string> { "one\n", "two\n", "three\n" }), server.KgetRequests());

    EXPECT_TRUE (client->KsendStartupMessage ("127.0.0.1", server.KgetPort(), description.get(), true, messages, {}));
    // Leaves time for a message sent by mistake to reach the server before the count is checked.
    juce::Thread::sleep (50);
    EXPECT_EQ ((size_t) 3, server.KgetRequests().size()) << "nothing goes on a connection that was there";
    EXPECT_EQ (1, server.KgetAcceptedCount());
}

// On a new connection every start-up message is tried; one that fails makes the answer false.
TEST_F (GenericTCPClientTest, AFailedStartupMessageMakesTheAnswerFalseAfterEveryMessageWasTried)
{
    KTest::KLogCapture capture;
    // A short write wait keeps the failing retries from dragging out the test.
    context.settings.writeWaitMs = 50;
    const auto description = genericDescription (4);

    // The peer reads nothing, so that a message far larger than the socket buffers cannot go.
    std::atomic<bool> reading { false };
    // This last argument is a hook that holds up the serving of the connection until reading is
    // set, so that the socket buffers fill and the client's write gets stuck.
    KTest::KTcpTestServer server (kRequestEnd, {}, true, [&] (Connection&)
    {
        while (! reading)
            juce::Thread::sleep (5);
    });
    // Sets the flag when the scope ends, however it is left. It is declared after the server and
    // thus destroyed before it, so the hook's loop can finish by the time the server is torn down;
    // the flag itself is declared before both and outlives them.
    struct ReadingRelease
    {
        std::atomic<bool>& flag;
        ~ReadingRelease() { flag = true; }
    } release { reading };

    auto client = KstartClient();
    // The first message is 32 MiB of zeros. The second is tiny and would fit by itself, so its
    // failure comes from the connection having become inactive.
    const std::vector<juce::MemoryBlock> messages { juce::MemoryBlock (32 * 1024 * 1024, true), KTest::Kbytes ("next\n") };

    EXPECT_FALSE (client->KsendStartupMessage ("127.0.0.1", server.KgetPort(), description.get(), true, messages, {}));
    EXPECT_TRUE (capture.Kcontains ("KTCPGenericClientConnection->KsendMessage: All retry failed writing TCP message to 127.0.0.1:"
                                    + juce::String (server.KgetPort()) + ". Inactivating the connection."));
    EXPECT_TRUE (capture.Kcontains ("KTCPGenericClientConnection->KsendMessage: Connective already inactive. Waiting for cleanup"))
        << "the second message was tried too";
}

// A remote that refuses, and a connection made without a description, both fail; the remote
// is then left alone for the back-off.
TEST_F (GenericTCPClientTest, AConnectionWithoutADescriptionOrARemoteThatRefusesFails)
{
    KTest::KLogCapture capture;
    // The false makes this server refuse connections, while the next one accepts them.
    KTest::KTcpTestServer refusing (kRequestEnd, {}, false);
    KTest::KTcpTestServer listening (kRequestEnd, {});
    const auto description = genericDescription (4);
    auto client = KstartClient();

    EXPECT_FALSE (Ksend (*client, refusing.KgetPort(), description.get(), "a\n"));
    // Goes to the listening server, so the missing description is the reason for the failure. The
    // back-off belongs to one address and port: the log line about the null framing type, checked
    // below, shows that the refusal before it did not block this attempt.
    EXPECT_FALSE (Ksend (*client, listening.KgetPort(), nullptr, "b\n"));
    // Valid in itself, but the attempt just before failed on the same remote.
    EXPECT_FALSE (Ksend (*client, listening.KgetPort(), description.get(), "c\n")) << "the remote is in its back-off";

    const auto messages = capture.KgetMessages();
    EXPECT_TRUE (messages.contains ("KTCPGenericClientConnection->KTCPClientConnection: Cannot form connection to remore host 127.0.0.1:"
                                    + juce::String (refusing.KgetPort())));
    EXPECT_TRUE (messages.contains ("KTCPGenericClientConnection->KTCPClientConnection: Null framing type! Abort!"));
    // Connections that could not be formed are not kept in the client's list.
    EXPECT_EQ (0, client->KgetConnectionCount());
}

// A connection its reader is using at a tick is left for a later one.
TEST_F (GenericTCPClientTest, TheTickRemovesAReleasedConnectionAndOneWhosePeerClosed)
{
    const auto description = genericDescription (4);
    // Only "bye" makes the server close; other requests get no answer.
    KTest::KTcpTestServer server (kRequestEnd, [] (Connection& connection, const std::string& request)
    {
        if (request == "bye\n")
            connection.Kclose();
    });
    auto client = KstartClient();

    // Sent with closeWhenIdle false, so the tick that follows finds an idle connection it has to
    // keep.
    ASSERT_TRUE (Ksend (*client, server.KgetPort(), description.get(), "hi\n", false));
    Ktick (*client, 10);
    EXPECT_EQ (1, client->KgetConnectionCount()) << "kept while idle";

    client->KreleaseConnection ("127.0.0.1", server.KgetPort(), description.get());
    // The released connection still stands in the list until a tick removes it. Until then a send
    // to this remote fails rather than opening a second connection.
    EXPECT_FALSE (Ksend (*client, server.KgetPort(), description.get(), "lost\n", false)) << "released: inactive at once";
    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        Ktick (*client, 1);
        return client->KgetConnectionCount() == 0;
    }));

    // Nobody releases this connection. The server closes it, and the client has to notice that
    // before a tick can remove it.
    ASSERT_TRUE (Ksend (*client, server.KgetPort(), description.get(), "bye\n", false));
    ASSERT_TRUE (KTest::KwaitUntil ([&]
    {
        Ktick (*client, 1);
        return client->KgetConnectionCount() == 0;
    }));
    // The connections of "hi" and "bye". A third would mean that "lost" had opened one.
    EXPECT_EQ (2, server.KgetAcceptedCount());
}

// Stopping ends an exchange waiting for its reply, and every request after it fails.
TEST_F (GenericTCPClientTest, StopEndsARequestInProgressAndThenEveryRequestFails)
{
    KTest::KLogCapture capture;
    const auto description = genericDescription (2, "", "0a");
    KTest::KTcpTestServer server (kRequestEnd, {}); // never answers
    auto client = KstartClient();

    // Starts at 0, so that the -1 checked later must come from the exchange.
    std::atomic<int> result { 0 };
    // The exchange blocks until a reply comes or the client stops, so it needs a thread of its
    // own. Krequest fills a plain int, which is then stored in the atomic.
    std::thread requester ([&]
    {
        int r = 0;
        Krequest (*client, server.KgetPort(), description.get(), r);
        result = r;
    });

    // Once the server holds the request, the exchange is waiting for its reply, which is the state
    // the stop has to end.
    ASSERT_TRUE (server.KwaitForRequests (1));
    client->KstopClient();
    // The result is final only after the thread has ended.
    requester.join();

    EXPECT_EQ (-1, result);
    EXPECT_FALSE (Ksend (*client, server.KgetPort(), description.get(), "late\n"));
    EXPECT_TRUE (capture.KgetText().contains ("*WARNING* KTCPGenericClient->kgetConnection: TCP client service NOT running or exiting!"));
}

//==============================================================================
namespace
{
    // The controller client works without a protocol description, so this fixture adds nothing but
    // the listener, which outlives the client held in each test.
    class ControllerTCPClientTest : public KTest::KNetContextFixture
    {
    protected:
        GenericRecordingListener listener;
    };
}

// There is no framing here: what one read returns is handed on as one message. The test follows
// one connection from before it exists, through two sends, to its closing by the server.
TEST_F (ControllerTCPClientTest, EveryReadIsOneMessageAndTheConnectionStateIsAnsweredWithoutMakingOne)
{
    KTest::KTcpTestServer server (kRequestEnd, [] (Connection& connection, const std::string& request)
    {
        if (request == "bye\n")
            connection.Kclose();
        else
            connection.Ksend ("re:" + request);
    });

    KTCPControllerClient client (context);
    client.KaddListener (&listener);
    client.KstartClient();
    const int port = server.KgetPort();

    EXPECT_FALSE (client.KisConnected ("127.0.0.1", port, true));
    EXPECT_EQ (0, client.KgetConnectionCount()) << "asking makes no connection";

    // Filled by KsendMessage: true when the call had to make the connection, false when it found
    // one, as the second send shows.
    bool created = false;
    ASSERT_TRUE (client.KsendMessage ("127.0.0.1", port, true, "a\n", 2, created));
    EXPECT_TRUE (created);
    // The reply is awaited before the second send, so the recorded list holds just this one
    // message when it is compared.
    ASSERT_TRUE (listener.KwaitForMessages (1));
    EXPECT_EQ (std::vector<std::string> { "re:a\n" }, listener.KgetMessages());
    EXPECT_EQ (std::vector<int> { 0 }, listener.transports);
    EXPECT_EQ (std::vector<int> { port }, listener.ports);

    ASSERT_TRUE (client.KsendMessage ("127.0.0.1", port, true, "b\n", 2, created));
    EXPECT_FALSE (created);
    EXPECT_TRUE (client.KisConnected ("127.0.0.1", port, true));

    // The server closes on this request. No tick is needed for the state to change, since the test
    // waits on KisConnected alone.
    ASSERT_TRUE (client.KsendMessage ("127.0.0.1", port, true, "bye\n", 4, created));
    EXPECT_TRUE (KTest::KwaitUntil ([&] { return ! client.KisConnected ("127.0.0.1", port, true); }))
        << "the reader closes a connection the peer has closed";

    client.KremoveListener (&listener);
    client.KstopClient();
}

// Covers the failing path: the return value, the created flag and the exact log.
TEST_F (ControllerTCPClientTest, ASendToARemoteThatRefusesFailsWithItsLines)
{
    KTest::KLogCapture capture;
    KTest::KTcpTestServer refusing (kRequestEnd, {}, false);
    KTCPControllerClient client (context);
    client.KstartClient();

    // Starts as true, so that the check below proves the failing call sets it to false itself.
    bool created = true;
    EXPECT_FALSE (client.KsendMessage ("127.0.0.1", refusing.KgetPort(), true, "a\n", 2, created));
    EXPECT_FALSE (created);
    // Compares the entire log: the connection's line comes first, then that of the send which
    // needed it, with nothing before, between or after them.
    EXPECT_EQ ((juce::StringArray { "KTCPControllerClientConnection->KTCPClientConnection: Cannot form connection to remore host 127.0.0.1:"
                                        + juce::String (refusing.KgetPort()),
                                    "KTCPControllerClient->KsendMessage: Failed to get connection! Aborted!" }),
               capture.KgetMessages());
}
