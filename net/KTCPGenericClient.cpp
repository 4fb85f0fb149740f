/*
 * Exchanges messages with devices whose protocol is given by a description, over connections kept
 * by address and port. Each request borrows a connection through kgetConnection, which refuses one
 * made for another description, and the borrowed connection has to be given back on every path.
 * Messages that a connection's own thread reads come in through KprocessGenericMessage and go on
 * to the listeners. KstartClient opens the client for requests, and KstopClient ends its work.
 */
#include "net/KTCPGenericClient.h"

#include "foundation/KLogger.h"

KTCPGenericClient::KTCPGenericClient (const KNetworkContext& c)
    : KTCPThreadedClient (c, "KTCPGenericClient")
{
}

KTCPGenericClient::~KTCPGenericClient()
{
    // Stopped in this destructor, because connection threads call this class's
    // KprocessGenericMessage, which is gone once the base is being destroyed.
    KstopClient();
}

void KTCPGenericClient::KstartClient()
{
    kstartTaking();
}

juce::String KTCPGenericClient::kkey (const juce::String& address, int port)
{
    // The address is used as written, so two spellings of one host count as two remotes.
    return address + ":" + juce::String (port);
}

KTCPGenericClientConnection* KTCPGenericClient::kgetConnection (const juce::String& address, int port,
                                                                const KGenericProtocolDescription* description,
                                                                bool closeWhenIdle, bool create, bool& created)
{
    // The first lambda makes and connects a new connection; the second decides whether one already
    // in the table may be used for this request.
    return kfindStartedConnection (kkey (address, port), closeWhenIdle, create, created,
                                   [&]
                                   {
                                       return std::make_unique<KTCPGenericClientConnection> (address, port, description,
                                                                                            context.settings);
                                   },
                                   [description] (const KTCPGenericClientConnection& found)
                                   {
                                       // Compares pointers, not contents: two descriptions with
                                       // equal settings still count as different protocols.
                                       if (found.KgetProtocolDescription() == description)
                                           return true;

                                       KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClient->kgetConnection: Detected a different protocol for connection. Abort!");
                                       return false;
                                   });
}

bool KTCPGenericClient::KsendMessage (const juce::String& address, int port, const KGenericProtocolDescription* description,
                                      bool closeWhenIdle, const void* data, int size)
{
    bool created = false;
    // The borrowed connection goes straight into ksendThrough, so the null case and the giving
    // back are left to it.
    return ksendThrough (kgetConnection (address, port, description, closeWhenIdle, true, created), data, size);
}

int KTCPGenericClient::KsendMessageAndGetReply (const juce::String& address, int port,
                                                const KGenericProtocolDescription* description, bool closeWhenIdle,
                                                const void* data, int size, juce::MemoryBlock& reply)
{
    bool created = false;
    auto* connection = kgetConnection (address, port, description, closeWhenIdle, true, created);

    if (connection == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClient->KsendMessageAndGetReply: Failed to get connection! Aborted!");
        return -1;
    }

    // The user count stays raised during the whole wait for the reply, which keeps the tick from
    // retiring the connection under the caller.
    const int result = connection->KsendMessageAndGetReply (data, size, reply);
    // Reached after success and failure alike; leaving it out would keep the user count raised.
    // The connection is not touched afterwards.
    kreturnConnection (connection);
    return result;
}

bool KTCPGenericClient::KsendStartupMessage (const juce::String& address, int port,
                                             const KGenericProtocolDescription* description, bool closeWhenIdle,
                                             const std::vector<juce::MemoryBlock>& messages,
                                             const std::vector<int>& delaysMs)
{
    bool created = false;
    auto* connection = kgetConnection (address, port, description, closeWhenIdle, true, created);

    if (connection == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClient->KsendStartupMessage: Failed to get connection! Aborted!");
        return false;
    }

    bool allSent = true;

    // An existing connection skips the messages and leaves allSent true, so true does not mean
    // that anything was sent.
    if (created)
    {
        for (size_t i = 0; i < messages.size(); ++i)
        {
            if (! connection->KsendMessage (messages[i].getData(), (int) messages[i].getSize()))
                allSent = false;

            // The delay list may be shorter than the message list. Three messages with the single
            // delay 100 give a sleep of 100 ms after the first, none after the second for want of
            // an entry, and none after the third because it is the last.
            const int delay = i < delaysMs.size() ? delaysMs[i] : 0;
            if (i + 1 < messages.size() && delay > 0)
                juce::Thread::sleep (delay);
        }
    }

    kreturnConnection (connection);
    return allSent;
}

void KTCPGenericClient::KreleaseConnection (const juce::String& address, int port,
                                            const KGenericProtocolDescription* description)
{
    bool created = false;
    // Asks with closeWhenIdle set and create off, so releasing an unknown remote makes nothing. A
    // connection made for another description is refused here as well and stays as it is.
    auto* connection = kgetConnection (address, port, description, true, false, created);

    if (connection == nullptr)
        return;

    // Made inactive while still borrowed; the connection may be retired as soon as it has been
    // given back.
    connection->Kinactivate();
    kreturnConnection (connection);
}

void KTCPGenericClient::KprocessGenericMessage (int transport, const juce::String& address, int port,
                                                const juce::uint8* data, int size)
{
    // Runs on the thread of the connection that read the message, so messages from two remotes can
    // arrive at the same time. The data lies in a block which that thread reuses for its next
    // read, so a listener that keeps it has to copy it.
    kcallListeners ([&] (KGenericProtocolListener& l) { l.KprocessGenericMessage (transport, address, port, data, size); });
}
