/*
 * Accepts stream connections on one port and keeps a processor thread for each until it stops,
 * stays silent too long or the server ends. The accept loop makes, announces and starts
 * processors, the timer tick ages and removes them, and each connection's thread passes its
 * messages through to the listeners. They share the processor list under one lock, and whoever
 * takes a processor out of the list owns it from then on. Waiting for a processor to stop happens
 * outside that lock.
 */
#include "net/KTCPServer.h"

#include "foundation/KLogger.h"
#include "net/KNetworkTimerManager.h"
#include "net/KSocketLayer.h"
#include "net/KTCPProcessorKinds.h"

#include <fcntl.h>

#include <algorithm>

namespace
{
    constexpr int tcpListenAttempts = 3;

    void tcpLog (int level, const juce::String& text)
    {
        KUtility::KwriteLogText (level, text);
    }
}

KTCPServer::KTCPServer (int p, int type, bool& ok, const KNetworkContext& c)
    : juce::Thread ("TCP Server Thread :" + juce::String (p)),
      context (c),
      port (p),
      processorType (type),
      idleLimit (c.settings.processorIdleLimitMs)
{
    const juce::ScopedLock sl (lock);
    const auto portText = juce::String (port);

    tcpLog (K_LOG_ERROR, "KTCPServer->KTCPServer: In New KTCPServer before new Streaming Socket port : " + portText);
    auto socket = std::make_unique<juce::StreamingSocket>();
    tcpLog (K_LOG_ERROR, "KTCPServer->KTCPServer: Trying to Listen on Port : " + portText);

    ok = false;

    // Each failed attempt, the last included, closes the socket and sleeps, so a port that stays
    // refused holds the constructor for three retry waits, about 3 s at 1000 ms each. The logged
    // retry count then reads 3, 2, 1.
    for (int attempt = 0; attempt < tcpListenAttempts && ! ok; ++attempt)
    {
        // JUCE asserts on a port out of range; such a port simply fails to listen.
        if (KSocketLayer::KisValidPort (port) && socket->createListener (port, {}))
        {
            tcpLog (K_LOG_ERROR, "KTCPServer->KTCPServer: Port listen successful on Port : " + portText);
            ok = true;
        }
        else
        {
            tcpLog (K_LOG_ERROR, "KTCPServer->KTCPServer: ****** Listen failed on Port : " + portText
                                     + "  retry count : " + juce::String (tcpListenAttempts - attempt));
            socket->close();
            juce::Thread::sleep (context.settings.listenRetryWaitMs);
        }
    }

    tcpLog (K_LOG_ERROR, "KTCPServer->KTCPServer: Server setup completed on Port : " + portText
                             + (ok ? "  SUCCESSFUL" : " *** FAILED ***"));

    // The listener stays null after a failure, and that null is what run(), the send methods and
    // KstopServer test to know that the server never listened.
    if (! ok)
        return;

    // The loop waits for a connection with a time-out, so that it also ends when its thread
    // is stopped without KstopServer; a connection that vanishes before it is taken must
    // then not block the accept.
    const int handle = socket->getRawSocketHandle();
    ::fcntl (handle, F_SETFL, ::fcntl (handle, F_GETFL, 0) | O_NONBLOCK);

    // Resolved before the thread can start, because KstopServer connects to this number to wake
    // the accept loop, and processors and listeners are given it too. The thread's name keeps the
    // 0.
    if (port == 0)
        port = socket->getBoundPort();

    listener = std::move (socket);
}

KTCPServer::~KTCPServer()
{
    // The accept thread goes first, so that it cannot add another processor after the list has
    // been emptied below.
    stopThread (context.settings.connectionStopWaitMs);

    std::vector<std::unique_ptr<KTCPProcessor>> left;
    {
        const juce::ScopedLock sl (lock);
        left.swap (processors);
    }

    for (auto& processor : left)
    {
        // Once this returns, the processor makes no more calls into this server, which is its
        // owner and is about to disappear; only then is its thread waited for.
        processor->KstopProcessor();
        processor->stopThread (context.settings.connectionStopWaitMs);
    }
}

void KTCPServer::run()
{
    const auto portText = juce::String (port);

    if (listener == nullptr)
    {
        tcpLog (K_LOG_ERROR, "KTCPServer->run: Not able to run TCP Server Thread on port " + portText);
        return;
    }

    {
        // The stop flag starts out true, so by itself it cannot tell a server that has not run yet
        // from one already stopped. The second flag, set only by KstopServer, makes that
        // difference.
        const juce::ScopedLock sl (lock);

        // A server stopped before its loop began stays stopped.
        if (! stopCalled)
            stopRequested = false;
    }

    tcpLog (K_LOG_ERROR, "KTCPServer->run: starting TCP Server processing for port " + portText);

    // Registered just for the time of the accept loop, so connections are aged from here until the
    // loop ends. Without a timer manager the server still accepts, but no tick removes its
    // connections.
    if (auto* timer = context.KgetTimerManager())
        timer->KaddTimerListener (this);

    while (! threadShouldExit() && ! stopRequested)
        kacceptNext();

    if (auto* timer = context.KfindTimerManager())
        timer->KremoveTimerListener (this);

    tcpLog (K_LOG_ERROR, "KTCPServer->run: Stopped TCP Server Thread on port " + portText);
}

