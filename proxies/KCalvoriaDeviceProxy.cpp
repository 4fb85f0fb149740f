/*
 * Turns numbered remote commands into requests sent through a replaceable request service, and
 * records the outcome in the device record, in state fields and in status flags, telling listeners
 * by action messages. KperformRemoteCommand picks the operation by code and argument count; the
 * operations look up the record first and fail without it. The UDP test runs across threads: a
 * command arms it, the network tick counts the wait and resends, and the reply arrives on the
 * service's thread. They meet in udpTestPending, which is -1 while no reply is awaited. A device
 * firmware load is written, read back and compared before the upgrade is started.
 */
#include "proxies/KCalvoriaDeviceProxy.h"

#include "compiler/images/KKelvanNetworkConfig.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KKelvanFirmware.h"
#include "foundation/KClockTexts.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KVersionText.h"
#include "model/io/KIOPointTypes.h"
#include "proxies/KCalvoriaProxyRequests.h"
#include "services/KCalvoriaCPUDataMessages.h"
#include "services/KCalvoriaCPUMessage.h"

#include <limits>
#include <memory>
#include <utility>

#include <vector>

namespace
{
    // Action messages by their letter.
    constexpr int calvoriaUdpTestChanged = 'h' - 'a';
    // The letter's distance from 'a' is the message number: 'h' gives 7 and 'k' gives 10.
    constexpr int calvoriaNetworkInfoChanged = 'k' - 'a';

    // CPU commands of the family's operations.
    constexpr juce::uint16 calvoriaClearDataCPU = 0x49;
    constexpr juce::uint16 calvoriaConnectionTestCPU = 0x36;
    constexpr juce::uint16 calvoriaUdpTestCPU = 0x37;
    constexpr juce::uint16 calvoriaFlashCPU = 0x0D;
    constexpr juce::uint16 calvoriaMuteCPU = 0x2A;
    constexpr juce::uint16 calvoriaFirmwareLoadCPU = 0x24;
    constexpr juce::uint16 calvoriaFirmwareReadCPU = 0x23;
    constexpr juce::uint16 calvoriaUpgradeRunCPU = 0x29;
    // The begin code differs by direction, load or read-back, while both transfers close with the
    // same end code.
    constexpr juce::uint16 calvoriaLoadBegin = 0x22;
    constexpr juce::uint16 calvoriaReadBegin = 0x21;
    constexpr juce::uint16 calvoriaTransferEnd = 0x25;
    constexpr int calvoriaFirmwareTextRow = 623;

    // Tile used while no definition, or a definition without a device model, can name one.
    constexpr int calvoriaDefaultTileObjectID = 410000;
    // Row of the localized text a caller gets when a load request is not accepted.
    constexpr int calvoriaFirmwareLoadErrorRow = 214;

    /** The leading number of a version text, up to its first separator; 0 when it starts
        with one. */
    int calvoriaMajorNumber (const juce::String& version)
    {
        // indexOfAnyOf gives -1 when no separator occurs, and then the whole text is read as the
        // number. An empty text gives 0.
        const int end = version.indexOfAnyOf (KUtility::kVersionSeparators);
        return (end < 0 ? version : version.substring (0, end)).getIntValue();
    }

    /** A CPU command message with payload type 1 and the command's three words. */
    void calvoriaPrepareCommand (KCalvoriaCPUMessage& message, juce::uint16 command)
    {
        // KinitializeMessage runs first, with no payload, so that the command words go into a
        // message already set up. The offset is local because a single message starts at 0 and
        // nothing follows it.
        juce::uint16 offset = 0;
        message.KinitializeMessage (offset, nullptr, 0);
        message.KloadCommand (command, 0, 0);
    }

    // For texts composed at run time; the fixed ones go to KwriteLog directly.
    void calvoriaLogError (const juce::String& text)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, text);
    }
}

KCalvoriaDeviceProxy::KCalvoriaDeviceProxy (std::unique_ptr<KDeviceID> identity, const KNetworkContext& context)
    : KDeviceProxy (std::move (identity), context)
{
}

KCalvoriaDeviceProxy::~KCalvoriaDeviceProxy() = default;

// Brings the family's own state back to idle, then lets the base do the same for its part. The
// text lock covers just the two strings; the UDP counters are atomics and are cleared one by one,
// so a reader on another thread may see some of them cleared before the rest.
void KCalvoriaDeviceProxy::KobjectInitialize()
{
    {
        const juce::ScopedLock sl (textLock);
        udpTestInterface.clear();
        usbStatusText.clear();
    }

    cpuCommandState = kTestIdle;
    udpTestState = kTestIdle;
    // -1 means that no reply is awaited; 0 and above count the ticks waited so far.
    udpTestPending = -1;
    udpTestRepeat = false;
    udpTestSentCount = 0;
    udpTestReplyCount = 0;
    udpTestFailedCount = 0;
    for (auto& bucket : udpTestBuckets)
        bucket = 0;
    usbLoading = false;
    usbAbort = false;
    usbProgress = 0.0;

    KDeviceProxy::KobjectInitialize();
}

//==============================================================================
// Remote commands

