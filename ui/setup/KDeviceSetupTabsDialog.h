#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/setup/KSetupTabBinding.h"
#include "ui/widgets/KAsyncDialog.h"

#include <memory>
#include <utility>
#include <vector>

class KDeviceSetupCardConfigScreen;
class KDeviceSetupGeneralScreen;
class KDeviceSetupNetworkScreen;
class KDeviceSetupResourceScreen;
class KDeviceSetupScreen;
class KPhysicalDevice;
class KScrollWindow;

/** What the tabbed setup dialogs of a discovered device share: the screens, each in a scroll
    window of its own (the general, network, card configuration and resource screens in
    every one), the Done button, and the binding of the visible tab's screen to the device,
    which Done, Escape and the window's close button release. The dialogs differ in the
    screens they add, which tabs show them and when the tabs are made. Message thread only;
    the device is not owned. */
class KDeviceSetupTabsDialog : public KBaseDialog,
                               public juce::TabbedComponent,
                               public juce::Button::Listener,
                               public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 30;
    static constexpr int kTitleRow = 216;

    ~KDeviceSetupTabsDialog() override;

    /** Stores the device; when it is not null lays out the tabs for it (kshowTabsFor) and
        binds the screen of the visible tab. */
    void KactivateDialog (KPhysicalDevice* device);

    KPhysicalDevice* KgetDevice() const noexcept { return binding.KgetDevice(); }
    int KgetCurrentTab() const noexcept { return binding.KgetCurrentTab(); }

    /** The screen shown by a tab index; null for another index. */
    KDeviceSetupScreen* KgetScreenOfTab (int index) const;

    KDeviceSetupGeneralScreen& KgetGeneralScreen() noexcept { return *generalScreen; }
    KDeviceSetupNetworkScreen& KgetNetworkScreen() noexcept { return *networkScreen; }
    KDeviceSetupCardConfigScreen& KgetCardConfigScreen() noexcept { return *cardScreen; }
    KDeviceSetupResourceScreen& KgetResourceScreen() noexcept { return *resourceScreen; }
    juce::TextButton& KgetDoneButton() noexcept { return doneButton; }

    void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    void buttonClicked (juce::Button* button) override;

    /** The window closes without Done: as Done, result 0. */
    int KdialogDismissed() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

protected:
    KDeviceSetupTabsDialog();

    /** Takes the screen into a scroll window of its own (a screen without a height gets
        480 x 100 first) and gives it back for the dialog's own use; the dialog owns both. */
    template <typename Screen>
    Screen* kadoptScreen (std::unique_ptr<Screen> screen)
    {
        auto* held = screen.get();
        kadoptView (std::move (screen));
        return held;
    }

    /** Adds a tab that shows a screen the dialog took, in its window. */
    void kaddScreenTab (const juce::String& title, KDeviceSetupScreen* screen);

    /** Removes every tab; the screen bound to the visible one is released. */
    void kclearScreenTabs();

    /** The tabs for the device being activated; the dialog's tabs stay as they are unless
        a dialog lays them out per device. */
    virtual void kshowTabsFor (KPhysicalDevice& device);

    /** The one dialog of its kind, made by make on first use and released with the other
        cached dialogs. */
    template <typename Dialog, typename Make>
    static Dialog* kcachedInstance (Make make)
    {
        auto& slot = kcachedSlot<Dialog>();
        if (slot == nullptr)
        {
            slot.reset (make());
            KregisterCachedDialogRelease (kReleaseRank, &kreleaseCached<Dialog>);
        }
        return slot.get();
    }

    template <typename Dialog>
    static void kreleaseCached()
    {
        kcachedSlot<Dialog>().reset();
    }

    KSetupTabBinding binding;

private:
    void kadoptView (std::unique_ptr<juce::Component> screen);

    juce::TextButton doneButton;

    // Screen and window, in the order taken; the tabs show the windows without owning them.
    std::vector<std::pair<std::unique_ptr<juce::Component>, std::unique_ptr<KScrollWindow>>> views;

    // The screen of each tab, in tab order.
    std::vector<KDeviceSetupScreen*> tabScreens;

protected:
    // The screens every device setup shows, owned by the views (so made after them).
    KDeviceSetupGeneralScreen* const generalScreen;
    KDeviceSetupNetworkScreen* const networkScreen;
    KDeviceSetupCardConfigScreen* const cardScreen;
    KDeviceSetupResourceScreen* const resourceScreen;

private:

    template <typename Dialog>
    static std::unique_ptr<Dialog>& kcachedSlot()
    {
        static std::unique_ptr<Dialog> slot;
        return slot;
    }

    JUCE_DECLARE_NON_COPYABLE (KDeviceSetupTabsDialog)
};
