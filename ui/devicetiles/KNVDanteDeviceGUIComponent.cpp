/*
 * Adds device setup ahead of the base tile's menu and hands the request to one opener shared by
 * all tiles of the class. Other actions go on to the base tile.
 */
#include "ui/devicetiles/KNVDanteDeviceGUIComponent.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"

namespace
{
    KNVDanteDeviceGUIComponent::KSetupDialogOpener& setupDialogOpener()
    {
        // A function-local static is built on first use, so an opener can be installed at any
        // point of start-up.
        static KNVDanteDeviceGUIComponent::KSetupDialogOpener opener;
        return opener;
    }
}

void KNVDanteDeviceGUIComponent::KsetSetupDialogOpener (KSetupDialogOpener opener)
{
    setupDialogOpener() = std::move (opener);
}

bool KNVDanteDeviceGUIComponent::KfillPopupMenu (juce::PopupMenu& menu)
{
    menu.addItem (kPopupDeviceSetup, KUtility::KgetLocalizedText (kTextDeviceSetup), true);
    menu.addSeparator();
    return KNVDeviceGUIComponent::KfillPopupMenu (menu);
}

void KNVDanteDeviceGUIComponent::KperformPopupAction (int actionID)
{
    if (actionID != kPopupDeviceSetup)
    {
        KNVDeviceGUIComponent::KperformPopupAction (actionID);
        return;
    }

    auto* physical = KgetPhysicalDevice();
    if (physical == nullptr)
        return;
    // Calling an empty std::function throws, so it is tested first.
    if (auto& opener = setupDialogOpener())
        opener (*physical);
    else
        KUtility::KwriteLog (K_LOG_WARNING, "KNVDanteDeviceGUIComponent->KperformPopupAction: no Dante device setup dialog");
}
