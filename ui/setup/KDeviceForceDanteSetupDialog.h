#pragma once

#include "ui/setup/KDeviceSetupTabsDialog.h"

class KDeviceSetupForceDanteNetworkScreen;

/** The setup of a device whose Dante interface was not found: the usual tabs and "Resource
    Usage", plus "Dante Network Setup", which pushes a network configuration onto that
    interface. The five tabs are made once, so the dialog reopens on the tab shown last. Only
    the visible tab's screen is bound; Done, Escape and the close button unbind it, and a
    destroyed device is forgotten. Message thread only; the device is not owned. */
class KDeviceForceDanteSetupDialog : public KDeviceSetupTabsDialog
{
public:
    static constexpr int kNumTabs = 5;

    static KDeviceForceDanteSetupDialog* KgetInstance();
    static void KreleaseInstance();

    KDeviceSetupForceDanteNetworkScreen& KgetDanteScreen() noexcept { return *danteScreen; }

private:
    KDeviceForceDanteSetupDialog();

    // Its own screens, owned by the dialog's views.
    KDeviceSetupForceDanteNetworkScreen* danteScreen = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KDeviceForceDanteSetupDialog)
};
