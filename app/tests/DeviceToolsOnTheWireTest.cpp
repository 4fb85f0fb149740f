#include "app/KNetworkViewDisplay.h"
#include "app/KNetworkViewPanel.h"
#include "app/KUserInterfaceStartUp.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KNetworkAddress.h"
#include "foundation/KSystemSettings.h"
#include "net/KNetworkTimerManager.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "services/KCalvoriaMessage.h"
#include "startup/KCoreStartUp.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KMenuInput.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"

#include <gtest/gtest.h>

#include <thread>

// The device tools of the network view against simulated units of both families on the
// loopback: the device services start first and the view after them, so that it listens to
// the manager the services run; the units are found from their heartbeats and answers, and the
// tiles, their menus and the setup dialog are worked with the mouse.

namespace
{
    // Generous for a loaded machine and the sanitizers; nothing here is meant to run out.
    constexpr int kWaitMs = 30000;

    using Text = KTest::KPembraDeviceSimulator;
    using Binary = KTest::KCalvoriaDeviceSimulator;

    // Interface texts of the tiles' menus and dialog messages the tests look for.
    constexpr int kTextDeviceSetup = 29;
    constexpr int kTextFirmwareUpdate = 30;
    constexpr int kMessageTestReady = 56;
    constexpr int kMessageTestOK = 57;
    constexpr int kMessageTestInProgress = 60;
    constexpr int kMessageTestFailed = 58;

    // The binary protocol's CPU commands of the clock, the reset and the two network tests.
    constexpr int kBinaryClockSet = 0x0045;
    constexpr int kBinaryClockRead = 0x0046;
    constexpr int kBinaryReset = 0x0001;
    constexpr int kBinaryConnectionTest = 0x0036;
    constexpr int kBinaryUdpTest = 0x0037;

    const char* const kOldClock = "2001-01-01 00:00:00";

    /** A unit of either family with the ID the console knows it by. */
    struct KUnit
    {
        std::unique_ptr<Text> text;
        std::unique_ptr<Binary> binary;
        juce::uint64 id = 0;

        /** Its model, name and address, for failure messages. */
        juce::String describe() const { return text != nullptr ? text->KdescribeUnit() : binary->KdescribeUnit(); }
    };

