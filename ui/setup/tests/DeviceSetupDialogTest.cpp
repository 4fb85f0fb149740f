/*
 * Drives the dialog through clicks and key presses and reads back which screen the device is tied
 * to. OpenSetupDialog activates the shared dialog for a device, launches its window and waits for
 * it to show; its destructor closes what is still open and waits until the window is gone.
 * screensBoundTo gives the binding as a string, compared before and after a tab change, Done or
 * Escape. The dialog object outlives its window, so it can still be questioned after closing;
 * ReleaseDialogs drops it at the end and so is declared before OpenSetupDialog.
 */
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupBluetoothScreen.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupRelvaAmpScreen.h"
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/KDeviceSetupUSBScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The tabbed setup of one discovered device: the fourth tab by model, only the visible tab's
// screen bound, every way out unbinding it, and a destroyed device never handed out again.

namespace
{
    using KSetupScreenTest::KJovIOWorld;
    using Fourth = KDeviceSetupDialog::KFourthTab;

    /** Which of the seven screens the device reaches, as flags in the dialog's screen order. */
    std::string screensBoundTo (KDeviceSetupDialog& dialog, KPhysicalDevice& device)
    {
        // A flag is 1 only when both sides agree: the device lists the screen and the screen
        // points back at the device. The order is general, network, card, resource, Bluetooth,
        // USB, amplifier, so "0000100" means that the Bluetooth screen alone is bound.
        const auto& listeners = device.KgetStatusListeners();
        std::string flags;
        for (KDeviceSetupScreen* screen : std::initializer_list<KDeviceSetupScreen*> {
                 &dialog.KgetGeneralScreen(), &dialog.KgetNetworkScreen(), &dialog.KgetCardConfigScreen(),
                 &dialog.KgetResourceScreen(), &dialog.KgetBluetoothScreen(), &dialog.KgetUSBScreen(), &dialog.KgetAmpScreen() })
            flags += listeners.Kcontains (screen) && screen->KgetPhysicalDevice() == &device ? "1" : "0";
        return flags;
    }

    juce::StringArray tabNames (KDeviceSetupDialog& dialog)
    {
        return dialog.getTabNames();
    }

    struct OpenSetupDialog
    {
        explicit OpenSetupDialog (KPhysicalDevice* device, int width = 600)
        {
            // Counted before the launch, so that the destructor can tell when the desktop is back
            // to as many windows as it had.
            desktopBefore = juce::Desktop::getInstance().getNumComponents();
            dialog = KDeviceSetupDialog::KgetInstance();
            dialog->setSize (width, 460);
            dialog->KactivateDialog (device);
            KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KDeviceSetupDialog::kTitleRow), true, true, 0);
            // ASSERT macros cannot be used in a constructor, as they return from the function. The
            // result is kept here and the tests assert it.
            shown = KTest::KpumpMessagesUntil ([this] { return dialog->isShowing(); }, 20000);
        }

        ~OpenSetupDialog()
        {
            // A test that went through Done or Escape may have no window left here; then only the
            // wait below remains. Waiting matters because the window goes later, through the
            // message loop, and a leftover one would upset the next count.
            if (auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>())
                KTest::KcloseWindow (*window);
            // The window deletes itself after it closes.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([this] {
                return ! dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
            }, 20000));
        }

        void clickTab (int index) { KSetupScreenTest::KclickOn (*dialog->getTabbedButtonBar().getTabButton (index)); }
        bool closed() { return KTest::KpumpMessagesUntil ([this] { return ! dialog->isShowing(); }, 20000); }

        KDeviceSetupDialog* dialog = nullptr;
        int desktopBefore = 0;
        bool shown = false;
    };

    struct ReleaseDialogs
    {
        ~ReleaseDialogs() { KBaseDialog::KreleaseCachedDialogs(); }
    };
}

