/*
 * Adds a recovery boot, a plain reload question and the I/O panel request to the processor tile.
 * Menu actions other than the recovery boot go on to the base class. A changed flag word runs the
 * base update first and then works out the access state.
 */
#include "ui/devicetiles/KNVPembraJovIODeviceGUIComponent.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/devicetiles/KDeviceTileRows.h"

using namespace KDeviceTileRows;

bool KNVPembraJovIODeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    return actionID == kPopupBootToRecovery || KNVPembraDSPDeviceGUIComponent::KhandlesPopupAction (actionID);
}

void KNVPembraJovIODeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (actionID == kPopupBootToRecovery)
        kbootToRecovery();
    else
        KNVPembraDSPDeviceGUIComponent::KperformPopupAction (actionID);
}

void KNVPembraJovIODeviceGUIComponent::KupdateFlagWord (juce::uint32 word)
{
    // A repeated word stops here, so the access state is worked out again only when the word
    // changes.
    if (word == lastFlagWord)
        return;
    KNVPembraDSPDeviceGUIComponent::KupdateFlagWord (word);
    KupdateAccessState();
}

void KNVPembraJovIODeviceGUIComponent::kofferSettingReload()
{
    auto* processor = kgetFirmwareDevice();
    if (processor == nullptr)
        return;
    const KFlowHold hold (*this, "KNVPembraJovIODeviceGUIComponent->kofferSettingReload");
    // The reload command goes out only when KgoOn accepts the answer.
    if (hold.KgoOn (KUtility::KshowOkCancelBox (KUtility::KgetLocalizedMessageText (kMessageReloadSetting))))
        processor->KrequestSimpleCPUCommand();
}

void KNVPembraJovIODeviceGUIComponent::kopenPanel()
{
    kcallNVListeners ([this] (KNVDeviceGUIComponentListener& l) { l.KnvDeviceOpenIOPanelRequestHandler (device, getX(), getY()); });
}
