/*
 * Builds a message for each device operation, sends it over TCP or UDP and answers with a bool. A
 * message needs its buffer first, then its header or command, then its payload, and only then may
 * it be sent. Settings go through krequest, which looks at nothing but the success of the
 * exchange, while queries copy fields out of the reply after a good exchange. Bulk data goes
 * through ktransfer and panel files through kloadExtended. The calls share the TCP client, the UDP
 * client and the DSP listener list; messages and replies are local to each call.
 */
#include "services/KCalvoriaService.h"

#include "discovery/KDeviceID.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "net/KTCPClient.h"
#include "net/KUDPClient.h"
#include "services/KCalvoriaDSPMessages.h"

#include <algorithm>
#include <limits>
#include <vector>

// The device requests of the Calvoria service: one call per request, each built on the
// stack of the call and handed to the checked exchange, the segment loop or the extended
// frame.

namespace
{
    // Command numbers for the message header. The segment transfers further down do not use this
    // table: they pass their begin, data and end commands as literals at the call.
    constexpr juce::uint16 kCalvoriaReqReset = 0x0001;
    constexpr juce::uint16 kCalvoriaReqPassword = 0x0003;
    constexpr juce::uint16 kCalvoriaReqName = 0x000B;
    constexpr juce::uint16 kCalvoriaReqEthernet = 0x000C;
    constexpr juce::uint16 kCalvoriaReqPresetMask = 0x0010;
    constexpr juce::uint16 kCalvoriaReqNetlistInfoRead = 0x0011;
    constexpr juce::uint16 kCalvoriaReqNetlistInfoLoad = 0x0012;
    constexpr juce::uint16 kCalvoriaReqSchematicInfoRead = 0x0019;
    constexpr juce::uint16 kCalvoriaReqSchematicInfoLoad = 0x001A;
    constexpr juce::uint16 kCalvoriaReqNetlistRun = 0x0027;
    constexpr juce::uint16 kCalvoriaReqFirmwareRun = 0x0029;
    constexpr juce::uint16 kCalvoriaReqPresetRecall = 0x0031;
    constexpr juce::uint16 kCalvoriaReqWithReply = 0x0036;
    constexpr juce::uint16 kCalvoriaReqUDPTest = 0x0037;
    constexpr juce::uint16 kCalvoriaReqFileInfo = 0x0043;
    constexpr juce::uint16 kCalvoriaReqClockLoad = 0x0045;
    constexpr juce::uint16 kCalvoriaReqClockRead = 0x0046;
    constexpr juce::uint16 kCalvoriaReqSiteReload = 0x0047;
    constexpr juce::uint16 kCalvoriaReqSiteClear = 0x0048;
    constexpr juce::uint16 kCalvoriaReqDNS = 0x004C;
    constexpr juce::uint16 kCalvoriaReqTimeZone = 0x004D;
    constexpr juce::uint16 kCalvoriaReqPalido = 0x004F;
    // The three panel commands go out only through kloadExtended, never in a plain command
    // message.
    constexpr juce::uint16 kCalvoriaReqPanelConfig = 0x8200;
    constexpr juce::uint16 kCalvoriaReqPanelImage = 0x8202;
    constexpr juce::uint16 kCalvoriaReqPanelPackage = 0x8204;

    // Passed in place of a preset number by KreadPresetBlockFromDevice, so the ordinary preset
    // read commands fetch the current values.
    constexpr juce::uint16 kCalvoriaReqCurrentValuesPreset = 70;
    // Bytes added to the data size when kloadExtended allocates its frame, to leave room for the
    // header and the name.
    constexpr juce::uint32 kCalvoriaReqExtendedSlack = 100;

    /** A message with a buffer of its own. */
    void calvoriaReqPrepare (KCalvoriaMessage& message)
    {
        // The null buffer with size 0 is what makes the message allocate for itself. kloadExtended
        // passes a real buffer instead, because its frame has no such fallback.
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, nullptr, 0);
    }

    /** A CPU message with a buffer of its own and its header written. */
    void calvoriaReqPrepare (KCalvoriaCPUMessage& message, juce::uint16 command, juce::uint16 second = 0)
    {
        // The buffer has to exist before KloadCommand writes the header into it. The second value
        // is a free header field; the requests here use it for a preset number and otherwise leave
        // it 0.
        calvoriaReqPrepare (message);
        message.KloadCommand (command, second, 0);
    }

    // Every failure text starts with its own colon, so the line reads as class, method, colon,
    // reason.
    void calvoriaReqLog (const char* where, const char* failure)
    {
        // The first literal is wrapped in a juce::String because two plain character pointers
        // cannot be added; after that, each + appends text.
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KCalvoriaService->") + where + failure);
    }
}

