#include "net/KUDPServer.h"

#include "foundation/KLogger.h"
#include "net/KNetworkTimerManager.h"
#include "net/KSocketLayer.h"

#include <algorithm>
#include <utility>

KUDPServer::KUDPServer (int p, bool& ok, const KNetworkContext& c, bool allowBroadcast)
    : juce::Thread ("UDP Server Thread :" + juce::String (p)),
      context (c),
      port (p)
{
    addListener (&wakeOnExit);

    const juce::ScopedLock sl (lock);

    socket = std::make_unique<juce::DatagramSocket> (allowBroadcast);
    ok = KSocketLayer::KbindReusable (*socket, port, {});

    // Too small a buffer drops datagrams that arrive together; the server works on with
    // the system's own size when a larger one is refused.
    if (ok && ! KSocketLayer::KsetReceiveBufferSize (*socket, context.settings.serverReceiveBufferSize))
        KUtility::KwriteLogText (K_LOG_WARNING, "KUDPServer->KUDPServer: Receive buffer size not set on port " + juce::String (port));

    if (! ok)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KUDPServer->KUDPServer: Cannot create datagram and bind to port "
                                                  + juce::String (port) + ". Abort!");
        socket.reset();
    }
}

KUDPServer::~KUDPServer()
{
    removeListener (&wakeOnExit);

    std::vector<std::unique_ptr<KUDPProcessor>> left;
    {
        const juce::ScopedLock sl (lock);
        left.swap (processors);
        queue.clear();
    }
    kretire (std::move (left));
}

bool KUDPServer::KsendMessage (const juce::String& address, int remotePort, const void* data, int size)
{
    return ksendMessageAs ("KUDPServer->KsendMessage", "", address, remotePort, data, size);
}

bool KUDPServer::ksendMessageAs (const char* who, const char* failSuffix, const juce::String& address, int remotePort,
                                 const void* data, int size)
{
    if (! KSocketLayer::KcheckDatagramSize (who, size, context.settings.maxDatagramSize))
        return false;

    int lastResult = 0;
    const bool sent = KSocketLayer::KwriteWhole (socket.get(), context.settings.writeWaitMs, data, size,
                                                 [&] (const char* bytes, int count)
                                                 { return KSocketLayer::KwriteDatagram (*socket, address, remotePort, bytes, count); },
                                                 lastResult);
    if (sent)
        return true;

    const auto destination = address + ":" + juce::String (remotePort);
    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (who) + ": Error writing UDP message to " + destination
                                              + " : error=" + juce::String (lastResult));
    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (who) + ": Error sending to UDP port " + destination + failSuffix);
    return false;
}

void KUDPServer::KstopServer()
{
    std::vector<std::unique_ptr<KUDPProcessor>> taken;
    {
        const juce::ScopedLock sl (lock);

        if (socket == nullptr)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KUDPServer->KstopServer: No socket to stop on port " + juce::String (port));
            return;
        }

        stopCalled = true;
        stopRequested = true;
        taken.swap (processors);
        queue.clear();
    }

    wake.Kwake();
    kretire (std::move (taken));
}

void KUDPServer::kretire (std::vector<std::unique_ptr<KUDPProcessor>> retired)
{
    for (auto& processor : retired)
    {
        processor->KstopProcessor();
        context.KhandOverThread (std::move (processor));
    }
}

void KUDPServer::KaddServerListener (KServerListener* listener) { listeners.Kadd (listener); }
void KUDPServer::KremoveServerListener (KServerListener* listener) { listeners.Kremove (listener); }
void KUDPServer::KaddMessageFilterListener (KMessageFilterListener* filter) { filters.Kadd (filter); }
void KUDPServer::KremoveMessageFilterListener (KMessageFilterListener* filter) { filters.Kremove (filter); }
void KUDPServer::KenableMessageFilter (bool) { messageFilterEnabled = true; }

bool KUDPServer::kdispatchMessage (const void* data, int size, const juce::String& sender)
{
    if (size < 0 || (data == nullptr && size > 0))
        return false;

    {
        const juce::ScopedLock sl (lock);

        if (stopRequested)
            return false;

        // While messages wait, a new one goes behind them.
        if (queue.empty())
            for (auto& processor : processors)
                if (processor->KprocessMessage (data, size, sender))
                    return true;

        if ((int) queue.size() >= juce::jmax (0, context.settings.deliveryQueueLimit))
        {
            if (! std::exchange (queueOverflow, true))
                KUtility::KwriteLogText (K_LOG_WARNING, "KUDPServer->kdispatchMessage: Delivery queue full on port "
                                                            + juce::String (KgetBoundPort()) + ". Messages dropped until it empties");
            return false;
        }

        queue.push_back ({ juce::MemoryBlock (data, (size_t) size), sender });
        kserveQueue();

        if (queue.empty() || (int) processors.size() + starting >= juce::jmax (1, context.settings.deliveryThreadLimit))
            return true;

        ++starting;
    }

    // A new processor is started outside the lock and enters the list only then, so that a
    // stop that comes in between either finds it there or retires it here: no message
    // reaches a listener after KstopServer has returned.
    auto processor = std::make_unique<KUDPProcessor> (this, context.settings, [this] (KUDPProcessor& p) { kgiveQueued (p); });
    const bool started = processor->startThread();

    {
        const juce::ScopedLock sl (lock);
        --starting;

        if (started && ! stopRequested)
        {
            processors.push_back (std::move (processor));
            kserveQueue();
            return true;
        }
    }

    std::vector<std::unique_ptr<KUDPProcessor>> unused;
    unused.push_back (std::move (processor));
    kretire (std::move (unused));
    return false;
}