bool KCalvoriaDeviceProxy::KperformRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    // The argument count is part of the command's identity: a known code with the wrong number of
    // values matches no case here and falls through to the base at the end.
    if (values.isEmpty())
    {
        switch (code)
        {
            case kResetCommand: return ksendRemoteReset();
            case kConnectionTestCommand:
            {
                // The done message goes out after success and failure alike, since it reports the
                // end of the test; the outcome itself is in cpuCommandState.
                const bool result = ksendCPUCommandWithReply();
                KsendProxyActionMessage (kConnectionTestDoneAction);
                return result;
            }
            case kUdpTestCommand:
            {
                const bool result = kperformUdpTest();
                // Only an online unit gets the ticks that time the test: one offline as the test
                // was armed, or gone offline meanwhile (the change may have looked before the test
                // waited for its reply), fails it at once rather than leaving the screen waiting
                // until the unit returns.
                if (! KisOnline())
                    kendUdpTestUnanswered();
                KsendProxyActionMessage (calvoriaUdpTestChanged);
                return result;
            }
            case kStopUdpTestCommand:
                // Repeat is switched off before the state goes idle. With the state no longer
                // kTestSent, the network tick neither counts nor resends.
                udpTestRepeat = false;
                udpTestState = kTestIdle;
                KsendProxyActionMessage (calvoriaUdpTestChanged);
                return true;
            case kClearDataCommand: return ksendSimpleCPUCommand();
            case kClockSyncCommand: return ksyncRTClock();
            default: break;
        }
    }
    else if (values.size() == 1)
    {
        const auto& arg = values.getReference (0);
        switch (code)
        {
            case kSetNameCommand: return ksendDeviceName (arg.toString());
            case kFlashCommand: return ksendCPUAction0D (static_cast<bool> (arg));
            case kMuteCommand: return ksendCPUAction2A (static_cast<bool> (arg));
            case kSetPasswordCommand: return ksendDevicePassword (arg.toString());
            case kEthernetSetupCommand:
            {
                // The cast gives null for an argument that holds no object or one of another type,
                // and the command then fails without sending.
                const auto* config = dynamic_cast<const KKelvanNetworkConfig*> (arg.getObject());
                return config != nullptr && ksendEthernetSetup (config);
            }
            case kOnlineCommand:
                KsetProxyState (kStateOnline);
                return true;
            case kUdpStatisticsTestCommand:
            {
                // A statistics run starts from zero: counts of an earlier run would otherwise mix
                // with the new ones. Single tests do not clear them.
                udpTestRepeat = true;
                udpTestSentCount = 0;
                udpTestReplyCount = 0;
                udpTestFailedCount = 0;
                for (auto& bucket : udpTestBuckets)
                    bucket = 0;
                const auto interfaces = arg.toString();
                {
                    // The interfaces are kept because the network tick sends each following
                    // message of the run to the same ones.
                    const juce::ScopedLock sl (textLock);
                    udpTestInterface = interfaces;
                }
                const bool result = kperformUdpTestOnInterface (interfaces);
                KsendProxyActionMessage (calvoriaUdpTestChanged);
                return result;
            }
            case kFirmwareLoadCommand:
            {
                const auto* firmware = dynamic_cast<const KKelvanFirmware*> (arg.getObject());
                // An argument that is not a firmware object counts as handled: the answer is true
                // and nothing is loaded.
                if (firmware == nullptr)
                    return true;
                // The panel package has a loader of its own. The other kinds go to
                // kloadDeviceFirmware, which refuses whatever is neither an image nor a package.
                return firmware->KgetFirmwareKind() == kPanelPackageKind ? kloadPanelPackageFirmware (firmware)
                                                                         : kloadDeviceFirmware (firmware);
            }
            case kUSBFirmwareLoadCommand:
            {
                const auto* firmware = dynamic_cast<const KKelvanFirmware*> (arg.getObject());
                if (firmware == nullptr || firmware->KgetFirmwareKind() != kFirmwareImageKind)
                    return true;
                return kloadDeviceUSBFirmware (firmware);
            }
            case kDNSCommand: return ksendDNSIP (static_cast<int> (arg));
            default: break;
        }
    }
    else if (values.size() == 2 && code == kTimeZoneCommand)
    {
        // The values arrive as zone, then NTP switch; ksendTimeZone takes them the other way
        // round.
        return ksendTimeZone (static_cast<bool> (values.getReference (1)), values.getReference (0).toString());
    }

    return KDeviceProxy::KperformRemoteCommand (code, values);
}

bool KCalvoriaDeviceProxy::KrequestFirmwareLoad (KKelvanFirmware* firmware, juce::String& errorText)
{
    return krequestLoad (kFirmwareLoadCommand, firmware, errorText);
}

bool KCalvoriaDeviceProxy::KrequestUSBFirmwareLoad (KKelvanFirmware* firmware, juce::String& errorText)
{
    return krequestLoad (kUSBFirmwareLoadCommand, firmware, errorText);
}

// Shared by both load requests. True means that the command was accepted for the queue, not that
// the load succeeded; the loader's own result comes later, on the thread that runs it. The var
// carries the firmware object to that command, where it is cast back. errorText is written only
// when the queue refuses, so null firmware returns false and leaves the text as it was.
bool KCalvoriaDeviceProxy::krequestLoad (int code, KKelvanFirmware* firmware, juce::String& errorText)
{
    if (firmware == nullptr)
        return false;

    if (KprocessRemoteCommand (kQueuedMode, code, { juce::var (firmware) }))
        return true;

    errorText = KUtility::KgetLocalizedMessageText (calvoriaFirmwareLoadErrorRow);
    return false;
}

