#include "proxies/KPembraDeviceProxy.h"

#include "compiler/images/KKelvanNetworkConfig.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "foundation/KClockTexts.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KZipArchives.h"
#include "services/KCalvoriaService.h"
#include "services/KPembraService.h"

#include <limits>
#include <new>
#include <vector>

namespace
{
    // Action messages by their letter.
    constexpr int pembraNetworkChanged = 'a' - 'a';
    constexpr int pembraCardsChanged = 'k' - 'a';
    constexpr int pembraClockRead = 'o' - 'a';

    constexpr juce::uint32 pembraUpgradingBit = 0x40;
    constexpr juce::uint32 pembraInfoPendingBit = 0x100;

    // The cards' IO points are those of IO group 3: key (3 x 21 + type) x 3 + direction.
    constexpr int pembraCardGroup = 3;
    constexpr int pembraFirstCardKey = 189;

    // The device ID that a record made for a wide-area query carries until the device answers.
    constexpr juce::uint64 pembraWanPlaceholderID = 99;

    // Recovery types of the USB-serial loads.
    constexpr int pembraRecoveryMain = 2;
    constexpr int pembraRecoveryCPU = 3;
    constexpr int pembraRecoveryIO = 4;
    constexpr int pembraRecoveryFrontPanel = 5;

    KPembraService& pembraService()
    {
        return KPembraService::KgetInstance();
    }

    bool pembraFail (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
        return false;
    }

    bool pembraCardsDiffer (const KPembraDeviceID& held, const KDeviceID& received)
    {
        const auto* incoming = dynamic_cast<const KPembraDeviceID*> (&received);
        if (incoming == nullptr)
            return true;
        if (held.KgetCardDante() != incoming->KgetCardDante() || held.KgetCardDanteType() != incoming->KgetCardDanteType())
            return true;
        for (int slot = 0; slot < KPembraDeviceID::kNumCardSlots; ++slot)
            if (held.KgetCard (slot) != incoming->KgetCard (slot) || held.KgetCardType (slot) != incoming->KgetCardType (slot))
                return true;
        return false;
    }
}

bool KPembraDeviceProxy::KCardTotals::operator== (const KCardTotals& other) const noexcept
{
    return systemAudioIn == other.systemAudioIn && systemAudioOut == other.systemAudioOut && networkAudioIn == other.networkAudioIn
        && networkAudioOut == other.networkAudioOut && systemLogicIn == other.systemLogicIn && systemLogicOut == other.systemLogicOut
        && networkLogicIn == other.networkLogicIn && networkLogicOut == other.networkLogicOut && systemControlIn == other.systemControlIn
        && systemControlOut == other.systemControlOut && networkControlIn == other.networkControlIn
        && networkControlOut == other.networkControlOut;
}

KPembraDeviceProxy::KPembraDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KCalvoriaDeviceProxy (std::move (identity), context)
{
}

KPembraDeviceProxy::~KPembraDeviceProxy() = default;

KPembraWanDeviceProxy::~KPembraWanDeviceProxy() = default;

KPembraDeviceID* KPembraDeviceProxy::kgetPembraRecord() const
{
    return dynamic_cast<KPembraDeviceID*> (KgetDeviceIDRecord());
}

bool KPembraDeviceProxy::ksendTextCommand (int commandWord, const juce::String& target, const juce::String& value)
{
    auto* record = kgetPembraRecord();
    return record != nullptr && pembraService().KsendTCPStringCommand (record, commandWord, target, value);
}

//==============================================================================
// Remote commands

