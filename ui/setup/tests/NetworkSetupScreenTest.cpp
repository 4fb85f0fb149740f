/*
 * Drives the network setup screen as a user would, with clicks and field texts, and checks what it
 * shows, which message boxes come up and which remote commands reach the proxy. NetworkTab builds
 * a device with fixed addresses and a small device definition; bind() then puts the screen on the
 * desktop and hands it the device. The recording proxy logs commands as codes with values, and
 * calls() turns them into short pairs that a test compares with its expected list. Modal dialog
 * listeners and the interface dialog are shared by the whole process, so each NetworkTab clears
 * them when it ends.
 */
#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KPembraControlDeviceProxy.h"
#include "ui/dialogs/KNetworkInterfaceSelectionDialog.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <algorithm>

// The network tab of a Calvoria-family device: its sections, the address checks before the
// Ethernet setup, the connectivity tests, the statistic with its interface choice and its stop
// at release, the clock poll, and the histogram's bars; a recording proxy takes the remote
// commands with their arguments.

namespace
{
    using NetworkScreen = KDeviceSetupNetworkScreen;
    using KSetupScreenTest::KclickOn;
    using Calls = std::vector<std::pair<int, juce::String>>;

    // With both attributes the change and test buttons can be used; with neither, the change
    // button is disabled and the test section is left out.
    constexpr const char* kNetworkModel = "SET_NET=\"TRUE\" NET_TEST=\"TRUE\"";

    const juce::String& networkMessage (int row) { return KUtility::KgetLocalizedMessageText (row); }

    // One device with its definition and, after bind(), its screen. Device and Proxy choose the
    // family member, which decides for example whether the DNS field appears.
    template <typename Device, typename Proxy>
    struct NetworkTab
    {
        explicit NetworkTab (const juce::String& attributes = kNetworkModel, bool online = true) : world (online)
        {
            auto element = juce::parseXML ("<DEFINITION ID=\"701903\" NAME=\"NET_RACK\" DESC=\"Rack\" MANUFACTURER=\"Kelvan\" "
                                           + attributes + "/>");
            EXPECT_EQ (701903, definition.KloadXML (element.get()));
            world.proxy->KsetDeviceDefinitionCache (&definition);
            // These are the device's own values. They must be in the record before bind(), and
            // tests compare against them after a cancel or a rejected entry.
            world.record().KsetIPAddress ({ 192, 168, 1, 10 });
            world.record().KsetSubnetMask ({ 255, 255, 255, 0 });
            world.record().KsetGateway ({ 192, 168, 1, 1 });
            world.record().KsetDNSIP ({ 192, 168, 1, 2 });
            world.record().KsetDHCP (0);
            KUtility::KclearModalDialogResultListeners();
        }

        ~NetworkTab()
        {
            // The screen goes first, while the device it is bound to still exists. The definition
            // is a member declared after world and so is destroyed before it; the proxy's pointer
            // to it has to be cleared here, or it would dangle while world shuts down.
            shown.reset();
            world.proxy->KsetDeviceDefinitionCache (nullptr);
            KUtility::KclearModalDialogResultListeners();
            KNetworkInterfaceSelectionDialog::KreleaseInstance();
        }

        // The height of 100 is only a starting value, as the screen sets its own height when it is
        // bound. The returned reference is valid until the next bind() or the end of the tab.
        NetworkScreen& bind()
        {
            shown = std::make_unique<KSetupScreenTest::KShownScreen<NetworkScreen>> (*world.device, juce::Point<int> { 700, 100 });
            return shown->screen;
        }

        /** What the screen asked of the proxy, without the clock polls: the screen's timer
            polls the clock every second, so a slow run may see one anywhere. */
        Calls calls() const
        {
            Calls sent;
            for (size_t i = 0; i < world.proxy->remoteCommands.size(); ++i)
            {
                if (world.proxy->remoteCommands[i] == KPembraDeviceProxy::kReadClockCommand)
                    continue;
                const auto& values = world.proxy->remoteValues[i];
                sent.emplace_back (world.proxy->remoteCommands[i], values.isEmpty() || values[0].isObject() ? juce::String() : values[0].toString());
            }
            return sent;
        }

