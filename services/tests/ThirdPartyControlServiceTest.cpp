/*
 * Runs the control service over real connections and, where a case needs exact arguments, by
 * calling its handlers directly. A client's bytes reach the server, which hands them to the
 * service; the service asks the recording listener for a reply, and that goes back to the client.
 * The service is one shared instance, so a test must take off the listener it adds and leave no
 * connection behind, or the IDs expected to start at 1 would be off. The recorders can be filled
 * from the server's side while a test reads them, so both sides lock.
 */
#include "foundation/KLogger.h"
#include "net/KTCPServer.h"
#include "services/KPembra3rdPartyControlService.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <mutex>

// The console's own 3rd-party control server: connection IDs, the commands handed to the
// listeners and the replies they leave.

namespace
{
    /** Records what the service tells it and answers each command with the reply set. */
    class ControlRecordingListener : public KPembra3rdPartyControlCommandListener
    {
    public:
        void KConnectionOpened (int connectionID) override { add ("open " + juce::String (connectionID)); }
        void KConnectionClosed (int connectionID) override { add ("close " + juce::String (connectionID)); }

        void KCommandReceived (int connectionID, const juce::uint8* data, int size, juce::uint8* reply, int replyCapacity,
                               int& replySize) override
        {
            // The line is added before the guard is taken, because add locks the same mutex and
            // one thread must not lock a std::mutex twice. trimEnd drops the closing CR, so PING
            // with its CR is recorded as PING.
            add ("command " + juce::String (connectionID) + " " + juce::String (juce::CharPointer_UTF8 ((const char*) data), (size_t) size).trimEnd()
                 + " room " + juce::String (replyCapacity));

            const std::lock_guard<std::mutex> guard (mutex);
            // The copy is capped at the room given, while the length reported below may be larger.
            // A test can so claim 1025 bytes for a three-byte answer without writing past the
            // buffer.
            std::memcpy (reply, answer.data(), juce::jmin (answer.size(), (size_t) replyCapacity));
            replySize = answerLength < 0 ? (int) answer.size() : answerLength;
        }

        /** The reply bytes, and the length reported (-1: their own). */
        void KsetAnswer (const std::string& bytes, int reportedLength = -1)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            answer = bytes;
            answerLength = reportedLength;
        }

        // Returns a copy made under the lock, so a test can compare the list while the server goes
        // on adding to it.
        juce::StringArray KgetCalls() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return calls;
        }

    private:
        void add (const juce::String& line)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            calls.add (line);
        }

        mutable std::mutex mutex;
        juce::StringArray calls;
        std::string answer;
        int answerLength = -1;
    };

    /** Keeps the processors the server announces, to play a second announcement. */
    class ControlProcessorSpy : public KServerListener
    {
    public:
        void KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port) override
        {
            const std::lock_guard<std::mutex> guard (mutex);
            // Only the pointer is kept and the spy does not own the processor, so a test has to
            // keep its client connected while it uses one.
            processors.push_back ({ processor, port });
        }

        std::vector<std::pair<KTCPProcessor*, int>> KgetProcessors() const
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return processors;
        }

    private:
        mutable std::mutex mutex;
        std::vector<std::pair<KTCPProcessor*, int>> processors;
    };

    // Puts the shared service behind a server of its own for each test. The recorders are declared
    // before the server and the destructor resets it explicitly, so the server does not outlive
    // what it reports to.
    class ThirdPartyControlServiceTest : public ::testing::Test
    {
    protected:
        ThirdPartyControlServiceTest()
        {
            service.KaddControlCommandListener (&commands);
            // Port 0 lets the system pick a free port, which the tests read back with KgetPort.
            // The constructor reports through listening whether it got one; the thread starts only
            // then, and a test that needs connections asserts it first.
            server = std::make_unique<KTCPServer> (0, KTCPServer::kTextProtocol3rdPartyControl, listening, network.KgetContext());
            // Silence never ends a connection here: the tests tick quickly, and only a peer's
            // close should remove one.
            server->KsetProcessorIdleLimit (std::numeric_limits<int>::max());
            server->KaddServerListener (&spy);
            server->KaddServerListener (&service);
            if (listening)
                server->startThread();
        }

        ~ThirdPartyControlServiceTest() override
        {
            // The order matters: the server is stopped, its thread given up to five seconds to end
            // and the object destroyed before the shared service is emptied, so no late connection
            // is added after the clearing. The listener has to come off too, since it dies with
            // the fixture while the service lives on.
            server->KstopServer();
            server->stopThread (5000);
            server.reset();
            service.KclearConnections();
            service.KremoveControlCommandListener (&commands);
        }

        /** Lets the server remove connections whose peer has gone, as its tick does. */
        bool waitForConnections (int count)
        {
            return KTest::KwaitUntil ([&]
            {
                // The tick is run by hand on each poll, so a departed peer is noticed without
                // waiting for a timer. The exact count works both ways: for new connections to be
                // announced and for closed ones to go.
                server->KnetworkTimerCallback();
                return service.KgetConnectionCount() == count;
            });
        }

        // The service's own lines (the server logs its set-up at the same level).
        int serviceLines() const
        {
            // Neither prefix contains the other, so a line that begins with one of them is counted
            // once.
            return log.KcountLines ("KPembra3rdPartyControlService") + log.KcountLines ("KPembraService::");
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KServiceTestNetwork network;
        ControlRecordingListener commands;
        ControlProcessorSpy spy;
        KPembra3rdPartyControlService& service = KPembra3rdPartyControlService::KgetInstance();
        bool listening = false;
        std::unique_ptr<KTCPServer> server;
    };
}

