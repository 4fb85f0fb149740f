/*
 * Owns the setup screens with their scroll windows and passes tab changes to a binding object,
 * which ties the visible tab's screen to the device. Screens are adopted during construction,
 * kaddScreenTab gives them tabs, and tabScreens leads from a tab index back to the screen when the
 * binding asks. Activation stores the device, lets kshowTabsFor arrange the tabs and binds the
 * current one; Done and dismissal unbind.
 */
#include "ui/setup/KDeviceSetupTabsDialog.h"

#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/KSetupDialogFrame.h"
#include "ui/setup/KSetupScreenLook.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    constexpr int kSetupTabsDoneRow = 219;
}

// The binding gets a callback instead of a list, so it also finds screens whose tabs are added
// later. No tab is made here; the adopted screens stay out of sight until kaddScreenTab is called
// for them.
KDeviceSetupTabsDialog::KDeviceSetupTabsDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop),
      binding ([this] (int index) { return KgetScreenOfTab (index); }),
      generalScreen (kadoptScreen (std::make_unique<KDeviceSetupGeneralScreen>())),
      networkScreen (kadoptScreen (std::make_unique<KDeviceSetupNetworkScreen>())),
      cardScreen (kadoptScreen (std::make_unique<KDeviceSetupCardConfigScreen>())),
      resourceScreen (kadoptScreen (std::make_unique<KDeviceSetupResourceScreen>()))
{
    doneButton.setButtonText (KUtility::KgetLocalizedText (kSetupTabsDoneRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);
    setTabBarDepth (25);
    setSize (600, 460);
}

KDeviceSetupTabsDialog::~KDeviceSetupTabsDialog()
{
    doneButton.removeListener (this);
    // The tabs hold the windows without owning them: take them off before they go, each
    // screen before its window.
    kclearScreenTabs();
    // The resets are spelled out because a pair destroys its members in reverse order, which would
    // take the window before its screen.
    for (auto& view : views)
    {
        view.first.reset();
        view.second.reset();
    }
}

void KDeviceSetupTabsDialog::kadoptView (std::unique_ptr<juce::Component> screen)
{
    if (screen->getHeight() == 0)
        screen->setSize (480, 100);
    auto window = std::make_unique<KScrollWindow>();
    // With false the window does not own the screen. The raw pointer stays valid below, as moving
    // a unique_ptr leaves the object where it is.
    window->setViewedComponent (screen.get(), false);
    views.emplace_back (std::move (screen), std::move (window));
}

KDeviceSetupScreen* KDeviceSetupTabsDialog::KgetScreenOfTab (int index) const
{
    // The index is -1 when there are no tabs, which gives null here.
    return index >= 0 && index < (int) tabScreens.size() ? tabScreens[(size_t) index] : nullptr;
}

void KDeviceSetupTabsDialog::kaddScreenTab (const juce::String& title, KDeviceSetupScreen* screen)
{
    for (const auto& view : views)
    {
        if (view.first.get() != screen)
            continue;

        // Known before the tab goes in: adding the first tab selects it, which binds its screen.
        tabScreens.push_back (screen);
        addTab (title, juce::Colour (KSetupScreenLook::kBackground), view.second.get(), false);
        return;
    }
    jassertfalse; // a screen the dialog did not take
}

void KDeviceSetupTabsDialog::kclearScreenTabs()
{
    // The tab change this makes releases the bound screen, found through the list.
    clearTabs();
    tabScreens.clear();
}

void KDeviceSetupTabsDialog::KactivateDialog (KPhysicalDevice* newDevice)
{
    // Returning here also keeps a null device from being dereferenced in the next step.
    if (! binding.KsetDevice (newDevice))
        return;
    kshowTabsFor (*newDevice);
    // Needed when kshowTabsFor leaves the tabs as they are: no tab change is then reported, so
    // nothing else would bind the screen.
    binding.KbindTab (getCurrentTabIndex());
    resized();
}

void KDeviceSetupTabsDialog::kshowTabsFor (KPhysicalDevice&) {}

void KDeviceSetupTabsDialog::currentTabChanged (int newIndex, const juce::String&)
{
    binding.KtabChanged (newIndex);
    resized();
}

void KDeviceSetupTabsDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;
    // The screens let go of the device before the dialog closes.
    binding.KunbindAll (getCurrentTabIndex());
    KcloseWithResult (0);
}

int KDeviceSetupTabsDialog::KdialogDismissed()
{
    binding.KunbindAll (getCurrentTabIndex());
    return 0;
}

void KDeviceSetupTabsDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    KSetupDialogFrame::KpaintOutline (g, getLocalBounds());
}

void KDeviceSetupTabsDialog::resized()
{
    juce::TabbedComponent::resized();
    // Windows without a tab are passed on too, not just the visible one.
    juce::Array<juce::Viewport*> windows;
    for (const auto& view : views)
        windows.add (view.second.get());
    KSetupDialogFrame::KlayoutWindows (getLocalBounds(), doneButton, windows);
}
