#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/setup/KSetupTabBinding.h"
#include "ui/widgets/KAsyncDialog.h"

#include <memory>

class KDeviceSetupCardConfigScreen;
class KDeviceSetupForceDanteNetworkScreen;
class KDeviceSetupGeneralScreen;
class KDeviceSetupNetworkScreen;
class KDeviceSetupResourceScreen;
class KDeviceSetupScreen;
class KPhysicalDevice;
class KScrollWindow;

/** The setup of a device whose Dante interface was not found: the usual tabs and "Resource
    Usage", plus "Dante Network Setup", which pushes a network configuration onto that
    interface. The five tabs are made once, so the dialog reopens on the tab shown last. Only
    the visible tab's screen is bound; Done, Escape and the close button unbind it, and a
    destroyed device is forgotten. Message thread only; the device is not owned. */
class KDeviceForceDanteSetupDialog : public KBaseDialog,
                                     public juce::TabbedComponent,
                                     public juce::Button::Listener,
                                     public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 216;
    static constexpr int kNumTabs = 5;

    ~KDeviceForceDanteSetupDialog() override;

    static KDeviceForceDanteSetupDialog* KgetInstance();
    static void KreleaseInstance();

    /** Stores the device; when it is not null binds the screen of the visible tab. */
    void KactivateDialog (KPhysicalDevice* device);

    KPhysicalDevice* KgetDevice() const noexcept { return binding.KgetDevice(); }
    int KgetCurrentTab() const noexcept { return binding.KgetCurrentTab(); }

    /** The screen of a tab index; null for another index. */
    KDeviceSetupScreen* KgetScreenOfTab (int index) const;

    KDeviceSetupNetworkScreen& KgetNetworkScreen() noexcept { return *networkScreen; }
    KDeviceSetupForceDanteNetworkScreen& KgetDanteScreen() noexcept { return *danteScreen; }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;

    /** The window closes without Done: as Done, result 0. */
    int KdialogDismissed() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KDeviceForceDanteSetupDialog();


    juce::TextButton doneButton;
    KSetupTabBinding binding;

    std::unique_ptr<KDeviceSetupGeneralScreen> generalScreen;
    std::unique_ptr<KScrollWindow> generalWindow;
    std::unique_ptr<KDeviceSetupNetworkScreen> networkScreen;
    std::unique_ptr<KScrollWindow> networkWindow;
    std::unique_ptr<KDeviceSetupCardConfigScreen> cardScreen;
    std::unique_ptr<KScrollWindow> cardWindow;
    std::unique_ptr<KDeviceSetupResourceScreen> resourceScreen;
    std::unique_ptr<KScrollWindow> resourceWindow;
    std::unique_ptr<KDeviceSetupForceDanteNetworkScreen> danteScreen;
    std::unique_ptr<KScrollWindow> danteWindow;

    JUCE_DECLARE_NON_COPYABLE (KDeviceForceDanteSetupDialog)
};
