/*
 * Turns calls on a discovered device into remote commands for its proxy, and answers queries from
 * that proxy, its device definition or its identity record. The proxy is cast to the class it
 * needs on each call, so a request fails quietly when the proxy is absent or of another class.
 * Firmware work runs in a fixed order: make the image, load the file, check the boot ID, hand the
 * image over. Network setups fill a new record and send it whole. A true answer means only that
 * the command was started; the outcome comes later as an action message, which KhandleDeviceAction
 * passes to the status listeners.
 */
#include "discovery/KCalvoriaPhysicalDevice.h"

#include "compiler/images/KKelvanNetworkConfig.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KDanteDeviceID.h"
#include "discovery/KDeviceID.h"
#include "discovery/KKelvanFirmware.h"
#include "discovery/KLocalPassword.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KPhysicalDeviceStatusListener.h"
#include "devices/KDeviceTables.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KRegularFile.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KDeviceProxy.h"

namespace
{
    constexpr int kCalvoriaPhysicalDeviceWidth = 250;
    constexpr int kCalvoriaPhysicalDeviceHeight = 120;

    // KgetDeviceFlagState tests this flag before the 0x4 one, so the mismatch wins when both are
    // set.
    constexpr juce::uint32 kCalvoriaFirmwareMismatchFlag = 0x8;
    constexpr juce::uint32 kCalvoriaSecondFlagStateFlag = 0x4;

    // Dialog message rows of the firmware work.
    constexpr int kCalvoriaOfflineRow = 210;
    // Shared by two failures: a device without a known boot ID, and a command that the proxy did
    // not start.
    constexpr int kCalvoriaLoadErrorRow = 214;
    constexpr int kCalvoriaNoFirmwareImageRow = 298;
    constexpr int kCalvoriaNotSupportedRow = 327;
    constexpr int kCalvoriaUnreadableFileRow = 395;

    // The boot ID of images built for any device of the family; USB type 1 re-stamps them.
    constexpr juce::uint16 kCalvoriaGeneralBootID = 0x4040;

    /** The family record of a device whose proxy is a DSP proxy of the family; else null. */
    const KCalvoriaDeviceID* calvoriaDSPRecordOf (const KPhysicalDevice& device)
    {
        // The proxy's class is tested as well as the record's, so a family record behind another
        // kind of proxy also gives null. A missing proxy needs no test of its own, because
        // dynamic_cast of a null pointer gives null.
        if (dynamic_cast<KCalvoriaDSPDeviceProxy*> (device.KgetProxy()) == nullptr)
            return nullptr;
        return dynamic_cast<const KCalvoriaDeviceID*> (device.KgetDeviceIDRecord());
    }

    // Null covers both a missing proxy and one of another class; callers cannot tell the two apart
    // and treat them alike.
    KCalvoriaDeviceProxy* calvoriaProxyOf (const KPhysicalDevice& device)
    {
        return dynamic_cast<KCalvoriaDeviceProxy*> (device.KgetProxy());
    }

    /** The device definition the family's proxy holds; null without one. */
    const KPembraDeviceDefinition* calvoriaDefinitionOf (const KPhysicalDevice& device)
    {
        auto* family = calvoriaProxyOf (device);
        return family != nullptr ? family->KgetDeviceDefinition() : nullptr;
    }

    juce::String calvoriaIPText (const std::optional<KIPv4Bytes>& bytes)
    {
        return bytes.has_value() ? KUtility::KconvertIPBytesToText (bytes->data()) : juce::String();
    }

    // An absent source leaves the target as it was, so a field of a new network record keeps its
    // initial value.
    void calvoriaCopy (KIPv4Bytes& target, const std::optional<KIPv4Bytes>& source)
    {
        if (source.has_value())
            target = *source;
    }
}

KCalvoriaPhysicalDevice::KCalvoriaPhysicalDevice (KDeviceProxy* deviceProxy) : KPhysicalDevice (deviceProxy)
{
    KsetComponentSizeAndPosition (0, 0, kCalvoriaPhysicalDeviceWidth, kCalvoriaPhysicalDeviceHeight);
}

KCalvoriaPhysicalDevice::~KCalvoriaPhysicalDevice()
{
    // Only this device's references are dropped. A command still running holds its own through its
    // juce::var arguments, so the image or record lives until that command lets go.
    firmwareImage = nullptr;
    networkConfig = nullptr;
}

