#pragma once

#include "net/KNetworkSettings.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

namespace KTest
{
    /** Transport settings with every wait short enough for a test: ticks and watchdog wakes
        of 20 ms, a watchdog limit of 200 ms, write and connect waits of 500 ms, stop and
        listen retries of 10 ms, thread stops of at most 5 s.
        Idle limits shrink with the tick, so that retiring and closing take as many ticks as
        in the console (the eleventh and the third); sizes keep their defaults. */
    KNetworkSettings KshortNetworkSettings();

    /** Runs the message loop until the condition holds or the time is up; answers whether it
        holds. Only on the message thread. */
    bool KpumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Waits, without running the message loop, until the condition holds or the time is up;
        answers whether it holds. */
    bool KwaitUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** A datagram peer on loopback, made of plain POSIX calls so that it shares no code with
        the transport under test. Bound on all interfaces (it receives for every 127.x.y.z and
        loopback broadcasts), with broadcast permission, and told the destination address and
        arriving interface of every datagram. */
    class KUdpTestPeer
    {
    public:
        /** Binds to the port (0: any free port); without reuse, no other socket can bind the
            port while this peer lives. */
        explicit KUdpTestPeer (bool reuseAddress = true, int port = 0);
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

    private:
        int handle = -1;
        int port = 0;
        JUCE_DECLARE_NON_COPYABLE (KUdpTestPeer)
    };

    /** A stream client on loopback, made of plain POSIX calls so that it shares no code with
        the transport under test. Connects at construction. */
    class KTcpTestPeer
    {
    public:
        explicit KTcpTestPeer (int port);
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

    /** count bytes of a fixed pseudo-random pattern that depends on seed. */
    juce::MemoryBlock KpatternBytes (int count, int seed);
}
