#include "proxies/KCalvoriaProxyRequests.h"

#include "compiler/images/KKelvanNetworkConfig.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaCPUMessage.h"
#include "services/KCalvoriaService.h"

#include <vector>

namespace
{
    constexpr juce::uint16 calvoriaReqResetCPU = 0x0001;
    constexpr juce::uint16 calvoriaReqPasswordCPU = 0x0003;
    constexpr juce::uint16 calvoriaReqNameCPU = 0x000B;
    constexpr juce::uint16 calvoriaReqEthernetCPU = 0x000C;
    constexpr juce::uint16 calvoriaReqClockLoadCPU = 0x0045;
    constexpr juce::uint16 calvoriaReqClockReadCPU = 0x0046;
    constexpr juce::uint16 calvoriaReqDNSCPU = 0x004C;
    constexpr juce::uint16 calvoriaReqTimeZoneCPU = 0x004D;
    constexpr juce::uint16 calvoriaReqPalidoCPU = 0x004F;
    constexpr juce::uint16 calvoriaReqPanelConfigCommand = 0x8200;
    constexpr juce::uint16 calvoriaReqPanelPackageCommand = 0x8204;

    // An extended frame's buffer: the data and room for the header, name and framing.
    constexpr juce::uint32 calvoriaReqExtendedRoom = 100;

