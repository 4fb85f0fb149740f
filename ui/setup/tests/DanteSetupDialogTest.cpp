#include "devices/KDeviceObjectRegistration.h"
#include "discovery/KDantePhysicalDevice.h"
#include "ui/setup/KDanteDeviceSetupChannelScreen.h"
#include "ui/setup/KDanteDeviceSetupConfigScreen.h"
#include "ui/setup/KDanteDeviceSetupDialog.h"
#include "ui/setup/KDanteDeviceSetupGeneralScreen.h"
#include "ui/setup/KDanteDeviceSetupNetworkScreen.h"
#include "ui/setup/tests/KDanteScreenTestWorld.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KSnapshot.h"

// The Dante device setup dialog: a model made for a tile's device is owned and replaced, a
// model the Dante view gives is borrowed and only forgotten, a destroyed model is never bound
// again, and only the selected tab's screen is bound.

namespace
{
    /** Which of the four screens are bound to the model, as flags in tab order. */
    std::string danteScreensBoundTo (KDanteDeviceSetupDialog& dialog, KDanteConnectionDetailDevice* model)
    {
        std::string flags;
        for (int tab = 0; tab < KDanteDeviceSetupDialog::kNumTabs; ++tab)
            flags += model != nullptr && dialog.KgetScreenOfTab (tab)->KgetDanteDevice() == model ? "1" : "0";
        return flags;
    }

    std::string danteScreensBound (KDanteDeviceSetupDialog& dialog)
    {
        std::string flags;
        for (int tab = 0; tab < KDanteDeviceSetupDialog::kNumTabs; ++tab)
            flags += dialog.KgetScreenOfTab (tab)->KgetDanteDevice() != nullptr ? "1" : "0";
        return flags;
    }

    /** Notes the destruction of a model. */
    struct DestructionProbe : KComponentDestroyedListener
    {
        explicit DestructionProbe (KComponent* c) : watched (c) { watched->KaddComponentDestroyedListener (this); }
        ~DestructionProbe() override
        {
            if (! destroyed)
                watched->KremoveComponentDestroyedListener (this);
        }
        void KcomponentDestroyed (KComponent*) override { destroyed = true; }
        KComponent* watched;
        bool destroyed = false;
    };

    /** The dialog on the desktop as its openers show it, released with the cached dialogs. */
    struct DanteDialogFixture
    {
        DanteDialogFixture()
        {
            KObjectFactory::KregisterDeviceObjects();
            dialog = KDanteDeviceSetupDialog::KgetInstance();
            dialog->setCurrentTabIndex (0);
        }

        ~DanteDialogFixture()
        {
            // A child that still holds the focus would hand it on while the tabs go.
            juce::Component::unfocusAllComponents();
            shown.reset();
            KBaseDialog::KreleaseCachedDialogs();
        }

        void show() { shown = std::make_unique<KTest::KOnDesktop> (*dialog); }
        void clickTab (int index) { KSetupScreenTest::KclickOn (*dialog->getTabbedButtonBar().getTabButton (index)); }

        KTest::KScopedProcessStateReset stateReset;
        KDanteDeviceSetupDialog* dialog = nullptr;
        std::unique_ptr<KTest::KOnDesktop> shown;
    };
}

TEST (DanteSetupDialog, FourTabsInOrder)
{
    DanteDialogFixture f;
    EXPECT_EQ (juce::StringArray ({ "Dante", "Dante Network Setup", "Dante Config", "Dante Channel Setup" }), f.dialog->getTabNames());
    EXPECT_EQ (f.dialog, KDanteDeviceSetupDialog::KgetInstance());
    EXPECT_EQ ("0000", danteScreensBound (*f.dialog));
}

// The Dante Config tab of a unit opened from its tile, as the engineer uses it: a unit of this
// program's own classes cannot take a new sampling rate, so the choice of one is said not to
// have gone, once, and the box shows the rate the unit runs again.
TEST (DanteSetupDialog, AUnitThatCannotTakeANewRateSaysSoAndShowsItsRate)
{
    DanteDialogFixture f;
    KTest::KScriptedDialogAnswerer answers;
    auto record = std::make_unique<KDanteDeviceID>();
    const auto element = juce::parseXML ("<DEVICE_DANTE NAME=\"Stage-Left\" DANTE_SRATE=\"48000\" DANTE_AVAIL_SRATE=\"48000 96000\""
                                         " DANTE_ENC=\"24\" DANTE_AVAIL_ENC=\"24 32\"/>");
    ASSERT_NE (nullptr, element);
    ASSERT_TRUE (record->KloadXMLAttribute (*element));
    KDanteDeviceProxy proxy (std::move (record));
    KDantePhysicalDevice unit (&proxy);

    f.show();
    f.dialog->KactivateDialog (&unit);
    f.clickTab (2);
    auto* screen = dynamic_cast<KDanteDeviceSetupConfigScreen*> (f.dialog->KgetScreenOfTab (2));
    ASSERT_NE (nullptr, screen);
    auto& rates = screen->KgetSampleRateBox();
    ASSERT_EQ ("48000", rates.getText());

    rates.setSelectedId (2, juce::sendNotificationSync);
    KSetupScreenTest::KdrainMessages();
    EXPECT_EQ (juce::StringArray { KDanteDeviceSetupScreen::KgetNotSentText() }, KDanteScreenTest::KmessagesOf (answers));
    EXPECT_EQ ("48000", rates.getText());
    EXPECT_EQ (48000, unit.KgetDanteSampleRate());
    KTest::KwriteSnapshot (*f.dialog, "setup-dante-config-not-taken");
}

