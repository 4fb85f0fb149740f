/*
 * Takes the user from picking a firmware image to loading it into a device through a serial port,
 * in recovery or diagnostic mode. A start method asks for the image or images, notes the path and
 * boot mode, reads the possible model names out of an image and opens the model selection. The
 * model's answer opens the port selection, and the port's answer builds a proxy and a physical
 * device and starts the load. Each step returns before the next answer arrives, so the usb members
 * carry the choices from one step to the next and the steps must run in this order.
 */
#include "app/KQoConsole.h"
#include "app/KQoConsoleParts.h"
#include "foundation/KRegularFile.h"

// USB firmware recovery and diagnostic.

using namespace KQoConsoleParts;

//==============================================================================
// USB firmware recovery and diagnostic

namespace
{
    constexpr int kUSBUpgradeDialogID = 2;
    constexpr int kRecoveryMode = 0;
    constexpr int kDiagnosticMode = 1;
    constexpr const char* kFirmwarePattern = "*.img";

    // Dialog message rows; the diagnostic run asks with the recovery's erase warning too.
    constexpr int kMessageChooseFirmware = 215;
    constexpr int kMessageNormalFirmware = 221;
    constexpr int kMessageEraseWarning = 244;
    constexpr int kMessageChoosePort = 245;
    constexpr int kMessageChooseModel = 258;
    constexpr int kMessageDiagnosticFirmware = 355;
    // Interface text rows of the dialog titles.
    constexpr int kTextPortSelection = 679;
    constexpr int kTextUSBRecovery = 681;
    constexpr int kTextModelSelection = 682;

    const juce::String& usbMessage (int row)
    {
        return KUtility::KgetLocalizedMessageText (row);
    }

    /** Model names without a definition of their own are defined under these suffixes. */
    const char* const kModelNameSuffixes[] = { "", "-N", "-ND" };

    // The static is made on first use and shared by every console, so a lister set once serves
    // them all.
    KQoConsole::KSerialPortLister& serialPortLister()
    {
        static KQoConsole::KSerialPortLister lister;
        return lister;
    }

    juce::StringPairArray listSerialPorts()
    {
        // A lister that was never set tests false, and the system's own ports are listed instead.
        if (auto& lister = serialPortLister())
            return lister();
        return KSerialPortInputStream::KlistSerialPorts();
    }

    /** The file the user chose, when it exists, opens and holds something; else none. */
    bool isReadableFile (const juce::File& file)
    {
        if (file == juce::File() || ! file.existsAsFile() || file.getSize() <= 0)
            return false;
        // A pipe or a device is no file to load, and is not waited on.
        return KRegularFileInputStream (file).KopenedOk();
    }
}

void KQoConsole::ksetSerialPortLister (KSerialPortLister lister)
{
    // Setting an empty lister brings back the system's port list.
    serialPortLister() = std::move (lister);
}

// Fills usbModelCode and usbModelList from the image. Both are written only after the last check,
// so a refused image leaves the former values as they were.
bool KQoConsole::kreadFirmwareModels (const juce::File& image)
{
    // An image is at most a few megabytes: a larger file is refused before it is read whole.
    const auto size = image.getSize();
    if (size <= 0 || size > (juce::int64) KUtility::kMaxFirmwareImageSize)
        return false;

    juce::MemoryBlock data;
    KFileRefusal refusal = KFileRefusal::none;
    // The limit is given again because the file may have grown since its size was taken.
    if (! KUtility::KreadRegularFile (image, data, (juce::int64) KUtility::kMaxFirmwareImageSize, refusal) || data.getSize() == 0)
        return false;

    juce::uint32 recordCount = 0, recordLength = 0, firstCode = 0, secondCode = 0;
    if (! KUtility::KobtainFirmwareVersionFromBuffer (static_cast<const juce::uint8*> (data.getData()), (juce::uint32) data.getSize(),
                                                      recordCount, recordLength, firstCode, secondCode))
        return false;

    // The low bytes of the two codes form one 16-bit model code: 0x12 and 0x34 give 0x1234. The
    // lookup takes it signed, so 0x8001 is looked up as -32767, while usbModelCode keeps the
    // unsigned form.
    const auto code = (juce::uint16) (((firstCode & 0xff) << 8) | (secondCode & 0xff));
    const auto* entry = KDefinitionLibraryManager::KgetInstance().KgetDeviceModelEntry ((juce::int16) code);
    if (entry == nullptr)
        return false;

    auto models = entry->KgetTypeNameList();
    // Blank names go before the list is stored, because the dialog shows this same list and the
    // chosen index is later applied to it.
    models.removeEmptyStrings();
    if (models.isEmpty())
        return false;

    usbModelCode = code;
    usbModelList = models;
    return true;
}

void KQoConsole::kaskForUSBModel()
{
    auto* selection = KAsyncUserSelectionDialog::KgetInstance();
    selection->KactivateDialog (usbMessage (kMessageChooseModel), usbModelList);
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (selection, KUtility::KgetLocalizedText (kTextModelSelection), true, false, kModelSelectionID);
}

// True means only that the model selection was opened; nothing has been loaded yet. Refusing the
// first box skips the second.
bool KQoConsole::kstartUSBFirmwareRecovery()
{
    if (! KUtility::KshowOkCancelBox (usbMessage (kMessageEraseWarning)) || ! KUtility::KshowOkCancelBox (usbMessage (kMessageChooseFirmware)))
        return false;

    const auto file = KUtility::KbrowseForFileToOpen (usbMessage (kMessageChooseFirmware), kFirmwarePattern);
    if (! isReadableFile (file))
        return false;

    usbFirmwarePath = file.getFullPathName();
    usbBootMode = kRecoveryMode;
    if (! kreadFirmwareModels (file))
        return false;

    kaskForUSBModel();
    return true;
}

