/*
 * Hosts the four Dante setup screens as tabs and keeps the selected one bound to a device model.
 * Activation either makes a model that the dialog owns or borrows one from the caller, and
 * kmodel() prefers the borrowed one. storedTab remembers which screen was bound last, so a tab
 * change can release that screen before binding the next. Done and dismissal both go through
 * KdeactivateDialog, which releases the screens before it drops the models. Until an activation
 * supplies a model, tab changes bind nothing.
 */
#include "ui/setup/KDanteDeviceSetupDialog.h"

#include "devices/KDanteConnectionDetailDevice.h"
#include "foundation/KLocalizedText.h"
#include "model/KObjectFactory.h"
#include "ui/setup/KDanteDeviceSetupChannelScreen.h"
#include "ui/setup/KDanteDeviceSetupConfigScreen.h"
#include "ui/setup/KDanteDeviceSetupGeneralScreen.h"
#include "ui/setup/KDanteDeviceSetupNetworkScreen.h"
#include "ui/setup/KSetupDialogFrame.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    // Listed in tab order, which must match the cases in KgetScreenOfTab: index 2 takes row 354
    // and shows the config screen.
    constexpr int kDanteDialogTabRows[KDanteDeviceSetupDialog::kNumTabs] = { 186, 187, 354, 190 };
    constexpr int kDanteDialogDoneRow = 219;
    constexpr int kDanteDialogModelObjectID = 702000;

    // Returned by reference so that KgetInstance and KdeleteInstance work on the same pointer.
    std::unique_ptr<KDanteDeviceSetupDialog>& cachedDanteSetupDialog()
    {
        static std::unique_ptr<KDanteDeviceSetupDialog> instance;
        return instance;
    }
}

KDanteDeviceSetupDialog::KDanteDeviceSetupDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      generalScreen (std::make_unique<KDanteDeviceSetupGeneralScreen>()),
      networkScreen (std::make_unique<KDanteDeviceSetupNetworkScreen>()),
      configScreen (std::make_unique<KDanteDeviceSetupConfigScreen>()),
      channelScreen (std::make_unique<KDanteDeviceSetupChannelScreen>())
{
    doneButton.setButtonText (KUtility::KgetLocalizedText (kDanteDialogDoneRow));
    doneButton.addListener (this);
    setTabBarDepth (25);

    const juce::Colour background (KSetupScreenLook::kBackground);
    for (int i = 0; i < kNumTabs; ++i)
    {
        auto* screen = KgetScreenOfTab (i);
        if (screen->getHeight() == 0)
            screen->setSize (KSetupDialogFrame::kMinScreenWidth, 100);
        windows[i] = std::make_unique<KScrollWindow>();
        windows[i]->setViewedComponent (screen, false);
        // The final false leaves the window with the dialog's own unique_ptr; the tab component
        // must not delete it as well.
        addTab (KUtility::KgetLocalizedText (kDanteDialogTabRows[i]), background, windows[i].get(), false);
    }

    addAndMakeVisible (doneButton);
    setSize (600, 460);
}

KDanteDeviceSetupDialog::~KDanteDeviceSetupDialog()
{
    doneButton.removeListener (this);
    // Unregisters from a borrowed model, which may outlive the dialog and would otherwise call
    // into a destroyed listener.
    kborrow (nullptr);
    // The owned model goes first: its destruction releases a screen still bound to it.
    ownedModel.reset();
    // The tabs point at the windows and the windows at the screens, so they go in that order. No
    // model is left by now, so a tab change reported here returns early.
    clearTabs();
    for (auto& window : windows)
        window.reset();
    generalScreen.reset();
    networkScreen.reset();
    configScreen.reset();
    channelScreen.reset();
}

KDanteDeviceSetupDialog* KDanteDeviceSetupDialog::KgetInstance()
{
    auto& instance = cachedDanteSetupDialog();
    if (instance == nullptr)
    {
        instance.reset (new KDanteDeviceSetupDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KDanteDeviceSetupDialog::KdeleteInstance);
    }
    return instance.get();
}

void KDanteDeviceSetupDialog::KdeleteInstance()
{
    cachedDanteSetupDialog().reset();
}

KDanteDeviceSetupScreen* KDanteDeviceSetupDialog::KgetScreenOfTab (int index) const
{
    // Any other index gives null. kreleaseTab relies on this when storedTab is still -1.
    switch (index)
    {
        case 0: return generalScreen.get();
        case 1: return networkScreen.get();
        case 2: return configScreen.get();
        case 3: return channelScreen.get();
        default: return nullptr;
    }
}