//==============================================================================
// Base operations

bool KCalvoriaDeviceProxy::KsetOnlineFlag (bool isOnline)
{
    // The message depends on the base reporting a change, so setting the same value again stays
    // silent.
    const bool changed = KDeviceProxy::KsetOnlineFlag (isOnline);
    if (changed)
        KsendProxyActionMessage (kOnlineChangedAction);
    return changed;
}

bool KCalvoriaDeviceProxy::KupdateDeviceID (const KDeviceID& received)
{
    // The upgrading flags are compared before the base update, because that call may change the
    // held record and the old value would then be lost. The message follows the update, so a
    // listener that reads the record sees the new state.
    const auto* held = kgetCalvoriaRecord();
    const auto* incoming = dynamic_cast<const KCalvoriaDeviceID*> (&received);
    const bool upgradingDiffers = held != nullptr && incoming != nullptr && held->KgetUpgrading() != incoming->KgetUpgrading();

    const bool changed = KDeviceProxy::KupdateDeviceID (received);
    if (upgradingDiffers)
        KsendProxyActionMessage (kUpgradeAction);
    // A changed record may carry another version, which can move the device between the two
    // newer-firmware flags.
    if (changed)
        kcheckFirmwareUpgradeState();
    return changed;
}

juce::String KCalvoriaDeviceProxy::KgetModelName() const
{
    if (definition != nullptr)
        return definition->KgetDescription();
    return KDeviceProxy::KgetModelName();
}

int KCalvoriaDeviceProxy::KgetViewObjectID() const
{
    if (definition != nullptr)
        if (const auto* model = definition->KgetDeviceModel())
            return model->KgetNetworkViewObjectID();
    return calvoriaDefaultTileObjectID;
}

const juce::String& KCalvoriaDeviceProxy::KgetImageName() const
{
    // A definition without a picture of its own would name none: the shared default then.
    if (definition != nullptr && definition->KgetImage().isNotEmpty())
        return definition->KgetImage();
    return KDeviceProxy::KgetImageName();
}

juce::String KCalvoriaDeviceProxy::KgetVersionText() const
{
    const auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return {};

    // Analog and panel each show their first two values. Version "1.2" with analog 3, 4 and panel
    // 5, 6 gives "Digital(1.2) Analog(3:4) Panel(5:6)". Without a record the text is empty.
    const auto analog = record->KgetAnalogInfo();
    const auto panel = record->KgetPanelInfo();
    return "Digital(" + record->KgetVersion() + ") Analog(" + juce::String (analog[0]) + ":" + juce::String (analog[1])
           + ") Panel(" + juce::String (panel[0]) + ":" + juce::String (panel[1]) + ")";
}

int KCalvoriaDeviceProxy::KgetIOCount (int kind, int direction) const
{
    // Direction 0 counts inputs and 1 outputs. Another direction, an unknown kind or a missing
    // definition gives 0, so callers can loop over the result without a check.
    if (definition == nullptr || direction < 0 || direction > 1)
        return 0;

    const bool in = direction == 0;
    switch (kind)
    {
        case K_IO_SYSTEM_AUDIO:  return in ? definition->KgetNumIn() : definition->KgetNumOut();
        case K_IO_NETWORK_AUDIO: return in ? definition->KgetNumNetIn() : definition->KgetNumNetOut();
        case K_IO_SYSTEM_LOGIC:  return in ? definition->KgetNumLogicIn() : definition->KgetNumLogicOut();
        default:                 return 0;
    }
}

void KCalvoriaDeviceProxy::KsetDeviceOnlineStatus (bool isOnline)
{
    // The state is read before and after the base call, and the rest depends on the difference: a
    // repeated report, or one that leaves KisOnline as it was, neither ends a test nor queues
    // online work again.
    const bool wasOnline = KisOnline();
    KDeviceProxy::KsetDeviceOnlineStatus (isOnline);
    if (KisOnline() == wasOnline)
        return;

    // Evaluated left to right, so a device that came online never reaches the call that ends the
    // test. The message is sent only when a waiting test was really ended.
    if (! KisOnline() && kendUdpTestUnanswered())
        KsendProxyActionMessage (calvoriaUdpTestChanged);
    kqueueOnlineWork (KisOnline());
}

bool KCalvoriaDeviceProxy::kendUdpTestUnanswered()
{
    // An offline proxy leaves the network timer, whose ticks time the test: without this the
    // screen would show the test in progress until the unit came back.
    if (udpTestRepeat.load() || udpTestState.load() != kTestSent)
        return false;

    // A reply on the service's thread clears the pending count first and then wins.
    int pending = udpTestPending.load();
    // The exchange succeeds only if the count is still the one just read. If a reply or the tick
    // changed it in between, this call leaves the test to them and returns false.
    if (pending == -1 || ! udpTestPending.compare_exchange_strong (pending, -1))
        return false;

    udpTestState = kTestFailed;
    return true;
}

