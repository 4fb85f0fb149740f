/*
 * Follows a dialog that serves two kinds of screens: those bound to the device itself and those
 * bound to a Dante model made by the dialog on activation. WithDanteFixture registers the object
 * factory, which the model depends on, and fetches the dialog; its destructor releases the cached
 * dialogs, so each fixture starts afresh. The tests activate, click through the tabs and leave by
 * Done, Escape or a new activation. withDanteBound then shows which tab is bound, and ModelGone
 * records whether the old model was deleted. A world is declared before the fixture, so its device
 * outlives the dialog's use of it.
 */
#include "devices/KDanteConnectionDetailDevice.h"
#include "devices/KDeviceObjectRegistration.h"
#include "model/KObjectFactory.h"
#include "ui/setup/KDanteDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupScreen.h"
#include "ui/setup/KDeviceWithDanteSetupDialog.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"
#include "tests/support/KDialogResultRecorder.h"

// The setup of a device with a found Dante interface: eight tabs, the fourth by model, the
// device's screens bound to the device and the Dante screens to the model the dialog owns, one
// screen at a time, and nothing left bound to a device the dialog has left.

namespace
{
    using KSetupScreenTest::KJovIOWorld;

    /** Which of the eight tabs' screens are bound, as flags in tab order. */
    std::string withDanteBound (KDeviceWithDanteSetupDialog& dialog, KPhysicalDevice& device)
    {
        std::string flags;
        for (int tab = 0; tab < KDeviceWithDanteSetupDialog::kNumTabs; ++tab)
        {
            bool bound = false;
            if (auto* screen = dialog.KgetScreenOfTab (tab))
                bound = screen->KgetPhysicalDevice() == &device && device.KgetStatusListeners().Kcontains (screen);
            // The null check is needed after Done: screen and dialog then both hold null, and the
            // comparison alone would count that as bound.
            if (auto* dante = dialog.KgetDanteScreenOfTab (tab))
                bound = dante->KgetDanteDevice() != nullptr && dante->KgetDanteDevice() == dialog.KgetDanteDevice();
            flags += bound ? "1" : "0";
        }
        return flags;
    }

    /** True when a device screen the dialog can show still listens to the device. */
    bool anyScreenListensTo (KDeviceWithDanteSetupDialog& dialog, KPhysicalDevice& device)
    {
        // Takes in the four candidates for the fourth tab, including those not shown for the
        // current model, since one of them may have been bound for an earlier device.
        std::vector<KDeviceSetupScreen*> screens { dialog.KgetScreenOfTab (0), dialog.KgetScreenOfTab (1), dialog.KgetScreenOfTab (2) };
        for (int kind = 0; kind < 4; ++kind)
            screens.push_back (dialog.KgetFourthScreen (kind));
        // One side is enough here, unlike in withDanteBound: a listener entry or a pointer left
        // behind each counts as still listening.
        for (auto* screen : screens)
            if (device.KgetStatusListeners().Kcontains (screen) || screen->KgetPhysicalDevice() == &device)
                return true;
        return false;
    }

    // Notes the end of a component through its destroyed listeners, so a test can ask about a
    // model without touching the deleted object. The component passed in must not be null.
    struct ModelGone : KComponentDestroyedListener
    {
        explicit ModelGone (KComponent* c) : watched (c) { watched->KaddComponentDestroyedListener (this); }
        // Once the component is gone its pointer is dead, so the listener is removed only from one
        // that still lives.
        ~ModelGone() override
        {
            if (! gone)
                watched->KremoveComponentDestroyedListener (this);
        }
        void KcomponentDestroyed (KComponent*) override { gone = true; }
        KComponent* watched;
        bool gone = false;
    };

    // Holds the dialog and, after show(), its place on the desktop. Tests that launch a window or
    // check the layout alone do without show().
    struct WithDanteFixture
    {
        WithDanteFixture()
        {
            KObjectFactory::KregisterDeviceObjects();
            dialog = KDeviceWithDanteSetupDialog::KgetInstance();
            dialog->setSize (600, 460);
        }

