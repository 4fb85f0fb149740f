/*
 * Runs a small echo server on its own threads and sends it equal-sized requests over three kinds
 * of client, timing each round trip. All three go through tcpBenchMeasure, which takes the
 * exchange as a callable, drops the warm-up and appends to that client's sample list, so trials
 * pool their samples. Each call makes its own connection or client and closes or stops it
 * afterwards, also after a failed exchange. The server is declared last in the run, so it is torn
 * down before the managers.
 */
#include "bench/KBench.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/KTCPClient.h"
#include "net/KTCPPembraClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// One request and its reply on loopback, one at a time, through the binary-protocol client
// and the text-protocol client, against a plain blocking socket measured in the same run.
// All three talk to the same echo server.
namespace
{
    // Shared by all three clients, and the reply has the same length, since the server returns the
    // bytes it got. The ratios compare like with like only while this holds.
    constexpr int kTcpBenchMessageSize = 64;
    // Dropped in every trial for every client, because each trial starts with a new connection or
    // client.
    constexpr int kTcpBenchWarmUp = 500;
    int tcpBenchSamples() { return KBench::KsizeFor (5000, 500); }
    int tcpBenchTrials() { return KBench::KsizeFor (5, 1); } // alternating, so that a busy moment of the machine hits all three

    // Turns off Nagle's algorithm, which could hold back a small message while earlier data is
    // unacknowledged. The result is ignored: a refusal would slow the exchange but not break it.
    void tcpBenchNoDelay (int handle)
    {
        const int one = 1;
        ::setsockopt (handle, IPPROTO_TCP, TCP_NODELAY, &one, sizeof (one));
    }

    /** Writes back whatever each connection sends, one blocking thread per connection. */
    class TcpBenchEchoServer
    {
    public:
        TcpBenchEchoServer()
        {
            listener = ::socket (AF_INET, SOCK_STREAM, 0);
            // The port stays zero, so the system picks a free one at bind and getsockname reads it
            // back. If any of the three calls fails, port keeps its 0.
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
            socklen_t length = sizeof (address);

            if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0
                && ::listen (listener, 8) == 0
                && ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) == 0)
                port = ntohs (address.sin_port);

