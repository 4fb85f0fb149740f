/*
 * Extends the family tile with the processor's firmware items, mute and a panel button. The
 * recovery bit in the status word decides which menu is built, and the setting version flag
 * decides whether the panel button offers a settings reload or opens the panel. Each firmware item
 * maps to a kind and hands it to a flow of the tile base, which does the asking and loading. IDs
 * and buttons not dealt with here go to the parent class.
 */
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"

#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/devicetiles/KDeviceTileRows.h"

using namespace KDeviceTileRows;

KNVPembraDSPDeviceGUIComponent::KNVPembraDSPDeviceGUIComponent (KComponent* model)
    : KNVPembraDeviceGUIComponent (model)
{
    panelButton.setButtonText (KUtility::KgetLocalizedText (kTextOpenPanel));
    panelButton.setEnabled (false);
    panelButton.addListener (this);
    accessFollowsStatus = true;
    // Attached only for a Pembra processor; khasPanelButton later tests for this parent link.
    if (dynamic_cast<KPembraDSPPhysicalDevice*> (device) != nullptr)
        addAndMakeVisible (panelButton);
}

KNVPembraDSPDeviceGUIComponent::~KNVPembraDSPDeviceGUIComponent()
{
    panelButton.removeListener (this);
}

bool KNVPembraDSPDeviceGUIComponent::kisInRecoveryMode() const
{
    auto* family = kgetFamilyProxy();
    // Without a proxy the answer is false, so the ordinary menu is built.
    return family != nullptr && (family->KgetDeviceStatus() & kStatusRecovery) != 0;
}

// Answers for the action ID alone; whether the device is in recovery mode matters only when the
// menu is filled.
bool KNVPembraDSPDeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    switch (actionID)
    {
        case kPopupIOCardUpdateAll:
        case kPopupIOCardUpdateSingle:
        case kPopupFrontPanelBIOSUpgrade:
        case kPopupMute:
        case kPopupUnmute:
        case kPopupFirmwareRecovery:
            return true;
        default:
            return KNVPembraDeviceGUIComponent::KhandlesPopupAction (actionID);
    }
}

bool KNVPembraDSPDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    // In recovery mode recovery is all the device can do; it cannot be removed meanwhile.
    if (kisInRecoveryMode())
    {
        // Returning without kaddFamilyItems is what leaves out all other items, removal included.
        // The item is greyed while the proxy is offline.
        kaddItem (menu, kPopupFirmwareRecovery, KUtility::KgetLocalizedText (kTextFirmwareRecovery), kisProxyOnline());
        return true;
    }
    kaddFamilyItems (menu);
    return true;
}

void KNVPembraDSPDeviceGUIComponent::KperformPopupAction (int actionID)
{
    switch (actionID)
    {
        case kPopupFirmwareUpdate:
            // Stored before the flow runs, so KgetFirmwareKind reports the last item chosen even
            // if the user then cancels.
            firmwareKind = kFirmwareKindPembraMain;
            krunPembraFirmwareUpdate (firmwareKind, kgetLogName());
            break;
        case kPopupIOCardUpdateAll:
            firmwareKind = kFirmwareKindAllCards;
            krunPembraFirmwareUpdate (firmwareKind, kgetLogName());
            break;
        // Both items share one kind, so they get the same file filter and the device cannot tell
        // them apart by kind.
        case kPopupIOCardUpdateSingle:
        case kPopupFrontPanelBIOSUpgrade:
            firmwareKind = kFirmwareKindSingleCard;
            krunPembraFirmwareUpdate (firmwareKind, kgetLogName());
            break;
        case kPopupMute:
        case kPopupUnmute:
            kmute (actionID == kPopupMute);
            break;
        case kPopupFirmwareRecovery:
            // Passes its kind directly and leaves firmwareKind as the last update item set it.
            krunFirmwareRecovery (kFirmwareKindRecovery, kgetLogName() + "->KperformPopupAction Cannot locate firmware recovery file: ");
            break;
        default:
            KNVPembraDeviceGUIComponent::KperformPopupAction (actionID);
            break;
    }
}

void KNVPembraDSPDeviceGUIComponent::KupdateAccessState()
{
    // The parent goes first, then the button is brought up to date, if the tile has one.
    KNVPembraDeviceGUIComponent::KupdateAccessState();
    if (khasPanelButton())
        kupdatePanelButton (panelButton, true);
}

void KNVPembraDSPDeviceGUIComponent::resized()
{
    KNVPembraDeviceGUIComponent::resized();
    if (khasPanelButton())
        panelButton.setBounds (kgetPanelButtonBounds (40));
}

// Left empty on purpose of the override: the parent's double-click handling does not run for this
// tile.
void KNVPembraDSPDeviceGUIComponent::mouseDoubleClick (const juce::MouseEvent&)
{
}

// Asks through the dialog handler directly, as the question needs its own title and button texts.
// Without a handler or a family device nothing is asked or sent.
void KNVPembraDSPDeviceGUIComponent::kofferSettingReload()
{
    auto* processor = kgetFirmwareDevice();
    auto* handler = KUtility::KgetDialogHandler();
    if (processor == nullptr || handler == nullptr)
        return;

    KDialogRequest request;
    request.kind = KDialogKind::okCancel;
    request.title = KUtility::KgetLocalizedText (kTextPleaseSelect);
    request.message = KUtility::KgetLocalizedMessageText (kMessageSettingIncompatible);
    // The order matters: the test below takes button 0, the upgrade and erase one, as consent, so
    // swapping the two would make cancel start the reload.
    request.buttons = { KUtility::KgetLocalizedText (kTextUpgradeAndErase), KUtility::KgetLocalizedText (kTextCancel) };
    const KFlowHold hold (*this, "KNVPembraDSPDeviceGUIComponent->kofferSettingReload");
    if (hold.KgoOn (handler->KshowDialog (request).button == 0))
        processor->KrequestSimpleCPUCommand();
}

void KNVPembraDSPDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    if (button != &panelButton)
    {
        KNVPembraDeviceGUIComponent::buttonClicked (button);
        return;
    }
    if (device == nullptr)
        return;

    auto* family = kgetFamilyProxy();
    // Checked before the panel is opened: while the flag is set, a press leads to the reload offer
    // and the panel stays closed, even if the user declines.
    if (family != nullptr && (family->KgetDeviceStatusFlags() & kFlagSettingVersionDiffers) != 0)
    {
        kofferSettingReload();
        return;
    }
    kopenPanel();
}

// Passes the tile's position, which getX and getY give relative to its parent component.
void KNVPembraDSPDeviceGUIComponent::kopenPanel()
{
    kcallNVListeners ([this] (KNVDeviceGUIComponentListener& l) { l.KnvDeviceOpenPanelRequestHandler (device, getX(), getY()); });
}