        // Counts exactly the commands that calls() leaves out, so the two together cover the whole
        // log.
        size_t clockPolls() const
        {
            const auto& sent = world.proxy->remoteCommands;
            return (size_t) std::count (sent.begin(), sent.end(), KPembraDeviceProxy::kReadClockCommand);
        }

        KSetupScreenTest::KWorld<Device, Proxy> world;
        KPembraDeviceDefinition definition;
        // Declared last, so that it would also be destroyed before the device if the destructor
        // did not already reset it.
        std::unique_ptr<KSetupScreenTest::KShownScreen<NetworkScreen>> shown;
    };

    using ProcessorTab = NetworkTab<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy>;

    // Sets the text without a change notification and also works on a disabled editor, so the
    // screen learns of the value only when it reads the field itself, for instance on Apply.
    void typeInto (juce::TextEditor& editor, const juce::String& text)
    {
        editor.setText (text, false);
    }
}

TEST (NetworkSetupScreen, SectionsFollowTheFamilyAndTheModel)
{
    {
        SCOPED_TRACE ("main-family processor, setup and tests allowed");
        ProcessorTab tab;
        auto& screen = tab.bind();
        // The control section starts at 10 and the test section at 200. The total of 450 leaves
        // 250 for the tests, and the next block, without tests, ends at exactly 200.
        EXPECT_EQ (10, screen.KgetControlSectionTop());
        EXPECT_EQ (200, screen.KgetTestSectionTop());
        EXPECT_EQ (450, screen.getHeight());
        EXPECT_TRUE (screen.KgetDNSEditor().isVisible());
        EXPECT_EQ ("192.168.1.10", screen.KgetAddressEditor().getText());
        EXPECT_EQ ("255.255.255.0", screen.KgetMaskEditor().getText());
        EXPECT_EQ ("192.168.1.2", screen.KgetDNSEditor().getText());
        EXPECT_FALSE (screen.KgetAddressEditor().isEnabled());
        EXPECT_TRUE (screen.KgetChangeButton().isEnabled());
        // Outside editing the Apply button is not merely hidden: it has no parent component at
        // all.
        EXPECT_EQ (nullptr, screen.KgetApplyButton().getParentComponent());
        EXPECT_TRUE (screen.KgetStatisticButton().isEnabled());
        // The caption is put together from two texts: 770 while the statistic is stopped, or 771
        // while it runs, followed by 772.
        EXPECT_EQ (KUtility::KgetLocalizedText (770) + KUtility::KgetLocalizedText (772), screen.KgetStatisticButton().getButtonText());
    }
    {
        SCOPED_TRACE ("neither setup nor tests");
        ProcessorTab tab ("");
        auto& screen = tab.bind();
        EXPECT_EQ (200, screen.getHeight());
        EXPECT_FALSE (screen.KgetChangeButton().isEnabled());
        // The button stays on the screen when the model does not allow the setup, and its tooltip
        // carries text 177.
        EXPECT_EQ (KUtility::KgetLocalizedShortText (177), screen.KgetChangeButton().getTooltip());
        EXPECT_EQ (nullptr, screen.KgetTCPTestButton().getParentComponent());
    }
    {
        SCOPED_TRACE ("offline");
        ProcessorTab tab (kNetworkModel, false);
        auto& screen = tab.bind();
        for (auto* button : { &screen.KgetChangeButton(), &screen.KgetTCPTestButton(), &screen.KgetUDPTestButton(), &screen.KgetStatisticButton() })
            EXPECT_FALSE (button->isEnabled()) << button->getButtonText();
    }
    {
        SCOPED_TRACE ("control panel: no DNS field");
        NetworkTab<KPembraControlPhysicalDevice, KPembraControlDeviceProxy> tab;
        auto& screen = tab.bind();
        EXPECT_TRUE (screen.KisCalvoriaDevice());
        EXPECT_TRUE (screen.KgetAddressEditor().isVisible());
        EXPECT_EQ (nullptr, screen.KgetDNSEditor().getParentComponent());
    }
    {
        SCOPED_TRACE ("another family: an empty screen");
        // This block makes no NetworkTab, so it needs its own process state reset, declared first
        // so that it outlives the device and the screen.
        KTest::KScopedProcessStateReset reset;
        KPhysicalDevice plain (nullptr);
        KSetupScreenTest::KShownScreen<NetworkScreen> s (plain, { 700, 100 });
        EXPECT_EQ (10, s.screen.getHeight());
        EXPECT_EQ (nullptr, s.screen.KgetAddressEditor().getParentComponent());
        // With false as the second argument the line is row 59 even for state 0, which gives row
        // 56 when the argument is true.
        EXPECT_EQ (networkMessage (59), NetworkScreen::KgetTestStateText (0, false));
        s.screen.KclearPhysicalDevice();
    }
}