//==============================================================================
// Plain requests and settings

bool KCalvoriaService::krequest (const KDeviceID* target, KCalvoriaMessage& request, const char* where, const char* failure)
{
    // The reply needs a buffer before the exchange can fill it, even though its content is
    // dropped: the caller learns only whether the exchange succeeded.
    KCalvoriaCPUCommandMessage reply;
    calvoriaReqPrepare (reply);
    // The client is tested first, so without one nothing is sent and the call ends in the same log
    // line as a failed exchange.
    if (tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, request, reply))
        return true;

    calvoriaReqLog (where, failure);
    return false;
}

// Sends the test on every interface and does not wait for an answer; a device's response reaches
// the service's listeners separately through KDeviceUDPTestResponseReceived.
bool KCalvoriaService::KperformUdpTest (const KDeviceID* target)
{
    if (! udpClient.KisSet())
    {
        calvoriaReqLog ("KperformUdpTest", ": UDP Client not available. Send Aborted!");
        return false;
    }

    KCalvoriaCPUCommandMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqUDPTest);
    // A failed write is logged but does not change the result. False therefore means there was no
    // UDP client, and true means a send was attempted, not that the device was reached.
    if (! kudpSendCommandToAllInterfaces (target, request))
        calvoriaReqLog ("KperformUdpTest", ": Error writing UDP message to remote");
    return true;
}

// Same contract as the overload without an address, but the request is broadcast on the one named
// interface, which suits a check of a single network path.
bool KCalvoriaService::KperformUdpTest (const KDeviceID* target, const juce::String& interfaceAddress)
{
    if (! udpClient.KisSet())
    {
        calvoriaReqLog ("KperformUdpTest", ": UDP Client not available. Send Aborted!");
        return false;
    }

    KCalvoriaCPUCommandMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqUDPTest);
    if (! kudpSendBroadcastCommandToSpecificInterfaces (target, interfaceAddress, request))
        calvoriaReqLog ("KperformUdpTest", ": Error writing UDP message to remote");
    return true;
}

// Logs nothing itself on failure, unlike the requests that go through krequest, so a caller that
// wants a trace has to write it.
bool KCalvoriaService::KsendCPUCommandWithReplyRequest (const KDeviceID* target)
{
    KCalvoriaCPUCommandMessage request, reply;
    calvoriaReqPrepare (request, kCalvoriaReqWithReply);
    calvoriaReqPrepare (reply);
    return tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, request, reply);
}

// The unnumbered arguments describe interface 1, those ending in 1 describe interface 2 and those
// ending in 2 describe interface 3. All three travel in one message, so a caller that changes one
// interface must also supply the current settings of the others.
bool KCalvoriaService::KsendDeviceEthernetSetupRequest (const KDeviceID* target, const juce::uint8* address, const juce::uint8* gateway,
                                                        const juce::uint8* mask, bool dhcp, const juce::uint8* address1,
                                                        const juce::uint8* gateway1, const juce::uint8* mask1, bool dhcp1,
                                                        const juce::uint8* address2, const juce::uint8* gateway2,
                                                        const juce::uint8* mask2, bool dhcp2)
{
    KCalvoriaCPUEthernetInfoMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqEthernet);
    request.KsetInterface1 (address, gateway, mask, dhcp);
    request.KsetInterface2 (address1, gateway1, mask1, dhcp1);
    request.KsetInterface3 (address2, gateway2, mask2, dhcp2);
    return krequest (target, request, "KsendDeviceEthernetSetupRequest", ": Error sending IP setup message to device!");
}