    class DeviceToolsOnTheWire : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";
        }

        /** Runs the body in a process of its own with the user interface and the core started:
            the commands run on the process-wide proxy processors, which a console closed
            earlier in this process has ended for good. */
        void runWithConsoleCore (const std::function<void()>& body)
        {
            KTest::KexpectTrueInOwnProcess ([this, &body]
            {
                if (start())
                    body();
                stop();
                return ! ::testing::Test::HasFailure();
            });
        }

    private:
        bool start()
        {
            KConsoleStartUp::KstartUserInterface();
            answerer.emplace();
            network.emplace (KTest::kLoopbackBroadcastAddress);

            // The proxies' ticks come ten times as often as in the console, and a UDP test
            // without an answer fails after twenty of them.
            auto& settings = net();
            settings.tickPeriodMs = 100;
            settings.udpTestReplyTicks = udpTestReplyTicks;
            settings.replyBudgetMs = 5000;
            timer = std::make_unique<KNetworkTimerManager> (settings);
            network->KgetContext().timerManager = timer.get();

            KConsoleStartUp::KCoreStartUpOptions options;
            options.listLocalIPAddresses = [] { return juce::StringArray { "127.0.0.1" }; };
            options.networkContext = network->KgetContext();
            const auto report = KConsoleStartUp::KstartCore (options);
            coreStarted = true;
            EXPECT_TRUE (report.librariesLoaded && report.servicesStarted) << log.KgetText();
            if (! report.servicesStarted)
                return false;

            // The binary units announce themselves once and send no heartbeats: they stay
            // online for a minute of these ticks.
            KUtility::KgetSystemSettings().offlineTolerance = 600;
            timer->KstartManager();

            host.setSize (960, 600);
            host.addAndMakeVisible (panel);
            panel.setBounds (host.getLocalBounds());
            panel.KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
            shown = std::make_unique<KTest::KOnDesktop> (host);
            return true;
        }

        void stop()
        {
            KBaseDialog::KreleaseCachedDialogs();
            shown.reset();
            // Closed dialog windows delete themselves on the message loop.
            KTest::KpumpMessagesUntil ([] { return juce::Desktop::getInstance().getNumComponents() == 0; });
            panel.KsetNetworkViewDisplay (nullptr);
            units.clear();
            if (coreStarted)
                KConsoleStartUp::KstopCore();
            network.reset();
            timer.reset();
            answerer.reset();
            KConsoleStartUp::KstopUserInterface();
        }

    protected:
        /** The ticks a UDP test waits for its reply; set before the console core starts. */
        int udpTestReplyTicks = 20;

        KNetworkSettings& net() { return network->KgetContext().settings; }
        KNetworkViewDisplay& display() { return *panel.KgetNetworkViewDisplay(); }

        /** A text-protocol unit of the model that beats, answers UDP tests and keeps a clock
            far behind the computer's. */
        KUnit& addTextUnit (const juce::String& model, const juce::String& name)
        {
            Text::Identity identity;
            identity.mac = juce::String::formatted ("00-1D-C1-00-0A-%02X", (int) units.size() + 1);
            identity.model = model;
            identity.name = name;
            auto& unit = addUnit();
            unit.text = std::make_unique<Text> ("127.0.0.1", net().textProtocolDiscoveryPort, identity);
            unit.text->KsetValue ("/Sys/Clock", kOldClock);
            EXPECT_TRUE (unit.text->KisRunning());
            EXPECT_TRUE (unit.text->KanswerUdpTests());
            unit.text->KstartHeartBeats (200);
            juce::uint8 mac[6] {};
            KUtility::KconvertMACTextToBytes (identity.mac, mac);
            unit.id = KUtility::KconvertMACBytesToInt64 (mac);
            return unit;
        }

        /** A binary-protocol unit of the model that announces itself as it answers a
            discovery, with a clock far behind the computer's. */
        KUnit& addBinaryUnit (const std::string& model, const std::string& name)
        {
            Binary::Identity identity;
            identity.mac = { 0x00, 0x1D, 0xC1, 0x00, 0x0B, (juce::uint8) (units.size() + 1) };
            identity.model = model;
            identity.name = name;
            auto& unit = addUnit();
            const Binary::Ports ports { net().binaryProtocolDeviceUDPPort, net().binaryProtocolCommandPort, net().binaryProtocolInfoPort };
            unit.binary = std::make_unique<Binary> (identity, ports);
            auto queries = unit.binary->KgetQueries();
            queries.clock = kOldClock;
            unit.binary->KsetQueries (queries);
            EXPECT_TRUE (unit.binary->KisRunning());
            Binary::MAC console {};
            if (const auto* record = KCalvoriaMessage::KgetConsoleDeviceID())
            {
                const auto mac = record->KgetMAC();
                std::copy (mac.begin(), mac.end(), console.begin());
            }
            EXPECT_TRUE (unit.binary->KsendDatagram (net().binaryProtocolInfoPort, unit.binary->KdeviceInfoFrame (console)));
            unit.id = KUtility::KconvertMACBytesToInt64 (identity.mac.data());
            return unit;
        }

        /** The unit's discovered device once it is online and its tile shows; null when that
            did not happen in time (the failure message names the unit). */
        KCalvoriaPhysicalDevice* deviceOf (const KUnit& unit)
        {
            KCalvoriaPhysicalDevice* found = nullptr;
            KTest::KpumpMessagesUntil ([&]
            {
                auto* manager = KPhysicalDeviceManager::KfindInstance();
                found = manager != nullptr ? dynamic_cast<KCalvoriaPhysicalDevice*> (manager->KgetPhysicalDevice (unit.id)) : nullptr;
                return found != nullptr && found->KisDeviceOnline() && display().KgetTileOf (found) != nullptr;
            }, kWaitMs);
            return found != nullptr && display().KgetTileOf (found) != nullptr ? found : nullptr;
        }

        /** Opens the device's setup from its tile's menu, as the user does, and turns to its
            Network tab: the tab's screen, bound to the device; null when that did not happen. */
        KDeviceSetupNetworkScreen* openNetworkTab (KCalvoriaPhysicalDevice& device)
        {
            auto* dialog = KDeviceSetupDialog::KgetInstance();
            if (! chooseFromTileMenu (*display().KgetTileOf (&device), kTextDeviceSetup)
                || ! KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kWaitMs))
                return nullptr;
            clickOn (*dialog->getTabbedButtonBar().getTabButton (1));
            auto& screen = dialog->KgetNetworkScreen();
            return screen.KgetPhysicalDevice() == &device ? &screen : nullptr;
        }

        /** Closes the setup dialog with its window's close button. */
        static void closeSetup()
        {
            auto* window = KDeviceSetupDialog::KgetInstance()->findParentComponentOfClass<juce::DialogWindow>();
            ASSERT_NE (nullptr, window);
            KTest::KcloseWindow (*window);
        }

        /** Opens the tile's menu with a right-click and chooses the item. */
        static bool chooseFromTileMenu (KNVDeviceGUIComponent& tile, int textRow)
        {
            const auto rightClick = [&tile]
            { KTest::Kclick (tile, tile.getLocalBounds().getCentre(), juce::ModifierKeys::rightButtonModifier); };
            return KTest::KopenMenuWith (rightClick) && KTest::KchooseMenuItem (KUtility::KgetLocalizedText (textRow));
        }

        static void clickOn (juce::Component& component) { KTest::Kclick (component, component.getLocalBounds().getCentre()); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_DEBUG };
        std::unique_ptr<KNetworkTimerManager> timer;
        std::optional<KTest::KServiceTestNetwork> network;
        std::optional<KTest::KScriptedDialogAnswerer> answerer;
        juce::Component host;
        KNetworkViewPanel panel;
        std::unique_ptr<KTest::KOnDesktop> shown;
        std::vector<std::unique_ptr<KUnit>> units;
        bool coreStarted = false;

    private:
        KUnit& addUnit()
        {
            units.push_back (std::make_unique<KUnit>());
            return *units.back();
        }
    };

    /** The position of the first frame at or after from that the test picks; -1 when none. */
    template <typename Frame, typename Pick>
    int indexOf (const std::vector<Frame>& frames, Pick pick, int from = 0)
    {
        for (int i = juce::jmax (0, from); i < (int) frames.size(); ++i)
            if (pick (frames[(size_t) i]))
                return i;
        return -1;
    }

    bool startsWith (const std::string& frame, const std::string& start)
    {
        return frame.compare (0, start.size(), start) == 0;
    }
}

