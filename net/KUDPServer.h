#pragma once

#include "foundation/KConcurrentListenerList.h"
#include "net/KNetworkContext.h"
#include "net/KNetworkTimerListener.h"
#include "net/KServerListener.h"
#include "net/KSocketLayer.h"
#include "net/KUDPProcessor.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

/** The base of every datagram server: one socket bound to a local port (SO_REUSEADDR, all
    interfaces), one receive thread, and a few KUDPProcessor threads that deliver each
    message to the server listeners off the receive thread.

    Each family server supplies run(), the receive loop, normally through krunReceiveLoop:
    each round reads with kwaitAndRead, cuts what it read into messages (the rules of
    KFraming) and hands each to kdispatchMessage. The receive thread sleeps until a datagram
    comes or the server stops (a wake-up descriptor), or queued messages are due to be handed
    on (below): it never wakes just to look.

    Delivery threads are made as messages need them, up to the delivery thread limit, and
    kept however many devices send. Every message waits in the server's queue (up to the queue
    limit; beyond it a message is dropped, as the system drops a datagram that finds its
    buffer full). While no thread holds a message, the first idle one is woken for the queue
    once the receive thread has read what else waits in the socket; each thread that finishes
    a message takes the next one in the queue without sleeping. So neither a burst nor a
    stream of messages costs a wake-up per message. Once the first queued message has waited
    for the hand-off time, it goes to an idle thread, or to a new one below the limit (the
    receive thread wakes for that): a slow handler holds up one thread, and what comes after
    it only that long. A flood of datagrams costs queue entries, not threads.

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

    /** Ends the receive loop (at once) and retires every processor; messages still queued
        are dropped. Returns once no processor is delivering to this server's listeners: from
        then on none is called. Logs and does nothing else when the server has no socket. */
    void KstopServer();

    /** Listener and filter lists may change on any thread while the server delivers; once a
        removal has returned, the listener is not called again (see KConcurrentListenerList).
        Null and duplicates are ignored. */
    void KaddServerListener (KServerListener* listener);
    void KremoveServerListener (KServerListener* listener);
    void KaddMessageFilterListener (KMessageFilterListener* filter);
    void KremoveMessageFilterListener (KMessageFilterListener* filter);

    /** Switches filtering on. The argument is not looked at: once on, filtering stays on. */
    void KenableMessageFilter (bool enable);

    /** Puts one message (with the dotted address it came from) in the queue for the
        processors (see the class notes), starting a processor for it while the server holds
        fewer than the delivery thread limit and none would take it. An idle processor is woken
        for it by the receive loop's next wait (kwaitAndRead, kwaitForData). False once the server has been asked to stop, when the queue is full (the
        message is dropped; the first drop of a run of them is logged) or when no delivery
        thread could be started. Called by the receive loop. */
    bool kdispatchMessage (const void* data, int size, const juce::String& sender = {});

    /** Calls every listener's KudpMessageFromHandler without a sender. */
    void KincomingUDPMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result) override;

    /** Calls every listener's KudpMessageFromHandler, the last added first. */
    void KincomingUDPMessageFromHandler (const juce::MemoryBlock& data, int size, const juce::String& sender,
                                         juce::uint8& result) override;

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

    /** Messages waiting in the queue for a processor. */
    int KgetQueuedMessageCount() const;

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

    /** Reads the next datagram, up to space bytes, sleeping until one comes or the server is
        stopped or its thread told to exit: the bytes read (with the sender's dotted address
        when sender is given), 0 when woken without one, -1 on a socket error (after a
        receive wait, 20 ms, so that a loop meeting a lasting error does not spin). While
        messages wait in the queue for longer than the hand-off time and another processor
        could take them, the wait ends then and hands them on (0 comes back). A datagram
        longer than space is cut by the system; the next read starts at the next datagram.
        Only the receive thread reads. */
    int kwaitAndRead (void* buffer, int space, juce::String* sender = nullptr);

    /** The two halves of kwaitAndRead, for a loop that tells their failures apart: sleeps
        until a datagram is there (1), the server is stopped or told to exit or queued
        messages were handed on (0, as in kwaitAndRead), or the socket fails (-1); and reads
        one that is there without waiting. */
    int kwaitForData();
    int kreadWaitingData (void* buffer, int space, juce::String* sender = nullptr);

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
    KConcurrentListenerList<KMessageFilterListener> filters;

    // Woken by a stop and by the receive thread's exit signal, so that the receive wait ends.
    KSocketLayer::KWakeUpDescriptor wake;
    struct WakeOnExit : juce::Thread::Listener
    {
        explicit WakeOnExit (KSocketLayer::KWakeUpDescriptor& w) : descriptor (w) {}
        void exitSignalSent() override { descriptor.Kwake(); }
        KSocketLayer::KWakeUpDescriptor& descriptor;
    };
    WakeOnExit wakeOnExit { wake };

    using Clock = std::chrono::steady_clock;

    /** A message waiting for a delivery thread; its buffer may be larger than the message. */
    struct Queued
    {
        juce::MemoryBlock data;
        int size = 0;
        juce::String sender;
        Clock::time_point since;
    };

    // Buffers of delivered queue entries kept for the next ones: at most this many, of at
    // most this size.
    static constexpr int kSpareBlockLimit = 64;
    static constexpr int kSpareBlockSize = 4096;

    // Guards the processor list, the queue and the stop flags.
    mutable juce::CriticalSection lock;
    std::vector<std::unique_ptr<KUDPProcessor>> processors;
    std::deque<Queued> queue;
    std::vector<juce::MemoryBlock> spareBlocks;
    std::atomic<int> queuedCount { 0 }; // the queue's length, read by the receive wait without the lock
    int engaged = 0;             // processors holding a message: each comes back to the queue when done
    std::atomic<bool> handOffPending { false }; // an idle processor is to be woken for the queue before the next receive wait
    int starting = 0;            // processors being started outside the lock
    bool queueOverflow = false;  // a drop was logged and the queue has not emptied since

    KConcurrentListenerList<KServerListener> listeners;

    void kretire (std::vector<std::unique_ptr<KUDPProcessor>> retired);

    /** Starts a processor (starting counted it already) and gives it the first queued
        message; false, retiring it, when it did not start or the server stopped. */
    bool kstartProcessor();

    /** Under the lock: the message to the back of the queue, in a spare buffer when one is
        kept; and the first one out of it. */
    void kenqueue (const void* data, int size, const juce::String& sender, Clock::time_point now);
    void kdropFirst();

    /** Under the lock: the first queued message to the first idle processor, if there is one. */
    bool kgiveFirstToIdle();

    /** Under the lock: the first queued messages to idle processors while no processor is busy
        or the first has waited the hand-off time; true when one of them needs a new processor
        (below the limit, none being started). */
    bool kspreadQueue (Clock::time_point now);

    /** How long the receive thread may sleep before queued messages are due to be handed on:
        -1 (until a datagram or a stop) when none waits or no other processor could take one. */
    int kreceiveWaitMs();

    /** Before a receive wait: the first queued message to the first idle processor, when
        none holds one. */
    void kwakeForQueued();

    /** After a receive wait: queued messages that are due go to other processors. */
    void kspreadWaitingMessages();

    /** From a processor that has finished a message (its own thread): the next queued one, or
        idle. */
    void kgiveQueued (KUDPProcessor& processor);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPServer)
};
