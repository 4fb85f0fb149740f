/*
 * Ties a framed TCP connection to one protocol description and adds requests that wait for their
 * reply. The description sets the framing once, at construction, and later serves only as an
 * identity. A request holds the socket lock from the write to the end of the read, which keeps the
 * connection's own thread from taking the reply.
 */
#include "net/KTCPGenericClientConnection.h"

#include "foundation/KLogger.h"
#include "net/KGenericProtocolFraming.h"

namespace
{
    // Without a description the connection frames nothing.
    KFramingParameters genericConnectionFraming (const KGenericProtocolDescription* description)
    {
        // Works on the constructor's argument, because the base class needs the framing before the
        // description member is set.
        if (description != nullptr)
            return KframingOf (*description);

        KFramingParameters none;
        none.frameType = 0;
        return none;
    }
}

KTCPGenericClientConnection::KTCPGenericClientConnection (const juce::String& address, int port,
                                                          const KGenericProtocolDescription* d,
                                                          const KNetworkSettings& settings)
    : KTCPFramedConnection ("KTCPGenericClientConnection", "TCP_Generic_" + juce::String (port), address, port,
                            genericConnectionFraming (d), false, settings),
      description (d)
{
    Kconnect();

    if (description == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClientConnection->KTCPClientConnection: Null framing type! Abort!");
        // Leaves the connection inactive, so it is not handed out for requests.
        kcloseConnection();
    }
}

int KTCPGenericClientConnection::KsendMessageAndGetReply (const void* data, int size, juce::MemoryBlock& reply)
{
    // The lock is re-entrant, so kreadNextMessage and kcloseConnection can take it again on this
    // thread. The reader thread waits at it until the request is over.
    const juce::ScopedLock sl (KgetSocketLock());

    if (! KisActive())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClientConnection->KsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        return -1;
    }

    if (! KsendMessage (data, size))
    {
        kcloseConnection();
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClientConnection->KsendMessageAndGetReply: Send Failure: Abort Read!");
        return -1;
    }

    const int length = kreadNextMessage (reply, KgetSettings().genericReplyWaitMs);
    if (length > 0)
        return length;

    // Closing on a time-out also keeps a late reply from being taken for the answer to the next
    // request.
    kcloseConnection();
    KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClientConnection->KsendMessageAndGetReply: Timeout on Read. Abort Read!");
    return -1;
}
