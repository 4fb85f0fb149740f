/*
 * Runs control protocols that are defined by descriptions: it sends their start-up, periodic and
 * single messages over TCP or UDP and turns received bytes into parameter values for the DSP
 * listeners. Registration fills tables keyed by address and port with ready-made message lists;
 * the service thread sends the periodic ones, and received messages enter through
 * KprocessGenericMessage. The tables merely point to the lists, which allLists owns; an in-use
 * flag keeps a list alive while a thread works on it without the table lock. Where both locks are
 * needed, the send lock is taken before the table lock.
 */
#include "services/KGenericDSPService.h"

#include "dsp/KDSPGenericParameterID.h"
#include "dsp/KDeviceGenericParameterID.h"
#include "dsp/KGenericProtocolDescription.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "net/KTCPGenericClient.h"
#include "net/KGenericProtocolFraming.h"
#include "net/KUDPClient.h"
#include "net/KUDPGenericServer.h"
#include "services/KGenericPackedDecoder.h"
#include "thirdparty/KGenericMessage.h"
#include "thirdparty/KGenericMessageDescription.h"
#include "thirdparty/KGenericPeriodicMessageList.h"

#include <algorithm>

namespace
{
    // The kinds of message list a registration builds.
    constexpr int kGenericReceivedList = 0;
    // Filled for TCP protocols alone; a UDP protocol has no connection whose start it could mark.
    constexpr int kGenericStartList = 1;
    constexpr int kGenericPeriodicList = 2;

    // Rows of the user message table.
    constexpr int kGenericAnotherProtocolRow = 236;
    // The text of this row, the device's key and the text of the next row are joined into one
    // message.
    constexpr int kGenericCannotConnectRow = 237;
    constexpr int kGenericConnectionHeldRow = 238;
    constexpr int kGenericCannotStartServerRow = 239;

    // Room for a reply read back after a parameter's message.
    constexpr size_t kGenericReplyBufferSize = 1024;
}

KGenericDSPService::KGenericDSPService()
    : KDeviceService ("Generic Control Network Service", "KGenericDSPService", &KNetworkSettings::genericServicePeriodMs)
{
}

KGenericDSPService::~KGenericDSPService()
{
    // The thread goes first, because its periodic work sends through the clients and from the
    // lists.
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopClients();
    // Also stops the reply servers, whose threads call back into this object, before its members
    // are destroyed.
    KstopAllGenericProtocolProcessing();
    kremoveRetiredProcessing();
}

KGenericDSPService& KGenericDSPService::KgetInstance()
{
    static KGenericDSPService service;
    return service;
}

// The port differs by table: tcpProtocols and udpProtocols use the device's remote port,
// udpServers and udpBoundPorts the described server port, which may be 0, and udpReceivers the
// port really bound. A lookup must use the same kind of port as the entry was stored with.
juce::String KGenericDSPService::kmakeKey (const juce::String& ipAddress, int port)
{
    // The full text, not a hash of it: two devices must never share a key.
    return ipAddress + ":" + juce::String (port);
}

// Builds one list and gives it to allLists; the pointer returned is borrowed and ends when the
// list is marked and removed. The caller holds the table lock, since allLists changes here.
KGenericPeriodicMessageList* KGenericDSPService::kbuildList (const kProtocolEntry& entry, const juce::String& ipAddress, int port,
                                                             int localPort, int kind, int transport)
{
    const auto* description = entry.description;
    auto list = std::make_unique<KGenericPeriodicMessageList> (description, ipAddress, port, localPort);

    // The list gets an identifier of its own. The protocol fills it first and the device's data is
    // copied over its base part afterwards, so the device's data wins where both set the same
    // field.
    auto parameterID = std::make_unique<KDSPGenericParameterID>();
    description->KfillParameterID (parameterID.get());
    if (entry.deviceData != nullptr)
        static_cast<KDeviceGenericParameterID&> (*parameterID).KcopyFrom (entry.deviceData.get());

    if (kind == kGenericReceivedList)
    {
        // These messages serve as patterns for received bytes and are not sent, hence -1 for
        // period, offset and gap. Their order decides which pattern is tried first.
        for (const auto* messageDescription : description->KgetProcessList())
        {
            auto message = std::make_unique<KGenericMessage>();
            message->KinitializeMessage (messageDescription);
            list->KaddPeriodicMessage (message, -1, -1, -1);
        }
    }
    else
    {
        // A start list takes the TCP start messages whatever the transport; a periodic list with
        // UDP takes the UDP periodic messages.
        const auto& outMessages = kind == kGenericStartList ? description->KgetTCPStartMessages()
                                  : transport == KGenericProtocolDescription::kTransportTCP ? description->KgetTCPPeriodicMessages()
                                                                                           : description->KgetUDPPeriodicMessages();
        // One counter is handed through the messages of this list in order. It is separate from
        // the per-device counters that kprepareMessage uses.
        juce::uint32 sequence = 0;
        for (const auto& outMessage : outMessages)
        {
            if (outMessage == nullptr || outMessage->KgetMessage() == nullptr)
                continue;

            auto message = std::make_unique<KGenericMessage>();
            message->KinitializeMessage (outMessage->KgetMessage());
            // The bytes are built now, with the identifier as filled above. A message that cannot
            // be built is left out, and the rest of the list is still made.
            juce::uint32 length = 0;
            if (! message->KloadMessageParamID (parameterID.get(), nullptr, {}, {}, sequence)
                || message->KgenerateMessageBuffer (length) == 0)
                continue; // the engine logged why

            // Start-up messages go out once, at connection, in order: no period.
            const int period = kind == kGenericStartList ? -1 : outMessage->KgetPeriodicTime();
            const int offset = kind == kGenericStartList ? -1 : outMessage->KgetStartOffset();
            // The gap is kept for start-up messages too: kcollectStartMessages passes it on with
            // the bytes.
            list->KaddPeriodicMessage (message, period, offset, outMessage->KgetSendGap());
        }
    }

    // Handed over after the loop, which still needed it. KprocessGenericMessage drops messages for
    // a list that has no identifier.
    list->KsetParameterID (std::move (parameterID));
    // Taken before the move below, which leaves list null.
    auto* result = list.get();
    allLists.push_back (std::move (list));
    return result;
}