void KCalvoriaDeviceProxy::KnetworkTimerCallback()
{
    KDeviceProxy::KnetworkTimerCallback();

    if (udpTestState.load() != kTestSent)
        return;

    // The reply arrives on the service's thread: each step below takes effect only when no
    // reply has cleared the pending count in between.
    const auto& settings = kgetNetworkSettings();
    // Raises the wait by one tick. When the exchange fails, a reply came between the read and the
    // write, and this tick does not count.
    int pending = udpTestPending.load();
    if (pending != -1 && udpTestPending.compare_exchange_strong (pending, pending + 1))
    {
        int counted = pending + 1;
        if (! udpTestRepeat.load())
        {
            // The limit is compared with the count before this tick. With a limit of 3, the ticks
            // that find 0, 1 and 2 keep waiting and the fourth, which finds 3, fails the test. The
            // second exchange expects the raised count, here 4, so a reply that has just cleared
            // it to -1 still wins.
            if (pending >= settings.udpTestReplyTicks && udpTestPending.compare_exchange_strong (counted, -1))
            {
                udpTestState = kTestFailed;
                KsendProxyActionMessage (calvoriaUdpTestChanged);
            }
        }
        else if (pending >= settings.udpStatisticsReplyTicks && udpTestPending.compare_exchange_strong (counted, -1))
        {
            // An unanswered message of a statistics run is counted as failed and also lands in the
            // last bucket, which it shares with the slowest replies. The run itself goes on.
            ++udpTestFailedCount;
            ++udpTestBuckets[kNumUdpBuckets - 1];
            KsendProxyActionMessage (calvoriaUdpTestChanged);
        }
    }

    // Keeps the statistics run going: once nothing is awaited, the next message is sent. After a
    // timeout that happens within the same tick, after a reply at the next one. The state is read
    // again because a stop command may have come meanwhile.
    if (udpTestState.load() == kTestSent && udpTestRepeat.load() && udpTestPending.load() == -1)
        kperformUdpTestOnInterface (KgetUdpTestInterface());
}

//==============================================================================
// Readers of the record

KCalvoriaDeviceID* KCalvoriaDeviceProxy::kgetCalvoriaRecord() const
{
    // Null when the record is missing or is not of this family; callers have to check before using
    // it.
    return dynamic_cast<KCalvoriaDeviceID*> (KgetDeviceIDRecord());
}

juce::String KCalvoriaDeviceProxy::KgetPresetHash (int presetNumber) const
{
    const auto* record = kgetCalvoriaRecord();
    // The range is checked before the cast: 32768 would otherwise become -32768 in 16 bits and ask
    // for a different preset.
    if (record == nullptr || presetNumber < 0 || presetNumber > std::numeric_limits<juce::int16>::max())
        return {};
    return record->KgetPresetHash ((juce::int16) presetNumber);
}

juce::String KCalvoriaDeviceProxy::KgetSchematicHash() const
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr ? record->KgetSchematicHash() : juce::String();
}

juce::String KCalvoriaDeviceProxy::KgetNetlistHash() const
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr ? record->KgetNetlistHash() : juce::String();
}

void KCalvoriaDeviceProxy::kcheckFirmwareUpgradeState()
{
    // Sets the two newer-firmware flags from the version the model names and the version the
    // device reports; at most one is left set. Without a definition or a record nothing can be
    // compared, and the flags keep their last values.
    const auto* record = KgetDeviceIDRecord();
    if (definition == nullptr || record == nullptr)
        return;

    const auto* model = definition->KgetDeviceModel();
    const juce::String newest = model != nullptr ? model->KgetCPUFirmware() : juce::String();
    const juce::String device = record->KgetVersion();

    if (KUtility::KcompareVersionText (newest, device))
    {
        KsetDeviceStatusFlag (kNewerFirmwareFlag, false);
        KsetDeviceStatusFlag (kNewerMajorFirmwareFlag, false);
        return;
    }

    // Reached when the comparison did not hold. Newest major 2 against device major 2 sets the
    // ordinary flag; 3 against 2 goes on to the major one. A device that reports no version also
    // ends there, because its empty text fails the first condition.
    if (device.isNotEmpty() && calvoriaMajorNumber (newest) <= calvoriaMajorNumber (device))
    {
        KsetDeviceStatusFlag (kNewerFirmwareFlag, true);
        KsetDeviceStatusFlag (kNewerMajorFirmwareFlag, false);
        return;
    }

    KsetDeviceStatusFlag (kNewerFirmwareFlag, false);
    KsetDeviceStatusFlag (kNewerMajorFirmwareFlag, true);
}

std::optional<KCalvoriaDeviceProxy::KRecordFields> KCalvoriaDeviceProxy::kreadRecordFields() const
{
    // The common fields are filled by kcopyRecordFields; the lambda adds the three that are read
    // through this family's record type.
    return kcopyRecordFields (kgetCalvoriaRecord(), [] (const KCalvoriaDeviceID& record, KRecordFields& fields)
    {
        fields.upgrading = record.KgetUpgrading();
        fields.dns = record.KgetDNSAddress();
        fields.ntp = record.KgetNTP();
    });
}

bool KCalvoriaDeviceProxy::kstoreLocalPassword (const juce::String& password)
{
    return kstoreLocalPasswordIn (kgetCalvoriaRecord(), password);
}