void KTCPServer::kacceptNext()
{
    const auto portText = juce::String (port);
    tcpLog (K_LOG_ERROR, "KTCPServer->run: waiting for new connection from port " + portText);

    int ready = 0;
    // A result of 0 means the wait ran out, so both stop conditions are looked at again at least
    // once per receive wait. Looping here rather than in run() keeps the "waiting" line from being
    // logged at every time-out.
    while (ready == 0 && ! threadShouldExit() && ! stopRequested)
        ready = KSocketLayer::KwaitForHandle (listener->getRawSocketHandle(), true, context.settings.receiveWaitMs);

    // Still 0 when a stop ended the wait, negative when the wait failed; in both cases run()
    // decides whether to come back.
    if (ready <= 0)
        return;

    // JUCE returns a new socket that the caller must delete, or null when the connection has gone
    // again, which the non-blocking handle makes possible.
    std::unique_ptr<juce::StreamingSocket> accepted (listener->waitForNextConnection());
    tcpLog (K_LOG_ERROR, "KTCPServer->run: detected new connection from port " + portText);

    if (accepted == nullptr)
        return;

    if (stopRequested)
        return; // the wake-up of KstopServer, or a connection that came with it: closed here

    // The list owns the processor by the time this returns, so another thread may already have
    // deleted it. The pointer is therefore only compared until the list, under the lock, proves to
    // hold it.
    auto* processor = KcreateProcessor (std::move (accepted));

    if (processor == nullptr)
    {
        tcpLog (K_LOG_ERROR, "KTCPServer->run: Cannot create TCP Processor on port " + portText);
        return;
    }

    // Started only while it is still held: a stop or a tick in between may have taken it.
    std::unique_ptr<KTCPProcessor> unused;
    {
        const juce::ScopedLock sl (lock);
        const bool held = std::any_of (processors.begin(), processors.end(), [&] (const auto& p) { return p.get() == processor; });

        // Starting under the lock leaves KstopServer two cases: it takes a processor already
        // started, or it has set the flag and nothing starts. A processor that joined after
        // KstopServer emptied the list is taken back here and deleted when the function ends,
        // after the lock is released.
        if (held && ! stopRequested)
            processor->startThread();
        else if (held)
            unused = ktakeProcessor (processor);
    }
}

std::unique_ptr<KTCPProcessor> KTCPServer::kmakeProcessor (std::unique_ptr<juce::StreamingSocket> socket)
{
    switch (processorType)
    {
        case kController:                  return std::make_unique<KTCPControllerProcessor> (std::move (socket), this, port, context.settings);
        case kTextProtocol:                return std::make_unique<KTCPPembraProcessor> (std::move (socket), this, port, context.settings);
        case kTextProtocol3rdPartyControl: return std::make_unique<KTCPPembra3rdPartyControlProcessor> (std::move (socket), this, port, context.settings);
        // Also serves kBinaryProtocol, which has no case of its own: types 0, 2 and 99 all end up
        // here.
        default:                           return std::make_unique<KTCPCalvoriaProcessor> (std::move (socket), this, port, context.settings);
    }
}

KTCPProcessor* KTCPServer::KcreateProcessor (std::unique_ptr<juce::StreamingSocket> socket)
{
    if (socket == nullptr)
        return nullptr;

    auto made = kmakeProcessor (std::move (socket));
    auto* processor = made.get();

    // Announced before it joins the list, where a stop or a tick could take and delete it
    // while a listener still holds it.
    listeners.Kcall ([&] (KServerListener& l) { l.KtcpConnectionCreatedHandler (processor, port); });

    // Locked only after the listeners have returned. While they are being told, the connection is
    // not in the list, so a send by ID does not find it yet.
    const juce::ScopedLock sl (lock);
    processors.push_back (std::move (made));
    return processor;
}

// Passes ownership to the caller, or returns null when the list no longer holds the processor, so
// of two threads removing the same one only the first gets it. The pointer is compared and never
// followed, so it may be stale. The lock is re-entrant, which lets kacceptNext call this while
// holding it.
std::unique_ptr<KTCPProcessor> KTCPServer::ktakeProcessor (KTCPProcessor* processor)
{
    const juce::ScopedLock sl (lock);

    for (auto i = processors.begin(); i != processors.end(); ++i)
    {
        if (i->get() == processor)
        {
            auto taken = std::move (*i);
            processors.erase (i);
            return taken;
        }
    }

    return nullptr;
}

// Expects a processor already out of the list. The listeners run while it still exists; ownership
// moves on only after the last of them has returned.
void KTCPServer::kannounceRemoval (std::unique_ptr<KTCPProcessor> processor)
{
    tcpLog (K_LOG_DEBUG, "KTCPServer->kremoveProcessor: Removing processor from TCP Server");
    listeners.Kcall ([&] (KServerListener& l) { l.KtcpConnectionRemovedHandler (processor.get(), port); });
    context.KhandOverThread (std::move (processor));
}