        ~WithDanteFixture()
        {
            // A child that still holds the focus would hand it on while the tabs go.
            juce::Component::unfocusAllComponents();
            // The desktop holder refers to the dialog, so it has to go before the cached dialogs
            // are released.
            shown.reset();
            KBaseDialog::KreleaseCachedDialogs();
        }

        void show() { shown = std::make_unique<KTest::KOnDesktop> (*dialog); }
        void clickTab (int index) { KSetupScreenTest::KclickOn (*dialog->getTabbedButtonBar().getTabButton (index)); }

        KDeviceWithDanteSetupDialog* dialog = nullptr;
        std::unique_ptr<KTest::KOnDesktop> shown;
    };
}

TEST (DeviceWithDanteSetupDialog, EightTabsWithTheFourthByModel)
{
    struct Case { const char* model; const char* fourth; };
    for (const auto& c : { Case { "RELVA-AMP", "Amp Config" }, Case { "JOV-IO-BT", "Bluetooth Configuration" },
                           Case { "JOV-IO-USB", "USB Config" }, Case { "relva-amp", "Resource Usage" } })
    {
        SCOPED_TRACE (c.model);
        KJovIOWorld world (true, c.model);
        WithDanteFixture f;
        f.show();
        f.dialog->KactivateDialog (world.device.get());
        EXPECT_EQ (juce::StringArray ({ "General", "Network", "Device Option Configuration", c.fourth, "Dante", "Dante Network Setup",
                                        "Dante Config", "Dante Channel Setup" }),
                   f.dialog->getTabNames());
        // Activation alone binds the General screen; no tab has been clicked yet.
        EXPECT_EQ ("10000000", withDanteBound (*f.dialog, *world.device));
        ASSERT_NE (nullptr, f.dialog->KgetDanteDevice());
        // The Dante model is made for this device and has to point back at it.
        EXPECT_EQ (world.device.get(), f.dialog->KgetDanteDevice()->KgetMappedPhysicalDevice());
    }
}

TEST (DeviceWithDanteSetupDialog, ATabChangeMovesTheBindingBetweenDeviceAndDanteScreens)
{
    KJovIOWorld world (true, "RELVA-AMP");
    WithDanteFixture f;
    f.show();
    f.dialog->KactivateDialog (world.device.get());
    auto& device = *world.device;

    f.clickTab (3);
    EXPECT_EQ ("00010000", withDanteBound (*f.dialog, device));
    // Index 3 among the fourth-tab screens is the amplifier's. The equality shows that the tab
    // holds that very screen.
    EXPECT_EQ (f.dialog->KgetFourthScreen (3), f.dialog->KgetScreenOfTab (3));
    f.clickTab (5);
    EXPECT_EQ ("00000100", withDanteBound (*f.dialog, device));
    EXPECT_EQ (nullptr, f.dialog->KgetScreenOfTab (3)->KgetPhysicalDevice());

    // The Dante screens are bound with the flag false: the Dante name stays with the Dante
    // device's own dialog.
    f.clickTab (4);
    EXPECT_EQ ("00001000", withDanteBound (*f.dialog, device));
    // The cast gives null if tab 4 holds another kind of screen, which the assertion below catches
    // before the pointer is used.
    auto* general = dynamic_cast<KDanteDeviceSetupGeneralScreen*> (f.dialog->KgetDanteScreenOfTab (4));
    ASSERT_NE (nullptr, general);
    EXPECT_FALSE (general->KisNameChangeable());

    f.clickTab (1);
    EXPECT_EQ ("01000000", withDanteBound (*f.dialog, device));
    EXPECT_EQ (1, f.dialog->KgetCurrentTab());
}

