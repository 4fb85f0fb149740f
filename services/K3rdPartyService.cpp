/*
 * Carries raw command bytes to devices through one TCP and one UDP client, each kept in a
 * retirable slot. The write, read and test calls check the parameter and its transport, then go
 * through ktcpSendCommandAndGetReply or kudpSendCommand, which hold a handle to the client while
 * they use it. The parameter supplies the address, port, reply format and reply check, while the
 * service moves the bytes. A normal read ends by telling the listeners; the test calls store what
 * they sent and received in the parameter instead. Commands fail until KstartClients has filled
 * the slots and again once KstopClients has emptied them.
 */
#include "services/K3rdPartyService.h"

#include "net/KTCPClient.h"
#include "net/KUDPClient.h"
#include "dsp/KDSP3rdPartyParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"

// The period is given as a pointer to a settings member, which holds no value itself: it yields
// the period only when applied to a KNetworkSettings object.
K3rdPartyService::K3rdPartyService()
    : KDeviceService ("3rd Party Network Service", "K3rdPartyService", &KNetworkSettings::thirdPartyServicePeriodMs)
{
}

K3rdPartyService::~K3rdPartyService()
{
    // The thread is stopped here and not left to the base class, whose destructor runs only after
    // the slots and listener list of this class are gone. The clients go after the thread, so it
    // cannot find them missing while it still runs.
    stopThread (KgetNetworkContext().settings.serviceStopWaitMs);
    KstopClients();
}

K3rdPartyService& K3rdPartyService::KgetInstance()
{
    // A function-local static is initialised once even when several threads make the first call
    // together, and it is destroyed at program exit.
    static K3rdPartyService service;
    return service;
}

void K3rdPartyService::KstartClients()
{
    // Retiring the old pair first means that a restart never runs two pairs. Until the new clients
    // are put in place the slots are empty, and a command sent in that gap fails.
    KstopClients();

    // Each in place only once it runs: a call on another thread may take it at once.
    const auto& context = KgetNetworkContext();
    auto tcp = std::make_unique<KTCPClient> (context);
    tcp->KsetIdleLimit (context.settings.thirdPartyClientIdleLimitMs);
    tcp->KstartClient();
    tcpClient.Kput (std::move (tcp));

    auto udp = std::make_unique<KUDPClient> (0, context);
    udp->KstartClient();
    udpClient.Kput (std::move (udp));
}

bool K3rdPartyService::KstopClients()
{
    // KstartClients calls this on the first start as well, so an empty slot must be acceptable
    // here.
    kretireClient (tcpClient);
    kretireClient (udpClient);

    return true;
}

bool K3rdPartyService::ktcpSendCommandAndGetReply (const juce::String& ip, int port, bool keep, const juce::MemoryBlock& command,
                                                   juce::MemoryBlock& reply, bool useTerminator, juce::uint8 terminator)
{
    // Starting at -1 lets a missing client and a failed exchange share the error path below.
    int result = -1;

    // The handle lives as long as the if statement, so the client stays held for the whole
    // exchange even if another thread retires it meanwhile. The keep flag is inverted because the
    // client takes the opposite meaning, close when idle.
    if (const auto client = tcpClient.Kget())
        result = client->KsendMessageAndGetReply (ip, port, ! keep, command.getData(), (int) command.getSize(),
                                                     reply.getData(), (int) reply.getSize(), true, useTerminator, terminator);

    if (result < 0)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService::ktcpSendCommandAndGetReply: Error writing TCP message to remote.");
        // A read passes in a block already filled with the expected reply; emptying it keeps a
        // caller from taking those bytes for an answer.
        reply.reset();
        return false;
    }

    // Trims the block to what arrived: a capacity of 100 and a result of 12 leave 12 bytes. The
    // smaller of the two is used so that the block never grows past the room that was offered.
    reply.setSize ((size_t) juce::jmin (result, (int) reply.getSize()));
    return true;
}

