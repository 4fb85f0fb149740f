/*
 * Wraps the Linux socket calls for datagrams and streams so that time-outs, full buffers, closed
 * connections and errors come back as distinct results. Reads share one helper that tries the
 * socket first and waits only when it is empty; datagram sends share another that resolves the
 * address and can name an outgoing interface. Both waits are built on poll, and one of them also
 * watches an eventfd through which another thread can end it. Calls interrupted by a signal are
 * repeated, so callers don't see EINTR.
 */
#include "net/KSocketLayer.h"

#include "foundation/KLogger.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace
{
    // The IPv4 address of a dotted text or a host name; false when there is none.
    bool socketLayerResolve (const juce::String& address, in_addr& resolved)
    {
        // Dotted text is converted directly; only other text reaches getaddrinfo, which may block
        // on a name lookup.
        if (inet_pton (AF_INET, address.toRawUTF8(), &resolved) == 1)
            return true;

        addrinfo hints {};
        hints.ai_family = AF_INET;
        // Naming one socket type keeps the same address from being listed once per type; only the
        // first result is used.
        hints.ai_socktype = SOCK_DGRAM;

        addrinfo* found = nullptr;
        if (getaddrinfo (address.toRawUTF8(), nullptr, &hints, &found) != 0 || found == nullptr)
            return false;

        // The address is copied out before the list that holds it is freed.
        resolved = reinterpret_cast<const sockaddr_in*> (found->ai_addr)->sin_addr;
        freeaddrinfo (found);
        return true;
    }

    // One datagram without blocking, out of the interface that packetInfo names if given.
    int socketLayerSend (juce::DatagramSocket& socket, const juce::String& address, int port,
                         const void* data, int size, const in_pktinfo* packetInfo)
    {
        const int handle = socket.getRawSocketHandle();
        if (handle < 0 || ! KSocketLayer::KisValidPort (port) || size < 0)
            return -1;

        sockaddr_in destination {};
        destination.sin_family = AF_INET;
        destination.sin_port = htons ((uint16_t) port);
        if (! socketLayerResolve (address, destination.sin_addr))
            return -1;

        iovec payload { const_cast<void*> (data), (size_t) size };
        // CMSG_SPACE counts the padding after the data and so sizes the buffer, while CMSG_LEN
        // below leaves that padding out. The alignment lets the buffer be accessed as a cmsghdr.
        alignas (cmsghdr) char control[CMSG_SPACE (sizeof (in_pktinfo))] {};

        msghdr message {};
        message.msg_name = &destination;
        message.msg_namelen = sizeof (destination);
        message.msg_iov = &payload;
        message.msg_iovlen = 1;

        // Without packet info the control fields stay zero and the system picks the interface by
        // its routing.
        if (packetInfo != nullptr)
        {
            message.msg_control = control;
            message.msg_controllen = sizeof (control);

            auto* header = CMSG_FIRSTHDR (&message);
            header->cmsg_level = IPPROTO_IP;
            header->cmsg_type = IP_PKTINFO;
            header->cmsg_len = CMSG_LEN (sizeof (in_pktinfo));
            std::memcpy (CMSG_DATA (header), packetInfo, sizeof (in_pktinfo));
        }

        ssize_t sent = 0;
        do
            sent = ::sendmsg (handle, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);

        // A full send buffer is told apart from a failure, so that KwriteWhole can wait and try
        // again.
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK ? KSocketLayer::kWouldBlock : -1;

        return (int) sent;
    }
    // Takes what is queued at once and waits only when nothing is: the bytes read, 0 when
    // nothing came (or the wake-up descriptor was woken), -1 on an error. On a stream an
    // orderly close reads as 0 bytes and so answers -1; a datagram of 0 bytes is a datagram.
    int socketLayerReceive (int handle, void* buffer, int space, int waitMs, bool stream,
                            const KSocketLayer::KWakeUpDescriptor* wake = nullptr, juce::String* sender = nullptr,
                            const std::function<int()>* beforeWait = nullptr)
    {
        // Cleared before anything can fail, so a sender from an earlier read never remains. An
        // empty datagram also answers 0, but an IPv4 sender filled in here sets it apart from a
        // time-out.
        if (sender != nullptr)
            sender->clear();

        if (handle < 0 || buffer == nullptr || space <= 0)
            return -1;

        // Round 0 reads and, if nothing is there, waits; round 1 reads what the wait announced.
        // Readiness is no promise of data, as the system may still drop a datagram with a bad
        // checksum, so an empty second read answers 0 instead of waiting again.
        for (int round = 0; round < 2; ++round)
        {
            sockaddr_in from {};
            socklen_t fromLength = sizeof (from);
            ssize_t n = 0;
            do
                n = sender != nullptr ? ::recvfrom (handle, buffer, (size_t) space, MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&from), &fromLength)
                                      : ::recv (handle, buffer, (size_t) space, MSG_DONTWAIT);
            while (n < 0 && errno == EINTR);

            if (n > 0 || (n == 0 && ! stream))
            {
                char text[INET_ADDRSTRLEN] {};
                if (sender != nullptr && from.sin_family == AF_INET && inet_ntop (AF_INET, &from.sin_addr, text, sizeof (text)) != nullptr)
                    *sender = text;
                return (int) n;
            }

            // A result of 0 gets here only on a stream, where it means the peer has closed. It is
            // tested first because errno is meaningful only after a negative result.
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                return -1;

            if (round > 0)
                return 0;

            // Reached in round 0 only, so the callback runs at most once per read, and its answer
            // replaces the time passed in.
            if (beforeWait != nullptr && *beforeWait != nullptr)
                waitMs = (*beforeWait)();

            const int ready = wake != nullptr ? KSocketLayer::KwaitForReadableOrWake (handle, *wake, waitMs)
                                              : KSocketLayer::KwaitForHandle (handle, true, waitMs);
            if (ready <= 0)
                return ready;
        }

        return 0;
    }
}