TEST (DeviceWithDanteSetupDialog, ASecondDeviceReplacesTheModelAndLeavesNothingOnTheFirst)
{
    KJovIOWorld first (true, "RELVA-AMP");
    KJovIOWorld second (true, "JOV-IO-USB");
    WithDanteFixture f;
    f.show();
    f.dialog->KactivateDialog (first.device.get());
    f.clickTab (6);
    // The first device is left while a Dante screen is bound, so the next activation has to
    // release that screen before its model goes.
    EXPECT_EQ ("00000010", withDanteBound (*f.dialog, *first.device));
    ModelGone firstModel (f.dialog->KgetDanteDevice());

    // Activated again without Done in between: the dialog must do the clean-up for the first
    // device by itself.
    f.dialog->KactivateDialog (second.device.get());
    EXPECT_TRUE (firstModel.gone);
    EXPECT_FALSE (anyScreenListensTo (*f.dialog, *first.device));
    EXPECT_EQ ("USB Config", f.dialog->getTabNames()[3]);
    EXPECT_EQ ("10000000", withDanteBound (*f.dialog, *second.device));
    EXPECT_EQ (second.device.get(), f.dialog->KgetDanteDevice()->KgetMappedPhysicalDevice());
}

TEST (DeviceWithDanteSetupDialog, DoneReleasesTheScreenAndDeletesTheModel)
{
    KJovIOWorld world (true, "RELVA-AMP");
    WithDanteFixture f;
    f.show();
    f.dialog->KactivateDialog (world.device.get());
    f.clickTab (7);
    ModelGone model (f.dialog->KgetDanteDevice());

    juce::StringArray results;
    KTest::KDialogResultRecorder recorder ("tile", results);
    f.dialog->KaddResultListener (&recorder);
    KSetupScreenTest::KclickOn (f.dialog->KgetDoneButton());
    // The recorder is a local that goes before the fixture does, so it is taken off the dialog
    // while both exist.
    f.dialog->KremoveResultListener (&recorder);

    // Comparing the whole array also shows that the click sent one result and not several.
    EXPECT_EQ (juce::StringArray ({ "tile:-1=0" }), results);
    EXPECT_TRUE (model.gone);
    EXPECT_EQ (nullptr, f.dialog->KgetDanteDevice());
    EXPECT_EQ (nullptr, f.dialog->KgetDevice());
    EXPECT_EQ (-1, f.dialog->KgetCurrentTab());
    EXPECT_EQ ("00000000", withDanteBound (*f.dialog, *world.device));

    // The tabs stay until the next activation, and moving among them binds nothing.
    f.clickTab (2);
    EXPECT_EQ ("00000000", withDanteBound (*f.dialog, *world.device));
}

TEST (DeviceWithDanteSetupDialog, EscapeClosesAndUnbindsLikeDone)
{
    KJovIOWorld world (true, "RELVA-AMP");
    WithDanteFixture f;
    // Taken before the launch, as the wait below compares against it to see that the window has
    // gone.
    const auto desktopBefore = juce::Desktop::getInstance().getNumComponents();
    f.dialog->KactivateDialog (world.device.get());
    KUtility::KlaunchAsyncDialog (f.dialog, KUtility::KgetLocalizedText (KDeviceWithDanteSetupDialog::kTitleRow), true, true, 0);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&f] { return f.dialog->isShowing(); }, 20000));
    f.clickTab (5);
    // Set up while the model still exists; after Escape the watcher is the only way to tell that
    // it was deleted and not merely let go.
    ModelGone model (f.dialog->KgetDanteDevice());

    KTest::KpressKey (*f.dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    // The window deletes itself after it closes.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&f, desktopBefore] {
        return ! f.dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
    }, 20000));
    EXPECT_TRUE (model.gone);
    EXPECT_EQ ("00000000", withDanteBound (*f.dialog, *world.device));
}