void KUDPServer::kserveQueue()
{
    for (auto& processor : processors)
    {
        if (queue.empty())
            break;

        auto& next = queue.front();
        if (processor->KprocessMessage (next.data.getData(), (int) next.data.getSize(), next.sender))
            queue.pop_front();
    }

    if (queue.empty())
        queueOverflow = false;
}

void KUDPServer::kgiveQueued (KUDPProcessor& processor)
{
    const juce::ScopedLock sl (lock);

    if (stopRequested || queue.empty())
        return;

    auto& next = queue.front();
    if (processor.KprocessMessage (next.data.getData(), (int) next.data.getSize(), next.sender))
        queue.pop_front();

    if (queue.empty())
        queueOverflow = false;
}

void KUDPServer::KincomingUDPMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8& result)
{
    KincomingUDPMessageFromHandler (data, size, {}, result);
}

void KUDPServer::KincomingUDPMessageFromHandler (const juce::MemoryBlock& data, int size, const juce::String& sender,
                                                 juce::uint8& result)
{
    listeners.Kcall ([&] (KServerListener& l) { l.KudpMessageFromHandler (data, size, sender, result); });
}

void KUDPServer::KincomingTCPMessageHandler (int, juce::MemoryBlock&, int, juce::MemoryBlock&, int&, juce::uint8&)
{
    KUtility::KwriteLog (K_LOG_ERROR, "KUDPServer->KincomingTCPMessageHandler: Unexpected TCP message");
}

void KUDPServer::KnetworkTimerCallback()
{
    std::vector<std::unique_ptr<KUDPProcessor>> retired;
    {
        const juce::ScopedLock sl (lock);

        for (auto i = processors.begin(); i != processors.end();)
        {
            if ((*i)->KcheckIdle())
            {
                retired.push_back (std::move (*i));
                i = processors.erase (i);
            }
            else
            {
                ++i;
            }
        }
    }

    kretire (std::move (retired));
}

int KUDPServer::KgetBoundPort() const
{
    return socket != nullptr ? socket->getBoundPort() : -1;
}

int KUDPServer::KgetProcessorCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) processors.size();
}

int KUDPServer::KgetBusyProcessorCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) std::count_if (processors.begin(), processors.end(), [] (const auto& p) { return p->KisBusy(); });
}

int KUDPServer::KgetQueuedMessageCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) queue.size();
}

bool KUDPServer::kbeginReceiveLoop (bool registerForTick)
{
    if (socket == nullptr)
        return false;

    {
        const juce::ScopedLock sl (lock);

        // A server stopped before its loop began stays stopped.
        if (! stopCalled)
            stopRequested = false;
    }

    if (registerForTick)
        if (auto* timer = context.KgetTimerManager())
            timer->KaddTimerListener (this);

    return true;
}

void KUDPServer::kendReceiveLoop()
{
    if (auto* timer = context.KfindTimerManager())
        timer->KremoveTimerListener (this);
}

void KUDPServer::krunReceiveLoop (const char* who, bool registerForTick, const std::function<void()>& round)
{
    if (! kbeginReceiveLoop (registerForTick))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (who) + "->run: Not able to run UDP Server Thread on port "
                                                  + juce::String (port));
        return;
    }

    while (! threadShouldExit() && ! KisStopRequested())
        round();

    kendReceiveLoop();
}

int KUDPServer::kwaitAndRead (void* buffer, int space, juce::String* sender)
{
    if (socket == nullptr || buffer == nullptr || space <= 0)
        return -1;

    // A stop or an exit signal wakes the wait; a stop that came before it leaves the
    // descriptor woken, so the wait ends at once.
    const int n = KSocketLayer::KreadDatagramFrom (*socket, buffer, space, -1, &wake, sender);

    // A loop that meets a lasting socket error must not spin.
    if (n < 0)
        wait (context.settings.receiveWaitMs);

    return n;
}

int KUDPServer::kwaitForData()
{
    return socket != nullptr ? KSocketLayer::KwaitForReadableOrWake (socket->getRawSocketHandle(), wake, -1) : -1;
}

int KUDPServer::kreadWaitingData (void* buffer, int space, juce::String* sender)
{
    if (socket == nullptr || buffer == nullptr || space <= 0)
        return -1;

    return KSocketLayer::KreadDatagramFrom (*socket, buffer, space, 0, nullptr, sender);
}

bool KUDPServer::kisRejectedByFilter (int kind, const juce::uint8* data, int size)
{
    if (! messageFilterEnabled)
        return false;

    bool reject = false;
    filters.Kcall ([&] (KMessageFilterListener& f) { f.KfilterMessage (kind, data, size, &reject); });
    return reject;
}
