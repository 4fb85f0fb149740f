#include "ui/setup/KDeviceForceDanteSetupDialog.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/KDeviceSetupForceDanteNetworkScreen.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/KSetupDialogFrame.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    constexpr int kForceDialogTabRows[KDeviceForceDanteSetupDialog::kNumTabs] = { 214, 215, 674, 102, 187 };
    constexpr int kForceDialogDoneRow = 219;

    std::unique_ptr<KDeviceForceDanteSetupDialog>& cachedForceDanteDialog()
    {
        static std::unique_ptr<KDeviceForceDanteSetupDialog> instance;
        return instance;
    }
}

KDeviceForceDanteSetupDialog::KDeviceForceDanteSetupDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      binding ([this] (int index) { return KgetScreenOfTab (index); }),
      generalScreen (std::make_unique<KDeviceSetupGeneralScreen>()),
      generalWindow (std::make_unique<KScrollWindow>()),
      networkScreen (std::make_unique<KDeviceSetupNetworkScreen>()),
      networkWindow (std::make_unique<KScrollWindow>()),
      cardScreen (std::make_unique<KDeviceSetupCardConfigScreen>()),
      cardWindow (std::make_unique<KScrollWindow>()),
      resourceScreen (std::make_unique<KDeviceSetupResourceScreen>()),
      resourceWindow (std::make_unique<KScrollWindow>()),
      danteScreen (std::make_unique<KDeviceSetupForceDanteNetworkScreen>()),
      danteWindow (std::make_unique<KScrollWindow>())
{
    doneButton.setButtonText (KUtility::KgetLocalizedText (kForceDialogDoneRow));
    doneButton.addListener (this);

    const std::pair<KScrollWindow*, juce::Component*> views[kNumTabs] = {
        { generalWindow.get(), generalScreen.get() }, { networkWindow.get(), networkScreen.get() },
        { cardWindow.get(), cardScreen.get() },       { resourceWindow.get(), resourceScreen.get() },
        { danteWindow.get(), danteScreen.get() },
    };
    const juce::Colour background (KSetupScreenLook::kBackground);
    for (int i = 0; i < kNumTabs; ++i)
    {
        if (views[i].second->getHeight() == 0)
            views[i].second->setSize (480, 100);
        views[i].first->setViewedComponent (views[i].second, false);
        addTab (KUtility::KgetLocalizedText (kForceDialogTabRows[i]), background, views[i].first, false);
    }

    addAndMakeVisible (doneButton);
    setTabBarDepth (25);
    setSize (600, 460);
}

KDeviceForceDanteSetupDialog::~KDeviceForceDanteSetupDialog()
{
    doneButton.removeListener (this);
    // The tabs hold the windows without owning them: take them off before they go.
    clearTabs();
    generalScreen.reset();
    generalWindow.reset();
    networkScreen.reset();
    networkWindow.reset();
    cardScreen.reset();
    cardWindow.reset();
    resourceScreen.reset();
    resourceWindow.reset();
    danteScreen.reset();
    danteWindow.reset();
}

KDeviceForceDanteSetupDialog* KDeviceForceDanteSetupDialog::KgetInstance()
{
    auto& instance = cachedForceDanteDialog();
    if (instance == nullptr)
    {
        instance.reset (new KDeviceForceDanteSetupDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KDeviceForceDanteSetupDialog::KreleaseInstance);
    }
    return instance.get();
}

void KDeviceForceDanteSetupDialog::KreleaseInstance()
{
    cachedForceDanteDialog().reset();
}

KDeviceSetupScreen* KDeviceForceDanteSetupDialog::KgetScreenOfTab (int index) const
{
    switch (index)
    {
        case 0: return generalScreen.get();
        case 1: return networkScreen.get();
        case 2: return cardScreen.get();
        case 3: return resourceScreen.get();
        case 4: return danteScreen.get();
        default: return nullptr;
    }
}

void KDeviceForceDanteSetupDialog::KactivateDialog (KPhysicalDevice* newDevice)
{
    if (! binding.KsetDevice (newDevice))
        return;
    binding.KbindTab (getCurrentTabIndex());
    resized();
}

void KDeviceForceDanteSetupDialog::currentTabChanged (int newIndex, const juce::String&)
{
    binding.KtabChanged (newIndex);
    resized();
}

void KDeviceForceDanteSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;
    binding.KunbindAll (getCurrentTabIndex());
    KcloseWithResult (0);
}

int KDeviceForceDanteSetupDialog::KdialogDismissed()
{
    binding.KunbindAll (getCurrentTabIndex());
    return 0;
}

void KDeviceForceDanteSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    KSetupDialogFrame::KpaintOutline (g, getLocalBounds());
}

void KDeviceForceDanteSetupDialog::resized()
{
    juce::TabbedComponent::resized();
    KSetupDialogFrame::Klayout (getLocalBounds(), doneButton,
                                { generalWindow.get(), networkWindow.get(), cardWindow.get(), resourceWindow.get(), danteWindow.get() },
                                { generalScreen.get(), networkScreen.get(), cardScreen.get(), resourceScreen.get(), danteScreen.get() });
}
