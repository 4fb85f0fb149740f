/*
 * Walks the user through firmware work on a tile's device: ask for consent, pick a file, pass it
 * to the device object, show its error text if it refuses. Update, Pembra update and recovery each
 * finish within one call. USB recovery is split: kstartUSBFirmwareRecovery stores the file path,
 * log name and offered ports in members and launches the port dialog, and
 * KmodalDialogResultCallback later carries on from those members. A flow whose device is not of
 * the needed type ends silently.
 */
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "net/KSerialPortInputStream.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KConsoleDeviceUSBUpgradeDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <utility>

// Handed out by reference, so a lister assigned by other code takes effect at the next
// listSerialPorts call.
KNVDeviceGUIComponent::KSerialPortLister& kgetTileSerialPortLister();

namespace
{
    constexpr int kMessageEraseWarning = 207;
    constexpr int kMessageActivateOnPanel = 209;
    constexpr int kMessageChooseFirmware = 215;
    constexpr int kMessageUSBRecoveryWarning = 244;
    constexpr int kMessageChooseSerialPort = 245;
    constexpr int kMessageRecoveryWarning = 328;
    constexpr int kMessageBootToRecovery = 493;
    constexpr int kTextSerialPortSelection = 679;
    constexpr int kTextUSBRecoveryTitle = 681;

    // Kinds and firmware types are separate number series that are both plain ints, so the
    // compiler will not notice a swap. Kind 2 is the Pembra main firmware, while type 2 is just
    // one of the types that take a *.zip.
    constexpr int kKindMain = 1;
    constexpr int kKindPembraMain = 2;
    constexpr int kFirmwareTypeActivateOnPanel = 3;
    constexpr int kFirmwareTypePembra = 4;

    // Keys are what the port dialog shows, values are what is opened. With no lister set, the list
    // comes from KSerialPortInputStream.
    juce::StringPairArray listSerialPorts()
    {
        auto& lister = kgetTileSerialPortLister();
        return lister ? lister() : KSerialPortInputStream::KlistSerialPorts();
    }
}

// What value means depends on the flow: a firmware type for the Calvoria and control device
// updates, a firmware kind for the Pembra update and recovery, and nothing for USB recovery. So 3
// gives *.zip under calvoriaUpdate but *.zfw under pembraUpdate. An empty string means that the
// flow has no file for that value.
juce::String KNVDeviceGUIComponent::KgetFirmwareFileFilter (KFirmwareFlow flow, int value)
{
    switch (flow)
    {
        case KFirmwareFlow::calvoriaUpdate:
            return value == 1 ? "*.img" : (value == 2 || value == 3) ? "*.zip" : juce::String();
        case KFirmwareFlow::controlDeviceUpdate:
            return value == 1 ? "*.img" : (value >= 2 && value <= 4) ? "*.zip" : juce::String();
        case KFirmwareFlow::pembraUpdate:
            return value == 3 ? "*.zfw" : (value == 2 || value == 7) ? "*.zip" : juce::String();
        case KFirmwareFlow::recovery:
            return (value == 4 || value == 5) ? "*.zfw" : juce::String();
        case KFirmwareFlow::usbRecovery:
            return "*.img";
    }
    // Each case returns, so this is reached only by a flow value without a case above.
    return {};
}

KCalvoriaPhysicalDevice* KNVDeviceGUIComponent::kgetFirmwareDevice() const
{
    // A null device and a device of another class both give null, so callers need a single test.
    return dynamic_cast<KCalvoriaPhysicalDevice*> (device);
}

// Returns 0 without a family device, the same value krunFirmwareUpdate treats as "no firmware
// type".
int KNVDeviceGUIComponent::kgetFirmwareType() const
{
    auto* processor = kgetFirmwareDevice();
    return processor != nullptr ? processor->KgetFirmwareType() : 0;
}

// Gives a default File when the user cancels, when the hold reports the tile gone or when the file
// does not exist, so callers compare once and stop. Only the missing file is logged, with its name
// appended to missingLogText.
juce::File KNVDeviceGUIComponent::kchooseFirmwareFile (const juce::String& filter, const juce::String& missingLogText, const KFlowHold& hold)
{
    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedMessageText (kMessageChooseFirmware), filter);
    if (file == juce::File() || hold.Kgone())
        return {};

    // existsAsFile is also false for a folder, so a folder ends here too.
    if (! file.existsAsFile())
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, missingLogText + file.getFileName());
        return {};
    }
    return file;
}

