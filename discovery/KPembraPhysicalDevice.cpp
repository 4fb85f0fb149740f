/*
 * Carries out the firmware and project loads of discovered devices and answers questions about
 * their cards and options. A firmware load starts from the device's proxy, installs a fresh image
 * object on the device, fills it from the file and hands it to ksendFirmwareImage. Because the
 * image is installed before it is filled, a load that fails later has to take it away again. Where
 * boot IDs are compared, the device's own comes from KgetBootID, and 0 counts as unknown. Derived
 * classes reuse the two protected loaders or bring a load of their own, while the helpers at the
 * top turn a missing or foreign proxy into a null pointer.
 */
#include "discovery/KPembraPhysicalDevice.h"

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanNetlist.h"
#include "compiler/images/KDSPKelvanPreset.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KFirmwareFileBootID.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraFirmware.h"
#include "discovery/KPembraRecoveryFirmware.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "services/KPembraMessage.h"
#include "services/KPembraService.h"

namespace
{
    // Dialog message rows of the firmware work.
    constexpr int kPembraTypeRow = 213;
    constexpr int kPembraLoadErrorRow = 214;
    constexpr int kPembraBootIDRow = 301;
    // Opens the text of a refused component load; rows 442 and 443 are appended to it, so one
    // message can name both reasons.
    constexpr int kPembraComponentRefusedRow = 441;
    constexpr int kPembraFirmwareTooOldRow = 442;
    constexpr int kPembraMainBoardTooOldRow = 443;
    constexpr int kPembraNotSupportedRow = 327;

    constexpr int kPembraKind = KKelvanFirmware::kPembraFirmwareKind;
    // Accepted by the network recovery only, where it selects the preparation that sends part 1 as
    // it stands.
    constexpr int kHollinRecoveryKind = 5;
    constexpr int kTapviewPackageKind = 3;

    // Upgrade types of a processor's firmware load.
    constexpr int kMainBoardUpgrade = 0;
    constexpr int kSingleImageUpgrade = 1;
    constexpr int kPackageUpgrade = 2;
    // Shares its case with type 0; KloadIOCardFile uses the number to choose between the
    // main-board and the I/O-card image.
    constexpr int kComponentUpgrade = 3;
    constexpr int kRawUpgrade = 7;

    /** Boot-console types whose files carry no boot ID of the device (I/O board, front panel
        and the panel and amplifier units). */
    constexpr int kUncheckedUSBTypes[] = { 4, 5, 9, 10, 11, 12, 13 };

    // The value is text, not a number, because it travels in a set-string command.
    constexpr const char* kFirmwareRunTarget = "/Dev/FirmwareRun";
    constexpr const char* kFirmwareRunType = "8";

    const juce::String& pembraMessage (int row)
    {
        return KUtility::KgetLocalizedMessageText (row);
    }

    // The cast gives null for a missing proxy and for one of another class alike, so callers need
    // a single test.
    KPembraDeviceProxy* pembraProxyOf (const KPhysicalDevice& device)
    {
        return dynamic_cast<KPembraDeviceProxy*> (device.KgetProxy());
    }

    const KPembraDeviceDefinition* pembraDefinitionOf (const KPhysicalDevice& device)
    {
        auto* proxy = pembraProxyOf (device);
        return proxy != nullptr ? proxy->KgetDeviceDefinition() : nullptr;
    }

    // The proxy is tested before the record, so a device without a proxy of the family yields no
    // record even if it holds one of the right class.
    const KPembraDeviceID* pembraRecordOf (const KPhysicalDevice& device)
    {
        return pembraProxyOf (device) != nullptr ? dynamic_cast<const KPembraDeviceID*> (device.KgetDeviceIDRecord()) : nullptr;
    }

    /** A load that failed answers with its own message, or with row 214 when it gave none. */
    bool pembraLoadFailed (const juce::String& loadMessage, juce::String& message)
    {
        // The callers pass an empty text because KloadFirmwarePackage reports no reason of its
        // own, so row 214 is what they show.
        message = loadMessage.isNotEmpty() ? loadMessage : pembraMessage (kPembraLoadErrorRow);
        return false;
    }
}

//==============================================================================
bool KPembraPhysicalDevice::KrequestRemoteDeviceQuery()
{
    auto* proxy = pembraProxyOf (*this);
    if (proxy == nullptr || ! proxy->KisRemoteDevice())
        return false;

    // The answer comes back through the proxy; a missing processor is logged there.
    krunRemoteCommand (KPembraDeviceProxy::kWanDeviceInfoCommand);
    return true;
}