            // Started last, once the listener is ready, because the thread uses it at once.
            acceptor = std::thread ([this] { kaccept(); });
        }

        ~TcpBenchEchoServer()
        {
            // Set before the shutdown that wakes the blocked accept, so the acceptor sees it
            // whichever way accept returns.
            stopping = true;
            ::shutdown (listener, SHUT_RDWR);
            // The acceptor is joined before the list is walked, as it is the one that adds echo
            // threads. Joining those waits until each peer has closed its connection, so clients
            // must be finished first. The listener is closed when no thread uses it any more.
            acceptor.join();
            for (auto& e : echoes)
                e.join();
            ::close (listener);
        }

        int KgetPort() const noexcept { return port; }

    private:
        void kaccept()
        {
            for (;;)
            {
                const int handle = ::accept (listener, nullptr, nullptr);
                // A failed accept ends the loop for good. A connection that slips in during
                // shutdown is closed without an echo thread.
                if (handle < 0 || stopping)
                {
                    if (handle >= 0)
                        ::close (handle);
                    return;
                }

                tcpBenchNoDelay (handle);
                // The handle is captured by value; from here the thread owns the socket and closes
                // it when its loop ends.
                echoes.emplace_back ([handle]
                {
                    char bytes[4096];
                    for (;;)
                    {
                        const auto n = ::recv (handle, bytes, sizeof (bytes), 0);
                        // Zero from recv means the peer has closed and a negative value is an
                        // error; both end the thread, as does a short send. MSG_NOSIGNAL turns a
                        // write to a closed connection into an error return, where SIGPIPE would
                        // end the process.
                        if (n <= 0 || ::send (handle, bytes, (size_t) n, MSG_NOSIGNAL) != n)
                            break;
                    }
                    ::close (handle);
                });
            }
        }

        int listener = -1;
        int port = 0;
        // Atomic because the destructor's thread writes it while the acceptor reads it.
        std::atomic<bool> stopping { false };
        std::thread acceptor;
        // Needs no lock: only the acceptor touches it until it has been joined.
        std::vector<std::thread> echoes;
    };

    using TcpBenchExchange = std::function<bool()>;

    // Stops at the first failed exchange and returns false; samples already appended stay in the
    // list.
    bool tcpBenchMeasure (const TcpBenchExchange& exchange, std::vector<double>& microseconds)
    {
        for (int i = 0; i < kTcpBenchWarmUp + tcpBenchSamples(); ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            if (! exchange())
                return false;
            const auto end = std::chrono::steady_clock::now();

            // The first 500 rounds are timed but not kept; round 500, counting from 0, gives the
            // first sample.
            if (i >= kTcpBenchWarmUp)
                microseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        }

        return true;
    }

    bool tcpBenchPlain (int port, std::vector<double>& microseconds)
    {
        const int handle = ::socket (AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::connect (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
        {
            ::close (handle);
            return false;
        }

        tcpBenchNoDelay (handle);
        const std::string request (kTcpBenchMessageSize, 'p');
        char reply[kTcpBenchMessageSize];

        const bool measured = tcpBenchMeasure ([&]
        {
            if (::send (handle, request.data(), request.size(), MSG_NOSIGNAL) != (ssize_t) request.size())
                return false;

            // TCP keeps no message borders, so a reply may come in pieces, say 40 bytes and then
            // 24. Each recv asks for just what is missing, so it cannot write past the buffer or
            // take bytes of a later reply.
            for (int received = 0; received < kTcpBenchMessageSize;)
            {
                const auto n = ::recv (handle, reply + received, (size_t) (kTcpBenchMessageSize - received), 0);
                if (n <= 0)
                    return false;
                received += (int) n;
            }

            return true;
        }, microseconds);

        ::close (handle);
        return measured;
    }

    bool tcpBenchBinaryClient (const KNetworkContext& context, int port, std::vector<double>& microseconds)
    {
        KTCPClient client (context);
        // The client is started before the first exchange, and the stop below runs whether or not
        // the measuring succeeded.
        client.KstartClient();

        const std::string request (kTcpBenchMessageSize, 'b');
        char reply[kTcpBenchMessageSize];

        const bool measured = tcpBenchMeasure ([&]
        {
            // A round counts as good only when the returned length is the full 64 bytes.
            return client.KsendMessageAndGetReply ("127.0.0.1", port, false, request.data(), (int) request.size(), reply,
                                                   kTcpBenchMessageSize, false, false, 0) == kTcpBenchMessageSize;
        }, microseconds);

        client.KstopClient();
        return measured;
    }

    bool tcpBenchTextClient (const KNetworkContext& context, int port, std::vector<double>& microseconds)
    {
        KTCPPembraClient client (context);
        client.KstartClient (false, nullptr, 0);

        // A frame of the same size as the other messages: ESC, a request, padding, CR.
        std::string request = "\x1bGet /Dev/Name:";
        // The opening part is 15 characters, as the hex escape ends at the G, which is no hex
        // digit. So 64 - 15 - 1 = 48 zeros are added, and the CR makes 64.
        request += std::string ((size_t) kTcpBenchMessageSize - request.size() - 1, '0') + "\r";
        juce::MemoryBlock reply;
        int length = 0;

        const bool measured = tcpBenchMeasure ([&]
        {
            return client.KsendMessageAndGetReply (1, "127.0.0.1", port, request.data(), (int) request.size(), reply, length)
                   == kTcpBenchMessageSize;
        }, microseconds);

        client.KstopClient();
        return measured;
    }

    int runTcpRoundTrip (const juce::StringArray&)
    {
        const juce::String name = "tcp-round-trip";

        // Managers of its own: the bench has no console to shut the process-wide ones down.
        // The timer manager is never started, so no tick closes a connection between samples.
        KNetworkTimerManager timer;
        KNetworkThreadCleanupManager cleanup;
        cleanup.KstartManager();
        // Holds plain pointers to the two managers, so both must outlive every client made with
        // it.
        const KNetworkContext context { KNetworkSettings(), &timer, &cleanup };

        TcpBenchEchoServer server;
        std::vector<double> plain, binary, text;

        for (int trial = 0; trial < tcpBenchTrials(); ++trial)
        {
            // The tests run left to right and stop at the first failure. Returning early still
            // runs the destructors, so the server's threads are joined on that path too.
            if (! tcpBenchPlain (server.KgetPort(), plain) || ! tcpBenchBinaryClient (context, server.KgetPort(), binary)
                || ! tcpBenchTextClient (context, server.KgetPort(), text))
            {
                std::fprintf (stderr, "tcp-round-trip: a round trip failed\n");
                return 1;
            }
        }

        const double plainMedian = KBench::Kmedian (plain);
        const double binaryMedian = KBench::Kmedian (binary);
        const double textMedian = KBench::Kmedian (text);

        KBench::KprintFigure (name, "plain-p50", plainMedian, "us");
        KBench::KprintFigure (name, "plain-p99", KBench::Kpercentile (plain, 99), "us");
        KBench::KprintFigure (name, "binary-client-p50", binaryMedian, "us");
        KBench::KprintFigure (name, "binary-client-p99", KBench::Kpercentile (binary, 99), "us");
        KBench::KprintFigure (name, "text-client-p50", textMedian, "us");
        KBench::KprintFigure (name, "text-client-p99", KBench::Kpercentile (text, 99), "us");
        // Medians are divided, not single samples: 30 us against a plain 20 us prints 1.5, and a
        // value above 1 means slower than the bare socket.
        KBench::KprintFigure (name, "binary-client-ratio-p50", binaryMedian / plainMedian, "x");
        KBench::KprintFigure (name, "text-client-ratio-p50", textMedian / plainMedian, "x");
        // The slower of the two clients decides this ratio: medians of 30 and 40 over a plain 20
        // give 2.
        KBench::KprintRatio (name, juce::jmax (binaryMedian, textMedian) / plainMedian);
        return 0;
    }

    const KBench::KRegistration tcpRoundTripRegistration (
        "tcp-round-trip",
        "64-byte request and reply on loopback, one at a time, through the binary-protocol and text-protocol "
        "clients against a plain blocking socket, all to one echo server; p50 and p99 over five alternating trials",
        runTcpRoundTrip);
}