// Types 1 to 3 pass for either kind of tile, type 4 only with controlDevice set, and anything
// above 4 is logged and dropped. For example, type 4 gets "*.zip" on a control device and "Invalid
// firmware type" on a processor tile.
void KNVDeviceGUIComponent::krunFirmwareUpdate (const juce::String& logName, bool controlDevice)
{
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
        return;
    const KFlowHold hold (*this, logName + "->krunFirmwareUpdate");
    if (! hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageEraseWarning))))
        return;

    // Read after the question is answered, so the checks below judge what the device reports now;
    // it is 0 if the tile has lost its device meanwhile.
    const int type = kgetFirmwareType();
    if (type == 0)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, logName + "->KmodalDialogResultCallback FW Type NONE. Skip operation");
        return;
    }
    if (type == kFirmwareTypePembra && ! controlDevice)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, logName + "->KmodalDialogResultCallback Invalid firmware type. Skip operation");
        return;
    }
    if (type > kFirmwareTypePembra)
    {
        KUtility::KwriteLogText (K_LOG_DEBUG, logName + "->KmodalDialogResultCallback Unknow fw type : " + juce::String (type));
        return;
    }

    const auto filter = KgetFirmwareFileFilter (controlDevice ? KFirmwareFlow::controlDeviceUpdate : KFirmwareFlow::calvoriaUpdate, type);
    const auto file = kchooseFirmwareFile (filter, logName + "->KmodalDialogResultCallback Cannot locate firmware file: ", hold);
    if (file == juce::File())
        return;

    // The device takes the model's firmware type as the image kind it reads, and the flow's
    // firmware kind as the upgrade it asks for.
    juce::String error;
    // Failure comes back as false with the text in error. On success only type 3 brings a message,
    // as its new firmware still has to be activated on the panel; other types finish silently.
    if (! processor->KloadDeviceFirmware (type, kKindMain, file, error))
        KUtility::KshowWarningOkCancelBox (error);
    else if (type == kFirmwareTypeActivateOnPanel)
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kMessageActivateOnPanel));
}

// Here the kind, not the type, picks the file: 3 looks for *.zfw, 2 and 7 for *.zip. Only kind 2
// asks the erase question first; kind 7, for instance, goes straight to the file browser.
void KNVDeviceGUIComponent::krunPembraFirmwareUpdate (int kind, const juce::String& logName)
{
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
        return;
    const KFlowHold hold (*this, logName + "->krunPembraFirmwareUpdate");
    if (kind == kKindPembraMain && ! hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageEraseWarning))))
        return;

    const auto filter = KgetFirmwareFileFilter (KFirmwareFlow::pembraUpdate, kind);
    // An empty filter marks a kind this flow does not support; stopping here keeps the browser
    // from opening without a pattern.
    if (filter.isEmpty())
        return;
    const auto file = kchooseFirmwareFile (filter, logName + "->KmodalDialogResultCallback Cannot locate firmware file: ", hold);
    if (file == juce::File())
        return;

    // The type only accompanies the kind: it goes to the device as the first argument and decides
    // whether the panel message follows.
    const int type = kgetFirmwareType();
    juce::String error;
    if (! processor->KloadDeviceFirmware (type, kind, file, error))
        KUtility::KshowWarningOkCancelBox (error);
    else if (type == kFirmwareTypeActivateOnPanel)
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (kMessageActivateOnPanel));
}

// Recovery does not consult the firmware type: the kind alone picks the filter (4 and 5 both give
// *.zfw) and is all the device gets besides the file. The caller supplies the whole log text for a
// missing file, not just a log name.
void KNVDeviceGUIComponent::krunFirmwareRecovery (int kind, const juce::String& missingLogText)
{
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
        return;
    const KFlowHold hold (*this, "KNVDeviceGUIComponent->krunFirmwareRecovery");
    if (! hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageRecoveryWarning))))
        return;

    const auto file = kchooseFirmwareFile (KgetFirmwareFileFilter (KFirmwareFlow::recovery, kind), missingLogText, hold);
    if (file == juce::File())
        return;

    juce::String error;
    if (! processor->KloadRecoveryFirmware (kind, file, error))
        KUtility::KshowWarningOkCancelBox (error);
}