// The upgrade type is ignored here: the file is read as a single image whatever the caller asked
// for.
bool KPembraPhysicalDevice::KloadDeviceFirmware (int kind, int, const juce::File& file, juce::String& message)
{
    return kloadPembraFirmware (kind, file, message);
}

bool KPembraPhysicalDevice::kloadPembraFirmware (int kind, const juce::File& file, juce::String& message)
{
    auto* proxy = pembraProxyOf (*this);
    if (proxy == nullptr)
        return false;

    if (! kcheckOnline (message))
        return false;

    // The local pointer holds its own reference, so the image stays usable in this method even
    // after the device has let go of it.
    KPembraFirmware::Ptr image (new KPembraFirmware());
    ksetFirmwareImage (image.get());

    juce::String loadMessage;
    if (! image->KloadFirmwareFile (kind, file, loadMessage))
        return krefuseFirmwareFile (file, loadMessage, message);

    if (kind == kPembraKind)
    {
        // With an unknown boot ID there is nothing to compare the image with, so the load is
        // refused rather than sent untested.
        const auto bootID = KgetBootID();
        if (bootID == 0)
            return krefuseFirmware (kPembraLoadErrorRow, message);
        // The test runs after the load because it reads the boot ID that the load took from the
        // image. A device with 0x5020 accepts an image whose bytes 8 and 9 are 0x50 and 0x21,
        // while 0x61 and 0x20 are refused. The 0 is the sub-code, which is not read.
        if (! image->KvalidateFirmwareType (bootID, 0, message))
        {
            ksetFirmwareImage (nullptr);
            return false;
        }
    }

    return ksendFirmwareImage (KCalvoriaDeviceProxy::kFirmwareLoadCommand, message);
}

// The caller evaluates the proxy test and passes the result, since each derived class needs a
// different proxy class while the rest of the work is the same.
bool KPembraPhysicalDevice::kloadFirmwarePackage (bool hasProxyOfClass, int kind, int upgradeType, const juce::File& file,
                                                  juce::String& message)
{
    // The boot ID must be known before the file is opened, as it decides which entry names are
    // looked for in the package.
    const auto bootID = KgetBootID();
    if (! hasProxyOfClass || bootID == 0 || pembraRecordOf (*this) == nullptr)
        return false;

    if (! kcheckOnline (message))
        return false;

    KPembraFirmware::Ptr image (new KPembraFirmware());
    ksetFirmwareImage (image.get());

    // These devices take packages only: a file that is none leaves nothing to send, and the
    // device would refuse the empty image after the upgrade had been reported as started.
    juce::String versionsMessage;
    // The versions have to be read first, because KloadFirmwarePackage builds the entry names from
    // them. For a kind other than 4 the reader is not run, so versionsMessage stays empty.
    if (kind != kPembraKind || ! image->KreadPackageVersions (bootID, file, versionsMessage))
        return krefuseFirmwareFile (file, versionsMessage, message);

    // A package that cannot be loaded whole is not sent half loaded.
    if (! image->KloadFirmwarePackage (bootID, kPembraKind, upgradeType, file))
    {
        ksetFirmwareImage (nullptr);
        return pembraLoadFailed ({}, message);
    }

    // Entries are picked by name, which says nothing about their content, so the boot ID inside
    // the unpacked CPU image is still compared.
    if (! image->KvalidateFirmwareType (bootID, 0, message))
    {
        ksetFirmwareImage (nullptr);
        return false;
    }

    return ksendFirmwareImage (KCalvoriaDeviceProxy::kFirmwareLoadCommand, message);
}