// Works with two images: the normal one supplies the model code and names, the diagnostic one is
// the file that gets loaded.
bool KQoConsole::kstartUSBFirmwareDiagnostic()
{
    if (! KUtility::KshowOkCancelBox (usbMessage (kMessageEraseWarning)) || ! KUtility::KshowOkCancelBox (usbMessage (kMessageNormalFirmware)))
        return false;

    // The normal image only names the models; it is not loaded.
    const auto normal = KUtility::KbrowseForFileToOpen (usbMessage (kMessageChooseFirmware), kFirmwarePattern);
    if (! isReadableFile (normal) || ! kreadFirmwareModels (normal))
        return false;

    if (! KUtility::KshowOkCancelBox (usbMessage (kMessageDiagnosticFirmware)))
        return false;

    const auto diagnostic = KUtility::KbrowseForFileToOpen (usbMessage (kMessageChooseFirmware), kFirmwarePattern);
    if (diagnostic == juce::File() || ! diagnostic.existsAsFile())
        return false;

    // From here the path belongs to the diagnostic image, while usbModelCode and usbModelList
    // still come from the normal one.
    usbFirmwarePath = diagnostic.getFullPathName();
    usbBootMode = kDiagnosticMode;
    kaskForUSBModel();
    return true;
}

void KQoConsole::kusbModelSelected (int result)
{
    const int index = KAsyncUserSelectionDialog::KgetInstance()->KgetSelectedIndex();
    // Zero is the accepting result. The range check also turns away -1 and an empty list: with
    // three models only 0 to 2 pass.
    if (result != 0 || ! juce::isPositiveAndBelow (index, usbModelList.size()))
        return;

    usbModelName = usbModelList[index];
    // The list is kept as it is offered: its keys are shown to the user, its values are the paths
    // to open.
    usbOfferedPorts = listSerialPorts();
    auto* selection = KAsyncUserSelectionDialog::KgetInstance();
    selection->KactivateDialog (usbMessage (kMessageChoosePort), usbOfferedPorts.getAllKeys());
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (selection, KUtility::KgetLocalizedText (kTextPortSelection), true, false, kPortSelectionID);
}

void KQoConsole::kusbPortSelected (int result)
{
    // The index counts in the list the user saw: a port plugged in or pulled out while the
    // selection was open must not turn the choice into another port.
    const auto ports = std::exchange (usbOfferedPorts, {});
    const int index = KAsyncUserSelectionDialog::KgetInstance()->KgetSelectedIndex();
    if (result != 0 || ! juce::isPositiveAndBelow (index, ports.size()))
        return;
    // Keys and values run in parallel, so choosing the second key, index 1, yields the second
    // path.
    const auto portPath = ports.getAllValues()[index];

    // A path that is not absolute becomes an empty file, which then fails the existence check. The
    // file is checked again here because it may have vanished while the dialogs were open.
    const juce::File firmware (juce::File::isAbsolutePath (usbFirmwarePath) ? juce::File (usbFirmwarePath) : juce::File());
    if (usbFirmwarePath.isEmpty() || ! firmware.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, "Console->KmodalDialogResultCallback Cannot locate firmware file: " + usbFirmwarePath);
        return;
    }

    // The earlier pair is released before usbProxy is assigned below, since that assignment
    // destroys the old proxy, whose raw pointer was handed to the old device.
    consoleReleaseUSBProxy (usbDevice, usbProxy);

    auto& libraries = KDefinitionLibraryManager::KgetInstance();
    const KPembraDeviceDefinition* definition = nullptr;
    // For a model X this tries X, X-N and X-ND in turn and stops at the first that resolves. A
    // name that is found but does not resolve lets the search go on.
    for (const auto* suffix : kModelNameSuffixes)
    {
        const auto name = usbModelName + suffix;
        if (libraries.KgetDefinitionByName (name) == nullptr)
            continue;
        definition = libraries.KresolveReportedModel (name);
        if (definition != nullptr)
            break;
    }
    if (definition == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, "Console->KmodalDialogResultCallback Cannot obtain device definition for model : " + usbModelName);
        return;
    }

    // The device is not on the network: its identity is only what the image named.
    auto identity = std::make_unique<KCalvoriaDeviceID>();
    identity->KsetBootID (usbModelCode);
    usbProxy = std::make_unique<KCalvoriaDeviceProxy> (std::move (identity));
    usbProxy->KobjectInitialize();
    usbProxy->KsetDeviceDefinitionCache (definition);
    // The device gets a bare pointer to the proxy, so the proxy must be made first and outlive it.
    usbDevice = std::make_unique<KCalvoriaPhysicalDevice> (usbProxy.get());

    juce::String errorText;
    if (! usbDevice->KloadDeviceUSBFirmware (usbBootMode, portPath, firmware, errorText))
    {
        KUtility::KshowWarningOkCancelBox (errorText);
        return;
    }

    auto* upgrade = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
    // The dialog is handed a bare pointer too, which is why the device is held in a member and not
    // in a local that would end with this method.
    upgrade->KactivateDialog (usbDevice.get(), usbBootMode);
    KUtility::KlaunchAsyncDialog (upgrade, KUtility::KgetLocalizedText (kTextUSBRecovery), true, false, kUSBUpgradeDialogID);
}