//==============================================================================
int KCalvoriaPhysicalDevice::KgetViewObjectID()
{
    return kCalvoriaViewObjectID;
}

juce::String KCalvoriaPhysicalDevice::KgetVendorName()
{
    if (const auto* definition = calvoriaDefinitionOf (*this))
        return definition->KgetManufacturer();
    return "Kelvan";
}

juce::String KCalvoriaPhysicalDevice::KgetImageName()
{
    // Only null is tested here, so a proxy of any class takes the base's answer and the
    // component's own definition is not consulted.
    if (KgetProxy() != nullptr)
        return KPhysicalDevice::KgetImageName();

    if (const auto* own = dynamic_cast<const KPembraDeviceDefinition*> (KgetDefinition()))
        return own->KgetImage();
    return KDeviceTables::KgetDefaultImageName();
}

juce::String KCalvoriaPhysicalDevice::KgetDanteDeviceIp (juce::int32 n)
{
    // Three cases: a Dante proxy leads to the base, a family proxy alone answers from its first
    // interface, and with neither the call falls through to the base. In the second case n = 0 and
    // n = 1 give the same address.
    if (KgetDanteProxy() == nullptr)
        if (auto* family = calvoriaProxyOf (*this))
            return calvoriaIPText (family->KgetDanteIP1());
    return KPhysicalDevice::KgetDanteDeviceIp (n);
}

juce::String KCalvoriaPhysicalDevice::KgetDanteDeviceSubnetMask (juce::int32 n)
{
    if (KgetDanteProxy() == nullptr)
        if (auto* family = calvoriaProxyOf (*this))
            return calvoriaIPText (family->KgetDanteSubnet1());
    return KPhysicalDevice::KgetDanteDeviceSubnetMask (n);
}

juce::String KCalvoriaPhysicalDevice::KgetDanteDeviceGateway (juce::int32 n)
{
    if (KgetDanteProxy() == nullptr)
        if (auto* family = calvoriaProxyOf (*this))
            return calvoriaIPText (family->KgetDanteGateway1());
    return KPhysicalDevice::KgetDanteDeviceGateway (n);
}

bool KCalvoriaPhysicalDevice::KgetDanteDeviceDHCP (juce::int32 n)
{
    // The flag follows the same first interface as the three addresses.
    if (KgetDanteProxy() == nullptr)
        if (auto* family = calvoriaProxyOf (*this))
            return family->KisDanteDHCP1();
    return KPhysicalDevice::KgetDanteDeviceDHCP (n);
}

void KCalvoriaPhysicalDevice::KhandleDeviceAction (const juce::String& message)
{
    // The proxy's class is part of the test, so the same three letters from a proxy outside the
    // family still go to the base.
    if (calvoriaProxyOf (*this) != nullptr && (message == "l" || message == "m" || message == "n"))
    {
        // "l" sets neither flag, which listeners see as (false, false): the mode changed, with no
        // result to report yet.
        const bool succeeded = message == "m";
        const bool failed = message == "n";
        kgetStatusListeners().Kcall ([this, succeeded, failed] (KPhysicalDeviceStatusListener& l)
                                     { l.KdeviceModeChanged (this, succeeded, failed); });
        KsendChangeNotification();
        // Returning here keeps the base from handling the message a second time.
        return;
    }

    KPhysicalDevice::KhandleDeviceAction (message);
}

//==============================================================================
const juce::String& KCalvoriaPhysicalDevice::kmessage (int row)
{
    return KUtility::KgetLocalizedMessageText (row);
}

// The message is written only on failure; on success the caller's text is left alone.
bool KCalvoriaPhysicalDevice::kcheckOnline (juce::String& message) const
{
    if (KgetProxy() != nullptr && KgetProxy()->KisOnline())
        return true;

    message = kmessage (kCalvoriaOfflineRow);
    return false;
}

// This tests only that a proxy exists, not its class. The codes belong to KCalvoriaDeviceProxy, so
// callers must make sure of the family first, as the request methods below do.
bool KCalvoriaPhysicalDevice::krunRemoteCommand (int code, const juce::Array<juce::var>& values)
{
    auto* deviceProxy = KgetProxy();
    return deviceProxy != nullptr && deviceProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, code, values);
}