template <typename Field>
Field KCalvoriaDeviceProxy::kreadField (Field KRecordFields::*field, Field none) const
{
    // Copies the fields and picks one by its member pointer, or returns the given fallback when
    // there is no copy. Field is deduced from the member pointer alone, which is why callers may
    // pass {}. Two getters called in turn make two copies, so their values may lie on either side
    // of a record update.
    const auto fields = kreadRecordFields();
    return fields.has_value() ? (*fields).*field : none;
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::kreadAddress (KIPv4Bytes KRecordFields::*field) const
{
    // Returns nullopt without a record, so that a caller can tell "not known" from an address
    // whose bytes are zero.
    const auto fields = kreadRecordFields();
    return fields.has_value() ? std::make_optional ((*fields).*field) : std::nullopt;
}

juce::String KCalvoriaDeviceProxy::KgetDevicePassword() const
{
    return kreadField (&KRecordFields::devicePassword, {});
}

juce::String KCalvoriaDeviceProxy::KgetLocalPassword() const
{
    return kreadField (&KRecordFields::localPassword, {});
}

bool KCalvoriaDeviceProxy::KisDevicePasswordSet() const
{
    return kreadField (&KRecordFields::devicePassword, {}).isNotEmpty();
}

bool KCalvoriaDeviceProxy::KisLocalPasswordValid() const
{
    return kreadField (&KRecordFields::localPasswordValid, false);
}

bool KCalvoriaDeviceProxy::KsetLocalPassword (const juce::String& password, bool force)
{
    // The password is stored before its validity is looked at, so it stays stored even when the
    // answer is false. With force, a successful store is enough for true.
    if (! kstoreLocalPassword (password))
        return false;
    return force || KisLocalPasswordValid();
}

bool KCalvoriaDeviceProxy::KisFirmwareUpgrading() const
{
    return kreadField (&KRecordFields::upgrading, false);
}

std::optional<KMACBytes> KCalvoriaDeviceProxy::KgetDanteMAC1() const
{
    return kreadField (&KRecordFields::danteMAC1, {});
}

std::optional<KMACBytes> KCalvoriaDeviceProxy::KgetDanteMAC2() const
{
    return kreadField (&KRecordFields::danteMAC2, {});
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::KgetDanteIP1() const
{
    return kreadAddress (&KRecordFields::danteIP1);
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::KgetDanteSubnet1() const
{
    return kreadAddress (&KRecordFields::danteSubnet1);
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::KgetDanteGateway1() const
{
    return kreadAddress (&KRecordFields::danteGateway1);
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::KgetDanteIP2() const
{
    return kreadAddress (&KRecordFields::danteIP2);
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::KgetDanteSubnet2() const
{
    return kreadAddress (&KRecordFields::danteSubnet2);
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::KgetDanteGateway2() const
{
    return kreadAddress (&KRecordFields::danteGateway2);
}

std::optional<KIPv4Bytes> KCalvoriaDeviceProxy::KgetDNSIP() const
{
    return kreadAddress (&KRecordFields::dns);
}


bool KCalvoriaDeviceProxy::KisDanteDHCP1() const
{
    return kreadField (&KRecordFields::danteDHCP1, false);
}

bool KCalvoriaDeviceProxy::KisDanteDHCP2() const
{
    return kreadField (&KRecordFields::danteDHCP2, false);
}

bool KCalvoriaDeviceProxy::KisNTPEnabled() const
{
    return kreadField (&KRecordFields::ntp, false);
}

juce::String KCalvoriaDeviceProxy::KgetTimeZone() const
{
    return kreadField (&KRecordFields::timeZone, {});
}

void KCalvoriaDeviceProxy::KsetDeviceDefinitionCache (const KPembraDeviceDefinition* definitionToUse)
{
    definition = definitionToUse;
    // The newest firmware comes from the definition's model, so a new definition calls for a new
    // comparison. A null definition leaves the flags as they were.
    kcheckFirmwareUpgradeState();
}

juce::String KCalvoriaDeviceProxy::kgetBaseName() const
{
    return definition != nullptr ? definition->KgetBaseName() : juce::String();
}

//==============================================================================
// Device operations

bool KCalvoriaDeviceProxy::ksendRemoteReset()
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr && kgetRequests().KsendRemoteResetRequest (*record, true);
}

bool KCalvoriaDeviceProxy::ksendSimpleCPUCommand()
{
    const auto* record = kgetCalvoriaRecord();
    // The proxy goes offline whether or not the command went out, even without a record; the
    // return value alone tells whether it was sent.
    const bool result = record != nullptr && kgetRequests().ktcpSendSimpleCPUCommandMessage (*record, calvoriaClearDataCPU);
    KsetProxyState (kStateOffline);
    return result;
}

bool KCalvoriaDeviceProxy::ksendCPUCommandWithReply()
{
    // The state moves from sent to replied or failed within this call. A missing record skips the
    // exchange and ends as failed, so the state is not left at sent.
    cpuCommandState = kTestSent;
    const auto* record = kgetCalvoriaRecord();
    bool result = false;
    if (record != nullptr)
    {
        KCalvoriaCPUCommandMessage request;
        KCalvoriaCPUCommandMessage reply;
        calvoriaPrepareCommand (request, calvoriaConnectionTestCPU);
        // The reply message is set up as well, with no payload, before the service is given it to
        // fill.
        juce::uint16 offset = 0;
        reply.KinitializeMessage (offset, nullptr, 0);
        result = kgetRequests().ktcpSendCommandAndGetReply (*record, request, reply);
    }
    cpuCommandState = result ? kTestReplied : kTestFailed;
    return result;
}

bool KCalvoriaDeviceProxy::kperformUdpTest()
{
    return kperformUdpTestVia (nullptr);
}

bool KCalvoriaDeviceProxy::kperformUdpTestOnInterface (const juce::String& interfaces)
{
    return kperformUdpTestVia (&interfaces);
}

// Sends one test message, to all interfaces when the pointer is null and otherwise to the named
// ones. Used by the single test, by the start of a statistics run and by each resend from the
// tick.
bool KCalvoriaDeviceProxy::kperformUdpTestVia (const juce::String* interfaces)
{
    udpTestState = kTestSent;

    KCalvoriaCPUCommandMessage message;
    calvoriaPrepareCommand (message, calvoriaUdpTestCPU);

    auto& service = kgetRequests();
    const auto* record = kgetCalvoriaRecord();
    if (record == nullptr || ! service.KhasUDPClient())
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KperformUdpTest: UDP Client not available. Send Aborted!");
        // With nothing sent there is no reply to wait for. The failed state also ends a statistics
        // run's resending, since the tick acts only on kTestSent.
        udpTestPending = -1;
        udpTestState = kTestFailed;
        return false;
    }

    // The send time is taken before the send: a reply may arrive on the service's thread
    // before the send call returns.
    udpTestSendTime = knowMs();
    // Set after the send time, because from here on a reply or a tick may act on the test, and a
    // statistics reply computes its delay from that time.
    udpTestPending = 0;
    ++udpTestSentCount;

    const bool sent = interfaces == nullptr ? service.kudpSendCommandToAllInterfaces (*record, message)
                                            : service.kudpSendBroadcastCommandToSpecificInterfaces (*record, *interfaces, message);
    // A failed send is logged, yet the test stays armed and the result is true. The tick then
    // finds no reply within its limit and ends or counts the message as failed, the same path as
    // for a lost reply.
    if (! sent)
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaService->KperformUdpTest: Error writing UDP message to remote");
    return true;
}

void KCalvoriaDeviceProxy::KUdpTestResponseReceived()
{
    if (! udpTestRepeat.load())
    {
        udpTestState = kTestReplied;
        udpTestPending = -1;
        KsendProxyActionMessage (calvoriaUdpTestChanged);
        return;
    }

    // Only the reply that the pending message awaits counts; a stray one changes nothing.
    int pending = udpTestPending.load();
    // The tick may raise the count between the read and the exchange, and the weak form may also
    // fail without cause; either way pending is reloaded and tried again. If the tick has
    // meanwhile given up on the message, the count is -1 and the reply is dropped, so one message
    // is not counted both as failed and as answered.
    do
    {
        if (pending == -1)
            return;
    } while (! udpTestPending.compare_exchange_weak (pending, -1));

    ++udpTestReplyCount;
    const juce::int64 elapsed = knowMs() - udpTestSendTime.load();

    // The search takes the first limit that is not below the delay, so the limits must rise and
    // each includes its own value. If the first two were 10 and 20, a delay of 10 ms would fall in
    // bucket 0 and 11 ms in bucket 1. A delay above all limits stays in the last bucket.
    int bucket = kNumUdpBuckets - 1;
    for (int i = 0; i < kNumUdpBuckets; ++i)
        if (kUdpBucketLimits[(size_t) i] >= elapsed)
        {
            bucket = i;
            break;
        }
    ++udpTestBuckets[(size_t) bucket];
    KsendProxyActionMessage (calvoriaUdpTestChanged);
}

bool KCalvoriaDeviceProxy::ksendDeviceName (const juce::String& name)
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr && kgetRequests().KsendDeviceNameChangeRequest (*record, name);
}

bool KCalvoriaDeviceProxy::ksendDevicePassword (const juce::String& password)
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr && kgetRequests().KsendDevicePasswordChangeRequest (*record, password);
}

bool KCalvoriaDeviceProxy::ksendEthernetSetup (const KKelvanNetworkConfig* config)
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr && config != nullptr && kgetRequests().KsendDeviceEthernetSetupRequest (*record, *config);
}

bool KCalvoriaDeviceProxy::ksendCPUAction0D (bool on)
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr && kgetRequests().ktcpSendSimpleCPUActionCommandMessage (*record, calvoriaFlashCPU, on);
}

bool KCalvoriaDeviceProxy::ksendCPUAction2A (bool on)
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr && kgetRequests().ktcpSendSimpleCPUActionCommandMessage (*record, calvoriaMuteCPU, on);
}

