/*
 * Clicks and types through the Dante network screen and its dialog, then checks the boxes shown
 * and the Ethernet setup records handed to a recording proxy. A DanteWorld is built first, a
 * screen is bound to its device, and answers are queued before the click that opens a box. The
 * warnings and setups() are then compared with what was expected. The last test uses the shared
 * dialog instead, whose state carries over from one opening to the next until the cached dialogs
 * are released.
 */
#include "compiler/images/KKelvanNetworkConfig.h"
#include "foundation/KLocalizedText.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "ui/setup/KDeviceForceDanteSetupDialog.h"
#include "ui/setup/KDeviceSetupForceDanteNetworkScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The setup that pushes a network configuration onto a Dante interface that was not found:
// the question, the checks of what was typed, the one Ethernet setup record sent, and the
// dialog that keeps its tabs between openings.

namespace
{
    using KSetupScreenTest::KclickOn;
    using KSetupScreenTest::KJovIOWorld;
    using Screen = KDeviceSetupForceDanteNetworkScreen;

    const juce::String& message (int row) { return KUtility::KgetLocalizedMessageText (row); }

    /** A device that reports 10.0.0.5/255.0.0.0 via 10.0.0.1 on its missing Dante interface. */
    struct DanteWorld
    {
        // The device's own 192.168.1.x settings differ from its Dante settings in every address,
        // mask and gateway, so a value shown or sent from the wrong interface fails the
        // comparison.
        DanteWorld()
        {
            world.record().KsetIPAddress ({ 192, 168, 1, 10 });
            world.record().KsetSubnetMask ({ 255, 255, 255, 0 });
            world.record().KsetGateway ({ 192, 168, 1, 1 });
            world.record().KsetDHCP (0);
            world.record().KsetDanteIP1 ({ 10, 0, 0, 5 });
            world.record().KsetDanteSubnet1 ({ 255, 0, 0, 0 });
            world.record().KsetDanteGateway1 ({ 10, 0, 0, 1 });
            world.record().KsetDanteDHCP1 (0);
        }

        /** The records of every Ethernet setup handed to the proxy. */
        std::vector<KKelvanNetworkConfig*> setups() const
        {
            std::vector<KKelvanNetworkConfig*> found;
            // Commands and their arguments sit in two parallel lists, so one index reads both. An
            // argument of another class becomes nullptr in the cast, which is why the tests assert
            // the pointer before reading it. The pointers are not owned: the values held by the
            // proxy keep the records alive.
            for (size_t i = 0; i < world.proxy->remoteCommands.size(); ++i)
                if (world.proxy->remoteCommands[i] == KCalvoriaDeviceProxy::kEthernetSetupCommand)
                    found.push_back (dynamic_cast<KKelvanNetworkConfig*> (world.proxy->remoteValues[i][0].getObject()));
            return found;
        }

        KJovIOWorld world { true, "Some Rack" };
    };

    // Fills the fields without a text-change message and without Return, so Apply has to take the
    // values from the editors themselves.
    void typeAll (Screen& screen, const juce::String& address, const juce::String& mask, const juce::String& gateway)
    {
        screen.KgetAddressEditor().setText (address, false);
        screen.KgetMaskEditor().setText (mask, false);
        screen.KgetGatewayEditor().setText (gateway, false);
    }
}

