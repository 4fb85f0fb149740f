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
        queuedCount = 0;
        engaged = 0;
        handOffPending = false;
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
        queuedCount = 0;
        engaged = 0;
        handOffPending = false;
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

    const auto now = std::chrono::steady_clock::now();
    {
        const juce::ScopedLock sl (lock);

        if (stopRequested)
            return false;

        if ((int) queue.size() >= juce::jmax (0, context.settings.deliveryQueueLimit))
        {
            if (! std::exchange (queueOverflow, true))
                KUtility::KwriteLogText (K_LOG_WARNING, "KUDPServer->kdispatchMessage: Delivery queue full on port "
                                                            + juce::String (KgetBoundPort()) + ". Messages dropped until it empties");
            return false;
        }

        // The message waits behind the others, and a busy processor takes it when it has
        // finished its own, without being woken for it.
        kenqueue (data, size, sender, now);

        // While no processor holds a message, none would come back to the queue: an idle one
        // (the first in the list) is woken for it once the receive thread has read what else
        // is waiting in the socket, so that a burst costs one wake-up.
        if (engaged == 0 && ! processors.empty())
        {
            handOffPending = true;
            return true;
        }

        if (! kspreadQueue (now))
            return true;

        ++starting;
    }

    return kstartProcessor();
}

bool KUDPServer::kstartProcessor()
{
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
            kgiveFirstToIdle();
            return true;
        }
    }

    std::vector<std::unique_ptr<KUDPProcessor>> unused;
    unused.push_back (std::move (processor));
    kretire (std::move (unused));
    return false;
}

void KUDPServer::kenqueue (const void* data, int size, const juce::String& sender, Clock::time_point now)
{
    Queued entry;
    if (! spareBlocks.empty())
    {
        entry.data = std::move (spareBlocks.back());
        spareBlocks.pop_back();
    }

    entry.data.ensureSize ((size_t) size);
    if (size > 0)
        entry.data.copyFrom (data, 0, (size_t) size);
    entry.size = size;
    entry.sender = sender;
    entry.since = now;

    queue.push_back (std::move (entry));
    queuedCount = (int) queue.size();
}

void KUDPServer::kdropFirst()
{
    // The buffers of a stream of queued messages are used again rather than made anew.
    if ((int) spareBlocks.size() < kSpareBlockLimit && queue.front().data.getSize() <= (size_t) kSpareBlockSize)
        spareBlocks.push_back (std::move (queue.front().data));

    queue.pop_front();
    queuedCount = (int) queue.size();

    if (queue.empty())
        queueOverflow = false;
}

bool KUDPServer::kgiveFirstToIdle()
{
    if (queue.empty())
        return false;

    const auto& first = queue.front();
    for (auto& processor : processors)
        if (processor->KprocessMessage (first.data.getData(), first.size, first.sender))
        {
            ++engaged;
            kdropFirst();
            return true;
        }

    return false;
}

bool KUDPServer::kspreadQueue (Clock::time_point now)
{
    const auto handOff = std::chrono::milliseconds (juce::jmax (0, context.settings.deliveryHandOffMs));

    // The first message goes to another processor when no processor would come back for it,
    // or when the busy ones have kept it waiting too long: a slow handler holds up what comes
    // after it only that long.
    while (! queue.empty() && (engaged == 0 || now - queue.front().since >= handOff))
        if (! kgiveFirstToIdle())
            return starting == 0 && (int) processors.size() < juce::jmax (1, context.settings.deliveryThreadLimit);

    return false;
}

int KUDPServer::kreceiveWaitMs()
{
    if (queuedCount.load() == 0)
        return -1;

    const juce::ScopedLock sl (lock);

    // With messages waiting and another processor to give them to, the receive thread wakes
    // when the first has waited too long; otherwise the busy ones will take them.
    const bool anotherCouldTake = (int) processors.size() > engaged
                                  || (starting == 0 && (int) processors.size() < juce::jmax (1, context.settings.deliveryThreadLimit));

    if (stopRequested || queue.empty() || ! anotherCouldTake)
        return -1;

    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (Clock::now() - queue.front().since).count();
    return juce::jmax (1, context.settings.deliveryHandOffMs - (int) waited);
}

void KUDPServer::kspreadWaitingMessages()
{
    if (queuedCount.load() == 0)
        return;

    {
        const juce::ScopedLock sl (lock);

        if (stopRequested || ! kspreadQueue (Clock::now()))
            return;

        ++starting;
    }

    kstartProcessor();
}

void KUDPServer::kwakeForQueued()
{
    const juce::ScopedLock sl (lock);
    handOffPending = false;

    if (stopRequested || engaged > 0 || kgiveFirstToIdle())
        return;

    // No idle processor is left (the tick retired them): the wait hands the queue on.
}

void KUDPServer::kgiveQueued (KUDPProcessor& processor)
{
    const juce::ScopedLock sl (lock);

    // A processor that has finished a message is still busy here: it either goes on with the
    // next queued one or becomes idle, both under the lock, so that the count of processors
    // that will come back for more stays exact.
    if (! stopRequested && ! queue.empty())
    {
        const auto& first = queue.front();
        processor.KtakeNextMessage (first.data.getData(), first.size, first.sender);
        kdropFirst();
        return;
    }

    processor.KbecomeIdle();

    // A stop let every processor go and counts none.
    if (! stopRequested)
        engaged = juce::jmax (0, engaged - 1);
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

    // Datagrams already waiting join the ones queued for an idle processor: it is woken for
    // them all only once the socket is empty, just before the thread sleeps. A stop or an
    // exit signal wakes the wait; a stop that came before it leaves the descriptor woken, so
    // the wait ends at once.
    const int n = KSocketLayer::KreadDatagramFrom (*socket, buffer, space, [this]
                                                   {
                                                       if (handOffPending)
                                                           kwakeForQueued();
                                                       return kreceiveWaitMs();
                                                   },
                                                   &wake, sender);

    if (n == 0)
        kspreadWaitingMessages();

    // A loop that meets a lasting socket error must not spin.
    if (n < 0)
        wait (context.settings.receiveWaitMs);

    return n;
}

int KUDPServer::kwaitForData()
{
    if (socket == nullptr)
        return -1;

    if (handOffPending)
        kwakeForQueued();

    const int ready = KSocketLayer::KwaitForReadableOrWake (socket->getRawSocketHandle(), wake, kreceiveWaitMs());

    if (ready == 0)
        kspreadWaitingMessages();

    return ready;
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
