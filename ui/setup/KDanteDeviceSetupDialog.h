#pragma once

#include "model/KComponent.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <memory>

class KDanteConnectionDetailDevice;
class KDanteDeviceSetupConfigScreen;
class KDanteDeviceSetupChannelScreen;
class KDanteDeviceSetupGeneralScreen;
class KDanteDeviceSetupNetworkScreen;
class KDanteDeviceSetupScreen;
class KPhysicalDevice;
class KScrollWindow;

/** The setup of one Dante device in four tabs: "Dante", "Dante Network Setup", "Dante Config"
    and "Dante Channel Setup". The dialog talks to no device itself: it binds the visible tab's
    screen to a device model, either one it makes for a discovered device (owned, deleted on the
    next activation, on Done or with the dialog) or one the caller keeps (borrowed, only
    forgotten on Done). A borrowed model destroyed while the dialog holds it is forgotten at
    once, so no later tab change binds a screen to it.

    Made once (KgetInstance), activated before each launch, released with the other cached
    dialogs. Closing the window without Done does what Done does. Message thread only. */
class KDanteDeviceSetupDialog : public KBaseDialog,
                                public juce::TabbedComponent,
                                public juce::Button::Listener,
                                public KDialogDismissHandler,
                                private KComponentDestroyedListener
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 185;
    static constexpr int kNumTabs = 4;

    ~KDanteDeviceSetupDialog() override;

    static KDanteDeviceSetupDialog* KgetInstance();
    static void KdeleteInstance();

    /** Makes a device model for the discovered device through the object factory, then
        deletes the model made before, and binds the selected tab's screen to the new one. */
    void KactivateDialog (KPhysicalDevice* device);

    /** Binds the selected tab's screen to a model the caller keeps; the model made before, if
        any, is deleted. */
    void KactivateDialog (KDanteConnectionDetailDevice* model);

    /** Releases the bound screen and forgets (or deletes) the model. */
    void KdeactivateDialog();

    // --- for the openers and tests ---
    KDanteConnectionDetailDevice* KgetBoundDevice() const noexcept { return boundModel; }
    KDanteConnectionDetailDevice* KgetOwnedDevice() const noexcept { return ownedModel.get(); }
    KPhysicalDevice* KgetDiscoveredDevice() const noexcept { return discoveredDevice; }
    int KgetStoredTabIndex() const noexcept { return storedTab; }
    KDanteDeviceSetupScreen* KgetScreenOfTab (int index) const;
    KDanteDeviceSetupGeneralScreen& KgetGeneralScreen() noexcept { return *generalScreen; }
    KDanteDeviceSetupNetworkScreen& KgetNetworkScreen() noexcept { return *networkScreen; }
    KDanteDeviceSetupConfigScreen& KgetConfigScreen() noexcept { return *configScreen; }
    KDanteDeviceSetupChannelScreen& KgetChannelScreen() noexcept { return *channelScreen; }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;
    int KdialogDismissed() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KDanteDeviceSetupDialog();

    void KcomponentDestroyed (KComponent* component) override;
    void kborrow (KDanteConnectionDetailDevice* model);
    /** The borrowed model, else the owned one. */
    KDanteConnectionDetailDevice* kmodel() const noexcept;
    void kbindSelectedTab();
    void kreleaseTab (int index);

    KDanteConnectionDetailDevice* boundModel = nullptr;
    KPhysicalDevice* discoveredDevice = nullptr;
    std::unique_ptr<KDanteConnectionDetailDevice> ownedModel;
    juce::TextButton doneButton;
    int storedTab = -1;

    std::unique_ptr<KDanteDeviceSetupGeneralScreen> generalScreen;
    std::unique_ptr<KDanteDeviceSetupNetworkScreen> networkScreen;
    std::unique_ptr<KDanteDeviceSetupConfigScreen> configScreen;
    std::unique_ptr<KDanteDeviceSetupChannelScreen> channelScreen;
    std::unique_ptr<KScrollWindow> windows[kNumTabs];

    JUCE_DECLARE_NON_COPYABLE (KDanteDeviceSetupDialog)
};