void KCalvoriaPhysicalDevice::ksetFirmwareImage (KKelvanFirmware* image)
{
    // The smart pointer takes a reference to the new image and releases the earlier one, so
    // callers may pass a fresh object straight from new. Passing null just releases.
    firmwareImage = image;
}

// Answers false so that a caller can refuse and leave in one return statement.
bool KCalvoriaPhysicalDevice::krefuseFirmware (int row, juce::String& message)
{
    ksetFirmwareImage (nullptr);
    message = kmessage (row);
    return false;
}

bool KCalvoriaPhysicalDevice::krefuseFirmwareFile (const juce::File& file, const juce::String& loadMessage, juce::String& message)
{
    // A reason given by the reader wins, and the file is then not opened again.
    if (loadMessage.isNotEmpty())
    {
        ksetFirmwareImage (nullptr);
        message = loadMessage;
        return false;
    }

    // The readers say nothing when the bytes cannot be read or hold no image they know.
    // Opened as a regular file only: a named pipe would hold the window's thread in its open.
    auto refusal = KFileRefusal::none;
    // The open is only a probe to choose between the two messages. The refusal argument is needed
    // for the call, but its value is not used.
    const bool readable = KUtility::KopenRegularFileForReading (file, refusal).KisOpen();
    return krefuseFirmware (readable ? kCalvoriaNoFirmwareImageRow : kCalvoriaUnreadableFileRow, message);
}

bool KCalvoriaPhysicalDevice::ksendFirmwareImage (int code, juce::String& message)
{
    // The juce::var takes a counted reference of its own, so a later firmware operation can
    // replace the member while this command is still using the image.
    if (krunRemoteCommand (code, { juce::var (firmwareImage.get()) }))
        return true;

    message = kmessage (kCalvoriaLoadErrorRow);
    return false;
}

bool KCalvoriaPhysicalDevice::KrequestRemoteDeviceQuery()
{
    return false;
}

// The checks run from cheap to costly: proxy, online state, file, boot ID. The first two come
// before a new image is made, so failing them leaves the earlier image stored. The second
// parameter is unnamed because this implementation does not use it.
bool KCalvoriaPhysicalDevice::KloadDeviceFirmware (int kind, int, const juce::File& file, juce::String& message)
{
    auto* family = calvoriaProxyOf (*this);
    if (family == nullptr)
        return false;

    if (! kcheckOnline (message))
        return false;

    ksetFirmwareImage (new KKelvanFirmware());
    juce::String loadMessage;
    if (! firmwareImage->KloadFirmwareFile (kind, file, loadMessage))
        return krefuseFirmwareFile (file, loadMessage, message);

    // Only this kind is compared with the device's boot ID; an image of another kind is sent as
    // soon as it has loaded.
    if (kind == KCalvoriaDeviceProxy::kFirmwareImageKind)
    {
        const auto bootID = KgetBootID();
        // KgetBootID answers 0 when there is no definition, so there is nothing to compare the
        // image with and the operation is refused.
        if (bootID == 0)
            return krefuseFirmware (kCalvoriaLoadErrorRow, message);
        // The validation is given the message to fill in, so the image is dropped directly here;
        // krefuseFirmware would overwrite that text with a row of its own.
        if (! firmwareImage->KvalidateFirmwareType (bootID, 0, message))
        {
            ksetFirmwareImage (nullptr);
            return false;
        }
    }

    return ksendFirmwareImage (KCalvoriaDeviceProxy::kFirmwareLoadCommand, message);
}

bool KCalvoriaPhysicalDevice::KloadRecoveryFirmware (int, const juce::File&, juce::String& message)
{
    // Answers without looking at the file or touching the stored image.
    message = kmessage (kCalvoriaNotSupportedRow);
    return false;
}

