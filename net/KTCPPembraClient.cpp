/*
 * Sends framed text requests to devices over shared TCP connections and passes the frames that
 * arrive outside a request to the listeners. A request looks up or makes the connection for its
 * device, address and port, uses it with the user count raised and gives it back. A connection the
 * table drops is closed at once but parked in a retired list, and is deleted by a later lookup,
 * the tick or the stop. KstartClient has to run first, since new connections take their mode,
 * keep-alive bytes and poller from it.
 */
#include "net/KTCPPembraClient.h"

#include "foundation/KLogger.h"
#include "services/KPembraMessage.h"

#include <cstring>

namespace
{
    // A device that cannot take a command now answers "Error" with this first segment.
    const char* const pembraBusyTarget = "/Int/Error";
    const char* const pembraBusyValue = "10";

    bool pembraClientEquals (const juce::uint8* bytes, int length, const char* text)
    {
        // The length is compared first, so memcmp stays within both texts and a value of "1" or
        // "100" does not pass for "10".
        return bytes != nullptr && length == (int) std::strlen (text) && std::memcmp (bytes, text, (size_t) length) == 0;
    }
}

KTCPPembraClient::KTCPPembraClient (const KNetworkContext& c)
    : KTCPClientTable (c, "KTCPPembraClient")
{
}

KTCPPembraClient::~KTCPPembraClient()
{
    KstopClient();
}

void KTCPPembraClient::KstartClient (bool async, const void* keepAliveBytes, int keepAliveLength)
{
    asynchronous = async;
    keepAlive = juce::MemoryBlock (keepAliveBytes, keepAliveBytes != nullptr ? (size_t) juce::jmax (0, keepAliveLength) : 0);

    // The poller has to exist before requests are taken: kgetConnection cannot watch a connection
    // without it, and an unwatched one gets no keep-alive and, when asynchronous, no reads.
    if (poller == nullptr)
        poller = std::make_unique<KStreamPoller> ("TCP_Pembra_Poller", context.settings.streamWorkerLimit,
                                                  context.settings.connectionStopWaitMs);
    kstartTaking();
}

void KTCPPembraClient::KstopClient()
{
    // Comes first, so that no connection can be made after the loop below has asked those in the
    // table to stop.
    kstopTaking();

    // Reads in progress end (a request's within one read wait), and so does the work of the
    // poller's workers; the threads are stopped outside the table's lock, which a frame's
    // listener may need.
    kforEachConnection ([] (KTCPPembraClientConnection& connection) { connection.KrequestStop(); });
    if (poller != nullptr)
        poller->Kstop();

    auto taken = kwaitAndTakeAll ([] (KTCPPembraClientConnection&) { return false; });
    for (auto& entry : taken)
        entry.second->KremoveListener (this);

    // Retired connections are unwatched through the poller, so it may be destroyed only after
    // this.
    kdeleteRetired();
    poller.reset();
}

void KTCPPembraClient::kdiscardConnection (std::unique_ptr<KTCPPembraClientConnection> connection)
{
    // The socket goes now, but the object has to outlive this call, because a worker of the poller
    // may still be serving it.
    connection->kcloseConnection();

    const juce::ScopedLock sl (retiredLock);
    retired.push_back (std::move (connection));
}

void KTCPPembraClient::kdeleteRetired()
{
    std::vector<std::unique_ptr<KTCPPembraClientConnection>> taken;
    {
        const juce::ScopedLock sl (retiredLock);
        // The lock covers just the swap: when the tick and a request come here together, each
        // connection ends up with one of them, and unwatching does not hold up a thread that is
        // retiring another.
        taken.swap (retired);
    }

    // Once the poller has let a connection go no worker serves it, and it hands nothing
    // more to the listeners.
    for (auto& connection : taken)
    {
        if (poller != nullptr)
            poller->Kunwatch (*connection);
        connection->KremoveListener (this);
    }
}

void KTCPPembraClient::KnetworkTimerCallback()
{
    KTCPClientTable::KnetworkTimerCallback();
    kdeleteRetired();
}

int KTCPPembraClient::KgetWorkerCount() const
{
    return poller != nullptr ? poller->KgetWorkerCount() : 0;
}

juce::String KTCPPembraClient::kkey (juce::uint64 deviceID, const juce::String& address, int port)
{
    // Device 7 at "panel", port 5000, gives "7:panel:5000". The colons keep device 1 at "23" apart
    // from device 12 at "3".
    return juce::String (deviceID) + ":" + address + ":" + juce::String (port);
}