// A screen takes the dialog's width less 24, with 480 as the least: 500 would give 476 and becomes
// 480, while 510 gives 486. The button is centred with (510 - 74) / 2 = 218. The dialog is never
// put on screen, since setSize lays out its children at once.
TEST (DeviceWithDanteSetupDialog, ScreenWidths)
{
    struct Case { int width, screenWidth; };
    KJovIOWorld world (true, "RELVA-AMP");
    WithDanteFixture f;
    f.dialog->KactivateDialog (world.device.get());
    for (const auto& c : { Case { 500, 480 }, Case { 504, 480 }, Case { 510, 486 }, Case { 600, 576 } })
    {
        SCOPED_TRACE (c.width);
        f.dialog->setSize (c.width, 460);
        for (int tab = 0; tab < KDeviceWithDanteSetupDialog::kNumTabs; ++tab)
        {
            juce::Component* screen = f.dialog->KgetScreenOfTab (tab);
            // The first four tabs hold device screens. For the others KgetScreenOfTab gives null
            // and the Dante screen is measured instead.
            if (screen == nullptr)
                screen = f.dialog->KgetDanteScreenOfTab (tab);
            EXPECT_EQ (c.screenWidth, screen->getWidth());
        }
        EXPECT_EQ (juce::Rectangle<int> ((c.width - 74) / 2, 460 - 44, 70, 30), f.dialog->KgetDoneButton().getBounds());
    }
}

TEST (DeviceWithDanteSetupDialog, TheTabsOfASimulatedAmplifier)
{
    KJovIOWorld world (true, "RELVA-AMP");
    WithDanteFixture f;
    f.show();
    f.dialog->KactivateDialog (world.device.get());
    for (int tab = 0; tab < KDeviceWithDanteSetupDialog::kNumTabs; ++tab)
    {
        f.clickTab (tab);
        // The picture must really reach the disk; beyond that, the test checks no content.
        EXPECT_TRUE (KTest::KwriteSnapshot (*f.dialog, "setup-with-dante-tab" + juce::String (tab)).existsAsFile());
    }
}

// Activated without a device (or when no model can be made): the screen bound before is
// released, and tab changes bind nothing until the next activation.
TEST (DeviceWithDanteSetupDialog, ActivatingWithoutADeviceLeavesNothingBound)
{
    // The flag picks the way activation fails: true passes a null device with the factory intact,
    // false passes a real device while the factory cannot build the model.
    struct Case { const char* what; bool registered; };
    for (const auto& c : { Case { "no device", true }, Case { "the factory makes no model", false } })
    {
        SCOPED_TRACE (c.what);
        KJovIOWorld world (true, "RELVA-AMP");
        KJovIOWorld other (true, "JOV-IO-BT");
        WithDanteFixture f;
        f.show();
        f.dialog->KactivateDialog (world.device.get());
        f.clickTab (2);
        ASSERT_EQ ("00100000", withDanteBound (*f.dialog, *world.device));

        // Removed only after the first activation, which needed the constructor to make its own
        // model.
        if (! c.registered)
            KObjectFactory::KunregisterConstructor ("KDanteConnectionDetailDevice");
        f.dialog->KactivateDialog (c.registered ? nullptr : other.device.get());
        // Null in both cases, even where a real device was passed: without a model the dialog
        // keeps no device either.
        EXPECT_EQ (nullptr, f.dialog->KgetDevice());
        EXPECT_FALSE (anyScreenListensTo (*f.dialog, *world.device));
        EXPECT_FALSE (anyScreenListensTo (*f.dialog, *other.device));
        // One Dante tab and one device tab, so that both ways of binding are tried with nothing to
        // bind to.
        f.clickTab (5);
        f.clickTab (1);
        EXPECT_FALSE (anyScreenListensTo (*f.dialog, *world.device));
        EXPECT_EQ (nullptr, f.dialog->KgetDanteScreenOfTab (5)->KgetDanteDevice());
        // Puts back the constructor that the second case removed, since the factory's
        // registrations are not tied to this fixture.
        KObjectFactory::KregisterDeviceObjects();
    }
}
