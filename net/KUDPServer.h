#pragma once

#include "foundation/KListenerList.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "net/KServerListener.h"
#include "net/KUDPProcessor.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

/** The base of every datagram server: one socket bound to a local port (SO_REUSEADDR, all
    interfaces), one receive thread, and a pool of KUDPProcessor threads that deliver each
    message to the server listeners off the receive thread.

    Each family server supplies run(), the receive loop, normally through krunReceiveLoop:
    each round reads with kwaitAndRead, cuts what it read into messages (the rules of
    KFraming) and hands each to kdispatchMessage.

    The owner makes the server, adds its listeners (and filters), starts the thread when `ok`
    came back true; at the end it calls KstopServer, stops the thread and deletes the server.
    Processors idle for longer than the idle limit are retired on the tick and handed to the
    clean-up manager, as are all of them when the server stops. */
class KUDPServer : public juce::Thread,
                   public KServerProcessListener,
                   public KNetworkTimerListener
{
public:
    /** Binds to the port (0 lets the system choose; see KgetBoundPort) and sets ok. Does not
        start the thread. allowBroadcast lets KsendMessage reach broadcast addresses, for a
        service that sends from its server's own port. */
    KUDPServer (int port, bool& ok, const KNetworkContext& context = {}, bool allowBroadcast = false);

    /** Hands over any processor still held. The owner stops the thread first. */
    ~KUDPServer() override;

    /** Sends one datagram of at most the size limit (2048 bytes) from the bound socket to
        address:port, waiting at most the write wait (3000 ms) for the socket. False, with a
        log line, when the size is above the limit, the server has no socket, the wait times
        out or the write fails. Any thread. */
    bool KsendMessage (const juce::String& address, int port, const void* data, int size);

    /** Ends the receive loop (within one receive wait) and retires every processor. Returns
        once no processor is delivering to this server's listeners: from then on none is
        called. Logs and does nothing else when the server has no socket. */
    void KstopServer();

    /** Listener and filter lists take no lock: change them before the thread starts or after
        the server stopped. Null and duplicates are ignored. */
    void KaddServerListener (KServerListener* listener);
    void KremoveServerListener (KServerListener* listener);
    void KaddMessageFilterListener (KMessageFilterListener* filter);
    void KremoveMessageFilterListener (KMessageFilterListener* filter);

    /** Switches filtering on. The argument is not looked at: once on, filtering stays on. */
    void KenableMessageFilter (bool enable);

    /** Hands one message to an idle processor, or to a new one. False once the server has
        been asked to stop, or when no thread could be started. Called by the receive loop. */
    bool kdispatchMessage (const void* data, int size);

    /** Calls every listener's KudpMessageHandler, the last added first. */
    void KincomingUDPMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    /** A datagram server has no stream connections: logs and drops the message. */
    void KincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                     juce::MemoryBlock& reply, int& replySize, juce::uint8& result) override;

    /** Ages the processors and retires those idle for too long. */
    void KnetworkTimerCallback() override;

    /** The port given to the constructor. */
    int KgetPort() const noexcept { return port; }

    /** The port the socket is bound to; -1 without a socket. */
    int KgetBoundPort() const;

    /** Processors currently held (busy and idle), and those of them holding a message. */
    int KgetProcessorCount() const;
    int KgetBusyProcessorCount() const;

protected:
    const KNetworkContext& KgetContext() const noexcept { return context; }

    /** Null when the bind failed. */
    juce::DatagramSocket* KgetSocket() const noexcept { return socket.get(); }

    bool KisStopRequested() const noexcept { return stopRequested; }

    /** Start of a receive loop: false when there is no socket (the loop then logs its line
        and ends); otherwise clears the stop request and, unless told not to (a server without
        processors), registers for the tick. */
    bool kbeginReceiveLoop (bool registerForTick = true);

    /** End of a receive loop: unregisters from the tick. */
    void kendReceiveLoop();

    /** The frame of every family's receive loop: without a socket writes "<who>->run: Not
        able to run UDP Server Thread on port <port>" and returns; otherwise begins the loop,
        runs round until the thread is asked to exit or the server to stop, and ends it. */
    void krunReceiveLoop (const char* who, bool registerForTick, const std::function<void()>& round);

    /** Reads the next datagram, up to space bytes, waiting at most the receive wait (20 ms)
        when none is queued: the bytes read, 0 when nothing came, -1 on a socket error (after
        a further receive wait, so that a loop meeting a lasting error does not spin). A
        datagram longer than space is cut by the system; the next read starts at the next
        datagram. Only the receive thread reads. */
    int kwaitAndRead (void* buffer, int space);

    /** The two halves of kwaitAndRead, for a loop that tells their failures apart: waits at
        most the receive wait for a datagram (1 when one is there, 0 when none came, -1 on a
        socket error), and reads one that is there without waiting. */
    int kwaitForData();
    int kreadWaitingData (void* buffer, int space);

    /** KsendMessage with the log texts of the class that sends: who begins every line, and
        failSuffix ends the line that names the failed destination. */
    bool ksendMessageAs (const char* who, const char* failSuffix, const juce::String& address, int port,
                         const void* data, int size);

    /** True when filtering is on and a filter, asked last added first, rejects the message. */
    bool kisRejectedByFilter (int kind, const juce::uint8* data, int size);

private:
    const KNetworkContext context;
    const int port;
    std::unique_ptr<juce::DatagramSocket> socket;
    std::atomic<bool> stopRequested { true };
    bool stopCalled = false; // guarded by lock
    std::atomic<bool> messageFilterEnabled { false };
    KListenerList<KMessageFilterListener> filters;

    // Guards the processor list and the stop flags.
    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<KUDPProcessor>> processors;

    KListenerList<KServerListener> listeners;

    void kretire (std::vector<std::unique_ptr<KUDPProcessor>> retired);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPServer)
};