KGenericDSPService::kProtocolEntry& KGenericDSPService::kaddProtocol (kProtocolTable& table, const juce::String& key,
                                                                      const juce::String& ipAddress, int port, int transport,
                                                                      int localPort, const KGenericProtocolDescription* description,
                                                                      const KDeviceGenericParameterID* deviceData)
{
    // Makes an empty entry for a new key. Lists are built below where they are missing, so an
    // entry that is already there keeps its own.
    auto& entry = table[key];
    entry.description = description;
    if (deviceData != nullptr)
    {
        // The entry owns its copy, so the caller's object need not outlive the call. It has to be
        // in place before the lists are built, because kbuildList reads it from the entry.
        entry.deviceData = std::make_unique<KDeviceGenericParameterID>();
        entry.deviceData->KcopyFrom (deviceData);
    }

    // UDP replies reach the service through the device's reply server, keyed by its port.
    if (entry.receivedList == nullptr && transport == KGenericProtocolDescription::kTransportTCP)
        entry.receivedList = kbuildList (entry, ipAddress, port, localPort, kGenericReceivedList, transport);
    if (entry.startList == nullptr && transport == KGenericProtocolDescription::kTransportTCP)
        entry.startList = kbuildList (entry, ipAddress, port, localPort, kGenericStartList, transport);
    // Built for both transports; for UDP it is the one list an entry in this table gets.
    if (entry.periodicList == nullptr)
        entry.periodicList = kbuildList (entry, ipAddress, port, localPort, kGenericPeriodicList, transport);
    return entry;
}

// Files the patterns for the messages that a device's reply server receives. The caller holds the
// table lock.
void KGenericDSPService::kaddReceiver (const juce::String& ipAddress, int boundPort, const KGenericProtocolDescription* description,
                                       const KDeviceGenericParameterID* deviceData)
{
    const auto key = kmakeKey (ipAddress, boundPort);
    if (udpReceivers.count (key) > 0)
        return; // the device's first protocol keeps its server

    auto& entry = udpReceivers[key];
    entry.description = description;
    if (deviceData != nullptr)
    {
        entry.deviceData = std::make_unique<KDeviceGenericParameterID>();
        entry.deviceData->KcopyFrom (deviceData);
    }
    // The bound port serves as both remote and local port here, since nothing is sent from this
    // list.
    entry.receivedList = kbuildList (entry, ipAddress, boundPort, boundPort, kGenericReceivedList, KGenericProtocolDescription::kTransportUDP);
}

bool KGenericDSPService::kcollectStartMessages (const juce::String& key, std::vector<juce::MemoryBlock>& messages,
                                                std::vector<int>& gaps) const
{
    // Copies the bytes out under the lock, so that the caller can send them after letting it go.
    const juce::ScopedLock tableGuard (tableLock);
    // False means that the key has no start list. A start list without messages gives true and
    // adds nothing, so callers also test the vector for being empty.
    const auto found = tcpProtocols.find (key);
    if (found == tcpProtocols.end() || found->second.startList == nullptr)
        return false;

    const auto* startList = found->second.startList;
    for (int i = 0; i < startList->KgetNumMessages(); ++i)
    {
        // Buffers, lengths and gaps share one index, and the two output vectors grow together so
        // that this still holds for the caller.
        messages.emplace_back (startList->KgetMessageBuffers()[(size_t) i], startList->KgetMessageLengths()[(size_t) i]);
        gaps.push_back (startList->KgetSendGap (i));
    }
    return true;
}