// First half of USB recovery. It returns once the port dialog is launched; the choice arrives in
// KmodalDialogResultCallback. The hold ends with this function, which is why the callback looks
// the device up again.
void KNVDeviceGUIComponent::kstartUSBFirmwareRecovery (const juce::String& logName)
{
    if (kgetFirmwareDevice() == nullptr)
        return;
    const KFlowHold hold (*this, logName + "->kstartUSBFirmwareRecovery");
    // The second box appears only after the first is accepted. Its text serves again as the title
    // of the file browser.
    if (! hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageUSBRecoveryWarning)))
        || ! hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageChooseFirmware))))
        return;

    // Whether the file exists is not tested here but in the callback, just before the load. The 0
    // is a filler, since the usbRecovery filter ignores the value.
    const auto file = KUtility::KbrowseForFileToOpen (KUtility::KgetLocalizedMessageText (kMessageChooseFirmware),
                                                      KgetFirmwareFileFilter (KFirmwareFlow::usbRecovery, 0));
    if (file == juce::File() || hold.Kgone())
        return;
    // Stored only once a file is chosen, so a cancelled run leaves the earlier values in place.
    usbFirmwarePath = file.getFullPathName();
    usbRecoveryLogName = logName;

    // The ports as offered: the one chosen is taken by its path from this list, since the
    // system's list may change while the user chooses.
    usbOfferedPorts = listSerialPorts();
    auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
    // The dialog gets the keys alone. Keys and values of a StringPairArray share their positions,
    // so the selected index also finds the port's value.
    dialog->KactivateDialog (KUtility::KgetLocalizedMessageText (kMessageChooseSerialPort), usbOfferedPorts.getAllKeys());
    // Registered before the launch, so that the tile is already a receiver when the result comes
    // in.
    KUtility::KregisterModalDialog (this);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextSerialPortSelection), false, true,
                                  kSerialPortSelectionCode);
}

// Second half of USB recovery, entered once per dialog: a port choice with result 0 starts the
// load and opens the progress window, and that window's result -1 asks for a proxy update. Any
// other result just ends the wait.
void KNVDeviceGUIComponent::KmodalDialogResultCallback (int callbackID, int result)
{
    // Results of other dialogs reach every receiver; only the tile's own codes end its wait.
    if (callbackID != kSerialPortSelectionCode && callbackID != kUSBUpgradeDialogCode)
        return;
    // Done before the device is looked up, so a tile without a device does not stay registered.
    KUtility::KunregisterModalDialog (this);
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
        return;

    if (callbackID == kSerialPortSelectionCode && result == 0)
    {
        // The index counts in the list the user saw: a port plugged in or pulled out while
        // the dialog was open must not turn the choice into another port.
        const auto ports = std::exchange (usbOfferedPorts, {});
        const int index = KAsyncUserSelectionDialog::KgetInstance()->KgetSelectedIndex();
        // With three ports offered, 0 to 2 are valid; -1 or 3 ends the flow. The stored list has
        // already been emptied, so each list serves one choice.
        if (index < 0 || index >= ports.size())
            return;
        const auto port = ports.getAllValues()[index];

        const juce::File file (usbFirmwarePath);
        // Tested at this point because the file may have been moved or deleted while the port
        // dialog was open.
        if (usbFirmwarePath.isEmpty() || ! file.existsAsFile())
        {
            KUtility::KwriteLogText (K_LOG_DEBUG, usbRecoveryLogName + "->KmodalDialogResultCallback Cannot locate firmware file: "
                                                      + file.getFileName());
            return;
        }

        juce::String error;
        // If the load is refused, the error is shown and no progress window opens, so the tile
        // stays unregistered.
        if (! processor->KloadDeviceUSBFirmware (0, port, file, error))
        {
            KUtility::KshowWarningOkCancelBox (error);
            return;
        }

        // The load has started; the progress window follows the device, which it forgets
        // itself should the device go.

        auto* usbDialog = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
        usbDialog->KactivateDialog (processor, KConsoleDeviceUSBUpgradeDialog::kUSBFirmwareRecovery);
        // The tile was unregistered on entry, so it must register again to get the progress
        // window's result.
        KUtility::KregisterModalDialog (this);
        KUtility::KlaunchAsyncDialog (usbDialog, KUtility::KgetLocalizedText (kTextUSBRecoveryTitle), false, false,
                                      kUSBUpgradeDialogCode);
    }
    else if (callbackID == kUSBUpgradeDialogCode && result == -1)
    {
        processor->KrequestProxyUpdate();
    }
}

void KNVDeviceGUIComponent::kbootToRecovery()
{
    // Needs the Pembra class itself, as KsetFirmwareUpgradeType is called through it; no file is
    // chosen in this flow.
    auto* pembra = dynamic_cast<KPembraPhysicalDevice*> (device);
    if (pembra == nullptr)
        return;
    const KFlowHold hold (*this, "KNVDeviceGUIComponent->kbootToRecovery");
    if (hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageBootToRecovery))))
        pembra->KsetFirmwareUpgradeType();
}