bool KCalvoriaService::KsendDevicePresetRecallRequest (const KDeviceID* target, int preset)
{
    KCalvoriaCPUCommandMessage request;
    // The preset number travels in the header's second field, which has 16 bits. The cast keeps
    // only the low bits, so the caller must stay within 0 to 65535: 65537 would go out as preset
    // 1.
    calvoriaReqPrepare (request, kCalvoriaReqPresetRecall, (juce::uint16) preset);
    return krequest (target, request, "KsendDevicePresetRecallRequest", ": Error sending TCP preset recall message to device!");
}

bool KCalvoriaService::KsendDevicePasswordChangeRequest (const KDeviceID* target, const juce::String& password)
{
    KCalvoriaCPUPasswordMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqPassword);
    request.KsetPassword (password);
    return krequest (target, request, "KsendDevicePasswordChangeRequest", ": Error sending TCP password change message to device!");
}

bool KCalvoriaService::KsendDeviceNameChangeRequest (const KDeviceID* target, const juce::String& name)
{
    KCalvoriaCPUDeviceNameMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqName);
    request.KsetDeviceName (name);
    return krequest (target, request, "KsendDeviceNameChangeRequest", ": Error sending TCP name change message to device!");
}

// Sent without waiting for a reply, unlike KsendDeviceNetlistRunRequest. True says that the
// command was sent, not that the device has accepted or finished the upgrade.
bool KCalvoriaService::KsendDeviceFirmwareUpgradeRunRequest (const KDeviceID* target)
{
    KCalvoriaCPUCommandMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqFirmwareRun);
    if (tcpClient.KisSet() && ktcpSendCommandWithNoReply (target, request))
        return true;

    calvoriaReqLog ("KsendDeviceFirmwareUpgradeRunRequest", ": Error sending firmware upgrade run command to device");
    return false;
}

bool KCalvoriaService::KsendDeviceSiteManagerConfigReloadRequest (const KDeviceID* target)
{
    KCalvoriaCPUCommandMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqSiteReload);
    return krequest (target, request, "KsendDeviceSiteManagerConfigReloadRequest", ": Error sending Site Manager Config Reload command to device");
}

bool KCalvoriaService::KsendDeviceSiteManagerClearConfigRequest (const KDeviceID* target)
{
    KCalvoriaCPUCommandMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqSiteClear);
    return krequest (target, request, "KsendDeviceSiteManagerClearConfigRequest", ": Error sending Site Manager Config clear command to device");
}

bool KCalvoriaService::KsendDeviceNetlistRunRequest (const KDeviceID* target)
{
    KCalvoriaCPUCommandMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqNetlistRun);
    return krequest (target, request, "KsendDeviceNetlistRunRequest", ": Error sending netlist run command to device");
}

bool KCalvoriaService::KsendRemoteResetRequest (const KDeviceID* target, bool alsoOverUDP)
{
    KCalvoriaCPUCommandMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqReset);
    // The result is kept rather than returned at once, so that a failed TCP reset does not stop
    // the UDP attempt below.
    const bool overTCP = krequest (target, request, "KsendRemoteResetRequest", ": Error sending TCP remote reset message to device!");

    // Starts as true so that, when UDP is not asked for, the TCP result alone decides the answer.
    bool overUDP = true;
    if (alsoOverUDP && ! kudpSendCommandToAllInterfaces (target, request))
    {
        calvoriaReqLog ("KsendRemoteResetRequest", ": Error sending UDP remote reset message to device!");
        overUDP = false;
    }
    // With both paths requested, both must succeed. False can therefore also mean that one of the
    // two resets did go out, and the device may restart anyway.
    return overTCP && overUDP;
}

bool KCalvoriaService::KloadTimeZoneToDevice (const KDeviceID* target, const juce::String& timeZone, bool ntp)
{
    KCalvoriaCPUDeviceTimeZoneSetupMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqTimeZone);
    request.KsetTimeZone (ntp, timeZone);
    return krequest (target, request, "KloadTimeZoneToDevice", ": Error sending timeZone to device!");
}

bool KCalvoriaService::KloadDNSIPToDevice (const KDeviceID* target, const juce::uint8* address)
{
    KCalvoriaCPUDeviceDNSSetupMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqDNS);
    request.KsetDNSAddress (address);
    return krequest (target, request, "KloadDNSIPToDevice", ": Error sending DNS ip to device!");
}