// Sync Clock to All Devices: each unit whose clock is out of step is asked about, and on Ok
// gets its clock set, read back, and only then the reset, although the unit is slow to answer
// the clock set. Both families that check their clock.
TEST_F (DeviceToolsOnTheWire, TheClockUpdateSetsEachUnitsClockBeforeItsReset)
{
    runWithConsoleCore ([&]
    {
        auto& text = addTextUnit ("QO-4080", "Stage rack");
        auto& binary = addBinaryUnit ("SITE-MANAGER", "Site manager");
        for (auto* unit : { &text, &binary })
        {
            auto* device = deviceOf (*unit);
            ASSERT_NE (nullptr, device) << unit->describe() << " did not come online with a tile\n" << log.KgetText();
            bool ahead = false;
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return device->KgetDeviceFlagBits (ahead); }, kWaitMs))
                << "the clock of " << unit->describe() << " is read when it comes online and found out of step";
        }

        // Each unit holds the answer to the clock set back a while: a reset sent beside the clock
        // would reach it first.
        text.text->KsetRequestObserver ([] (const std::string& request)
        {
            if (startsWith (request, "\x1bSetStr /Sys/Clock:"))
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
        });
        binary.binary->KsetRequestObserver ([] (const Binary::Bytes& request)
        {
            if (Binary::KcpuCommandOf (request) == kBinaryClockSet)
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
        });

        for (int i = 0; i < 3; ++i)
            answerer->KaddAnswer (0); // Ok for all devices, then for each of the two
        clickOn (panel.KgetClockButton());
        ASSERT_EQ (3u, answerer->KgetRequests().size());

        const auto frameStarting = [] (const char* start) { return [start] (const std::string& f) { return startsWith (f, start); }; };
        const auto textFrames = [&text] { return text.text->KgetRequests(); };
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return indexOf (textFrames(), frameStarting ("\x1bReset")) >= 0; }, kWaitMs))
            << text.describe() << " was not reset\n" << log.KgetText();
        const auto frames = textFrames();
        const int set = indexOf (frames, frameStarting ("\x1bSetStr /Sys/Clock:"));
        const int readBack = indexOf (frames, frameStarting ("\x1bGetStr /Sys/Clock:"), set + 1);
        const int reset = indexOf (frames, frameStarting ("\x1bReset"));
        EXPECT_GE (set, 0);
        EXPECT_LT (set, readBack);
        EXPECT_LT (readBack, reset) << "the text unit's reset came before its clock was set and read back";

        const auto binaryCommands = [&binary]
        {
            std::vector<int> commands;
            for (const auto& frame : binary.binary->KgetRequests())
                commands.push_back (Binary::KcpuCommandOf (frame));
            return commands;
        };
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return indexOf (binaryCommands(), [] (int c) { return c == kBinaryReset; }) >= 0; },
                                                kWaitMs)) << binary.describe() << " was not reset\n" << log.KgetText();
        const auto commands = binaryCommands();
        const int binarySet = indexOf (commands, [] (int c) { return c == kBinaryClockSet; });
        const int binaryRead = indexOf (commands, [] (int c) { return c == kBinaryClockRead; }, binarySet + 1);
        const int binaryReset = indexOf (commands, [] (int c) { return c == kBinaryReset; });
        EXPECT_GE (binarySet, 0);
        EXPECT_LT (binarySet, binaryRead);
        EXPECT_LT (binaryRead, binaryReset) << "the binary unit's reset came before its clock was set and read back";
    });
}