bool KCalvoriaDeviceProxy::ksendUdpTestResponse()
{
    const auto* record = kgetCalvoriaRecord();
    return record != nullptr && kgetRequests().KsendDeviceUDPTestResponse (*record);
}

bool KCalvoriaDeviceProxy::ksyncRTClock()
{
    // Writes the console's time and then reads the device's clock into the same text, so the flags
    // are judged by what the device holds and not by what was sent. If either request fails, the
    // flags keep their earlier values.
    juce::String clockText = KUtility::KgetCurrentTimeText();

    const auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return false;

    auto& service = kgetRequests();
    if (! service.KloadRTClockToDevice (*record, clockText))
        return false;
    if (! service.KreadDeviceRTClock (*record, clockText))
        return false;

    kmarkDeviceClock (clockText);
    return true;
}

void KCalvoriaDeviceProxy::kmarkDeviceClock (const juce::String& deviceClock)
{
    // KisDeviceClockInSync also reports the direction through ahead; the two flags are set
    // together so that they describe the same reading.
    bool ahead = false;
    const bool inSync = KUtility::KisDeviceClockInSync (deviceClock, ahead);
    KsetDeviceStatusFlag (kClockNotInSyncFlag, ! inSync);
    KsetDeviceStatusFlag (kClockAheadFlag, ahead);
}

