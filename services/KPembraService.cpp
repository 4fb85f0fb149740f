/*
 * Runs the console's side of a text-based device protocol over UDP and TCP. Datagrams enter at
 * KudpMessageHandler, where a heartbeat may lead to an information request over the command client
 * and then to an update connection. What devices send on client connections enters at
 * KpembraMessageHandler, and requests from remote peers enter at KtcpMessageHandler, which fills a
 * reply. Outgoing commands are built as messages and pass through ksendBuilt. heartBeatLock guards
 * the console's own record and the frames built from it; the group, the unread devices and the
 * update connections have a lock each.
 */
#include "services/KPembraService.h"

#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "foundation/KSystemSettings.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "net/KTCPPembraClient.h"
#include "net/KTCPProcessorKinds.h"
#include "net/KTCPServer.h"
#include "net/KUDPClient.h"
#include "net/KUDPFamilyServers.h"

#include <cstring>
#include <vector>

namespace
{
    // The destination of messages meant for no particular device.
    constexpr const char* kPembraAnyDeviceMAC = "00-00-00-00-00-00";

    // The value goes out as UTF-8 without its terminating zero, since the byte count leaves that
    // out. The result of adding is dropped here; the senders that must know whether the segment
    // went in use pembraAddStringSegment instead.
    void pembraAddTextSegment (KPembraMessage& message, KPembraCommandType command, const char* target, const juce::String& value)
    {
        message.KaddSegment (command, reinterpret_cast<const juce::uint8*> (target), (int) std::strlen (target),
                             reinterpret_cast<const juce::uint8*> (value.toRawUTF8()), (int) value.getNumBytesAsUTF8());
    }

    juce::String pembraIPText (const KIPv4Bytes& address) { return KUtility::KconvertIPBytesToText (address.data()); }

    juce::String pembraFlagText (bool on) { return on ? "1" : "0"; }

    /** Bytes as 8-bit characters (ISO 8859-1), up to a zero byte. */
    juce::String pembraLatin1 (const juce::uint8* data, int length)
    {
        juce::String text;
        if (data == nullptr)
            return text;
        // Reserves room for one byte per character and the terminator. Characters from 0x80 up
        // take two bytes in the string's UTF-8 storage, and the string grows by itself for those.
        text.preallocateBytes ((size_t) length + 1);
        for (int i = 0; i < length && data[i] != 0; ++i)
            text += (juce::juce_wchar) data[i];
        return text;
    }

    /** One segment of a received message, its texts copied. */
    struct PembraReadSegment
    {
        juce::String target;
        juce::String data;
        // Kept apart from the text because the two can differ: data whose first byte is zero gives
        // an empty string although the segment did carry data.
        bool hasData = false;
    };

    /** Every segment the message yields, in order, up to the first that cannot be read. */
    std::vector<PembraReadSegment> pembraReadSegments (KPembraMessage& message)
    {
        std::vector<PembraReadSegment> segments;
        const juce::uint8* target = nullptr;
        const juce::uint8* data = nullptr;
        int targetLength = 0, dataLength = 0;
        // Target and data are copied before the next segment is drawn, so a handler can hold the
        // whole list, stop part way and carry on from there, as the heartbeat handler does.
        while (message.KinterpretNextSegment (target, targetLength, data, dataLength))
            segments.push_back ({ pembraLatin1 (target, targetLength), pembraLatin1 (data, dataLength),
                                  data != nullptr && dataLength > 0 });
        return segments;
    }

    /** A message object of the command's value kind; null for no command. */
    std::unique_ptr<KPembraMessage> pembraMessageOfKind (KPembraCommandType command)
    {
        // The kind decides which parser reads the frame. A null result is handled by the callers
        // like a frame that does not parse, so a command without a value kind needs no case of its
        // own.
        switch (KPembraMessage::KgetCommandValueKind (command))
        {
            case KPembraMessage::kValueKindNumeric: return std::make_unique<KPembraNumericMessage>();
            case KPembraMessage::kValueKindText:    return std::make_unique<KPembraStringMessage>();
            case KPembraMessage::kValueKindBinary:  return std::make_unique<KPembraBinaryMessage>();
            default:                                return {};
        }
    }

    KIPv4Bytes pembraIPBytes (const juce::String& text)
    {
        KIPv4Bytes bytes {};
        KUtility::KconvertIPTextToBytes (text, bytes.data());
        return bytes;
    }

    // Hands back what KaddSegment returns. The KsendTCP senders for single values take 0 as a sign
    // that nothing was added and then send nothing.
    juce::uint8 pembraAddStringSegment (KPembraMessage& message, KPembraCommandType command, const juce::String& target,
                                        const juce::String& value)
    {
        return message.KaddSegment (command, reinterpret_cast<const juce::uint8*> (target.toRawUTF8()), (int) target.getNumBytesAsUTF8(),
                                    reinterpret_cast<const juce::uint8*> (value.toRawUTF8()), (int) value.getNumBytesAsUTF8());
    }

    /** Copies a built message into a server reply. */
    void pembraCopyReply (const KPembraMessage& message, juce::MemoryBlock& reply, int& replySize)
    {
        // The clamp keeps a negative length from becoming a huge size in the cast; an unbuilt
        // message then gives an empty block.
        reply.replaceAll (message.KgetMessageBuffer(), (size_t) juce::jmax (0, message.KgetMessageLength()));
        replySize = message.KgetMessageLength();
    }

    // With a segment, the frame names the reason under "/Int/Error"; without one it is a bare
    // error, which is the form used for refused project group messages, where errorNumber plays no
    // part.
    void pembraErrorReply (int errorNumber, bool withSegment, juce::MemoryBlock& reply, int& replySize)
    {
        KPembraNumericMessage error;
        error.KsetCommand (KPembraMessage::kCommandError);
        if (withSegment)
            pembraAddStringSegment (error, KPembraMessage::kCommandError, "/Int/Error", juce::String (errorNumber));
        pembraCopyReply (error, reply, replySize);
    }
}

//==============================================================================
KPembraResetProcessor::KPembraResetProcessor() : juce::Thread ("Pembra Device Reset Thread") {}

KPembraResetProcessor::~KPembraResetProcessor() { stopThread (10000); }

// List and delay are set before the thread starts, because run() reads both. Starting a thread
// that already runs has no effect in JUCE, so a caller has to see to it that one reset is armed at
// a time; KrequestDelayedReset does that with its pending flag.
void KPembraResetProcessor::KarmReset (KConcurrentListenerList<KPembraControlCommandListener>* listeners, int delayMs)
{
    listenerList = listeners;
    delay = delayMs;
    startThread();
}

// Sleeps for the delay and then asks for the reset. wait() gives false when the time has run out,
// which is the normal path; true means that the thread was woken early, and the reset is dropped.
void KPembraResetProcessor::run()
{
    if (wait (delay) || threadShouldExit())
        return; // woken only by a stop

    // Taking the list out by exchange makes one arming good for one call: a later run without a
    // new KarmReset finds null and does nothing.
    if (auto* listeners = listenerList.exchange (nullptr))
        listeners->Kcall ([] (KPembraControlCommandListener& l) { l.KResetRequested(); });
}

//==============================================================================
KPembraService::KPembraService()
    : KDeviceService ("Pembra Network Service", "KPembraService", &KNetworkSettings::pembraServicePeriodMs)
{
}

KPembraService::~KPembraService()
{
    // The order counts. The periodic thread ends first, so it sends no more heartbeats; the server
    // stops next, because its last heartbeat still needs the UDP client; the clients go last.
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopUDPServer();
    KstopTCPClients();
}

KPembraService& KPembraService::KgetInstance()
{
    // Made at the first call, which the language guards against two threads arriving together, and
    // destroyed at program exit, where the destructor stops threads and connections.
    static KPembraService service;
    return service;
}

//==============================================================================
void KPembraService::KstartTCPClients()
{
    // A second start first retires what is running, so that the slots below are not refilled while
    // older clients still hold their connections.
    KstopTCPClients();

    const auto& context = KgetNetworkContext();
    // Built before the clients, since each of them is started with this buffer and length.
    // kcheckAndCreateUpdateTCPConnection also sends the same frame when a device has no
    // subscriptions.
    keepAliveMessage.KsetCommand (KPembraMessage::kCommandKeepAlive);
    const auto* keepAlive = keepAliveMessage.KgetMessageBuffer();
    const int keepAliveLength = keepAliveMessage.KgetMessageLength();

    // Each in place only once it runs: a call on another thread may take it at once.
    auto command = std::make_unique<KTCPPembraClient> (context);
    // The service listens before the client starts, so that a message arriving right after the
    // start finds its handler. The update client below follows the same order.
    command->KaddListener (this);
    command->KstartClient (false, keepAlive, keepAliveLength);
    commandClient.Kput (std::move (command));

    auto update = std::make_unique<KTCPPembraClient> (context);
    update->KaddListener (this);
    update->KstartClient (true, keepAlive, keepAliveLength);
    updateClient.Kput (std::move (update));

    // Made, started and stopped with the others; nothing sends through it.
    auto third = std::make_unique<KTCPPembraClient> (context);
    third->KsetIdleLimit (-1);
    third->KstartClient (false, keepAlive, keepAliveLength);
    thirdClient.Kput (std::move (third));

    auto udp = std::make_unique<KUDPClient> (0, context);
    udp->KstartClient();
    udpClient.Kput (std::move (udp));
}

bool KPembraService::KstopTCPClients()
{
    // The callback runs for each of the three TCP clients: connections are made inactive, then the
    // client stops, and the service leaves its listeners last, so that it still hears what comes
    // in during the stop.
    for (auto* client : { &commandClient, &updateClient, &thirdClient })
        kretireClient (*client, [this] (KTCPPembraClient& retired)
        {
            retired.KinactivateAllConnections();
            retired.KstopClient();
            retired.KremoveListener (this);
        });

    kretireClient (udpClient);

    // With the connections gone every device is asked at its next heartbeat that wants it.
    const juce::ScopedLock sl (unreadLock);
    unreadDevices.clear();
    return true;
}

