/*
 * Adds recovery handling to the control tile, but only when the device really is a wall
 * controller; for other devices menu and actions pass straight to the base class. The recovery bit
 * in the proxy's status decides which menu opens.
 */
#include "ui/devicetiles/KNVBrastelDeviceGUIComponent.h"

#include "discovery/KPanelPhysicalDevices.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/devicetiles/KDeviceTileRows.h"

using namespace KDeviceTileRows;

bool KNVBrastelDeviceGUIComponent::kisWallController() const
{
    return dynamic_cast<KBrastelPhysicalDevice*> (device) != nullptr;
}

bool KNVBrastelDeviceGUIComponent::kisInRecoveryMode() const
{
    // Without a proxy the device counts as not in recovery, so the normal menu appears.
    auto* family = kgetFamilyProxy();
    return family != nullptr && (family->KgetDeviceStatus() & kStatusRecovery) != 0;
}

bool KNVBrastelDeviceGUIComponent::KhandlesPopupAction (int actionID) const
{
    if (kisWallController() && (actionID == kPopupFirmwareRecovery || actionID == kPopupBootToRecovery))
        return true;
    return KNVPembraControlDeviceGUIComponent::KhandlesPopupAction (actionID);
}

bool KNVBrastelDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    if (kisWallController() && kisInRecoveryMode())
    {
        // Returning right after this item keeps the base class from adding its own. The item is
        // disabled while the proxy is offline.
        kaddItem (menu, kPopupFirmwareRecovery, KUtility::KgetLocalizedText (kTextFirmwareRecovery), kisProxyOnline());
        return true;
    }
    return KNVPembraControlDeviceGUIComponent::KfillPopupMenu (menu);
}

void KNVBrastelDeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (kisWallController() && actionID == kPopupFirmwareRecovery)
        krunFirmwareRecovery (kFirmwareKindWallControllerRecovery, kgetLogName() + "::KperformPopupAction Cannot locate firmware recovery file: ");
    else if (kisWallController() && actionID == kPopupBootToRecovery)
        kbootToRecovery();
    else
        KNVPembraControlDeviceGUIComponent::KperformPopupAction (actionID);
}

void KNVBrastelDeviceGUIComponent::KobtainDataFromModel()
{
    // Read before the base class refreshes, so that the refresh already finds the current flag.
    kreadFirmwareUpdateFlag();
    KNVPembraControlDeviceGUIComponent::KobtainDataFromModel();
}

void KNVBrastelDeviceGUIComponent::paint (juce::Graphics& g)
{
    KNVPembraControlDeviceGUIComponent::paint (g);
    // Painted last, so that it lies over the finished tile.
    kpaintFirmwareUpdateOverlay (g);
}
