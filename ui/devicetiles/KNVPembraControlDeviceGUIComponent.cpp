/*
 * Builds and runs the popup menu of control device tiles. KfillPopupMenu offers items according to
 * the device definition, the proxy and the status word, and KperformPopupAction runs the chosen
 * one after KhandlesPopupAction has accepted its ID. An item therefore needs its ID in all three
 * places. Work that is not specific to these tiles, such as firmware updates and removal, is left
 * to the base class.
 */
#include "ui/devicetiles/KNVPembraControlDeviceGUIComponent.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/devicetiles/KDeviceTileRows.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/widgets/KAsyncDialog.h"

using namespace KDeviceTileRows;

bool KNVPembraControlDeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    // Every action needs a discovered device of the family; the tile base's removal does not.
    if (kgetFirmwareDevice() == nullptr)
        return KNVDeviceGUIComponent::KhandlesPopupAction (actionID);

    // kPopupBootToRecovery is not listed, so the base class decides whether that item is run, and
    // with it whether the menu offers it.
    switch (actionID)
    {
        case kPopupDeviceSetup:
        case kPopupFirmwareUpdate:
        case kPopupFlash:
        case kPopupStopFlash:
        case kPopupClearData:
        case kPopupReboot:
        case kPopupReconnectWan:
        case kPopupSyncPresetFiles:
        case kPopupClearPresetFiles:
            return true;
        default:
            return KNVDeviceGUIComponent::KhandlesPopupAction (actionID);
    }
}

bool KNVPembraControlDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    kaddControlItems (menu);
    return true;
}

void KNVPembraControlDeviceGUIComponent::kaddControlItems (juce::PopupMenu& menu)
{
    const bool online = kisProxyOnline();
    auto* family = kgetFamilyProxy();
    // Without a family proxy the status is 0, which reads as "not flashing".
    const auto status = family != nullptr ? family->KgetDeviceStatus() : 0u;
    const auto* definition = kgetDefinition();

    // Login and logout have nothing to do on a control device: the items are not offered.
    kaddItem (menu, kPopupDeviceSetup, KUtility::KgetLocalizedText (kTextDeviceSetup), true);
    menu.addSeparator();

    if (definition != nullptr)
    {
        if (definition->KisFlash())
        {
            // Online, exactly one of the two items is enabled: with the flashing bit set it is
            // stop, otherwise start. Offline, both are greyed.
            const bool flashing = (status & kStatusFlashing) != 0;
            kaddItem (menu, kPopupFlash, KUtility::KgetLocalizedText (kTextFlash), online && ! flashing);
            kaddItem (menu, kPopupStopFlash, KUtility::KgetLocalizedText (kTextStopFlash), online && flashing);
            menu.addSeparator();
        }
        if (definition->KisClearData())
            kaddItem (menu, kPopupClearData, KUtility::KgetLocalizedText (kTextClearData), online);
        if (definition->KisFirmwareUpgrade())
            kaddItem (menu, kPopupFirmwareUpdate, KUtility::KgetLocalizedText (kTextFirmwareUpdate), online);

        auto* processor = kgetFirmwareDevice();
        // All of these must hold: a family device that reports recovery as available, the advanced
        // management setting, and a class that runs the action.
        if (processor != nullptr && processor->KisHollinRecoveryAvailable() && KUtility::KgetSystemSettings().advanceManagement
            && KhandlesPopupAction (kPopupBootToRecovery))
        {
            menu.addSeparator();
            kaddItem (menu, kPopupBootToRecovery, KUtility::KgetLocalizedText (kTextBootToRecovery), online);
        }
        // Closes the group only if one of its two definition items was added, so that no separator
        // follows an empty group.
        if (definition->KisClearData() || definition->KisFirmwareUpgrade())
            menu.addSeparator();
    }

    auto* proxy = device != nullptr ? device->KgetProxy() : nullptr;
    if (proxy != nullptr && proxy->KisRemoteDevice())
    {
        // Enabled the other way round from the other items: reconnecting makes sense only while
        // the device is offline.
        kaddItem (menu, kPopupReconnectWan, KUtility::KgetLocalizedText (kTextReconnectWan), ! online);
        menu.addSeparator();
    }

    if (definition != nullptr && definition->KisRemoteReset())
    {
        kaddItem (menu, kPopupReboot, KUtility::KgetLocalizedText (kTextReboot), online);
        menu.addSeparator();
    }

    if (definition != nullptr && definition->KisPresetFile())
    {
        kaddItem (menu, kPopupSyncPresetFiles, KUtility::KgetLocalizedText (kTextSyncPresetFiles), online);
        kaddItem (menu, kPopupClearPresetFiles, KUtility::KgetLocalizedText (kTextClearPresetFiles), online);
        menu.addSeparator();
    }

    // Called last, so the base class's own item ends up at the bottom of the menu.
    KNVDeviceGUIComponent::KfillPopupMenu (menu);
}

void KNVPembraControlDeviceGUIComponent::KperformPopupAction (int actionID)
{
    auto* processor = kgetFirmwareDevice();
    // Removal and IDs this tile does not handle go to the base class before the switch, so the
    // cases below see only accepted actions.
    if (actionID == kPopupRemoveDevice || ! KhandlesPopupAction (actionID))
    {
        KNVDeviceGUIComponent::KperformPopupAction (actionID);
        return;
    }

    switch (actionID)
    {
        case kPopupDeviceSetup:
        {
            // A control device has no Dante interface of its own to set up: always the plain
            // setup, whatever its model says of Dante (made once and reused).
            auto* dialog = KDeviceSetupDialog::KgetInstance();
            dialog->KactivateDialog (processor);
            KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KDeviceSetupDialog::kTitleRow), true, true, 0);
            break;
        }
        case kPopupFirmwareUpdate:
            // The true marks a control device, which lets firmware type 4 through and selects the
            // control device file filter.
            krunFirmwareUpdate (kgetLogName(), true);
            break;
        case kPopupFlash:
        case kPopupStopFlash:
            // One request serves both items: true starts the flashing, false stops it.
            processor->KrequestFrontPanelFlashing (actionID == kPopupFlash);
            break;
        case kPopupClearData:
            // The command is sent only if the user confirms; otherwise nothing reaches the device.
            if (kconfirmForDevice (kMessageClearData, kgetLogName() + "->kclearData"))
                processor->KrequestSimpleCPUCommand();
            break;
        case kPopupReboot:
            kaskAndReboot (kgetLogName());
            break;
        case kPopupReconnectWan:
            processor->KrequestRemoteDeviceQuery();
            break;
        case kPopupSyncPresetFiles:
        case kPopupClearPresetFiles:
            krunPresetFileCommand (actionID);
            break;
        default:
            KNVDeviceGUIComponent::KperformPopupAction (actionID);
            break;
    }
}

// One path for both items. The flag picks the question and the command together, so the two cannot
// drift apart: clearing sends 46, syncing 45.
void KNVPembraControlDeviceGUIComponent::krunPresetFileCommand (int actionID)
{
    // Clearing destroys what the panel holds, so it asks its own question, not the sync one.
    const bool clear = actionID == kPopupClearPresetFiles;
    const KFlowHold hold (*this, kgetLogName() + "->krunPresetFileCommand");
    if (! hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (clear ? kMessageClearPresetFiles : kMessageSyncPresetFiles))))
        return;

    // The proxy is looked up after the question, so the command goes to the one the tile has now,
    // or nowhere if there is none.
    if (auto* family = kgetFamilyProxy())
        family->KprocessRemoteCommand (0, clear ? kClearPresetFilesCommand : kSyncPresetFilesCommand, {});
}