// Goes from the reply server, when the protocol needs one, to the table entry with its lists and
// then, for TCP, to the start-up messages. A failure puts a text for the user into message, except
// for a null description, which leaves it alone.
bool KGenericDSPService::KregisterGenericProtocolProcessing (const juce::String& ipAddress, const KGenericProtocolDescription* description,
                                                             const KDeviceGenericParameterID* deviceData, juce::String& message)
{
    if (description == nullptr)
        return false;

    // Registrations are serialised by the send lock, so the start-up message of one goes out
    // before the next looks at the tables; the table lock is never held while sending.
    const juce::ScopedLock sendGuard (sendLock);

    // The server that replies come back to; a device that has one already keeps it.
    int serverPort = 0;
    if (description->KisUDPServerNeeded())
    {
        const auto key = kmakeKey (ipAddress, description->KgetUDPServerPort());
        // Looked up by the described port, so protocols of one device that describe the same
        // server port share one server. 0 means that there is none yet.
        serverPort = KgetUDPServerPort (ipAddress, description->KgetUDPServerPort());
        // Receives the port the server really got: with a described port of 0 and a socket bound
        // to 50000, serverPort becomes 50000.
        juce::var bound;
        if (serverPort == 0 && ! kstartUDPServer (ipAddress, description, bound))
        {
            message = KUtility::KgetLocalizedMessageText (kGenericCannotStartServerRow) + key;
            return false;
        }
        if (serverPort == 0)
            serverPort = (int) bound;

        if (serverPort > 0)
        {
            // Taken for this step alone; starting the server above takes the table lock itself.
            const juce::ScopedLock tableGuard (tableLock);
            kaddReceiver (ipAddress, serverPort, description, deviceData);
        }
    }

    if (description->KgetTransport() == KGenericProtocolDescription::kTransportTCP)
    {
        const int port = description->KgetRemotePort();
        const auto key = kmakeKey (ipAddress, port);
        {
            const juce::ScopedLock tableGuard (tableLock);
            const auto existing = tcpProtocols.find (key);
            if (existing != tcpProtocols.end())
            {
                // The pointers are compared, not the contents. The same description again is a
                // success without another start-up message, while a different one is refused
                // because an address and port carry a single TCP protocol.
                if (existing->second.description == description)
                    return true;

                KUtility::KwriteLogText (K_LOG_ERROR, "KGenericDSPService::KregisterGenericProtocolProcessing: *** multiple TCP protocol registered to same IP address:" + key);
                message = KUtility::KgetLocalizedMessageText (kGenericAnotherProtocolRow) + ipAddress;
                return false;
            }

            // TCP entries have no fixed local port, hence the 0.
            kaddProtocol (tcpProtocols, key, ipAddress, port, KGenericProtocolDescription::kTransportTCP, 0, description, deviceData);
            // Lets the service thread send periodic messages; it stays set until
            // KstopAllGenericProtocolProcessing clears it.
            processing = true;
        }

        std::vector<juce::MemoryBlock> startMessages;
        std::vector<int> startGaps;
        kcollectStartMessages (key, startMessages, startGaps);

        // Without a running client the registration still succeeds: KsendDSPTCPCommand offers the
        // start-up messages again with each command.
        const auto client = tcpClient.Kget();
        if (client && ! startMessages.empty()
            && ! client->KsendStartupMessage (ipAddress, port, description, ! description->KisTCPKeep(), startMessages, startGaps))
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericDSPService->KregisterGenericProtocolProcessing: Error sending TCP Startup message! Skipping");
            message = KUtility::KgetLocalizedMessageText (kGenericCannotConnectRow) + key
                      + KUtility::KgetLocalizedMessageText (kGenericConnectionHeldRow);
            // Gives up the connection alone; the protocol stays in the table.
            client->KreleaseConnection (ipAddress, port, description);
            return false;
        }
        return true;
    }

    if (description->KgetTransport() == KGenericProtocolDescription::kTransportUDP)
    {
        const int port = description->KgetRemotePort();
        // Without ports of its own a protocol that needs a server sends from it, so that the
        // replies come back there.
        int localPort = description->KgetLocalUDPPort();
        // With no local port, a described server port of 0 and a server bound to 50000, messages
        // leave from 50000. A described server port other than 0 leaves the local port at 0.
        if (localPort == 0 && description->KisUDPServerNeeded() && description->KgetUDPServerPort() == 0)
            localPort = serverPort;

        const juce::ScopedLock tableGuard (tableLock);
        kaddProtocol (udpProtocols, kmakeKey (ipAddress, port), ipAddress, port, KGenericProtocolDescription::kTransportUDP,
                      localPort, description, deviceData);
        processing = true;
    }
    // Also reached for a transport that is neither TCP nor UDP; then nothing but the reply server
    // has been set up.
    return true;
}

