/*
 * Reads bytes from a device's socket into a receive buffer, cuts whole text frames from its front
 * and gives them to the caller of a request or to the listeners. Both ways go through kreadFrame
 * under the socket lock, so bytes left by one read are the start of the next. The poller asks for
 * the socket handle and the due time, then has a worker call kserve, which reads, sends the
 * keep-alive and lets a grown block shrink.
 */
#include "net/KTCPPembraClientConnection.h"

#include "foundation/KLogger.h"
#include "net/KFraming.h"

#include <cstring>

namespace
{
    const char* const pembraConnectionName = "KTCPPembraClientConnection";

    // A buffer that grew goes back to its first size this many frames (or servings) after
    // it last grew.
    constexpr int pembraShrinkAfter = 10;

    // A keep-alive that finds a request's exchange on the socket goes this much later.
    constexpr double pembraKeepAliveDeferMs = 100.0;
}

// Both blocks get at least one byte even for a block size of 0, because kreadFrame grows its
// buffer by doubling and would never get away from 0.
KTCPPembraClientConnection::KTCPPembraClientConnection (juce::uint64 id, const juce::String& address, int port,
                                                        bool async, const void* keepAliveBytes, int keepAliveLength,
                                                        const KNetworkSettings& settings)
    : KTCPStreamLink (pembraConnectionName, juce::String (id) + "@" + address + ":" + juce::String (port), address, port, settings),
      deviceID (id),
      asynchronous (async),
      keepAlive (keepAliveBytes, keepAliveBytes != nullptr ? (size_t) juce::jmax (0, keepAliveLength) : 0),
      receive ((size_t) juce::jmax (1, settings.streamBlockSize)),
      message ((size_t) juce::jmax (1, settings.streamBlockSize))
{
    Kconnect();
}

KTCPPembraClientConnection::~KTCPPembraClientConnection() = default;

void KTCPPembraClientConnection::kcloseConnection()
{
    const juce::ScopedLock sl (KgetSocketLock());
    Kclose();
    // Half a frame from the closed stream must not be joined to later bytes.
    buffered = 0;
}

void KTCPPembraClientConnection::KaddListener (KPembraProtocolListener* listener) { listeners.Kadd (listener); }
void KTCPPembraClientConnection::KremoveListener (KPembraProtocolListener* listener) { listeners.Kremove (listener); }

int KTCPPembraClientConnection::KsendMessageAndGetReply (const void* data, int size, juce::MemoryBlock& reply,
                                                         int& replyLength, int timeoutMs)
{
    replyLength = 0;

    // Here the workers read the socket and hand every frame to the listeners, so a reply could be
    // taken before the caller saw it.
    if (asynchronous)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPPembraClientConnection->KsendMessageAndGetReply: Trying to send message and get reply on an async connection. This operation is NOT supported. Abort send!");
        return -1;
    }

    const juce::ScopedLock sl (KgetSocketLock());

    // Checked under the lock, since the exchange waited for may have failed and closed the
    // connection.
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

    // Nothing in this exchange ties a reply to its request, so a late one left on an open socket
    // would be taken as the answer to the next request.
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
        // With the bytes kept, the next call would meet the same frame and need the same memory
        // again.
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

    int reads = 0;
    for (int silence = 0;;)
    {
        // The buffer is cut before the socket is read: one read may have brought several frames,
        // and the later ones are then answered without waiting.
        const auto cut = KFraming::KcutTextFrame (static_cast<const juce::uint8*> (receive.getData()), buffered, maxFrame);

        if (cut.fault == KFrameCut::Fault::oversize)
            KUtility::KwriteLogText (K_LOG_ERROR, "KTCPPembraClientConnection::kreadNextStartStopFramingMessage: Message of at least \""
                                                      + juce::String (cut.expected) + "\" bytes exceeds the maximum of \""
                                                      + juce::String (maxFrame) + "\". Buffered data dropped!");

        // Moves the frame's first byte to index 0, where the copy below expects it.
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

            // Shrinks only an empty buffer, as a smaller size would cut off bytes. After a growth
            // the count starts at 10, and the tenth frame that leaves the buffer empty brings it
            // back to its first size.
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
            // From 1024 bytes with a maximum of 5000 the sizes run 2048, 4096, 5000. A maximum of
            // 0 or less sets no limit, and the 64-bit product cannot overflow an int.
            const auto doubled = (juce::int64) receive.getSize() * 2;
            kgrowReceive ((size_t) (maxFrame > 0 ? juce::jmin (doubled, (juce::int64) maxFrame) : doubled));
        }

        auto* space = static_cast<char*> (receive.getData()) + buffered;
        const int room = (int) receive.getSize() - buffered;

        // Without a time-out only what is there is read, once.
        int n = 0;
        // The first pass reads without waiting. If that completes no frame, the second pass gives
        // -1 and the bytes stay buffered for the next call.
        if (timeoutMs <= 0)
            n = reads++ > 0 || stopRequested || KisStopped() ? -1 : Kread (space, room, 0);
        else
            n = kreadRound (stopRequested, space, room, pollMs, timeoutMs, silence);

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
    // With 10 bytes buffered and a count of 4, the last 6 move to the front. The ranges can
    // overlap, hence memmove.
    count = juce::jlimit (0, buffered, count);
    auto* bytes = static_cast<char*> (receive.getData());
    std::memmove (bytes, bytes + count, (size_t) (buffered - count));
    buffered -= count;
}

