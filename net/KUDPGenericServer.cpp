/*
 * Cuts the datagrams of one local port into messages and calls the generic listeners directly on
 * the receive thread. Each round of run asks kreadNextMessage for one message; it first drains the
 * datagram already held, through ktakeNextFrame, and reads the socket only when that yields
 * nothing. The unread rest stays in buffer and fill from round to round, without a lock, so only
 * the receive thread may read.
 */
#include "net/KUDPGenericServer.h"

#include <cstring>

KUDPGenericServer::KUDPGenericServer (const juce::String& address, int localPort, const KFramingParameters& f,
                                      bool& ok, const KNetworkContext& context)
    : KUDPServer (localPort, ok, context),
      remoteAddress (address),
      framing (f),
      buffer ((size_t) juce::jmax (1, context.settings.controllerReceiveBufferSize))
{
}

KUDPGenericServer::~KUDPGenericServer()
{
    // The loop calls the listeners from code of this class; it must not outlive it.
    stopThread (KgetContext().settings.connectionStopWaitMs);
}

void KUDPGenericServer::KaddGenericProtocolListener (KGenericProtocolListener* listener)
{
    genericListeners.Kadd (listener);
}

bool KUDPGenericServer::kframesAnything() const noexcept
{
    return framing.frameType == KFramingParameters::kStartAndStopBytes
        || framing.frameType == KFramingParameters::kStopBytes
        || framing.frameType == KFramingParameters::kWholePacket;
}

// Unread bytes are kept at the front of buffer: with fill 12 and a cut that consumes 7, the last 5
// move to index 0 and fill becomes 5. A consumed frame that is empty or longer than space is
// skipped, and the search goes on.
int KUDPGenericServer::ktakeNextFrame (juce::uint8* destination, int space)
{
    while (fill > 0)
    {
        const auto cut = KFraming::KcutGenericFrame (framing, buffer.data(), fill, (int) buffer.size());
        const int consumed = juce::jlimit (0, fill, cut.KgetConsumed());

        int length = -1;
        if (cut.KhasFrame() && cut.length <= space)
        {
            length = cut.length;
            std::memcpy (destination, buffer.data() + cut.dropped, (size_t) length);
        }

        if (consumed == 0)
            break; // the datagram ends before its last message is complete

        fill -= consumed;
        std::memmove (buffer.data(), buffer.data() + consumed, (size_t) fill);

        if (length > 0)
            return length;
    }

    fill = 0;
    return -1;
}

int KUDPGenericServer::kreadNextMessage (juce::uint8* destination, int space)
{
    if (KisStopRequested() || destination == nullptr || space <= 0)
    {
        fill = 0;
        return -1;
    }

    const int left = ktakeNextFrame (destination, space);
    if (left > 0)
        return left;

    const int n = kwaitAndRead (buffer.data(), (int) buffer.size());
    if (n <= 0)
        return -1;

    fill = n;
    // A datagram without a whole message gives -1 instead of a second read, so that run tests for
    // a stop between datagrams.
    return ktakeNextFrame (destination, space);
}

void KUDPGenericServer::run()
{
    // As large as the receive buffer, so that a frame cut from it fits.
    std::vector<juce::uint8> message (buffer.size());

    krunReceiveLoop ("KUDPGenericServer", false, [&]
    {
        if (! kframesAnything())
        {
            wait (KgetContext().settings.receiveWaitMs);
            return;
        }

        const int length = kreadNextMessage (message.data(), (int) message.size());
        if (length <= 0)
            return;

        const int localPort = KgetBoundPort();
        genericListeners.Kcall ([&] (KGenericProtocolListener& l)
                                { l.KprocessGenericMessage (1, remoteAddress, localPort, message.data(), length); });
    });
}