bool KPembraDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // Only the commands this family answers its own way; the rest (reset, clock sync, name,
    // flashing, mute, password, Ethernet setup and the tests) are the base's.
    if (values.isEmpty())
    {
        switch (code)
        {
            case kOnlineCommand:
                KsetProxyState (kStateOnline);
                return true;
            case kClearDataCommand:
            {
                if (! ksendSimpleCPUCommand())
                    return false;
                pembraService().KreleaseDeviceConnections (kgetPembraRecord(), true);
                KsetOnlineFlag (false);
                return true;
            }
            case kWanDeviceInfoCommand:
            {
                auto* record = kgetPembraRecord();
                if (record == nullptr)
                    return false;
                // A query under the placeholder ID has an asker waiting for its outcome: an
                // answer replaces that ID with the device's own, so it is read before.
                const bool placeholder = record->KgetDeviceID() == pembraWanPlaceholderID;
                pembraService().KsendWanDeviceInfoQueryRequest (record);
                if (placeholder)
                    sendChangeMessage();
                return true;
            }
            case kReadClockCommand:
            {
                juce::String clock;
                auto* record = kgetPembraRecord();
                if (record != nullptr && pembraService().KreadDeviceRTClock (record, clock))
                {
                    record->KsetDeviceClockText (clock);
                    KsendProxyActionMessage (pembraClockRead);
                }
                return true;
            }
            default: break;
        }
    }
    else if (values.size() == 1)
    {
        const auto& arg = values.getReference (0);
        switch (code)
        {
            case kFirmwareLoadCommand:
            {
                const auto* firmware = dynamic_cast<const KKelvanFirmware*> (arg.getObject());
                return firmware != nullptr && kloadDeviceFirmware (firmware);
            }
            case kUSBFirmwareLoadCommand:
            {
                const auto* firmware = dynamic_cast<const KKelvanFirmware*> (arg.getObject());
                if (firmware == nullptr || firmware->KgetFirmwareKind() != kPembraPackageKind)
                    return true;
                return kloadDeviceUSBFirmware (firmware);
            }
            case kReadRuntimeLogCommand: return kreadDeviceFileToLocalFile (kRuntimeLogPath, arg.toString(), false);
            default: break;
        }
    }
    else if (values.size() == 2 && code == kRecoveryBootCommand)
    {
        // The boot holds the port like a load: it counts as loading, so that an abort
        // request reaches it and a second load on the proxy is refused.
        if (! kclaimUSBLoading())
            return pembraFail ("KPembraDeviceProxy::kbootDeviceIntoRecoveryMode: Loading already in progress! Abort!");

        const bool result = kbootDeviceIntoRecoveryMode (values.getReference (0).toString(), static_cast<int> (values.getReference (1)));
        usbLoading = false;
        return result;
    }

    return KCalvoriaDeviceProxy::KperformRemoteCommand (code, values);
}

//==============================================================================
// The device proxy's operations

bool KPembraDeviceProxy::KsetOnlineFlag (bool isOnline)
{
    if (! KDeviceProxy::KsetOnlineFlag (isOnline))
        return false;

    // The discovered devices listen for the second one as well.
    KsendProxyActionMessage (kOnlineChangedAction);
    KsendProxyActionMessage (kOnlineChangedAction);
    return true;
}

bool KPembraDeviceProxy::KupdateDeviceID (const KDeviceID& received)
{
    const auto* held = kgetPembraRecord();
    const bool cardsChanged = held != nullptr && pembraCardsDiffer (*held, received);

    const bool result = KCalvoriaDeviceProxy::KupdateDeviceID (received);
    if (result)
    {
        if (auto* record = kgetPembraRecord())
        {
            const auto* model = dynamic_cast<const KPembraDeviceDefinition*> (
                KDefinitionLibraryManager::KgetInstance().KgetDefinitionByName (record->KgetModelName()));
            if (model != nullptr)
            {
                record->KsetCardDante (model->KgetIOBoardDefinitionID (record->KgetCardDanteType()));
                for (int slot = 0; slot < KPembraDeviceID::kNumCardSlots; ++slot)
                    record->KsetCard (slot, model->KgetIOBoardDefinitionID (record->KgetCardType (slot)));
            }
        }
        kcalculateCardIOCounts();
    }

    if (cardsChanged)
        KsendProxyActionMessage (pembraCardsChanged);
    return result;
}

bool KPembraDeviceProxy::KisRemoteDevice() const
{
    const auto* record = kgetPembraRecord();
    return record != nullptr && record->KisRemote();
}

void KPembraDeviceProxy::KsetRemoteDevice (bool remote)
{
    if (auto* record = kgetPembraRecord())
    {
        record->KsetRemote (remote);
        sendChangeMessage();
    }
}

juce::String KPembraDeviceProxy::KgetVersionText() const
{
    const auto* record = kgetPembraRecord();
    if (record == nullptr)
        return {};

    return "CPU (" + record->KgetVersion() + ") Main Board (" + record->KgetInfoText() + ")";
}

int KPembraDeviceProxy::KgetIOCount (int kind, int direction) const
{
    if (kind < 0 || kind >= kNumIOPointTypes || direction < 0 || direction >= kNumIODirections)
        return 0;
    return ioPointCounts[(size_t) (kind * kNumIODirections + direction)];
}