// The TCP and UDP tests of a device's setup, opened from its tile's menu, end with the result
// the unit's answer gives, for both families; a unit whose answers do not come makes the UDP
// test fail once its time is up, never stay in progress.
TEST_F (DeviceToolsOnTheWire, TheConnectivityTestsOfTheSetupEndWithTheirResult)
{
    runWithConsoleCore ([&]
    {
        struct Case
        {
            const char* name;
            bool binary;
            bool udp;
            bool unanswered;
            int result;
        };
        const Case cases[] = {
            { "text unit, UDP test", false, true, false, kMessageTestOK },
            { "text unit, TCP test", false, false, false, kMessageTestOK },
            { "binary unit, TCP test", true, false, false, kMessageTestOK },
            { "binary unit, UDP test", true, true, false, kMessageTestOK },
            { "text unit that cannot answer, UDP test", false, true, true, kMessageTestFailed },
        };

        auto* dialog = KDeviceSetupDialog::KgetInstance();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto& unit = c.binary ? addBinaryUnit ("CALVORIA-0202", "Lobby amplifier rack") : addTextUnit ("QO-4080", "Stage rack");
            if (unit.text != nullptr)
                unit.text->KsetUdpTestsUnanswered (c.unanswered);
            auto* device = deviceOf (unit);
            ASSERT_NE (nullptr, device) << unit.describe() << " did not come online with a tile\n" << log.KgetText();

            auto* opened = openNetworkTab (*device);
            ASSERT_NE (nullptr, opened);
            auto& screen = *opened;

            auto& button = c.udp ? screen.KgetUDPTestButton() : screen.KgetTCPTestButton();
            const auto line = [&screen, &c] { return c.udp ? screen.KgetUDPTestLine() : screen.KgetTCPTestLine(); };
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (kMessageTestReady), line());
            clickOn (button);
            const auto ended = [&line]
            {
                const auto shown = line();
                return shown == KUtility::KgetLocalizedMessageText (kMessageTestOK)
                    || shown == KUtility::KgetLocalizedMessageText (kMessageTestFailed);
            };
            ASSERT_TRUE (KTest::KpumpMessagesUntil (ended, kWaitMs)) << "the test of " << unit.describe() << " did not end: " << line() << "\n"
                                                                     << log.KgetText();
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (c.result), line());

            // What reached the unit.
            if (unit.binary != nullptr)
            {
                const auto frames = c.udp ? unit.binary->KgetDatagrams() : unit.binary->KgetRequests();
                const int command = c.udp ? kBinaryUdpTest : kBinaryConnectionTest;
                EXPECT_GE (indexOf (frames, [command] (const Binary::Bytes& f) { return Binary::KcpuCommandOf (f) == command; }), 0);
            }
            else if (c.udp)
            {
                EXPECT_EQ (1, unit.text->KgetUdpTestCount());
            }
            else
            {
                const auto frames = unit.text->KgetRequests();
                EXPECT_GE (indexOf (frames, [] (const std::string& f) { return startsWith (f, "\x1bRun /Int/TcpTest:"); }), 0);
            }

            if (&c == &cases[0])
                KTest::KwriteSnapshot (*dialog->getTopLevelComponent(), "setup-network-tests");
            auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
            ASSERT_NE (nullptr, window);
            KTest::KcloseWindow (*window);
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return ! dialog->isShowing(); }, kWaitMs));
        }
    });
}