bool KPembraService::KstartUDPServer (const KDeviceID* device, juce::Array<int>& failedPorts)
{
    // Done before heartBeatLock is taken. The stop waits for server threads, and their handlers
    // take that lock themselves; waiting for them while holding it could keep both sides stuck
    // until the wait times out.
    KstopUDPServer();
    failedPorts.clearQuick();

    const juce::ScopedLock sl (heartBeatLock);
    ownMACText = {};

    systemDevice = device;
    // This text is the source address of the frames built below, and kcheckSource compares
    // incoming sources with it, so it has to be set before any message is built or handled.
    if (systemDevice != nullptr)
        ownMACText = KUtility::KconvertMACBytesToText (systemDevice->KgetMAC().data());

    // Makes the next update rebuild the frames even if the new device has the same status as the
    // old one; without it, the heartbeat could keep the former device's addresses.
    lastStatus = -1;
    kupdateSystemHeartBeatAndKeepAliveMessage();

    deviceInfoRequestMessage.KsetCommand (KPembraMessage::kCommandDevInfo);
    pembraAddTextSegment (deviceInfoRequestMessage, KPembraMessage::kCommandDevInfo, "/Int/SrcMac", ownMACText);
    // One frame serves all devices, which is why it names the any-device address and not a
    // particular destination.
    pembraAddTextSegment (deviceInfoRequestMessage, KPembraMessage::kCommandDevInfo, "/Int/DestMac", kPembraAnyDeviceMAC);
    KupdateSystemDeviceInfoMessage();

    const bool wasEnabled = heartBeatEnabled;
    // Both switches are cleared at a start, so a fresh server sends no periodic heartbeats until
    // KsetServerMode is called with both true.
    serverMode = false;
    heartBeatPermitted = false;
    deviceInfoRequestsEnabled = true;
    deviceFilterOn = false;

    bool ok = false;
    // The constructor reports through ok whether the server can be used. A failed one is dropped
    // at the end of this scope and its port is put in failedPorts. A good one gets its listener
    // before its thread starts, so that the first datagram is not lost.
    auto server = std::make_unique<KUDPPembraServer> (0, ok, KgetNetworkContext());
    if (ok)
    {
        server->KaddServerListener (this);
        server->startThread();
        udpServer = std::move (server);
    }
    else
    {
        failedPorts.add (KgetNetworkContext().settings.textProtocolDiscoveryPort);
    }

    heartBeatEnabled = serverMode && heartBeatPermitted;
    if (wasEnabled && ! heartBeatEnabled)
        ksendHeartBeatNow();

    return ok;
}

// Gives the caller a copy made under the lock, because KstartUDPServer builds this frame anew
// under the same lock. The block is empty when no request has been built.
juce::MemoryBlock KPembraService::kcopyDeviceInfoRequest()
{
    const juce::ScopedLock sl (heartBeatLock);
    const int length = deviceInfoRequestMessage.KgetMessageLength();
    return length > 0 ? juce::MemoryBlock (deviceInfoRequestMessage.KgetMessageBuffer(), (size_t) length) : juce::MemoryBlock();
}

bool KPembraService::KstopUDPServer()
{
    {
        const juce::ScopedLock sl (heartBeatLock);
        // exchange() tells whether heartbeats were on and turns them off in one step, so that the
        // farewell is sent once even if a stop is repeated. It has to go out here, while
        // systemDevice is still set.
        if (heartBeatEnabled.exchange (false))
            ksendHeartBeatNow();
    }

    const int waitMs = KgetNetworkContext().settings.serviceServerStopWaitMs;

    // The servers are told to stop before the first wait below, so that they can wind down
    // together while the loops further on wait for one thread after the other.
    if (serverMode)
        for (auto& server : tcpServers)
            if (server != nullptr)
                server->KstopServer();

    if (udpServer != nullptr)
        udpServer->KstopServer();

    // Each thread is given up to waitMs to end before its server object is destroyed. Unlike the
    // request to stop, this loop does not depend on serverMode, so servers of a mode already
    // switched off are released too.
    for (auto& server : tcpServers)
    {
        if (server != nullptr)
            server->stopThread (waitMs);
        server.reset();
    }

    if (udpServer != nullptr)
    {
        udpServer->stopThread (waitMs);
        udpServer.reset();
    }

    // The record belongs to the settings, which may delete it after the stop.
    {
        const juce::ScopedLock sl (heartBeatLock);
        systemDevice = nullptr;
    }
    KsetStopRequest (true);
    return true;
}

// Heartbeats run only when both arguments are true. Going from on to off sends one last heartbeat
// at once; going from off to on sends nothing here and leaves the first one to the next periodic
// pass.
void KPembraService::KsetServerMode (bool mode, bool permitted)
{
    const juce::ScopedLock sl (heartBeatLock);
    serverMode = mode;
    heartBeatPermitted = permitted;

    const bool wasEnabled = heartBeatEnabled.exchange (serverMode && heartBeatPermitted);
    if (wasEnabled && ! heartBeatEnabled)
        ksendHeartBeatNow();
}

// The first request arms the timer, and further ones are ignored while the flag is set. The flag
// stays set after the reset has been asked for, until KclearDelayedReset. khandleResetMessage uses
// the same flag, so requests over UDP and TCP together lead to one reset.
void KPembraService::KrequestDelayedReset()
{
    if (resetPending.exchange (true))
        return;

    resetProcessor.KarmReset (&controlListeners, KgetNetworkContext().settings.resetDelayMs);
}

void KPembraService::KclearDelayedReset()
{
    // The thread has to end before the flag is cleared. Otherwise a new request could pass the
    // flag while the old thread still runs, and starting it again would do nothing.
    resetProcessor.stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    resetPending = false;
}

//==============================================================================
void KPembraService::kperformPeriodicWork()
{
    // Under the lock, so that a heartbeat of the loop never meets the last one of a stop,
    // nor a record that the stop lets go.
    const juce::ScopedLock sl (heartBeatLock);
    if (heartBeatEnabled && systemDevice != nullptr)
        ksendHeartBeatNow();
}

// Sends at once whether or not periodic heartbeats are on; only the missing UDP client makes it
// give false.
bool KPembraService::KsendSystemHeartBeat()
{
    const juce::ScopedLock sl (heartBeatLock);
    return ksendHeartBeatNow();
}

// To be called with heartBeatLock held, as all callers in this class do, because it rebuilds and
// reads the shared frame. The result says whether a client was there to send through; a failed
// send is logged but still gives true.
bool KPembraService::ksendHeartBeatNow()
{
    if (! udpClient.KisSet())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendSystemHeartBeat: UDP Client not available. Send Aborted!");
        return false;
    }

    kupdateSystemHeartBeatAndKeepAliveMessage();
    if (! kudpSendBroadcastCommand (heartBeatMessage))
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KsendSystemHeartBeat: Error writing UDP message to remote");
    return true;
}

// Rebuilds both frames when the device's status has changed and otherwise leaves them as they are,
// which keeps the periodic heartbeat cheap. The status is the only trigger: a new address alone
// goes out with the next status change or the next KstartUDPServer. The caller holds
// heartBeatLock.
void KPembraService::kupdateSystemHeartBeatAndKeepAliveMessage()
{
    if (systemDevice == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kupdateSystemHeartBeatAndKeepAliveMessage: cannot create system heartbeat message");
        return;
    }

    const auto status = (juce::int64) systemDevice->KgetStatus();
    if (status == lastStatus)
        return;

    const auto& settings = KgetNetworkContext().settings;
    const auto statusText = juce::String (status);
    constexpr auto heartBeat = KPembraMessage::kCommandHeartBeat;

    heartBeatMessage.KsetCommand (heartBeat);
    // The order of the segments is part of the protocol. khandleHeartBeatMessage ends its first
    // pass as soon as it has address, control port and status, so source and destination must
    // stand before those three, and the details that are wanted less often come after them.
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Int/SrcMac", ownMACText);
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Int/DestMac", kPembraAnyDeviceMAC);
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/CtrlPort", juce::String (settings.textProtocolControlPort));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Status", statusText);
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Ip", pembraIPText (systemDevice->KgetIPAddress()));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Dev/Model", systemDevice->KgetModelName());
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Gateway", pembraIPText (systemDevice->KgetGateway()));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Subnet", pembraIPText (systemDevice->KgetSubnetMask()));
    pembraAddTextSegment (heartBeatMessage, heartBeat, "/Sys/Dhcp", pembraFlagText (systemDevice->KgetDHCP() != 0));

    constexpr auto keepAlive = KPembraMessage::kCommandKeepAlive;
    // The update port stands before the status on purpose: khandleKeepAlive acts on the status as
    // soon as it meets it and uses the port read up to then.
    keepAliveReplyMessage.KsetCommand (keepAlive);
    pembraAddTextSegment (keepAliveReplyMessage, keepAlive, "/Sys/UpdatePort", juce::String (settings.textProtocolUpdatePort));
    pembraAddTextSegment (keepAliveReplyMessage, keepAlive, "/Sys/Status", statusText);

    // Stored after both frames are complete, so that the early return above stands for two
    // finished frames of this status.
    lastStatus = status;
}