bool KPembraDeviceProxy::KsetDeviceStatus (juce::uint32 status)
{
    const auto* record = KgetDeviceIDRecord();
    if (record == nullptr)
        return false;

    const juce::uint32 old = record->KgetStatus();
    if (! KDeviceProxy::KsetDeviceStatus (status))
        return false;

    if (((old ^ status) & pembraUpgradingBit) != 0)
    {
        if (auto* pembra = kgetPembraRecord())
            pembra->KsetUpgrading ((status & pembraUpgradingBit) != 0);
        sendChangeMessage();
    }

    // The device has new information once it clears this bit.
    if ((old & pembraInfoPendingBit) != 0 && (status & pembraInfoPendingBit) == 0)
        pembraService().KsendDeviceInfoRequest (KgetDeviceIDRecord());

    return true;
}

//==============================================================================
// Readers of the record

std::optional<KCalvoriaDeviceProxy::KRecordFields> KPembraDeviceProxy::kreadRecordFields() const
{
    return kcopyRecordFields (kgetPembraRecord(), [] (const KPembraDeviceID& record, KRecordFields& fields)
    {
        fields.danteMAC1 = record.KgetDanteMac1();
        fields.danteMAC2 = record.KgetDanteMac2();
        fields.upgrading = record.KisUpgrading();
        fields.dns = record.KgetDNSIP();
        fields.ntp = record.KgetNTPEnable() != 0;
    });
}

bool KPembraDeviceProxy::kstoreLocalPassword (const juce::String& password)
{
    return kstoreLocalPasswordIn (kgetPembraRecord(), password);
}

void KPembraDeviceProxy::KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse)
{
    KCalvoriaDeviceProxy::KsetDeviceDefinitionCache (definitionToUse);
    kcalculateCardIOCounts();
}

//==============================================================================
// Card IO counts

void KPembraDeviceProxy::kcalculateCardIOCounts()
{
    if (definition == nullptr || ! definition->KisIOCardConfigurable())
        return;

    cardTotals = {};
    ioPointCounts = {};

    for (int slot = 0; slot < KPembraDeviceID::kNumCardSlots; ++slot)
        if (const auto* record = kgetPembraRecord(); record != nullptr && record->KgetCard (slot) > 0)
            kaddBoardCounts (record->KgetCard (slot), false);

    if (const auto* record = kgetPembraRecord(); record != nullptr && record->KgetCardDante() > 0)
        kaddBoardCounts (record->KgetCardDante(), true);
}

void KPembraDeviceProxy::kaddBoardCounts (int boardID, bool danteCard)
{
    const auto* board = dynamic_cast<const KIOBoardDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (boardID));
    if (board == nullptr)
        return;

    const auto count = [board] (int key)
    {
        const int entry = key - pembraFirstCardKey;
        return board->KgetIOObjectID (pembraCardGroup, entry / kNumIODirections, entry % kNumIODirections);
    };

    for (int entry = 0; entry < kNumIOPointCounts; ++entry)
        ioPointCounts[(size_t) entry] += count (pembraFirstCardKey + entry);

    cardTotals.networkAudioIn += count (195);
    cardTotals.networkAudioOut += count (196);
    if (danteCard)
        return;

    cardTotals.systemAudioIn += count (201);
    cardTotals.systemAudioOut += count (202);
    cardTotals.systemLogicIn += count (204);
    cardTotals.systemLogicOut += count (205);
    cardTotals.networkLogicIn += count (198);
    cardTotals.networkLogicOut += count (199);
    cardTotals.systemControlIn += count (213);
    cardTotals.systemControlOut += count (214);
    cardTotals.networkControlIn += count (210);
    cardTotals.networkControlOut += count (211);
}

//==============================================================================
// Device operations

bool KPembraDeviceProxy::ksendRemoteReset()
{
    auto* record = kgetPembraRecord();
    return record != nullptr && pembraService().KsendSimpleTCPStringCommand (record);
}

bool KPembraDeviceProxy::ksendSimpleCPUCommand()
{
    const bool result = ksendTextCommand (KPembraMessage::kCommandRun, "/Dev/ClearData", "1");
    KsetProxyState (kStateOffline);
    return result;
}