bool KGenericDSPService::KstopAllGenericProtocolProcessing()
{
    // Cleared before anything is taken down, so that the next wake of the service thread starts no
    // new round of periodic messages.
    processing = false;

    if (const auto client = tcpClient.Kget())
        client->KinactivateAllConnections();

    // Has to come before the table lock is taken: it waits for server threads that may need that
    // lock, and it takes the send lock, which goes first in the lock order.
    kstopUDPServers();

    const juce::ScopedLock tableGuard (tableLock);
    // Drops the pointers before the lists are marked, so that no thread can find a list that is
    // about to be deleted. Both happen under one hold of the lock.
    for (auto* table : { &tcpProtocols, &udpProtocols, &udpReceivers })
        table->clear();
    tcpSequences.clear();
    udpSequences.clear();
    for (auto& list : allLists)
        list->KmarkForRemoval();
    // Takes the table lock a second time, which works because it is re-entrant. A list still in
    // use survives this call and is removed by a later clean-up.
    kremoveRetiredProcessing();
    return true;
}

bool KGenericDSPService::kstartUDPServer (const juce::String& ipAddress, const KGenericProtocolDescription* description, juce::var& boundPort)
{
    if (description == nullptr)
        return false;

    const int port = description->KgetUDPServerPort();
    const auto key = kmakeKey (ipAddress, port);
    {
        // The lock is let go again while the socket is made. The caller's send lock keeps another
        // registration from adding the same server between this check and the insertion below.
        const juce::ScopedLock tableGuard (tableLock);
        if (udpServers.count (key) > 0 || udpBoundPorts.count (key) > 0)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, "KGenericDSPService::kstartUDPServer: *** UDP port already used" + juce::String (port));
            return false;
        }
    }

    bool ok = false;
    // The constructor reports through ok whether the server can be used; a failed one is deleted
    // on return and leaves no trace in the tables.
    auto server = std::make_unique<KUDPGenericServer> (ipAddress, port, KframingOf (*description), ok, KgetNetworkContext());
    if (! ok)
        return false;

    const int bound = server->KgetBoundPort();
    boundPort = bound;
    // The service listens before the thread starts, so that the first message received already has
    // a listener.
    server->KaddGenericProtocolListener (this);
    server->startThread();

    const juce::ScopedLock tableGuard (tableLock);
    // A borrowed pointer, taken before the move below; it stays valid because the move changes the
    // owner and not the object.
    udpServersByPort.emplace (bound, server.get()); // a port that has a server keeps it
    udpBoundPorts[key] = bound;
    udpServers[key] = std::move (server);
    return true;
}

// Translates a described port into the bound one, so asking for 0 may give 50000. A result of 0
// means that the device has no such server.
int KGenericDSPService::KgetUDPServerPort (const juce::String& ipAddress, int port) const
{
    const juce::ScopedLock tableGuard (tableLock);
    const auto found = udpBoundPorts.find (kmakeKey (ipAddress, port));
    return found == udpBoundPorts.end() ? 0 : found->second;
}

void KGenericDSPService::kstopUDPServers()
{
    // Stopped outside the table lock: their threads may be waiting for it.
    std::map<juce::String, std::unique_ptr<KUDPGenericServer>> servers;
    {
        // Waits for a send in progress, which may be using a borrowed server pointer. Once the
        // tables are empty, no later send can find a server.
        const juce::ScopedLock sendGuard (sendLock);
        const juce::ScopedLock tableGuard (tableLock);
        servers.swap (udpServers);
        udpBoundPorts.clear();
        udpServersByPort.clear();
    }

    // The servers are deleted when the local map goes, after their threads have been told to stop.
    for (auto& [key, server] : servers)
    {
        server->KstopServer();
        server->stopThread (KgetNetworkContext().settings.serviceServerStopWaitMs);
    }
}