// Builds the frame that KtcpMessageHandler copies out for each information request. It takes no
// lock itself: KstartUDPServer calls it with heartBeatLock held, the lock under which the frame is
// also copied, and a further caller has to do the same.
void KPembraService::KupdateSystemDeviceInfoMessage()
{
    if (systemDevice == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KupdateSystemDeviceInfoMessage: cannot create system device info message");
        return;
    }

    // The console's identity is a record of the binary family, which knows the DNS server,
    // the time zone and NTP but none of the text family's own fields: those go out as a new
    // record of that family holds them, so that the reply always lists every target.
    const auto* pembra = dynamic_cast<const KPembraDeviceID*> (systemDevice);
    const auto* calvoria = dynamic_cast<const KCalvoriaDeviceID*> (systemDevice);
    const KPembraDeviceID blank;
    // Refers either to the device itself or to the blank record, so blank has to live until the
    // last segment below has been added.
    const auto& own = pembra != nullptr ? *pembra : blank;
    // Looks at the text family's record first, then at the binary family's. A device of neither
    // kind gives a zero address here, and an empty time zone and NTP off in the next two lines.
    const auto dns = pembra != nullptr ? pembra->KgetDNSIP() : calvoria != nullptr ? calvoria->KgetDNSAddress() : KIPv4Bytes {};
    const auto timeZone = pembra != nullptr ? pembra->KgetTimeZone() : calvoria != nullptr ? calvoria->KgetTimeZone() : juce::String();
    const bool ntp = pembra != nullptr ? pembra->KgetNTPEnable() != 0 : calvoria != nullptr && calvoria->KgetNTP();

    const auto& settings = KgetNetworkContext().settings;
    constexpr auto ok = KPembraMessage::kCommandOk;
    auto& m = deviceInfoReplyMessage;

    m.KsetCommand (ok);
    pembraAddTextSegment (m, ok, "/Int/SrcMac", ownMACText);
    pembraAddTextSegment (m, ok, "/Int/DestMac", kPembraAnyDeviceMAC);
    pembraAddTextSegment (m, ok, "/Sys/Ip", pembraIPText (systemDevice->KgetIPAddress()));
    pembraAddTextSegment (m, ok, "/Sys/Gateway", pembraIPText (systemDevice->KgetGateway()));
    pembraAddTextSegment (m, ok, "/Sys/Subnet", pembraIPText (systemDevice->KgetSubnetMask()));
    pembraAddTextSegment (m, ok, "/Sys/Dhcp", pembraFlagText (systemDevice->KgetDHCP() != 0));
    pembraAddTextSegment (m, ok, "/Sys/Mac", ownMACText);
    pembraAddTextSegment (m, ok, "/Dev/Model", systemDevice->KgetModelName());
    pembraAddTextSegment (m, ok, "/Dev/Name", systemDevice->KgetDeviceName());
    pembraAddTextSegment (m, ok, "/Sys/CtrlPort", juce::String (settings.textProtocolControlPort));
    pembraAddTextSegment (m, ok, "/Sys/UpdatePort", juce::String (settings.textProtocolUpdatePort));
    pembraAddTextSegment (m, ok, "/Sys/Version", systemDevice->KgetVersion());
    pembraAddTextSegment (m, ok, "/Sys/DNSIp", pembraIPText (dns));
    pembraAddTextSegment (m, ok, "/Sys/TimeZone", timeZone);
    pembraAddTextSegment (m, ok, "/Sys/NTPEnable", pembraFlagText (ntp));
    pembraAddTextSegment (m, ok, "/Dev/SerialNumber", own.KgetSerialNumber());

    // Any peer may ask for this reply: the console's password never goes out with it.
    pembraAddTextSegment (m, ok, "/Dev/Password", {});

    pembraAddTextSegment (m, ok, "/Dev/MainBoardVersion", own.KgetInfoText());
    pembraAddTextSegment (m, ok, "/Dev/Option/Installed", own.KgetFlagText());
    pembraAddTextSegment (m, ok, "/Dev/Option/Enabled", pembraFlagText (own.KisOptionEnabled()));
    pembraAddTextSegment (m, ok, "/Dev/CardID/Dante", juce::String (own.KgetCardDanteType()));
    // Slots count from 0 here but from 1 in the target, so slot 0 goes out as "/Dev/CardID/1";
    // kfillDeviceInfo takes the 1 off again. Slots of type 0 are left out. The joined target text
    // is a temporary that lives until the call ends, which is long enough because the bytes are
    // added during the call.
    for (int slot = 0; slot < KPembraDeviceID::kNumCardSlots; ++slot)
        if (own.KgetCardType (slot) != 0)
            pembraAddTextSegment (m, ok, ("/Dev/CardID/" + juce::String (slot + 1)).toRawUTF8(), juce::String (own.KgetCardType (slot)));
    pembraAddTextSegment (m, ok, "/Sys/Dante1/Mac", KUtility::KconvertMACBytesToText (own.KgetDanteMac1().data()));
    for (int slot = 0; slot < KPembraDeviceID::kNumCardSlots; ++slot)
        if (const auto version = own.KgetInfoTextAt (slot); version.isNotEmpty())
            pembraAddTextSegment (m, ok, ("/Dev/CardVersion/" + juce::String (slot + 1)).toRawUTF8(), version);
    pembraAddTextSegment (m, ok, "/Dev/SamplingRate", juce::String (own.KgetSamplingRate()));
    pembraAddTextSegment (m, ok, "/Dev/HollinRecovery", pembraFlagText (own.KisRecoveryMode()));
}

// Sends the frame to the broadcast address of the console's own subnet and then, if that is a
// different one, to the general broadcast address from the settings. True means that each send
// that was due succeeded.
bool KPembraService::kudpSendBroadcastCommand (const KPembraMessage& message)
{
    // The context is read only while a client is held: a restart of the services changes it
    // between its clients.
    const auto client = udpClient.Kget();
    if (! client)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommand: Error writing UDP message to remote");
        return false;
    }

    const auto& settings = KgetNetworkContext().settings;
    const auto address = systemDevice != nullptr ? systemDevice->KgetBroadcastText() : juce::String();
    const int port = settings.textProtocolDiscoveryPort;

    if (message.KgetMessageLength() <= 0 || ! client->KsendMessage (address, port, message.KgetMessageBuffer(), message.KgetMessageLength()))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommand: Error writing UDP message to remote");
        return false;
    }

    // Skipped when both addresses are equal, since the devices would otherwise receive the same
    // message twice.
    if (address != settings.broadcastAddress
        && ! client->KsendMessage (settings.broadcastAddress, port, message.KgetMessageBuffer(), message.KgetMessageLength()))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommand: Error writing UDP message to "
                                                  + settings.broadcastAddress);
        return false;
    }

    return true;
}

// Sends one copy through each local interface, so that devices on all attached networks can hear
// it. A failure on one interface is logged and the others are still tried; the result stays true
// in that case.
bool KPembraService::kudpSendBroadcastCommandToAllInterfaces (const KPembraMessage& message)
{
    if (message.KgetMessageLength() <= 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommandToAllInterfaces: empty message. Abort!");
        return false;
    }

    const auto client = udpClient.Kget();
    if (! client)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to generic interface");
        return false;
    }

    const auto& settings = KgetNetworkContext().settings;
    const auto interfaces = KUtility::KgetSystemSettings().localIPAddresses.Kget();
    const int port = settings.textProtocolDiscoveryPort;

    // With no local address known, an empty interface address stands for the generic interface.
    // This single send is the whole attempt, so here its failure is reported.
    if (interfaces.isEmpty())
    {
        if (! client->KsendMessageToInterface (settings.broadcastAddress, {}, port, message.KgetMessageBuffer(),
                                               message.KgetMessageLength()))
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to generic interface");
            return false;
        }
        return true;
    }

    for (const auto& interfaceAddress : interfaces)
        if (! client->KsendMessageToInterface (settings.broadcastAddress, interfaceAddress, port, message.KgetMessageBuffer(),
                                               message.KgetMessageLength()))
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommandToAllInterfaces: *** Error writing UDP message to interface :"
                                                      + interfaceAddress);
    return true;
}

bool KPembraService::kudpSendBroadcastCommandToSpecificInterfaces (const KPembraMessage& message, const juce::String& interfaceAddress)
{
    if (message.KgetMessageLength() <= 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommandToSpecificInterfaces: empty message. Abort!");
        return false;
    }

    const auto client = udpClient.Kget();
    // An address that is not, or no longer, one of the console's own is replaced by an empty one,
    // which leads to the generic interface instead of a failed send.
    const auto from = KUtility::KgetSystemSettings().localIPAddresses.Kget().contains (interfaceAddress) ? interfaceAddress : juce::String();
    if (! client
        || ! client->KsendMessageToInterface (KgetNetworkContext().settings.broadcastAddress, from,
                                              KgetNetworkContext().settings.textProtocolDiscoveryPort, message.KgetMessageBuffer(),
                                              message.KgetMessageLength()))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService::kudpSendBroadcastCommandToSpecificInterfaces: *** Error writing UDP message to interface :"
                                                  + interfaceAddress);
        return false;
    }
    return true;
}

//==============================================================================
juce::String KPembraService::kgetOwnMACText() const
{
    const juce::ScopedLock sl (heartBeatLock);
    // Once the server has stopped, systemDevice is null and the text is given as empty, although
    // ownMACText still holds the last address. The lock is re-entrant, so this may be called by
    // code that already holds it.
    return systemDevice != nullptr ? ownMACText : juce::String();
}

// Refuses the console's own address, because broadcasts come back to their sender, and any text
// that does not convert to an address. deviceID is written on success only, so a caller that
// starts it at 0 can still see that no source was accepted.
bool KPembraService::kcheckSource (const juce::String& macText, juce::uint64& deviceID) const
{
    KMACBytes bytes {};
    if (macText == kgetOwnMACText() || ! KUtility::KconvertMACTextToBytes (macText, bytes.data()))
        return false;

    deviceID = KUtility::KconvertMACBytesToInt64 (bytes.data());
    return true;
}

