#include "tests/support/KNetTestSupport.h"

#include <juce_events/juce_events.h>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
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
        s.watchdogLimitMs = 200;
        s.watchdogStopWaitMs = 2000;
        s.cleanupIdleWakeMs = 20;
        s.cleanupStopWaitMs = 5000;
        s.slowStopReportMs = 200;
        s.writeWaitMs = 500;
        s.receiveWaitMs = 5;
        s.processorWakeMs = 10;
        s.processorIdleLimitMs = 200;
        s.clientIdleLimitMs = 40;
        s.clientStopRetryMs = 10;
        s.connectionStopWaitMs = 5000;
        s.connectWaitMs = 500;
        s.listenRetryWaitMs = 10;
        return s;
    }

    bool KpumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        return netTestRepeatUntil (condition, timeoutMs, [] { juce::MessageManager::getInstance()->runDispatchLoopUntil (5); });
    }

    bool KwaitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        return netTestRepeatUntil (condition, timeoutMs, [] { juce::Thread::sleep (2); });
    }

    KUdpTestPeer::KUdpTestPeer (bool reuseAddress, int wantedPort)
    {
        handle = ::socket (AF_INET, SOCK_DGRAM, 0);
        if (handle < 0)
            return;

        const int one = 1;
        const int buffer = 1 << 20;
        ::setsockopt (handle, SOL_SOCKET, SO_BROADCAST, &one, sizeof (one));
        ::setsockopt (handle, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof (buffer));
        ::setsockopt (handle, IPPROTO_IP, IP_PKTINFO, &one, sizeof (one));
        if (reuseAddress)
            ::setsockopt (handle, SOL_SOCKET, SO_REUSEADDR, &one, sizeof (one));

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) wantedPort);
        address.sin_addr.s_addr = htonl (INADDR_ANY);

        if (::bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
            return;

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

        return ::sendto (handle, data, (size_t) size, 0, reinterpret_cast<sockaddr*> (&destination), sizeof (destination)) == size;
    }

    bool KUdpTestPeer::KsendTo (const juce::String& address, int toPort, const juce::MemoryBlock& data)
    {
        return KsendTo (address, toPort, data.getData(), (int) data.getSize());
    }

    std::optional<KUdpTestPeer::Datagram> KUdpTestPeer::Kreceive (int timeoutMs)
    {
        pollfd descriptor { handle, POLLIN, 0 };
        if (handle < 0 || ::poll (&descriptor, 1, timeoutMs) <= 0)
            return std::nullopt;

        std::vector<char> bytes (65536);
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
        if (received < 0)
            return std::nullopt;

        Datagram datagram;
        datagram.data.append (bytes.data(), (size_t) received);
        datagram.sourcePort = ntohs (source.sin_port);

        for (auto* header = CMSG_FIRSTHDR (&message); header != nullptr; header = CMSG_NXTHDR (&message, header))
        {
            if (header->cmsg_level == IPPROTO_IP && header->cmsg_type == IP_PKTINFO)
            {
                in_pktinfo info {};
                std::memcpy (&info, CMSG_DATA (header), sizeof (info));
                char text[INET_ADDRSTRLEN] {};
                ::inet_ntop (AF_INET, &info.ipi_addr, text, sizeof (text));
                datagram.destination = text;
                datagram.interfaceIndex = info.ipi_ifindex;
            }
        }

        return datagram;
    }

    KTcpTestPeer::KTcpTestPeer (int port)
    {
        handle = ::socket (AF_INET, SOCK_STREAM, 0);
        if (handle < 0)
            return;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);

        if (::connect (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)) != 0)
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
            const auto n = ::send (handle, bytes + sent, (size_t) (size - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += (int) n;
        }

        return handle >= 0;
    }

    bool KTcpTestPeer::Ksend (const juce::MemoryBlock& data)
    {
        return Ksend (data.getData(), (int) data.getSize());
    }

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
            if (::poll (&descriptor, 1, (int) (end - now)) <= 0)
                break;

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

            if (::recv (handle, bytes, sizeof (bytes), 0) <= 0)
                return true;
        }

        return false;
    }

    void KTcpTestPeer::Kclose()
    {
        if (handle >= 0)
            ::close (handle);
        handle = -1;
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
        return (int) ::if_nametoindex ("lo");
    }

    juce::MemoryBlock KpatternBytes (int count, int seed)
    {
        juce::MemoryBlock block ((size_t) juce::jmax (0, count));
        juce::Random random (seed);
        for (int i = 0; i < count; ++i)
            static_cast<juce::uint8*> (block.getData())[i] = (juce::uint8) random.nextInt (256);
        return block;
    }
}