void KGenericDSPService::KstartClients()
{
    // A restart retires the old clients first, so that two sets never run side by side.
    KstopClients();

    // Each in place only once it runs: a call on another thread may take it at once.
    const auto& context = KgetNetworkContext();
    auto tcp = std::make_unique<KTCPGenericClient> (context);
    // The idle limit and the listener are set before the client starts, so they apply from its
    // first connection on.
    tcp->KsetIdleLimit (context.settings.genericClientIdleLimitMs);
    tcp->KaddListener (this);
    tcp->KstartClient();
    tcpClient.Kput (std::move (tcp));

    auto udp = std::make_unique<KUDPClient> (0, context);
    udp->KstartClient();
    udpClient.Kput (std::move (udp));
}

bool KGenericDSPService::KstopClients()
{
    kretireClient (tcpClient, [this] (KTCPGenericClient& client)
    {
        // The client is stopped while the service still listens to it, and the service signs off
        // afterwards.
        client.KstopClient();
        client.KremoveListener (this);
    });

    // No extra step here: the service is not a listener of the UDP client.
    kretireClient (udpClient);

    return true;
}

// Finds the sender's list under the table lock, then interprets the bytes without it, so that
// listeners do not run under that lock. Empty data, an unknown transport and a sender without an
// entry are dropped without a log line.
void KGenericDSPService::KprocessGenericMessage (int transport, const juce::String& address, int port,
                                                 const juce::uint8* data, int size)
{
    if (data == nullptr || size <= 0)
        return;

    const auto key = kmakeKey (address, port);
    const KGenericProtocolDescription* description = nullptr;
    KGenericPeriodicMessageList* list = nullptr;
    {
        const juce::ScopedLock tableGuard (tableLock);
        // TCP messages are found by the device's remote port, UDP messages by the bound port of
        // its reply server.
        const kProtocolTable* table = transport == KGenericProtocolDescription::kTransportTCP   ? &tcpProtocols
                                      : transport == KGenericProtocolDescription::kTransportUDP ? &udpReceivers
                                                                                                 : nullptr;
        if (table == nullptr)
            return;

        const auto found = table->find (key);
        if (found == table->end())
            return;

        // Both pointers are copied out while the lock is held, because the entry itself may be
        // cleared as soon as it is released.
        description = found->second.description;
        // Setting the in-use flag is the last test, so it is taken only when the others have
        // passed. From then on the flag must be cleared before the method ends.
        list = found->second.receivedList;
        // A list in use by another thread drops the message rather than queue it.
        if (description == nullptr || list == nullptr || list->KgetParameterID() == nullptr || ! list->KsetInUse (true))
            return;
    }

    // The in-use flag keeps the list (and so its identifier) alive until it is cleared.
    auto& parameter = *list->KgetParameterID();
    // One identifier serves the messages of this list in turn, so the protocol's fields are
    // written again before each is interpreted.
    description->KfillParameterID (&parameter);
    parameter.KsetIPText (KUtility::KconvertIPIntToText (KUtility::KconvertIPTextToInt (address)));

    if (description->KisSpecialHandling())
    {
        // The packed form skips the message patterns: the decoder fills the identifier and calls
        // back with each value it reports.
        KGenericPackedDecoder::Kdecode (data, size, parameter,
                                        [this] (KDSPGenericParameterID& filled, const juce::var& value) { kreportValue (filled, value); });
    }
    else
    {
        int cursor = 0;
        // The first pattern that accepts the bytes ends the search, so a specific pattern has to
        // stand before a more general one.
        while (auto* message = list->KgetNextMessage (cursor))
        {
            // Leaves the loop rather than the method, so that the in-use flag is still cleared
            // below.
            if (KisStopRequested())
                break;
            if (message->KinterpretMessageBuffer (data, (juce::uint32) size))
            {
                kreportMessageValues (*message, parameter);
                break;
            }
        }
    }
    // A list left in use would drop later messages for this device and could not be deleted.
    list->KsetInUse (false);
}

void KGenericDSPService::kreportMessageValues (const KGenericMessage& message, KDSPGenericParameterID& parameter)
{
    const auto* description = message.KgetMessageDescription();
    // The null test sits in the loop condition, so a message without a description reports
    // nothing.
    for (int i = 0; description != nullptr && i < description->KgetProcessProxyCount(); ++i)
    {
        // Made new in each round, so that a value from the round before cannot pass for this
        // proxy's.
        juce::var value;
        // A proxy whose value field carried nothing has no value to report.
        if (message.KreadMessageProxyParam (description->KgetProcessProxy (i), &parameter, value) && ! value.isVoid())
            kreportValue (parameter, value);
    }
}

void KGenericDSPService::kreportValue (KDSPGenericParameterID& parameter, const juce::var& value)
{
    // The key slots have just been written: the listeners find the parameter by its key.
    parameter.KupdateParameterKey();
    // Runs on the caller's thread: the one that received the message, or the one that sent a
    // command and read its reply. The identifier is reused for the next value, so a listener must
    // copy what it wants to keep.
    dspListeners.Kcall ([&] (KGenericDSPServiceListener& listener) { listener.KDSPGenericDataUpdated (&parameter, value, false); });
}

