#include "net/KTCPPembraClientConnection.h"

#include "foundation/KLogger.h"
#include "net/KFraming.h"

#include <cstring>

namespace
{
    const char* const pembraConnectionName = "KTCPPembraClientConnection";

    // A buffer that grew goes back to its first size this many frames (or thread rounds)
    // after it last grew.
    constexpr int pembraShrinkAfter = 10;
}

KTCPPembraClientConnection::KTCPPembraClientConnection (juce::uint64 id, const juce::String& address, int port,
                                                        bool async, const void* keepAliveBytes, int keepAliveLength,
                                                        const KNetworkSettings& settings)
    : juce::Thread ("TCP_Pembra_" + juce::String (port)),
      KTCPStreamLink (pembraConnectionName, juce::String (id) + "@" + address + ":" + juce::String (port), address, port, settings),
      deviceID (id),
      asynchronous (async),
      keepAlive (keepAliveBytes, keepAliveBytes != nullptr ? (size_t) juce::jmax (0, keepAliveLength) : 0),
      receive ((size_t) juce::jmax (1, settings.streamBlockSize))
{
    Kconnect();
}

KTCPPembraClientConnection::~KTCPPembraClientConnection()
{
    stopThread (KgetSettings().cleanupStopWaitMs);
}

void KTCPPembraClientConnection::kcloseConnection()
{
    const juce::ScopedLock sl (KgetSocketLock());
    Kclose();
    buffered = 0;
}

void KTCPPembraClientConnection::KaddListener (KPembraProtocolListener* listener) { listeners.Kadd (listener); }
void KTCPPembraClientConnection::KremoveListener (KPembraProtocolListener* listener) { listeners.Kremove (listener); }

int KTCPPembraClientConnection::KsendMessageAndGetReply (const void* data, int size, juce::MemoryBlock& reply,
                                                         int& replyLength, int timeoutMs)
{
    replyLength = 0;

    if (asynchronous)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPPembraClientConnection->KsendMessageAndGetReply: Trying to send message and get reply on an async connection. This operation is NOT supported. Abort send!");
        return -1;
    }

    const juce::ScopedLock sl (KgetSocketLock());

    if (! KisActive())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPPembraClientConnection->KsendMessageAndGetReply: Connection already inactive. Waiting for cleanup");
        return -1;
    }

    if (! KsendMessage (data, size))
    {
        kcloseConnection();
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPPembraClientConnection->KsendMessageAndGetReply: Send Failure: Abort Read!");
        return -1;
    }

    const int length = kreadNextStartStopFramingMessage (reply, replyLength, timeoutMs);
    if (length > 0)
        return length;

    kcloseConnection();
    KUtility::KwriteLog (K_LOG_ERROR, "KTCPPembraClientConnection->KsendMessageAndGetReply: Timeout on Read. Abort Read!");
    return -1;
}

int KTCPPembraClientConnection::kreadNextStartStopFramingMessage (juce::MemoryBlock& reply, int& length, int timeoutMs)
{
    const juce::ScopedLock sl (KgetSocketLock());
    length = 0;

    try
    {
        return kreadFrame (reply, length, timeoutMs);
    }
    catch (const std::bad_alloc&)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPPembraClientConnection::kreadNextStartStopFramingMessage: Exception detected! Skipping message...");
        buffered = 0;
        length = 0;
        return -1;
    }
}

int KTCPPembraClientConnection::kreadFrame (juce::MemoryBlock& reply, int& length, int timeoutMs)
{
    const auto& settings = KgetSettings();
    const int pollMs = juce::jmax (1, settings.receiveWaitMs);
    const int maxFrame = settings.maxTextFrameSize;

    if (reply.getSize() > receive.getSize())
        kgrowReceive (reply.getSize());

    if (KisStopped())
    {
        buffered = 0;
        return -1;
    }

    for (int silence = 0;;)
    {
        const auto cut = KFraming::KcutTextFrame (static_cast<const juce::uint8*> (receive.getData()), buffered, maxFrame);

        if (cut.fault == KFrameCut::Fault::oversize)
            KUtility::KwriteLogText (K_LOG_ERROR, "KTCPPembraClientConnection::kreadNextStartStopFramingMessage: Message of at least \""
                                                      + juce::String (cut.expected) + "\" bytes exceeds the maximum of \""
                                                      + juce::String (maxFrame) + "\". Buffered data dropped!");

        kdropFront (cut.dropped);

        if (cut.KhasFrame())
        {
            length = cut.length;
            if ((int) reply.getSize() < length)
                reply.setSize ((size_t) length);

            reply.copyFrom (receive.getData(), 0, (size_t) length);
            kdropFront (length);

            if (buffered == 0 && receiveCountdown > 0)
                --receiveCountdown;

            if (buffered == 0 && receiveCountdown == 0 && (int) receive.getSize() > settings.streamBlockSize)
            {
                receive.setSize ((size_t) juce::jmax (1, settings.streamBlockSize));
                receiveCountdown = -1;
            }

            return length;
        }

        // A begun frame that fills the buffer gets room up to the maximum; the cut drops it
        // once it reaches that.
        if (buffered == (int) receive.getSize())
        {
            const auto doubled = (juce::int64) receive.getSize() * 2;
            kgrowReceive ((size_t) (maxFrame > 0 ? juce::jmin (doubled, (juce::int64) maxFrame) : doubled));
        }

        const int n = kreadRound (threadShouldExit(), static_cast<char*> (receive.getData()) + buffered,
                                  (int) receive.getSize() - buffered, pollMs, timeoutMs, silence);

        if (n < 0)
        {
            if (KisStopped())
                buffered = 0;
            return -1;
        }

        buffered += n;
    }
}