KTCPPembraClientConnection* KTCPPembraClient::kgetConnection (juce::uint64 deviceID, const juce::String& address, int port,
                                                              bool closeWhenIdle, bool create, bool& created)
{
    auto* connection = kfindConnection (kkey (deviceID, address, port), closeWhenIdle, create, created,
                                        [&]
                                        {
                                            return std::make_unique<KTCPPembraClientConnection> (
                                                deviceID, address, port, asynchronous, keepAlive.getData(),
                                                (int) keepAlive.getSize(), context.settings);
                                        },
                                        [this] (KTCPPembraClientConnection& made) { made.KaddListener (this); });

    // A connection that did not come up was let go at once.
    kdeleteRetired();

    // Watching one that is watched already does nothing.
    if (connection != nullptr && poller != nullptr)
        poller->Kwatch (*connection);

    return connection;
}

bool KTCPPembraClient::KhasConnection (juce::uint64 deviceID, const juce::String& address, int port) const
{
    return khasKey (kkey (deviceID, address, port));
}

bool KTCPPembraClient::KsendMessage (juce::uint64 deviceID, const juce::String& address, int port, bool closeWhenIdle,
                                     const void* data, int size)
{
    bool created = false;
    return ksendThrough (kgetConnection (deviceID, address, port, closeWhenIdle, true, created), data, size);
}

bool KTCPPembraClient::KsendStartupMessage (juce::uint64 deviceID, const juce::String& address, int port, const void* data,
                                            int size)
{
    bool created = false;
    auto* connection = kgetConnection (deviceID, address, port, false, true, created);

    const bool sent = connection != nullptr && (! created || connection->KsendMessage (data, size));
    kreturnConnection (connection);

    if (! sent)
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPPembraClient->KsendStartupMessage: Failed to get connection! Aborted!");

    return sent;
}

bool KTCPPembraClient::KisBusyReply (const juce::MemoryBlock& reply, int length)
{
    const auto* bytes = static_cast<const juce::uint8*> (reply.getData());

    if (KPembraMessage::KextractCommandType (bytes, length) != KPembraMessage::kCommandError)
        return false;

    KPembraNumericMessage message;
    const juce::uint8* target = nullptr;
    const juce::uint8* data = nullptr;
    int targetLength = 0, dataLength = 0;

    return message.KinterpretMessageBuffer (bytes, length)
        && message.KinterpretNextSegment (target, targetLength, data, dataLength)
        && pembraClientEquals (target, targetLength, pembraBusyTarget)
        && pembraClientEquals (data, dataLength, pembraBusyValue);
}

// The user count stays raised from the lookup to the end, so the connection is not retired during
// the back-off. The socket lock is not held across the sleep, as each exchange takes it for
// itself, so other requests to the device can run in between. A failed first exchange gives -1 and
// is not repeated.
int KTCPPembraClient::KsendMessageAndGetReply (juce::uint64 deviceID, const juce::String& address, int port, const void* data,
                                               int size, juce::MemoryBlock& reply, int& replyLength)
{
    replyLength = 0;
    bool created = false;
    auto* connection = kgetConnection (deviceID, address, port, false, true, created);

    if (connection == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KTCPPembraClient->KsendMessageAndGetReply: Failed to get connection to IP :"
                                                  + address + ":" + juce::String (port));
        return -1;
    }

    // Each attempt gets the whole budget: a busy reply late in the first, then silence, can hold
    // the caller for about 55000 + 5000 + 55000 = 115000 ms.
    const int budget = context.settings.replyBudgetMs;
    int result = connection->KsendMessageAndGetReply (data, size, reply, replyLength, budget);

    // Only the first reply is looked at: the second one is the answer, busy or not.
    if (result > 0 && KisBusyReply (reply, result))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KTCPPembraClient->KsendMessageAndGetReply: Detect device busy and temperory not accepting command. IP:"
                                                  + address + ":" + juce::String (port));
        juce::Thread::sleep (context.settings.busyBackOffMs);
        // Sets replyLength to 0 before anything else, so a failed second attempt does not leave
        // the busy reply's length behind, though its bytes may still be in the block.
        result = connection->KsendMessageAndGetReply (data, size, reply, replyLength, budget);
    }

    kreturnConnection (connection);
    return result;
}

void KTCPPembraClient::KreleaseConnection (juce::uint64 deviceID, const juce::String& address, int port)
{
    bool created = false;
    auto* connection = kgetConnection (deviceID, address, port, true, false, created);

    if (connection == nullptr)
        return;

    // Done while the user count is still raised by the lookup, which does not create, so releasing
    // an unknown device opens no connection.
    connection->Kinactivate();
    kreturnConnection (connection);
}

void KTCPPembraClient::KpembraMessageHandler (juce::uint64 deviceID, const juce::String& address, int port,
                                              juce::MemoryBlock& message, int length)
{
    // Runs on the poller's worker that read the frame. The listeners get the same block one after
    // another, so a change made by one is seen by the next.
    listeners.Kcall ([&] (KPembraProtocolListener& l) { l.KpembraMessageHandler (deviceID, address, port, message, length); });
}