    void calvoriaReqPrepare (KCalvoriaCPUMessage& message, juce::uint16 command)
    {
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, nullptr, 0);
        if (command != 0)
            message.KloadCommand (command, 0, 0);
    }

    bool calvoriaReqFailed (const char* call, const char* text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KCalvoriaService->") + call + text);
        return false;
    }

    /** The console's requests: each goes through the process-wide family service, a request
        with a message of its own built here from the family's message classes and sent with
        the service's checked exchange, so that a failure logs the request's own line. */
    class KCalvoriaServiceRequests final : public KCalvoriaProxyRequests
    {
    public:
        bool KhasTCPClient() override { return service().KgetTCPClient() != nullptr; }
        bool KhasUDPClient() override { return service().KgetUDPClient() != nullptr; }

        bool KsendRemoteResetRequest (const KCalvoriaDeviceID& id, bool alsoUdp) override
        {
            KCalvoriaCPUCommandMessage request;
            calvoriaReqPrepare (request, calvoriaReqResetCPU);
            bool result = true;
            if (! exchange (id, request))
                result = calvoriaReqFailed ("KsendRemoteResetRequest", ": Error sending TCP remote reset message to device!");

            if (alsoUdp && ! service().kudpSendCommandToAllInterfaces (&id, request))
                result = calvoriaReqFailed ("KsendRemoteResetRequest", ": Error sending UDP remote reset message to device!");
            return result;
        }

        bool ktcpSendSimpleCPUCommandMessage (const KCalvoriaDeviceID& id, juce::uint16 command) override
        {
            return service().ktcpSendSimpleCPUCommandMessage (&id, command);
        }

        bool ktcpSendCommandAndGetReply (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& request, KCalvoriaCPUMessage& reply) override
        {
            return service().ktcpSendCommandAndGetReply (&id, request, reply);
        }

        bool kudpSendCommandToAllInterfaces (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& message) override
        {
            return service().kudpSendCommandToAllInterfaces (&id, message);
        }

        bool kudpSendBroadcastCommandToSpecificInterfaces (const KCalvoriaDeviceID& id, const juce::String& interfaces,
                                                           KCalvoriaCPUMessage& message) override
        {
            return service().kudpSendBroadcastCommandToSpecificInterfaces (&id, interfaces, message);
        }

        bool KsendDeviceNameChangeRequest (const KCalvoriaDeviceID& id, const juce::String& name) override
        {
            KCalvoriaCPUDeviceNameMessage request;
            calvoriaReqPrepare (request, calvoriaReqNameCPU);
            request.KsetDeviceName (name);
            return exchange (id, request) || calvoriaReqFailed ("KsendDeviceNameChangeRequest", ": Error sending TCP name change message to device!");
        }

        bool KsendDevicePasswordChangeRequest (const KCalvoriaDeviceID& id, const juce::String& password) override
        {
            KCalvoriaCPUPasswordMessage request;
            calvoriaReqPrepare (request, calvoriaReqPasswordCPU);
            request.KsetPassword (password);
            return exchange (id, request)
                   || calvoriaReqFailed ("KsendDevicePasswordChangeRequest", ": Error sending TCP password change message to device!");
        }

        bool KsendDeviceEthernetSetupRequest (const KCalvoriaDeviceID& id, const KKelvanNetworkConfig& config) override
        {
            // The own interface, then the two Dante interfaces; the DNS address is not sent.
            KCalvoriaCPUEthernetInfoMessage request;
            calvoriaReqPrepare (request, calvoriaReqEthernetCPU);
            request.KsetInterface1 (config.currentIPAddress.data(), config.currentGateway.data(), config.currentSubnetMask.data(),
                                    config.currentDHCP != 0);
            request.KsetInterface2 (config.newAddressValue1[0].data(), config.newAddressValue3[0].data(),
                                    config.newAddressValue2[0].data(), config.newFlags[0] != 0);
            request.KsetInterface3 (config.newAddressValue1[1].data(), config.newAddressValue3[1].data(),
                                    config.newAddressValue2[1].data(), config.newFlags[1] != 0);
            return exchange (id, request) || calvoriaReqFailed ("KsendDeviceEthernetSetupRequest", ": Error sending IP setup message to device!");
        }

        bool ktcpSendSimpleCPUActionCommandMessage (const KCalvoriaDeviceID& id, juce::uint16 command, bool flag) override
        {
            return service().ktcpSendSimpleCPUActionCommandMessage (&id, command, flag ? 1 : 0);
        }

        bool KsendDeviceUDPTestResponse (const KCalvoriaDeviceID& id) override
        {
            if (! KhasUDPClient())
                return calvoriaReqFailed ("KsendDeviceUDPTestResponse", ": UDP Client not available. Send Aborted!");
            if (! service().KsendDeviceUDPTestResponse (&id))
                calvoriaReqFailed ("KsendDeviceUDPTestResponse", ": Error writing UDP message to remote");
            return true;
        }

        bool KloadRTClockToDevice (const KCalvoriaDeviceID& id, const juce::String& timeText) override
        {
            KCalvoriaCPURTCMessage request;
            calvoriaReqPrepare (request, calvoriaReqClockLoadCPU);
            request.KsetClockText (timeText);
            return exchange (id, request) || calvoriaReqFailed ("KloadRTClockToDevice", ": Error sending Read Time Clock to device!");
        }

        bool KreadDeviceRTClock (const KCalvoriaDeviceID& id, juce::String& timeText) override
        {
            KCalvoriaCPUCommandMessage request;
            calvoriaReqPrepare (request, calvoriaReqClockReadCPU);
            KCalvoriaCPURTCMessage reply;
            calvoriaReqPrepare (reply, 0);
            if (! exchange (id, request, reply))
                return calvoriaReqFailed ("KreadDeviceRTClock", ": Error sending read RTC Request to device!");
            reply.KgetClockText (timeText);
            return true;
        }

        bool KloadDNSIPToDevice (const KCalvoriaDeviceID& id, const KIPv4Bytes& address) override
        {
            KCalvoriaCPUDeviceDNSSetupMessage request;
            calvoriaReqPrepare (request, calvoriaReqDNSCPU);
            request.KsetDNSAddress (address.data());
            return exchange (id, request) || calvoriaReqFailed ("KloadDNSIPToDevice", ": Error sending DNS ip to device!");
        }

        bool KloadTimeZoneToDevice (const KCalvoriaDeviceID& id, const juce::String& zone, bool ntp) override
        {
            KCalvoriaCPUDeviceTimeZoneSetupMessage request;
            calvoriaReqPrepare (request, calvoriaReqTimeZoneCPU);
            request.KsetTimeZone (ntp, zone);
            return exchange (id, request) || calvoriaReqFailed ("KloadTimeZoneToDevice", ": Error sending timeZone to device!");
        }

        bool KreadDevicePalidoInfo (const KCalvoriaDeviceID& id, KIPv4Bytes& dns, juce::String& zone, bool& ntp) override
        {
            KCalvoriaCPUCommandMessage request;
            calvoriaReqPrepare (request, calvoriaReqPalidoCPU);
            KCalvoriaCPUDevicePalidoInfoMessage reply;
            calvoriaReqPrepare (reply, 0);
            if (! exchange (id, request, reply))
                return calvoriaReqFailed ("KreadDevicePalidoInfo", ": Error sending read Palido Request to device!");
            reply.KgetDNSAddress (dns);
            reply.KgetTimeZone (ntp, zone);
            return true;
        }

        bool ktcpSendCommandSequenceAndGetReply (const KCalvoriaDeviceID& id, int sequenceType, juce::uint16 beginCode,
                                                 juce::uint16 endCode, juce::uint16 segmentSize, KCalvoriaCPUDataLoadMessage& message,
                                                 juce::uint8* data, juce::uint32 size, bool exactSizeReads, int textRow) override
        {
            return service().ktcpSendCommandSequenceAndGetReply (&id, sequenceType, beginCode, endCode, segmentSize, message, data, size,
                                                                 exactSizeReads, textRow);
        }

        bool ktcpSendCommandWithNoReply (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& message) override
        {
            return service().ktcpSendCommandWithNoReply (&id, message);
        }

        bool KloadPanelPackageToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                        juce::uint32 size) override
        {
            return extendedLoad (id, calvoriaReqPanelPackageCommand, fileName, data, size)
                   || calvoriaReqFailed ("KloadPanelPackageToDevice", ": Error sending panel package upgrade Request to device!");
        }

        bool KloadPCPanelConfigToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                         juce::uint32 size) override
        {
            return extendedLoad (id, calvoriaReqPanelConfigCommand, fileName, data, size)
                   || calvoriaReqFailed ("KloadPCPanelConfigToDevice", ": Error sending Panel Config Load Request to device!");
        }

    private:
        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }

        /** The request and a reply of its own class; false without a TCP client. */
        bool exchange (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& request, KCalvoriaCPUMessage& reply)
        {
            return KhasTCPClient() && service().ktcpSendCommandAndGetReply (&id, request, reply);
        }

        /** The request with a bare CPU reply. */
        bool exchange (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& request)
        {
            KCalvoriaCPUCommandMessage reply;
            calvoriaReqPrepare (reply, 0);
            return exchange (id, request, reply);
        }

        /** One extended frame of the data under the name, in a buffer made for it. */
        bool extendedLoad (const KCalvoriaDeviceID& id, juce::uint16 command, const juce::String& name, const juce::uint8* data,
                           juce::uint32 size)
        {
            if (! KhasTCPClient() || (data == nullptr && size > 0))
                return false;

            std::vector<juce::uint8> buffer ((size_t) size + calvoriaReqExtendedRoom, 0);
            KCalvoriaCPUPCDataLoadMessage request;
            juce::uint16 offset = 0;
            request.KinitializeMessage (offset, buffer.data(), (juce::uint32) buffer.size());
            request.KloadCommand (command, 0, 0);
            if (! request.KloadData (name, data, size))
                return false;

            KCalvoriaCPUCommandMessage reply;
            calvoriaReqPrepare (reply, 0);
            return service().ktcpSendExtendedMessageCommandAndGetReply (&id, request, reply);
        }
    };
}

KCalvoriaProxyRequests& KCalvoriaProxyRequests::KgetDefault()
{
    static KCalvoriaServiceRequests serviceRequests;
    return serviceRequests;
}
