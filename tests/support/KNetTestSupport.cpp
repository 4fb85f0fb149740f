/*
 * Gives network tests short transport settings, waits with a time limit and real loopback sockets
 * to play the far side of the code under test. The peers work on the caller's thread and wait for
 * input in poll. Each of the two servers runs one thread that accepts connections, records
 * requests under a mutex and calls the test's callback, while the test copies those records or
 * waits on them through KwaitUntil. Socket setup reports failure by a port of 0 or a closed
 * handle, not by an exception, so a test has to ask. The servers finish their sockets before
 * starting the thread and close them only after joining it.
 */
#include "tests/support/KNetTestSupport.h"

#include <juce_events/juce_events.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace
{
    // Runs step until the condition holds or the time is up; answers whether it holds.
    bool netTestRepeatUntil (const std::function<bool()>& condition, int timeoutMs, const std::function<void()>& step)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            // The condition gets a last look once the time is up, so a change that came just after
            // the loop's own check still counts. With a timeout of 0 the condition is asked twice
            // and step never runs.
            if (juce::Time::getMillisecondCounter() >= end)
                return condition();
            step();
        }

        return true;
    }
}

namespace KTest
{
    KNetworkSettings KshortNetworkSettings()
    {
        KNetworkSettings s;
        s.tickPeriodMs = 20;
        s.watchdogWakeMs = 20;
        // Ten watchdog wakes of 20 ms fit into this limit, so it is noticed soon after it passes.
        s.watchdogLimitMs = 200;
        s.watchdogStopWaitMs = 2000;
        s.cleanupIdleWakeMs = 20;
        s.cleanupStopWaitMs = 5000;
        s.slowStopReportMs = 200;
        s.writeWaitMs = 500;
        s.receiveWaitMs = 5;
        // This limit and the next are multiples of tickPeriodMs: 200 / 20 = 10 ticks and 40 / 20 =
        // 2 ticks. Whoever changes the tick has to change them with it, or idle objects retire
        // after another number of ticks.
        s.processorIdleLimitMs = 200;
        s.clientIdleLimitMs = 40;
        s.clientStopRetryMs = 10;
        s.connectionStopWaitMs = 5000;
        s.connectWaitMs = 500;
        s.listenRetryWaitMs = 10;
        s.replyBudgetMs = 2000;
        s.busyBackOffMs = 50;
        s.keepAlivePeriodMs = 100;
        s.keepAliveReplyWaitMs = 500;
        s.genericReplyWaitMs = 2000;
        s.httpRequestGapMs = 5;
        // Tied to the tick as well: 600 / 20 = 30 ticks.
        s.proxyProcessorIdleLimitMs = 600;
        s.proxyPoolStopWaitMs = 5000;
        s.pembraServicePeriodMs = 20;
        s.calvoriaServicePeriodMs = 20;
        s.gallentaServicePeriodMs = 20;
        s.thirdPartyServicePeriodMs = 20;
        s.varlinkServicePeriodMs = 10;
        s.genericServicePeriodMs = 20;
        s.thirdPartyControlServicePeriodMs = 20;
        s.serviceStopWaitMs = 5000;
        s.serviceServerStopWaitMs = 5000;
        s.resetDelayMs = 50;
        s.adapterDiscoveryPeriodMs = 200;
        s.thirdPartyClientIdleLimitMs = 2;
        s.genericClientIdleLimitMs = 10;
        return s;
    }

