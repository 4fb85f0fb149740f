/*
 * Puts a submenu of discovered devices above the base view's menu entries and routes the chosen
 * ID. Listing and mapping both take their options from kmappingOptions, so an ID is resolved under
 * the conditions it was listed with.
 */
#include "ui/canvas/KGallentaDSPDeviceGUIComponent.h"

#include "devices/KBaseDevice.h"
#include "foundation/KLogger.h"

KDeviceGUIComponent::KMappingOptions KGallentaDSPDeviceGUIComponent::kmappingOptions()
{
    KMappingOptions options;
    if (auto* device = kgetProjectDevice())
        options.modelNames.add (device->KgetModelName());
    options.keepCardFlags = true;
    return options;
}

bool KGallentaDSPDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    kaddMappingSubmenu (menu, kmappingOptions());
    return KDeviceGUIComponent::KfillPopupMenu (menu);
}

void KGallentaDSPDeviceGUIComponent::KperformPopupAction (int actionID)
{
    // IDs above kPopupNoDevice are mapping choices, that ID itself is merely logged, and lower
    // ones belong to the base.
    if (actionID > kPopupNoDevice)
        kperformMapping (actionID, kmappingOptions(), "KGallentaDSPDeviceGUIComponent->KperformPopupAction Unable to map device : ");
    else if (actionID == kPopupNoDevice)
        KUtility::KwriteLogText (K_LOG_DEBUG, "KGallentaDSPDeviceGUIComponent->KperformPopupAction ID pressed : " + juce::String (actionID));
    else
        KDeviceGUIComponent::KperformPopupAction (actionID);
}
