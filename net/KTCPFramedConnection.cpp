/*
 * Reads a TCP stream on a thread of its own, cuts it into messages and delivers them to listeners.
 * The loop in run borrows the connection, asks kreadNextMessage for one message, delivers it and
 * rests. Bytes wait in a fixed buffer that the thread shares with callers reading a reply
 * themselves, so the socket lock guards both the buffer and its fill count.
 */
#include "net/KTCPFramedConnection.h"

#include "foundation/KLogger.h"

#include <cstring>

// The buffer gets at least one byte: a setting of 0 or less gives 1, as a negative size cast to
// size_t would ask for a huge block.
KTCPFramedConnection::KTCPFramedConnection (const char* name, const juce::String& threadName, const juce::String& address,
                                            int port, const KFramingParameters& f, bool onePoll,
                                            const KNetworkSettings& settings)
    : juce::Thread (threadName),
      KTCPStreamLink (name, address + ":" + juce::String (port), address, port, settings, "KTCPClientConnection"),
      className (name),
      framing (f),
      singlePoll (onePoll),
      receive ((size_t) juce::jmax (1, settings.controllerReceiveBufferSize))
{
}

KTCPFramedConnection::~KTCPFramedConnection()
{
    // The loop uses the listeners and the receive buffer, which are destroyed after this body, so
    // the thread has to end first.
    stopThread (KgetSettings().cleanupStopWaitMs);
}

bool KTCPFramedConnection::KframesAnything() const noexcept
{
    return framing.frameType == KFramingParameters::kStartAndStopBytes
        || framing.frameType == KFramingParameters::kStopBytes
        || framing.frameType == KFramingParameters::kWholePacket;
}

void KTCPFramedConnection::kcloseConnection()
{
    // One lock covers both steps, so no reader can find old bytes in the buffer of a closed
    // connection.
    const juce::ScopedLock sl (KgetSocketLock());
    Kclose();
    buffered = 0;
}

void KTCPFramedConnection::KaddListener (KGenericProtocolListener* listener) { listeners.Kadd (listener); }
void KTCPFramedConnection::KremoveListener (KGenericProtocolListener* listener) { listeners.Kremove (listener); }

void KTCPFramedConnection::kdropFront (int count)
{
    // With 10 bytes buffered, a count of 4 moves the last 6 to the front, and a count of 15 is cut
    // to 10 and empties the buffer.
    count = juce::jlimit (0, buffered, count);
    std::memmove (receive.data(), receive.data() + count, (size_t) (buffered - count));
    buffered -= count;
}

int KTCPFramedConnection::kreadNextMessage (juce::MemoryBlock& message, int timeoutMs)
{
    const juce::ScopedLock sl (KgetSocketLock());
    const int pollMs = juce::jmax (1, KgetSettings().genericPollMs);
    // With a poll of 10 ms and a time-out of 10000 ms, a single-poll connection gives up after 10
    // ms, any other after 10000 ms of silence.
    const int limitMs = singlePoll ? pollMs : timeoutMs;
    const int capacity = (int) receive.size();

    if (KisStopped())
    {
        buffered = 0;
        return -1;
    }

    if (! KframesAnything())
        return -1;

    for (int silence = 0;;)
    {
        // Cutting comes before reading, so a message left over from an earlier read is returned
        // without touching the socket.
        const auto cut = KFraming::KcutGenericFrame (framing, receive.data(), buffered, capacity);

        if (cut.fault == KFrameCut::Fault::oversize)
            KUtility::KwriteLogText (K_LOG_ERROR, className + "->kreadNextMessage: Message of at least \"" + juce::String (cut.expected)
                                                      + "\" bytes exceeds the receive buffer of \"" + juce::String (capacity)
                                                      + "\". Buffered data dropped!");

        // Unwanted bytes go first, so that the frame starts at offset 0, where the copy below
        // expects it. With 15 buffered, 3 dropped and a frame of 8, 12 remain here and 4 after the
        // frame is taken out.
        kdropFront (cut.dropped);

        if (cut.KhasFrame())
        {
            // The block only grows, so after a long message a short one leaves old bytes behind
            // it; callers have to go by the returned length.
            if ((int) message.getSize() < cut.length)
                message.setSize ((size_t) cut.length);

            message.copyFrom (receive.data(), 0, (size_t) cut.length);
            kdropFront (cut.length);
            return cut.length;
        }

        // The exit flag is that of the connection's thread even when a caller waits here for a
        // reply, so stopping the thread ends that wait too. The silence count is declared outside
        // the rounds and so spans the whole call.
        const int n = kreadRound (threadShouldExit(), receive.data() + buffered, capacity - buffered, pollMs, limitMs, silence);

        if (n < 0)
        {
            // Unless the connection is stopped, an incomplete message stays buffered for the next
            // call to finish.
            if (KisStopped())
                buffered = 0;
            return -1;
        }

        buffered += n;
    }
}

void KTCPFramedConnection::run()
{
    const auto& settings = KgetSettings();

    if (KisStopped())
    {
        KUtility::KwriteLogText (K_LOG_ERROR, className + "->run: Not able to run background processing Thread on TCP port "
                                                  + juce::String (KgetPort()));
        return;
    }

    juce::MemoryBlock block (receive.size());

    while (! threadShouldExit() && ! KisStopped())
    {
        // The user count keeps the tick from retiring the connection while it reads or
        // delivers; a retired connection takes no new users.
        if (KisActive() && kenterUse())
        {
            // Takes one message per round. If a single read brought three complete messages, the
            // other two stay buffered and follow in the next two rounds.
            const int length = kreadNextMessage (block, settings.genericPollMs);

            if (length > 0)
            {
                const auto& address = KgetAddress();
                const int port = KgetPort();
                const auto* bytes = static_cast<const juce::uint8*> (block.getData());
                listeners.Kcall ([&] (KGenericProtocolListener& l) { l.KprocessGenericMessage (0, address, port, bytes, length); });
            }
            else if (KisBroken())
            {
                kcloseConnection();
            }

            kleaveUse();
        }

        // A notify cuts this rest short, so a thread told to exit need not sit it out.
        if (! KisStopped())
            wait (settings.genericRoundWaitMs);
    }
}
