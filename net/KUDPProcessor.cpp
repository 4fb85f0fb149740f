#include "net/KUDPProcessor.h"

KUDPProcessor::KUDPProcessor (KServerProcessListener* o, const KNetworkSettings& s, std::function<void (KUDPProcessor&)> idle)
    : juce::Thread ("UDP Processor Thread"),
      settings (s),
      whenIdle (std::move (idle)),
      data ((size_t) juce::jmax (0, s.processorBufferSize), true),
      owner (o)
{
}

KUDPProcessor::~KUDPProcessor()
{
    stopThread (settings.cleanupStopWaitMs);
}

bool KUDPProcessor::KprocessMessage (const void* message, int messageSize, const juce::String& from)
{
    if (messageSize < 0 || (message == nullptr && messageSize > 0))
        return false;

    {
        const juce::ScopedLock sl (lock);

        if (! alive || busy)
            return false;

        busy = true;
        kholdMessage (message, messageSize, from);
    }

    notify();
    return true;
}

void KUDPProcessor::KtakeNextMessage (const void* message, int messageSize, const juce::String& from)
{
    const juce::ScopedLock sl (lock);
    kholdMessage (message, messageSize, from);
}

void KUDPProcessor::KbecomeIdle()
{
    const juce::ScopedLock sl (lock);
    size = 0;
    sender.clear();
    busy = false;
    idleTime = 0;
}

void KUDPProcessor::kholdMessage (const void* message, int messageSize, const juce::String& from)
{
    if (messageSize < 0 || message == nullptr)
        messageSize = 0;

    size = messageSize;
    sender = from;
    data.ensureSize ((size_t) messageSize);
    if (messageSize > 0)
        data.copyFrom (message, 0, (size_t) messageSize);
}

bool KUDPProcessor::KisBusy() const
{
    const juce::ScopedLock sl (lock);
    return busy;
}

bool KUDPProcessor::KcheckIdle()
{
    const juce::ScopedLock sl (lock);

    if (! alive)
        return true;

    if (busy)
        return false;

    idleTime += settings.tickPeriodMs;

    if (idleTime <= settings.processorIdleLimitMs)
        return false;

    alive = false;
    return true;
}

void KUDPProcessor::KstopProcessor()
{
    {
        const juce::ScopedLock sl (lock);
        stopRequested = true;
    }

    // A listener that waits for the message thread on this thread gives up once told to
    // exit; a stop on the message thread would otherwise wait for it for ever.
    signalThreadShouldExit();
    notify();

    const juce::ScopedLock delivery (deliveryLock);
    owner = nullptr;
}

bool KUDPProcessor::kisStopRequested()
{
    const juce::ScopedLock sl (lock);
    return stopRequested;
}

void KUDPProcessor::run()
{
    while (! threadShouldExit() && ! kisStopRequested())
    {
        bool deliver = false;
        int held = 0;
        juce::String from;
        {
            const juce::ScopedLock sl (lock);
            deliver = alive && busy;
            held = size;
            from = sender;
        }

        if (! deliver)
        {
            // Work and stop requests both notify the thread, and a notification that comes
            // before the wait is kept: an idle thread sleeps until then instead of waking to
            // look.
            if (! kisStopRequested())
                wait (-1);
            continue;
        }

        // The buffer is read without the lock: nothing writes it while busy is set.
        bool handedOn = false;
        {
            const juce::ScopedLock delivery (deliveryLock);
            if (owner != nullptr)
            {
                if (held > 0)
                {
                    juce::uint8 result = 0;
                    owner->KincomingUDPMessageFromHandler (data, held, from, result);
                }

                // Still busy: the server hands over the next message that waits in its
                // queue, or lets the processor go idle; either way under its own lock, so
                // that it always knows which of its processors will come back for more. A
                // listener may have stopped the server on this thread meanwhile.
                if (whenIdle != nullptr && owner != nullptr)
                {
                    whenIdle (*this);
                    handedOn = true;
                }
            }
        }

        // A processor whose server has let it go asks for nothing more.
        if (! handedOn)
            KbecomeIdle();
    }
}
