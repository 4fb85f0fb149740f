/*
 * Runs the setup dialog of a device that also has a Dante side: the device's own tabs come first,
 * then the Dante ones. The screens and their scroll windows are built once, while each activation
 * makes a new Dante model and rebuilds the tabs, choosing the fourth screen by the device's model
 * name. Two bindings run side by side: binding ties device screens to the device, and
 * kbindDanteTab and kreleaseDanteTab tie Dante screens to danteModel. Tab changes drive both, and
 * Done or dismissal releases both before the model is destroyed.
 */
#include "ui/setup/KDeviceWithDanteSetupDialog.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "model/KObjectFactory.h"
#include "ui/setup/KDanteDeviceSetupChannelScreen.h"
#include "ui/setup/KDanteDeviceSetupConfigScreen.h"
#include "ui/setup/KDanteDeviceSetupGeneralScreen.h"
#include "ui/setup/KDanteDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupBluetoothScreen.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupRelvaAmpScreen.h"
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/KDeviceSetupUSBScreen.h"
#include "ui/setup/KSetupDialogFrame.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    // Used by position together with deviceScreens, as the next list is with danteScreens, so
    // titles and screens must keep the same order and number.
    constexpr int kWithDanteDeviceTabRows[] = { 214, 215, 674 };
    constexpr int kWithDanteDanteTabRows[] = { 186, 187, 354, 190 };
    constexpr int kWithDanteResourceRow = 102;
    constexpr int kWithDanteBluetoothRow = 962;
    constexpr int kWithDanteDoneRow = 219;
    constexpr int kWithDanteModelObjectID = 702000;

    // Hands out the slot by reference, so KgetInstance can fill it and KreleaseInstance can empty
    // it.
    std::unique_ptr<KDeviceWithDanteSetupDialog>& cachedWithDanteDialog()
    {
        static std::unique_ptr<KDeviceWithDanteSetupDialog> instance;
        return instance;
    }

    /** The fourth tab's title for a model kind; the two device-family names stay English. */
    juce::String withDanteFourthTitle (KDeviceSetupDialog::KFourthTab kind)
    {
        switch (kind)
        {
            case KDeviceSetupDialog::KFourthTab::bluetooth: return KUtility::KgetLocalizedText (kWithDanteBluetoothRow);
            case KDeviceSetupDialog::KFourthTab::usb: return "USB Config";
            case KDeviceSetupDialog::KFourthTab::amplifier: return "Amp Config";
            // Leaves the switch for the resource title returned at the end.
            case KDeviceSetupDialog::KFourthTab::resourceUsage: break;
        }
        return KUtility::KgetLocalizedText (kWithDanteResourceRow);
    }
}

