#include "net/KTCPProcessor.h"

#include "foundation/KLogger.h"
#include "net/KSocketLayer.h"

#include <cstring>

namespace
{
    // A block that grew returns to its first size once this many frames have been handled,
    // counting the one that made it grow.
    constexpr int tcpShrinkAfterFrames = 10;

    // One frame of the count-down of a grown block; the block returns to its first size when
    // the count-down has run out and what it must keep fits.
    void tcpShrinkStep (juce::MemoryBlock& block, int& countdown, int firstSize, int mustKeep)
    {
        if (countdown < 0)
            return;

        if (countdown > 0)
            --countdown;

        if (countdown == 0 && mustKeep <= firstSize)
        {
            block.setSize ((size_t) firstSize);
            countdown = -1;
        }
    }

    void tcpGrow (juce::MemoryBlock& block, juce::int64 newSize, int& countdown)
    {
        if (newSize <= (juce::int64) block.getSize())
            return;

        block.setSize ((size_t) newSize);
        countdown = tcpShrinkAfterFrames;
    }
}

KTCPProcessor::KTCPProcessor (std::unique_ptr<juce::StreamingSocket> s, KServerProcessListener* o, int p,
                              const KNetworkSettings& st)
    : juce::Thread ("TCP Processor Thread"),
      settings (st),
      socket (std::move (s)),
      port (p),
      owner (o)
{
}

KTCPProcessor::~KTCPProcessor()
{
    stopThread (settings.cleanupStopWaitMs);

    const juce::ScopedLock sl (lock);
    if (socket != nullptr && socket->isConnected())
        socket->close();
    socket.reset();
}

bool KTCPProcessor::KsendMessage (const void* data, int size)
{
    if (socket == nullptr || ! socket->isConnected() || ! connected)
        return false;

    return KSocketLayer::KwriteStream (*socket, settings.writeWaitMs, data, size);
}

void KTCPProcessor::KstopProcessor()
{
    KUtility::KwriteLog (K_LOG_DEBUG, "KTCPProcessor->KstopProcessor: Stopping TCP Processor Thread.");
    ksetStopped();
    notify();

    const juce::ScopedLock delivery (deliveryLock);
    owner = nullptr;
}

bool KTCPProcessor::KcheckIdle (int limit)
{
    const juce::ScopedLock sl (lock);

    if (stopped)
        return true;

    if (busy)
        return false;

    idleTime += settings.tickPeriodMs;
    return idleTime > limit;
}

bool KTCPProcessor::KisStopped() const
{
    const juce::ScopedLock sl (lock);
    return stopped;
}

bool KTCPProcessor::KisBusy() const
{
    const juce::ScopedLock sl (lock);
    return busy;
}

void KTCPProcessor::ksetStopped()
{
    const juce::ScopedLock sl (lock);
    stopped = true;
}

bool KTCPProcessor::kshouldRun() const
{
    return ! threadShouldExit() && connected && ! KisStopped();
}

void KTCPProcessor::kdeliver (const char* className, juce::MemoryBlock& input, int length, juce::MemoryBlock& reply)
{
    {
        const juce::ScopedLock sl (lock);
        busy = true;
    }

    int replySize = 0;
    juce::uint8 result = 0;
    {
        const juce::ScopedLock delivery (deliveryLock);
        if (owner != nullptr)
            owner->KincomingTCPMessageHandler (connectionID, input, length, reply, replySize, result);
    }

    {
        const juce::ScopedLock sl (lock);
        busy = false;
        idleTime = 0;
    }

    if (replySize <= 0)
        return;

    if (replySize > (int) reply.getSize())
        KUtility::KwriteLogText (K_LOG_DEBUG, juce::String (className) + "->run: No reply message generated!");
    else if (! KsendMessage (reply.getData(), replySize))
        KUtility::KwriteLogText (K_LOG_DEBUG, juce::String (className) + "->run: Error writing response back! ignore");
}