bool KPembraPhysicalDevice::KloadRecoveryFirmware (int kind, const juce::File& file, juce::String& message)
{
    auto* proxy = pembraProxyOf (*this);
    if (proxy == nullptr)
        return false;

    if (! kcheckOnline (message))
        return false;

    const auto bootID = KgetBootID();
    // The boot ID is read from the file before an image is created, and it must be equal: the
    // interchangeable pairs that KvalidateFirmwareType accepts do not apply to a recovery. A wrong
    // kind, an unknown boot ID and a mismatch share message 301.
    if ((kind != kPembraKind && kind != kHollinRecoveryKind) || bootID == 0
        || KUtility::KreadFirmwareFileBootID (file.getFullPathName()) != bootID)
    {
        message = pembraMessage (kPembraBootIDRow);
        return false;
    }

    // The four-part type is one half of the condition under which KloadRecoveryFile splits the
    // file into parts; the kind passed to it is the other.
    KPembraRecoveryFirmware::Ptr image (new KPembraRecoveryFirmware (KPembraRecoveryFirmware::kFourPartRecoveryType));
    ksetFirmwareImage (image.get());

    // The preparation works on the parts that the load has filled, so it runs only after a
    // successful load. The Pembra form joins parts 3 and 4 behind an 8-byte header and zips the
    // result: parts of 100 and 50 bytes make an image of 8 + 4 + 100 + 4 + 50 = 166 bytes with 158
    // in its length field.
    const bool prepared = image->KloadRecoveryFile (kind, file)
                       && (kind == kPembraKind ? image->KpreparePembraNetworkRecoveryBuffer()
                                               : image->KprepareHollinNetworkRecoveryBuffer());
    if (! prepared)
    {
        message = pembraMessage (kPembraLoadErrorRow);
        ksetFirmwareImage (nullptr);
        return false;
    }

    return ksendFirmwareImage (KCalvoriaDeviceProxy::kFirmwareLoadCommand, message);
}

bool KPembraPhysicalDevice::KloadDeviceUSBFirmware (int type, const juce::String& name, const juce::File& file, juce::String& message)
{
    if (pembraProxyOf (*this) == nullptr)
        return false;

    // The type is kept in the image, where it takes part in choosing the file layout, and is used
    // again below to decide whether the boot ID is compared.
    KPembraRecoveryFirmware::Ptr image (new KPembraRecoveryFirmware (type));
    ksetFirmwareImage (image.get());

    const auto bootID = KgetBootID();
    if (bootID == 0 || ! image->KloadRecoveryFile (kPembraKind, file))
    {
        message = pembraMessage (kPembraLoadErrorRow);
        ksetFirmwareImage (nullptr);
        return false;
    }

    const bool unchecked = std::find (std::begin (kUncheckedUSBTypes), std::end (kUncheckedUSBTypes), type) != std::end (kUncheckedUSBTypes);
    const auto high = (juce::uint8) (bootID >> 8);
    const auto low = (juce::uint8) (bootID & 0xff);
    // The found bytes are bytes 4 and 5 of the recovery file's header. Both must match exactly, so
    // 0x5021 is refused on a device with 0x5020.
    if (! unchecked && (image->KgetBootIDHigh() != high || image->KgetBootIDLow() != low))
    {
        // For a device with 0x5020 and a file with 0x30 and 0x22, the text of row 213 is followed
        // by "5020->3022".
        message = pembraMessage (kPembraTypeRow) + juce::String::toHexString ((int) bootID) + "->"
                + juce::String::formatted ("%2x%2x", (unsigned) image->KgetBootIDHigh(), (unsigned) image->KgetBootIDLow());
        ksetFirmwareImage (nullptr);
        return false;
    }

    image->KsetFirmwareName (name);
    return ksendFirmwareImage (KCalvoriaDeviceProxy::kUSBFirmwareLoadCommand, message);
}

//==============================================================================
int KPembraPhysicalDevice::KgetMaxIOCards() const
{
    const auto* definition = pembraDefinitionOf (*this);
    return definition != nullptr ? definition->KgetIOCardMax() : 0;
}

bool KPembraPhysicalDevice::KisDanteOptionAvailable() const
{
    const auto* definition = pembraDefinitionOf (*this);
    return definition != nullptr && definition->KisDanteOptionAvailable();
}

juce::int32 KPembraPhysicalDevice::KgetDanteCard() const
{
    const auto* record = pembraRecordOf (*this);
    return record != nullptr ? record->KgetCardDante() : 0;
}

juce::int32 KPembraPhysicalDevice::KgetSlotCard (int index) const
{
    const auto* record = pembraRecordOf (*this);
    // The whole chain of tests guards the call, so an index outside the slots never reaches
    // KgetCard.
    return record != nullptr && index >= 0 && index < KPembraDeviceID::kNumCardSlots ? record->KgetCard (index) : 0;
}

bool KPembraPhysicalDevice::KsetFirmwareUpgradeType()
{
    auto* proxy = pembraProxyOf (*this);
    // This goes through the service with the proxy's device record, not through a remote command
    // of the proxy. As no reply is awaited, true does not mean that the device has taken the
    // value.
    return proxy != nullptr
        && KPembraService::KgetInstance().KsendTCPStringCommandNoReply (proxy->KgetDeviceIDRecord(), KPembraMessage::kCommandSetStr,
                                                                        kFirmwareRunTarget, kFirmwareRunType);
}