bool K3rdPartyService::kudpSendCommand (const juce::String& ip, int port, const juce::MemoryBlock& command)
{
    // One handle serves both the check and the send, so the client cannot disappear between them.
    const auto client = udpClient.Kget();
    if (! client || ! client->KsendMessage (ip, port, command.getData(), (int) command.getSize()))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KCalvoriaService->kudpSendCommand: Error writing 3rd party UDP message to remote");
        return false;
    }

    return true;
}

bool K3rdPartyService::KsendDSPWriteCommand (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPWriteCommand: Error sending DSP write command. Send Aborted!");
        return false;
    }

    switch (parameter->KgetTransport())
    {
        case KDSP3rdPartyParameterID::kTransportTCP:
        {
            // An empty block offers a capacity of 0, which is how a write asks for no reply.
            juce::MemoryBlock noReply;
            // The slot can still be emptied after this check; the send function takes its own
            // handle and then returns false. Without a client only the line below is logged, while
            // a failed exchange logs its own line first.
            if (tcpClient.KisSet()
                && ktcpSendCommandAndGetReply (parameter->KgetIP(), parameter->KgetPort(), parameter->KgetKeepConnected(),
                                               command, noReply, false, 0))
                return true;

            KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPWriteCommand: Error sending TCP DSP write command. Send Aborted!");
            return false;
        }

        case KDSP3rdPartyParameterID::kTransportUDP:
            if (udpClient.KisSet() && kudpSendCommand (parameter->KgetIP(), parameter->KgetPort(), command))
                return true;

            KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPWriteCommand: Error sending UDP DSP write command. Send Aborted!");
            return false;

        default:
            KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPWriteCommand: Invalid transport type. Send Aborted!");
            return false;
    }
}

bool K3rdPartyService::KsendDSPReadCommand (const KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command, int& value)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPReadCommand: Error sending DSP read command. Null param ID Send Aborted!");
        return false;
    }

    if (parameter->KgetTransport() != KDSP3rdPartyParameterID::kTransportTCP)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPReadCommand: Error sending DSP read command. Does not support NON-TCP Read. Send Aborted!");
        return false;
    }

    juce::MemoryBlock reply (parameter->KgetReadResultBytes());
    juce::uint32 expectedLength = 0;
    bool hasEnd = false;
    juce::uint8 endByte = 0;

    // The order matters: the buffer is prepared only when a client exists, and nothing is sent
    // unless the preparation worked, since the size of the prepared block becomes the reply
    // capacity.
    const bool sent = tcpClient.KisSet()
                      && parameter->KprepareReplyBuffer (reply, expectedLength, hasEnd, endByte)
                      && ktcpSendCommandAndGetReply (parameter->KgetIP(), parameter->KgetPort(), parameter->KgetKeepConnected(),
                                                     command, reply, hasEnd, endByte);

    // After the exchange the block has the length that really arrived, so the parameter checks a
    // short reply as short.
    if (! sent || ! parameter->KreadValueFromReply (reply, value))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPReadCommand: Error sending DSP read command. Send Aborted!");
        return false;
    }

    // The reply is a local of this call, so a listener that needs the bytes later must copy them.
    dspListeners.Kcall ([&] (K3rdPartyDSPServiceListener& listener) { listener.KDSP3rdPartyDataUpdated (parameter, reply); });
    return true;
}