// A message counts as meant for this console if it names the console's own address or the
// any-device address "00-00-00-00-00-00".
bool KPembraService::kcheckDestination (const juce::String& macText) const
{
    return macText == kgetOwnMACText() || macText == kPembraAnyDeviceMAC;
}

void KPembraService::KudpMessageHandler (const juce::MemoryBlock& data, int size, juce::uint8&)
{
    // The stated size is limited to what the block holds: a size of 1500 with a block of 1024
    // bytes is read as 1024, and a negative one as 0.
    const int length = juce::jlimit (0, (int) data.getSize(), size);
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto command = KPembraMessage::KextractCommandType (bytes, length);
    if (command == KPembraMessage::kCommandNone)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KudpMessageHandler: Invalid command. Skipping message");
        return;
    }

    auto message = pembraMessageOfKind (command);
    // Worked out once for all cases. The null test comes first, so a command without a message
    // kind counts as not parsed, and && keeps a handler from being called with such a message.
    const bool parsed = message != nullptr && message->KinterpretMessageBuffer (bytes, length);

    switch (command)
    {
        case KPembraMessage::kCommandHeartBeat:
            if (! parsed || ! khandleHeartBeatMessage (*message))
                KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KudpMessageHandler: Error processing heartbeat message");
            break;
        case KPembraMessage::kCommandRun:
            if (! parsed || ! khandleRunMessage (*message))
                KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KudpMessageHandler: Error processing UDP Run message");
            break;
        case KPembraMessage::kCommandReset:
            if (! parsed || ! khandleResetMessage (*message))
                KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KudpMessageHandler: Error processing UDP device reset message");
            break;
        case KPembraMessage::kCommandSetEthernet:
            if (! parsed || ! khandleEthernetSetupMessage (*message))
                KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KudpMessageHandler: Error processing UDP device ethernet setup message");
            break;
        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService->KudpMessageHandler: Unexpected Message Command for UDP:" + juce::String (command));
            break;
    }
}

// Works in two passes: the first reads what is needed to place the heartbeat, the second reads the
// details when a listener wants them. A heartbeat that is foreign, incomplete or filtered out
// gives true, as there is nothing to report; false means that asking the device for its
// information failed.
bool KPembraService::khandleHeartBeatMessage (KPembraMessage& message)
{
    const auto segments = pembraReadSegments (message);
    juce::uint64 deviceID = 0;
    bool sourceSeen = false, destinationSeen = false, destinationPassed = false;
    bool ipSeen = false, portSeen = false, statusSeen = false;
    juce::String ip;
    int controlPort = 0;
    juce::int32 status = 0;

    // Lives outside the loop because the second pass carries on from where the first one stopped.
    size_t next = 0;
    for (; next < segments.size(); ++next)
    {
        const auto& segment = segments[next];
        if (segment.target == "/Int/SrcMac" && ! sourceSeen)
        {
            sourceSeen = true;
            if (! kcheckSource (segment.data, deviceID))
                return true;
        }
        else if (segment.target == "/Int/DestMac" && ! destinationSeen)
        {
            destinationSeen = true;
            if (! kcheckDestination (segment.data))
                return true;
            destinationPassed = true;
        }
        else if (segment.target == "/Sys/Ip" && ! ipSeen)
        {
            ipSeen = true;
            ip = segment.data;
        }
        else if (segment.target == "/Sys/CtrlPort" && ! portSeen)
        {
            portSeen = true;
            controlPort = segment.data.getIntValue();
        }
        else if (segment.target == "/Sys/Status" && ! statusSeen)
        {
            statusSeen = true;
            status = segment.data.getIntValue();
        }

        // Ends the pass once address, port and status are known. The step past the current segment
        // is made by hand, since break skips the loop's own increment and the second pass would
        // read this segment again.
        if (ipSeen && portSeen && statusSeen)
        {
            ++next;
            break;
        }
    }

    // deviceID is still 0 if no source segment came in time, so this one test covers a missing
    // source as well as the missing destination, address and port.
    if (! destinationPassed || deviceID == 0 || ip.isEmpty() || controlPort <= 0)
        return true;

    {
        // Members join the group without an address, in the project group branch of
        // KtcpMessageHandler, and get it here from their first heartbeat. This comes before the
        // filter, so addresses stay current for filtered devices too.
        const juce::ScopedLock sl (groupLock);
        const auto member = groupMembers.find (deviceID);
        if (member != groupMembers.end() && member->second != ip)
            member->second = ip;
    }

    if (deviceFilterOn && std::find (deviceFilter.begin(), deviceFilter.end(), deviceID) == deviceFilter.end())
        return true;

    // The listeners answer through these three flags, which start as false. The flags are shared
    // by all listeners, so the answer is what the last one to write them has left.
    bool ignore = false, unknown = false, infoWanted = false;
    deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceHeartBeatReceived (deviceID, ignore, unknown, infoWanted); });
    if (ignore)
        return true;

    juce::String model, gateway, subnet;
    bool dhcp = false;
    if (unknown || infoWanted)
    {
        // Starts behind the three basic values. In this pass a repeated target overwrites the
        // earlier one, whereas the first pass kept the first of each.
        for (; next < segments.size(); ++next)
        {
            const auto& segment = segments[next];
            if (segment.target == "/Dev/Model")
                model = segment.data;
            else if (segment.target == "/Sys/Gateway")
                gateway = segment.data;
            else if (segment.target == "/Sys/Subnet")
                subnet = segment.data;
            else if (segment.target == "/Sys/Dhcp")
                dhcp = segment.data == "1";
        }
    }

    if (unknown)
        deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l)
                               { l.KDeviceHeartBeatInfoReceived (deviceID, model, ip, gateway, subnet, dhcp); });

    // Named before the information is asked for: when that read fails, the device is still
    // reached where its heartbeat said.
    if (unknown || infoWanted)
        deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDevicePortsReceived (deviceID, controlPort, 0); });

    // The client is held for the exchange alone: what the listeners do with the reply may
    // wait for the message thread, which may be retiring the client.
    auto command = infoWanted && deviceInfoRequestsEnabled ? commandClient.Kget() : KRetirableSlot<KTCPPembraClient>::Handle();

    // A command connection is held while the device answers its keep-alives, and a device that
    // told its information on it is not asked again while it lives: a site of hundreds of
    // units would otherwise be asked every refresh. A device that told nothing is asked again
    // on it, but only once it has a proxy, whose refresh the manager spaces; a device without
    // one is wanted at every heartbeat.
    const bool askAgain = command && ! unknown && ktakeUnreadDevice (deviceID);
    // Two cases lead to a request: there is no command connection to this address and port yet, or
    // the device was marked after a failed read. ktakeUnreadDevice has already removed that mark,
    // and a new failure sets it again below.
    if (command && (askAgain || ! command->KhasConnection (deviceID, ip, controlPort)))
    {
        juce::MemoryBlock reply;
        int replyLength = 0;
        const int got = command->KsendMessageAndGetReply (deviceID, ip, controlPort, deviceInfoRequestMessage.KgetMessageBuffer(),
                                                          deviceInfoRequestMessage.KgetMessageLength(), reply, replyLength);
        // Releases the client before the listeners are called below, so that a thread which wants
        // to retire it does not have to wait for them.
        command.reset();

        // Only "Ok" carries the information; an "Error" answer (a device still starting, or one
        // that refuses) is a failed read as much as no reply is.
        const auto* frame = static_cast<const juce::uint8*> (reply.getData());
        // Takes the smaller of the reported length and the size of the block, so that parsing
        // stays inside the bytes that are there.
        const int frameLength = juce::jmin (replyLength, (int) reply.getSize());
        KPembraStringMessage info;
        if (got > 0 && frameLength > 0 && KPembraMessage::KextractCommandType (frame, frameLength) == KPembraMessage::kCommandOk
            && info.KinterpretMessageBuffer (frame, frameLength))
        {
            khandleDeviceInfoMessage (info);
        }
        else
        {
            kmarkDeviceUnread (deviceID, true);
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::khandleHeartBeatMessage: Error getting device info from device");
            // Gateway, subnet and DHCP are filled at this point, because a request is made only
            // when infoWanted was set, and that also ran the second pass. The status is passed on
            // as well, since the heartbeat itself was good.
            deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceInfoRequestFailed (deviceID, ip, gateway, subnet, dhcp); });
            deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceStatusReceived (deviceID, status); });
            return false;
        }
    }

    deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceStatusReceived (deviceID, status); });
    return true;
}