// A UDP test whose unit stops answering and goes offline ends failed once the unit is offline,
// long before the test's own time is up: the time-out counts only the ticks of an online unit.
TEST_F (DeviceToolsOnTheWire, AUdpTestWhoseUnitGoesOfflineEndsFailed)
{
    udpTestReplyTicks = 100000;
    runWithConsoleCore ([&]
    {
        auto& unit = addTextUnit ("QO-4080", "Stage rack");
        auto* device = deviceOf (unit);
        ASSERT_NE (nullptr, device) << log.KgetText();
        // A unit silent for a second of these ticks goes offline.
        KUtility::KgetSystemSettings().offlineTolerance = 10;

        auto* opened = openNetworkTab (*device);
        ASSERT_NE (nullptr, opened);
        auto& screen = *opened;

        unit.text->KsetUdpTestsUnanswered (true);
        clickOn (screen.KgetUDPTestButton());
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&unit] { return unit.text->KgetUdpTestCount() == 1; }, kWaitMs));
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (kMessageTestInProgress), screen.KgetUDPTestLine());

        // The unit is gone: it beats and answers no more.
        unit.text.reset();
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([device] { return ! device->KisDeviceOnline(); }, kWaitMs)) << log.KgetText();
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&screen] {
            return screen.KgetUDPTestLine() == KUtility::KgetLocalizedMessageText (kMessageTestFailed);
        }, kWaitMs)) << screen.KgetUDPTestLine();

        // The button stays enabled while the tab is shown; a test started on the unit that is
        // gone fails at once, as a time-out does, and does not wait for the unit to return.
        auto* proxy = dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy());
        ASSERT_NE (nullptr, proxy);
        const auto sent = proxy->KgetUdpTestSentCount();
        ASSERT_TRUE (screen.KgetUDPTestButton().isEnabled());
        clickOn (screen.KgetUDPTestButton());
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([proxy, sent] { return proxy->KgetUdpTestSentCount() == sent + 1; }, kWaitMs));
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([proxy, &screen] {
            return proxy->KgetUdpTestState() == KCalvoriaDeviceProxy::kTestFailed
                && screen.KgetUDPTestLine() == KUtility::KgetLocalizedMessageText (kMessageTestFailed);
        }, kWaitMs)) << screen.KgetUDPTestLine();

        closeSetup();
    });
}