//==============================================================================
int KPembraDSPPhysicalDevice::KgetViewObjectID() { return 410008; }

// Runs the common tests, lets the upgrade type decide how the file is read, and ends in one shared
// send. A case that breaks out of the switch goes on to the send, so a failing case must return.
bool KPembraDSPPhysicalDevice::KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message)
{
    if (kind != kPembraKind)
    {
        message = pembraMessage (kPembraNotSupportedRow);
        return false;
    }

    auto* proxy = dynamic_cast<KPembraDSPDeviceProxy*> (KgetProxy());
    const auto bootID = KgetBootID();
    const auto* record = pembraRecordOf (*this);
    // The record is required because the two version gates below read from it.
    if (proxy == nullptr || bootID == 0 || record == nullptr)
        return false;

    if (! kcheckOnline (message))
        return false;

    KPembraFirmware::Ptr image (new KPembraFirmware());
    ksetFirmwareImage (image.get());

    // Both gates are worked out up front but matter only to types 0 and 3. On a 0x5020 device,
    // version "4.1.0" passes this one, while a main version base of "5.9" fails the next, whose
    // minimum there is "6.0".
    const bool packageGate = KPembraFirmware::KmeetsPackageMinimumVersion (record->KgetVersion());
    const bool mainBoardGate = KPembraFirmware::KmeetsMinimumVersion (bootID, record->KgetMainVersionBase());

    // Leaves the message alone, so it suits failures whose reader has already filled it in.
    auto drop = [this]
    {
        ksetFirmwareImage (nullptr);
        return false;
    };

    switch (upgradeType)
    {
        case kPackageUpgrade:
        {
            juce::String versionsMessage;
            if (image->KreadPackageVersions (bootID, file, versionsMessage))
            {
                // Once the versions have been found the file counts as a package, and a failure
                // here is not tried again as a single image.
                if (! image->KloadFirmwarePackage (bootID, kPembraKind, kPackageUpgrade, file))
                {
                    ksetFirmwareImage (nullptr);
                    return pembraLoadFailed ({}, message);
                }
            }
            else
            {
                // No package: the file is taken as a single image, and what that finds is the
                // reason the user needs (a device without packages always gets here).
                juce::String loadMessage;
                if (! image->KloadFirmwareFile (kPembraKind, file, loadMessage))
                    return krefuseFirmwareFile (file, loadMessage, message);
            }

            // Both routes meet here: the boot ID compared is that of the package's CPU image or of
            // the single image.
            if (! image->KvalidateFirmwareType (bootID, 0, message))
                return drop();
            break;
        }

        case kSingleImageUpgrade:
        {
            juce::String loadMessage;
            if (! image->KloadFirmwareFile (kPembraKind, file, loadMessage))
                return krefuseFirmwareFile (file, loadMessage, message);

            if (! image->KvalidateFirmwareType (bootID, 0, message))
                return drop();
            break;
        }

        case kMainBoardUpgrade:
        case kComponentUpgrade:
        {
            // Both gates must pass. If only the main board is too old the message is rows 441 and
            // 443; if both fail it is 441, 442 and 443.
            if (! packageGate || ! mainBoardGate)
            {
                message = pembraMessage (kPembraComponentRefusedRow);
                if (! packageGate)
                    message += pembraMessage (kPembraFirmwareTooOldRow);
                if (! mainBoardGate)
                    message += pembraMessage (kPembraMainBoardTooOldRow);
                return false;
            }

            // KloadIOCardFile gives no message, so the refusal is passed an empty reason. The file
            // is read unchanged and not unpacked, which leaves no boot ID to compare in this case.
            if (file.getFullPathName().isEmpty() || file.isDirectory() || ! file.existsAsFile()
                || ! image->KloadIOCardFile (upgradeType, file))
                return krefuseFirmwareFile (file, {}, message);
            break;
        }

        case kRawUpgrade:
            // The first argument is the kind, which this reader does not use. It writes its reason
            // straight into message, so dropping the image is all that is left to do.
            if (! image->KloadRawFirmwareFile (kRawUpgrade, file, kRawUpgrade, message))
                return drop();
            break;

        default:
            break;
    }

    return ksendFirmwareImage (KCalvoriaDeviceProxy::kFirmwareLoadCommand, message);
}