// Opened for B after A from the tiles (A's screen still bound, its window closed without
// Done): B's model is made, A's is deleted, and the selected tab's screen is bound to B's.
TEST (DanteSetupDialog, TheTilesModelIsReplacedOnTheNextActivation)
{
    DanteDialogFixture f;
    KDanteScreenTest::KDanteDevice a, b;
    f.show();
    f.clickTab (2);

    f.dialog->KactivateDialog (&a);
    auto* modelA = f.dialog->KgetOwnedDevice();
    ASSERT_NE (nullptr, modelA);
    EXPECT_EQ (&a, modelA->KgetMappedPhysicalDevice());
    EXPECT_EQ ("0010", danteScreensBoundTo (*f.dialog, modelA));
    DestructionProbe probeA (modelA);

    f.dialog->KactivateDialog (&b);
    EXPECT_TRUE (probeA.destroyed);
    auto* modelB = f.dialog->KgetOwnedDevice();
    ASSERT_NE (nullptr, modelB);
    EXPECT_EQ (&b, modelB->KgetMappedPhysicalDevice());
    EXPECT_EQ ("0010", danteScreensBoundTo (*f.dialog, modelB));
    EXPECT_EQ (2, f.dialog->KgetStoredTabIndex());
    EXPECT_EQ (&b, f.dialog->KgetDiscoveredDevice());

    // The tab bar moves the binding along.
    f.clickTab (3);
    EXPECT_EQ ("0001", danteScreensBoundTo (*f.dialog, modelB));
    EXPECT_EQ (3, f.dialog->KgetStoredTabIndex());

    // Done deletes the owned model, and a tab change afterwards binds nothing.
    DestructionProbe probeB (modelB);
    KSetupScreenTest::KclickOn (f.dialog->KgetDoneButton());
    EXPECT_TRUE (probeB.destroyed);
    EXPECT_EQ (nullptr, f.dialog->KgetOwnedDevice());
    EXPECT_EQ (-1, f.dialog->KgetStoredTabIndex());
    f.clickTab (1);
    EXPECT_EQ ("0000", danteScreensBound (*f.dialog));
}

TEST (DanteSetupDialog, DoneFromTheDanteViewOnlyForgetsItsModel)
{
    DanteDialogFixture f;
    KDanteScreenTest::KDanteDevice device;
    KDanteConnectionDetailDevice model (&device);
    DestructionProbe probe (&model);
    f.show();
    f.clickTab (1);

    f.dialog->KactivateDialog (&model);
    EXPECT_EQ (&model, f.dialog->KgetBoundDevice());
    EXPECT_EQ (nullptr, f.dialog->KgetOwnedDevice());
    EXPECT_EQ (nullptr, f.dialog->KgetDiscoveredDevice());
    EXPECT_EQ ("0100", danteScreensBoundTo (*f.dialog, &model));

    juce::StringArray results;
    KTest::KDialogResultRecorder recorder ("view", results);
    f.dialog->KaddResultListener (&recorder);
    KSetupScreenTest::KclickOn (f.dialog->KgetDoneButton());
    EXPECT_EQ (juce::StringArray ({ "view:-1=0" }), results);
    EXPECT_FALSE (probe.destroyed);
    EXPECT_EQ (nullptr, f.dialog->KgetBoundDevice());
    EXPECT_EQ ("0000", danteScreensBound (*f.dialog));
    f.dialog->KremoveResultListener (&recorder);

    f.clickTab (2);
    EXPECT_EQ ("0000", danteScreensBound (*f.dialog));
}