bool KPembraDeviceProxy::ksendCPUCommandWithReply()
{
    cpuCommandState = kTestSent;
    const bool result = ksendTextCommand (KPembraMessage::kCommandRun, "/Int/TcpTest", "1");
    cpuCommandState = result ? kTestReplied : kTestFailed;
    KsendProxyActionMessage (kConnectionTestDoneAction);
    return result;
}

bool KPembraDeviceProxy::kperformUdpTest()
{
    return kstartUdpTest ([] (KPembraDeviceID& record) { return pembraService().KperformUdpTest (&record); });
}

bool KPembraDeviceProxy::kperformUdpTestOnInterface (const juce::String& interfaces)
{
    return kstartUdpTest ([&interfaces] (KPembraDeviceID& record)
                          { return pembraService().KperformUdpTestOnInterface (&record, interfaces); });
}

bool KPembraDeviceProxy::kstartUdpTest (const std::function<bool (KPembraDeviceID&)>& send)
{
    udpTestState = kTestSent;
    auto* record = kgetPembraRecord();

    // The answer comes on the service's thread, maybe before the send returns: the test is
    // armed first and disarmed when the send fails.
    udpTestSendTime = knowMs();
    udpTestPending = 0;
    if (record == nullptr || ! send (*record))
    {
        udpTestPending = -1;
        udpTestState = kTestFailed;
        return false;
    }
    ++udpTestSentCount;
    return true;
}

bool KPembraDeviceProxy::ksendDeviceName (const juce::String& name)
{
    return ksendTextCommand (KPembraMessage::kCommandSetStr, "/Dev/Name", name)
        && pembraService().KsendDeviceInfoRequest (kgetPembraRecord());
}

bool KPembraDeviceProxy::ksendDevicePassword (const juce::String& password)
{
    return ksendTextCommand (KPembraMessage::kCommandSetStr, "/Dev/Password", password);
}

bool KPembraDeviceProxy::ksendEthernetSetup (const KKelvanNetworkConfig* config)
{
    auto* record = kgetPembraRecord();
    if (record == nullptr || config == nullptr)
        return false;

    // The DNS server travels in the field after the DHCP flag; the Dante interfaces are not sent.
    const KIPv4Bytes dns { config->extraValue[0], config->extraValue[1], config->extraValue[2], config->extraValue[3] };
    return pembraService().KsendDeviceEthernetSetupRequest (record, config->currentIPAddress, config->currentGateway,
                                                            config->currentSubnetMask, config->currentDHCP != 0, dns)
        && pembraService().KsendDeviceInfoRequest (record);
}

bool KPembraDeviceProxy::ksendCPUAction0D (bool on)
{
    auto* record = kgetPembraRecord();
    return record != nullptr && pembraService().KsendTCPCommand (record, "/Dev/Flash", on ? "1" : "0");
}

bool KPembraDeviceProxy::ksendCPUAction2A (bool on)
{
    auto* record = kgetPembraRecord();
    return record != nullptr && pembraService().KsendTCPCommand (record, "/Dev/Mute", on ? "1" : "0");
}

bool KPembraDeviceProxy::ksendUdpTestResponse()
{
    const auto* record = kgetPembraRecord();
    return record != nullptr && KCalvoriaService::KgetInstance().KsendDeviceUDPTestResponse (record);
}

bool KPembraDeviceProxy::ksyncRTClock()
{
    const juce::String now = KUtility::KgetCurrentTimeText();

    auto* record = kgetPembraRecord();
    if (record == nullptr || ! ksendTextCommand (KPembraMessage::kCommandSetStr, "/Sys/Clock", now))
        return false;

    juce::String clock;
    if (! pembraService().KreadDeviceRTClock (record, clock))
        return false;

    kmarkDeviceClock (clock);
    return true;
}

bool KPembraDeviceProxy::ksendDNSIP (int address)
{
    const auto value = static_cast<juce::uint32> (address);
    const juce::String dotted = juce::String ((value >> 24) & 0xFF) + "." + juce::String ((value >> 16) & 0xFF) + "."
                              + juce::String ((value >> 8) & 0xFF) + "." + juce::String (value & 0xFF);
    return ksendTextCommand (KPembraMessage::kCommandSetStr, "/Sys/DNSIp", dotted);
}

bool KPembraDeviceProxy::ksendTimeZone (bool ntp, const juce::String& zone)
{
    auto* record = kgetPembraRecord();
    return ksendTextCommand (KPembraMessage::kCommandSetStr, "/Sys/TimeZone", zone)
        && pembraService().KsendTCPCommand (record, "/Sys/NTPEnable", ntp ? "1" : "0");
}

