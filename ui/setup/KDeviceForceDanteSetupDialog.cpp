/*
 * Builds a five-tab setup dialog from four screens of the base tab dialog and one Dante screen
 * made here. Each screen is paired by index with a localized title, and one cached instance serves
 * all callers of KgetInstance.
 */
#include "ui/setup/KDeviceForceDanteSetupDialog.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/KDeviceSetupForceDanteNetworkScreen.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/KDeviceSetupScreen.h"

namespace
{
    // Row i titles screen i of the constructor's array, so both lists must keep one order: 674
    // goes with cardScreen, 187 with danteScreen.
    constexpr int kForceDialogTabRows[KDeviceForceDanteSetupDialog::kNumTabs] = { 214, 215, 674, 102, 187 };
}

KDeviceForceDanteSetupDialog::KDeviceForceDanteSetupDialog()
    : danteScreen (kadoptScreen (std::make_unique<KDeviceSetupForceDanteNetworkScreen>()))
{
    // The tabs are made once, so the dialog reopens on the tab shown last.
    KDeviceSetupScreen* const screens[kNumTabs] = { generalScreen, networkScreen, cardScreen, resourceScreen, danteScreen };
    for (int i = 0; i < kNumTabs; ++i)
        kaddScreenTab (KUtility::KgetLocalizedText (kForceDialogTabRows[i]), screens[i]);
    resized();
}

KDeviceForceDanteSetupDialog* KDeviceForceDanteSetupDialog::KgetInstance()
{
    // The constructor is private; a lambda written inside this member may still call it.
    return kcachedInstance<KDeviceForceDanteSetupDialog> ([] { return new KDeviceForceDanteSetupDialog(); });
}

void KDeviceForceDanteSetupDialog::KreleaseInstance()
{
    kreleaseCached<KDeviceForceDanteSetupDialog>();
}