bool KCalvoriaDeviceProxy::ksendDNSIP (int address)
{
    const auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return false;

    // The address comes as a signed int, negative when its first byte is 128 or more. The unsigned
    // cast keeps the bits, and the shifts take them out from the highest byte down: 0x01020304
    // becomes 1, 2, 3, 4.
    const auto value = static_cast<juce::uint32> (address);
    const KIPv4Bytes bytes { static_cast<juce::uint8> (value >> 24), static_cast<juce::uint8> (value >> 16),
                             static_cast<juce::uint8> (value >> 8), static_cast<juce::uint8> (value) };
    return kgetRequests().KloadDNSIPToDevice (*record, bytes);
}

bool KCalvoriaDeviceProxy::ksendTimeZone (bool ntp, const juce::String& zone)
{
    const auto* record = kgetCalvoriaRecord();
    if (record == nullptr || ! kgetRequests().KloadTimeZoneToDevice (*record, zone, ntp))
        return false;
    // The settings are read back so that the record follows the device. The result is therefore
    // false too when the write succeeded but this read did not.
    return kreadPalidoInfo();
}

bool KCalvoriaDeviceProxy::kreadPalidoInfo()
{
    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
        return false;

    // The values are read into locals first: a failed read returns before the record is touched.
    KIPv4Bytes dns {};
    juce::String zone;
    bool ntp = false;
    if (! kgetRequests().KreadDevicePalidoInfo (*record, dns, zone, ntp))
        return false;

    // Only differing fields are written, and however many differ, one message follows. An
    // unchanged device gives true without a message.
    bool changed = false;
    if (record->KgetDNSAddress() != dns)
    {
        record->KsetDNSAddress (dns);
        changed = true;
    }
    if (record->KgetNTP() != ntp)
    {
        record->KsetNTP (ntp);
        changed = true;
    }
    if (record->KgetTimeZone() != zone)
    {
        record->KsetTimeZone (zone);
        changed = true;
    }
    if (changed)
        KsendProxyActionMessage (calvoriaNetworkInfoChanged);
    return true;
}

bool KCalvoriaDeviceProxy::kloadDeviceFirmware (const KKelvanFirmware* firmware)
{
    if (firmware == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadDeviceFirmware: Null firmware data passed in!");
        return false;
    }

    // The panel package is refused here without a log line; it belongs to
    // kloadPanelPackageFirmware.
    const int kind = firmware->KgetFirmwareKind();
    if (kind != kFirmwareImageKind && kind != kFirmwarePackageKind)
        return false;

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadDeviceFirmware: Invalid Device ID object");
        return false;
    }

    const juce::uint32 size = firmware->KgetImageSize();
    const juce::uint8* data = firmware->KgetImageData();
    if (size == 0 || data == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadDeviceFirmware: Invalid buffer size!");
        return false;
    }

    // The service writes the load from the buffer it is given; a copy keeps the shared image
    // untouched.
    std::vector<juce::uint8> loadCopy (data, data + size);
    std::vector<juce::uint8> readBack (size);
    // Progress starts anew at 0 of 2 for the two transfers below, the load and the read-back. From
    // here on each way out has to clear loadingInProgress, or the proxy would go on showing a
    // load.
    stepCount = 2;
    stepsDone = 0;
    loadingInProgress = true;

    // Logs, clears the loading flag and returns false, so that a failing step can leave with a
    // single return statement.
    const auto fail = [this] (const char* text)
    {
        KUtility::KwriteLog (K_LOG_ERROR, text);
        loadingInProgress = false;
        return false;
    };

    // An image goes in 512-byte segments, a package in 4096-byte ones, each with the message
    // class made for that size; the package's read-back sizes every reply.
    const bool image = kind == kFirmwareImageKind;
    const auto makeMessage = [image] (juce::uint16 command) -> std::unique_ptr<KCalvoriaCPUDataLoadMessage>
    {
        std::unique_ptr<KCalvoriaCPUDataLoadMessage> message;
        if (image)
            message = std::make_unique<KCalvoriaCPUFirmwareLoadMessage>();
        else
            message = std::make_unique<KCalvoriaCPUZipFirmwareLoadMessage>();
        calvoriaPrepareCommand (*message, command);
        return message;
    };
    const juce::uint16 segment = image ? KCalvoriaCPUFirmwareLoadMessage::kSegmentSize : KCalvoriaCPUZipFirmwareLoadMessage::kSegmentSize;

    auto& service = kgetRequests();
    // First transfer, from the copy to the device. The message made in the argument list lives
    // until the call has returned, so the service can use it throughout.
    if (! service.ktcpSendCommandSequenceAndGetReply (*record, 1, calvoriaLoadBegin, calvoriaTransferEnd, segment,
                                                      *makeMessage (calvoriaFirmwareLoadCPU), loadCopy.data(), size, false,
                                                      calvoriaFirmwareTextRow))
        return fail ("KCalvoriaDeviceProxy::kloadDeviceFirmware: error loading device firmware!");
    // Second transfer, into a buffer of the same size. It runs only after the load has succeeded
    // and uses the same segment size and end code.
    if (! service.ktcpSendCommandSequenceAndGetReply (*record, 0, calvoriaReadBegin, calvoriaTransferEnd, segment,
                                                      *makeMessage (calvoriaFirmwareReadCPU), readBack.data(), size, ! image,
                                                      calvoriaFirmwareTextRow))
        return fail ("KCalvoriaDeviceProxy::kloadDeviceFirmware: error loading device firmware!");

    // The upgrade is started only when each byte matches. The comparison is against the firmware's
    // own data, not the copy the service worked on, and stops at the first difference, logging its
    // position and both values.
    for (juce::uint32 i = 0; i < size; ++i)
        if (data[i] != readBack[i])
        {
            calvoriaLogError ("KCalvoriaDeviceProxy::kloadDeviceFirmware: Validation error at positoin :" + juce::String (i) + " value:"
                              + juce::String (data[i]) + " device value:" + juce::String (readBack[i]));
            loadingInProgress = false;
            return false;
        }

    KCalvoriaCPUCommandMessage run;
    calvoriaPrepareCommand (run, calvoriaUpgradeRunCPU);
    // The client is checked first, so without a connection nothing is sent. No reply is asked for:
    // success here means that the run command went out, not that the upgrade has finished.
    if (! service.KhasTCPClient() || ! service.ktcpSendCommandWithNoReply (*record, run))
    {
        KUtility::KwriteLog (K_LOG_ERROR,
                             "KCalvoriaService->KsendDeviceFirmwareUpgradeRunRequest: Error sending firmware upgrade run command to device");
        return fail ("KCalvoriaDeviceProxy::kloadDeviceFirmware: error sending upgrade run command!");
    }

    // Marked only after the run command was sent, and before the message, so that a listener
    // asking KisFirmwareUpgrading already finds it true.
    record->KsetUpgrading (true);
    loadingInProgress = false;
    KsendProxyActionMessage (kUpgradeAction);
    return true;
}