void KTCPPembraClientConnection::kgrowReceive (size_t size)
{
    if (size <= receive.getSize())
        return;

    receive.setSize (size);
    receiveCountdown = pembraShrinkAfter;
}

void KTCPPembraClientConnection::kdropFront (int count)
{
    count = juce::jlimit (0, buffered, count);
    auto* bytes = static_cast<char*> (receive.getData());
    std::memmove (bytes, bytes + count, (size_t) (buffered - count));
    buffered -= count;
}

void KTCPPembraClientConnection::kdeliver (juce::MemoryBlock& message, int length)
{
    const auto& address = KgetAddress();
    const int port = KgetPort();
    listeners.Kcall ([&] (KPembraProtocolListener& l) { l.KpembraMessageHandler (deviceID, address, port, message, length); });
}

void KTCPPembraClientConnection::ksendKeepAlive (juce::MemoryBlock& block)
{
    const juce::ScopedLock sl (KgetSocketLock());

    // An asynchronous connection's reply comes as a frame like any other.
    if (asynchronous)
    {
        KsendMessage (keepAlive.getData(), (int) keepAlive.getSize());
        return;
    }

    int length = 0;
    if (KsendMessageAndGetReply (keepAlive.getData(), (int) keepAlive.getSize(), block, length,
                                 KgetSettings().keepAliveReplyWaitMs) > 0)
        kdeliver (block, length);
}

void KTCPPembraClientConnection::run()
{
    const auto& settings = KgetSettings();
    const int pollMs = juce::jmax (1, settings.receiveWaitMs);
    const auto firstSize = (size_t) juce::jmax (1, settings.streamBlockSize);

    if (KisStopped())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KTCPPembraClientConnection->run: Not able to run background processing Thread on TCP port "
                                                  + juce::String (KgetPort()));
        return;
    }

    juce::MemoryBlock block (firstSize);
    int blockCountdown = -1;
    double nextKeepAlive = 0;

    while (! threadShouldExit() && ! KisStopped())
    {
        const double now = juce::Time::getMillisecondCounterHiRes();
        const auto sizeBefore = block.getSize();
        bool handedOn = false;
        bool waitedForData = false;

        // The user count keeps the tick from retiring the connection while it reads or
        // delivers; a retired connection takes no new users.
        if (asynchronous && KisActive() && kenterUse())
        {
            int length = 0;
            const int read = kreadNextStartStopFramingMessage (block, length, pollMs);
            // A read that failed at once did not wait: the round still sleeps below.
            waitedForData = read >= 0;
            if (read > 0)
            {
                kdeliver (block, length);
                handedOn = true;
            }
            else if (KisBroken())
            {
                kcloseConnection();
            }

            kleaveUse();
        }

        if (keepAlive.getSize() > 0 && now >= nextKeepAlive)
        {
            nextKeepAlive = now + settings.keepAlivePeriodMs;

            if (KisActive() && kenterUse())
            {
                ksendKeepAlive (block);
                kleaveUse();
            }
        }

        if (block.getSize() > sizeBefore)
        {
            blockCountdown = pembraShrinkAfter;
        }
        else if (blockCountdown > 0 && --blockCountdown == 0)
        {
            block.setSize (firstSize);
            blockCountdown = -1;
        }

        // A read round already waited for the socket; waiting once more would leave a frame
        // that arrives meanwhile unread for a whole round. A connection that reads nothing
        // here has only its keep-alive to send: it sleeps until that is due (a stop notifies).
        if (! handedOn && ! waitedForData && ! KisStopped())
        {
            if (asynchronous)
                wait (pollMs);
            else if (keepAlive.getSize() > 0)
                wait (juce::jmax (1, (int) (nextKeepAlive - juce::Time::getMillisecondCounterHiRes())));
            else
                wait (-1);
        }
    }
}
