#pragma once

#include "foundation/KNetworkAddress.h"

#include <juce_core/juce_core.h>

class KCalvoriaCPUDataLoadMessage;
class KCalvoriaCPUMessage;
class KCalvoriaDeviceID;
class KKelvanNetworkConfig;

/** The requests a Calvoria-family proxy makes of its device, named as the family's network
    service names them. Each blocks until the reply or its time-out and answers false on
    failure (the service logs its own errors). The proxies reach the service through this
    seam so that the family's operations can also be checked against recorded requests; the
    console's instance (KgetDefault) sends them through the process-wide KCalvoriaService. */
class KCalvoriaProxyRequests
{
public:
    virtual ~KCalvoriaProxyRequests() = default;

    /** The instance every proxy uses unless it is given another one. */
    static KCalvoriaProxyRequests& KgetDefault();

    virtual bool KhasTCPClient() = 0;
    virtual bool KhasUDPClient() = 0;

    /** CPU command 0x01 over TCP and, with alsoUdp, as a datagram from every interface. */
    virtual bool KsendRemoteResetRequest (const KCalvoriaDeviceID& id, bool alsoUdp) = 0;

    /** A CPU command without data; the reply's result code decides. */
    virtual bool ktcpSendSimpleCPUCommandMessage (const KCalvoriaDeviceID& id, juce::uint16 command) = 0;

    /** The request and its reply over TCP. */
    virtual bool ktcpSendCommandAndGetReply (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& request, KCalvoriaCPUMessage& reply) = 0;

    virtual bool kudpSendCommandToAllInterfaces (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& message) = 0;
    virtual bool kudpSendBroadcastCommandToSpecificInterfaces (const KCalvoriaDeviceID& id, const juce::String& interfaces,
                                                               KCalvoriaCPUMessage& message) = 0;

    virtual bool KsendDeviceNameChangeRequest (const KCalvoriaDeviceID& id, const juce::String& name) = 0;
    virtual bool KsendDevicePasswordChangeRequest (const KCalvoriaDeviceID& id, const juce::String& password) = 0;
    virtual bool KsendDeviceEthernetSetupRequest (const KCalvoriaDeviceID& id, const KKelvanNetworkConfig& config) = 0;

    /** A CPU action command: the command word and one byte holding the flag. */
    virtual bool ktcpSendSimpleCPUActionCommandMessage (const KCalvoriaDeviceID& id, juce::uint16 command, bool flag) = 0;

    virtual bool KsendDeviceUDPTestResponse (const KCalvoriaDeviceID& id) = 0;

    virtual bool KloadRTClockToDevice (const KCalvoriaDeviceID& id, const juce::String& timeText) = 0;
    virtual bool KreadDeviceRTClock (const KCalvoriaDeviceID& id, juce::String& timeText) = 0;

    virtual bool KloadDNSIPToDevice (const KCalvoriaDeviceID& id, const KIPv4Bytes& address) = 0;
    virtual bool KloadTimeZoneToDevice (const KCalvoriaDeviceID& id, const juce::String& zone, bool ntp) = 0;

    /** The device's DNS address, time zone and NTP flag. */
    virtual bool KreadDevicePalidoInfo (const KCalvoriaDeviceID& id, KIPv4Bytes& dns, juce::String& zone, bool& ntp) = 0;

    /** A segmented transfer: sequence type 1 loads data, 0 reads it into data; begin and end
        are the transfer's CPU commands, segmentSize at most the message class's; the data
        message carries the data command. exactSizeReads sizes each read reply; textRow is
        the progress text's row. */
    virtual bool ktcpSendCommandSequenceAndGetReply (const KCalvoriaDeviceID& id, int sequenceType, juce::uint16 beginCode,
                                                     juce::uint16 endCode, juce::uint16 segmentSize,
                                                     KCalvoriaCPUDataLoadMessage& message, juce::uint8* data, juce::uint32 size,
                                                     bool exactSizeReads, int textRow) = 0;

    virtual bool ktcpSendCommandWithNoReply (const KCalvoriaDeviceID& id, KCalvoriaCPUMessage& message) = 0;

    /** A file sent under the given device-side name. */
    virtual bool KloadPanelPackageToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                            juce::uint32 size) = 0;
    virtual bool KloadPCPanelConfigToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                             juce::uint32 size) = 0;

    //==============================================================================
    // Panel transfers: the configurations, images and files of the family's panels, and the
    // design records a mini panel keeps beside its configuration.

    virtual bool KloadPCImageFileToDevice (const KCalvoriaDeviceID& id, const juce::String& fileName, const juce::uint8* data,
                                           juce::uint32 size) = 0;
    virtual bool KsendDeviceSiteManagerClearConfigRequest (const KCalvoriaDeviceID& id) = 0;
    virtual bool KsendDeviceSiteManagerConfigReloadRequest (const KCalvoriaDeviceID& id) = 0;

    /** The MD5 text and size of a file on the device. */
    virtual bool KreadFileInfoFromDevice (const KCalvoriaDeviceID& id, const juce::String& filePath, juce::String& fileHash,
                                          juce::uint32& fileSize) = 0;
    virtual bool KloadFileToDevice (const KCalvoriaDeviceID& id, const juce::String& filePath, const juce::String& fileHash,
                                    const juce::uint8* data, juce::uint32 size) = 0;

    /** Size (all bits set: none) and hash of the configuration and of the schematic the
        device holds, and their loads. */
    virtual bool KsendNetlistInfoRequest (const KCalvoriaDeviceID& id, juce::uint32& size, juce::String& hash) = 0;
    virtual bool KsendSchematicInfoRequest (const KCalvoriaDeviceID& id, juce::uint32& size, juce::String& hash) = 0;
    virtual bool KloadNetlistInfoToDevice (const KCalvoriaDeviceID& id, juce::uint32 size, const juce::String& hash) = 0;
    virtual bool KloadSchematicInfoToDevice (const KCalvoriaDeviceID& id, juce::uint32 size, const juce::String& hash) = 0;

    virtual bool KloadSchematicToDevice (const KCalvoriaDeviceID& id, const juce::uint8* data, juce::uint32 size) = 0;
    virtual bool KreadSchematicFromDevice (const KCalvoriaDeviceID& id, juce::uint8* buffer, juce::uint32 size) = 0;
    virtual bool KloadMiniPanelConfigToDevice (const KCalvoriaDeviceID& id, const juce::uint8* data, juce::uint32 size) = 0;
    virtual bool KreadMiniPanelConfigFromDevice (const KCalvoriaDeviceID& id, juce::uint8* buffer, juce::uint32 size) = 0;
};
