/*
 * Runs a TCP server as a control block: bytes arriving from remote connections are queued and put
 * out one message per processing pass, and bytes at the input are sent to the connections.
 * Initialization creates the server, registers the block as its listener and starts it; release
 * undoes this, and also runs before each initialization and on destruction. The listener callbacks
 * fill the connection map, the last sender and the queue, which processing reads later. Where
 * locks nest here, the process lock is the outer one; the queue lock and the connection lock are
 * taken one after the other, not together.
 */
#include "ctl/KCTLBTCPIN_CComponent.h"

#include "ctl/KCTLValues.h"
#include "foundation/KLogger.h"
#include "net/KTCPProcessorKinds.h"
#include "net/KTCPServer.h"

KCTLBTCPIN_CComponent::KCTLBTCPIN_CComponent() = default;

KCTLBTCPIN_CComponent::~KCTLBTCPIN_CComponent()
{
    // The server holds a plain pointer to this block as its listener, so it has to be stopped
    // while the members its callbacks use still exist.
    KCTLBTCPIN_CComponent::KreleaseProcessControl();
}

int KCTLBTCPIN_CComponent::KtimeoutForSetting (int setting, int current) noexcept
{
    switch (setting)
    {
        case 0:  return 10000;
        case 1:  return 60000;
        case 2:  return 300000;
        case 3:  return 0; // never
        // An unknown setting keeps the time-out in force: setting 7 with a current value of 60000
        // returns 60000.
        default: return current;
    }
}

void KCTLBTCPIN_CComponent::KinitializeProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());
    // A second initialization must not leave the earlier server running. Release takes the process
    // lock again, which works because juce::CriticalSection is re-entrant.
    KCTLBTCPIN_CComponent::KreleaseProcessControl();

    txTarget = KmakeReportTarget (kTransmittedParameter);
    rxTarget = KmakeReportTarget (kReceivedParameter);
    port = KreadIntegerParameter (kPortParameter);
    sendToAll = KreadIntegerParameter (kSendModeParameter) == 0;
    // Release does not reset connectionTimeout, so an unknown setting keeps the value of the
    // previous run, or 10000 on the first.
    connectionTimeout = KtimeoutForSetting (KreadIntegerParameter (kTimeoutParameter), connectionTimeout);

    if (port > 0)
    {
        bool ok = false;
        auto made = std::make_unique<KTCPServer> (port, KTCPServer::kController, ok, KgetNetworkContext());

        // The server is still held by the local pointer here, so returning deletes it and the
        // member stays null, which processing takes as nothing to send through.
        if (! ok)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KCTLBTCPIN_CComponent::KinitializeProcessControl: Error setting up TCP Server Port : "
                                                      + juce::String (port));
            return;
        }

        // The idle limit and the listener are set before the thread starts, so the first accepted
        // connection is already subject to the one and announced to the other.
        made->KsetProcessorIdleLimit (connectionTimeout);
        made->KaddServerListener (this);
        made->startThread();
        // Callbacks may arrive before this assignment. They do not use the server member, and a
        // processing pass waits for the process lock held here.
        server = std::move (made);
    }

    KsetValueUpdated (true);
}

void KCTLBTCPIN_CComponent::KreleaseProcessControl()
{
    const juce::ScopedLock sl (KgetProcessLock());

    txTarget.clear();
    lastSent.reset();
    port = kIdlePort;
    sendToAll = false;
    {
        // Held for this one assignment and let go before the server is stopped, because connection
        // threads need the same lock in KtcpMessageHandler.
        const juce::ScopedLock ql (KgetQueueLock());
        lastSender = -1;
    }

    if (server != nullptr)
    {
        // Stopped before the block leaves its listeners: the list takes no lock, and once
        // the server has stopped no connection thread walks it any more.
        server->KstopServer();
        server->stopThread (KgetNetworkContext().settings.connectionStopWaitMs);
        server->KremoveServerListener (this);
        server.reset();
    }

    // The stop deletes the connections without removal notices: their IDs go back here, or
    // a later run would take a new connection at a reused address for a duplicate.
    kforgetConnections();
    // Cleared after the server has gone, so that a message arriving during the stop is not left
    // for the next run.
    KclearQueue();
}