// The match is by exact text: "Jov-IO-BT" differs from "JOV-IO-BT" in case alone and "JOV-IO-BT "
// in one trailing space, yet both fall back to resource usage, as does an empty name. The cached
// dialog is kept from case to case, so its fourth tab must also change with the model.
TEST (DeviceSetupDialog, TheModelNameChoosesTheFourthTabExactly)
{
    struct Case { const char* model; Fourth tab; const char* name; };
    const Case cases[] = {
        { "JOV-IO-BT", Fourth::bluetooth, "Bluetooth Configuration" },
        { "JOV-IO-USB", Fourth::usb, "USB Config" },
        { "RELVA-AMP", Fourth::amplifier, "Amp Config" },
        { "Jov-IO-BT", Fourth::resourceUsage, "Resource Usage" },
        { "Jov-IO-USB", Fourth::resourceUsage, "Resource Usage" },
        { "relva-amp", Fourth::resourceUsage, "Resource Usage" },
        { "JOV-IO-BT ", Fourth::resourceUsage, "Resource Usage" },
        { "", Fourth::resourceUsage, "Resource Usage" },
    };
    ReleaseDialogs release;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.model);
        EXPECT_EQ (c.tab, KDeviceSetupDialog::KfourthTabFor (c.model));

        KJovIOWorld world (true, c.model);
        OpenSetupDialog d (world.device.get());
        ASSERT_TRUE (d.shown);
        EXPECT_EQ (juce::StringArray ({ "General", "Network", "Device Option Configuration", c.name }), tabNames (*d.dialog));
        d.clickTab (3);
        // The four possible fourth screens hold the last four places of the string; tabs 0 to 2
        // hold the first three.
        const std::string fourth = c.tab == Fourth::bluetooth ? "0000100"
                                 : c.tab == Fourth::usb       ? "0000010"
                                 : c.tab == Fourth::amplifier ? "0000001"
                                                              : "0001000";
        EXPECT_EQ (fourth, screensBoundTo (*d.dialog, *world.device));
        // Equal screens show that the dialog's own idea of the current tab followed the click.
        EXPECT_EQ (d.dialog->KgetScreenOfTab (3), d.dialog->KgetScreenOfTab (d.dialog->KgetCurrentTab()));
        KSetupScreenTest::KclickOn (d.dialog->KgetDoneButton());
        EXPECT_TRUE (d.closed());
        // The device is still alive here, so the zeros come from closing the dialog and not from
        // the device's end.
        EXPECT_EQ ("0000000", screensBoundTo (*d.dialog, *world.device));
    }
}

TEST (DeviceSetupDialog, ATabChangeMovesTheBindingAndStopsTheLeftScreensPoll)
{
    ReleaseDialogs release;
    KJovIOWorld world (true, "Some Rack");
    OpenSetupDialog d (world.device.get());
    ASSERT_TRUE (d.shown);
    auto& device = *world.device;

    EXPECT_EQ ("1000000", screensBoundTo (*d.dialog, device));
    EXPECT_EQ (0, d.dialog->KgetCurrentTab());
    d.clickTab (1);
    EXPECT_EQ ("0100000", screensBoundTo (*d.dialog, device));
    // The network screen runs a timer while it is bound. Leaving its tab must stop that timer, or
    // it would go on firing for a screen without a device.
    EXPECT_TRUE (d.dialog->KgetNetworkScreen().isTimerRunning());
    d.clickTab (3);
    EXPECT_EQ ("0001000", screensBoundTo (*d.dialog, device));
    EXPECT_FALSE (d.dialog->KgetNetworkScreen().isTimerRunning());
    EXPECT_EQ (nullptr, d.dialog->KgetNetworkScreen().KgetPhysicalDevice());
    d.clickTab (2);
    EXPECT_EQ ("0010000", screensBoundTo (*d.dialog, device));
    EXPECT_EQ (2, d.dialog->KgetCurrentTab());

    KSetupScreenTest::KclickOn (d.dialog->KgetDoneButton());
    // Checked before closed() waits for the window: Done itself has to unbind, clear the device
    // and set the current tab to -1.
    EXPECT_EQ ("0000000", screensBoundTo (*d.dialog, device));
    EXPECT_EQ (nullptr, d.dialog->KgetDevice());
    EXPECT_EQ (-1, d.dialog->KgetCurrentTab());
    EXPECT_TRUE (d.closed());

    // A tab change without a device binds nothing.
    d.dialog->setCurrentTabIndex (1);
    // The tab component still has its tabs after closing and can report a change, so the change
    // handling has to cope with a null device. The network tab is chosen because a wrong binding
    // would also show in its timer.
    EXPECT_EQ ("0000000", screensBoundTo (*d.dialog, device));
    EXPECT_FALSE (d.dialog->KgetNetworkScreen().isTimerRunning());
}

// Neither way out passes through the Done button, so both need to reach the same release of the
// device. The network tab is open in each case, which lets the stopped timer be checked along with
// the binding.
TEST (DeviceSetupDialog, ClosingTheWindowUnbindsTheVisibleScreen)
{
    struct Case { const char* what; bool escape; };
    ReleaseDialogs release;
    for (const auto& c : { Case { "close button", false }, Case { "Escape", true } })
    {
        SCOPED_TRACE (c.what);
        KJovIOWorld world (true, "Some Rack");
        OpenSetupDialog d (world.device.get());
        ASSERT_TRUE (d.shown);
        d.clickTab (1);
        ASSERT_EQ ("0100000", screensBoundTo (*d.dialog, *world.device));

        if (c.escape)
            KTest::KpressKey (*d.dialog, juce::KeyPress (juce::KeyPress::escapeKey));
        else
            KTest::KcloseWindow (*d.dialog->findParentComponentOfClass<juce::DialogWindow>());
        ASSERT_TRUE (d.closed());
        EXPECT_EQ ("0000000", screensBoundTo (*d.dialog, *world.device));
        EXPECT_FALSE (d.dialog->KgetNetworkScreen().isTimerRunning());
        EXPECT_EQ (nullptr, d.dialog->KgetDevice());
    }
}