TEST (NetworkSetupScreen, ApplyChecksTheSettingsBeforeTheEthernetSetup)
{
    // One Apply with typed settings and its outcome. The field taken is what the proxy answers,
    // while sent says whether the command got as far as the proxy at all; a refused command is
    // sent but not taken.
    struct Case
    {
        const char* what;
        juce::String address, mask, gateway;
        bool dhcp;
        bool taken;
        int messageRow;   ///< the one box shown
        bool sent;
        bool stillEditing;
    };
    const Case cases[] = {
        { "valid static settings", "192.168.1.20", "255.255.255.0", "192.168.1.254", false, true, 54, true, false },
        { "another mask and gateway", "10.1.2.3", "255.255.0.0", "10.1.200.1", false, true, 54, true, false },
        { "gateway on another segment", "192.168.1.10", "255.255.255.0", "192.168.2.1", false, true, 352, false, true },
        { "address 0.0.0.0", "0.0.0.0", "255.255.255.0", "192.168.1.1", false, true, 351, false, true },
        { "DHCP skips both checks", "0.0.0.0", "255.255.255.0", "192.168.2.1", true, true, 54, true, false },
        { "a field that does not parse", "192.168.1.256", "255.255.255.0", "192.168.1.1", false, true, 53, false, false },
        { "not handed over", "192.168.1.20", "255.255.255.0", "192.168.1.1", false, false, 55, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorTab tab;
        auto& screen = tab.bind();
        // Set before Apply, because the proxy reads the flag when the command arrives. It logs the
        // command before refusing it, which is why the last case expects both a sent command and
        // row 55.
        tab.world.proxy->takeRemoteCommands = c.taken;

        KclickOn (screen.KgetChangeButton());
        ASSERT_TRUE (screen.KisEditing());
        EXPECT_TRUE (screen.KgetAddressEditor().isEnabled());
        // The toggle is clicked before the fields are filled. It locks them for a user, but the
        // test still writes values that would fail both checks, to show that DHCP leaves those
        // checks out.
        if (c.dhcp)
        {
            KclickOn (screen.KgetDHCPToggle());
            EXPECT_FALSE (screen.KgetAddressEditor().isEnabled()) << "DHCP locks the addresses";
        }
        typeInto (screen.KgetAddressEditor(), c.address);
        typeInto (screen.KgetMaskEditor(), c.mask);
        typeInto (screen.KgetGatewayEditor(), c.gateway);
        KclickOn (screen.KgetApplyButton());

        const auto shown = KSetupScreenTest::KwarningsOf (tab.world.answers);
        // Exactly one box is expected on success as well, where row 54 is shown. The check is
        // fatal because the next line reads the first entry.
        ASSERT_EQ (1, shown.size());
        EXPECT_EQ (networkMessage (c.messageRow), shown[0]);
        EXPECT_EQ ((c.sent ? Calls { { KCalvoriaDeviceProxy::kEthernetSetupCommand, "" } } : Calls {}), tab.calls());
        EXPECT_EQ (c.stillEditing, screen.KisEditing());
        if (c.sent)
        {
            // The device's configuration is also checked in the refused case, so it has to be
            // filled in before the command is handed over.
            const auto* config = tab.world.device->KgetNetworkConfig();
            ASSERT_NE (nullptr, config);
            // Each typed value goes into its own field, none of them the device's old one.
            KIPv4Bytes typed {}, typedMask {}, typedGateway {};
            ASSERT_TRUE (KUtility::KconvertIPTextToBytes (c.address, typed.data()));
            ASSERT_TRUE (KUtility::KconvertIPTextToBytes (c.mask, typedMask.data()));
            ASSERT_TRUE (KUtility::KconvertIPTextToBytes (c.gateway, typedGateway.data()));
            EXPECT_EQ (typed, config->currentIPAddress);
            EXPECT_EQ (typedMask, config->currentSubnetMask);
            EXPECT_EQ (typedGateway, config->currentGateway);
            EXPECT_EQ (c.dhcp ? 1 : 0, (int) config->currentDHCP);
            // No case types a DNS address, so this is the one NetworkTab put into the record,
            // carried through the screen's DNS field.
            EXPECT_EQ ((KIPv4Bytes { 192, 168, 1, 2 }), config->extraValue) << "the DNS field goes along";
        }
        // Leaving the editing state brings the Change button back as a child of the screen and
        // locks the fields, whether the command was taken, refused or never sent because of a
        // parse failure.
        if (! c.stillEditing)
        {
            EXPECT_EQ (&screen, screen.KgetChangeButton().getParentComponent());
            EXPECT_FALSE (screen.KgetAddressEditor().isEnabled());
        }
    }
}

// Return checks the one field straight away, without Apply. 256 does not fit in a byte, so row 53
// is shown once and the device's address comes back.
TEST (NetworkSetupScreen, ReturnWithAnAddressThatDoesNotParsePutsTheDevicesBack)
{
    ProcessorTab tab;
    auto& screen = tab.bind();
    KclickOn (screen.KgetChangeButton());
    KSetupScreenTest::KtypeAndReturn (screen.KgetAddressEditor(), "192.168.1.256");

    const auto shown = KSetupScreenTest::KwarningsOf (tab.world.answers);
    ASSERT_EQ (1, shown.size());
    EXPECT_EQ (networkMessage (53), shown[0]);
    EXPECT_EQ ("192.168.1.10", screen.KgetAddressEditor().getText());
    // The pending address is held apart from the editor's text, so both are checked; a stale value
    // here could be sent by a later Apply.
    EXPECT_EQ ((KIPv4Bytes { 192, 168, 1, 10 }), screen.KgetPendingAddress());
    EXPECT_TRUE (tab.calls().empty());
}

// The typed address is valid, so only the cancel can be the reason that nothing is sent.
TEST (NetworkSetupScreen, CancelPutsTheDevicesValuesBackUnsent)
{
    ProcessorTab tab;
    auto& screen = tab.bind();
    KclickOn (screen.KgetChangeButton());
    typeInto (screen.KgetAddressEditor(), "10.0.0.5");
    KclickOn (screen.KgetCancelButton());

    EXPECT_FALSE (screen.KisEditing());
    EXPECT_EQ ("192.168.1.10", screen.KgetAddressEditor().getText());
    EXPECT_TRUE (tab.calls().empty());
}

TEST (NetworkSetupScreen, TestsAndTheClockPollGoToTheProxy)
{
    ProcessorTab tab;
    auto& screen = tab.bind();
    EXPECT_TRUE (screen.isTimerRunning());
    EXPECT_EQ (NetworkScreen::kClockPollMs, screen.getTimerInterval());

    KclickOn (screen.KgetTCPTestButton());
    KclickOn (screen.KgetUDPTestButton());
    // The timer is called directly instead of waiting for it. The real timer may add a poll of its
    // own, so the count is only required to grow.
    const auto pollsBefore = tab.clockPolls();
    screen.timerCallback();
    EXPECT_EQ ((Calls { { 9, "" }, { 10, "" } }), tab.calls());
    EXPECT_LT (pollsBefore, tab.clockPolls());

    // Releasing the device stops the timer, so the count taken afterwards is exact and can be
    // compared for equality, even with one more direct callback.
    screen.KclearPhysicalDevice();
    EXPECT_FALSE (screen.isTimerRunning());
    const auto pollsUnbound = tab.clockPolls();
    screen.timerCallback();
    EXPECT_EQ (pollsUnbound, tab.clockPolls()) << "an unbound screen polls nothing";
    EXPECT_EQ (2u, tab.calls().size());
}

// With one interface the statistic starts at once; with two a modal dialog asks for one first;
// with none nothing is sent and no choice is offered.
TEST (NetworkSetupScreen, TheStatisticStartsOnTheOnlyInterfaceOrTheChosenOne)
{
    struct Case
    {
        const char* what;
        juce::StringArray interfaces;
        int chosenID; ///< -1: no dialog expected
        Calls sent;
        bool running;
        bool noInterfaceBox;
    };
    const Case cases[] = {
        { "no interface", {}, -1, {}, false, false },
        { "one interface", { "10.1.1.5" }, -1, { { 11, "10.1.1.5" } }, true, false },
        { "two, the second chosen", { "10.1.1.5", "10.2.2.6" }, 2, { { 11, "10.2.2.6" } }, true, false },
        { "two, none chosen", { "10.1.1.5", "10.2.2.6" }, 0, {}, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ProcessorTab tab;
        // Filled in before the click, because the screen decides from this list whether to ask.
        KUtility::KgetSystemSettings().localIPAddresses = c.interfaces;
        auto& screen = tab.bind();
        KclickOn (screen.KgetStatisticButton());

        if (c.chosenID >= 0)
        {
            auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
            ASSERT_NE (nullptr, window);
            EXPECT_EQ (KUtility::KgetLocalizedText (206), window->getName());
            auto& box = KNetworkInterfaceSelectionDialog::KgetScreen()->KgetInterfaceBox();
            EXPECT_EQ (2, box.getNumItems());
            EXPECT_EQ (1, box.getSelectedId());
            // Sent without a notification, so the choice has to be read from the box when OK is
            // pressed.
            box.setSelectedId (c.chosenID, juce::dontSendNotification);
            KclickOn (KNetworkInterfaceSelectionDialog::KgetInstance()->KgetOkButton());
            // The dialog closes through the message loop, so messages are pumped until no
            // top-level window is left. The screen under test is a plain component on the desktop
            // and does not count as one.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
            // The screen was registered as the listener for the dialog's result; once the result
            // is in, that entry must be gone.
            EXPECT_FALSE (KUtility::KisModalDialogRegistered (&screen));
        }

        EXPECT_EQ (c.sent, tab.calls());
        EXPECT_EQ (c.running, screen.KisStatisticRunning());
        EXPECT_EQ (KUtility::KgetLocalizedText (c.running ? 771 : 770) + KUtility::KgetLocalizedText (772),
                   screen.KgetStatisticButton().getButtonText());
        const auto shown = KSetupScreenTest::KwarningsOf (tab.world.answers);
        // Only the presence or absence of row 365 is checked here, not the full list of boxes.
        EXPECT_EQ (c.noInterfaceBox, shown.contains (networkMessage (365)));
    }
}

// Both ways of stopping must send the same pair: 11 with the interface address, then a single 12
// without a value.
TEST (NetworkSetupScreen, TheStatisticStopsByItsButtonAndWhenTheScreenIsReleased)
{
    for (const bool byRelease : { false, true })
    {
        SCOPED_TRACE (byRelease ? "released" : "button");
        ProcessorTab tab;
        KUtility::KgetSystemSettings().localIPAddresses = { "10.1.1.5" };
        auto& screen = tab.bind();
        KclickOn (screen.KgetStatisticButton());
        ASSERT_TRUE (screen.KisStatisticRunning());

        if (byRelease)
            screen.KclearPhysicalDevice();
        else
            KclickOn (screen.KgetStatisticButton());

        EXPECT_EQ ((Calls { { 11, "10.1.1.5" }, { 12, "" } }), tab.calls());
        EXPECT_FALSE (screen.KisStatisticRunning());
        // In the button round this is the first release. The statistic has already stopped, so no
        // further 12 may follow.
        screen.KclearPhysicalDevice();
        EXPECT_EQ (2u, tab.calls().size()) << "a second release sends nothing";
    }
}

TEST (NetworkSetupScreen, HistogramBarsAndSharesComeFromTheCountersOutOfTheSent)
{
    struct Case { juce::uint32 counter, sent; int height; juce::String label; };
    // A full bar is 98 high. 50 of 200 is 25 percent, and 98 * 25 / 100 = 24.5 is cut to 24. 1 of
    // 3 is labelled "33.0%", so the share is cut to a whole percent first, and 98 * 33 / 100 gives
    // 32. A zero counter or nothing sent gives no bar and no label, which also avoids a division
    // by zero. The last case would overflow 32 bits if the counter were multiplied by 100 in that
    // width.
    const Case cases[] = {
        { 50, 200, 24, "25.0%" },
        { 0, 200, 0, "" },
        { 200, 200, 98, "100.0%" },
        { 1, 3, 32, "33.0%" },
        { 5, 0, 0, "" },
        { 4000000000u, 4000000000u, 98, "100.0%" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.counter) + " of " + juce::String (c.sent));
        const auto bar = NetworkScreen::KgetStatisticBar (c.counter, c.sent);
        EXPECT_EQ (c.height, bar.height);
        EXPECT_EQ (c.label, bar.label);
    }
}

TEST (NetworkSetupScreen, TestResultLinesFollowTheProxysState)
{
    // Each pair is a test state and its message row. The rows do not follow the state numbers, as
    // state 1 maps to 60 while 2 to 4 map to 57 to 59, so the row cannot be computed from the
    // state.
    const std::pair<int, int> rows[] = { { 0, 56 }, { 1, 60 }, { 2, 57 }, { 3, 58 }, { 4, 59 } };
    for (const auto& [state, row] : rows)
        EXPECT_EQ (networkMessage (row), NetworkScreen::KgetTestStateText (state, true)) << state;
    // The same state 2 gives row 57 when the second argument is true, so that argument overrides
    // the state.
    EXPECT_EQ (networkMessage (59), NetworkScreen::KgetTestStateText (2, false));
}

// The device can be released while the interface dialog is still open, so the dialog's answer
// arrives at a screen that no longer has a device.
TEST (NetworkSetupScreen, AChoiceMadeAfterTheScreenWasReleasedStartsNothing)
{
    ProcessorTab tab;
    KUtility::KgetSystemSettings().localIPAddresses = { "10.1.1.5", "10.2.2.6" };
    auto& screen = tab.bind();
    KclickOn (screen.KgetStatisticButton());
    ASSERT_NE (nullptr, juce::Component::getCurrentlyModalComponent());

    screen.KclearPhysicalDevice();
    KclickOn (KNetworkInterfaceSelectionDialog::KgetInstance()->KgetOkButton());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));

    EXPECT_TRUE (tab.calls().empty());
    EXPECT_FALSE (screen.KisStatisticRunning());
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (&screen));
}