bool KPembraDSPPhysicalDevice::KloadProjectToDevice (KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset, KDSPKelvanSchematic* schematic,
                                                     KDSPKelvan3rdPartyControlConfig* thirdParty, bool hasTapviewDevices,
                                                     const juce::String& deviceName, const juce::String& projectFilePath, bool force)
{
    // All four images are required, so a missing one stops the load before anything is queued.
    auto* proxy = dynamic_cast<KPembraDSPDeviceProxy*> (KgetProxy());
    if (proxy == nullptr || netlist == nullptr || preset == nullptr || schematic == nullptr || thirdParty == nullptr)
        return false;

    // The schematic image comes before the preset here, as the proxy reads them.
    const juce::Array<juce::var> values { juce::var (netlist), juce::var (schematic), juce::var (preset), juce::var (thirdParty),
                                          juce::var (hasTapviewDevices), juce::var (deviceName), juce::var (projectFilePath) };
    // Both commands take the same seven values, which carry no names, so their order is what tells
    // them apart.
    const int command = force ? KPembraDSPDeviceProxy::kForceLoadImagesCommand : KPembraDSPDeviceProxy::kLoadImagesCommand;
    if (! proxy->KprocessRemoteCommand (KBaseProxy::kQueuedMode, command, values))
        return false;

    // Reached only after the proxy has accepted the command, so a refused load leaves the device's
    // state as it was.
    KsetStateOffline();
    return true;
}

//==============================================================================
int KPembraJovIOPhysicalDevice::KgetViewObjectID() { return 410012; }

// Replaces the processor's choice by upgrade type: single images and component files are not taken
// here, and the type is only passed on to the package loader.
bool KPembraJovIOPhysicalDevice::KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message)
{
    return kloadFirmwarePackage (dynamic_cast<KPembraJovIODeviceProxy*> (KgetProxy()) != nullptr, kind, upgradeType, file, message);
}

bool KPembraJovIOPhysicalDevice::KrequestUSBInfo()
{
    // The cast is tested first, so the command runs only on a proxy of the right class, and the
    // command's own answer is returned.
    return dynamic_cast<KPembraJovIODeviceProxy*> (KgetProxy()) != nullptr
        && krunRemoteCommand (KPembraJovIODeviceProxy::kReadUSBCommand);
}

bool KPembraJovIOPhysicalDevice::KrequestAmpInfo()
{
    return dynamic_cast<KPembraJovIODeviceProxy*> (KgetProxy()) != nullptr
        && krunRemoteCommand (KPembraJovIODeviceProxy::kReadAmpCommand);
}

//==============================================================================
int KGallentaDSPPhysicalDevice::KgetViewObjectID() { return 410013; }

int KBrastelPhysicalDevice::KgetViewObjectID() { return 410011; }
// The same number as KTapviewPhysicalDevice gives, so it cannot be used to tell the two classes
// apart.
int KPembraControlPhysicalDevice::KgetViewObjectID() { return 410009; }
int KTapviewPhysicalDevice::KgetViewObjectID() { return 410009; }

bool KJovFennaPhysicalDevice::KloadDeviceFirmware (int kind, int upgradeType, const juce::File& file, juce::String& message)
{
    // The same package path as the wall-panel I/O unit, with a different proxy class as the
    // condition.
    return kloadFirmwarePackage (dynamic_cast<KJovFennaDeviceProxy*> (KgetProxy()) != nullptr, kind, upgradeType, file, message);
}

bool KTapviewPhysicalDevice::KloadDeviceFirmware (int kind, int, const juce::File& file, juce::String& message)
{
    auto* proxy = dynamic_cast<KTapviewDeviceProxy*> (KgetProxy());
    if (proxy == nullptr)
        return false;

    if (! kcheckOnline (message))
        return false;

    KKelvanFirmware::Ptr image (new KKelvanFirmware());
    ksetFirmwareImage (image.get());

    // Tested after the online check, so an offline device reports that first even for a wrong
    // kind; KPembraDSPPhysicalDevice tests the kind before anything else.
    if (kind != kTapviewPackageKind)
        return krefuseFirmware (kPembraNotSupportedRow, message);

    juce::String loadMessage;
    // The image is a plain KKelvanFirmware, so this reader's own checks apply and no boot ID
    // comparison follows.
    if (! image->KloadFirmwareFile (kTapviewPackageKind, file, loadMessage))
        return krefuseFirmwareFile (file, loadMessage, message);

    return ksendFirmwareImage (KCalvoriaDeviceProxy::kFirmwareLoadCommand, message);
}