bool KCalvoriaService::KloadRTClockToDevice (const KDeviceID* target, const juce::String& clock)
{
    KCalvoriaCPURTCMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqClockLoad);
    request.KsetClockText (clock);
    return krequest (target, request, "KloadRTClockToDevice", ": Error sending Read Time Clock to device!");
}

bool KCalvoriaService::KloadPresetMaskToDevice (const KDeviceID* target, const juce::uint8* mask)
{
    // The mask comes as a bare pointer with no length, so the caller must provide as many bytes as
    // KsetPresetEnableMask reads.
    KCalvoriaCPUPresetEnableMaskMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqPresetMask);
    request.KsetPresetEnableMask (mask);
    return krequest (target, request, "KloadPresetMaskToDevice", ": Error writing Preset mask to device!");
}

// Sends only the size and hash that describe a schematic; the schematic's bytes go separately
// through KloadSchematicToDevice. KsendSchematicInfoRequest reads the same pair back with the
// neighbouring command.
bool KCalvoriaService::KloadSchematicInfoToDevice (const KDeviceID* target, juce::uint32 size, const juce::String& hash)
{
    KCalvoriaCPUSchematicInfoMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqSchematicInfoLoad);
    request.KsetInfo (size, hash);
    return krequest (target, request, "KloadSchematicInfoToDevice", ": Error sending Schematic Info Load Request to device!");
}

bool KCalvoriaService::KloadNetlistInfoToDevice (const KDeviceID* target, juce::uint32 size, const juce::String& hash)
{
    KCalvoriaCPUNetlistInfoMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqNetlistInfoLoad);
    request.KsetInfo (size, hash);
    return krequest (target, request, "KloadNetlistInfoToDevice", ": Error sending Netlist Info Load Request to device!");
}

//==============================================================================
// Queries

namespace
{
    /** Sends the plain command and reads the reply into its class; the caller copies the
        fields out when it answers true. */
    template <typename Reply, typename Exchange>
    bool calvoriaReqQuery (juce::uint16 command, Reply& reply, Exchange&& exchange)
    {
        // The exchange arrives as a callable because this free function knows neither the
        // service's TCP client nor the target; each caller's lambda captures them. The request
        // carries a command and no payload, so queries with arguments, such as
        // KreadFileInfoFromDevice, build their own.
        KCalvoriaCPUCommandMessage request;
        calvoriaReqPrepare (request, command);
        calvoriaReqPrepare (reply);
        return exchange (request, reply);
    }
}

bool KCalvoriaService::KsendSchematicInfoRequest (const KDeviceID* target, juce::uint32& size, juce::String& hash)
{
    KCalvoriaCPUSchematicInfoMessage reply;
    // The reply is parsed only after a successful exchange, so a missing client or a failed send
    // leaves size and hash as the caller had them. A reply that cannot be parsed is logged with
    // the same text as a failed send.
    if (calvoriaReqQuery (kCalvoriaReqSchematicInfoRead, reply, [&] (KCalvoriaMessage& q, KCalvoriaMessage& r)
                          { return tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, q, r); })
        && reply.KgetInfo (size, hash))
        return true;

    calvoriaReqLog ("KsendSchematicInfoRequest", ": Error sending Schematic Info Request to device!");
    return false;
}

bool KCalvoriaService::KsendNetlistInfoRequest (const KDeviceID* target, juce::uint32& size, juce::String& hash)
{
    KCalvoriaCPUNetlistInfoMessage reply;
    if (calvoriaReqQuery (kCalvoriaReqNetlistInfoRead, reply, [&] (KCalvoriaMessage& q, KCalvoriaMessage& r)
                          { return tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, q, r); })
        && reply.KgetInfo (size, hash))
        return true;

    calvoriaReqLog ("KsendNetlistInfoRequest", ": Error sending Netlist Info Request to device!");
    return false;
}

bool KCalvoriaService::KreadDeviceRTClock (const KDeviceID* target, juce::String& clock)
{
    KCalvoriaCPURTCMessage reply;
    if (calvoriaReqQuery (kCalvoriaReqClockRead, reply, [&] (KCalvoriaMessage& q, KCalvoriaMessage& r)
                          { return tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, q, r); })
        && reply.KgetClockText (clock))
        return true;

    calvoriaReqLog ("KreadDeviceRTClock", ": Error sending read RTC Request to device!");
    return false;
}