// A model the Dante view gave, destroyed while the dialog is open: its screen lets go, and no
// later tab change binds a screen to it.
TEST (DanteSetupDialog, ADestroyedBorrowedModelIsNeverBoundAgain)
{
    DanteDialogFixture f;
    KDanteScreenTest::KDanteDevice device;
    auto model = std::make_unique<KDanteConnectionDetailDevice> (&device);
    f.show();
    f.dialog->KactivateDialog (model.get());
    EXPECT_EQ ("1000", danteScreensBoundTo (*f.dialog, model.get()));

    model.reset();
    EXPECT_EQ (nullptr, f.dialog->KgetBoundDevice());
    EXPECT_EQ ("0000", danteScreensBound (*f.dialog));
    for (int tab : { 3, 2, 0 })
    {
        f.clickTab (tab);
        EXPECT_EQ ("0000", danteScreensBound (*f.dialog));
    }
}

// Closing the window by Escape or its close button does what Done does.
TEST (DanteSetupDialog, ClosingTheWindowReleasesTheScreen)
{
    DanteDialogFixture f;
    KDanteScreenTest::KDanteDevice device;
    const auto desktopBefore = juce::Desktop::getInstance().getNumComponents();
    f.dialog->KactivateDialog (&device);
    DestructionProbe probe (f.dialog->KgetOwnedDevice());
    KUtility::KlaunchAsyncDialog (f.dialog, KUtility::KgetLocalizedText (KDanteDeviceSetupDialog::kTitleRow), true, true, 0);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&f] { return f.dialog->isShowing(); }, 20000));
    EXPECT_EQ ("1000", danteScreensBound (*f.dialog));

    auto* window = f.dialog->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (nullptr, window);
    KTest::KcloseWindow (*window);
    // The window deletes itself after it closes.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&f, desktopBefore] {
        return ! f.dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
    }, 20000));
    EXPECT_TRUE (probe.destroyed);
    EXPECT_EQ ("0000", danteScreensBound (*f.dialog));
}

TEST (DanteSetupDialog, NarrowDialogsKeepTheScreensAtTheirLeastWidth)
{
    struct Case { int width, screenWidth; };
    DanteDialogFixture f;
    for (const auto& c : { Case { 450, 480 }, Case { 503, 480 }, Case { 504, 480 }, Case { 600, 576 } })
    {
        SCOPED_TRACE (c.width);
        f.dialog->setSize (c.width, 460);
        for (int tab = 0; tab < KDanteDeviceSetupDialog::kNumTabs; ++tab)
            EXPECT_EQ (c.screenWidth, f.dialog->KgetScreenOfTab (tab)->getWidth());
        EXPECT_EQ (juce::Rectangle<int> ((c.width - 4 - 70) / 2, 460 - 44, 70, 30), f.dialog->KgetDoneButton().getBounds());
    }
}

TEST (DanteSetupDialog, EachTabShowsASimulatedDevice)
{
    DanteDialogFixture f;
    KDanteScreenTest::KDanteDevice device;
    device.interfaces = { KDanteScreenTest::kStaticInterface ("192.168.1.20", "192.168.1.1"),
                          KDanteScreenTest::kStaticInterface ("10.0.0.20", "10.0.0.1") };
    device.interfaces[0].clockState = 6;
    device.interfaces[0].clockName = "Sync";
    device.interfaces[1].clockName = "Listening";
    device.sampleRates = { 44100, 48000, 96000 };
    device.sampleRate = 48000;
    device.encodings = { 16, 24, 4864 };
    device.encoding = 24;
    device.latency = 1000;
    device.minimumLatency = 250;
    device.receiveCount = 6;
    device.transmitCount = 10;
    for (int i = 0; i < KDanteScreenTest::kTableSize; ++i)
    {
        device.receiveNames[(size_t) i] = "Stage " + juce::String (i + 1);
        device.transmitNames[(size_t) i] = "Out " + juce::String (i + 1);
        device.transmitLabels[(size_t) i] = i < 2 ? juce::String (i == 0 ? "FOH L" : "FOH R") : juce::String();
        device.transmitMutes[(size_t) i] = (juce::uint8) (i == 4 ? 1 : 0);
    }
    f.dialog->setSize (600, 460);
    f.show();
    f.dialog->KactivateDialog (&device);

    const char* names[] = { "dante-dialog-general", "dante-dialog-network", "dante-dialog-config", "dante-dialog-channels" };
    for (int tab = 0; tab < KDanteDeviceSetupDialog::kNumTabs; ++tab)
    {
        f.clickTab (tab);
        EXPECT_EQ (tab, f.dialog->KgetStoredTabIndex());
        EXPECT_TRUE (KTest::KwriteSnapshot (*f.dialog, names[tab]).existsAsFile());
        if (tab == 2)
        {
            EXPECT_EQ ("SYNC", f.dialog->KgetConfigScreen().KgetClockStateText());
        }
    }
    EXPECT_EQ (6, f.dialog->KgetChannelScreen().KgetShownReceiveCount());
}
