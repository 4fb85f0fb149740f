#include "proxies/KCalvoriaProxyRequests.h"

#include "foundation/KLogger.h"

namespace
{
    /** The console's requests until the family service carries them: each call is logged
        as not available and fails, so no operation reports a success it did not have. */
    class KCalvoriaUnavailableRequests final : public KCalvoriaProxyRequests
    {
    public:
        bool KhasTCPClient() override { return false; }
        bool KhasUDPClient() override { return false; }

        bool KsendRemoteResetRequest (const KCalvoriaDeviceID&, bool) override { return fail ("KsendRemoteResetRequest"); }
        bool ktcpSendSimpleCPUCommandMessage (const KCalvoriaDeviceID&, juce::uint16) override
        {
            return fail ("ktcpSendSimpleCPUCommandMessage");
        }
        bool ktcpSendCommandAndGetReply (const KCalvoriaDeviceID&, KCalvoriaCPUMessage&, KCalvoriaCPUMessage&) override
        {
            return fail ("ktcpSendCommandAndGetReply");
        }
        bool kudpSendCommandToAllInterfaces (const KCalvoriaDeviceID&, KCalvoriaCPUMessage&) override
        {
            return fail ("kudpSendCommandToAllInterfaces");
        }
        bool kudpSendBroadcastCommandToSpecificInterfaces (const KCalvoriaDeviceID&, const juce::String&, KCalvoriaCPUMessage&) override
        {
            return fail ("kudpSendBroadcastCommandToSpecificInterfaces");
        }
        bool KsendDeviceNameChangeRequest (const KCalvoriaDeviceID&, const juce::String&) override
        {
            return fail ("KsendDeviceNameChangeRequest");
        }
        bool KsendDevicePasswordChangeRequest (const KCalvoriaDeviceID&, const juce::String&) override
        {
            return fail ("KsendDevicePasswordChangeRequest");
        }
        bool KsendDeviceEthernetSetupRequest (const KCalvoriaDeviceID&, const KKelvanNetworkConfig&) override
        {
            return fail ("KsendDeviceEthernetSetupRequest");
        }
        bool ktcpSendSimpleCPUActionCommandMessage (const KCalvoriaDeviceID&, juce::uint16, bool) override
        {
            return fail ("ktcpSendSimpleCPUActionCommandMessage");
        }
        bool KsendDeviceUDPTestResponse (const KCalvoriaDeviceID&) override { return fail ("KsendDeviceUDPTestResponse"); }
        bool KloadRTClockToDevice (const KCalvoriaDeviceID&, const juce::String&) override { return fail ("KloadRTClockToDevice"); }
        bool KreadDeviceRTClock (const KCalvoriaDeviceID&, juce::String&) override { return fail ("KreadDeviceRTClock"); }
        bool KloadDNSIPToDevice (const KCalvoriaDeviceID&, const KIPv4Bytes&) override { return fail ("KloadDNSIPToDevice"); }
        bool KloadTimeZoneToDevice (const KCalvoriaDeviceID&, const juce::String&, bool) override
        {
            return fail ("KloadTimeZoneToDevice");
        }
        bool KreadDevicePalidoInfo (const KCalvoriaDeviceID&, KIPv4Bytes&, juce::String&, bool&) override
        {
            return fail ("KreadDevicePalidoInfo");
        }
        bool ktcpSendCommandSequenceAndGetReply (const KCalvoriaDeviceID&, int, juce::uint16, juce::uint16, int, KCalvoriaCPUMessage&,
                                                 juce::uint8*, juce::uint32, juce::uint8, int) override
        {
            return fail ("ktcpSendCommandSequenceAndGetReply");
        }
        bool ktcpSendCommandWithNoReply (const KCalvoriaDeviceID&, KCalvoriaCPUMessage&) override
        {
            return fail ("ktcpSendCommandWithNoReply");
        }
        bool KloadPanelPackageToDevice (const KCalvoriaDeviceID&, const juce::String&, const juce::uint8*, juce::uint32) override
        {
            return fail ("KloadPanelPackageToDevice");
        }
        bool KloadPCPanelConfigToDevice (const KCalvoriaDeviceID&, const juce::String&, const juce::uint8*, juce::uint32) override
        {
            return fail ("KloadPCPanelConfigToDevice");
        }

    private:
        static bool fail (const char* call)
        {
            KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KCalvoriaService->") + call + ": request not available");
            return false;
        }
    };
}

KCalvoriaProxyRequests& KCalvoriaProxyRequests::KgetDefault()
{
    static KCalvoriaUnavailableRequests unavailable;
    return unavailable;
}