// Unlike KloadDeviceFirmware this makes no online test, as the image goes out over the USB-serial
// console rather than the network.
bool KCalvoriaPhysicalDevice::KloadDeviceUSBFirmware (int type, const juce::String& name, const juce::File& file, juce::String& message)
{
    // Tested before a new image is made, so an unknown type changes neither the stored image nor
    // the message.
    if (type != 0 && type != 1)
        return false;

    if (calvoriaProxyOf (*this) == nullptr)
        return false;

    ksetFirmwareImage (new KKelvanFirmware());
    const auto bootID = KgetBootID();
    // The boot ID is needed for both types: type 0 compares the image with it, type 1 writes it
    // into the image afterwards.
    if (bootID == 0)
        return krefuseFirmware (kCalvoriaLoadErrorRow, message);
    juce::String loadMessage;
    if (! firmwareImage->KloadFirmwareFile (KCalvoriaDeviceProxy::kFirmwareImageKind, file, loadMessage))
        return krefuseFirmwareFile (file, loadMessage, message);

    firmwareImage->KsetFirmwareName (name);

    // For a device with boot ID 0x4102, type 0 checks the image against 0x4102, while type 1
    // checks it against 0x4040 whatever the device's own ID is.
    const bool accepted = type == 0 ? firmwareImage->KvalidateFirmwareType (bootID, 0, message)
                                    : firmwareImage->KvalidateFirmwareType (kCalvoriaGeneralBootID, 0, message);
    if (! accepted)
    {
        ksetFirmwareImage (nullptr);
        return false;
    }

    // The stamp must follow the validation: done earlier, it would replace the general ID that the
    // type 1 check looks for. The length test limits stamping to images at least as long as the
    // trailer.
    if (type == 1 && firmwareImage->KgetImageSize() >= KKelvanFirmware::kTrailerLength)
        firmwareImage->KsetBootID (bootID);

    return ksendFirmwareImage (KCalvoriaDeviceProxy::kUSBFirmwareLoadCommand, message);
}

//==============================================================================
bool KCalvoriaPhysicalDevice::KrequestRemoteReset()
{
    // The family test comes first in this and the following requests, so short-circuiting keeps
    // the command from ever reaching a proxy of another class.
    return calvoriaProxyOf (*this) != nullptr && krunRemoteCommand (KCalvoriaDeviceProxy::kResetCommand);
}

bool KCalvoriaPhysicalDevice::KrequestFrontPanelFlashing (bool on)
{
    return calvoriaProxyOf (*this) != nullptr && krunRemoteCommand (KCalvoriaDeviceProxy::kFlashCommand, { juce::var (on) });
}

bool KCalvoriaPhysicalDevice::KrequestMute (bool on)
{
    return calvoriaProxyOf (*this) != nullptr && krunRemoteCommand (KCalvoriaDeviceProxy::kMuteCommand, { juce::var (on) });
}

// Sends the new password to the device only; the local password kept by the console is not set
// here.
bool KCalvoriaPhysicalDevice::KrequestPasswordChange (const juce::String& newPassword)
{
    return calvoriaProxyOf (*this) != nullptr
        && krunRemoteCommand (KCalvoriaDeviceProxy::kSetPasswordCommand, { juce::var (newPassword) });
}

bool KCalvoriaPhysicalDevice::KrequestDanteNetworkSetup (const KIPv4Bytes& ip0, const KIPv4Bytes& mask0, const KIPv4Bytes& gateway0, bool dhcp0,
                                                         const KIPv4Bytes& ip1, const KIPv4Bytes& mask1, const KIPv4Bytes& gateway1, bool dhcp1)
{
    auto* family = calvoriaProxyOf (*this);
    if (family == nullptr)
        return false;

    // A new record for each request, not an edit of the last one, because a command started
    // earlier may still be reading that one. It comes after the family test, so a refused request
    // leaves the old record in place.
    networkConfig = new KKelvanNetworkConfig();
    // The command sends the whole record, so the device's own interface is filled with its present
    // values to go along with the new Dante ones.
    calvoriaCopy (networkConfig->currentIPAddress, family->KgetIPAddress());
    calvoriaCopy (networkConfig->currentSubnetMask, family->KgetSubnetMask());
    calvoriaCopy (networkConfig->currentGateway, family->KgetGateway());
    networkConfig->currentDHCP = family->KisDHCP() ? 1 : 0;

    // Each array holds one kind of value for both interfaces: addresses, then masks, then
    // gateways, with index 0 for the first interface. With dhcp0 true and dhcp1 false, newFlags
    // becomes { 1, 0 }.
    networkConfig->newAddressValue1 = { ip0, ip1 };
    networkConfig->newAddressValue2 = { mask0, mask1 };
    networkConfig->newAddressValue3 = { gateway0, gateway1 };
    networkConfig->newFlags = { (juce::uint8) (dhcp0 ? 1 : 0), (juce::uint8) (dhcp1 ? 1 : 0) };

    return krunRemoteCommand (KCalvoriaDeviceProxy::kEthernetSetupCommand, { juce::var (networkConfig.get()) });
}