// Builds one command's bytes with the next sequence state of its key. It takes the table lock
// itself, twice and briefly, and sends nothing.
bool KGenericDSPService::kprepareMessage (const KGenericMessageDescription* description, KDSPGenericParameterID* parameter,
                                          const juce::Array<juce::var>* fieldValues, const juce::var& value, const juce::var& udpPort,
                                          kSequenceTable& sequences, const juce::String& key, juce::MemoryBlock& bytes)
{
    if (description == nullptr)
        return false;

    juce::uint32 sequence = 0;
    {
        const juce::ScopedLock tableGuard (tableLock);
        const auto found = sequences.find (key);
        // A key without an entry starts at 0.
        sequence = found == sequences.end() ? 0 : found->second;
    }

    KGenericMessage message;
    message.KinitializeMessage (description);
    juce::uint32 length = 0;
    if (! message.KloadMessageParamID (parameter, fieldValues, value, udpPort, sequence) || message.KgenerateMessageBuffer (length) == 0)
        return false;

    {
        // Stored only once the message is built: with 7 stored, a message that fails to build
        // leaves 7 in place. A send that fails later does not take the number back.
        const juce::ScopedLock tableGuard (tableLock);
        sequences[key] = sequence;
    }
    // Copied because the generated buffer belongs to the local message and goes with it.
    bytes.replaceAll (message.KgetGeneratedBuffer (length), length);
    return true;
}

// Does not consult udpProtocols, so a command needs no registration. It leaves through the reply
// server that owns the local port, or else through the UDP client.
bool KGenericDSPService::KsendDSPUDPCommand (const KGenericProtocolDescription* description, const KGenericMessageDescription* message,
                                             KDSPGenericParameterID* parameter, const juce::Array<juce::var>* fieldValues,
                                             const juce::var& value)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPUDPCommand: Error sending DSP command. Null param ID Send Aborted!");
        return false;
    }
    if (description == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPUDPCommand: Error preparing out Message. Aborted!");
        return false;
    }

    const auto& ipAddress = parameter->KgetIPText();
    const auto key = kmakeKey (ipAddress, description->KgetUDPServerPort());
    int localPort = description->KgetLocalUDPPort();
    // Without ports of its own a protocol that needs a server sends from it, so that the
    // replies come back there.
    if (description->KisUDPServerNeeded() && description->KgetUDPServerPort() == 0 && localPort == 0)
        localPort = KgetUDPServerPort (ipAddress, 0);

    // The local port has to be settled by now, because it is also an input to the message.
    juce::MemoryBlock bytes;
    if (! kprepareMessage (message, parameter, fieldValues, value, localPort, udpSequences, key, bytes))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPUDPCommand: Error preparing out Message. Aborted!");
        return false;
    }

    bool sent = false;
    {
        // Held over lookup and send, so that kstopUDPServers cannot take the server away in
        // between.
        const juce::ScopedLock sendGuard (sendLock);
        KUDPGenericServer* server = nullptr;
        // Below 1 there is no server to look for, and the client gets the port raised to at least
        // 0.
        if (localPort >= 1)
        {
            const juce::ScopedLock tableGuard (tableLock);
            const auto found = udpServersByPort.find (localPort);
            server = found == udpServersByPort.end() ? nullptr : found->second;
        }

        // A server that fails does not hand the message to the client: it would leave from
        // another port, where the reply is never heard.
        if (server != nullptr)
            sent = server->KsendMessage (ipAddress, description->KgetRemotePort(), bytes.getData(), (int) bytes.getSize());
        else if (const auto client = udpClient.Kget())
            sent = client->KsendMessage (ipAddress, description->KgetRemotePort(), juce::jmax (0, localPort), bytes.getData(),
                                         (int) bytes.getSize());
    }

    // Also covers a client that is not running, since sent then stays false.
    if (! sent)
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPUDPCommand: Error sending DSP outGoing UDP command. Send Aborted!");
    return sent;
}

