#include "ui/setup/KDeviceSetupDialog.h"

#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupBluetoothScreen.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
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
    constexpr int kSetupGeneralRow = 214;
    constexpr int kSetupNetworkRow = 215;
    constexpr int kSetupCardConfigRow = 674;
    constexpr int kSetupResourceRow = 102;
    constexpr int kSetupBluetoothRow = 962;
    constexpr int kSetupDoneRow = 219;

    std::unique_ptr<KDeviceSetupDialog>& cachedDeviceSetupDialog()
    {
        static std::unique_ptr<KDeviceSetupDialog> instance;
        return instance;
    }
}

KDeviceSetupDialog::KFourthTab KDeviceSetupDialog::KfourthTabFor (const juce::String& modelName)
{
    // The device records' own spelling of the models, compared exactly.
    if (modelName == "JOV-IO-BT")
        return KFourthTab::bluetooth;
    if (modelName == "JOV-IO-USB")
        return KFourthTab::usb;
    if (modelName == "RELVA-AMP")
        return KFourthTab::amplifier;
    return KFourthTab::resourceUsage;
}

KDeviceSetupDialog::KDeviceSetupDialog()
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
      bluetoothScreen (std::make_unique<KDeviceSetupBluetoothScreen>()),
      bluetoothWindow (std::make_unique<KScrollWindow>()),
      usbScreen (std::make_unique<KDeviceSetupUSBScreen>()),
      usbWindow (std::make_unique<KScrollWindow>()),
      ampScreen (std::make_unique<KDeviceSetupRelvaAmpScreen>()),
      ampWindow (std::make_unique<KScrollWindow>())
{
    doneButton.setButtonText (KUtility::KgetLocalizedText (kSetupDoneRow));
    doneButton.addListener (this);

    const std::pair<KScrollWindow*, juce::Component*> views[] = {
        { generalWindow.get(), generalScreen.get() },     { networkWindow.get(), networkScreen.get() },
        { cardWindow.get(), cardScreen.get() },           { resourceWindow.get(), resourceScreen.get() },
        { bluetoothWindow.get(), bluetoothScreen.get() }, { usbWindow.get(), usbScreen.get() },
        { ampWindow.get(), ampScreen.get() },
    };
    for (const auto& view : views)
    {
        if (view.second->getHeight() == 0)
            view.second->setSize (480, 100);
        view.first->setViewedComponent (view.second, false);
    }

    addAndMakeVisible (doneButton);
    setTabBarDepth (25);
    setSize (600, 460);
}

KDeviceSetupDialog::~KDeviceSetupDialog()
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
    bluetoothScreen.reset();
    bluetoothWindow.reset();
    usbScreen.reset();
    usbWindow.reset();
    ampScreen.reset();
    ampWindow.reset();
}

KDeviceSetupDialog* KDeviceSetupDialog::KgetInstance()
{
    auto& instance = cachedDeviceSetupDialog();
    if (instance == nullptr)
    {
        instance.reset (new KDeviceSetupDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KDeviceSetupDialog::KreleaseInstance);
    }
    return instance.get();
}

void KDeviceSetupDialog::KreleaseInstance()
{
    cachedDeviceSetupDialog().reset();
}

KDeviceSetupScreen* KDeviceSetupDialog::KgetScreenOfTab (int index) const
{
    switch (index)
    {
        case 0: return generalScreen.get();
        case 1: return networkScreen.get();
        case 2: return cardScreen.get();
        case 3: return fourthScreen;
        default: return nullptr;
    }
}

void KDeviceSetupDialog::KactivateDialog (KPhysicalDevice* newDevice)
{
    if (! binding.KsetDevice (newDevice))
        return;

    // Removing the tabs releases the screen bound before; adding the first selects it.
    clearTabs();
    const juce::Colour background (KSetupScreenLook::kBackground);
    addTab (KUtility::KgetLocalizedText (kSetupGeneralRow), background, generalWindow.get(), false);
    addTab (KUtility::KgetLocalizedText (kSetupNetworkRow), background, networkWindow.get(), false);
    addTab (KUtility::KgetLocalizedText (kSetupCardConfigRow), background, cardWindow.get(), false);

    switch (KfourthTabFor (newDevice->KgetModelName()))
    {
        case KFourthTab::bluetooth:
            fourthScreen = bluetoothScreen.get();
            addTab (KUtility::KgetLocalizedText (kSetupBluetoothRow), background, bluetoothWindow.get(), false);
            break;
        case KFourthTab::usb:
            fourthScreen = usbScreen.get();
            addTab ("USB Config", background, usbWindow.get(), false);
            break;
        case KFourthTab::amplifier:
            fourthScreen = ampScreen.get();
            addTab ("Amp Config", background, ampWindow.get(), false);
            break;
        case KFourthTab::resourceUsage:
            fourthScreen = resourceScreen.get();
            addTab (KUtility::KgetLocalizedText (kSetupResourceRow), background, resourceWindow.get(), false);
            break;
    }

    binding.KbindTab (getCurrentTabIndex());
    resized();
}

void KDeviceSetupDialog::currentTabChanged (int newIndex, const juce::String&)
{
    binding.KtabChanged (newIndex);
    resized();
}

void KDeviceSetupDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;
    binding.KunbindAll (getCurrentTabIndex());
    KcloseWithResult (0);
}

int KDeviceSetupDialog::KdialogDismissed()
{
    binding.KunbindAll (getCurrentTabIndex());
    return 0;
}

void KDeviceSetupDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    KSetupDialogFrame::KpaintOutline (g, getLocalBounds());
}

void KDeviceSetupDialog::resized()
{
    juce::TabbedComponent::resized();
    KSetupDialogFrame::Klayout (getLocalBounds(), doneButton,
                                { generalWindow.get(), networkWindow.get(), cardWindow.get(), resourceWindow.get(),
                                  bluetoothWindow.get(), usbWindow.get(), ampWindow.get() },
                                { generalScreen.get(), networkScreen.get(), cardScreen.get(), resourceScreen.get(),
                                  bluetoothScreen.get(), usbScreen.get(), ampScreen.get() });
}
