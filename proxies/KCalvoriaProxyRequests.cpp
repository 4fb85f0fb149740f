/*
 * Connects the device proxies to the process-wide service that talks to the devices. A proxy
 * obtains the shared request object from KgetDefault and calls it through the
 * KCalvoriaProxyRequests interface; the call then goes to the service with the device ID passed as
 * a pointer. The adapter keeps no data of its own, so requests do not depend on each other here.
 * It mostly passes arguments and results through unchanged, and the few methods that convert or
 * drop something are commented below.
 */
#include "proxies/KCalvoriaProxyRequests.h"

#include "compiler/images/KKelvanNetworkConfig.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "foundation/KLogger.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaCPUInfoMessages.h"
#include "services/KCalvoriaCPUMessage.h"
#include "services/KCalvoriaService.h"

#include <array>

namespace
{
    // Joins the call name and the text into one line, such as
    // "KCalvoriaService->KsendDeviceUDPTestResponse: UDP Client not available. Send Aborted!". The
    // constant false lets a caller log and return in one statement.
    bool calvoriaReqFailed (const char* call, const char* text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KCalvoriaService->") + call + text);
        return false;
    }

    /** The console's requests: each goes to the same call of the process-wide family service,
        which builds its message and logs the request's own line on failure. */
    class KCalvoriaServiceRequests final : public KCalvoriaProxyRequests
    {
    public:
        // Asked anew on each call and not remembered, so the answer follows the service's present
        // state.
        bool KhasTCPClient() override { return service().KhasTCPClient(); }
        bool KhasUDPClient() override { return service().KhasUDPClient(); }

        bool KsendRemoteResetRequest (const KCalvoriaDeviceID& id, bool alsoUdp) override
        {
            // The panel uploads pass false for alsoUdp, which keeps their reset to TCP.
            return service().KsendRemoteResetRequest (&id, alsoUdp);
        }

        bool ktcpSendSimpleCPUCommandMessage (const KCalvoriaDeviceID& id, juce::uint16 command) override
        {
            return service().ktcpSendSimpleCPUCommandMessage (&id, command);
        }

        bool ktcpSendCommandAndGetReply (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& request, KCalvoriaCPUMessage& reply) override
        {
            // The reply object belongs to the caller; its contents are of use only when the call
            // returned true.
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
            return service().KsendDeviceNameChangeRequest (&id, name);
        }

        bool KsendDevicePasswordChangeRequest (const KCalvoriaDeviceID& id, const juce::String& password) override
        {
            return service().KsendDevicePasswordChangeRequest (&id, password);
        }

        // The service takes plain positional arguments, so their order is what gives them meaning.
        // For both Dante interfaces Value3 goes before Value2; a swap of two such pointers would
        // compile without complaint. The DHCP and flag numbers become bool: 0 is false and any
        // other value is true.
        bool KsendDeviceEthernetSetupRequest (const KCalvoriaDeviceID& id, const KKelvanNetworkConfig& config) override
        {
            // The own interface, then the two Dante interfaces; the DNS address is not sent.
            return service().KsendDeviceEthernetSetupRequest (
                &id, config.currentIPAddress.data(), config.currentGateway.data(), config.currentSubnetMask.data(), config.currentDHCP != 0,
                config.newAddressValue1[0].data(), config.newAddressValue3[0].data(), config.newAddressValue2[0].data(), config.newFlags[0] != 0,
                config.newAddressValue1[1].data(), config.newAddressValue3[1].data(), config.newAddressValue2[1].data(), config.newFlags[1] != 0);
        }

        bool ktcpSendSimpleCPUActionCommandMessage (const KCalvoriaDeviceID& id, juce::uint16 command, bool flag) override
        {
            // The service expects a number for the action: true is sent as 1 and false as 0.
            return service().ktcpSendSimpleCPUActionCommandMessage (&id, command, flag ? 1 : 0);
        }