bool KCalvoriaPhysicalDevice::KrequestEthernetSetup (const KIPv4Bytes& ip, const KIPv4Bytes& mask, const KIPv4Bytes& gateway, bool dhcp,
                                                     const KIPv4Bytes& dns)
{
    networkConfig = new KKelvanNetworkConfig();
    // Here the current fields carry the wanted settings from the arguments, whereas
    // KrequestDanteNetworkSetup fills them with what the proxy reports.
    networkConfig->currentIPAddress = ip;
    networkConfig->currentSubnetMask = mask;
    networkConfig->currentGateway = gateway;
    networkConfig->currentDHCP = dhcp ? 1 : 0;
    networkConfig->extraValue = dns;

    // The same command carries the Dante interfaces too, so their present values are copied in to
    // be sent along unchanged.
    if (auto* dante = KgetDanteProxy())
    {
        const auto* record = dynamic_cast<const KDanteDeviceID*> (dante->KgetDeviceIDRecord());
        // The smaller of the reported count and the proxy's limit, so a larger count cannot run
        // the loop past the slots. No record gives 0 and skips the loop; a count of 1 leaves index
        // 1 at its initial values.
        const int count = juce::jmin (record != nullptr ? (int) record->KgetInterfaceCount() : 0, KDanteDeviceProxy::kNumInterfaces);
        for (int i = 0; i < count; ++i)
        {
            calvoriaCopy (networkConfig->newAddressValue1[(size_t) i], dante->KgetDanteDeviceIp (i));
            calvoriaCopy (networkConfig->newAddressValue2[(size_t) i], dante->KgetDanteDeviceSubnetMask (i));
            calvoriaCopy (networkConfig->newAddressValue3[(size_t) i], dante->KgetDanteDeviceGateway (i));
            networkConfig->newFlags[(size_t) i] = dante->KgetDanteDeviceDHCP (i) ? 1 : 0;
        }
    }

    return calvoriaProxyOf (*this) != nullptr
        && krunRemoteCommand (KCalvoriaDeviceProxy::kEthernetSetupCommand, { juce::var (networkConfig.get()) });
}

bool KCalvoriaPhysicalDevice::KrequestUdpTestOnInterface (const juce::String& localInterface)
{
    return calvoriaProxyOf (*this) != nullptr
        && krunRemoteCommand (KCalvoriaDeviceProxy::kUdpStatisticsTestCommand, { juce::var (localInterface) });
}

bool KCalvoriaPhysicalDevice::KrequestNetworkTestReset()
{
    // Sends the stop command of the UDP test that KrequestUdpTestOnInterface starts.
    return calvoriaProxyOf (*this) != nullptr && krunRemoteCommand (KCalvoriaDeviceProxy::kStopUdpTestCommand);
}

bool KCalvoriaPhysicalDevice::KrequestSimpleCPUCommand()
{
    // The command behind this name is the clear-data command, sent without arguments.
    return calvoriaProxyOf (*this) != nullptr && krunRemoteCommand (KCalvoriaDeviceProxy::kClearDataCommand);
}

bool KCalvoriaPhysicalDevice::KrequestRTClock()
{
    // Starts the clock set alone. When a reset must follow, use KrequestRTClockThenReset, since
    // two separate requests have no guaranteed order.
    return calvoriaProxyOf (*this) != nullptr && krunRemoteCommand (KCalvoriaDeviceProxy::kClockSyncCommand);
}

bool KCalvoriaPhysicalDevice::KrequestRTClockThenReset()
{
    auto* family = calvoriaProxyOf (*this);
    // Goes to the proxy directly, because krunRemoteCommand takes a single code and could not keep
    // the pair in sequence.
    return family != nullptr
        && family->KprocessRemoteCommandsInOrder (KBaseProxy::kQueuedMode, { { KCalvoriaDeviceProxy::kClockSyncCommand, {} },
                                                                             { KCalvoriaDeviceProxy::kResetCommand, {} } });
}

//==============================================================================
std::optional<KIPv4Bytes> KCalvoriaPhysicalDevice::KgetDNSAddress() const
{
    auto* family = calvoriaProxyOf (*this);
    return family != nullptr ? family->KgetDNSIP() : std::nullopt;
}