//==============================================================================
// Firmware

bool KPembraDeviceProxy::kloadDeviceFirmware (const KKelvanFirmware* firmware)
{
    if (firmware == nullptr)
        return pembraFail ("KPembraDeviceProxy::kloadDeviceFirmware: Null firmware data passed in!");

    const int kind = firmware->KgetFirmwareKind();
    if (kind != kPembraPackageKind && kind != kApplicationPackageKind)
        return pembraFail ("KPembraDeviceProxy::kloadDeviceFirmware: Invalid firmware type.");

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return pembraFail ("KPembraDeviceProxy::kloadDeviceFirmware: Invalid Device ID object");

    const juce::uint32 size = firmware->KgetImageSize();
    const juce::uint8* data = firmware->KgetImageData();
    if (size == 0 || data == nullptr || size > (juce::uint32) std::numeric_limits<int>::max())
        return pembraFail ("KPembraDeviceProxy::kloadDeviceFirmware: Invalid buffer size!");

    std::vector<juce::uint8> readBack (size);
    stepCount = 2;
    stepsDone = 0;
    loadingInProgress = true;

    const auto fail = [this] (const juce::String& text)
    {
        loadingInProgress = false;
        return pembraFail (text);
    };

    auto& service = pembraService();
    if (! service.KloadDeviceFile (record, firmwarePackagePath, data, (int) size)
        || ! service.KreadDeviceFile (record, firmwarePackagePath, readBack.data(), (int) size))
        return fail ("KPembraDeviceProxy::kloadDeviceFirmware: error loading device firmware!");

    for (juce::uint32 i = 0; i < size; ++i)
        if (data[i] != readBack[i])
            return fail ("KPembraDeviceProxy::kloadDeviceFirmware: Validation error at positoin :" + juce::String (i) + " value:"
                         + juce::String (data[i]) + " device value:" + juce::String (readBack[i]));

    if (! service.KsendDeviceFirmwareUpgradeRunRequest (record))
        return fail ("KPembraDeviceProxy::kloadDeviceFirmware: error sending upgrade run command!");

    loadingInProgress = false;
    KsendProxyActionMessage (kUpgradeAction);
    return true;
}

void KPembraDeviceProxy::KdropConnections()
{
    if (auto* record = KgetDeviceIDRecord())
        pembraService().KreleaseDeviceConnections (record, true);
    KsetOnlineFlag (false);
}

bool KPembraDeviceProxy::kloadMarkedRecoveryImage (const KPembraRecoveryFirmware& recovery, const juce::String& className)
{
    const juce::String prefix = className + "::kloadDeviceUSBFirmware: ";
    if (usbLoading.load())
        return pembraFail (prefix + "Loading already in progress! Abort!");

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return pembraFail (prefix + "Invalid Device ID object");

    // Taken in one step, so that a recovery boot started at the same moment is refused.
    if (! kclaimUSBLoading())
        return pembraFail (prefix + "Loading already in progress! Abort!");

    record->KsetUpgrading (true);
    KsendProxyActionMessage (kUpgradeAction);

    const auto& first = recovery.KgetPart (1);
    const bool result = kprocessPembraUSBMainIOFirmwareUpgrade (recovery.KgetFirmwareName(), first.data.get(), (int) first.size);

    record->KsetUpgrading (false);
    usbLoading = false;
    return result;
}

bool KPembraDeviceProxy::kloadDeviceUSBFirmware (const KKelvanFirmware* firmware)
{
    const auto* recovery = dynamic_cast<const KPembraRecoveryFirmware*> (firmware);
    if (recovery == nullptr || recovery->KgetFirmwareName().isEmpty())
        return pembraFail ("KPembraDeviceProxy::kloadDeviceUSBFirmware: Null firmware data or null serial port passed in!");
    if (usbLoading.load())
        return pembraFail ("KPembraDeviceProxy::kloadDeviceUSBFirmware: Loading already in progress! Abort!");

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return pembraFail ("KPembraDeviceProxy::kloadDeviceUSBFirmware: Invalid Device ID object");

    // Taken in one step, so that a recovery boot started at the same moment is refused.
    if (! kclaimUSBLoading())
        return pembraFail ("KPembraDeviceProxy::kloadDeviceUSBFirmware: Loading already in progress! Abort!");

    record->KsetUpgrading (true);
    KsendProxyActionMessage (kUpgradeAction);

    const auto& port = recovery->KgetFirmwareName();
    const auto& first = recovery->KgetPart (1);
    const auto& second = recovery->KgetPart (2);
    bool result = false;
    switch (recovery->KgetRecoveryType())
    {
        case pembraRecoveryCPU:
            result = kprocessPembraUSBDSPFirmwareUpgrade (port, first.data.get(), (int) first.size, second.data.get(), (int) second.size);
            break;
        case pembraRecoveryMain:
        case pembraRecoveryIO:
        case pembraRecoveryFrontPanel:
            result = kprocessPembraUSBMainIOFirmwareUpgrade (recovery->KgetRecoveryType(), port, first.data.get(), (int) first.size,
                                                             recovery->KgetBootIDHigh(), recovery->KgetBootIDLow());
            break;
        default: break;
    }

    record->KsetUpgrading (false);
    usbLoading = false;
    return result;
}