namespace KSocketLayer
{
    // Non-blocking, so that clearing a descriptor nobody has woken returns at once instead of
    // hanging in the read.
    KWakeUpDescriptor::KWakeUpDescriptor() : handle (::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
    }

    KWakeUpDescriptor::~KWakeUpDescriptor()
    {
        if (handle >= 0)
            ::close (handle);
    }

    void KWakeUpDescriptor::Kwake() noexcept
    {
        // A full counter is woken already: a failed write changes nothing.
        const uint64_t one = 1;
        if (handle >= 0)
        {
            // Each wake adds 1 to the counter, and the descriptor polls as readable while the
            // counter is above 0.
            [[maybe_unused]] const auto written = ::write (handle, &one, sizeof (one));
        }
    }

    void KWakeUpDescriptor::Kclear() noexcept
    {
        uint64_t count = 0;
        if (handle >= 0)
        {
            // One read takes the whole counter back to 0, so a single clear undoes any number of
            // wakes: after three of them, count is 3 and the descriptor is quiet.
            [[maybe_unused]] const auto taken = ::read (handle, &count, sizeof (count));
        }
    }

    bool KcheckDatagramSize (const char* who, int size, int limit)
    {
        if (size <= limit)
            return true;

        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (who) + ": Message size \"" + juce::String (size)
                                                  + "\" exceed system maximum of \"" + juce::String (limit) + "\"");
        return false;
    }

    bool KwriteWhole (juce::DatagramSocket* socket, int writeWaitMs, const void* data, int size,
                      const std::function<int (const char* bytes, int count)>& write, int& lastResult)
    {
        lastResult = 0;
        const auto* bytes = static_cast<const char*> (data);

        // A null pointer is accepted with size 0, where no byte is ever read from it.
        if (size < 0 || (bytes == nullptr && size > 0))
            return false;

        // Writing first and waiting only for a full buffer spares a system call per
        // datagram; it is the same as waiting for writability before every write.
        for (int sent = 0; sent < size;)
        {
            // Checked inside the loop, so size 0 succeeds even without a socket.
            if (socket == nullptr)
            {
                lastResult = 0;
                return false;
            }

            lastResult = write (bytes + sent, size - sent);

            // One wait and one further attempt per round. A wait that fails with -1 also leads to
            // the second write, which then reports the error itself; a time-out (0) skips it, and
            // kWouldBlock becomes 0 below.
            if (lastResult == kWouldBlock && KwaitUntilWritable (*socket, writeWaitMs) != 0)
                lastResult = write (bytes + sent, size - sent);

            // Nothing written counts as 0. A datagram goes whole or not at all, and 0 would
            // never finish the loop.
            if (lastResult == kWouldBlock)
                lastResult = 0;

            if (lastResult <= 0)
                return false;

            sent += lastResult;
        }

        return true;
    }

    bool KisValidPort (int port) noexcept
    {
        return port >= 0 && port <= 65535;
    }

    bool KbindReusable (juce::DatagramSocket& socket, int localPort, const juce::String& localAddress)
    {
        // The port is checked here because the framework may assert on a value out of range.
        if (socket.getRawSocketHandle() < 0 || ! KisValidPort (localPort))
            return false;

        const auto bind = [&] { return localAddress.isEmpty() ? socket.bindToPort (localPort) : socket.bindToPort (localPort, localAddress); };

        // A port the system chooses is bound without SO_REUSEADDR, which the framework sets on
        // every new socket, and takes it after: with the option set, the system may choose a
        // port that another program's socket holds with it, and the unicast datagrams for that
        // port then reach only one of the two.
        if (localPort == 0)
            return socket.setEnablePortReuse (false) && bind() && socket.setEnablePortReuse (true);

        // The option must be set before the bind, since the system checks it while binding.
        return socket.setEnablePortReuse (true) && bind();
    }

    bool KsetReceiveBufferSize (juce::DatagramSocket& socket, int bytes)
    {
        const int handle = socket.getRawSocketHandle();
        return handle >= 0 && bytes > 0 && ::setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof (bytes)) == 0;
    }

    int KwaitForHandle (int handle, bool forReading, int timeoutMs)
    {
        if (handle < 0)
            return -1;

        const short wanted = forReading ? POLLIN : POLLOUT;
        pollfd descriptor { handle, wanted, 0 };
        int result = 0;

        do
            result = ::poll (&descriptor, 1, timeoutMs);
        while (result < 0 && errno == EINTR);

        // An invalid descriptor is not a failure of poll itself: the call succeeds and reports it
        // in revents, so both are checked.
        if (result < 0 || (descriptor.revents & POLLNVAL) != 0)
            return -1;

        // A reader learns of an error or a hang-up from its read; a writer cannot write.
        if (forReading && (descriptor.revents & (POLLERR | POLLHUP)) != 0)
            return 1;
        // Only a writer can get here with POLLERR set, as a reader has already returned 1.
        if ((descriptor.revents & POLLERR) != 0)
            return -1;

        return (descriptor.revents & wanted) != 0 ? 1 : 0;
    }

    int KwaitForReadableOrWake (int handle, const KWakeUpDescriptor& wake, int timeoutMs)
    {
        if (handle < 0)
            return -1;

        pollfd descriptors[2] { { handle, POLLIN, 0 }, { wake.KgetHandle(), POLLIN, 0 } };
        // Without a valid wake-up handle only the socket is polled, and the wait then ends by
        // data, error or time-out alone.
        const nfds_t count = wake.KgetHandle() >= 0 ? 2 : 1;
        int result = 0;

        do
            result = ::poll (descriptors, count, timeoutMs);
        while (result < 0 && errno == EINTR);

        // Only the socket's own entry is examined from here on. A wake-up with no data thus falls
        // through to 0, and the descriptor stays woken until its owner calls Kclear, so later
        // waits return at once too.
        if (result < 0 || (descriptors[0].revents & POLLNVAL) != 0)
            return -1;

        // A reader learns of an error or a hang-up from its read.
        return (descriptors[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0 ? 1 : 0;
    }

    int KwaitUntilWritable (const juce::DatagramSocket& socket, int timeoutMs)
    {
        return KwaitForHandle (socket.getRawSocketHandle(), false, timeoutMs);
    }

    int KreadStream (const juce::StreamingSocket& socket, void* buffer, int space, int waitMs)
    {
        return socketLayerReceive (socket.getRawSocketHandle(), buffer, space, waitMs, true);
    }

    int KreadStream (const juce::StreamingSocket& socket, void* buffer, int space, int waitMs, const KWakeUpDescriptor* wake)
    {
        return socketLayerReceive (socket.getRawSocketHandle(), buffer, space, waitMs, true, wake);
    }

    bool KwriteStream (const juce::StreamingSocket& socket, int writeWaitMs, const void* data, int size)
    {
        int lastResult = 0;
        return KwriteStream (socket, writeWaitMs, data, size, lastResult);
    }

    bool KwriteStream (const juce::StreamingSocket& socket, int writeWaitMs, const void* data, int size, int& lastResult)
    {
        const int handle = socket.getRawSocketHandle();
        const auto* bytes = static_cast<const char*> (data);
        lastResult = 0;

        // Tested before the handle, so writing nothing succeeds even on a closed socket.
        if (size == 0)
            return true;
        if (handle < 0 || size < 0 || bytes == nullptr)
            return false;

        for (int sent = 0; sent < size;)
        {
            const int ready = KwaitForHandle (handle, false, writeWaitMs);
            // Only an error overwrites lastResult; a time-out keeps the previous write's count. If
            // 600 of 1000 bytes go out and the next wait runs out, the answer is false with
            // lastResult 600.
            if (ready < 0)
                lastResult = -1;
            if (ready != 1)
                return false;

            ssize_t n = 0;
            do
                n = ::send (handle, bytes + sent, (size_t) (size - sent), MSG_DONTWAIT | MSG_NOSIGNAL);
            while (n < 0 && errno == EINTR);

            // A buffer that filled up again after the wait is no failure: sent stays as it is and
            // the loop waits once more.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            {
                lastResult = -1;
                return false;
            }

            if (n > 0)
            {
                // Holds the count of this one call, not the total. A stream may take part of the
                // data, so the loop goes on from the first unsent byte.
                lastResult = (int) n;
                sent += (int) n;
            }
        }

        return true;
    }

    int KreadDatagram (juce::DatagramSocket& socket, void* buffer, int space, int waitMs)
    {
        return socketLayerReceive (socket.getRawSocketHandle(), buffer, space, waitMs, false);
    }

    int KreadDatagramFrom (juce::DatagramSocket& socket, void* buffer, int space, int waitMs,
                           const KWakeUpDescriptor* wake, juce::String* sender)
    {
        return socketLayerReceive (socket.getRawSocketHandle(), buffer, space, waitMs, false, wake, sender);
    }

    int KreadDatagramFrom (juce::DatagramSocket& socket, void* buffer, int space, const std::function<int()>& beforeWait,
                           const KWakeUpDescriptor* wake, juce::String* sender)
    {
        // The -1 is replaced by what beforeWait returns; it applies only when the function is
        // empty, and the wait then has no limit.
        return socketLayerReceive (socket.getRawSocketHandle(), buffer, space, -1, false, wake, sender, &beforeWait);
    }

    int KwriteDatagram (juce::DatagramSocket& socket, const juce::String& address, int port,
                        const void* data, int size)
    {
        return socketLayerSend (socket, address, port, data, size, nullptr);
    }

    int KgetInterfaceIndex (const juce::String& interfaceAddress)
    {
        in_addr wanted {};
        // Takes dotted text only: a host name is not looked up and answers 0.
        if (inet_pton (AF_INET, interfaceAddress.toRawUTF8(), &wanted) != 1)
            return 0;

        ifaddrs* interfaces = nullptr;
        if (getifaddrs (&interfaces) != 0)
            return 0;

        int index = 0;

        // Stops at the first interface that owns the address. Entries without an address are
        // skipped before their family is read, and a name that no longer has an index gives 0, so
        // the search goes on.
        for (auto* i = interfaces; i != nullptr && index == 0; i = i->ifa_next)
            if (i->ifa_addr != nullptr && i->ifa_addr->sa_family == AF_INET
                && reinterpret_cast<const sockaddr_in*> (i->ifa_addr)->sin_addr.s_addr == wanted.s_addr)
                index = (int) if_nametoindex (i->ifa_name);

        // The list belongs to this function and is freed whether or not a match was found.
        freeifaddrs (interfaces);
        return index;
    }

    int KwriteDatagramThroughInterface (juce::DatagramSocket& socket, int interfaceIndex,
                                        const juce::String& interfaceAddress, const juce::String& address,
                                        int port, const void* data, int size)
    {
        in_pktinfo packetInfo {};
        packetInfo.ipi_ifindex = interfaceIndex;
        // On a send, ipi_spec_dst is the local address used as the datagram's source, despite its
        // name; the index above picks the interface.
        if (inet_pton (AF_INET, interfaceAddress.toRawUTF8(), &packetInfo.ipi_spec_dst) != 1)
            return -1;

        return socketLayerSend (socket, address, port, data, size, &packetInfo);
    }
}
