#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/setup/KSetupTabBinding.h"
#include "ui/widgets/KAsyncDialog.h"

#include <memory>

class KDeviceSetupScreen;
class KPhysicalDevice;
class KScrollWindow;
class KVarlinkDeviceSetupGeneralScreen;
class KVarlinkDeviceSetupNetworkScreen;
class KVarlinkDeviceSetupSerialScreen;

/** The setup of one IP-to-serial adapter: three tabs (General, Network, Serial Interface),
    each a setup screen in its own scroll window. Only the visible tab's screen is bound to the
    adapter; Done and closing the window unbind it, and an adapter destroyed meanwhile is
    forgotten. Made once (KgetInstance), activated with an
    adapter before each launch, released with the other cached dialogs. Message thread. */
class KVarlinkDeviceSetupDialog : public KBaseDialog,
                                  public juce::TabbedComponent,
                                  public juce::Button::Listener,
                                  public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 216;

    ~KVarlinkDeviceSetupDialog() override;

    static KVarlinkDeviceSetupDialog* KgetInstance();
    static void KreleaseInstance();

    /** Stores the adapter; when it is not null binds the screen of the visible tab. */
    void KactivateDialog (KPhysicalDevice* device);

    KPhysicalDevice* KgetDevice() const noexcept { return binding.KgetDevice(); }
    int KgetCurrentTab() const noexcept { return binding.KgetCurrentTab(); }

    KVarlinkDeviceSetupGeneralScreen& KgetGeneralScreen() noexcept { return *generalScreen; }
    KVarlinkDeviceSetupNetworkScreen& KgetNetworkScreen() noexcept { return *networkScreen; }
    KVarlinkDeviceSetupSerialScreen& KgetSerialScreen() noexcept { return *serialScreen; }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;

    /** The window closes without Done: the visible screen is unbound as by Done; result 0. */
    int KdialogDismissed() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KVarlinkDeviceSetupDialog();

    /** The screen of a tab index; null for another index. */
    KDeviceSetupScreen* kscreenOfTab (int index) const;

    juce::TextButton doneButton;

    std::unique_ptr<KVarlinkDeviceSetupGeneralScreen> generalScreen;
    std::unique_ptr<KScrollWindow> generalWindow;
    std::unique_ptr<KVarlinkDeviceSetupNetworkScreen> networkScreen;
    std::unique_ptr<KScrollWindow> networkWindow;
    std::unique_ptr<KVarlinkDeviceSetupSerialScreen> serialScreen;
    std::unique_ptr<KScrollWindow> serialWindow;

    // The adapter and the tab whose screen is bound to it; forgets an adapter that is
    // destroyed while the dialog holds it, as the other setup dialogs do.
    KSetupTabBinding binding;

    JUCE_DECLARE_NON_COPYABLE (KVarlinkDeviceSetupDialog)
};