TEST (ForceDanteSetup, BindingShowsTheInterfacesValuesLocked)
{
    struct Case { bool online; };
    for (const auto& c : { Case { true }, Case { false } })
    {
        SCOPED_TRACE (c.online);
        DanteWorld dante;
        dante.world.proxy->KsetOnlineFlag (c.online);
        KSetupScreenTest::KShownScreen<Screen> shown (*dante.world.device, { 600, 100 });
        auto& screen = shown.screen;
        EXPECT_EQ ("10.0.0.5", screen.KgetAddressEditor().getText());
        EXPECT_EQ ("255.0.0.0", screen.KgetMaskEditor().getText());
        EXPECT_EQ ("10.0.0.1", screen.KgetGatewayEditor().getText());
        EXPECT_FALSE (screen.KgetDHCPToggle().getToggleState());
        EXPECT_FALSE (screen.KgetAddressEditor().isEnabled());
        EXPECT_EQ (Screen::kBoundHeight, screen.getHeight());
        EXPECT_EQ (600, screen.getWidth());
        // Being online decides only whether Change can be pressed; the values shown are the same
        // in both passes.
        EXPECT_EQ (c.online, screen.KgetChangeButton().isEnabled());
        // The buttons on offer are told by their parent: a locked screen holds Change and leaves
        // Apply without a parent.
        EXPECT_EQ (&screen, screen.KgetChangeButton().getParentComponent());
        EXPECT_EQ (nullptr, screen.KgetApplyButton().getParentComponent());

        // Unbinding has to collapse the screen as well as clear the device: the height shrinks,
        // the fields hide and Change leaves the screen.
        screen.KsetPhysicalDevice (nullptr);
        EXPECT_EQ (Screen::kUnboundHeight, screen.getHeight());
        EXPECT_FALSE (screen.KgetAddressEditor().isVisible());
        EXPECT_EQ (nullptr, screen.KgetChangeButton().getParentComponent());
    }
}