bool KCalvoriaService::KreadDevicePalidoInfo (const KDeviceID* target, KIPv4Bytes& dnsAddress, juce::String& timeZone, bool& ntp,
                                              std::array<juce::String, kPalidoTextCount>& texts)
{
    // One reply carries all the fields, which are taken out in turn: DNS address, then time zone
    // with the NTP flag, then the texts. If a later step fails, earlier outputs may already be
    // overwritten, so the caller should use them only when the answer is true.
    KCalvoriaCPUDevicePalidoInfoMessage reply;
    if (calvoriaReqQuery (kCalvoriaReqPalido, reply, [&] (KCalvoriaMessage& q, KCalvoriaMessage& r)
                          { return tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, q, r); })
        && reply.KgetDNSAddress (dnsAddress) && reply.KgetTimeZone (ntp, timeZone) && reply.KgetPalidoInfo (texts))
        return true;

    calvoriaReqLog ("KreadDevicePalidoInfo", ": Error sending read Palido Request to device!");
    return false;
}

bool KCalvoriaService::KreadFileInfoFromDevice (const KDeviceID* target, const juce::String& filePath, juce::String& fileHash,
                                                juce::uint32& fileSize)
{
    // Request and reply are different classes here, since the path goes out and the size and hash
    // come back.
    KCalvoriaCPUFileInfoReadMessage request;
    calvoriaReqPrepare (request, kCalvoriaReqFileInfo);
    request.KsetFilePath (filePath);
    KCalvoriaCPUFileInfoMessage reply;
    calvoriaReqPrepare (reply);

    if (tcpClient.KisSet() && ktcpSendCommandAndGetReply (target, request, reply) && reply.KgetFileInfo (fileSize, fileHash))
        return true;

    calvoriaReqLog ("KreadFileInfoFromDevice", ": Error sending File Info Request to device!");
    return false;
}

bool KCalvoriaService::KsendPresetInfoRequest (const KDeviceID* target, std::array<juce::uint8, kPresetSlots>& states,
                                               std::array<juce::String, kPresetSlots>& names,
                                               std::array<juce::String, kPresetSlots>& hashes)
{
    // The response class fixes how many presets one exchange covers, and the loop advances by that
    // number. If it held 10 records, the requests would start at presets 0, 10, 20 and so on until
    // kPresetSlots is reached.
    constexpr int perRequest = KCalvoriaCPUPresetInfoMultiResponseMessage::kRecordCount;
    for (int first = 0; first < kPresetSlots; first += perRequest)
    {
        KCalvoriaCPUPresetInfoMultiRequestMessage request;
        calvoriaReqPrepare (request);
        KCalvoriaCPUPresetInfoMultiResponseMessage reply;
        calvoriaReqPrepare (reply);

        // The start index goes into the request and is also given to the parser, which uses it to
        // place the records in the caller's arrays. Both must be the same value, or records would
        // land in the wrong slots.
        if (! request.KloadMultiCommand ((juce::uint16) first) || ! tcpClient.KisSet()
            || ! ktcpSendCommandAndGetReply (target, request, reply) || ! reply.KgetMultiPresetInfo (first, states, names, hashes))
        {
            calvoriaReqLog ("KsendPresetInfoRequest", ": Error sending Preset Info Request to device!");
            // Stops at the first failed block. Blocks read before it have already been written to
            // the arrays, so after false they can hold a mix of new and old entries.
            return false;
        }
    }
    return true;
}

