#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The few socket calls of the transport that JUCE's datagram socket does not make the way
    the transport needs them on Linux. Each checks its arguments first, so that no framework
    assertion fires on a value that came from a device or a file. Any thread. */
namespace KSocketLayer
{
    /** What a thread that blocks on a socket also watches, so that another thread can end
        its wait at once: the stop of a reader that sleeps until data comes, instead of
        waking in rounds to look for a stop request. Once woken it stays woken until
        cleared. An eventfd; any thread. */
    class KWakeUpDescriptor
    {
    public:
        KWakeUpDescriptor();
        ~KWakeUpDescriptor();

        /** Ends every wait on it, now and until Kclear. */
        void Kwake() noexcept;

        /** Makes it quiet again. */
        void Kclear() noexcept;

        /** -1 when the system refused one; a wait then sees no wake-up. */
        int KgetHandle() const noexcept { return handle; }

    private:
        int handle = -1;

        JUCE_DECLARE_NON_COPYABLE (KWakeUpDescriptor)
    };

    /** True when size is at most limit; otherwise writes the line "<who>: Message size "<size>"
        exceed system maximum of "<limit>"" at level 1. */
    bool KcheckDatagramSize (const char* who, int size, int limit);

    /** What a write answers when the socket's buffer is full. */
    inline constexpr int kWouldBlock = -2;

    /** The write loop of every datagram send: while bytes remain, hands the rest to write
        (which answers the bytes sent, kWouldBlock, or -1); a socket that is not writable is
        waited for up to writeWaitMs. False on a missing socket, a time-out (lastResult 0) or
        a failed write (lastResult -1); nothing is retried. Size 0 sends nothing and
        succeeds. */
    bool KwriteWhole (juce::DatagramSocket* socket, int writeWaitMs, const void* data, int size,
                      const std::function<int (const char* bytes, int count)>& write, int& lastResult);

    /** True for 0 to 65535. */
    bool KisValidPort (int port) noexcept;

    /** Sets SO_REUSEADDR on the socket and binds it to the local port, on the given local
        address or, when that is empty, on all interfaces; port 0 is bound first, so that the
        system chooses a port no other socket holds. False when the handle is invalid, the port
        is out of range, or either call fails. */
    bool KbindReusable (juce::DatagramSocket& socket, int localPort, const juce::String& localAddress);

    /** Asks for a receive buffer of that many bytes (the system may give less); false when
        the socket refuses. */
    bool KsetReceiveBufferSize (juce::DatagramSocket& socket, int bytes);

    /** Waits up to timeoutMs for a raw socket handle to become readable (a listening socket:
        to hold a connection) or writable: 1 when it is, 0 on a time-out, -1 on an error or an
        invalid handle. A closed connection counts as readable: the read then tells. */
    int KwaitForHandle (int handle, bool forReading, int timeoutMs);

    /** Waits up to timeoutMs (-1: without limit) for the handle to become readable or the
        wake-up descriptor to be woken: 1 when the handle is readable (a closed connection
        counts as readable), 0 on a time-out or a wake-up, -1 on an error or an invalid
        handle. */
    int KwaitForReadableOrWake (int handle, const KWakeUpDescriptor& wake, int timeoutMs);

    /** Waits up to timeoutMs for the socket to become writable: 1 when it is, 0 on a time-out,
        -1 on an error or a closed socket. Polls the raw handle, so it never contends with a
        thread that is waiting to read from the same socket. */
    int KwaitUntilWritable (const juce::DatagramSocket& socket, int timeoutMs);

    /** Reads the next datagram, up to space bytes, waiting at most waitMs for one to come:
        the bytes read, 0 when none came, -1 on an error. A datagram longer than space is cut
        by the system; the next read starts at the next datagram. One reader per socket:
        it does not serialise with other readers as JUCE's reads do. */
    int KreadDatagram (juce::DatagramSocket& socket, void* buffer, int space, int waitMs);

    /** KreadDatagram that also tells where the datagram came from (the sender's dotted
        address into sender, when given; empty when nothing came) and, given a wake-up
        descriptor, waits (waitMs -1: until a datagram or a wake-up comes) until that is
        woken as well: 0 then. */
    int KreadDatagramFrom (juce::DatagramSocket& socket, void* buffer, int space, int waitMs,
                           const KWakeUpDescriptor* wake, juce::String* sender);

    /** KreadDatagramFrom for a reader with work to do only once nothing is left to read:
        when no datagram is there yet, beforeWait is called just before the wait and gives
        the time to wait (ms; -1 without limit). */
    int KreadDatagramFrom (juce::DatagramSocket& socket, void* buffer, int space, const std::function<int()>& beforeWait,
                           const KWakeUpDescriptor* wake, juce::String* sender);

    /** Sends one datagram to address:port (a dotted address or a host name) without blocking:
        the bytes sent, kWouldBlock, or -1 (a port out of range or an unknown host included). */
    int KwriteDatagram (juce::DatagramSocket& socket, const juce::String& address, int port,
                        const void* data, int size);

    /** Reads what a connected stream socket holds, up to space bytes, waiting at most waitMs
        when nothing is there: the bytes read, 0 when nothing came, -1 when the peer has
        closed the connection or on an error. JUCE's own read cannot tell a closed connection
        from a quiet one. Only one thread reads a socket. */
    int KreadStream (const juce::StreamingSocket& socket, void* buffer, int space, int waitMs);

    /** The same, ending its wait (answering 0) when the wake-up descriptor is woken. */
    int KreadStream (const juce::StreamingSocket& socket, void* buffer, int space, int waitMs, const KWakeUpDescriptor* wake);

    /** Writes all the bytes to a connected stream socket, waiting at most writeWaitMs for it
        to become writable before each write. False on a time-out, a closed connection or an
        error; a peer that has gone raises no signal. Size 0 succeeds at once. */
    bool KwriteStream (const juce::StreamingSocket& socket, int writeWaitMs, const void* data, int size);

    /** The same, telling the result of the last write call in lastResult: the bytes it
        wrote, -1 when it failed (the connection is then broken), and 0 when a wait ran out
        before any write was made. */
    bool KwriteStream (const juce::StreamingSocket& socket, int writeWaitMs, const void* data, int size, int& lastResult);

    /** The index of the interface that owns the IPv4 address (dotted text); 0 when no
        interface does. */
    int KgetInterfaceIndex (const juce::String& interfaceAddress);

    /** Sends one datagram to address:port out of the interface with the given index, from the
        interface's address. Binding a socket to an interface's address chooses the source
        address, not the interface: a datagram leaves by whatever the routing table says for
        its destination. Naming the interface in the send (IP_PKTINFO) chooses it, for
        255.255.255.255 as for any other destination, and needs no privileges. Answers as
        KwriteDatagram. */
    int KwriteDatagramThroughInterface (juce::DatagramSocket& socket, int interfaceIndex,
                                        const juce::String& interfaceAddress, const juce::String& address,
                                        int port, const void* data, int size);
}