TEST (ForceDanteSetup, ApplyAsksChecksAndSendsOneRecord)
{
    struct Case
    {
        const char* what;
        juce::String address, mask, gateway;
        bool dhcp;
        bool answerOk;
        // What the proxy answers to a remote command. The command is recorded either way, so the
        // refused case still expects one record, followed by row 55 instead of 231.
        bool handedOver;
        std::vector<int> rows;  ///< the boxes shown, in order (the question is row 108)
        bool sent;
        bool stillEditing;
    };
    const Case cases[] = {
        { "valid static settings", "10.0.0.20", "255.255.255.0", "10.0.0.1", false, true, true, { 108, 231 }, true, false },
        { "declined", "10.0.0.20", "255.255.255.0", "10.0.0.1", false, false, true, { 108 }, false, false },
        { "three-octet mask", "10.0.0.20", "255.255.0", "10.0.0.1", false, true, true, { 108, 53 }, false, false },
        { "address 0.0.0.0", "0.0.0.0", "255.255.255.0", "10.0.0.1", false, true, true, { 351 }, false, true },
        { "gateway off the segment", "10.0.0.20", "255.255.255.0", "10.0.1.1", false, true, true, { 352 }, false, true },
        { "DHCP skips the checks", "0.0.0.0", "255.255.255.0", "10.0.1.1", true, true, true, { 108, 231 }, true, false },
        { "not handed over", "10.0.0.20", "255.255.255.0", "10.0.0.1", false, true, false, { 108, 55 }, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DanteWorld dante;
        dante.world.proxy->takeRemoteCommands = c.handedOver;
        KSetupScreenTest::KShownScreen<Screen> shown (*dante.world.device, { 600, 100 });
        auto& screen = shown.screen;

        KclickOn (screen.KgetChangeButton());
        ASSERT_TRUE (screen.KisEditing());
        EXPECT_TRUE (screen.KgetAddressEditor().isEnabled());
        if (c.dhcp)
        {
            KclickOn (screen.KgetDHCPToggle());
            EXPECT_FALSE (screen.KgetAddressEditor().isEnabled()) << "DHCP locks the addresses";
        }
        // Typing follows the DHCP click on purpose: setText also writes into a disabled editor, so
        // the invalid values are in the fields when Apply runs.
        typeAll (screen, c.address, c.mask, c.gateway);
        // An answer is queued only where the question is expected, so none is left over when a
        // check stops Apply first. Button 0 agrees and 1 declines.
        if (c.rows.front() == 108)
        {
            dante.world.answers.KaddAnswer (c.answerOk ? 0 : 1);
        }
        KclickOn (screen.KgetApplyButton());

        const auto shownTexts = KSetupScreenTest::KwarningsOf (dante.world.answers);
        ASSERT_EQ ((int) c.rows.size(), shownTexts.size());
        // Only the start is compared, because a box may add text after its row; the question, for
        // one, ends with row 36.
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_TRUE (shownTexts[(int) i].startsWith (message (c.rows[i]))) << shownTexts[(int) i];
        if (c.rows.front() == 108)
        {
            EXPECT_TRUE (shownTexts[0].endsWith (message (36)));
        }
        EXPECT_EQ (c.stillEditing, screen.KisEditing());

        const auto setups = dante.setups();
        ASSERT_EQ (c.sent ? 1u : 0u, setups.size());
        if (c.sent)
        {
            ASSERT_NE (nullptr, setups[0]);
            KIPv4Bytes typed {};
            ASSERT_TRUE (KUtility::KconvertIPTextToBytes (c.address, typed.data()));
            EXPECT_EQ (typed, setups[0]->newAddressValue1[0]);
            // The mask can be a literal because each case that sends a record types 255.255.255.0.
            EXPECT_EQ ((KIPv4Bytes { 255, 255, 255, 0 }), setups[0]->newAddressValue2[0]);
            EXPECT_EQ (c.dhcp ? 1 : 0, (int) setups[0]->newFlags[0]);
        }
        // Declining ends editing but does not reload the fields, unlike Cancel, which brings the
        // interface's values back.
        if (juce::String (c.what) == "declined")
        {
            EXPECT_EQ ("10.0.0.20", screen.KgetAddressEditor().getText()) << "the typed values stay";
        }
        if (juce::String (c.what) == "three-octet mask")
        {
            EXPECT_EQ ("255.0.0.0", screen.KgetMaskEditor().getText()) << "the interface's mask is put back";
        }
    }
}

TEST (ForceDanteSetup, TheRecordCarriesTheDevicesOwnInterfaceAndASecondOnDHCP)
{
    DanteWorld dante;
    KSetupScreenTest::KShownScreen<Screen> shown (*dante.world.device, { 600, 100 });
    KclickOn (shown.screen.KgetChangeButton());
    typeAll (shown.screen, "10.1.2.3", "255.255.0.0", "10.1.0.1");
    dante.world.answers.KaddAnswer (0);
    KclickOn (shown.screen.KgetApplyButton());

    const auto setups = dante.setups();
    ASSERT_EQ (1u, setups.size());
    ASSERT_NE (nullptr, setups[0]);
    // Own address, mask, gateway, DHCP, DNS; then the two Dante interfaces' addresses, masks,
    // gateways, and their two DHCP flags.
    const std::array<juce::uint8, KKelvanNetworkConfig::kPackedSize> expected {
        192, 168, 1, 10, 255, 255, 255, 0, 192, 168, 1, 1, 0, 0, 0, 0, 0,
        10, 1, 2, 3, 0, 0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 10, 1, 0, 1, 0, 0, 0, 0, 0, 1,
    };
    // Comparing all the bytes also catches a field that moved. The first 17 are the device's own
    // settings (4 + 4 + 4 + 1 + 4) and must stay as they were, since the record carries them
    // along. The second Dante interface has zero addresses, and the closing 0, 1 means static for
    // the first and DHCP for the second.
    EXPECT_EQ (expected, setups[0]->KgetPackedBytes());
}

TEST (ForceDanteSetup, CancelAndReturnPutTheInterfacesValuesBack)
{
    DanteWorld dante;
    KSetupScreenTest::KShownScreen<Screen> shown (*dante.world.device, { 600, 100 });
    auto& screen = shown.screen;
    KclickOn (screen.KgetChangeButton());

    // Return on three octets warns and restores the field, and the pending gateway keeps its last
    // valid value.
    KSetupScreenTest::KtypeAndReturn (screen.KgetGatewayEditor(), "10.0.0");
    EXPECT_EQ ("10.0.0.1", screen.KgetGatewayEditor().getText());
    EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 1 }), screen.KgetPendingGateway());
    EXPECT_EQ (juce::StringArray (message (53)), KSetupScreenTest::KwarningsOf (dante.world.answers));

    // A valid address becomes pending on Return but is not sent, so Cancel can still drop it.
    KSetupScreenTest::KtypeAndReturn (screen.KgetAddressEditor(), "10.0.0.77");
    EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 77 }), screen.KgetPendingAddress());
    KclickOn (screen.KgetCancelButton());
    EXPECT_FALSE (screen.KisEditing());
    EXPECT_EQ ("10.0.0.5", screen.KgetAddressEditor().getText());
    EXPECT_EQ (&screen, screen.KgetChangeButton().getParentComponent());
    EXPECT_TRUE (dante.setups().empty());
}