// Checks the identifier, the client and the registration, then builds the message before it
// touches the connection, so a message that cannot be built opens none. With a reply description
// it waits for the answer and reports its values to the listeners.
bool KGenericDSPService::KsendDSPTCPCommand (const KGenericProtocolDescription* description, const KGenericMessageDescription* message,
                                             const KGenericMessageDescription* reply, KDSPGenericParameterID* parameter,
                                             const juce::Array<juce::var>* fieldValues, const juce::var& value)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPTCPCommand: Error sending DSP command. Null param ID Send Aborted!");
        return false;
    }
    // Held until the method returns, so that stopping the clients does not delete this one during
    // the call.
    const auto client = tcpClient.Kget();
    if (! client)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPTCPCommand: TCP Client not started yet!");
        return false;
    }

    const auto& ipAddress = parameter->KgetIPText();
    // A null description gets port 0 here and is turned away by the registration test, which is
    // why the code after that test may use the pointer.
    const int port = description != nullptr ? description->KgetRemotePort() : 0;
    const auto key = kmakeKey (ipAddress, port);
    bool registered = false;
    {
        const juce::ScopedLock tableGuard (tableLock);
        registered = description != nullptr && tcpProtocols.count (key) > 0;
    }
    if (! registered)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPTCPCommand: Protocol not registered yet, skipping TCP out message!");
        return false;
    }

    juce::MemoryBlock bytes;
    if (! kprepareMessage (message, parameter, fieldValues, value, juce::var(), tcpSequences, key, bytes))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPTCPCommand: Error preparing out Message. Aborted!");
        return false;
    }

    const bool closeWhenIdle = ! description->KisTCPKeep();
    std::vector<juce::MemoryBlock> startMessages;
    std::vector<int> startGaps;
    // Offered with each command, since the connection may have been closed since the last one. A
    // failure is logged and the command is still tried.
    if (kcollectStartMessages (key, startMessages, startGaps) && ! startMessages.empty()
        && ! client->KsendStartupMessage (ipAddress, port, description, closeWhenIdle, startMessages, startGaps))
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPReadCommand: Error sending TCP Startup message! Skipping");

    if (reply == nullptr)
    {
        if (client->KsendMessage (ipAddress, port, description, closeWhenIdle, bytes.getData(), (int) bytes.getSize()))
            return true;

        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPReadCommand: Error sending DSP outGoing TCP command. Send Aborted!");
        return false;
    }

    juce::MemoryBlock answer (kGenericReplyBufferSize);
    const int length = client->KsendMessageAndGetReply (ipAddress, port, description, closeWhenIdle, bytes.getData(),
                                                        (int) bytes.getSize(), answer);
    // A negative length means that no connection was had; 0, handled below, means that no answer
    // came. The call fails in both cases.
    if (length < 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KTCPGenericClient->KsendMessageAndGetReply: Failed to get connection! Aborted!");
        return false;
    }

    KGenericMessage replyMessage;
    replyMessage.KinitializeMessage (reply);
    // The length is held to the buffer: for a reported 1500 bytes, the 1024 that fit are
    // interpreted. False from here on does not mean that the device missed the command.
    if (length == 0
        || ! replyMessage.KinterpretMessageBuffer (static_cast<const juce::uint8*> (answer.getData()),
                                                   (juce::uint32) juce::jmin (length, (int) answer.getSize())))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KGenericDSPService->KsendDSPTCPCommand: Error reading back message. Aborted!");
        return false;
    }

    // The reply's values belong to the parameter asked for; the caller's identifier stays as it was.
    KDSPGenericParameterID replied;
    // Copied from the caller's identifier first, so that the values read from the reply are added
    // to the address and keys of the parameter asked for.
    replied.KcopyFrom (parameter);
    kreportMessageValues (replyMessage, replied);
    return true;
}

void KGenericDSPService::kperformPeriodicWork()
{
    if (processing)
    {
        ksendPeriodicMessages (KGenericProtocolDescription::kTransportTCP);
        ksendPeriodicMessages (KGenericProtocolDescription::kTransportUDP);
    }

    // Counts nominal periods, not measured time. If the period were 50 and the clean-up period
    // 1000, the 21st wake would clean up, since 1000 itself is not above the limit. It runs while
    // processing is off too, so stopped lists are also removed.
    cleanupCounterMs += KgetNetworkContext().settings.genericServicePeriodMs;
    if (cleanupCounterMs > KgetNetworkContext().settings.genericCleanupPeriodMs)
    {
        cleanupCounterMs = 0;
        kremoveRetiredProcessing();
    }
}