void KCTLBTCPIN_CComponent::kforgetConnections()
{
    const juce::ScopedLock cl (connectionLock);
    // The IDs go back before the map is cleared, since the map is the block's list of the ones in
    // use.
    for (const auto& entry : connections)
        connectionIDs.KremoveID (entry.first, this);
    connections.clear();
}

bool KCTLBTCPIN_CComponent::KisProcessRequired (const KCTLFlagTable& updatedFlags)
{
    return ! KisQueueEmpty() || KisInputUpdated (updatedFlags);
}

void KCTLBTCPIN_CComponent::KprocessControlModule (const KCTLValueTable& values, KCTLFlagTable& presentFlags,
                                                   KCTLFlagTable& updatedFlags, juce::uint32, KCTLTargetList& targets,
                                                   juce::StringArray& texts)
{
    const juce::ScopedLock sl (KgetProcessLock());

    juce::MemoryBlock input;
    if (KtakeInputBytes (values, presentFlags, updatedFlags, input))
    {
        KUtility::KcopyBytes (lastSent, input);
        Kreport (targets, texts, &txTarget, KCTLValue::KbytesAsText (lastSent));

        // An empty input is still stored and reported, but nothing is sent for it.
        if (server != nullptr && lastSent.getSize() > 0)
            ksend (lastSent);
    }

    // Takes at most one message. With three queued, KisProcessRequired keeps returning true until
    // three passes have emptied the queue.
    KpublishNextReceived (values, presentFlags, updatedFlags, targets, texts, rxTarget, lastReceived);
    KsetValueUpdated (false);
}

// The caller holds the process lock and has checked that the server exists. In last-sender mode
// the target is the connection heard from most recently, even if its message still waits in the
// queue.
void KCTLBTCPIN_CComponent::ksend (const juce::MemoryBlock& bytes)
{
    if (sendToAll)
    {
        server->KsendMessageToAllConnections (bytes.getData(), (int) bytes.getSize());
        return;
    }

    int target = -1;
    {
        const juce::ScopedLock ql (KgetQueueLock());
        target = lastSender;
    }

    // Looked up under the connection lock, sent outside it: the server's tick holds its own
    // lock while it announces removals, which take the connection lock.
    bool known = false;
    {
        const juce::ScopedLock cl (connectionLock);
        // The cast restores IDs above 0x7FFFFFFF, which are negative while they travel as int.
        known = target != -1 && connections.count ((juce::uint32) target) > 0;
    }

    // Bytes for a connection that has since been removed are dropped. The send goes by ID, so no
    // pointer from the map is used after its lock was released.
    if (known)
        server->KsendMessageToConnection (target, bytes.getData(), (int) bytes.getSize());
}

void KCTLBTCPIN_CComponent::KparameterUpdated (juce::uint8 channel, juce::uint8, juce::uint8 parameter, const juce::String& value)
{
    if (channel != KCTLValue::kModuleChannel)
        return;

    const juce::ScopedLock sl (KgetProcessLock());

    // A new port has no branch here: it raises value updated below, but the server keeps its port
    // until the next initialization reads the parameter.
    if (parameter == kSendModeParameter)
    {
        sendToAll = value == "0";
    }
    else if (parameter == kTimeoutParameter)
    {
        connectionTimeout = KtimeoutForSetting (KCTLValue::KparseInteger (value), connectionTimeout);
        if (server != nullptr)
            server->KsetProcessorIdleLimit (connectionTimeout);
    }

    KsetValueUpdated (true);
}