TEST_F (ThirdPartyControlServiceTest, ACommandIsAnsweredWithTheReplyTheListenerLeft)
{
    ASSERT_TRUE (listening);
    commands.KsetAnswer ("PONG\r");

    KTest::KThirdPartyControlClient client (server->KgetPort());
    ASSERT_TRUE (client.KisConnected());
    ASSERT_TRUE (client.KsendCommand ("PING"));
    EXPECT_EQ ("PONG\r", client.KreadReply (5));

    // With the reply back, the listener has already recorded the opening and the command, so no
    // polling is needed.
    const auto calls = commands.KgetCalls();
    ASSERT_EQ (2, calls.size());
    EXPECT_EQ ("open 1", calls[0]);
    // 1024 is the room in bytes that the service offers a listener for its reply.
    EXPECT_EQ ("command 1 PING room 1024", calls[1]);
}

TEST_F (ThirdPartyControlServiceTest, AClosedConnectionsIDGoesToTheNextConnection)
{
    ASSERT_TRUE (listening);

    auto first = std::make_unique<KTest::KThirdPartyControlClient> (server->KgetPort());
    KTest::KThirdPartyControlClient second (server->KgetPort());
    ASSERT_TRUE (waitForConnections (2));

    first->Kclose();
    first.reset();
    // The removal must be through before the third client connects; until then ID 1 is still taken
    // and could not be given out again.
    ASSERT_TRUE (waitForConnections (1));

    KTest::KThirdPartyControlClient third (server->KgetPort());
    ASSERT_TRUE (waitForConnections (2));

    // ID 1 comes back while 2 is still open, so the IDs are not a running count. A listener has to
    // drop what it keeps for an ID on close, because the next open may bring the same one.
    EXPECT_EQ (juce::StringArray ({ "open 1", "open 2", "close 1", "open 1" }), commands.KgetCalls());
    EXPECT_EQ (0, serviceLines()) << log.KgetText();
}

TEST_F (ThirdPartyControlServiceTest, ASecondAnnouncementOfAConnectionIsLoggedAndChangesNothing)
{
    ASSERT_TRUE (listening);
    KTest::KThirdPartyControlClient client (server->KgetPort());
    ASSERT_TRUE (waitForConnections (1));
    // The spy hears of the connection after the service does.
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return spy.KgetProcessors().size() == 1u; }));

    // The wait above makes sure of an entry; without it the index could reach into an empty list.
    const auto [processor, port] = spy.KgetProcessors()[0];
    // Announces the same processor and port again from the test. A second entry would show as a
    // count of 2, a changed ID or another open line.
    service.KtcpConnectionCreatedHandler (processor, port);

    EXPECT_TRUE (log.Kcontains ("KPembra3rdPartyControlService::KtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!"));
    EXPECT_EQ (1, service.KgetConnectionCount());
    EXPECT_EQ (1, processor->KgetConnectionID());
    EXPECT_EQ (juce::StringArray ({ "open 1" }), commands.KgetCalls());
}