bool KCalvoriaDeviceProxy::kloadPanelPackageFirmware (const KKelvanFirmware* firmware)
{
    // Checks kind, record and size, then hands the package to the service in one call. Unlike the
    // device firmware there is no read-back and no run command here, and the loading flag and step
    // counters stay untouched.
    if (firmware == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadPanelPackageFirmware: Null firmware data passed in!");
        return false;
    }
    if (firmware->KgetFirmwareKind() != kPanelPackageKind)
        return false;

    auto* record = kgetCalvoriaRecord();
    if (record == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadPanelPackageFirmware: Invalid Device ID object");
        return false;
    }

    const juce::uint32 size = firmware->KgetImageSize();
    // Both limits are allowed sizes themselves. The check comes before the transfer, so a package
    // outside the range is never sent.
    if (size < kMinPanelPackageSize || size > kMaxPanelPackageSize || firmware->KgetImageData() == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadPanelPackageFirmware: Invalid buffer size!");
        return false;
    }

    if (! kgetRequests().KloadPanelPackageToDevice (*record, "AndroidApp.zip", firmware->KgetImageData(), size))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCalvoriaDeviceProxy::kloadPanelPackageFirmware: error loading panel package firmware!");
        return false;
    }

    // Set only when the service reports the load as done; a failed load leaves the record's flag
    // unchanged.
    record->KsetUpgrading (true);
    return true;
}

//==============================================================================
// Fields and seams

std::array<juce::uint32, KCalvoriaDeviceProxy::kNumUdpBuckets> KCalvoriaDeviceProxy::KgetUdpTestBuckets() const noexcept
{
    // Each bucket is read atomically, but not all at one moment: a reply that arrives during the
    // loop may show in a later bucket and not in one already copied.
    std::array<juce::uint32, kNumUdpBuckets> copy {};
    for (size_t i = 0; i < copy.size(); ++i)
        copy[i] = udpTestBuckets[i].load();
    return copy;
}

juce::String KCalvoriaDeviceProxy::KgetUdpTestInterface() const
{
    // Returned as a copy made under the lock, since a command may replace the text while another
    // thread reads it.
    const juce::ScopedLock sl (textLock);
    return udpTestInterface;
}

juce::String KCalvoriaDeviceProxy::KgetUSBStatusText() const
{
    const juce::ScopedLock sl (textLock);
    return usbStatusText;
}

void KCalvoriaDeviceProxy::KsetUSBStatusText (const juce::String& text)
{
    const juce::ScopedLock sl (textLock);
    usbStatusText = text;
}

void KCalvoriaDeviceProxy::KsetRequests (KCalvoriaProxyRequests* requestsToUse) noexcept
{
    // The object is not owned and must outlive its use here; null goes back to the default
    // service.
    requests = requestsToUse;
}

KCalvoriaProxyRequests& KCalvoriaDeviceProxy::kgetRequests() const noexcept
{
    return requests != nullptr ? *requests : KCalvoriaProxyRequests::KgetDefault();
}

void KCalvoriaDeviceProxy::KsetSteadyClock (SteadyClock clock)
{
    steadyClock = std::move (clock);
}

juce::int64 KCalvoriaDeviceProxy::knowMs() const
{
    // Only differences between two readings matter, so any steady origin will do. The send time
    // and the reply time must come from the same clock, so replacing it while a message is pending
    // would falsify that delay.
    if (steadyClock)
        return steadyClock();
    // JUCE counts in fractions of a millisecond; the cast drops them.
    return static_cast<juce::int64> (juce::Time::getMillisecondCounterHiRes());
}