juce::String KCalvoriaPhysicalDevice::KgetDevicePassword() const
{
    auto* family = calvoriaProxyOf (*this);
    // Empty text also stands for a missing family proxy, so on its own it does not prove that the
    // device has no password.
    return family != nullptr ? family->KgetDevicePassword() : juce::String();
}

bool KCalvoriaPhysicalDevice::KisLocalPasswordValid() const
{
    auto* family = calvoriaProxyOf (*this);
    // Without a family proxy the answer is false, even though a device that has no password counts
    // as valid.
    return family != nullptr && family->KisLocalPasswordValid();
}

bool KCalvoriaPhysicalDevice::KsetLocalPassword (const juce::String& password, bool force)
{
    auto* family = calvoriaProxyOf (*this);
    // The file rewrite that follows is asked for whatever the proxy answered; it is skipped only
    // when no manager exists.
    const bool accepted = family != nullptr && family->KsetLocalPassword (password, force);

    // The manager writes the file on its next tick, so the password is remembered across runs.
    if (auto* manager = KPhysicalDeviceManager::KfindInstance())
        manager->KmarkDeviceListChanged();

    return accepted;
}

bool KCalvoriaPhysicalDevice::KloginWithPassword (const juce::String& password)
{
    auto* family = calvoriaProxyOf (*this);
    if (family == nullptr)
        return false;

    // The same comparison the record makes for its kept password, on the typed one alone.
    const auto devicePassword = family->KgetDevicePassword();
    // A temporary object holds the typed text, so a wrong password is turned away before it can
    // replace the kept one.
    KLocalPassword typed;
    typed.KsetClearText (password);
    // If the device reports "1234", typing "12" ends here and typing "1234" goes on. If it reports
    // no password, the comparison is skipped and whatever was typed is kept.
    if (devicePassword.isNotEmpty() && ! typed.Kmatches (devicePassword))
        return false;

    // Passed on without force, so the proxy can still decline, and its answer becomes the result
    // of the login.
    return KsetLocalPassword (password, false);
}

int KCalvoriaPhysicalDevice::KgetDeviceFlagState() const
{
    // Any proxy: the processor proxy of the family is no KCalvoriaDeviceProxy, and the
    // project devices read its flags all the same.
    if (KgetProxy() == nullptr)
        return 0;

    auto* record = KgetDeviceIDRecord();
    // A missing record counts as no flags set, which ends in 2 below and not in the 0 given for a
    // missing proxy.
    const auto flags = record != nullptr ? record->KgetStatusFlags() : 0u;

    if ((flags & kCalvoriaFirmwareMismatchFlag) != 0)
        return 0;

    // Worked values: flags 0xC give 0 because 0x8 was tested first, 0x4 gives 1, and 0x3 gives 2.
    return (flags & kCalvoriaSecondFlagStateFlag) != 0 ? 1 : 2;
}

bool KCalvoriaPhysicalDevice::KgetDeviceFlagBits (bool& clockAhead) const
{
    // Cleared first, so the caller's variable holds a defined value on the early return too.
    clockAhead = false;
    auto* record = KgetDeviceIDRecord();
    if (record == nullptr)
        return false;

    const auto flags = record->KgetStatusFlags();
    // Set independently of the return value: flags 0x12 give true with clockAhead true, while 0x10
    // alone gives false with clockAhead still true. Callers should read the return value first.
    clockAhead = (flags & KCalvoriaDeviceProxy::kClockAheadFlag) != 0;
    return (flags & KCalvoriaDeviceProxy::kClockNotInSyncFlag) != 0;
}

juce::uint16 KCalvoriaPhysicalDevice::KgetBootID() const
{
    const auto* definition = calvoriaDefinitionOf (*this);
    // 0 means no boot ID is known; both firmware loads refuse to go on with it.
    return definition != nullptr ? definition->KgetBootID() : 0;
}

int KCalvoriaPhysicalDevice::KgetFirmwareType() const
{
    const auto* definition = calvoriaDefinitionOf (*this);
    return definition != nullptr ? definition->KgetFirmwareType() : 0;
}

bool KCalvoriaPhysicalDevice::KhasRealTimeClock() const
{
    const auto* definition = calvoriaDefinitionOf (*this);
    return definition != nullptr && definition->KisCheckClock();
}