TEST (ForceDanteSetup, TheDialogKeepsItsTabAndEndsEditingOnATabChange)
{
    DanteWorld dante;
    auto* dialog = KDeviceForceDanteSetupDialog::KgetInstance();
    EXPECT_EQ (juce::StringArray ({ "General", "Network", "Device Option Configuration", "Resource Usage", "Dante Network Setup" }),
               dialog->getTabNames());
    const auto desktopBefore = juce::Desktop::getInstance().getNumComponents();
    // The device is handed over before the launch. The launch is asynchronous, so messages must be
    // pumped before the dialog counts as showing.
    const auto open = [&] {
        dialog->KactivateDialog (dante.world.device.get());
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (KDeviceForceDanteSetupDialog::kTitleRow), true, true, 0);
        return KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, 20000);
    };
    // Waits for the desktop count to fall back as well, so no window of this opening is left when
    // the next one starts.
    const auto closed = [&] {
        return KTest::KpumpMessagesUntil ([&] {
            return ! dialog->isShowing() && juce::Desktop::getInstance().getNumComponents() <= desktopBefore;
        }, 20000);
    };
    const auto clickTab = [dialog] (int index) { KclickOn (*dialog->getTabbedButtonBar().getTabButton (index)); };

    ASSERT_TRUE (open());
    EXPECT_EQ (dante.world.device.get(), dialog->KgetScreenOfTab (0)->KgetPhysicalDevice());
    clickTab (4);
    auto& screen = dialog->KgetDanteScreen();
    EXPECT_EQ (dante.world.device.get(), screen.KgetPhysicalDevice());
    KclickOn (screen.KgetChangeButton());
    screen.KgetAddressEditor().setText ("10.9.9.9", false);
    clickTab (1);
    EXPECT_FALSE (screen.KisEditing());
    EXPECT_EQ (nullptr, screen.KgetPhysicalDevice());
    EXPECT_TRUE (dialog->KgetNetworkScreen().isTimerRunning());
    clickTab (4);
    EXPECT_EQ ("10.0.0.5", screen.KgetAddressEditor().getText()) << "the next binding shows the interface again";
    KTest::KwriteSnapshot (*dialog, "setup-force-dante");

    clickTab (3);
    KclickOn (dialog->KgetDoneButton());
    ASSERT_TRUE (closed());
    for (int tab = 0; tab < KDeviceForceDanteSetupDialog::kNumTabs; ++tab)
        EXPECT_EQ (nullptr, dialog->KgetScreenOfTab (tab)->KgetPhysicalDevice());

    // It reopens on "Resource Usage", the tab shown last.
    ASSERT_TRUE (open());
    EXPECT_EQ (3, dialog->KgetCurrentTab());
    EXPECT_EQ (dante.world.device.get(), dialog->KgetScreenOfTab (3)->KgetPhysicalDevice());
    KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (closed());
    EXPECT_EQ (nullptr, dialog->KgetScreenOfTab (3)->KgetPhysicalDevice());

    // A device destroyed while the dialog is open is never bound again.
    ASSERT_TRUE (open());
    // The open tab is still bound when the device goes away. The tab click that follows must find
    // no device to bind, and the network screen's timer must stay off.
    dante.world.device.reset();
    clickTab (1);
    EXPECT_EQ (nullptr, dialog->KgetNetworkScreen().KgetPhysicalDevice());
    EXPECT_FALSE (dialog->KgetNetworkScreen().isTimerRunning());
    KclickOn (dialog->KgetDoneButton());
    ASSERT_TRUE (closed());
    // The remembered tab lives in the cached dialog, so releasing it keeps that state from later
    // tests; the dialog pointer must not be used after this.
    KBaseDialog::KreleaseCachedDialogs();
}