// The UDP statistic of a device's setup, run against a unit that answers at first and then
// no more, in German: its counts, column labels and shares stand whole and apart, each in a box
// as wide as its text.
TEST_F (DeviceToolsOnTheWire, TheStatisticShowsEveryTextWhole)
{
    runWithConsoleCore ([&]
    {
        const KTest::KScopedInterfaceLanguage german (3);
        auto& unit = addTextUnit ("QO-4080", "Stage rack");
        auto* device = deviceOf (unit);
        ASSERT_NE (nullptr, device) << log.KgetText();

        auto* opened = openNetworkTab (*device);
        ASSERT_NE (nullptr, opened);
        auto& screen = *opened;

        clickOn (screen.KgetStatisticButton());
        ASSERT_TRUE (screen.KisStatisticRunning());
        auto* proxy = dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy());
        ASSERT_NE (nullptr, proxy);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([proxy] { return proxy->KgetUdpTestReplyCount() >= 4; }, kWaitMs)) << log.KgetText();
        unit.text->KsetUdpTestsUnanswered (true);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([proxy] { return proxy->KgetUdpTestFailedCount() >= 2; }, kWaitMs)) << log.KgetText();

        // Scrolled to the statistic, as a person looks at it.
        if (auto* viewport = screen.findParentComponentOfClass<juce::Viewport>())
            viewport->setViewPosition (0, screen.getHeight());
        const auto texts = screen.KgetStatisticTexts();
        ASSERT_FALSE (texts.empty());
        bool sharesShown = false;
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const auto& text = texts[i];
            SCOPED_TRACE (text.text + " at " + text.bounds.toString());
            EXPECT_LE (KNetworkStatisticLayout::KgetTextWidth (text.text, text.fontHeight), text.bounds.getWidth());
            EXPECT_TRUE (screen.getLocalBounds().contains (text.bounds));
            for (size_t j = i + 1; j < texts.size(); ++j)
                EXPECT_FALSE (text.bounds.intersects (texts[j].bounds)) << "meets " << texts[j].text;
            sharesShown = sharesShown || text.kind == KNetworkStatisticLayout::KTextKind::share;
        }
        EXPECT_TRUE (sharesShown);
        KTest::KwriteSnapshot (*screen.getTopLevelComponent(), "setup-network-statistic-German");

        clickOn (screen.KgetStatisticButton());
        EXPECT_FALSE (screen.KisStatisticRunning());
        closeSetup();
    });
}

// A firmware update given a file that holds no firmware image, through the tile's menu and the
// file chooser, ends in a warning that names the reason, and nothing is sent to the unit.
TEST_F (DeviceToolsOnTheWire, AFirmwareUpdateGivenNoFirmwareImageSaysWhy)
{
    runWithConsoleCore ([&]
    {
        KTest::KTemporaryFolder folder;
        const auto notes = folder.KgetFolder().getChildFile ("notes.zip");
        ASSERT_TRUE (notes.replaceWithText ("meeting notes"));

        struct Case
        {
            const char* name;
            bool binary;
            const char* model;
            juce::String reason;
        };
        const Case cases[] = {
            { "text processor", false, "QO-4080", KUtility::KgetLocalizedMessageText (298) },
            { "wall-panel I/O unit", false, "JOV-IO-BT", KUtility::KgetLocalizedMessageText (451) },
            { "binary processor", true, "CALVORIA-0202", KUtility::KgetLocalizedMessageText (213) + "0->0xes" },
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            auto& unit = c.binary ? addBinaryUnit (c.model, "Lobby amplifier rack") : addTextUnit (c.model, "Stage rack");
            auto* device = deviceOf (unit);
            ASSERT_NE (nullptr, device) << unit.describe() << " did not come online with a tile\n" << log.KgetText();

            answerer.emplace();
            answerer->KaddAnswer (0);                            // the erase warning
            answerer->KaddAnswer (0, notes.getFullPathName());   // the file chooser
            ASSERT_TRUE (chooseFromTileMenu (*display().KgetTileOf (device), kTextFirmwareUpdate));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return answerer->KgetRequests().size() >= 3; }, kWaitMs));

            const auto& asked = answerer->KgetRequests();
            ASSERT_EQ (3u, asked.size());
            EXPECT_EQ (KDialogKind::openFile, asked[1].kind);
            EXPECT_EQ (KDialogKind::warningOkCancel, asked[2].kind);
            EXPECT_EQ (c.reason, asked[2].message);
            EXPECT_TRUE (asked[2].message.isNotEmpty());
            EXPECT_EQ (nullptr, device->KgetFirmwareImage()) << "nothing is handed over";
        }
    });
}