TEST_F (ThirdPartyControlServiceTest, TheReplyFollowsTheLengthTheListenersLeave)
{
    struct Case
    {
        const char* what;
        bool withListener;
        int reportedLength;
        int replySize;
        bool logged;
    };

    // The limit is inclusive: 1024 is passed on and 1025 is refused. In the refused case 77 is
    // what the size held before the call, so the handler left it alone; without a listener it
    // becomes 0.
    const Case cases[] = {
        { "no listener", false, -1, 0, false },
        { "a listener's reply", true, -1, 3, false },
        { "exactly the buffer", true, 1024, 1024, false },
        { "one byte beyond", true, 1025, 77, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        if (! c.withListener)
            service.KremoveControlCommandListener (&commands);

        commands.KsetAnswer ("abc", c.reportedLength);
        // The block starts with two bytes, so the handler has to enlarge it for the replies of 3
        // and of 1024 bytes. A refused reply leaves it at two.
        juce::MemoryBlock data ("cmd\r", 4), reply (2);
        int replySize = 77;
        // A marker that the handler leaves untouched in all four cases.
        juce::uint8 result = 0x33;
        // The log keeps growing over the cases, so each compares with the count just before its
        // call.
        const auto linesBefore = serviceLines();

        // Connection 9 was never opened: answering a command does not depend on the service
        // knowing the connection.
        service.KtcpMessageHandler (9, data, 4, reply, replySize, result);

        EXPECT_EQ (c.replySize, replySize);
        EXPECT_EQ (0x33, result);
        EXPECT_EQ (linesBefore + (c.logged ? 1 : 0), serviceLines());
        if (c.logged)
        {
            EXPECT_TRUE (log.Kcontains ("KPembra3rdPartyControlService::KtcpMessageHandler: reply message larger than provided buffer"));
        }
        if (c.replySize == 3)
        {
            EXPECT_EQ (0, std::memcmp ("abc", reply.getData(), 3));
        }
        if (c.logged)
        {
            EXPECT_EQ (2u, reply.getSize());
        }
        else
            EXPECT_GE (reply.getSize(), (size_t) c.replySize);

        // Undoes the removal made for the first case, so that the next ones have their listener.
        service.KaddControlCommandListener (&commands);
    }
}

TEST_F (ThirdPartyControlServiceTest, AnUnknownConnectionsRemovalIsLogged)
{
    ASSERT_TRUE (listening);
    KTest::KThirdPartyControlClient client (server->KgetPort());
    ASSERT_TRUE (waitForConnections (1));
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return spy.KgetProcessors().size() == 1u; }));

    const auto [processor, port] = spy.KgetProcessors()[0];
    const int id = processor->KgetConnectionID();
    // The service looks a connection up by its ID and not by the pointer, so a changed ID, 41
    // instead of 1, makes this one unknown. The real ID is put back right after the call, so that
    // the connection can still be found when it is really removed.
    processor->KsetConnectionID (id + 40);
    service.KtcpConnectionRemovedHandler (processor, port);
    processor->KsetConnectionID (id);

    EXPECT_TRUE (log.Kcontains ("KPembraService::KtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!"));
    EXPECT_EQ (1, service.KgetConnectionCount());
}

TEST (ThirdPartyControlServerStart, TheServiceRunsItsOwnServerUntilStopped)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KLogCapture log { K_LOG_ERROR };
    KTest::KServiceTestNetwork network;
    auto& service = KPembra3rdPartyControlService::KgetInstance();
    // The service outlives this test but network does not, so the earlier context is saved here
    // and put back at the end.
    const auto savedContext = service.KgetNetworkContext();
    service.KsetNetworkContext (network.KgetContext());
    ControlRecordingListener commands;
    commands.KsetAnswer ("OK\r");
    service.KaddControlCommandListener (&commands);

    ASSERT_TRUE (service.KstartControlServer (0));
    auto* server = service.KgetControlServer();
    ASSERT_NE (nullptr, server);
    const int port = server->KgetPort();
    EXPECT_GT (port, 0);
    EXPECT_TRUE (service.isThreadRunning());
    {
        KTest::KThirdPartyControlClient client (port);
        ASSERT_TRUE (client.KsendCommand ("STATUS"));
        EXPECT_EQ ("OK\r", client.KreadReply (3));
        // No wait is needed, as a connection is announced before its first command is answered.
        EXPECT_EQ (1, service.KgetConnectionCount());
    }

    // A second start replaces the server; a stop forgets its connections.
    ASSERT_TRUE (service.KstartControlServer (0));
    // Asks the service again, because the pointer taken above belongs to the server that the
    // second start replaced.
    const int secondPort = service.KgetControlServer()->KgetPort();
    KTest::KThirdPartyControlClient stillOpen (secondPort);
    ASSERT_TRUE (KTest::KwaitUntil ([&] { return service.KgetConnectionCount() == 1; }));
    service.KstopControlServer();
    EXPECT_EQ (nullptr, service.KgetControlServer());
    EXPECT_EQ (0, service.KgetConnectionCount());
    EXPECT_FALSE (service.isThreadRunning());
    // The failed connect shows that the stop closed the listening socket and did not merely forget
    // the server.
    EXPECT_FALSE (KTest::KThirdPartyControlClient (secondPort).KisConnected());
    service.KstopControlServer(); // nothing runs: nothing happens

    // A port another socket listens on.
    KTest::KTcpPortHolder holder;
    // A failed start leaves nothing half done: no server object and no running thread, the same
    // state as after a stop.
    EXPECT_FALSE (service.KstartControlServer (holder.KgetPort()));
    EXPECT_TRUE (log.Kcontains ("KPembra3rdPartyControlService::KstartControlServer: cannot listen on port " + juce::String (holder.KgetPort())));
    EXPECT_EQ (nullptr, service.KgetControlServer());
    EXPECT_FALSE (service.isThreadRunning());

    service.KremoveControlCommandListener (&commands);
    service.KsetNetworkContext (savedContext);
}