void KTCPServer::kremoveProcessor (KTCPProcessor* processor)
{
    if (auto taken = ktakeProcessor (processor))
        kannounceRemoval (std::move (taken));
}

void KTCPServer::KnetworkTimerCallback()
{
    const int limit = idleLimit;
    if (limit < 1)
        return;

    // Taken out under the lock, stopped and announced outside it: stopping waits for a
    // message being handled, whose listener may send through this server.
    std::vector<std::pair<std::unique_ptr<KTCPProcessor>, bool>> removed;
    {
        const juce::ScopedLock sl (lock);

        for (auto i = processors.begin(); i != processors.end();)
        {
            // Read before the idle check to remember who ended the connection: one that stopped by
            // itself needs no KstopProcessor below, an idle one does. KcheckIdle also does the
            // ageing, so it must be called just once per tick for each processor; a second call
            // would use up the limit too fast.
            const bool hasStopped = (*i)->KisStopped();

            if (hasStopped || (*i)->KcheckIdle (limit))
            {
                removed.emplace_back (std::move (*i), ! hasStopped);
                i = processors.erase (i);
            }
            else
            {
                ++i;
            }
        }
    }

    for (auto& entry : removed)
    {
        if (entry.second)
            entry.first->KstopProcessor();

        kannounceRemoval (std::move (entry.first));
    }
}

bool KTCPServer::KsendMessageToConnection (int connectionID, const void* data, int size)
{
    // Held during the send so that no other thread can take and delete the processor meanwhile. A
    // peer that does not read can thus hold up the tick, new connections and other sends for the
    // write wait.
    const juce::ScopedLock sl (lock);

    if (listener == nullptr)
        return false;

    for (auto& processor : processors)
        if (processor->KgetConnectionID() == connectionID)
            return processor->KsendMessage (data, size);

    return false;
}

bool KTCPServer::KsendMessageToAllConnections (const void* data, int size)
{
    const juce::ScopedLock sl (lock);

    if (listener == nullptr)
    {
        tcpLog (K_LOG_ERROR, "KTCPServer->KsendMessageToAllConnections: No socket to send on port " + juce::String (port));
        return false;
    }

    bool allSent = true;
    // The send stands left of the && so that an earlier failure does not skip it. With three
    // connections of which the second fails, allSent goes true, false, false, and the third still
    // gets the data.
    for (auto& processor : processors)
        allSent = processor->KsendMessage (data, size) && allSent;

    return allSent;
}

void KTCPServer::KstopServer()
{
    std::vector<std::unique_ptr<KTCPProcessor>> taken;
    {
        const juce::ScopedLock sl (lock);

        if (listener == nullptr)
        {
            tcpLog (K_LOG_ERROR, "KTCPServer->KstopServer: No socket to stop on port " + juce::String (port));
            return;
        }

        // The flags and the list change under one lock, so the accept thread cannot start a
        // processor between the two and leave it running unnoticed.
        stopCalled = true;
        stopRequested = true;
        taken.swap (processors);
    }

    // Stopped outside the lock: a connection's listener may be sending through this server.
    for (auto& processor : taken)
    {
        processor->KstopProcessor();
        processor->stopThread (context.settings.connectionStopWaitMs);
    }
    taken.clear();

    // Wakes the accept at once rather than at the end of its wait.
    juce::StreamingSocket wakeUp;
    // The stop flag is already set, so the accept loop closes this connection instead of making a
    // processor for it. If the connect fails, the loop still ends when its current wait runs out.
    // The accept thread is not waited for here, and the listening socket stays open until the
    // server is deleted.
    if (wakeUp.connect ("127.0.0.1", port, context.settings.connectWaitMs))
        wakeUp.close();
}

void KTCPServer::KaddServerListener (KServerListener* l) { listeners.Kadd (l); }
void KTCPServer::KremoveServerListener (KServerListener* l) { listeners.Kremove (l); }

void KTCPServer::KincomingTCPMessageHandler (int connectionID, juce::MemoryBlock& data, int size,
                                             juce::MemoryBlock& reply, int& replySize, juce::uint8& result)
{
    // All listeners share one reply, size and result, so a later call can overwrite what an
    // earlier one left. If A was added before B, B is called first and A has the last word. The
    // server's own lock is not taken here, so a listener may send through the server.
    listeners.Kcall ([&] (KServerListener& l) { l.KtcpMessageHandler (connectionID, data, size, reply, replySize, result); });
}

void KTCPServer::KincomingUDPMessageHandler (const juce::MemoryBlock&, int, juce::uint8&)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KTCPServer->KincomingUDPMessageHandler: Unexpected UDP message");
}

int KTCPServer::KgetProcessorCount() const
{
    // Counts connections that have stopped but have not yet been removed by a tick, and may be out
    // of date as soon as the lock is released.
    const juce::ScopedLock sl (lock);
    return (int) processors.size();
}