bool KCalvoriaService::KsendDSPReadCommand (const KDeviceID* target, const juce::Array<KDSPParameterID*>& identifiers)
{
    // Only the family's own identifiers have an address on the wire.
    std::vector<const KDSPKelvanParameterID*> entries;
    // The cast gives null for identifiers of other families and for null pointers, so both are
    // dropped silently. The call fails only when nothing is left.
    for (auto* identifier : identifiers)
        if (auto* kelvan = dynamic_cast<const KDSPKelvanParameterID*> (identifier))
            entries.push_back (kelvan);

    if (entries.empty())
    {
        calvoriaReqLog ("KsendDSPReadCommand", ": Error sending DSP read command. Send Aborted!");
        return false;
    }

    constexpr size_t perRequest = KCalvoriaDSPEntryListPayload::kMaxEntries;
    for (size_t from = 0; from < entries.size(); from += perRequest)
    {
        // The last request takes the remainder. If a message held 50 entries, 120 identifiers
        // would go out as 50, 50 and 20.
        const auto count = (juce::uint16) std::min (perRequest, entries.size() - from);

        KCalvoriaDSPMultiReadMessage request;
        calvoriaReqPrepare (request);
        KCalvoriaDSPMultiWriteMessage reply;
        calvoriaReqPrepare (reply);

        // The reply is laid out for the same number of entries before the exchange, because the
        // device answers a multi read in the form of a multi write. The built flag ends the entry
        // loop at the first step that fails, so an incomplete request is not sent.
        bool built = request.KsetEntryCount (count) && reply.KsetEntryCount (count) && reply.KresizeToCurrentLength();
        for (juce::uint16 i = 0; built && i < count; ++i)
            built = request.KsetEntry (i, entries[from + i]);

        // The target is tested here because its device ID is read below for the listeners. A
        // failure ends the whole call, but values from earlier requests have already been
        // delivered.
        if (! built || target == nullptr || ! tcpClient.KisSet() || ! ktcpSendCommandAndGetReply (target, request, reply))
        {
            calvoriaReqLog ("KsendDSPReadCommand", ": Error sending DSP read command. Send Aborted!");
            return false;
        }

        const auto deviceID = target->KgetDeviceID();
        // The count is read back from the reply rather than taken from the request, so the loop
        // follows what the reply says it contains.
        const int received = reply.KgetEntryCount();
        for (int i = 0; i < received; ++i)
        {
            KDSPKelvanParameterID working;
            juce::uint32 value = 0;
            // An unreadable entry ends this reply only: later requests still go out and the call
            // can still answer true.
            if (! reply.KgetEntry (i, &working, value))
                break;

            // KgetEntry fills the identifier's fields, so the key is updated after it and before
            // listeners use the identifier.
            working.KupdateParameterKey();
            // The identifier lives on the stack for this one entry, so a listener must copy it to
            // keep it. Listeners run on the calling thread, before the next request is sent. The
            // raw 32 bits are passed on as signed: 0xFFFFFFFF arrives as -1.
            dspListeners.Kcall ([&] (KCalvoriaDSPServiceListener& l) { l.KDSPCalvoriaDataUpdated (deviceID, &working, (juce::int32) value); });
        }
    }
    return true;
}

//==============================================================================
// Extended frames

bool KCalvoriaService::kloadExtended (const KDeviceID* target, juce::uint16 command, const juce::String& name, const juce::uint8* data,
                                      juce::uint32 size, const char* where, const char* failure)
{
    // The frame cannot make a buffer of its own; the data and 100 bytes of header room.
    const auto bufferSize = (juce::uint64) size + kCalvoriaReqExtendedSlack;
    // The sum is formed in 64 bits so that it cannot wrap. A size of 4294967295 gives 4294967395
    // and is refused, where 32-bit arithmetic would have produced 99. The largest size accepted is
    // 4294967195. Null data is allowed only together with size 0.
    if (bufferSize > std::numeric_limits<juce::uint32>::max() || (data == nullptr && size > 0))
    {
        calvoriaReqLog (where, failure);
        return false;
    }

    // Declared before the request that points into it, so it is destroyed after it. Thanks to the
    // added room it is never empty, even for size 0.
    std::vector<juce::uint8> buffer ((size_t) bufferSize, 0);
    KCalvoriaCPUPCDataLoadMessage request;
    juce::uint16 offset = 0;
    request.KinitializeMessage (offset, buffer.data(), (juce::uint32) buffer.size());
    KCalvoriaCPUCommandMessage reply;
    calvoriaReqPrepare (reply);

    // The steps run in order and stop at the first failure: header, then name and data, then the
    // client test, then the exchange. Nothing is sent unless the frame was built completely.
    if (request.KloadCommand (command, 0, 0) && request.KloadData (name, data, size) && tcpClient.KisSet()
        && ktcpSendExtendedMessageCommandAndGetReply (target, request, reply))
        return true;

    calvoriaReqLog (where, failure);
    return false;
}

