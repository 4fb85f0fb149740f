#pragma once

#include "net/KFraming.h"
#include "foundation/KConcurrentListenerList.h"
#include "net/KGenericProtocolListener.h"
#include "net/KUDPServer.h"

#include <vector>

/** The datagram port of a user-defined protocol for one remote device. Datagrams are cut by
    the protocol's framing (whole datagram, stop bytes, or start and stop bytes) and every
    message goes straight to the generic listeners on the receive thread, with transport 1,
    the remote's address and this server's local port; the server has no delivery threads
    and no tick. A message never spans two datagrams: every whole message of a datagram is
    delivered in order, and what the datagram ends with before a message is complete is
    dropped. With a frame type that frames nothing the server reads nothing and idles. */
class KUDPGenericServer : public KUDPServer
{
public:
    KUDPGenericServer (const juce::String& remoteAddress, int localPort, const KFramingParameters& framing,
                       bool& ok, const KNetworkContext& context = {});
    ~KUDPGenericServer() override;

    /** Appends unless null or present; any thread, also while the server reads. */
    void KaddGenericProtocolListener (KGenericProtocolListener* listener);

    /** The next message, copied to the destination: one from the datagram last read when it
        holds another, else from a new datagram after at most one receive wait. The message
        length, or -1 when there is none. Only the receive thread calls it. */
    int kreadNextMessage (juce::uint8* destination, int space);

    void run() override;

private:
    const juce::String remoteAddress;
    const KFramingParameters framing;
    KConcurrentListenerList<KGenericProtocolListener> genericListeners;

    // Touched only by the receive thread: the datagram last read, from its unread part on.
    std::vector<juce::uint8> buffer;
    int fill = 0;

    bool kframesAnything() const noexcept;
    int ktakeNextFrame (juce::uint8* destination, int space);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KUDPGenericServer)
};
