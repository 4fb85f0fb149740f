/*
 * Measures how long small datagrams take over two loopback paths, the network classes and bare
 * sockets, and prints the ratio between them. Both paths end in a UdpBenchCounter, which the
 * receiving side raises and the sending thread waits on. udpBenchMeasure knows a path only by its
 * send function and its counter, so both get the same sequence of warm-up, single datagrams and
 * windowed stream. Each trial sets up and takes down both paths afresh, and a failed measurement
 * ends the run without figures.
 */
#include "bench/KBench.h"
#include "net/KNetworkThreadCleanupManager.h"
#include "net/KNetworkTimerManager.h"
#include "net/KUDPClient.h"
#include "net/KUDPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <vector>

// Datagrams from a client through a server to its listener on loopback, against plain
// sendto and recvfrom on a receiving thread measured in the same run.
namespace
{
    constexpr int kUdpBenchPayloadSize = 64;
    constexpr int kUdpBenchWarmUp = 500;
    // udpBenchMeasure calls the two size functions again and again and compares their sum with
    // what was sent, so they must give the same answer throughout a run.
    int udpBenchLatencySamples() { return KBench::KsizeFor (5000, 500); }
    int udpBenchThroughputCount() { return KBench::KsizeFor (50000, 5000); }
    constexpr int kUdpBenchWindow = 32;   // datagrams in flight; keeps the receive buffer from overflowing
    constexpr int kUdpBenchLostMs = 2000; // no delivery for this long counts as a lost datagram
    int udpBenchTrials() { return KBench::KsizeFor (5, 1); }    // alternating, so that a busy moment of the machine hits both

    struct UdpBenchCounter
    {
        void Kcount()
        {
            // The count goes up before the signal, so a waiter that wakes already sees the new
            // value.
            ++delivered;
            arrived.signal();
        }

        // Several signals can merge into one wake-up, and a signal may be left over from an
        // earlier datagram, so the count decides and not the number of wake-ups. The time limit
        // starts anew after each wake-up: it bounds the silence between deliveries, not the whole
        // wait.
        bool KwaitFor (int count)
        {
            while (delivered.load() < count)
                if (! arrived.wait (kUdpBenchLostMs))
                    return false;
            return true;
        }

        std::atomic<int> delivered { 0 };
        juce::WaitableEvent arrived;
    };

    /** The smallest server: every datagram whole to the delivery threads. */
    class UdpBenchServer : public KUDPServer
    {
    public:
        using KUDPServer::KUDPServer;
        // The thread runs this class's run(), so it has to end before this part of the object is
        // destroyed. Leaving it to the base destructor would be too late.
        ~UdpBenchServer() override { stopThread (5000); }

        void run() override
        {
            // When the loop cannot begin, the thread ends without calling kendReceiveLoop.
            if (! kbeginReceiveLoop())
                return;

            std::vector<juce::uint8> buffer (2048);
            while (! threadShouldExit() && ! KisStopRequested())
            {
                // Zero or a negative answer is passed over, and the loop then looks at both stop
                // conditions again.
                const int n = kwaitAndRead (buffer.data(), (int) buffer.size());
                if (n > 0)
                    kdispatchMessage (buffer.data(), n);
            }

            kendReceiveLoop();
        }
    };

    struct UdpBenchListener : KServerListener
    {
        explicit UdpBenchListener (UdpBenchCounter& c) : counter (c) {}
        // The content is ignored, because the measurement needs only the fact of the delivery.
        void KudpMessageHandler (const juce::MemoryBlock&, int, juce::uint8&) override { counter.Kcount(); }
        UdpBenchCounter& counter;
    };