//==============================================================================
void KDanteDeviceSetupDialog::kborrow (KDanteConnectionDetailDevice* model)
{
    if (boundModel == model)
        return;
    if (boundModel != nullptr)
        boundModel->KremoveComponentDestroyedListener (this);
    boundModel = model;
    if (boundModel != nullptr)
        boundModel->KaddComponentDestroyedListener (this);
}

void KDanteDeviceSetupDialog::KcomponentDestroyed (KComponent* component)
{
    // The screen bound to it lets go by itself; the dialog must not hand it out again.
    if (boundModel != nullptr && component == static_cast<KComponent*> (boundModel))
        boundModel = nullptr;
}

KDanteConnectionDetailDevice* KDanteDeviceSetupDialog::kmodel() const noexcept
{
    return boundModel != nullptr ? boundModel : ownedModel.get();
}

void KDanteDeviceSetupDialog::kreleaseTab (int index)
{
    if (auto* screen = KgetScreenOfTab (index))
        screen->KreleaseDanteDevice();
}

// Moves the binding to the tab now selected. If that tab is already the stored one, its screen is
// rebound without a release here.
void KDanteDeviceSetupDialog::kbindSelectedTab()
{
    auto* model = kmodel();
    if (model == nullptr)
        return;
    const auto selected = getCurrentTabIndex();
    if (storedTab != selected)
        kreleaseTab (storedTab);
    storedTab = selected;
    if (auto* screen = KgetScreenOfTab (storedTab))
        screen->KsetDanteDevice (model, true);
    resized();
}

void KDanteDeviceSetupDialog::KactivateDialog (KPhysicalDevice* device)
{
    // A borrowed model would hide the new owned one in kmodel(), so it is let go first.
    kborrow (nullptr);
    discoveredDevice = device;
    auto made = KObjectFactory::KcreateObjectAs<KDanteConnectionDetailDevice> (kDanteDialogModelObjectID, nullptr, device);
    // The new model is in place before the old one goes, whose destruction releases its screen.
    auto previous = std::move (ownedModel);
    ownedModel = std::move (made);
    // Reset here rather than at the end of the scope, so the old model is gone before the screen
    // is bound to the new one.
    previous.reset();
    kbindSelectedTab();
}

void KDanteDeviceSetupDialog::KactivateDialog (KDanteConnectionDetailDevice* model)
{
    kborrow (model);
    discoveredDevice = nullptr;
    // A caller may pass the dialog's own model back; deleting it would leave boundModel without an
    // object.
    if (ownedModel.get() != model)
        ownedModel.reset();
    kbindSelectedTab();
}

void KDanteDeviceSetupDialog::KdeactivateDialog()
{
    // The selected and the stored tab are normally the same, and the second call then finds its
    // screen already released.
    kreleaseTab (getCurrentTabIndex());
    kreleaseTab (storedTab);
    storedTab = -1;
    kborrow (nullptr);
    discoveredDevice = nullptr;
    ownedModel.reset();
}

void KDanteDeviceSetupDialog::currentTabChanged (int newIndex, const juce::String&)
{
    auto* model = kmodel();
    if (model == nullptr)
        return;
    // The old screen lets go before the new one binds. Going from tab 0 to tab 2 releases the
    // general screen, stores 2 and binds the config screen.
    kreleaseTab (storedTab);
    storedTab = newIndex;
    if (auto* screen = KgetScreenOfTab (storedTab))
        screen->KsetDanteDevice (model, true);
    // Binding can change a screen's height, so the layout is computed again.
    resized();
}

void KDanteDeviceSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;
    KdeactivateDialog();
    KcloseWithResult (0);
}

int KDanteDeviceSetupDialog::KdialogDismissed()
{
    KdeactivateDialog();
    return 0;
}

void KDanteDeviceSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    // Painted after the base class so that the outline lies on top.
    KSetupDialogFrame::KpaintOutline (g, getLocalBounds());
}

void KDanteDeviceSetupDialog::resized()
{
    juce::TabbedComponent::resized();
    // The tabs are added while the windows are still being made.
    if (windows[kNumTabs - 1] == nullptr)
        return;
    // Both lists run in tab order, pairing each window with the screen it shows.
    KSetupDialogFrame::Klayout (getLocalBounds(), doneButton, { windows[0].get(), windows[1].get(), windows[2].get(), windows[3].get() },
                                { generalScreen.get(), networkScreen.get(), configScreen.get(), channelScreen.get() });
}
