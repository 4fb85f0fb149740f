#pragma once

#include "net/KNetworkSettings.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace KTest
{
    /** Transport settings with every wait short enough for a test: ticks and watchdog wakes
        of 20 ms, a watchdog limit of 200 ms, write and connect waits of 500 ms, stop and
        listen retries of 10 ms, thread stops of at most 5 s, a reply budget of 2 s, a busy
        back-off of 50 ms, keep-alives every 100 ms with 500 ms for their replies, a generic-protocol
        reply wait of 2 s, 5 ms between HTTP requests, a proxy processor pool that waits at most
        5 s for running commands when released, service threads waking every 10 to 20 ms, service
        and server stops of at most 5 s, a reset delay of 50 ms and an adapter discovery every
        200 ms.
        Idle limits shrink with the tick, so that retiring and closing take as many ticks as
        in the console (the eleventh and the third, and the thirtieth for an idle proxy
        processor); sizes and tick counts keep their defaults. */
    KNetworkSettings KshortNetworkSettings();

    /** Runs the message loop until the condition holds or the time is up; answers whether it
        holds. Only on the message thread. */
    bool KpumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Waits, without running the message loop, until the condition holds or the time is up;
        answers whether it holds. */
    bool KwaitUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** A simulated unit's answer held back on the unit's own thread until the test lets it go.
        The test's end lets it go and waits until the held call has returned, so that the unit's
        thread never reads the state of a test that has ended, whichever way the test ends. */
    class KHeldAnswer
    {
    public:
        KHeldAnswer() = default;
        ~KHeldAnswer();

        /** On the unit's thread, in its request observer: marks the request asked and waits
            until the answer is let go or the time is up. */
        void Khold (int timeoutMs);

        /** Whether a request is held or was. */
        bool KwasAsked() const noexcept { return asked; }

        /** Lets the held call go and waits until it has returned. */
        void Krelease();

    private:
        std::atomic<bool> asked { false };
        std::atomic<bool> released { false };
        std::atomic<int> holding { 0 };
        JUCE_DECLARE_NON_COPYABLE (KHeldAnswer)
    };

    /** A datagram peer on loopback, made of plain POSIX calls so that it shares no code with
        the transport under test. Bound on all interfaces (it receives for every 127.x.y.z and
        loopback broadcasts), with broadcast permission, and told the destination address and
        arriving interface of every datagram. */
    class KUdpTestPeer
    {
    public:
        /** Binds to the port (0: any free port); without reuse, no other socket can bind the
            port while this peer lives. With a local address it binds that address only (a
            127.x.y.z of its own), receiving what is sent to it and no broadcasts. */
        explicit KUdpTestPeer (bool reuseAddress = true, int port = 0, const juce::String& localAddress = {});
        ~KUdpTestPeer();

        bool KisBound() const noexcept { return port > 0; }
        int KgetPort() const noexcept { return port; }

        bool KsendTo (const juce::String& address, int toPort, const void* data, int size);
        bool KsendTo (const juce::String& address, int toPort, const juce::MemoryBlock& data);

        struct Datagram
        {
            juce::MemoryBlock data;
            int sourcePort = 0;
            juce::String destination;
            int interfaceIndex = 0;
        };

        /** The next datagram, or nothing when none came within the time. */
        std::optional<Datagram> Kreceive (int timeoutMs = 5000);

        /** The source address of the last datagram Kreceive gave. */
        juce::String KgetLastSourceAddress() const { return lastSource; }

        /** The socket, for a caller that waits on several at once; -1 when unbound. */
        int KgetHandle() const noexcept { return handle; }

    private:
        int handle = -1;
        int port = 0;
        juce::String lastSource;
        JUCE_DECLARE_NON_COPYABLE (KUdpTestPeer)
    };

    /** A stream client on loopback, made of plain POSIX calls so that it shares no code with
        the transport under test. Connects at construction. */
    class KTcpTestPeer
    {
    public:
        explicit KTcpTestPeer (int port, const juce::String& address = "127.0.0.1");
        ~KTcpTestPeer();

        bool KisConnected() const noexcept { return handle >= 0; }

        bool Ksend (const void* data, int size);
        bool Ksend (const juce::MemoryBlock& data);

        /** What arrives until count bytes have come or the time is up. */
        juce::MemoryBlock Kreceive (int count, int timeoutMs = 5000);

        /** True when the other side closes the connection within the time (bytes that
            arrive first are read and dropped). */
        bool KwaitForClose (int timeoutMs = 5000);

        void Kclose();

    private:
        int handle = -1;
        JUCE_DECLARE_NON_COPYABLE (KTcpTestPeer)
    };

    /** A stream server on loopback for the clients under test, made of plain POSIX calls so
        that it shares no code with the transport. It is bound at construction to a free port
        on all interfaces (so that any 127.x.y.z reaches it) and refuses connections until it
        listens. One thread accepts and reads every connection: the bytes of a connection are
        cut into requests after each request end byte, and each request goes to the handler on
        that thread, which answers through the connection (sending, pausing, closing). */
    class KTcpTestServer
    {
    public:
        class Connection
        {
        public:
            /** Writes all the bytes; false when the connection is closed. */
            bool Ksend (const std::string& bytes);

            /** Closes the connection; the client sees it closed. */
            void Kclose();

            /** The requests of this connection so far, including this one. */
            int KgetRequestCount() const noexcept { return requests; }

        private:
            friend class KTcpTestServer;
            int handle = -1;
            int requests = 0;
            std::string pending;
            juce::String localAddress;
        };

        /** Answers one request; runs on the server's thread. */
        using Handler = std::function<void (Connection& connection, const std::string& request)>;

        /** Called when a connection is accepted, before its first request. */
        using AcceptHandler = std::function<void (Connection& connection)>;

        /** The length of the first whole request at the start of the pending bytes, 0 while it
            is not all there; a request can be no longer than the bytes given. */
        using Cutter = std::function<size_t (const std::string& pending)>;

        KTcpTestServer (char requestEnd, Handler handler, bool listenNow = true, AcceptHandler onAccept = {});

        /** Bound to one local address and port (a device's own 127.x.y.z and its fixed port),
            listening at once; requests cut by the cutter. KgetPort is 0 when the bind failed. */
        KTcpTestServer (const juce::String& localAddress, int port, Cutter cutter, Handler handler);

        /** Stops the thread and closes every socket. */
        ~KTcpTestServer();

        /** Starts taking connections. */
        bool Klisten();

        int KgetPort() const noexcept { return port; }

        /** Connections accepted so far. */
        int KgetAcceptedCount() const;

        /** Connections that the client closed. */
        int KgetClosedByClientCount() const;

        /** Every request in the order it came, over all connections. */
        std::vector<std::string> KgetRequests() const;

        /** The local address each accepted connection was made to, in order. */
        juce::StringArray KgetLocalAddresses() const;

        /** The milliseconds (of the high-resolution counter) at which each request came. */
        std::vector<double> KgetRequestTimes() const;

        bool KwaitForRequests (int count, int timeoutMs = 5000) const;

    private:
        void krun();
        void kaccept();
        bool kreadFrom (Connection& connection);
        void kwake();

        const char requestEnd;
        Cutter cutter;
        Handler handler;
        AcceptHandler acceptHandler;
        int listener = -1;
        int port = 0;
        // Wakes the thread's wait for a stop or a change of listening: it sleeps until then.
        int wakeHandle = -1;
        std::atomic<bool> listening { false };
        std::atomic<bool> stopping { false };
        std::vector<std::unique_ptr<Connection>> connections; // on the server's thread only

        mutable std::mutex mutex;
        std::vector<std::string> requests;
        std::vector<double> requestTimes;
        juce::StringArray localAddresses;
        int closedByClient = 0;

        std::thread thread;
        JUCE_DECLARE_NON_COPYABLE (KTcpTestServer)
    };

    /** An HTTP server on loopback for the HTTP client under test, made of plain POSIX calls.
        One thread takes one connection at a time: it reads the request (the header up to the
        empty line, then as many body bytes as its Content-Length names), records it, writes
        the bytes the responder gives back (a whole HTTP response, status line included, so
        that a test can shape it freely) and closes the connection. */
    class KHttpTestServer
    {
    public:
        struct Request
        {
            std::string method;
            std::string target;
            std::string header; // the header lines after the request line, as received
            std::string body;
        };

        /** The raw response to a request; runs on the server's thread. */
        using Responder = std::function<std::string (const Request& request)>;

        explicit KHttpTestServer (Responder responder);

        /** Stops the thread and closes the socket. */
        ~KHttpTestServer();

        int KgetPort() const noexcept { return port; }

        /** "http://127.0.0.1:<port>" followed by the path. */
        juce::String KgetURL (const juce::String& path) const;

        /** Every request in the order it came. */
        std::vector<Request> KgetRequests() const;

        bool KwaitForRequests (int count, int timeoutMs = 5000) const;

        /** A response with the status, its Content-Length and the body. */
        static std::string Kresponse (int status, const std::string& body, const std::string& extraHeader = {});

        /** A response with the status whose body is sent in the given chunks, without a
            Content-Length. */
        static std::string KchunkedResponse (int status, const std::vector<std::string>& chunks);

    private:
        void krun();
        void kserve (int handle);

        Responder responder;
        int listener = -1;
        int port = 0;
        std::atomic<bool> stopping { false };

        mutable std::mutex mutex;
        std::vector<Request> requests;

        std::thread thread;
        JUCE_DECLARE_NON_COPYABLE (KHttpTestServer)
    };

    /** Holds a stream port on all interfaces with a listening socket that accepts nothing:
        no other socket can listen there while it lives. Port 0: any free port. */
    class KTcpPortHolder
    {
    public:
        explicit KTcpPortHolder (int port = 0);
        ~KTcpPortHolder();

        int KgetPort() const noexcept { return port; }

    private:
        int handle = -1;
        int port = 0;
        JUCE_DECLARE_NON_COPYABLE (KTcpPortHolder)
    };

    /** The index of the loopback interface. */
    int KgetLoopbackInterfaceIndex();

    /** A UDP port that was free on all interfaces a moment ago. */
    int KfindFreeUdpPort();

    /** Datagram ports for a console under test, which binds them on all interfaces with
        SO_REUSEADDR, held from every other test program while this lives. A port that was
        merely free a moment ago may be taken in between by a program running beside the
        test, or later shared by its own SO_REUSEADDR socket, which then receives what the
        devices send to the console. So the ports come from below the system's range for
        automatic binds, which no socket bound to port 0 reaches, and each is claimed by a
        socket on a loopback address nothing uses: bound without SO_REUSEADDR, the claim
        fails where another program's claim or socket holds the port; set to SO_REUSEADDR
        after its bind, it lets the console's own socket share the port. */
    class KUdpPortReservations
    {
    public:
        KUdpPortReservations() = default;
        ~KUdpPortReservations();

        /** A port held from now on; 0 when none could be held. */
        int Kreserve();

    private:
        std::vector<int> holders;
        JUCE_DECLARE_NON_COPYABLE (KUdpPortReservations)
    };

    /** count bytes of a fixed pseudo-random pattern that depends on seed. */
    juce::MemoryBlock KpatternBytes (int count, int seed);
}