    // The port stays zero from the empty initialiser, so the system picks a free one;
    // udpBenchPortOf finds out which. The caller owns the handle and has to close it.
    int udpBenchBoundSocket()
    {
        const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
        ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address));
        return handle;
    }

    int udpBenchPortOf (int handle)
    {
        sockaddr_in address {};
        socklen_t length = sizeof (address);
        ::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length);
        return ntohs (address.sin_port);
    }

    /** The baseline receiver: poll and recvfrom on its own thread, counting each datagram. */
    class UdpBenchPlainReceiver : public juce::Thread
    {
    public:
        // The socket is bound here and not in run(), so KgetPort can be asked before or just after
        // the thread starts, and datagrams sent before the first poll wait in the socket.
        explicit UdpBenchPlainReceiver (UdpBenchCounter& c)
            : juce::Thread ("Plain receiver"), counter (c), handle (udpBenchBoundSocket())
        {
        }

        ~UdpBenchPlainReceiver() override
        {
            // The thread is stopped before the socket is closed, or it could go on polling a
            // closed handle.
            stopThread (5000);
            ::close (handle);
        }

        int KgetPort() const { return udpBenchPortOf (handle); }

        void run() override
        {
            char buffer[2048];
            while (! threadShouldExit())
            {
                // The wait of 20 ms is short so that the thread soon notices a stop request when
                // nothing arrives. A timeout and an error both lead back to the loop test.
                pollfd descriptor { handle, POLLIN, 0 };
                if (::poll (&descriptor, 1, 20) <= 0)
                    continue;

                sockaddr_in source {};
                socklen_t length = sizeof (source);
                if (::recvfrom (handle, buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&source), &length) >= 0)
                    counter.Kcount();
            }
        }

    private:
        // Not owned; the counter has to outlive this receiver, which is why udpBenchPlain declares
        // it first.
        UdpBenchCounter& counter;
        const int handle;
    };

    using UdpBenchSend = std::function<bool (const void* data, int size)>;

    struct UdpBenchResult
    {
        std::vector<double> latencyMicroseconds;
        double datagramsPerSecond = 0;
    };

    // One datagram at a time for the latency, then a stream with a bounded window.
    bool udpBenchMeasure (const UdpBenchSend& send, UdpBenchCounter& counter, UdpBenchResult& result)
    {
        const std::vector<char> payload (kUdpBenchPayloadSize, 'p');
        // Compared directly with counter.delivered, so the counter passed in has to be fresh,
        // starting from zero.
        int sent = 0;

        for (int i = 0; i < kUdpBenchWarmUp + udpBenchLatencySamples(); ++i)
        {
            const auto start = std::chrono::steady_clock::now();
            // The sample runs from before the send until this thread has woken again. It is a
            // one-way trip plus the hand-over between threads, not a round trip.
            if (! send (payload.data(), kUdpBenchPayloadSize) || ! counter.KwaitFor (++sent))
                return false;
            const auto end = std::chrono::steady_clock::now();

            // The first 500 datagrams are sent and awaited like the others but not recorded, so
            // that start-up costs stay out of the samples.
            if (i >= kUdpBenchWarmUp)
                result.latencyMicroseconds.push_back (std::chrono::duration<double, std::micro> (end - start).count());
        }

        const double ms = KBench::KtimeMilliseconds ([&]
        {
            const int first = sent;
            for (int i = 0; i < udpBenchThroughputCount(); ++i)
            {
                // With 600 sent and 568 delivered the window of 32 is full, so the wait is for 600
                // - 32 + 1 = 569 deliveries, which frees one place.
                if (sent - counter.delivered.load() >= kUdpBenchWindow && ! counter.KwaitFor (sent - kUdpBenchWindow + 1))
                    return;
                if (! send (payload.data(), kUdpBenchPayloadSize))
                    return;
                ++sent;
            }
            // The clock stops only after the last delivery, so the rate covers datagrams received
            // and not merely sent.
            counter.KwaitFor (first + udpBenchThroughputCount());
        });

        // The returns inside the lambda leave only the lambda. This test turns them into a
        // failure: a stream cut short has too small a sent count, and a lost datagram leaves
        // delivered below sent.
        if (counter.delivered.load() != sent || sent != kUdpBenchWarmUp + udpBenchLatencySamples() + udpBenchThroughputCount())
            return false;

        // Milliseconds become seconds here: 50,000 datagrams in 250 ms are 200,000 per second.
        result.datagramsPerSecond = udpBenchThroughputCount() / (ms / 1000.0);
        return true;
    }

    bool udpBenchTransport (UdpBenchResult& result)
    {
        // Managers of its own: the bench has no console to shut the process-wide ones down.
        KNetworkTimerManager timer;
        KNetworkThreadCleanupManager cleanup;
        cleanup.KstartManager();
        // The context holds pointers to the two managers above. They are declared before the
        // server and the client and are therefore destroyed after them.
        const KNetworkContext context { KNetworkSettings(), &timer, &cleanup };

        UdpBenchCounter counter;
        UdpBenchListener listener (counter);
        bool ok = false;
        // Port 0 leaves the choice to the system, so the client's target comes from KgetBoundPort.
        // ok starts as false, and nothing is measured unless the constructor sets it.
        UdpBenchServer server (0, ok, context);
        // The listener is added before the thread starts, so that the first datagram already finds
        // it.
        server.KaddServerListener (&listener);
        server.startThread();

        KUDPClient client (0, context);
        client.KstartClient();
        const int port = server.KgetBoundPort();

        const bool measured = ok && udpBenchMeasure ([&] (const void* data, int size)
                                                     { return client.KsendMessage ("127.0.0.1", port, data, size); },
                                                     counter, result);
        // The client stops first, so nothing new is sent while the server shuts down. The listener
        // and the counter are declared before the server and remain valid until its thread has
        // ended.
        client.KstopClient();
        server.KstopServer();
        server.stopThread (5000);
        return measured;
    }

    bool udpBenchPlain (UdpBenchResult& result)
    {
        UdpBenchCounter counter;
        UdpBenchPlainReceiver receiver (counter);
        receiver.startThread();

        const int sender = udpBenchBoundSocket();
        sockaddr_in destination {};
        destination.sin_family = AF_INET;
        destination.sin_port = htons ((uint16_t) receiver.KgetPort());
        destination.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        const bool measured = udpBenchMeasure ([&] (const void* data, int size)
                                               {
                                                   // A failed send gives -1 and so differs from size,
                                                   // which ends the measurement.
                                                   return ::sendto (sender, data, (size_t) size, 0, reinterpret_cast<sockaddr*> (&destination),
                                                                    sizeof (destination)) == size;
                                               },
                                               counter, result);
        ::close (sender);
        return measured;
    }

    int runUdpThroughput (const juce::StringArray&)
    {
        const juce::String name = "udp-throughput";
        std::vector<double> transportLatency, plainLatency, transportRate, plainRate;

        for (int trial = 0; trial < udpBenchTrials(); ++trial)
        {
            UdpBenchResult transport, plain;

            if (! udpBenchPlain (plain) || ! udpBenchTransport (transport))
            {
                std::fprintf (stderr, "udp-throughput: datagrams were lost\n");
                return 1;
            }

            // Latency samples of all trials are pooled, so five trials of 5,000 give a median over
            // 25,000 values. Throughput has one value per trial, and its median is taken over the
            // trials.
            transportLatency.insert (transportLatency.end(), transport.latencyMicroseconds.begin(), transport.latencyMicroseconds.end());
            plainLatency.insert (plainLatency.end(), plain.latencyMicroseconds.begin(), plain.latencyMicroseconds.end());
            transportRate.push_back (transport.datagramsPerSecond);
            plainRate.push_back (plain.datagramsPerSecond);
        }

        const double transportMedian = KBench::Kmedian (transportLatency);
        const double plainMedian = KBench::Kmedian (plainLatency);
        const double transportThroughput = KBench::Kmedian (transportRate);
        const double plainThroughput = KBench::Kmedian (plainRate);

        KBench::KprintFigure (name, "transport-latency-median", transportMedian, "us");
        KBench::KprintFigure (name, "transport-latency-p99", KBench::Kpercentile (transportLatency, 99), "us");
        KBench::KprintFigure (name, "plain-latency-median", plainMedian, "us");
        KBench::KprintFigure (name, "plain-latency-p99", KBench::Kpercentile (plainLatency, 99), "us");
        KBench::KprintFigure (name, "transport-throughput-median", transportThroughput, "datagrams/s");
        KBench::KprintFigure (name, "plain-throughput-median", plainThroughput, "datagrams/s");
        KBench::KprintFigure (name, "latency-ratio", transportMedian / plainMedian, "x");
        // The division is the other way round from the latency ratio, so that above 1 means a
        // slower transport in both: 200,000 plain against 100,000 through the transport gives 2.
        KBench::KprintRatio (name, plainThroughput / transportThroughput);
        return 0;
    }

    // The sizes in this text are literals and have to be kept in step with the payload, window and
    // trial constants.
    const KBench::KRegistration udpThroughputRegistration (
        "udp-throughput",
        "64-byte datagrams client -> server -> listener on loopback: latency one at a time and throughput "
        "with 32 in flight, against plain sendto/recvfrom; medians of five alternating trials",
        runUdpThroughput);
}
