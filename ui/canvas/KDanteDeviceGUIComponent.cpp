/*
 * Builds the mapping part of a Dante device's popup menu and carries out the entry picked from it.
 * Filling the menu searches for matching devices, and a pick from them goes on to kperformMapping.
 * The control IP entry takes a longer way: kopenIPDialog registers this component as waiting and
 * launches the dialog without blocking, and KmodalDialogResultCallback later takes the result, but
 * only while that registration stands. Anything not handled here goes to KDeviceGUIComponent.
 */
#include "ui/canvas/KDanteDeviceGUIComponent.h"

#include "devices/KBaseDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KNetworkAddress.h"
#include "ui/dialogs/KConsoleDeviceIPMappingDialog.h"
#include "ui/widgets/KAsyncDialog.h"

KDanteDeviceGUIComponent::KDanteDeviceGUIComponent (KComponent* model) : KDeviceGUIComponent (model) {}

KDanteDeviceGUIComponent::~KDanteDeviceGUIComponent()
{
    // The dialog can still be open when the component goes, so the registration must not outlive
    // it.
    KUtility::KunregisterModalDialog (this);
}

bool KDanteDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    auto* device = kgetProjectDevice();
    if (displayMode == 1 || device == nullptr)
        return KDeviceGUIComponent::KfillPopupMenu (menu);

    const bool configurationMap = device->KhasConfigurationMap();
    const bool controlMap = device->KhasControlMap();
    juce::PopupMenu mappings;

    if (configurationMap)
    {
        // Emptied on each fill, so that the IDs come from this search alone and not from an
        // earlier popup.
        listedDeviceIDs.clearQuick();
        cardMatchFlags.clearQuick();
        // The last argument selects the direction: 0 counts the receive points and 1 the transmit
        // points.
        const int receiveCount = device->KgetNumberOfIOPoints (kDanteChannelPointType, 0);
        const int transmitCount = device->KgetNumberOfIOPoints (kDanteChannelPointType, 1);
        const bool found = KPhysicalDeviceManager::KgetInstance()->KgetDanteDeviceIDsWithChannelCounts (receiveCount, transmitCount,
                                                                                                       listedDeviceIDs);
        mappings.addSubMenu (KUtility::KgetLocalizedText (637), kbuildMappingEntries (*device, found, {}), true);
    }

    if (controlMap)
    {
        juce::PopupMenu controlIP;
        const auto& ip = device->KgetMappedControlIP();
        // The entry is ticked and shows the address when one is set; otherwise it carries the
        // plain text without a tick. Both forms have the same action ID.
        if (ip.isNotEmpty())
            controlIP.addItem (kPopupControlIP, "(" + ip + ") - Change IP setting ...", true, true);
        else
            controlIP.addItem (kPopupControlIP, KUtility::KgetLocalizedText (639), true, false);
        mappings.addSubMenu (KUtility::KgetLocalizedText (638), controlIP, true);
    }

    if (configurationMap || controlMap)
    {
        menu.addSubMenu (KUtility::KgetLocalizedText (246), mappings, true);
        menu.addSeparator();
    }

    KDeviceGUIComponent::KfillPopupMenu (menu);
    return true;
}

void KDanteDeviceGUIComponent::KperformPopupAction (int actionID)
{
    // This test takes every ID above kPopupNoDevice as a discovered device, so kPopupControlIP and
    // the base class's own IDs must not lie above it.
    if (actionID > kPopupNoDevice)
    {
        if (kgetProjectDevice() == nullptr)
            return;
        kperformMapping (actionID, {}, "KDanteDeviceGUIComponent->KperformPopupAction Unable to map device : ");
        repaint();
        return;
    }

    if (actionID == kPopupControlIP)
    {
        if (kgetProjectDevice() != nullptr)
            kopenIPDialog();
        return;
    }

    if (actionID == kPopupNoDevice)
    {
        KUtility::KwriteLog (K_LOG_DEBUG, "KDanteDeviceGUIComponent->KperformPopupAction ID pressed : 1000");
        return;
    }

    KDeviceGUIComponent::KperformPopupAction (actionID);
}

void KDanteDeviceGUIComponent::kopenIPDialog()
{
    auto* device = kgetProjectDevice();
    if (device == nullptr)
        return;

    // Registration comes before the launch because the callback drops a result for a component
    // that is not registered. The dialog is a shared instance, so it is loaded with this device's
    // values each time and then sized to the number of attribute rows, 0 when there is no list.
    KUtility::KregisterModalDialog (this);
    auto* dialog = KConsoleDeviceIPMappingDialog::KgetInstance();
    const auto* list = device->KgetDeviceAttributeList();
    KConsoleDeviceIPMappingDialog::KactivateDialog (device->KgetMappedControlIP(), device->KgetDeviceAttributeData(), list);
    const int rows = list != nullptr ? (int) list->size() : 0;
    dialog->setSize (KConsoleDeviceIPMappingDialog::kDialogWidth, KConsoleDeviceIPMappingDialog::KgetDialogHeight (rows));
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (640), true, true, kIPDialogCallback);
}

bool KDanteDeviceGUIComponent::KisWaitingForIPDialog() const
{
    return KUtility::KisModalDialogRegistered (this);
}

// The warning is put into message at the start, whatever the outcome, so a caller should show it
// only for refused. That result also returns before the device is marked as modified.
KDanteDeviceGUIComponent::KIPTextResult KDanteDeviceGUIComponent::KapplyControlIPText (KBaseDevice& device, const juce::String& text,
                                                                                      juce::String& message)
{
    message = KUtility::KgetLocalizedMessageText (kMessageInvalidIP);
    KIPTextResult result = KIPTextResult::stored;
    if (text.isEmpty())
    {
        device.KclearMappedControlIP();
        result = KIPTextResult::cleared;
    }
    else if (text == device.KgetMappedControlIP())
    {
        result = KIPTextResult::unchanged;
    }
    else
    {
        juce::uint8 bytes[4] {};
        // The conversion serves only as a check: the bytes are dropped and the text itself is
        // stored.
        if (! KUtility::KconvertIPTextToBytes (text, bytes))
            return KIPTextResult::refused;
        device.KsetMappedControlIP (text);
    }

    // The project counts as modified even when the address stayed the same.
    if (auto* component = dynamic_cast<KComponent*> (&device))
        component->KsetModifiedAndNotifyParent (true);
    return result;
}

void KDanteDeviceGUIComponent::KmodalDialogResultCallback (int callbackID, int result)
{
    if (callbackID != kIPDialogCallback || ! KUtility::KisModalDialogRegistered (this))
        return;
    // Unregistered before the text is applied, because a refused address calls kopenIPDialog,
    // which registers again; doing it afterwards would cancel the reopened dialog's registration.
    KUtility::KunregisterModalDialog (this);

    if (result != KConsoleDeviceIPMappingDialog::kCancelResult)
    {
        auto* dialog = KConsoleDeviceIPMappingDialog::KgetInstance();
        if (auto* device = kgetProjectDevice())
        {
            juce::String message;
            if (KapplyControlIPText (*device, dialog->KgetScreen().KgetIPAddressText(), message) == KIPTextResult::refused)
            {
                KUtility::KshowWarningOkCancelBox (message);
                // The reopened dialog starts from the address still stored in the device, not from
                // the refused text.
                kopenIPDialog();
            }
        }
    }
    repaint();
}