// Fills the record from an information reply and judges whether it is complete. True takes an
// accepted source and destination, an ID other than 0, an address and both ports. On false the
// record may be partly filled, so the callers do not pass it on.
bool KPembraService::kfillDeviceInfo (KPembraMessage& message, KPembraDeviceID& record, juce::uint64& deviceID) const
{
    bool sourceSeen = false, destinationSeen = false;
    deviceID = 0;

    for (const auto& segment : pembraReadSegments (message))
    {
        // A segment without data changes nothing, so the record keeps its default for that field
        // instead of being set to an empty or zero value.
        if (! segment.hasData)
            continue;

        const auto& t = segment.target;
        const auto& d = segment.data;
        if (t == "/Int/SrcMac")
        {
            if (sourceSeen)
                continue;
            sourceSeen = true;
            if (! kcheckSource (d, deviceID))
                return false;
        }
        else if (t == "/Int/DestMac")
        {
            if (destinationSeen)
                continue;
            destinationSeen = true;
            if (! kcheckDestination (d))
                return false;
        }
        else if (t == "/Sys/Mac")
        {
            KMACBytes mac {};
            if (KUtility::KconvertMACTextToBytes (d, mac.data()))
            {
                // The device's own address also sets the ID and replaces the one taken from the
                // source segment if that came earlier. Text that does not convert leaves both the
                // address and the ID as they were.
                record.KsetMAC (mac);
                deviceID = KUtility::KconvertMACBytesToInt64 (mac.data());
            }
        }
        else if (t == "/Sys/Ip")             record.KsetIPAddress (pembraIPBytes (d));
        else if (t == "/Sys/Gateway")        record.KsetGateway (pembraIPBytes (d));
        else if (t == "/Sys/Subnet")         { record.KsetSubnetMask (pembraIPBytes (d)); record.KupdateBroadcastAddress(); }
        else if (t == "/Sys/Dhcp")           record.KsetDHCP (d == "1" ? 1 : 0);
        else if (t == "/Sys/DNSIp")          record.KsetDNSIP (pembraIPBytes (d));
        else if (t == "/Sys/TimeZone")       record.KsetTimeZone (d);
        else if (t == "/Sys/NTPEnable")      record.KsetNTPEnable (d == "1" ? 1 : 0);
        else if (t == "/Dev/Name")           record.KsetName (d);
        else if (t == "/Dev/Model")          record.KsetModelName (d);
        else if (t == "/Sys/CtrlPort")       record.KsetControlPort ((juce::uint32) d.getIntValue());
        else if (t == "/Sys/UpdatePort")     record.KsetUpdatePort ((juce::uint32) d.getIntValue());
        else if (t == "/Sys/Version")        record.KsetVersion (d);
        else if (t == "/Sys/Dante1/Mac" || t == "/Sys/Dante2/Mac")
        {
            KMACBytes mac {};
            if (KUtility::KconvertMACTextToBytes (d, mac.data()))
                (t == "/Sys/Dante1/Mac") ? record.KsetDanteMac1 (mac) : record.KsetDanteMac2 (mac);
        }
        else if (t == "/Dev/Password")        record.KsetPassword (d);
        else if (t == "/Dev/Option/Installed") record.KsetFlagFromText (d);
        else if (t == "/Dev/CardID/Dante")    record.KsetCardDanteType (d.getIntValue());
        else if (t == "/Dev/SerialNumber")    record.KsetSerialNumber (d);
        else if (t == "/Dev/MainBoardVersion") record.KsetInfoText (d);
        else if (t == "/Dev/SamplingRate")    record.KsetSamplingRate (d.getIntValue());
        else if (t == "/Dev/HollinRecovery")  record.KsetRecoveryMode (d == "1");
        else if (t.startsWith ("/Dev/CardID/") || t.startsWith ("/Dev/CardVersion/"))
        {
            // Slots 1 to 24; any other number names no slot.
            const auto number = t.fromLastOccurrenceOf ("/", false, false);
            // Takes what follows the last slash: "/Dev/CardID/3" gives slot 3, stored at index 2.
            // Text with other characters or more than two digits gives 0, which the range test
            // below rejects along with numbers past the last slot, such as 25.
            const int slot = number.containsOnly ("0123456789") && number.length() <= 2 ? number.getIntValue() : 0;
            if (slot >= 1 && slot <= KPembraDeviceID::kNumCardSlots)
            {
                if (t.startsWith ("/Dev/CardID/"))
                    record.KsetCardType (slot - 1, d.getIntValue());
                else
                    record.KsetInfoTextAt ((unsigned int) (slot - 1), d);
            }
        }
    }

    record.KsetDeviceID (deviceID);
    return sourceSeen && destinationSeen && deviceID != 0 && record.KgetIPText().isNotEmpty() && record.KgetControlPort() != 0 && record.KgetUpdatePort() != 0;
}

// Used for replies to the request that a heartbeat started. An incomplete reply is passed over
// without a word to the listeners, and the result is true either way. The listeners get a pointer
// to a local record, so it is good for the length of the call only.
bool KPembraService::khandleDeviceInfoMessage (KPembraMessage& message)
{
    KPembraDeviceID record;
    juce::uint64 deviceID = 0;
    if (kfillDeviceInfo (message, record, deviceID))
    {
        // The mark is removed before the listeners hear of the device, so that the next heartbeat
        // does not ask again on the connection that is already open.
        kmarkDeviceUnread (deviceID, false);
        deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceInfoReceived (deviceID, &record, true, false); });
        kcheckAndCreateUpdateTCPConnection (deviceID, record.KgetIPText(), (int) record.KgetUpdatePort());
    }
    return true;
}

// For a caller that asked one particular device: the reply must be complete and carry the expected
// ID, otherwise nothing is announced. The record is the caller's, so it stays available after the
// call, and the listeners get true as their last argument where the other overload gives false.
bool KPembraService::khandleDeviceInfoMessage (KPembraMessage& message, juce::uint64 expectedDeviceID, KPembraDeviceID& record)
{
    juce::uint64 deviceID = 0;
    if (! kfillDeviceInfo (message, record, deviceID) || deviceID != expectedDeviceID)
        return false;

    kmarkDeviceUnread (deviceID, false);
    deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceInfoReceived (deviceID, &record, true, true); });
    kcheckAndCreateUpdateTCPConnection (deviceID, record.KgetIPText(), (int) record.KgetUpdatePort());
    return true;
}

// Tests and clears in one step under the lock, so that of two threads asking for the same device
// only one gets true. The caller then owes the device a request and has to mark it again if that
// fails.
bool KPembraService::ktakeUnreadDevice (juce::uint64 deviceID)
{
    const juce::ScopedLock sl (unreadLock);
    return unreadDevices.erase (deviceID) != 0;
}

void KPembraService::kmarkDeviceUnread (juce::uint64 deviceID, bool unread)
{
    const juce::ScopedLock sl (unreadLock);
    if (unread)
        unreadDevices.insert (deviceID);
    else
        unreadDevices.erase (deviceID);
}

bool KPembraService::khandleRunMessage (KPembraMessage& message)
{
    juce::uint64 deviceID = 0;
    juce::String sourceText;
    bool sourceSeen = false, destinationSeen = false, request = false, response = false;

    for (const auto& segment : pembraReadSegments (message))
    {
        if (segment.target == "/Int/SrcMac" && ! sourceSeen)
        {
            sourceSeen = true;
            sourceText = segment.data;
            // Leaves the loop at a source that is not accepted, so a test segment standing behind
            // it is not seen and not answered. ksendUDPTestResponse puts both addresses in front
            // of its test segment to suit this order.
            if (! kcheckSource (segment.data, deviceID))
                break;
        }
        else if (segment.target == "/Int/DestMac" && ! destinationSeen)
        {
            destinationSeen = true;
            if (! kcheckDestination (segment.data))
                break;
        }
        else if (segment.target == "/Int/UdpTest")
            request = true;
        else if (segment.target == "/Int/UdpTestResp")
            response = true;
    }

    // A message that holds both test targets is handled as a request. A response counts only with
    // a source that was accepted, because the listeners are told which device answered.
    if (request)
        ksendUDPTestResponse (sourceText);
    else if (response && deviceID != 0)
        deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceUDPTestResponseReceived (deviceID); });
    return true;
}

// The answer is broadcast on all interfaces and finds its receiver by the destination address in
// the frame. Without a requester's address nobody would accept it, so nothing is sent.
void KPembraService::ksendUDPTestResponse (const juce::String& requesterMAC)
{
    if (requesterMAC.isEmpty())
        return;

    constexpr auto run = KPembraMessage::kCommandRun;
    KPembraStringMessage response;
    response.KsetCommand (run);
    pembraAddTextSegment (response, run, "/Int/SrcMac", kgetOwnMACText());
    pembraAddTextSegment (response, run, "/Int/DestMac", requesterMAC);
    pembraAddTextSegment (response, run, "/Int/UdpTestResp", "1");
    kudpSendBroadcastCommandToAllInterfaces (response);
}

// Unlike a reset over TCP, this one reaches the listeners at once, as no reply has to go out
// first. The result is the pending flag, so a repeated message after an accepted reset also gives
// true and is not logged as an error.
bool KPembraService::khandleResetMessage (KPembraMessage& message)
{
    juce::uint64 deviceID = 0;
    bool sourcePassed = false, destinationPassed = false, sourceSeen = false, destinationSeen = false;
    for (const auto& segment : pembraReadSegments (message))
    {
        if (segment.target == "/Int/SrcMac" && ! sourceSeen)
        {
            sourceSeen = true;
            // The result is stored and tested in one step: a failed check ends the loop and leaves
            // sourcePassed false for the test at the end.
            if (! (sourcePassed = kcheckSource (segment.data, deviceID)))
                break;
        }
        else if (segment.target == "/Int/DestMac" && ! destinationSeen)
        {
            destinationSeen = true;
            if (! (destinationPassed = kcheckDestination (segment.data)))
                break;
        }
    }

    // The flag is exchanged only after both checks have passed, since && stops at the first false;
    // a refused message therefore cannot block a later valid reset.
    if (sourcePassed && destinationPassed && ! resetPending.exchange (true))
        controlListeners.Kcall ([] (KPembraControlCommandListener& l) { l.KResetRequested(); });
    return resetPending;
}