bool K3rdPartyService::KsendDSPTestWriteCommand (KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command, int)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestWriteCommand: Error sending DSP Test write command. Send Aborted!");
        return false;
    }

    switch (parameter->KgetTransport())
    {
        case KDSP3rdPartyParameterID::kTransportTCP:
        {
            // Checked before the parameter is touched, so a test without a client leaves the
            // earlier test command and reply in place.
            if (! tcpClient.KisSet())
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestWriteCommand: Error sending TCP DSP Test write command. null value. Send Aborted!");
                return false;
            }

            bool hasEnd = false;
            juce::uint8 endByte = 0;
            parameter->KgetReplyEnd (hasEnd, endByte);

            auto& readBack = parameter->KgetTestReply();
            // A successful exchange shrinks this block to the reply, so it must be given room
            // again each time: after a 12-byte reply it grows back to 100, while a block of 250
            // keeps its size.
            if (hasEnd)
                readBack.setSize (juce::jmax ((size_t) kTestReplyRoom, readBack.getSize()));
            else
                readBack.reset();

            // Stored before the send, so the parameter shows the attempted command even when the
            // exchange fails.
            parameter->KgetTestCommand() = command;

            if (! ktcpSendCommandAndGetReply (parameter->KgetIP(), parameter->KgetPort(), false, command, readBack, hasEnd, endByte))
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestWriteCommand: Error sending TCP DSP Test write command. Send Aborted!");
                return false;
            }

            return true;
        }

        case KDSP3rdPartyParameterID::kTransportUDP:
            if (! udpClient.KisSet())
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestWriteCommand: Error sending UDP DSP Test write command. null value. Send Aborted!");
                return false;
            }

            // No reply is read over UDP, so the command is all that this path stores.
            parameter->KgetTestCommand() = command;

            if (! kudpSendCommand (parameter->KgetIP(), parameter->KgetPort(), command))
            {
                KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestWriteCommand: Error sending UDP DSP Test write command. Send Aborted!");
                return false;
            }

            return true;

        default:
            // The same refusal as a normal write: nothing was sent, so the test did not pass.
            KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPWriteCommand: Invalid transport type. Send Aborted!");
            return false;
    }
}

bool K3rdPartyService::KsendDSPTestReadCommand (KDSP3rdPartyParameterID* parameter, const juce::MemoryBlock& command, int& value)
{
    if (parameter == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestReadCommand: Error sending DSP Test read command. Null param ID Send Aborted!");
        return false;
    }

    if (parameter->KgetTransport() != KDSP3rdPartyParameterID::kTransportTCP)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestReadCommand: Error sending DSP Test read command. Does not support NON-TCP Read. Send Aborted!");
        return false;
    }

    juce::MemoryBlock reply (parameter->KgetReadResultBytes());
    juce::uint32 expectedLength = 0;
    bool hasEnd = false;
    juce::uint8 endByte = 0;

    // Both conditions come before the test command is stored, so a test that cannot be sent does
    // not replace the previous one.
    if (! tcpClient.KisSet() || ! parameter->KprepareReplyBuffer (reply, expectedLength, hasEnd, endByte))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestReadCommand: Error sending DSP read command. Null value. Send Aborted!");
        return false;
    }

    parameter->KgetTestCommand() = command;

    if (! ktcpSendCommandAndGetReply (parameter->KgetIP(), parameter->KgetPort(), false, command, reply, hasEnd, endByte))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "K3rdPartyService->KsendDSPTestReadCommand: Error sending DSP Test read command. Send Aborted!");
        return false;
    }

    // The result of the check is not looked at. True from this method means that the exchange
    // worked, so a caller must not take it as proof that value was read.
    parameter->KreadValueFromReply (reply, value);
    // A device that sent nothing leaves an empty block, which assignment would copy from null.
    parameter->KgetTestReply().replaceAll (reply.getData(), reply.getSize());
    return true;
}

bool K3rdPartyService::KtestDeviceConnection (const KDSP3rdPartyParameterID* parameter)
{
    // The connect wait is read with the client held, as every call reads the context: a
    // restart of the services changes it in between.
    const auto client = tcpClient.Kget();
    if (parameter == nullptr || ! client)
        return false;

    juce::uint8 address[4] = {};
    if (! KUtility::KconvertIPTextToBytes (parameter->KgetIP(), address)
        || KUtility::KconvertIPBytesToInt (address) == 0)
        return false;

    const int port = parameter->KgetPort();
    if (port < 1 || port > 65535)
        return false;

    // The connect is made by a static function, so the shared client is held during the test but
    // sends nothing itself.
    return KTCPClient::KtestConnection (parameter->KgetIP(), port, KgetNetworkContext().settings.connectWaitMs);
}
