/*
 * Builds a tabbed setup dialog and keeps the screen of its visible tab tied to one adapter.
 * KgetInstance makes the cached dialog when the slot is empty; KactivateDialog then hands the
 * adapter to the binding, which asks kscreenOfTab for the screen to bind. Tab changes go through
 * the same binding, and so do Done and dismissal when they release the screens. Each change of
 * binding by activation or tab is followed by a new layout.
 */
#include "ui/setup/KVarlinkDeviceSetupDialog.h"

#include "foundation/KLocalizedText.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/setup/KVarlinkDeviceSetupGeneralScreen.h"
#include "ui/setup/KVarlinkDeviceSetupNetworkScreen.h"
#include "ui/setup/KVarlinkDeviceSetupSerialScreen.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    constexpr int kGeneralRow = 214;
    constexpr int kNetworkRow = 215;
    constexpr int kSerialRow = 605;
    constexpr int kDoneRow = 219;
    constexpr juce::uint32 kOutline = 0xFF808080;

    std::unique_ptr<KVarlinkDeviceSetupDialog>& cachedAdapterSetupDialog()
    {
        static std::unique_ptr<KVarlinkDeviceSetupDialog> instance;
        return instance;
    }
}

KVarlinkDeviceSetupDialog::KVarlinkDeviceSetupDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      generalScreen (std::make_unique<KVarlinkDeviceSetupGeneralScreen>()),
      generalWindow (std::make_unique<KScrollWindow>()),
      networkScreen (std::make_unique<KVarlinkDeviceSetupNetworkScreen>()),
      networkWindow (std::make_unique<KScrollWindow>()),
      serialScreen (std::make_unique<KVarlinkDeviceSetupSerialScreen>()),
      serialWindow (std::make_unique<KScrollWindow>()),
      binding ([this] (int index) { return kscreenOfTab (index); })
{
    doneButton.setButtonText (KUtility::KgetLocalizedText (kDoneRow));
    doneButton.addListener (this);

    const std::pair<KScrollWindow*, juce::Component*> views[] = {
        { generalWindow.get(), generalScreen.get() },
        { networkWindow.get(), networkScreen.get() },
        { serialWindow.get(), serialScreen.get() },
    };
    for (const auto& view : views)
    {
        view.second->setSize (480, 100);
        view.first->setViewedComponent (view.second, false);
    }

    addAndMakeVisible (doneButton);
    const juce::Colour background (KSetupScreenLook::kBackground);
    // The order of these calls fixes the indices that kscreenOfTab maps to screens. The first tab
    // added becomes current and already calls currentTabChanged, when the binding has no device
    // yet.
    addTab (KUtility::KgetLocalizedText (kGeneralRow), background, generalWindow.get(), false);
    addTab (KUtility::KgetLocalizedText (kNetworkRow), background, networkWindow.get(), false);
    addTab (KUtility::KgetLocalizedText (kSerialRow), background, serialWindow.get(), false);
    setTabBarDepth (25);
    setSize (600, 500);
}

KVarlinkDeviceSetupDialog::~KVarlinkDeviceSetupDialog()
{
    doneButton.removeListener (this);
    // The tabs hold the windows without owning them: take them off before they go.
    clearTabs();
    // Clearing the tabs reports a tab change, whose resized() goes through these windows and
    // screens, so they may be freed only afterwards.
    generalScreen.reset();
    generalWindow.reset();
    networkScreen.reset();
    networkWindow.reset();
    serialScreen.reset();
    serialWindow.reset();
}

KVarlinkDeviceSetupDialog* KVarlinkDeviceSetupDialog::KgetInstance()
{
    auto& instance = cachedAdapterSetupDialog();
    if (instance == nullptr)
    {
        instance.reset (new KVarlinkDeviceSetupDialog());
        // Runs once per dialog made: KreleaseInstance empties the slot, so the next call builds
        // and registers anew.
        KregisterCachedDialogRelease (kReleaseRank, &KVarlinkDeviceSetupDialog::KreleaseInstance);
    }
    return instance.get();
}

void KVarlinkDeviceSetupDialog::KreleaseInstance()
{
    cachedAdapterSetupDialog().reset();
}

KDeviceSetupScreen* KVarlinkDeviceSetupDialog::kscreenOfTab (int index) const
{
    switch (index)
    {
        case 0: return generalScreen.get();
        case 1: return networkScreen.get();
        case 2: return serialScreen.get();
        default: return nullptr;
    }
}

void KVarlinkDeviceSetupDialog::KactivateDialog (KPhysicalDevice* newDevice)
{
    // A null device ends here and leaves an earlier binding as it was.
    if (! binding.KsetDevice (newDevice))
        return;
    // Binding can give the screen a new height; resized() then keeps that height and sets only the
    // width.
    binding.KbindTab (getCurrentTabIndex());
    resized();
}

void KVarlinkDeviceSetupDialog::currentTabChanged (int newIndex, const juce::String&)
{
    binding.KtabChanged (newIndex);
    resized();
}

void KVarlinkDeviceSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;
    binding.KunbindAll (getCurrentTabIndex());
    KcloseWithResult (0);
}

int KVarlinkDeviceSetupDialog::KdialogDismissed()
{
    binding.KunbindAll (getCurrentTabIndex());
    return 0;
}

void KVarlinkDeviceSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    g.setColour (juce::Colour (kOutline));
    g.drawRect (getLocalBounds().toFloat(), 1.0f);
}

void KVarlinkDeviceSetupDialog::resized()
{
    // The base lays the tab contents out over its own area, so the sizes set below must come after
    // it.
    juce::TabbedComponent::resized();
    const auto w = getWidth();
    const auto h = getHeight();
    // At the initial 600 by 500 the button sits at x 263, y 456, and the windows are 596 by 421.
    doneButton.setBounds ((w - 4 - 70) / 2, h - 44, 70, 30);
    // A width of 600 gives screens of 576, 20 less than their windows. Below 504 they stay at 480,
    // so a narrower window has to scroll.
    const int screenWidth = w - 4 >= 500 ? w - 24 : 480;
    for (auto* window : { generalWindow.get(), networkWindow.get(), serialWindow.get() })
        window->setSize (w - 4, h - 79);
    for (auto* screen : std::initializer_list<juce::Component*> { generalScreen.get(), networkScreen.get(), serialScreen.get() })
        screen->setSize (screenWidth, screen->getHeight());
}
