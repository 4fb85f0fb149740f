/*
 * Carries one request and its reply at a time over a stream socket, on the caller's thread. An
 * exchange holds the socket lock while it drops stale input if asked, writes the request and reads
 * until the reply is complete or one overall deadline passes. A failed write or an incomplete
 * reply closes the connection, and later exchanges on it return 0.
 */
#include "net/KTCPClientConnection.h"

#include "foundation/KLogger.h"

#include <cmath>

namespace
{
    // Stale input is dropped in portions of this size.
    constexpr int tcpClientFlushPortion = 100;

    const char* const tcpClientName = "KTCPClientConnection";
}

KTCPClientConnection::KTCPClientConnection (const juce::String& address, int port, const KNetworkSettings& settings)
    : KTCPStreamLink (tcpClientName, address + ":" + juce::String (port), address, port, settings)
{
    // A failed connect shows only in KisActive, which the table checks right after construction.
    Kconnect();
}

void KTCPClientConnection::kdropWaitingInput()
{
    char scratch[tcpClientFlushPortion];
    // With a wait of 0, a portion that is not full ends the loop: 250 waiting bytes can go as 100,
    // 100 and 50.
    while (Kread (scratch, tcpClientFlushPortion, 0) == tcpClientFlushPortion)
    {
    }
}

int KTCPClientConnection::KsendMessageAndGetReply (const void* data, int size, void* reply, int capacity,
                                                   bool flushFirst, bool useTerminator, juce::uint8 terminator)
{
    const juce::ScopedLock sl (KgetSocketLock());

    if (! KisActive())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPClientConnection->KsendMessageAndGetReply: Connective already inactive. Waiting for cleanup");
        return 0;
    }

    if (flushFirst)
        kdropWaitingInput();

    if (! KsendMessage (data, size))
    {
        Kclose();
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPClientConnection->KsendMessageAndGetReply: Send Failure: Abort Read!");
        return -1;
    }

    auto* bytes = static_cast<juce::uint8*> (reply);
    // Without a buffer the reply counts as complete at 0 bytes, so bytes is never dereferenced.
    if (bytes == nullptr)
        capacity = 0;

    int received = 0;
    bool readFailed = false;

    const auto complete = [&]
    {
        // Only the last byte received is compared: with terminator 10, a read that brings 65, 10,
        // 66 does not end the reply.
        return received == capacity || (useTerminator && received > 0 && bytes[received - 1] == terminator);
    };

    // Each read sleeps until bytes come, the peer closes or the rest of the budget has gone,
    // rather than waking in rounds: a device that is slow to answer costs no processor time.
    const double deadline = juce::Time::getMillisecondCounterHiRes() + KgetSettings().replyBudgetMs;
    while (! complete() && ! readFailed)
    {
        const double remaining = deadline - juce::Time::getMillisecondCounterHiRes();
        if (remaining <= 0.0)
            break;

        // Rounded up, because a remainder of 0.4 ms would otherwise become a wait of 0 and the
        // loop would spin until the deadline.
        const int n = Kread (bytes + received, capacity - received, (int) std::ceil (remaining));

        if (n < 0)
            readFailed = true;
        else
            received += n;

        KresetIdleTime();
    }

    if (complete())
        return received;

    KUtility::KwriteLogText (K_LOG_ERROR, "KTCPClientConnection->KsendMessageAndGetReply: Timeout on waiting for remote reply. Only "
                                              + juce::String (received) + " bytes read");
    // Closed so that late bytes of this reply cannot be taken for the answer to the next request.
    Kclose();
    return received;
}