void KTCPPembraClientConnection::kdeliver (juce::MemoryBlock& block, int length)
{
    const auto& address = KgetAddress();
    const int port = KgetPort();
    listeners.Kcall ([&] (KPembraProtocolListener& l) { l.KpembraMessageHandler (deviceID, address, port, block, length); });
}

int KTCPPembraClientConnection::kgetWatchedHandle()
{
    // Without a handle the poller does not react to incoming bytes, so on a synchronous connection
    // the reply is left to the request waiting for it.
    return asynchronous && KisActive() && ! stopRequested ? KgetSocketHandle() : -1;
}

double KTCPPembraClientConnection::kgetDueTime()
{
    return keepAlive.getSize() > 0 && KisActive() && ! stopRequested ? nextKeepAlive.load() : -1.0;
}

void KTCPPembraClientConnection::kreadAvailableFrames()
{
    // Every whole frame that has come; a frame still on its way stays buffered.
    for (;;)
    {
        int length = 0;
        if (kreadNextStartStopFramingMessage (message, length, 0) <= 0)
            break;
        kdeliver (message, length);
    }

    // Looked at after the loop, so that whole frames received before the break are still
    // delivered.
    if (KisBroken())
        kcloseConnection();
}

void KTCPPembraClientConnection::ksendKeepAlive()
{
    // An asynchronous connection's reply comes as a frame like any other.
    if (asynchronous)
    {
        KsendMessage (keepAlive.getData(), (int) keepAlive.getSize());
        return;
    }

    // A request's exchange on the socket is traffic of its own; the keep-alive follows it
    // rather than holding up a worker of the client meanwhile.
    const juce::ScopedTryLock exchange (KgetSocketLock());
    // The lock is re-entrant, so the exchange below can take it again on this thread.
    if (! exchange.isLocked())
    {
        nextKeepAlive = juce::Time::getMillisecondCounterHiRes() + pembraKeepAliveDeferMs;
        return;
    }

    int length = 0;
    // An unanswered keep-alive closes the connection, as any failed request does.
    if (KsendMessageAndGetReply (keepAlive.getData(), (int) keepAlive.getSize(), message, length,
                                 KgetSettings().keepAliveReplyWaitMs) > 0)
        kdeliver (message, length);
}

void KTCPPembraClientConnection::kserve (bool readable, bool due)
{
    const auto firstSize = (size_t) juce::jmax (1, KgetSettings().streamBlockSize);
    const auto sizeBefore = message.getSize();

    // The user count keeps the tick from retiring the connection while it is served; a
    // retired connection takes no new users.
    if (readable && asynchronous && KisActive() && kenterUse())
    {
        kreadAvailableFrames();
        kleaveUse();
    }

    if (due && keepAlive.getSize() > 0)
    {
        // Set before the send, because ksendKeepAlive may replace it with the shorter deferral,
        // and set even when the send is skipped, so the connection is not due again at once.
        nextKeepAlive = juce::Time::getMillisecondCounterHiRes() + KgetSettings().keepAlivePeriodMs;

        if (KisActive() && kenterUse())
        {
            ksendKeepAlive();
            kleaveUse();
        }
    }

    // A serving in which the block grew sets the count to 10; the tenth serving after it without
    // growth restores the first size. By now the frames have been delivered, so no listener is
    // still being handed the block.
    if (message.getSize() > sizeBefore)
    {
        messageCountdown = pembraShrinkAfter;
    }
    else if (messageCountdown > 0 && --messageCountdown == 0)
    {
        message.setSize (firstSize);
        messageCountdown = -1;
    }
}