void KGenericDSPService::ksendPeriodicMessages (int transport)
{
    const bool isTCP = transport == KGenericProtocolDescription::kTransportTCP;
    // Without its client a transport sends nothing, not even UDP messages that a reply server
    // would carry.
    if ((isTCP && ! tcpClient.KisSet()) || (! isTCP && ! udpClient.KisSet()))
        return;

    // The lists are taken under the table lock and sent from without it; the in-use flag
    // keeps them from being deleted meanwhile.
    std::vector<KGenericPeriodicMessageList*> lists;
    {
        // Lists that are empty or already in use are passed over in this round. The send lock is
        // not needed yet, as nothing is sent here.
        const juce::ScopedLock tableGuard (tableLock);
        for (auto& [key, entry] : isTCP ? tcpProtocols : udpProtocols)
        {
            if (entry.periodicList != nullptr && entry.periodicList->KgetNumMessages() > 0 && entry.periodicList->KsetInUse (true))
                lists.push_back (entry.periodicList);
        }
    }

    for (auto* list : lists)
    {
        const int count = list->KgetNumMessages();
        // A stop request skips the remaining messages, but the outer loop goes on so that the
        // in-use flag of each collected list is cleared.
        for (int i = 0; i < count && ! threadShouldExit(); ++i)
        {
            // Each message is checked for itself, as periods and offsets differ within a list.
            if (list->KisMessageDue (i))
            {
                const auto* bytes = list->KgetMessageBuffers()[(size_t) i];
                const int size = (int) list->KgetMessageLengths()[(size_t) i];
                // Held for each send alone, not across the gaps below.
                if (isTCP)
                {
                    if (const auto client = tcpClient.Kget())
                        client->KsendMessage (list->KgetRemoteAddress(), list->KgetRemotePort(), list->KgetProtocolDescription(), false,
                                              bytes, size);
                }
                else
                {
                    // Protects the borrowed server pointer as in KsendDSPUDPCommand; taking it for
                    // one message at a time lets commands in between.
                    const juce::ScopedLock sendGuard (sendLock);
                    KUDPGenericServer* server = nullptr;
                    if (list->KgetLocalPort() > 0)
                    {
                        const juce::ScopedLock tableGuard (tableLock);
                        const auto found = udpServersByPort.find (list->KgetLocalPort());
                        server = found == udpServersByPort.end() ? nullptr : found->second;
                    }

                    if (server != nullptr)
                        server->KsendMessage (list->KgetRemoteAddress(), list->KgetRemotePort(), bytes, size);
                    else if (const auto client = udpClient.Kget())
                        client->KsendMessage (list->KgetRemoteAddress(), list->KgetRemotePort(), juce::jmax (0, list->KgetLocalPort()),
                                              bytes, size);
                }
            }

            // The gap comes from the protocol file and may be long: waited on the thread's
            // event, which a stop signals, so that no gap outlasts the stop's wait.
            const int gap = list->KgetSendGap (i);
            // Waited after each message but the last, whether or not it was due: three messages
            // with gaps of 10 ms take at least 20 ms.
            if (gap > 0 && i < count - 1)
                wait (gap);
        }
        // Lets the clean-up delete the list if the processing was stopped during the sends.
        list->KsetInUse (false);
    }
}

void KGenericDSPService::kserviceThreadEnding()
{
    // A list that the processing's stop found in use here was only marked; no periodic
    // clean-up comes once the thread ends, so it goes now.
    kremoveRetiredProcessing();
}

void KGenericDSPService::kremoveRetiredProcessing()
{
    // Lists are marked only after the tables have been cleared under this same lock, so no table
    // entry points to a list deleted here.
    const juce::ScopedLock tableGuard (tableLock);
    allLists.erase (std::remove_if (allLists.begin(), allLists.end(),
                                    [] (const std::unique_ptr<KGenericPeriodicMessageList>& list) { return list->KisRemovable(); }),
                    allLists.end());
}

int KGenericDSPService::KgetMessageListCount() const
{
    const juce::ScopedLock tableGuard (tableLock);
    // Includes lists already marked for removal until a clean-up takes them.
    return (int) allLists.size();
}

std::vector<KGenericDSPService::KRegisteredProtocol> KGenericDSPService::KgetRegisteredProtocols() const
{
    std::vector<KRegisteredProtocol> rows;
    const juce::ScopedLock tableGuard (tableLock);
    // The reply receivers are left out: they belong to protocols that the other two tables list.
    for (const auto* table : { &tcpProtocols, &udpProtocols })
    {
        for (const auto& [key, entry] : *table)
        {
            KRegisteredProtocol row;
            row.key = key;
            row.transport = table == &tcpProtocols ? KGenericProtocolDescription::kTransportTCP : KGenericProtocolDescription::kTransportUDP;
            // A borrowed pointer to the caller's description, not a copy.
            row.description = entry.description;
            if (entry.deviceData != nullptr)
            {
                // Written out while the lock is held, because the entry's device data goes when
                // the tables are cleared. A protocol registered without such data keeps the row's
                // defaults.
                juce::MemoryOutputStream text;
                row.hasDeviceData = entry.deviceData->KwriteDevAttrXML (text);
                row.deviceDataXml = text.toString();
            }
            rows.push_back (std::move (row));
        }
    }
    return rows;
}
