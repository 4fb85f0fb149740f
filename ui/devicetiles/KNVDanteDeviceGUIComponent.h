#pragma once

#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include <functional>

/** The network-view tile of a discovered Dante device: the base tile with "Device Setup..."
    (also its double click), which opens the Dante device setup dialog for the device. */
class KNVDanteDeviceGUIComponent : public KNVDeviceGUIComponent
{
public:
    using KNVDeviceGUIComponent::KNVDeviceGUIComponent;

    /** "Device Setup...", a separator, then the base tile's entries. True. */
    bool KfillPopupMenu (juce::PopupMenu& menu) override;

    /** 3 opens the setup dialog; the rest as the base tile. */
    void KperformPopupAction (int actionID) override;

    /** What opens the Dante device setup dialog for a device; the console installs it with
        the dialog, tests install a recorder. Without one the request is logged. */
    using KSetupDialogOpener = std::function<void (KPhysicalDevice& device)>;
    static void KsetSetupDialogOpener (KSetupDialogOpener opener);

    static constexpr int kTextDeviceSetup = 29;
};