void KTCPProcessor::krunStream (const KStreamFraming& framing)
{
    const juce::String name (framing.className);

    if (socket == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, name + "->run: Cannot Start TCP Server Thread. Socket is null");
        ksetStopped();
        return;
    }

    KUtility::KwriteLogText (K_LOG_DEBUG, name + "->run: Start TCP Server Thread");

    const int firstSize = juce::jmax (1, framing.blockSize);
    juce::MemoryBlock input ((size_t) firstSize), reply ((size_t) firstSize);
    int buffered = 0;
    int inputCountdown = -1, replyCountdown = -1;
    bool unexamined = false;

    const auto dropFront = [&] (int count)
    {
        count = juce::jlimit (0, buffered, count);
        auto* bytes = static_cast<char*> (input.getData());
        std::memmove (bytes, bytes + count, (size_t) (buffered - count));
        buffered -= count;
    };

    while (kshouldRun())
    {
        try
        {
            // What is buffered is cut before more is read: several frames may have come in
            // one read, and the start of the next one stays for the next read to complete.
            while (unexamined && buffered > 0 && kshouldRun())
            {
                const auto cut = framing.cut (static_cast<const juce::uint8*> (input.getData()), buffered);

                if (cut.fault == KFrameCut::Fault::oversize)
                    KUtility::KwriteLogText (K_LOG_ERROR, name + "->run: Message of at least \"" + juce::String (cut.expected)
                                                              + "\" bytes exceeds the maximum of \"" + juce::String (framing.maxFrame)
                                                              + "\". Buffered data dropped!");

                dropFront (cut.dropped);

                if (! cut.KhasFrame())
                {
                    // The rest of a begun frame has to fit: to its announced size when the
                    // rule knows it, else twice the block while a full block holds no end.
                    if (cut.fault == KFrameCut::Fault::none)
                    {
                        const auto doubled = (juce::int64) buffered * 2;

                        if (cut.expected > (juce::int64) input.getSize())
                            tcpGrow (input, cut.expected, inputCountdown);
                        else if (buffered == (int) input.getSize())
                            tcpGrow (input, framing.maxFrame > 0 ? juce::jmin (doubled, (juce::int64) framing.maxFrame) : doubled,
                                     inputCountdown);
                    }

                    unexamined = false;
                    break;
                }

                kdeliver (framing.className, input, cut.length, reply);

                // A listener may have resized the block it was handed; what it cut off is lost.
                if ((int) input.getSize() < buffered)
                    buffered = 0;

                dropFront (cut.length);

                if (framing.reportLeftOver && buffered > 0)
                    KUtility::KwriteLogText (K_LOG_DEBUG, name + "->run: Still has data in buffer size " + juce::String (buffered));

                if ((int) reply.getSize() > firstSize && replyCountdown < 0)
                    replyCountdown = tcpShrinkAfterFrames;

                tcpShrinkStep (input, inputCountdown, firstSize, buffered);
                tcpShrinkStep (reply, replyCountdown, firstSize, 0);
            }

            if (! kshouldRun())
                break;

            const int space = (int) input.getSize() - buffered;
            if (space <= 0)
            {
                buffered = 0; // a frame that can neither be cut nor grow: drop it rather than spin
                continue;
            }

            const int n = KSocketLayer::KreadStream (*socket, static_cast<char*> (input.getData()) + buffered, space,
                                                     settings.receiveWaitMs);
            if (n > 0)
            {
                buffered += n;
                unexamined = true;
            }
            else if (n < 0)
            {
                connected = false;
            }
            else
            {
                wait (settings.receiveWaitMs);
            }
        }
        catch (const std::exception&)
        {
            // Only a failed allocation throws: a block too large for the memory left.
            KUtility::KwriteLogText (K_LOG_ERROR, name + "->run: Exception in Message Processing");
            buffered = 0;
            unexamined = false;
        }
    }

    ksetStopped();
    KUtility::KwriteLogText (K_LOG_DEBUG, name + "->run: Stopped TCP Server Thread");
}
