#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/setup/KSetupTabBinding.h"
#include "ui/widgets/KAsyncDialog.h"

#include <array>
#include <memory>

class KDanteConnectionDetailDevice;
class KDanteDeviceSetupScreen;
class KDeviceSetupScreen;
class KPhysicalDevice;
class KScrollWindow;

/** The setup of one discovered processor or I/O device with a found Dante interface, in eight
    tabs: "General", "Network", "Device Option Configuration", a fourth chosen by the device's
    model, then "Dante", "Dante Network Setup", "Dante Config" and "Dante Channel Setup".

    Only the visible tab's screen is bound: the first four to the discovered device, the Dante
    four to a device model the dialog makes for it through the object factory and owns (binding
    flag false, so the Dante name and reset stay with the Dante device's own dialog). Each
    activation replaces that model and rebuilds the tabs; Done, Escape and the window's close
    button unbind the screen and delete the model. A device destroyed while the dialog holds it
    is forgotten. Made once (KgetInstance), released with the other cached dialogs. Message
    thread only; the device is not owned. */
class KDeviceWithDanteSetupDialog : public KBaseDialog,
                                    public juce::TabbedComponent,
                                    public juce::Button::Listener,
                                    public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 216;
    static constexpr int kNumTabs = 8;
    static constexpr int kFirstDanteTab = 4;

    ~KDeviceWithDanteSetupDialog() override;

    static KDeviceWithDanteSetupDialog* KgetInstance();
    static void KreleaseInstance();

    /** Makes the device's Dante model (the one made before is deleted) and releases the screen
        bound before; with a device and a model rebuilds the tabs for the device's model name
        and binds the selected tab, otherwise leaves nothing bound. */
    void KactivateDialog (KPhysicalDevice* device);

    // --- for the openers and tests ---
    KPhysicalDevice* KgetDevice() const noexcept { return binding.KgetDevice(); }
    KDanteConnectionDetailDevice* KgetDanteDevice() const noexcept { return danteModel.get(); }
    int KgetCurrentTab() const noexcept { return binding.KgetCurrentTab(); }
    /** The device screen of tabs 0 to 3 (3: the fourth screen of the last activation). */
    KDeviceSetupScreen* KgetScreenOfTab (int index) const;
    /** The Dante screen of tabs 4 to 7. */
    KDanteDeviceSetupScreen* KgetDanteScreenOfTab (int index) const;
    /** Every device screen the fourth tab can show, in the order resource, Bluetooth, USB,
        amplifier. */
    KDeviceSetupScreen* KgetFourthScreen (int kind) const { return fourthScreens[(size_t) kind].get(); }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;
    int KdialogDismissed() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KDeviceWithDanteSetupDialog();

    void kunbindAll();
    void kbindDanteTab (int index);
    void kreleaseDanteTab (int index);

    KDeviceSetupScreen* fourthScreen = nullptr;
    std::unique_ptr<KDanteConnectionDetailDevice> danteModel;
    juce::TextButton doneButton;
    KSetupTabBinding binding;

    static constexpr int kNumDeviceScreens = 3;
    static constexpr int kNumFourthScreens = 4;
    static constexpr int kNumDanteScreens = 4;
    static constexpr int kNumScreens = kNumDeviceScreens + kNumFourthScreens + kNumDanteScreens;

    std::array<std::unique_ptr<KDeviceSetupScreen>, kNumDeviceScreens> deviceScreens;
    std::array<std::unique_ptr<KDeviceSetupScreen>, kNumFourthScreens> fourthScreens;
    std::array<std::unique_ptr<KDanteDeviceSetupScreen>, kNumDanteScreens> danteScreens;
    /** One scroll window per screen above, in that order. */
    std::array<std::unique_ptr<KScrollWindow>, kNumScreens> windows;

    JUCE_DECLARE_NON_COPYABLE (KDeviceWithDanteSetupDialog)
};