void KCTLBTCPIN_CComponent::KtcpConnectionCreatedHandler (KTCPProcessor* processor, int)
{
    auto* controller = dynamic_cast<KTCPControllerProcessor*> (processor);
    if (controller == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLBTCPIN_CComponent::KtcpConnectionCreatedHandler: Invalid Protocol");
        return;
    }

    // Held from the duplicate check to the insertion, so that the check, the new ID and the map
    // entry form one step.
    const juce::ScopedLock cl (connectionLock);

    // The map is keyed by ID, so finding a connection by its pointer takes a walk through all
    // entries.
    for (const auto& entry : connections)
    {
        if (entry.second == controller)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KCTLBTCPIN_CComponent::KtcpConnectionCreatedHandler: duplicate TCP connection detected. ignore this new one!");
            return;
        }
    }

    const auto id = connectionIDs.KgetNextID (this);

    // IDs travel as int with -1 for "none": an ID of that bit pattern cannot name a sender.
    if (id == 0 || (int) id == -1 || connections.count (id) > 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLBTCPIN_CComponent::KtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
        return;
    }

    // The removal handler reads this ID back from the connection to find its map entry.
    controller->KsetConnectionID ((int) id);
    connections[id] = controller;
}

void KCTLBTCPIN_CComponent::KtcpConnectionRemovedHandler (KTCPProcessor* processor, int)
{
    auto* controller = dynamic_cast<KTCPControllerProcessor*> (processor);
    if (controller == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLBTCPIN_CComponent::KtcpConnectionRemovedHandler: Invalid Protocol");
        return;
    }

    const auto id = (juce::uint32) controller->KgetConnectionID();
    const juce::ScopedLock cl (connectionLock);

    // Only an ID this block handed out goes back: releasing the -1 of a connection that
    // never got one would put that bit pattern among the IDs to hand out.
    const auto found = connections.find (id);
    if (found == connections.end())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLBTCPIN_CComponent::KtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!");
        return;
    }

    // Erased before the ID is given back, both under the lock, so a new connection cannot receive
    // an ID that is still in the map.
    connections.erase (found);
    connectionIDs.KremoveID (id, this);
}

// The size is clamped to the block: with a block of 4096 bytes, a size of 5000 queues 4096 bytes
// and a size of -1 queues none.
void KCTLBTCPIN_CComponent::KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size, juce::MemoryBlock&,
                                                int& replySize, juce::uint8& result)
{
    // The sender first, so that a pass started by the notice already answers it.
    {
        const juce::ScopedLock ql (KgetQueueLock());
        lastSender = connectionID;
    }

    // The transport's block may be larger than its message; size says how much is valid.
    KqueueReceived (data.getData(), juce::jlimit (0, (int) data.getSize(), size));

    // Nothing is answered from here; an answer leaves through ksend when a pass finds bytes at the
    // input.
    replySize = 0;
    result = 0;
}

int KCTLBTCPIN_CComponent::KgetPort() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return port;
}

bool KCTLBTCPIN_CComponent::KisSendToAll() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return sendToAll;
}

int KCTLBTCPIN_CComponent::KgetConnectionTimeout() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return connectionTimeout;
}

int KCTLBTCPIN_CComponent::KgetLastSender() const
{
    // The queue lock rather than the process lock, because connection threads write this value
    // under it.
    const juce::ScopedLock ql (KgetQueueLock());
    return lastSender;
}

// Returns a copy made under the lock, so a pass that replaces the bytes does not disturb the
// caller.
juce::MemoryBlock KCTLBTCPIN_CComponent::KgetLastSentBytes() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastSent;
}

juce::MemoryBlock KCTLBTCPIN_CComponent::KgetLastReceivedBytes() const
{
    const juce::ScopedLock sl (KgetProcessLock());
    return lastReceived;
}

int KCTLBTCPIN_CComponent::KgetConnectionCount() const
{
    const juce::ScopedLock cl (connectionLock);
    return (int) connections.size();
}