bool KCalvoriaService::KloadPCPanelConfigToDevice (const KDeviceID* target, const juce::String& name, const juce::uint8* data,
                                                   juce::uint32 size)
{
    return kloadExtended (target, kCalvoriaReqPanelConfig, name, data, size, "KloadPCPanelConfigToDevice",
                          ": Error sending Panel Config Load Request to device!");
}

bool KCalvoriaService::KloadPCImageFileToDevice (const KDeviceID* target, const juce::String& name, const juce::uint8* data,
                                                 juce::uint32 size)
{
    return kloadExtended (target, kCalvoriaReqPanelImage, name, data, size, "KloadPCImageFileToDevice",
                          ": Error sending Image Load Request to device!");
}

bool KCalvoriaService::KloadPanelPackageToDevice (const KDeviceID* target, const juce::String& name, const juce::uint8* data,
                                                  juce::uint32 size)
{
    return kloadExtended (target, kCalvoriaReqPanelPackage, name, data, size, "KloadPanelPackageToDevice",
                          ": Error sending panel package upgrade Request to device!");
}

//==============================================================================
// Segment transfers

bool KCalvoriaService::ktransfer (const KDeviceID* target, int sequenceType, KCalvoriaCPUDataLoadMessage& dataMessage,
                                  juce::uint16 dataCommand, juce::uint16 parameter, juce::uint16 beginCommand, juce::uint16 endCommand,
                                  juce::uint16 segmentSize, juce::uint8* readBuffer, const juce::uint8* loadBuffer, juce::uint32 size,
                                  bool exactSizeReads, int textRow)
{
    // The message is prepared once with the data command and then handed to the sequence, which
    // gets the begin and end commands separately. Callers pass type 1 with a load buffer or type 0
    // with a read buffer, and null for the other one. The buffer must hold size bytes and stay
    // valid until the call returns.
    calvoriaReqPrepare (dataMessage, dataCommand, parameter);
    return kstartSequence (target, sequenceType, beginCommand, endCommand, segmentSize, dataMessage, readBuffer, loadBuffer, size,
                           exactSizeReads, textRow);
}

bool KCalvoriaService::KloadNetlistToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size)
{
    KCalvoriaCPUNetlistLoadMessage message;
    // The arguments after the message are the data command, the header parameter, then the begin
    // and end commands. Here the data command 0x16 lies between begin 0x14 and end 0x18; the read
    // below uses the number one lower for each.
    return ktransfer (target, 1, message, 0x16, 0, 0x14, 0x18, 1024, nullptr, data, size, false, 257);
}

bool KCalvoriaService::KreadNetlistFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size)
{
    KCalvoriaCPUNetlistLoadMessage message;
    return ktransfer (target, 0, message, 0x15, 0, 0x13, 0x17, 1024, buffer, nullptr, size, false, 258);
}

bool KCalvoriaService::KloadSchematicToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size)
{
    KCalvoriaCPUSchematicLoadMessage message;
    return ktransfer (target, 1, message, 0x1E, 0, 0x1C, 0x20, 512, nullptr, data, size, false, 259);
}

bool KCalvoriaService::KreadSchematicFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size)
{
    KCalvoriaCPUSchematicLoadMessage message;
    return ktransfer (target, 0, message, 0x1D, 0, 0x1B, 0x1F, 512, buffer, nullptr, size, false, 260);
}

bool KCalvoriaService::KloadPresetToDevice (const KDeviceID* target, int preset, const juce::uint8* data, juce::uint32 size)
{
    KCalvoriaCPUPresetLoadMessage message;
    // The preset number goes into the data message's header, while the begin and end commands are
    // passed without it. As in the recall request, the cast keeps only 16 bits.
    return ktransfer (target, 1, message, 0x2E, (juce::uint16) preset, 0x2C, 0x30, 512, nullptr, data, size, false, 261);
}

bool KCalvoriaService::KreadPresetFromDevice (const KDeviceID* target, int preset, juce::uint8* buffer, juce::uint32 size)
{
    KCalvoriaCPUPresetLoadMessage message;
    return ktransfer (target, 0, message, 0x2D, (juce::uint16) preset, 0x2B, 0x2F, 512, buffer, nullptr, size, false, 262);
}