bool KCalvoriaPhysicalDevice::KisHollinRecoveryAvailable() const
{
    const auto* definition = calvoriaDefinitionOf (*this);
    const auto* record = dynamic_cast<const KPembraDeviceID*> (KgetDeviceIDRecord());
    // Two sources must agree: the definition says the model offers this recovery, and the record
    // says the device is in recovery mode now. A record that is not a KPembraDeviceID gives false.
    return definition != nullptr && record != nullptr && definition->KisHollinRecovery() && record->KisRecoveryMode();
}

bool KCalvoriaPhysicalDevice::KabortUSBFirmwareLoad()
{
    auto* family = calvoriaProxyOf (*this);
    return family != nullptr && family->KabortUSBFirmwareLoad();
}

KKelvanNetworkConfig* KCalvoriaPhysicalDevice::KgetNetworkConfig() const noexcept
{
    // A borrowed pointer: the next network request replaces the object, so a caller that keeps it
    // needs a counted reference of its own.
    return networkConfig.get();
}

KKelvanFirmware* KCalvoriaPhysicalDevice::KgetFirmwareImage() const noexcept
{
    // Borrowed in the same way, and null before the first load or after a refused one.
    return firmwareImage.get();
}

//==============================================================================
int KCalvoriaDSPPhysicalDevice::KgetViewObjectID() { return 410002; }
// These IDs continue from the base's 410001 and the DSP device's 410002. Each must stay unique, or
// two kinds of device could not be told apart by it.
int KCalvoriaMiniPhysicalDevice::KgetViewObjectID() { return 410003; }
int KCalvoriaTouchPhysicalDevice::KgetViewObjectID() { return 410004; }
int KCalvoriaPCPhysicalDevice::KgetViewObjectID() { return 410005; }
int KCalvoriaSMPhysicalDevice::KgetViewObjectID() { return 410006; }

bool KCalvoriaDSPPhysicalDevice::KloadProjectToDevice (juce::ReferenceCountedObject* netlist, juce::ReferenceCountedObject* preset,
                                                       juce::ReferenceCountedObject* schematic, juce::ReferenceCountedObject* thirdParty,
                                                       const juce::String& text, bool flag)
{
    // Cast to the DSP class itself, since the design load codes belong to it and not to
    // KCalvoriaDeviceProxy.
    auto* dspProxy = dynamic_cast<KCalvoriaDSPDeviceProxy*> (KgetProxy());
    if (dspProxy == nullptr)
        return false;

    // The command reads its arguments by position, and this order differs from the parameter list:
    // schematic comes before preset. All four images share one pointer type, so the compiler would
    // not notice a swap.
    const juce::Array<juce::var> arguments { juce::var (netlist), juce::var (schematic), juce::var (preset),
                                             juce::var (thirdParty), juce::var (text) };
    const int code = flag ? KCalvoriaDSPDeviceProxy::kLoadDesignWithFlagCommand : KCalvoriaDSPDeviceProxy::kLoadDesignCommand;
    if (! dspProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, code, arguments))
        return false;

    // The state changes only after the command was accepted, so a refused load leaves the device's
    // state as it was.
    KsetStateOffline();
    return true;
}

bool KCalvoriaDSPPhysicalDevice::KrequestPresetRecall (juce::uint16 presetNumber)
{
    auto* dspProxy = dynamic_cast<KCalvoriaDSPDeviceProxy*> (KgetProxy());
    // The number travels as an int, which holds the full range 0 to 65535; whether the preset
    // exists is not checked here.
    return dspProxy != nullptr
        && dspProxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, KCalvoriaDSPDeviceProxy::kRecallPresetCommand,
                                            { juce::var ((int) presetNumber) });
}

juce::String KCalvoriaDSPPhysicalDevice::KgetNetlistHash() const
{
    auto* record = calvoriaDSPRecordOf (*this);
    // The getter returns a copy made under the record's lock, so the text stays valid if the proxy
    // sets a new hash meanwhile. Empty can mean no DSP proxy, a record of another class, or no
    // hash recorded.
    return record != nullptr ? record->KgetNetlistHash() : juce::String();
}

juce::String KCalvoriaDSPPhysicalDevice::KgetSchematicHash() const
{
    auto* record = calvoriaDSPRecordOf (*this);
    // Empty has the same several meanings as in KgetNetlistHash, so it should not be taken as a
    // match between two devices.
    return record != nullptr ? record->KgetSchematicHash() : juce::String();
}