TEST (DeviceSetupDialog, ASecondDeviceGetsItsOwnTabsAndStartsOnGeneral)
{
    ReleaseDialogs release;
    {
        KJovIOWorld first (true, "JOV-IO-BT");
        OpenSetupDialog d (first.device.get());
        ASSERT_TRUE (d.shown);
        d.clickTab (3);
        KSetupScreenTest::KclickOn (d.dialog->KgetDoneButton());
        ASSERT_TRUE (d.closed());
    }
    KJovIOWorld second (true, "RELVA-AMP");
    OpenSetupDialog d (second.device.get());
    ASSERT_TRUE (d.shown);
    // Both the tab component's index and the dialog's own record have to return to 0, although the
    // previous use ended on tab 3.
    EXPECT_EQ (0, d.dialog->getCurrentTabIndex());
    EXPECT_EQ (0, d.dialog->KgetCurrentTab());
    EXPECT_EQ ("Amp Config", d.dialog->getTabNames()[3]);
    EXPECT_EQ ("1000000", screensBoundTo (*d.dialog, *second.device));
    // The screen that was the fourth tab for the first device must not keep a pointer to it, as
    // that device was destroyed with the block above.
    EXPECT_EQ (nullptr, d.dialog->KgetBluetoothScreen().KgetPhysicalDevice());
}

TEST (DeviceSetupDialog, ADestroyedDeviceIsNeverBoundAgain)
{
    ReleaseDialogs release;
    KJovIOWorld world (true, "Some Rack");
    OpenSetupDialog d (world.device.get());
    ASSERT_TRUE (d.shown);
    d.clickTab (1);

    // The device goes while the network screen is bound to it, so both the dialog and that screen
    // have to drop their pointers.
    world.device.reset();
    EXPECT_EQ (nullptr, d.dialog->KgetDevice());
    EXPECT_EQ (nullptr, d.dialog->KgetNetworkScreen().KgetPhysicalDevice());
    // Tab 1 is open, so each click in this order is a real change. The round ends on tab 1 again,
    // which puts the polling screen in view for the timer check below.
    for (int tab : { 0, 2, 3, 1 })
    {
        d.clickTab (tab);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (nullptr, d.dialog->KgetScreenOfTab (i)->KgetPhysicalDevice()) << tab << " " << i;
    }
    EXPECT_FALSE (d.dialog->KgetNetworkScreen().isTimerRunning());
    KSetupScreenTest::KclickOn (d.dialog->KgetDoneButton());
    EXPECT_TRUE (d.closed());
}

// A screen is 24 narrower than the dialog but not below 480: 503 would give 479 and is held at
// 480, 504 gives exactly 480, and 600 gives 576. The Done button is 70 wide and centred in the
// width less 4, so at 600 it starts at 263, with its top at 416.
TEST (DeviceSetupDialog, NarrowDialogsScrollTheirScreensSideways)
{
    struct Case { int width; int screenWidth; };
    ReleaseDialogs release;
    for (const auto& c : { Case { 450, 480 }, Case { 503, 480 }, Case { 504, 480 }, Case { 600, 576 }, Case { 800, 776 } })
    {
        SCOPED_TRACE (c.width);
        KJovIOWorld world (true, "Some Rack");
        OpenSetupDialog d (world.device.get(), c.width);
        ASSERT_TRUE (d.shown);
        // Set again once the window is up, so that the expected widths follow from c.width
        // whatever size the launch left.
        d.dialog->setSize (c.width, 460);
        for (int tab = 0; tab < 4; ++tab)
            EXPECT_EQ (c.screenWidth, d.dialog->KgetScreenOfTab (tab)->getWidth());
        EXPECT_EQ (juce::Rectangle<int> ((c.width - 4 - 70) / 2, 460 - 44, 70, 30), d.dialog->KgetDoneButton().getBounds());
    }
}

TEST (DeviceSetupDialog, EachModelsTabsShowASimulatedDevice)
{
    ReleaseDialogs release;
    struct Case { const char* model; const char* name; };
    for (const auto& c : { Case { "Some Rack", "setup-device-resource" }, Case { "JOV-IO-BT", "setup-device-bluetooth" },
                           Case { "JOV-IO-USB", "setup-device-usb" }, Case { "RELVA-AMP", "setup-device-amp" } })
    {
        KJovIOWorld world (true, c.model);
        OpenSetupDialog d (world.device.get());
        ASSERT_TRUE (d.shown);
        d.clickTab (3);
        KTest::KwriteSnapshot (*d.dialog, c.name);
        // The first three tabs do not depend on the model, so one model is enough for their
        // pictures.
        if (juce::String (c.model) == "Some Rack")
            for (int tab = 0; tab < 3; ++tab)
            {
                d.clickTab (tab);
                KTest::KwriteSnapshot (*d.dialog, juce::String ("setup-device-tab") + juce::String (tab));
            }
    }
}