    bool KpumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        // The loop runs in slices of 5 ms and the condition is asked between them, on the calling
        // thread, so it may read state that messages change without a lock.
        return netTestRepeatUntil (condition, timeoutMs, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); });
    }

    bool KwaitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        // The condition runs on the calling thread about every 2 ms. Whatever it reads from
        // another thread must be atomic or locked, as nothing here synchronises the two.
        return netTestRepeatUntil (condition, timeoutMs, [] { juce::Thread::sleep (2); });
    }

    KHeldAnswer::~KHeldAnswer()
    {
        Krelease();
    }

    void KHeldAnswer::Khold (int timeoutMs)
    {
        // Raised before asked is set: a test that sees KwasAsked and then releases is sure to find
        // this call counted, and so to wait for it. In the other order Krelease could return while
        // the call was still running.
        ++holding;
        asked = true;
        KwaitUntil ([this] { return released.load(); }, timeoutMs);
        // The last touch of the test's state: the release waits for it.
        --holding;
    }

    void KHeldAnswer::Krelease()
    {
        // Set before the wait, or the held call would only end at its own timeout. It is never
        // reset, so a later Khold on the same object returns without holding. As Khold looks every
        // 2 ms, the wait here is short.
        released = true;
        while (holding.load() > 0)
            std::this_thread::yield();
    }

    // Each early return leaves port at 0, which is how KisBound tells a failed setup from a usable
    // peer.
    KUdpTestPeer::KUdpTestPeer (bool reuseAddress, int wantedPort, const juce::String& localAddress)
    {
        handle = ::socket (AF_INET, SOCK_DGRAM, 0);
        if (handle < 0)
            return;

        const int one = 1;
        // Asks for 1 MiB, so that a burst can queue in the socket while the test is busy
        // elsewhere.
        const int buffer = 1 << 20;
        ::setsockopt (handle, SOL_SOCKET, SO_BROADCAST, &one, sizeof (one));
        ::setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof (buffer));
        ::setsockopt (handle, IPPROTO_IP, IP_PKTINFO, &one, sizeof (one));
        // A port the system chooses is bound first, as the console binds it, so that it is
        // none that another program's socket holds with SO_REUSEADDR.
        const auto reuse = [this, &one] { ::setsockopt (handle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one)); };
        // For a fixed port the option has to be on before the bind, because that is when the
        // system decides whether the port may be shared.
        if (reuseAddress && wantedPort != 0)
            reuse();

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) wantedPort);
        address.sin_addr.s_addr = htonl (INADDR_ANY);
        if (localAddress.isNotEmpty() && ::inet_pton (AF_INET, localAddress.toRawUTF8(), &address.sin_addr) != 1)
            return;

        if (::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            return;

        // Setting the option now does not alter the port already chosen; it lets later sockets
        // that also set SO_REUSEADDR bind beside this one.
        if (reuseAddress && wantedPort == 0)
            reuse();

        // With a wanted port of 0 only the system knows which port it gave, so the number is read
        // back from the socket.
        socklen_t length = sizeof (address);
        if (::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }

    KUdpTestPeer::~KUdpTestPeer()
    {
        if (handle >= 0)
            ::close (handle);
    }

    bool KUdpTestPeer::KsendTo (const juce::String& address, int toPort, const void* data, int size)
    {
        sockaddr_in destination {};
        destination.sin_family = AF_INET;
        destination.sin_port = htons ((uint16_t) toPort);
        if (::inet_pton (AF_INET, address.toRawUTF8(), &destination.sin_addr) != 1)
            return false;

        // Sent from the bound socket, so the receiver sees this peer's port as the source and can
        // answer to it. A datagram goes out whole or not at all, hence one call and no loop.
        return ::sendto (handle, data, (size_t) size, 0, reinterpret_cast<sockaddr*> (&destination), sizeof (destination)) == size;
    }

    bool KUdpTestPeer::KsendTo (const juce::String& address, int toPort, const juce::MemoryBlock& data)
    {
        return KsendTo (address, toPort, data.getData(), (int) data.getSize());
    }

    std::optional<KUdpTestPeer::Datagram> KUdpTestPeer::Kreceive (int timeoutMs)
    {
        // Waits in poll and then reads with recvmsg, since plain recvfrom would not deliver the
        // destination address and interface. A negative timeout makes poll wait without limit.
        pollfd descriptor { handle, POLLIN, 0 };
        if (handle < 0 || ::poll (&descriptor, 1, timeoutMs) <= 0)
            return std::nullopt;

        // Larger than the 65507 bytes an IPv4 UDP datagram can carry, so none is cut short.
        std::vector<char> bytes (65536);
        // The system writes cmsghdr records into this buffer and the CMSG macros read them in
        // place, so it needs their alignment.
        alignas (cmsghdr) char control[256] {};
        sockaddr_in source {};
        iovec payload { bytes.data(), bytes.size() };

        msghdr message {};
        message.msg_name = &source;
        message.msg_namelen = sizeof (source);
        message.msg_iov = &payload;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof (control);

        const auto received = ::recvmsg (handle, &message, 0);
        // Only a negative result is a failure. An empty datagram gives 0 and comes back as a
        // Datagram with no data.
        if (received < 0)
            return std::nullopt;

        Datagram datagram;
        datagram.data.append (bytes.data(), (size_t) received);
        datagram.sourcePort = ntohs (source.sin_port);

        char sourceText[INET_ADDRSTRLEN] {};
        ::inet_ntop (AF_INET, &source.sin_addr, sourceText, sizeof (sourceText));
        // Changed only when a datagram was read; after a timeout the source of the previous one
        // still stands.
        lastSource = sourceText;

        // The IP_PKTINFO record is there because the constructor asked for it. Without it,
        // destination stays empty and interfaceIndex 0.
        for (auto* header = CMSG_FIRSTHDR (&message); header != nullptr; header = CMSG_NXTHDR (&message, header))
        {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
            {
                in_pktinfo info {};
                // Copied out instead of read through a cast, as the data in a control message need
                // not be aligned for in_pktinfo.
                std::memcpy (&info, CMSG_DATA (header), sizeof (info));
                char text[INET_ADDRSTRLEN] {};
                ::inet_ntop (AF_INET, &info.ipi_addr, text, sizeof (text));
                // ipi_addr is the destination in the datagram's header, so a broadcast shows the
                // broadcast address and not the address of the interface it came in on.
                datagram.destination = text;
                datagram.interfaceIndex = info.ipi_ifindex;
            }
        }

        return datagram;
    }

    KTcpTestPeer::KTcpTestPeer (int port, const juce::String& remoteAddress)
    {
        handle = ::socket (AF_INET, SOCK_STREAM, 0);
        if (handle < 0)
            return;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);

        // A bad address and a refused connection end alike: Kclose puts the handle back to -1 and
        // KisConnected answers false.
        if (::inet_pton (AF_INET, remoteAddress.toRawUTF8(), &address.sin_addr) != 1
            || ::connect (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            Kclose();
    }

    KTcpTestPeer::~KTcpTestPeer()
    {
        Kclose();
    }

    bool KTcpTestPeer::Ksend (const void* data, int size)
    {
        const auto* bytes = static_cast<const char*> (data);

        for (int sent = 0; sent < size;)
        {
            // The system may take only part of the bytes, so the loop goes on from what was sent.
            // MSG_NOSIGNAL turns a write to a connection closed by the other side into an error;
            // otherwise SIGPIPE would end the whole test program.
            const auto n = ::send (handle, bytes + sent, (size_t) (size - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += (int) n;
        }

        // With a size of 0 the loop never runs, and the answer then tells whether the peer is
        // connected.
        return handle >= 0;
    }

    bool KTcpTestPeer::Ksend (const juce::MemoryBlock& data)
    {
        return Ksend (data.getData(), (int) data.getSize());
    }

    // A timeout, a close or an error ends the reading early and gives back what has come so far,
    // so the caller tells success by the size of the block.
    juce::MemoryBlock KTcpTestPeer::Kreceive (int count, int timeoutMs)
    {
        juce::MemoryBlock received;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        std::vector<char> bytes (65536);

        while (handle >= 0 && (int) received.getSize() < count)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= end)
                break;

            pollfd descriptor { handle, POLLIN, 0 };
            // Each wait gets only what is left of the time, so bytes trickling in cannot stretch
            // the call beyond timeoutMs.
            if (::poll (&descriptor, 1, (int) (end - now)) <= 0)
                break;

            // Asks for no more than is missing: with count 10 and 6 bytes in, it reads at most 4.
            // Anything beyond count stays in the socket for the next call.
            const auto n = ::recv (handle, bytes.data(), (size_t) juce::jmin ((int) bytes.size(), count - (int) received.getSize()), 0);
            if (n <= 0)
                break;
            received.append (bytes.data(), (size_t) n);
        }

        return received;
    }

    bool KTcpTestPeer::KwaitForClose (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        char bytes[1024];

        while (handle >= 0)
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now >= end)
                return false;

            pollfd descriptor { handle, POLLIN, 0 };
            if (::poll (&descriptor, 1, (int) (end - now)) <= 0)
                return false;

            // Both an orderly close (0) and a reset (negative) count as closed. The peer's own
            // handle stays open, so KisConnected still answers true afterwards.
            if (::recv (handle, bytes, sizeof (bytes), 0) <= 0)
                return true;
        }

        return false;
    }

    void KTcpTestPeer::Kclose()
    {
        if (handle >= 0)
            ::close (handle);
        // Makes a second Kclose, such as the destructor's, harmless: closing the old number again
        // could hit a descriptor the system has since given to another socket.
        handle = -1;
    }

    bool KTcpTestServer::Connection::Ksend (const std::string& bytes)
    {
        for (size_t sent = 0; sent < bytes.size();)
        {
            if (handle < 0)
                return false;

            // Blocks while the client's receive window is full, and as handlers run on the
            // server's only thread, its other connections wait too.
            const auto n = ::send (handle, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += (size_t) n;
        }

        return true;
    }

    // The object stays in the server's list with a handle of -1, which krun skips. A close made
    // here does not add to closedByClient.
    void KTcpTestServer::Connection::Kclose()
    {
        if (handle >= 0)
            ::close (handle);
        handle = -1;
    }

    KTcpTestServer::KTcpTestServer (const juce::String& localAddress, int wantedPort, Cutter c, Handler h)
        : requestEnd (0), cutter (std::move (c)), handler (std::move (h))
    {
        wakeHandle = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        if (listener < 0)
            return;

        // Lets a fixed port be bound again while connections of an earlier server on it still
        // linger in TIME_WAIT.
        const int one = 1;
        ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) wantedPort);
        if (::inet_pton (AF_INET, localAddress.toRawUTF8(), &address.sin_addr) != 1
            || ::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            return;

        // Set only once the bind has succeeded, so that 0 means failure.
        port = wantedPort;
        Klisten();
        // Started last, as krun reads the listener, the wake handle and the callbacks from its
        // first round on.
        thread = std::thread ([this] { krun(); });
    }

    KTcpTestServer::KTcpTestServer (char end, Handler h, bool listenNow, AcceptHandler a)
        : requestEnd (end), handler (std::move (h)), acceptHandler (std::move (a))
    {
        wakeHandle = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        if (listener < 0)
            return;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_ANY);

        socklen_t length = sizeof (address);
        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0)
            return;

        // The port is known before the server listens, so a test can hand it to a client and watch
        // the refusals first.
        port = ntohs (address.sin_port);

        if (listenNow)
            Klisten();

        // Runs even when not yet listening; krun then sleeps on the wake handle until Klisten or
        // the destructor stirs it.
        thread = std::thread ([this] { krun(); });
    }

    KTcpTestServer::~KTcpTestServer()
    {
        // The order matters: the flag is set before the wake, so the woken thread sees it and
        // leaves. Connections and sockets are closed only after the join, since until then the
        // thread may be polling or reading them.
        stopping = true;
        kwake();
        if (thread.joinable())
            thread.join();

        for (auto& c : connections)
            c->Kclose();

        if (listener >= 0)
            ::close (listener);
        if (wakeHandle >= 0)
            ::close (wakeHandle);
    }

    void KTcpTestServer::kwake()
    {
        const uint64_t one = 1;
        // An eventfd takes a number of 8 bytes and adds it to its counter. The counter stays above
        // zero until krun reads it, so a wake sent while the thread is busy is not lost and its
        // next poll returns at once. The cast discards a result that has no use here.
        if (wakeHandle >= 0)
            (void) ! ::write (wakeHandle, &one, sizeof (one));
    }

    bool KTcpTestServer::Klisten()
    {
        // Bound but not listening, the port refuses connections; from here on it takes them.
        listening = listener >= 0 && ::listen (listener, 16) == 0;
        // krun builds its list of descriptors before it sleeps; without this wake it would sleep
        // on with a list that lacks the listener, and connections would go unaccepted.
        kwake();
        return listening;
    }

    int KTcpTestServer::KgetAcceptedCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // kaccept adds one address for each accepted connection, so the size of the list is the
        // count.
        return localAddresses.size();
    }

    int KTcpTestServer::KgetClosedByClientCount() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Counted in kreadFrom when a read finds the end of the stream or an error.
        return closedByClient;
    }

    std::vector<std::string> KTcpTestServer::KgetRequests() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // A copy made under the lock, so the test can go through it while the server's thread adds
        // more.
        return requests;
    }

    juce::StringArray KTcpTestServer::KgetLocalAddresses() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return localAddresses;
    }

    std::vector<double> KTcpTestServer::KgetRequestTimes() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        // Entry i belongs to entry i of KgetRequests, as kreadFrom adds both under one lock. Two
        // separate calls may still differ in length when a request comes between them.
        return requestTimes;
    }

    bool KTcpTestServer::KwaitForRequests (int count, int timeoutMs) const
    {
        // A request is recorded before its handler runs, so true does not mean that its answer has
        // been sent.
        return KwaitUntil ([&] { return (int) KgetRequests().size() >= count; }, timeoutMs);
    }

    void KTcpTestServer::kaccept()
    {
        sockaddr_in local {};
        socklen_t length = sizeof (local);
        const int handle = ::accept (listener, nullptr, nullptr);
        if (handle < 0)
            return;

        // A peer answers at once: held back for the ACK of its last frame (Nagle), a small
        // frame waits up to the console's delayed ACK, a latency of the peer's own.
        const int noDelay = 1;
        ::setsockopt (handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof (noDelay));

        auto connection = std::make_unique<Connection>();
        connection->handle = handle;

        char text[INET_ADDRSTRLEN] {};
        // The listener may be bound to all interfaces, so only the accepted socket knows which
        // 127.x.y.z address the client called.
        if (::getsockname (handle, reinterpret_cast<sockaddr*> (&local), &length) == 0)
            ::inet_ntop (AF_INET, &local.sin_addr, text, sizeof (text));
        connection->localAddress = text;

        {
            // The lock ends before the accept handler runs. The mutex is not recursive, so a
            // handler that called one of the getters under it would deadlock.
            const std::lock_guard<std::mutex> guard (mutex);
            localAddresses.add (connection->localAddress);
        }

        // The handler may send or even close here. A connection it closed is still stored, with a
        // handle of -1, and is never polled.
        if (acceptHandler)
            acceptHandler (*connection);

        // Held by pointer, so a Connection keeps its address when the vector grows.
        connections.push_back (std::move (connection));
    }

    // Answers false when the client's side has ended, upon which krun closes the handle. Bytes
    // that make no whole request yet stay in pending for the next read.
    bool KTcpTestServer::kreadFrom (Connection& connection)
    {
        char bytes[65536];
        const auto n = ::recv (connection.handle, bytes, sizeof (bytes), 0);

        if (n <= 0)
        {
            const std::lock_guard<std::mutex> guard (mutex);
            ++closedByClient;
            return false;
        }

        connection.pending.append (bytes, (size_t) n);

        const auto cut = [this, &connection]() -> size_t
        {
            // Limited to the bytes at hand, so a cutter that announces a longer request than has
            // arrived cannot make the count exceed what is cut.
            if (cutter)
                return juce::jmin (cutter (connection.pending), connection.pending.size());

            // The end byte belongs to its request: with ';' as the end and "ab;cd" pending, find
            // gives 2 and the cut is 3, so "ab;" is handled and "cd" waits.
            const auto end = connection.pending.find (requestEnd);
            return end == std::string::npos ? 0 : end + 1;
        };

        // One read may bring several requests, so cutting goes on until none is whole. A handler
        // that closes the connection ends it as well, and the requests left in pending are not
        // handled.
        for (auto length = cut(); length > 0 && connection.handle >= 0; length = cut())
        {
            // Taken out of pending before the handler runs, so the next cut starts at the
            // following request.
            const auto request = connection.pending.substr (0, length);
            connection.pending.erase (0, length);
            // Counted before the handler is called, so KgetRequestCount gives 1 while the first
            // request is being answered.
            ++connection.requests;

            {
                // Held only for the two additions, so that the handler may call the server's
                // getters.
                const std::lock_guard<std::mutex> guard (mutex);
                requests.push_back (request);
                requestTimes.push_back (juce::Time::getMillisecondCounterHiRes());
            }

            if (handler)
                handler (connection, request);
        }

        return true;
    }

    void KTcpTestServer::krun()
    {
        while (! stopping)
        {
            std::vector<pollfd> descriptors;
            std::vector<Connection*> polled;

            // The thread sleeps until a request, a connection or a wake: a site of hundreds of
            // simulated devices must not cost a core in rounds that find nothing. Without the
            // wake descriptor it looks every 5 ms instead.
            descriptors.push_back ({ wakeHandle, POLLIN, 0 });
            // Read once for the whole round: Klisten can change the flag from another thread, and
            // the positions in the list must match what was really added.
            const bool withListener = listening;
            if (withListener)
                descriptors.push_back ({ listener, POLLIN, 0 });

            for (auto& c : connections)
            {
                if (c->handle >= 0)
                {
                    descriptors.push_back ({ c->handle, POLLIN, 0 });
                    polled.push_back (c.get());
                }
            }

            // A timeout or an interrupted wait only starts the next round, which checks stopping
            // again.
            if (::poll (descriptors.data(), (nfds_t) descriptors.size(), wakeHandle >= 0 ? -1 : 5) <= 0)
                continue;

            if ((descriptors[0].revents & POLLIN) != 0)
            {
                // Puts the counter back to zero; left standing, it would make each later poll
                // return at once and the thread spin.
                uint64_t count = 0;
                (void) ! ::read (wakeHandle, &count, sizeof (count));
            }

            // The wake handle always takes place 0, even when it is -1, as poll passes over
            // negative descriptors. The listener, if any, has place 1, so connections start at 2
            // or 1 and descriptor i belongs to polled[i - first].
            const size_t first = withListener ? 2 : 1;

            for (size_t i = first; i < descriptors.size(); ++i)
            {
                auto& connection = *polled[i - first];
                // Hang-ups and errors go through kreadFrom too, where the read picks up any last
                // bytes or counts the close. The handle is checked again because a handler earlier
                // in this round may have closed the connection.
                if ((descriptors[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && connection.handle >= 0
                    && ! kreadFrom (connection))
                    connection.Kclose();
            }

            // Accepting comes after the connections are served; a new one is polled from the next
            // round on.
            if (withListener && (descriptors[1].revents & POLLIN) != 0)
                kaccept();
        }
    }

    KHttpTestServer::KHttpTestServer (Responder r) : responder (std::move (r))
    {
        listener = ::socket (AF_INET, SOCK_STREAM, 0);
        if (listener < 0)
            return;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        socklen_t length = sizeof (address);
        // Listening starts before the thread does, so a client that connects right after
        // construction waits in the queue and is not refused.
        if (::bind (listener, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0
            || ::getsockname (listener, reinterpret_cast<sockaddr*> (&address), &length) != 0
            || ::listen (listener, 16) != 0)
            return;

        port = ntohs (address.sin_port);
        thread = std::thread ([this] { krun(); });
    }

    KHttpTestServer::~KHttpTestServer()
    {
        // No wake is needed, as krun looks at the flag every 5 ms. A connected client that has
        // gone silent can still hold the join for up to 5 s, the length of one wait in kserve.
        stopping = true;
        if (thread.joinable())
            thread.join();

        if (listener >= 0)
            ::close (listener);
    }

    juce::String KHttpTestServer::KgetURL (const juce::String& path) const
    {
        // The path is appended as it stands, so it needs its own leading slash.
        return "http://127.0.0.1:" + juce::String (port) + path;
    }

    std::vector<KHttpTestServer::Request> KHttpTestServer::KgetRequests() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return requests;
    }

    bool KHttpTestServer::KwaitForRequests (int count, int timeoutMs) const
    {
        // As the request is recorded before the responder is called, the response may still be on
        // its way when this answers true.
        return KwaitUntil ([&] { return (int) KgetRequests().size() >= count; }, timeoutMs);
    }

    std::string KHttpTestServer::Kresponse (int status, const std::string& body, const std::string& extraHeader)
    {
        // extraHeader stands right before the empty line, so each line in it must end with "\r\n"
        // or the header would run into the body. The length counts bytes: a body of "ok" gives
        // Content-Length: 2.
        return "HTTP/1.1 " + std::to_string (status) + " Answer\r\nContent-Length: " + std::to_string (body.size())
             + "\r\nConnection: close\r\n" + extraHeader + "\r\n" + body;
    }

    std::string KHttpTestServer::KchunkedResponse (int status, const std::vector<std::string>& chunks)
    {
        std::string response = "HTTP/1.1 " + std::to_string (status) + " Answer\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";

        // Chunk sizes are written in hexadecimal, so 26 bytes are announced as "1a". An empty
        // chunk would write size 0, which ends the body early for the client.
        for (const auto& chunk : chunks)
            response += juce::String::toHexString ((int) chunk.size()).toStdString() + "\r\n" + chunk + "\r\n";

        return response + "0\r\n\r\n";
    }

    // Records nothing and sends nothing when the client closes or falls silent before its request
    // is whole. The handle stays the caller's to close on each way out.
    void KHttpTestServer::kserve (int handle)
    {
        std::string received;
        size_t headerEnd = std::string::npos;
        size_t wanted = 0;

        // Reads until the header and the body it announces are in, or the client gives up.
        for (;;)
        {
            if (headerEnd == std::string::npos && (headerEnd = received.find ("\r\n\r\n")) != std::string::npos)
            {
                // Header names may come in any case, so the search runs on a copy in lower case.
                const auto header = juce::String (received.substr (0, headerEnd)).toLowerCase();
                const int at = header.indexOf ("content-length:");
                // The size of the whole request, header included: with the header ending at 40 and
                // a length of 5, it is 40 + 4 + 5 = 49. Without a Content-Length the body counts
                // as empty and the request is whole at 44.
                wanted = headerEnd + 4 + (size_t) (at < 0 ? 0 : header.substring (at + 15).getIntValue());
            }

            if (headerEnd != std::string::npos && received.size() >= wanted)
                break;

            pollfd descriptor { handle, POLLIN, 0 };
            // The 5 s run anew for each piece that arrives; they limit a silence, not the whole
            // request.
            if (stopping || ::poll (&descriptor, 1, 5000) <= 0)
                return;

            char bytes[4096];
            const auto n = ::recv (handle, bytes, sizeof (bytes), 0);
            if (n <= 0)
                return;
            received.append (bytes, (size_t) n);
        }

        Request request;
        const auto lineEnd = received.find ("\r\n");
        const auto requestLine = received.substr (0, lineEnd);
        const auto firstSpace = requestLine.find (' ');
        request.method = requestLine.substr (0, firstSpace);
        // The target lies between the first and the last space: in "GET /a HTTP/1.1" these are at
        // 3 and 6, which leaves 6 - 3 - 1 = 2 characters, "/a".
        request.target = requestLine.substr (firstSpace + 1, requestLine.rfind (' ') - firstSpace - 1);
        request.header = received.substr (lineEnd + 2, headerEnd - lineEnd - 2);
        request.body = received.substr (headerEnd + 4);

        {
            const std::lock_guard<std::mutex> guard (mutex);
            // Recorded before the responder is asked, and the lock is released by then, so the
            // responder may call KgetRequests.
            requests.push_back (request);
        }

        // Without a responder, the client gets status 200 with an empty body.
        const auto response = responder ? responder (request) : Kresponse (200, {});
        for (size_t sent = 0; sent < response.size();)
        {
            const auto n = ::send (handle, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += (size_t) n;
        }
    }

    void KHttpTestServer::krun()
    {
        while (! stopping)
        {
            pollfd descriptor { listener, POLLIN, 0 };
            // The short wait is what lets the thread notice stopping while no client connects.
            if (::poll (&descriptor, 1, 5) <= 0)
                continue;

            const int handle = ::accept (listener, nullptr, nullptr);
            if (handle < 0)
                continue;

            // Serves one connection to its end; others wait in the listener's queue meanwhile.
            // Shutting down the sending side afterwards tells the client that the response is
            // complete.
            kserve (handle);
            ::shutdown (handle, SHUT_WR);
            ::close (handle);
        }
    }

    KTcpPortHolder::KTcpPortHolder (int wantedPort)
    {
        handle = ::socket (AF_INET, SOCK_STREAM, 0);
        if (handle < 0)
            return;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) wantedPort);
        address.sin_addr.s_addr = htonl (INADDR_ANY);

        // When the port is taken, port stays 0. Though nothing here accepts, the system itself
        // completes connections up to the backlog, so a client may connect and then never get an
        // answer.
        if (::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0 || ::listen (handle, 4) != 0)
            return;

        socklen_t length = sizeof (address);
        if (::getsockname (handle, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }

    KTcpPortHolder::~KTcpPortHolder()
    {
        if (handle >= 0)
            ::close (handle);
    }

    int KgetLoopbackInterfaceIndex()
    {
        // "lo" is the loopback interface's name on Linux; the result is 0 when no interface has
        // that name.
        return (int) ::if_nametoindex ("lo");
    }

    int KfindFreeUdpPort()
    {
        // Bound without reuse, so the system picks a port no other socket holds. The probe closes
        // on return and leaves the port open to others; a test that must keep it uses
        // KUdpPortReservations.
        const KUdpTestPeer probe (false);
        return probe.KgetPort();
    }

    namespace
    {
        // Below 32768, where the system's automatic binds start, and above every port the
        // protocols fix.
        constexpr int kReservedPortFirst = 20000;
        // 20000 + 12768 = 32768, so the last port tried is 32767.
        constexpr int kReservedPortCount = 12768;
        constexpr const char* kReservationAddress = "127.255.255.254"; // no simulator's, no broadcast

        bool netTestBind (int handle, const char* localAddress, int port)
        {
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons ((uint16_t) port);
            address.sin_addr.s_addr = htonl (INADDR_ANY);
            // A null address means all interfaces, the way the console binds.
            if (localAddress != nullptr && ::inet_pton (AF_INET, localAddress, &address.sin_addr) != 1)
                return false;
            return ::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;
        }

        /** The claim's socket, or -1 when the port is not to be had. */
        int netTestClaimPort (int port)
        {
            const int one = 1;
            const int holder = ::socket (AF_INET, SOCK_DGRAM, 0);
            if (holder < 0)
                return -1;
            // The bind must come before the option. If both claims had SO_REUSEADDR at their bind,
            // Linux would let two programs claim the same port.
            if (! netTestBind (holder, kReservationAddress, port)
                || ::setsockopt (holder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one)) != 0)
            {
                ::close (holder);
                return -1;
            }

            // The console's bind, tried: it fails where a socket without SO_REUSEADDR holds
            // the port on an address of its own.
            const int probe = ::socket (AF_INET, SOCK_DGRAM, 0);
            // Tried while the claim is open, so it also proves that the claim lets the console's
            // socket in beside it.
            const bool shared = probe >= 0 && ::setsockopt (probe, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one)) == 0
                             && netTestBind (probe, nullptr, port);
            // Closed whatever the outcome, so that the probe is not left on the port to take
            // datagrams meant for the console.
            if (probe >= 0)
                ::close (probe);
            if (! shared)
            {
                ::close (holder);
                return -1;
            }
            // The caller owns the socket from here on and must close it to give the port up.
            return holder;
        }
    }

    KUdpPortReservations::~KUdpPortReservations()
    {
        // Gives all the ports up at once, so the object has to outlive the console that uses them.
        for (const int holder : holders)
            ::close (holder);
    }

    int KUdpPortReservations::Kreserve()
    {
        // Each program starts its search at a place of its own, so that programs running
        // side by side seldom try the same ports.
        static std::atomic<int> next { juce::Random::getSystemRandom().nextInt (kReservedPortCount) };
        // At most one full round of the range, after which 0 tells that no port could be claimed.
        for (int attempt = 0; attempt < kReservedPortCount; ++attempt)
        {
            // The counter is shared by all reservations in the program and wraps within the range:
            // 12767 gives port 32767 and 12768 gives 20000 again. Being atomic, it hands different
            // steps to threads that reserve at the same time.
            const int port = kReservedPortFirst + next++ % kReservedPortCount;
            if (const int holder = netTestClaimPort (port); holder >= 0)
            {
                holders.push_back (holder);
                return port;
            }
        }
        return 0;
    }

    juce::MemoryBlock KpatternBytes (int count, int seed)
    {
        // A negative count gives an empty block, and the loop below does not run.
        juce::MemoryBlock block ((size_t) juce::jmax (0, count));
        // A generator of its own, so the same seed gives the same bytes whatever else draws random
        // numbers, and a shorter pattern is the beginning of a longer one with that seed.
        juce::Random random (seed);
        for (int i = 0; i < count; ++i)
            static_cast<juce::uint8*> (block.getData())[i] = (juce::uint8) random.nextInt (256);
        return block;
    }
}