KDeviceWithDanteSetupDialog::KDeviceWithDanteSetupDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      binding ([this] (int index) { return KgetScreenOfTab (index); })
{
    deviceScreens = { std::make_unique<KDeviceSetupGeneralScreen>(), std::make_unique<KDeviceSetupNetworkScreen>(),
                      std::make_unique<KDeviceSetupCardConfigScreen>() };
    // In the order of KDeviceSetupDialog::KFourthTab.
    fourthScreens = { std::make_unique<KDeviceSetupResourceScreen>(), std::make_unique<KDeviceSetupBluetoothScreen>(),
                      std::make_unique<KDeviceSetupUSBScreen>(), std::make_unique<KDeviceSetupRelvaAmpScreen>() };
    danteScreens = { std::make_unique<KDanteDeviceSetupGeneralScreen>(), std::make_unique<KDanteDeviceSetupNetworkScreen>(),
                     std::make_unique<KDanteDeviceSetupConfigScreen>(), std::make_unique<KDanteDeviceSetupChannelScreen>() };

    // Counts on through the three loops, which fixes the layout of windows: 0 to 2 for the device
    // screens, 3 to 6 for the fourth-tab screens, 7 to 10 for the Dante screens. KactivateDialog
    // computes its indices from this order.
    size_t w = 0;
    const auto view = [this, &w] (juce::Component& screen)
    {
        // Gives a screen that has not set its own height a size to be shown with.
        if (screen.getHeight() == 0)
            screen.setSize (KSetupDialogFrame::kMinScreenWidth, 100);
        windows[w] = std::make_unique<KScrollWindow>();
        windows[w++]->setViewedComponent (&screen, false);
    };
    for (auto& screen : deviceScreens)
        view (*screen);
    for (auto& screen : fourthScreens)
        view (*screen);
    for (auto& screen : danteScreens)
        view (*screen);

    doneButton.setButtonText (KUtility::KgetLocalizedText (kWithDanteDoneRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);
    setTabBarDepth (25);
    setSize (600, 460);
}

KDeviceWithDanteSetupDialog::~KDeviceWithDanteSetupDialog()
{
    doneButton.removeListener (this);
    // The tabs hold the windows without owning them: take them off before they go.
    clearTabs();
    // Screens go before the windows that show them, and the Dante screens before danteModel, so no
    // screen outlives the model it was given.
    for (auto& screen : deviceScreens)
        screen.reset();
    for (auto& screen : fourthScreens)
        screen.reset();
    for (auto& screen : danteScreens)
        screen.reset();
    for (auto& window : windows)
        window.reset();
    danteModel.reset();
}

KDeviceWithDanteSetupDialog* KDeviceWithDanteSetupDialog::KgetInstance()
{
    auto& instance = cachedWithDanteDialog();
    if (instance == nullptr)
    {
        instance.reset (new KDeviceWithDanteSetupDialog());
        // Registered once for each instance made; after a release the slot is null, and the next
        // call makes and registers a new one.
        KregisterCachedDialogRelease (kReleaseRank, &KDeviceWithDanteSetupDialog::KreleaseInstance);
    }
    return instance.get();
}

void KDeviceWithDanteSetupDialog::KreleaseInstance()
{
    cachedWithDanteDialog().reset();
}

KDeviceSetupScreen* KDeviceWithDanteSetupDialog::KgetScreenOfTab (int index) const
{
    if (index >= 0 && index < kNumDeviceScreens)
        return deviceScreens[(size_t) index].get();
    // A Dante tab's index gives null here, so the binding finds no device screen on those tabs.
    return index == kNumDeviceScreens ? fourthScreen : nullptr;
}

KDanteDeviceSetupScreen* KDeviceWithDanteSetupDialog::KgetDanteScreenOfTab (int index) const
{
    // The first Dante tab gives 0. Device tabs and the index -1 of an empty tab bar give a
    // negative number and so null.
    const auto d = index - kFirstDanteTab;
    return d >= 0 && d < kNumDanteScreens ? danteScreens[(size_t) d].get() : nullptr;
}

//==============================================================================
void KDeviceWithDanteSetupDialog::kbindDanteTab (int index)
{
    if (auto* screen = KgetDanteScreenOfTab (index); screen != nullptr && danteModel != nullptr)
        screen->KsetDanteDevice (danteModel.get(), false);
}

void KDeviceWithDanteSetupDialog::kreleaseDanteTab (int index)
{
    // Does nothing for a tab that is not a Dante one, so callers can pass whatever index they
    // hold.
    if (auto* screen = KgetDanteScreenOfTab (index))
        screen->KreleaseDanteDevice();
}

void KDeviceWithDanteSetupDialog::KactivateDialog (KPhysicalDevice* device)
{
    auto made = KObjectFactory::KcreateObjectAs<KDanteConnectionDetailDevice> (kWithDanteModelObjectID, nullptr, device);
    // The old model's destruction releases a Dante screen still bound to it.
    auto previous = std::move (danteModel);
    // The member changes before the old model is destroyed, so whatever that destruction calls
    // back into finds the new model or null here.
    danteModel = std::move (made);
    previous.reset();

    // Leaving the device before: its screen is released before the tabs go, and without a new
    // device or model no tab change binds anything.
    kunbindAll();
    // Tabs from an earlier activation stay in place on this return, but their screens have been
    // released.
    if (device == nullptr || danteModel == nullptr)
        return;
    // From here the check in currentTabChanged passes, so adding the first tab below already binds
    // its screen.
    binding.KsetDevice (device);
    clearTabs();

    const juce::Colour background (KSetupScreenLook::kBackground);
    for (size_t i = 0; i < deviceScreens.size(); ++i)
        addTab (KUtility::KgetLocalizedText (kWithDanteDeviceTabRows[i]), background, windows[i].get(), false);

    const auto kind = KDeviceSetupDialog::KfourthTabFor (device->KgetModelName());
    const auto fourth = (size_t) kind;
    // Set before its tab is added, so KgetScreenOfTab can already find it. The kind indexes both
    // lists: usb is entry 2 of fourthScreens, and its window is 3 + 2 = 5.
    fourthScreen = fourthScreens[fourth].get();
    addTab (withDanteFourthTitle (kind), background, windows[(size_t) kNumDeviceScreens + fourth].get(), false);

    // The Dante windows follow the 3 device and all 4 fourth-tab windows, not just the one in use:
    // i = 0 takes window 7 and i = 3 takes window 10.
    for (size_t i = 0; i < danteScreens.size(); ++i)
        addTab (KUtility::KgetLocalizedText (kWithDanteDanteTabRows[i]), background,
                windows[(size_t) (kNumDeviceScreens + kNumFourthScreens) + i].get(), false);

    // Binds whichever tab is selected once all are in place, on both the device side and the Dante
    // side; the one that does not match the tab finds no screen.
    const auto selected = getCurrentTabIndex();
    binding.KbindTab (selected);
    kbindDanteTab (selected);
    resized();
}

void KDeviceWithDanteSetupDialog::currentTabChanged (int newIndex, const juce::String&)
{
    // Without a device or a model, tab changes are ignored, such as those after Done has destroyed
    // the model.
    if (binding.KgetDevice() == nullptr || danteModel == nullptr)
        return;
    // The tab being left is read from the binding, so this has to come before KtabChanged receives
    // the new index.
    kreleaseDanteTab (binding.KgetCurrentTab());
    binding.KtabChanged (newIndex);
    kbindDanteTab (newIndex);
    resized();
}

void KDeviceWithDanteSetupDialog::kunbindAll()
{
    // The tab bar's index and the binding's may differ, so the Dante screens of both are released;
    // a repeated or unrelated index does no harm to the other.
    kreleaseDanteTab (getCurrentTabIndex());
    kreleaseDanteTab (binding.KgetCurrentTab());
    binding.KunbindAll (getCurrentTabIndex());
}

void KDeviceWithDanteSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;
    // The screens are released while the model still exists; only then is it destroyed and the
    // dialog closed.
    kunbindAll();
    danteModel.reset();
    KcloseWithResult (0);
}

int KDeviceWithDanteSetupDialog::KdialogDismissed()
{
    // The same release as for Done, but the result is returned instead of closing the dialog from
    // here.
    kunbindAll();
    danteModel.reset();
    return 0;
}

void KDeviceWithDanteSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    KSetupDialogFrame::KpaintOutline (g, getLocalBounds());
}

void KDeviceWithDanteSetupDialog::resized()
{
    juce::TabbedComponent::resized();
    // The windows are filled from front to back, so a last entry that is not null means that all
    // of them exist.
    if (windows.back() == nullptr || danteScreens.back() == nullptr)
        return;
    juce::Array<juce::Viewport*> all;
    for (auto& window : windows)
        all.add (window.get());
    KSetupDialogFrame::KlayoutWindows (getLocalBounds(), doneButton, all);
}