bool KCalvoriaService::KreadPresetBlockFromDevice (const KDeviceID* target, juce::uint8* buffer)
{
    KCalvoriaCPUPresetLoadMessage message;
    // An ordinary preset read with a reserved number and a fixed length. No size is passed in, so
    // the caller's buffer must hold at least kCurrentValuesSize bytes.
    return ktransfer (target, 0, message, 0x2D, kCalvoriaReqCurrentValuesPreset, 0x2B, 0x2F, 512, buffer, nullptr, kCurrentValuesSize,
                      false, 256);
}

bool KCalvoriaService::KloadMiniPanelConfigToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size)
{
    KCalvoriaCPUPanelMiniLoadMessage message;
    // Unlike the netlist, schematic and preset pairs, the load has the lower number of each
    // command pair here and the read the higher one: 0x33 against 0x34. The third-party
    // configuration follows this order too.
    return ktransfer (target, 1, message, 0x33, 0, 0x39, 0x3B, 1024, nullptr, data, size, false, 279);
}

bool KCalvoriaService::KreadMiniPanelConfigFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size)
{
    KCalvoriaCPUPanelMiniLoadMessage message;
    return ktransfer (target, 0, message, 0x34, 0, 0x3A, 0x3C, 1024, buffer, nullptr, size, false, 280);
}

bool KCalvoriaService::Kload3rdPartyConfigToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size)
{
    KCalvoriaCPU3rdPartyConfigLoadMessage message;
    return ktransfer (target, 1, message, 0x53, 0, 0x51, 0x55, 512, nullptr, data, size, false, 489);
}

bool KCalvoriaService::Kread3rdPartyConfigFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size)
{
    KCalvoriaCPU3rdPartyConfigLoadMessage message;
    return ktransfer (target, 0, message, 0x54, 0, 0x52, 0x56, 512, buffer, nullptr, size, false, 488);
}

bool KCalvoriaService::KloadFirmwareToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size, juce::uint16 segmentSize)
{
    KCalvoriaCPUFirmwareLoadMessage message;
    // The caller chooses the segment size for firmware, where the other transfers fix it at 512 or
    // 1024. Load and read have their own begin and data commands but share the end command 0x25.
    return ktransfer (target, 1, message, 0x24, 0, 0x22, 0x25, segmentSize, nullptr, data, size, false, 623);
}

bool KCalvoriaService::KreadFirmwareFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size, juce::uint16 segmentSize)
{
    KCalvoriaCPUFirmwareLoadMessage message;
    return ktransfer (target, 0, message, 0x23, 0, 0x21, 0x25, segmentSize, buffer, nullptr, size, false, 623);
}

bool KCalvoriaService::KloadZipFirmwareToDevice (const KDeviceID* target, const juce::uint8* data, juce::uint32 size,
                                                 juce::uint16 segmentSize)
{
    KCalvoriaCPUZipFirmwareLoadMessage message;
    // Uses the same commands as the plain firmware load; only the message class differs.
    return ktransfer (target, 1, message, 0x24, 0, 0x22, 0x25, segmentSize, nullptr, data, size, false, 623);
}

bool KCalvoriaService::KreadZipFirmwareFromDevice (const KDeviceID* target, juce::uint8* buffer, juce::uint32 size,
                                                   juce::uint16 segmentSize)
{
    KCalvoriaCPUZipFirmwareLoadMessage message;
    // The one transfer that asks for exact size reads; the plain firmware read uses the same
    // commands without it.
    return ktransfer (target, 0, message, 0x23, 0, 0x21, 0x25, segmentSize, buffer, nullptr, size, true, 623);
}

bool KCalvoriaService::KloadFileToDevice (const KDeviceID* target, const juce::String& filePath, const juce::String& fileHash,
                                          const juce::uint8* data, juce::uint32 size)
{
    KCalvoriaCPUFileLoadMessage message;
    // Prepared here because a file load bypasses ktransfer: its own sequence also needs the path
    // and the hash, which the common segment loop has no arguments for. That sequence's result is
    // returned as it is, with no log line added here.
    calvoriaReqPrepare (message, 0x3F);
    return ktcpSendFileLoadCommandSequenceAndGetReply (target, filePath, fileHash, message, data, size);
}