//==============================================================================
// Device file and network settings

bool KPembraDeviceProxy::kreadDeviceFileToLocalFile (const juce::String& devicePath, const juce::String& localPath, bool inflate)
{
    if (devicePath.isEmpty() || localPath.isEmpty() || ! juce::File::isAbsolutePath (localPath))
        return false;

    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return false;

    auto& service = pembraService();
    juce::int32 size = 0;
    juce::String hash;
    if (! service.KreadDeviceFileInfo (record, devicePath, size, hash) || size <= 0)
        return false;

    // The size is the device's word: a buffer that cannot be had fails the copy.
    std::unique_ptr<juce::uint8[]> buffer (new (std::nothrow) juce::uint8[(size_t) size]);
    if (buffer == nullptr || ! service.KreadDeviceFile (record, devicePath, buffer.get(), size))
        return false;

    const void* data = buffer.get();
    size_t length = (size_t) size;
    juce::MemoryBlock inflated;
    if (inflate && KUtility::KisValidZipData (buffer.get(), (juce::uint32) size)
        && KUtility::KunzipFirstEntryFromMemory (buffer.get(), (juce::uint32) size, inflated))
    {
        data = inflated.getData();
        length = inflated.getSize();
    }

    // The old copy stays until the new one is whole.
    const juce::File target (localPath);
    if (! KUtility::KwriteBufferToFile (data, length, target.getParentDirectory().getFullPathName(), target.getFileName()))
        return pembraFail ("KPembraDeviceProxy->kreadDeviceFileToLocalFile: error writing File:" + localPath);
    return true;
}

bool KPembraDeviceProxy::KdeleteDeviceFileIfHeld (KPembraDeviceID& record, const juce::String& devicePath)
{
    auto& service = pembraService();
    switch (service.KqueryDeviceFile (&record, devicePath))
    {
        case KPembraService::KDeviceFileState::absent:
            return true;
        case KPembraService::KDeviceFileState::held:
            return service.KdeleteDeviceFile (&record, devicePath);
        case KPembraService::KDeviceFileState::unknown:
        default:
            // Without an answer the unit may still hold the file, and would go on using it.
            KUtility::KwriteLogText (K_LOG_ERROR, "KPembraDeviceProxy::KdeleteDeviceFileIfHeld: No answer whether the unit holds "
                                                      + devicePath + "; the file is not deleted");
            return false;
    }
}

bool KPembraDeviceProxy::kupdateNetworkSettings (const juce::String& ip, const juce::String& gateway, const juce::String& mask, bool dhcp)
{
    auto* record = kgetPembraRecord();
    if (record == nullptr)
        return false;

    if (record->KgetIPText() == ip && KUtility::KconvertIPBytesToText (record->KgetGateway().data()) == gateway
        && KUtility::KconvertIPBytesToText (record->KgetSubnetMask().data()) == mask && (record->KgetDHCP() != 0) == dhcp)
        return false;

    KIPv4Bytes bytes {};
    if (KUtility::KconvertIPTextToBytes (ip, bytes.data()))
        record->KsetIPAddress (bytes);
    if (KUtility::KconvertIPTextToBytes (gateway, bytes.data()))
        record->KsetGateway (bytes);
    if (KUtility::KconvertIPTextToBytes (mask, bytes.data()))
        record->KsetSubnetMask (bytes);
    record->KsetDHCP (dhcp ? 1 : 0);

    KsendProxyActionMessage (pembraNetworkChanged);
    return true;
}