bool KPembraService::khandleEthernetSetupMessage (KPembraMessage& message)
{
    juce::uint64 deviceID = 0;
    bool sourcePassed = false, destinationPassed = false, sourceSeen = false, destinationSeen = false, dhcpSeen = false;
    KIPv4Bytes ip {}, gateway {}, subnet {}, dns {};
    // A message that does not mention DHCP asks for DHCP to be on. Addresses it does not mention
    // stay zero and are handed to the listeners like that.
    bool dhcp = true;

    for (const auto& segment : pembraReadSegments (message))
    {
        const auto& t = segment.target;
        if (t == "/Int/SrcMac" && ! sourceSeen)
        {
            sourceSeen = true;
            if (! (sourcePassed = kcheckSource (segment.data, deviceID)))
                break;
        }
        else if (t == "/Int/DestMac" && ! destinationSeen)
        {
            destinationSeen = true;
            if (! (destinationPassed = kcheckDestination (segment.data)))
                break;
        }
        else if (t == "/Sys/Ip")      ip = pembraIPBytes (segment.data);
        else if (t == "/Sys/Gateway") gateway = pembraIPBytes (segment.data);
        else if (t == "/Sys/Subnet")  subnet = pembraIPBytes (segment.data);
        else if (t == "/Sys/DNSIp")   dns = pembraIPBytes (segment.data);
        else if (t == "/Sys/Dhcp" && ! dhcpSeen)
        {
            dhcpSeen = true;
            dhcp = segment.data == "1";
        }
    }

    if (! (sourcePassed && destinationPassed))
        return false;

    // Called after all segments are read, so the listeners get one whole set of values. The
    // pointers lead to local arrays, and a listener that needs the addresses later has to copy
    // them.
    controlListeners.Kcall ([&] (KPembraControlCommandListener& l)
                            { l.KEthernetSetupRequested (ip.data(), gateway.data(), subnet.data(), dhcp, dns.data()); });
    return true;
}

//==============================================================================
void KPembraService::KpembraMessageHandler (juce::uint64 deviceID, const juce::String& address, int port,
                                            juce::MemoryBlock& message, int length)
{
    // Handles what arrives on the connections that the console itself opened: keep-alive answers
    // and pushed updates. No other command is expected here, and there is no reply to give, so
    // anything else is logged and dropped.
    const int size = juce::jlimit (0, (int) message.getSize(), length);
    const auto* bytes = static_cast<const juce::uint8*> (message.getData());
    const auto command = KPembraMessage::KextractCommandType (bytes, size);

    if (command == KPembraMessage::kCommandNone)
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KpembraMessageHandler: Invalid command. Skipping message");
    else if (command == KPembraMessage::kCommandKeepAlive)
        khandleKeepAlive (deviceID, address, port, bytes, size);
    else if (command == KPembraMessage::kCommandUpdate || command == KPembraMessage::kCommandUpdateStr)
        khandleUpdate (deviceID, command, bytes, size);
    else
        KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService->KpembraMessageHandler: Error Invalid message command detected. Command:"
                                                  + juce::String (command));
}

void KPembraService::khandleKeepAlive (juce::uint64 deviceID, const juce::String& address, int port, const juce::uint8* data, int length)
{
    // Only answers from the control port can announce an update port, so keep-alives on update
    // connections end here and do not open further connections.
    if (port != KgetNetworkContext().settings.textProtocolControlPort)
        return;

    auto message = pembraMessageOfKind (KPembraMessage::kCommandKeepAlive);
    if (message == nullptr || ! message->KinterpretMessageBuffer (data, length))
        return;

    int updatePort = 0;
    juce::int32 status = 0;
    bool statusSeen = false;
    // Segments are acted on in the order they come, so the port counts only if it stands before
    // the status, as it does in the frame built by kupdateSystemHeartBeatAndKeepAliveMessage.
    for (const auto& segment : pembraReadSegments (*message))
    {
        if (segment.target == "/Sys/UpdatePort")
        {
            updatePort = segment.hasData ? segment.data.getIntValue() : 0;
        }
        else if (segment.target == "/Sys/Status")
        {
            status = segment.hasData ? segment.data.getIntValue() : 0;
            statusSeen = statusSeen || segment.hasData;

            // A device in this state takes no update connection; ID 99 is no real device.
            if ((status & 0x20) == 0 && deviceID != 99)
            {
                // Named before the connection opens, so that what is sent to the device's
                // update port goes where the connection is, also before its information came.
                if (updatePort > 0)
                    deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDevicePortsReceived (deviceID, 0, updatePort); });
                // This runs at each keep-alive, but it returns early when the connection exists,
                // so in the steady state it costs one lookup.
                kcheckAndCreateUpdateTCPConnection (deviceID, address, updatePort);
            }
        }
    }

    // Reported after the loop, so that listeners hear of the status once per message and after the
    // update connection has been dealt with.
    if (statusSeen)
        deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceStatusReceived (deviceID, status); });
}

void KPembraService::khandleUpdate (juce::uint64 deviceID, KPembraCommandType command, const juce::uint8* data, int length)
{
    auto message = pembraMessageOfKind (command);
    if (message == nullptr || ! message->KinterpretMessageBuffer (data, length))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KpembraMessageHandler: Error processing update message");
        return;
    }

    // Sent once per message and before its values, so a listener that tracks signs of life hears
    // from the device even if the update carries no segment.
    deviceListeners.Kcall ([&] (KPembraDeviceServiceListener& l) { l.KDeviceUpdateReceived (deviceID); });

    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;
    // Walks the raw segments instead of using pembraReadSegments, because the key is worked out
    // from the target's bytes. Values reach the listeners one at a time, in the order of the
    // message.
    while (message->KinterpretNextSegment (target, targetLength, value, valueLength))
    {
        juce::uint64 key = 0;
        KPembraMessage::KdetermineTargetID (target, targetLength, key);
        const auto text = pembraLatin1 (value, valueLength);
        dspListeners.Kcall ([&] (KPembraDSPServiceListener& l) { l.KDSPPembraDataUpdated (deviceID, key, text); });
    }
}

void KPembraService::KfilterMessage (int, const juce::uint8*, int, bool*)
{
}

//==============================================================================
bool KPembraService::ktcpSendControlCommandAndGetReply (KDeviceID* device, const KPembraMessage& message, juce::MemoryBlock& reply,
                                                        int* replyLength)
{
    int length = 0;
    if (! kexchangeRequest (device, message, reply, length,
                            "KPembraService::ktcpSendControlCommandAndGetReply: Null device to send to! Operation aborted!",
                            "KPembraService->ktcpSendControlCommandAndGetReply: Error writing TCP message to remote. "
                            "Checking whether need to retry..."))
        return false;

    // The length is optional for the caller and is written only after a successful exchange.
    if (replyLength != nullptr)
        *replyLength = length;
    return true;
}

bool KPembraService::ktcpSendControlCommandNoReply (KDeviceID* device, const KPembraMessage& message)
{
    // The cast gives null for a null device and also for a device of another family, so this
    // single test covers both.
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    if (pembra == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::ktcpSendControlCommandNoReply: Null device to send to! Operation aborted!");
        return false;
    }

    const auto command = commandClient.Kget();
    if (! command
        || ! command->KsendMessage (pembra->KgetDeviceID(), pembra->KgetIPText(), (int) pembra->KgetControlPort(), false,
                                    message.KgetMessageBuffer(), message.KgetMessageLength()))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->ktcpSendControlCommandNoReply: Error writing TCP message to remote. "
                                          "Checking whether need to retry...");
        return false;
    }
    return true;
}

bool KPembraService::ktcpSendAysncCommand (KDeviceID* device, const KPembraMessage& message)
{
    auto* pembra = dynamic_cast<KPembraDeviceID*> (device);
    if (pembra == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::ktcpSendAysncCommand: Null device to send to! Operation aborted!");
        return false;
    }

    const auto id = pembra->KgetDeviceID();
    const auto& ip = pembra->KgetIPText();
    const int port = (int) pembra->KgetUpdatePort();
    const auto update = updateClient.Kget();
    // A device whose update port is not known yet has no update connection to send on; the
    // subscriptions go with the list that the connection sends when it opens.
    if (! update || id == 0 || port <= 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::ktcpSendAysncCommand: Error writing TCP async message to remote, null connection or ID");
        return false;
    }

    // Opens the update connection if there is none, so that the device gets its subscription list
    // before this message. The result is not used, because false also means that the connection
    // was there already.
    kcheckAndCreateUpdateTCPConnection (id, ip, port);
    if (! update->KsendMessage (id, ip, port, false, message.KgetMessageBuffer(), message.KgetMessageLength()))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::ktcpSendAysncCommand: Error writing TCP async message to remote, null connection or ID");
        return false;
    }
    return true;
}

// The common end of the KsendTCP senders. A message that could not be built is not sent but is
// logged and reported like a failed send, so the senders need no error path of their own.
// operation is the sender's name for the log.
bool KPembraService::ksendBuilt (KDeviceID* device, const KPembraMessage& message, bool built, bool waitForReply, const char* operation)
{
    bool sent = false;
    if (built)
    {
        if (waitForReply)
        {
            // The reply is waited for but its content is not passed on: here success means that
            // the exchange worked, not that the device agreed.
            juce::MemoryBlock reply (1024);
            int replyLength = 0;
            sent = ktcpSendControlCommandAndGetReply (device, message, reply, &replyLength);
        }
        else
        {
            sent = ktcpSendControlCommandNoReply (device, message);
        }
    }

    if (! sent)
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KPembraService->") + operation + ": Error sending message");
    return sent;
}

bool KPembraService::KsendTCPCommand (KDeviceID* device, const juce::String& target, const juce::String& value)
{
    KPembraNumericMessage message;
    // The segment is added only if the command was accepted, because && stops at the first
    // failure. The other senders for single values build their messages in the same way.
    const bool built = message.KsetCommand (KPembraMessage::kCommandSet)
                    && pembraAddStringSegment (message, KPembraMessage::kCommandSet, target, value) != 0;
    return ksendBuilt (device, message, built, true, "KsendTCPCommand");
}

bool KPembraService::KsendTCPCommandNoReply (KDeviceID* device, const juce::String& target, const juce::String& value)
{
    KPembraNumericMessage message;
    const bool built = message.KsetCommand (KPembraMessage::kCommandSet)
                    && pembraAddStringSegment (message, KPembraMessage::kCommandSet, target, value) != 0;
    return ksendBuilt (device, message, built, false, "KsendTCPCommandNoReply");
}