        bool KsendDeviceUDPTestResponse (const KCalvoriaDeviceID& id) override
        {
            // Only a missing UDP client makes this request return false, and then nothing is sent.
            if (! KhasUDPClient())
                return calvoriaReqFailed ("KsendDeviceUDPTestResponse", ": UDP Client not available. Send Aborted!");
            // A failed write is logged, but its false is not passed on: the request still returns
            // true. Callers can therefore learn from the result only whether a client was there.
            if (! service().KsendDeviceUDPTestResponse (&id))
                calvoriaReqFailed ("KsendDeviceUDPTestResponse", ": Error writing UDP message to remote");
            return true;
        }

        bool KloadRTClockToDevice (const KCalvoriaDeviceID& id, const juce::String& timeText) override
        {
            return service().KloadRTClockToDevice (&id, timeText);
        }

        bool KreadDeviceRTClock (const KCalvoriaDeviceID& id, juce::String& timeText) override
        {
            return service().KreadDeviceRTClock (&id, timeText);
        }

        bool KloadDNSIPToDevice (const KCalvoriaDeviceID& id, const KIPv4Bytes& address) override
        {
            // The service gets a bare pointer without a length; the number of bytes is fixed by
            // the KIPv4Bytes type.
            return service().KloadDNSIPToDevice (&id, address.data());
        }

        bool KloadTimeZoneToDevice (const KCalvoriaDeviceID& id, const juce::String& zone, bool ntp) override
        {
            return service().KloadTimeZoneToDevice (&id, zone, ntp);
        }

        bool KreadDevicePalidoInfo (const KCalvoriaDeviceID& id, KIPv4Bytes& dns, juce::String& zone, bool& ntp) override
        {
            // The service's call requires this array, so it is supplied as a local and dropped on
            // return. Only dns, zone and ntp reach the caller.
            std::array<juce::String, KCalvoriaService::kPalidoTextCount> texts; // the proxies do not use them
            return service().KreadDevicePalidoInfo (&id, dns, zone, ntp, texts);
        }

        bool ktcpSendCommandSequenceAndGetReply (const KCalvoriaDeviceID& id, int sequenceType, juce::uint16 beginCode,
                                                 juce::uint16 endCode, juce::uint16 segmentSize, KCalvoriaCPUDataLoadMessage& message,
                                                 juce::uint8* data, juce::uint32 size, bool exactSizeReads, int textRow) override
        {
            // Nothing is split or checked at this level. The caller must provide a buffer that
            // fits size and keep it and the message alive until the call returns.
            return service().ktcpSendCommandSequenceAndGetReply (&id, sequenceType, beginCode, endCode, segmentSize, message, data, size,
                                                                 exactSizeReads, textRow);
        }

        bool ktcpSendCommandWithNoReply (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& message) override
        {
            // There is no reply parameter, so a device's answer cannot reach the caller this way.
            return service().ktcpSendCommandWithNoReply (&id, message);
        }

        bool KloadPanelPackageToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                        juce::uint32 size) override
        {
            return service().KloadPanelPackageToDevice (&id, fileName, data, size);
        }

