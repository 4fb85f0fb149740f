#include "net/KTCPClientConnection.h"

#include "foundation/KLogger.h"

namespace
{
    // Stale input is dropped in portions of this size.
    constexpr int tcpClientFlushPortion = 100;

    const char* const tcpClientName = "KTCPClientConnection";
}

KTCPClientConnection::KTCPClientConnection (const juce::String& address, int port, const KNetworkSettings& settings)
    : KTCPStreamLink (tcpClientName, address + ":" + juce::String (port), address, port, settings)
{
    Kconnect();
}

void KTCPClientConnection::kdropWaitingInput()
{
    char scratch[tcpClientFlushPortion];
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
    if (bytes == nullptr)
        capacity = 0;

    const int pollMs = juce::jmax (1, KgetSettings().receiveWaitMs);
    int received = 0;
    bool readFailed = false;

    const auto complete = [&]
    {
        return received == capacity || (useTerminator && received > 0 && bytes[received - 1] == terminator);
    };

    // Every read counts as one full wait, however soon it returned, so the budget bounds the
    // number of reads.
    for (int used = 0; ! complete() && ! readFailed && used < KgetSettings().replyBudgetMs; used += pollMs)
    {
        const int n = Kread (bytes + received, capacity - received, pollMs);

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
    Kclose();
    return received;
}