// Takes the command from the caller, so one method serves all text commands with a single target
// and value, while KsendTCPCommand is tied to the numeric Set.
bool KPembraService::KsendTCPStringCommand (KDeviceID* device, KPembraCommandType command, const juce::String& target,
                                            const juce::String& value)
{
    KPembraStringMessage message;
    const bool built = message.KsetCommand (command) && pembraAddStringSegment (message, command, target, value) != 0;
    return ksendBuilt (device, message, built, true, "KsendTCPStringCommand");
}

bool KPembraService::KsendTCPStringCommandNoReply (KDeviceID* device, KPembraCommandType command, const juce::String& target,
                                                   const juce::String& value)
{
    KPembraStringMessage message;
    const bool built = message.KsetCommand (command) && pembraAddStringSegment (message, command, target, value) != 0;
    return ksendBuilt (device, message, built, false, "KsendTCPStringCommandNoReply");
}

bool KPembraService::KsendTCPBinaryCommand (KDeviceID* device, KPembraCommandType command, const juce::String& target,
                                            const juce::uint8* data, int dataLength)
{
    KPembraBinaryMessage message;
    // The data is added with its own length and without a detour through a string, so zero bytes
    // inside it are kept.
    const bool built = message.KsetCommand (command)
                    && message.KaddSegment (command, reinterpret_cast<const juce::uint8*> (target.toRawUTF8()),
                                            (int) target.getNumBytesAsUTF8(), data, dataLength) != 0;
    return ksendBuilt (device, message, built, true, "KsendTCPBinaryCommand");
}

// Differs from KsendTCPBinaryCommand in two ways: the command is fixed to Upload, and the call
// does not wait for the device's answer.
bool KPembraService::KsendTCPBinaryCommandNoReply (KDeviceID* device, const juce::String& target, const juce::uint8* data, int dataLength)
{
    constexpr auto upload = KPembraMessage::kCommandUpload;
    KPembraBinaryMessage message;
    const bool built = message.KsetCommand (upload)
                    && message.KaddSegment (upload, reinterpret_cast<const juce::uint8*> (target.toRawUTF8()),
                                            (int) target.getNumBytesAsUTF8(), data, dataLength) != 0;
    return ksendBuilt (device, message, built, false, "KsendTCPBinaryCommandNoReply");
}

bool KPembraService::KsendTCPMultiSegmentStringCommand (KDeviceID* device, const juce::StringArray& targets, const juce::StringArray& values)
{
    constexpr auto setStr = KPembraMessage::kCommandSetStr;
    KPembraStringMessage message;
    bool built = message.KsetCommand (setStr);

    // Pairs are matched by index, and the surplus of a longer list is ignored. Up to 255 pairs go
    // into one message; the 256th brings the one-byte count back to 0, and the whole command is
    // then refused rather than sent in part.
    for (int i = 0; built && i < targets.size() && i < values.size(); ++i)
    {
        pembraAddStringSegment (message, setStr, targets[i], values[i]);

        // The count is one byte: 0 here means nothing went in yet, or 256 pairs did.
        if (message.KgetSegmentCount() == 0)
            built = false;
    }

    return ksendBuilt (device, message, built, true, "KsendTCPMultiSegmentStringCommand");
}

//==============================================================================
bool KPembraService::kcheckAndCreateUpdateTCPConnection (juce::uint64 deviceID, const juce::String& address, int updatePort)
{
    const auto update = updateClient.Kget();
    if (! update || deviceID == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kcheckAndCreateUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID");
        return false;
    }

    // False means that no connection was opened by this call, which covers an existing connection
    // as well as an error. The callers do not use the result.
    if (update->KhasConnection (deviceID, address, updatePort))
        return false;

    juce::StringArray targets;
    // The listeners know what the console wants to hear from this device. Asking them at this
    // point makes a new connection subscribe to everything again after the old one was lost.
    dspListeners.Kcall ([&] (KPembraDSPServiceListener& l) { l.KgetDeviceSubscriptionList (deviceID, targets); });

    if (! targets.isEmpty())
    {
        constexpr auto subscribe = KPembraMessage::kCommandSubscribe;
        KPembraNumericMessage message;
        message.KsetCommand (subscribe);
        for (const auto& target : targets)
            pembraAddStringSegment (message, subscribe, target, {});

        if (! update->KsendStartupMessage (deviceID, address, updatePort, message.KgetMessageBuffer(), message.KgetMessageLength()))
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kcheckAndCreateUpdateTCPConnection: Error sending initial startup subscription message");
        return true;
    }

    // With nothing to subscribe to, a keep-alive serves as the first message, so that the
    // connection is opened all the same and later subscriptions find it ready.
    if (! update->KsendMessage (deviceID, address, updatePort, false, keepAliveMessage.KgetMessageBuffer(),
                                keepAliveMessage.KgetMessageLength()))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kcheckAndCreateUpdateTCPConnection: Error connectin update TCP connection");
        return false;
    }
    return true;
}

bool KPembraService::kunscribeAllforUpdateTCPConnection (juce::uint64 deviceID, const juce::String& address, int updatePort)
{
    const auto update = updateClient.Kget();
    if (! update || deviceID == 0)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kunscribeAllforUpdateTCPConnection: Error writing TCP async message to remote, null connection or ID");
        return false;
    }

    // Without a connection there is nothing to cancel, and sending would only open a new one, so
    // this counts as done.
    if (! update->KhasConnection (deviceID, address, updatePort))
        return true;

    juce::StringArray targets;
    dspListeners.Kcall ([&] (KPembraDSPServiceListener& l) { l.KgetDeviceSubscriptionList (deviceID, targets); });
    if (targets.isEmpty())
        return true;

    constexpr auto unsubscribe = KPembraMessage::kCommandUnsubscribe;
    KPembraNumericMessage message;
    message.KsetCommand (unsubscribe);
    // Names the same targets as the startup message does, each with an empty value. A failed send
    // is logged, but the result stays true.
    for (const auto& target : targets)
        pembraAddStringSegment (message, unsubscribe, target, {});

    if (! update->KsendMessage (deviceID, address, updatePort, false, message.KgetMessageBuffer(), message.KgetMessageLength()))
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::kunscribeAllforUpdateTCPConnection: Error sending unsubscribe all message");
    return true;
}

//==============================================================================
void KPembraService::KtcpConnectionCreatedHandler (KTCPProcessor* processor, int port)
{
    if (dynamic_cast<KTCPPembraProcessor*> (processor) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KtcpConnectionCreatedHandler: Invalid Protocol");
        return;
    }

    // Only connections on the update port are registered and numbered. KtcpMessageHandler tells
    // them from control connections by the ID, so a connection on another port must not get one
    // here.
    if (port != KgetNetworkContext().settings.textProtocolUpdatePort)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "******* TCP other connection type setup -> At Port:" + juce::String (port));
        return;
    }

    juce::uint32 id = 0;
    {
        // The accept thread adds connections while the network timer's tick removes them.
        const juce::ScopedLock sl (updateConnectionLock);
        // The map is keyed by ID, so finding a processor that is already registered takes a walk
        // over all entries.
        for (const auto& entry : updateConnections)
        {
            if (entry.second == processor)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KtcpConnectionCreatedHandler: duplicate update TCP connection detected. ignore this new one!");
                return;
            }
        }

        // IDs count up from 1 and skip 0 when they wrap.
        id = ++lastConnectionID == 0 ? ++lastConnectionID : lastConnectionID;
        // An ID can still be in use after the counter has wrapped around its 32 bits. The new
        // connection is then left unregistered, so that the entry of the older one is not
        // overwritten.
        if (id == 0 || updateConnections.count (id) != 0)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KtcpConnectionCreatedHandler: Cannot obtain next unique ID. ignore this connection");
            return;
        }

        // The processor carries its own ID, which lets KtcpConnectionRemovedHandler find the entry
        // again without a search.
        processor->KsetConnectionID ((int) id);
        updateConnections[id] = processor;
    }
    KUtility::KwriteLogText (K_LOG_ERROR, "******* TCP Update connection setup ID " + juce::String (id) + " -> Port:" + juce::String (port));
    // Called after the lock has been released, with the ID held by value, so a listener may use
    // the service from within the call.
    controlListeners.Kcall ([id] (KPembraControlCommandListener& l) { l.KUpdateConnectionCreated (id); });
}

void KPembraService::KtcpConnectionRemovedHandler (KTCPProcessor* processor, int port)
{
    KUtility::KwriteLogText (K_LOG_ERROR, "*** Detected TCP connection removed : Port: " + juce::String (port));
    if (dynamic_cast<KTCPPembraProcessor*> (processor) == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KtcpConnectionRemovedHandler: Invalid Protocol");
        return;
    }

    if (port != KgetNetworkContext().settings.textProtocolUpdatePort)
        return;

    const auto id = (juce::uint32) processor->KgetConnectionID();
    KUtility::KwriteLogText (K_LOG_ERROR, "****** TCP connection removed ID " + juce::String (id) + " -> Port:" + juce::String (port));

    {
        const juce::ScopedLock sl (updateConnectionLock);
        const auto found = updateConnections.find (id);
        // The processor is compared as well as the ID, so that a connection which was never
        // registered cannot remove the entry of another one that has the same number.
        if (found == updateConnections.end() || found->second != processor)
        {
            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService::KtcpConnectionRemovedHandler: Cannot location connection to remote. Ignore!");
            return;
        }
        updateConnections.erase (found);
    }

    // Listeners are called without the service's locks held.
    controlListeners.Kcall ([id] (KPembraControlCommandListener& l) { l.KUpdateConnectionRemoved (id); });
}