        bool KloadPCPanelConfigToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                         juce::uint32 size) override
        {
            return service().KloadPCPanelConfigToDevice (&id, fileName, data, size);
        }

        //==============================================================================
        // Panel transfers

        bool KloadPCImageFileToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                       juce::uint32 size) override
        {
            // The touch and PC uploads use names such as PanelImage_1 here, without a folder; the
            // site master sends its pictures through KloadFileToDevice instead.
            return service().KloadPCImageFileToDevice (&id, fileName, data, size);
        }

        bool KsendDeviceSiteManagerClearConfigRequest (const KCalvoriaDeviceID& id) override
        {
            return service().KsendDeviceSiteManagerClearConfigRequest (&id);
        }

        bool KsendDeviceSiteManagerConfigReloadRequest (const KCalvoriaDeviceID& id) override
        {
            return service().KsendDeviceSiteManagerConfigReloadRequest (&id);
        }

        bool KreadFileInfoFromDevice (const KCalvoriaDeviceID& id, const juce::String& filePath, juce::String& fileHash,
                                      juce::uint32& fileSize) override
        {
            // Hash and size come back through the references and may be used only after true. The
            // site master compares both to decide whether a file has to be sent.
            return service().KreadFileInfoFromDevice (&id, filePath, fileHash, fileSize);
        }

        bool KloadFileToDevice (const KCalvoriaDeviceID& id, const juce::String& filePath, const juce::String& fileHash,
                                const juce::uint8* data, juce::uint32 size) override
        {
            // The hash is passed on as given and not computed from data here, so the caller must
            // make it from the same bytes it hands over.
            return service().KloadFileToDevice (&id, filePath, fileHash, data, size);
        }

        bool KsendNetlistInfoRequest (const KCalvoriaDeviceID& id, juce::uint32& size, juce::String& hash) override
        {
            // A size of 0xFFFFFFFF is not filtered here and can arrive with a true result. The
            // caller has to recognise it, as kreadMiniPanelBack does when it treats the panel as
            // empty.
            return service().KsendNetlistInfoRequest (&id, size, hash);
        }

        bool KsendSchematicInfoRequest (const KCalvoriaDeviceID& id, juce::uint32& size, juce::String& hash) override
        {
            // The same size value needs the same care here, and the caller must also limit the
            // size before it allocates a buffer from it.
            return service().KsendSchematicInfoRequest (&id, size, hash);
        }

        bool KloadNetlistInfoToDevice (const KCalvoriaDeviceID& id, juce::uint32 size, const juce::String& hash) override
        {
            // Writes only the info record, not the configuration itself. The mini panel upload
            // calls it twice: with size 0 and an empty hash before the data, and with the real
            // values after it.
            return service().KloadNetlistInfoToDevice (&id, size, hash);
        }

        bool KloadSchematicInfoToDevice (const KCalvoriaDeviceID& id, juce::uint32 size, const juce::String& hash) override
        {
            // Used in the same two rounds as the netlist info, so that the schematic's record is
            // filled in only once its data has arrived.
            return service().KloadSchematicInfoToDevice (&id, size, hash);
        }

        bool KloadSchematicToDevice (const KCalvoriaDeviceID& id, const juce::uint8* data, juce::uint32 size) override
        {
            return service().KloadSchematicToDevice (&id, data, size);
        }

        bool KreadSchematicFromDevice (const KCalvoriaDeviceID& id, juce::uint8* buffer, juce::uint32 size) override
        {
            // The buffer must hold at least size bytes. kreadMiniPanelBack allocates it from the
            // size the panel reported, after checking that against its limit.
            return service().KreadSchematicFromDevice (&id, buffer, size);
        }

        bool KloadMiniPanelConfigToDevice (const KCalvoriaDeviceID& id, const juce::uint8* data, juce::uint32 size) override
        {
            return service().KloadMiniPanelConfigToDevice (&id, data, size);
        }

        bool KreadMiniPanelConfigFromDevice (const KCalvoriaDeviceID& id, juce::uint8* buffer, juce::uint32 size) override
        {
            // Here the buffer is the image inside the caller's configuration object, which has a
            // fixed size. The caller must therefore check size before calling, since no limit is
            // applied here.
            return service().KreadMiniPanelConfigFromDevice (&id, buffer, size);
        }

    private:
        // The instance is fetched on each call and no reference is kept, so creating this object
        // does not touch the service.
        static KCalvoriaService& service() { return KCalvoriaService::KgetInstance(); }
    };
}

// Gives all callers the same object, which they must not delete. Sharing it is possible because it
// has no data members; whether calls may overlap depends on the service behind it.
KCalvoriaProxyRequests& KCalvoriaProxyRequests::KgetDefault()
{
    // Built on the first call, and C++ guarantees that this happens once even if several threads
    // arrive together. It then lives until the program ends.
    static KCalvoriaServiceRequests serviceRequests;
    return serviceRequests;
}