void KPembraService::KtcpMessageHandler (int connectionID, juce::MemoryBlock& data, int size, juce::MemoryBlock& reply,
                                         int& replySize, juce::uint8&)
{
    // A size of 0 tells the caller that there is nothing to send back. Each branch that answers
    // sets it through pembraCopyReply or pembraErrorReply.
    replySize = 0;
    const int length = juce::jlimit (0, (int) data.getSize(), size);
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());
    const auto command = KPembraMessage::KextractCommandType (bytes, length);
    if (command == KPembraMessage::kCommandNone)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KtcpMessageHandler: Invalid command. Skipping message");
        return;
    }

    auto message = pembraMessageOfKind (command);
    const bool parsed = message != nullptr && message->KinterpretMessageBuffer (bytes, length);
    const juce::uint8* target = nullptr;
    const juce::uint8* value = nullptr;
    int targetLength = 0, valueLength = 0;

    switch (command)
    {
        case KPembraMessage::kCommandKeepAlive:
        {
            // The update and the copy happen under one lock, so that the reply is not taken from a
            // frame that another thread is rebuilding. The request's own content is not looked at.
            const juce::ScopedLock sl (heartBeatLock);
            kupdateSystemHeartBeatAndKeepAliveMessage();
            pembraCopyReply (keepAliveReplyMessage, reply, replySize);
            return;
        }

        case KPembraMessage::kCommandDevInfo:
            if (! parsed)
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KtcpMessageHandler: Error processing device info request message");
                pembraErrorReply (0, true, reply, replySize);
                return;
            }
        {
            const juce::ScopedLock sl (heartBeatLock); // the frame is rebuilt at start
            pembraCopyReply (deviceInfoReplyMessage, reply, replySize);
            return;
        }

        case KPembraMessage::kCommandProjectGroup:
        {
            if (! parsed || ! message->KinterpretNextSegment (target, targetLength, value, valueLength))
            {
                KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KtcpMessageHandler: Error processing project group setup message");
                pembraErrorReply (0, false, reply, replySize);
                return;
            }
            if (pembraLatin1 (target, targetLength) != "/Dev/GroupID")
            {
                pembraErrorReply (0, false, reply, replySize);
                return;
            }

            // The console's own ID may be in the list that a peer sends to all members; it is left
            // out below, so that the console does not count itself as a remote member.
            const auto ownID = systemDevice != nullptr ? systemDevice->KgetDeviceID() : 0;
            std::vector<juce::uint64> added;
            {
                // The new list replaces the old one in steps: clear, tell the listeners, fill,
                // tell them what was added. The lock is held for the two changes to the map and
                // released for the calls, so that a listener may take it or wait for another
                // thread.
                const juce::ScopedLock sl (groupLock);
                groupMembers.clear();
            }
            controlListeners.Kcall ([] (KPembraControlCommandListener& l) { l.KProjectGroupCleared(); });
            {
                const juce::ScopedLock sl (groupLock);
                // IDs are packed as 8 bytes each, high byte first: 20 bytes of data give two IDs,
                // and the last 4 bytes are ignored. An ID whose last two bytes are 0x01 0x02, with
                // zeros before them, becomes 258. The test for null comes first, so a segment
                // without data gives an empty group.
                for (int i = 0; value != nullptr && i + 8 <= valueLength; i += 8)
                {
                    juce::uint64 id = 0;
                    for (int b = 0; b < 8; ++b)
                        id = (id << 8) | value[i + b];
                    if (id != ownID && groupMembers.count (id) == 0)
                    {
                        // The address stays empty until khandleHeartBeatMessage sees this device.
                        // Since the ID is in the map from now on, a second copy of it in the same
                        // message is passed over.
                        groupMembers[id] = {};
                        added.push_back (id);
                    }
                }
            }
            if (! added.empty())
                controlListeners.Kcall ([&added] (KPembraControlCommandListener& l)
                                        { l.KProjectGroupDevicesAdded (added.data(), (int) added.size()); });

            KPembraStringMessage ok;
            ok.KsetCommand (KPembraMessage::kCommandOk);
            pembraCopyReply (ok, reply, replySize);
            return;
        }

        case KPembraMessage::kCommandGetFileInfo:
        case KPembraMessage::kCommandDeleteFile:
        case KPembraMessage::kCommandUploadFile:
        case KPembraMessage::kCommandDownloadFile:
        {
            if (! parsed || ! message->KinterpretNextSegment (target, targetLength, value, valueLength))
            {
                pembraErrorReply (1, true, reply, replySize);
                return;
            }

            // The listeners fill this message through the reference they get, and it goes back in
            // the state they leave it in, Ok being the command it starts with. Only the first
            // segment of the request is used.
            KPembraStringMessage answer;
            answer.KsetCommand (KPembraMessage::kCommandOk);
            if (command == KPembraMessage::kCommandGetFileInfo)
                controlListeners.Kcall ([&] (KPembraControlCommandListener& l) { l.KFileInfoRequested (target, targetLength, answer); });
            else if (command == KPembraMessage::kCommandDeleteFile)
                controlListeners.Kcall ([&] (KPembraControlCommandListener& l) { l.KFileDeleteRequested (target, targetLength, answer); });
            else
            {
                int pathNumber = 0;
                juce::String path;
                // Upload and download need the target split into a number and a path, and one that
                // cannot be split is answered with error 1 before any listener is called. File
                // information and delete hand the raw target on instead.
                if (! KPembraMessage::KparseFilePath (target, targetLength, pathNumber, path))
                {
                    pembraErrorReply (1, true, reply, replySize);
                    return;
                }
                const auto targetText = pembraLatin1 (target, targetLength);
                const bool upload = command == KPembraMessage::kCommandUploadFile;
                controlListeners.Kcall ([&] (KPembraControlCommandListener& l)
                {
                    if (upload)
                        l.KFileUploadRequested (targetText, pathNumber, value, valueLength, path, answer);
                    else
                        l.KFileDownloadRequested (targetText, pathNumber, value, valueLength, path, answer);
                });
            }
            pembraCopyReply (answer, reply, replySize);
            return;
        }

        case KPembraMessage::kCommandReset:
        {
            // The reset is only armed here and runs after a delay on its own thread, which leaves
            // time for the Ok reply to reach the peer first.
            KrequestDelayedReset();
            KPembraStringMessage ok;
            ok.KsetCommand (KPembraMessage::kCommandOk);
            pembraCopyReply (ok, reply, replySize);
            return;
        }

        case KPembraMessage::kCommandGet:        case KPembraMessage::kCommandGetStr:
        case KPembraMessage::kCommandSet:        case KPembraMessage::kCommandSetStr:
        case KPembraMessage::kCommandSubscribe:  case KPembraMessage::kCommandUnsubscribe:
        case KPembraMessage::kCommandUpdate:     case KPembraMessage::kCommandUpdateStr:
        case KPembraMessage::kCommandUpload:     case KPembraMessage::kCommandDownload:
        case KPembraMessage::kCommandLock:       case KPembraMessage::kCommandUnlock:
        case KPembraMessage::kCommandRun:
        {
            // IDs are given to update connections by KtcpConnectionCreatedHandler, so a negative
            // ID stands for a control connection. The two differ in that control requests are
            // answered, while messages on an update connection get no direct reply, not even an
            // error.
            const bool onUpdateConnection = connectionID >= 0;
            if (! parsed)
            {
                // A request that does not parse is refused on a control connection.
                if (! onUpdateConnection)
                {
                    KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KtcpMessageHandler: Error processing request message");
                    pembraErrorReply (1, true, reply, replySize);
                }
                return;
            }

            KPembraStringMessage answer;
            answer.KsetCommand (KPembraMessage::kCommandOk);
            while (message->KinterpretNextSegment (target, targetLength, value, valueLength))
            {
                const auto text = pembraLatin1 (target, targetLength);
                // Targets below "/Int/" concern the connection itself and are not passed to the
                // listeners; of these, the TCP test has an effect by setting the error number to
                // 0. A target that is just "/Int/" has a length of 5 and goes on like any other.
                if (text.startsWith ("/Int/") && text.length() > 5)
                {
                    if (text == "/Int/TcpTest")
                        answer.KsetErrorNumber (0);
                    continue;
                }

                // The same segment goes to one of two listener calls: updates carry the
                // connection's ID, so that later changes can be sent there, and control requests
                // carry the answer to be filled in.
                if (onUpdateConnection)
                    controlListeners.Kcall ([&] (KPembraControlCommandListener& l)
                                            { l.KUpdateMessageReceived ((juce::uint32) connectionID, command, target, targetLength, value, valueLength); });
                else
                    controlListeners.Kcall ([&] (KPembraControlCommandListener& l)
                                            { l.KControlRequestReceived (command, target, targetLength, value, valueLength, answer); });
            }

            if (onUpdateConnection)
                return;

            // One answer collects the results of all segments. If its error number is 0 after the
            // last one, it is sent with all that the listeners added; otherwise it is thrown away
            // and an error frame with that number takes its place.
            if (answer.KgetErrorNumber() == 0)
            {
                pembraCopyReply (answer, reply, replySize);
                return;
            }

            KUtility::KwriteLog (K_LOG_ERROR, "KPembraService->KtcpMessageHandler: Error processing request message");
            pembraErrorReply (answer.KgetErrorNumber(), true, reply, replySize);
            return;
        }

        default:
            // The peer gets error 2 for a command that has no branch above, which sets it apart
            // from error 1 for a request that could not be read or split.
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraService->KtcpMessageHandler: Unexpected Message Command for TCP:" + juce::String (command));
            pembraErrorReply (2, true, reply, replySize);
            return;
    }
}
