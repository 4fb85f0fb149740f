/*
 * Runs setup screens against a simulated device and checks both ends: what the controls show and
 * which frames went out. In the wired tests the device values are set first, then WiredScreen
 * binds the screen, the read runs on another thread, and the test pumps messages until a known
 * text appears. Only after that does it click, and it switches the device to error answers last,
 * so that the read itself succeeds. The final test takes another path: it fills the record by hand
 * and shows three tabs from it without waiting for a read.
 */
#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "tests/support/KModelTestSupport.h"
#include "ui/setup/KDeviceSetupBluetoothScreen.h"
#include "ui/setup/KDeviceSetupCardConfigScreen.h"
#include "ui/setup/KDeviceSetupGeneralScreen.h"
#include "ui/setup/KDeviceSetupNetworkScreen.h"
#include "ui/setup/KDeviceSetupRelvaAmpScreen.h"
#include "ui/setup/KDeviceSetupResourceScreen.h"
#include "ui/setup/KDeviceSetupUSBScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// Each screen family end to end against the simulated device of the text protocol: the read a
// binding starts runs on a proxy processor thread and its answer reaches the screen; a write
// goes out as its frame; a device that refuses a write is left unreported, as the screens
// never show the results of their writes. Each screen also leaves a snapshot for review.

namespace
{
    using KSetupScreenTest::KclickOn;
    using KSetupScreenTest::KJovIOWorld;
    using Device = KTest::KPembraDeviceSimulator;

    // Looks for the frame anywhere among those sent, because the reads put frames of their own on
    // the wire and an exact list would depend on them. A frame counts as sent even when the device
    // answers it with an error.
    bool wireHas (KJovIOWorld& world, const std::string& frame)
    {
        const auto sent = world.sent();
        return std::find (sent.begin(), sent.end(), frame) != sent.end();
    }

    /** The screen on the desktop, bound to a device whose proxy runs its reads for real. */
    template <typename Screen, typename World>
    struct WiredScreen : KSetupScreenTest::KShownScreen<Screen>
    {
        // The flag must be on by the time the screen is bound, since the read the tests wait for
        // is the one that binding starts. Without it the proxy would only note the command and the
        // wait would run out. The lambda keeps a reference to the world, which therefore has to
        // outlive this constructor call.
        WiredScreen (World& world, int height)
            : KSetupScreenTest::KShownScreen<Screen> (*world.device, { 600, height },
                                                      [&world] (Screen&) { world.proxy->runRemoteCommands = true; })
        {
        }
    };
}

TEST (SetupScreensOnTheWire, BluetoothReadsTheDeviceAndSwitchesTheRadio)
{
    KJovIOWorld world;
    auto& device = world.recorder.Kdevice();
    // The radio starts off and the LED on, so one click on each sends the opposite value: Enable=1
    // and LED=0.
    device.KsetValue ("/CPU/BT/Enable", "0");
    device.KsetValue ("/CPU/BT/Pairing", "1");
    device.KsetValue ("/CPU/BT/LED", "1");
    device.KsetValue ("/CPU/BT/ConnectionMode", "1");
    device.KsetValue ("/CPU/BT/SupportedProfile", "2");
    device.KsetValue ("/CPU/BT/PIN", "1");
    device.KsetValue ("/CPU/BT/BroadcastName", "Conference Room");
    device.KsetValue ("/CPU/BT/PinCode", "8642");

    WiredScreen<KDeviceSetupBluetoothScreen, KJovIOWorld> s (world, 320);
    // The answer arrives from another thread, so messages have to be pumped before the screen can
    // change. The test stops here if the name never comes, because the checks below would then
    // compare unfilled controls. They do not wait themselves and count on the other values being
    // shown together with the name.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return s.screen.KgetNameEditor().getText() == "Conference Room"; }, 20000));
    EXPECT_EQ ("8642", s.screen.KgetPINCodeEditor().getText());
    EXPECT_EQ (3, s.screen.KgetBridgingModeBox().getSelectedId());
    KTest::KwriteSnapshot (s.screen, "setup-bluetooth");

    KclickOn (s.screen.KgetRadioButton());
    EXPECT_TRUE (wireHas (world, "Set /CPU/BT/Enable=1"));
    EXPECT_EQ ("1", device.KgetValue ("/CPU/BT/Enable"));

    // Set only now, after the read and the first write have been answered normally; from here on
    // the device refuses commands.
    device.KsetCommandAnswer (Device::CommandAnswer::error);
    KclickOn (s.screen.KgetLEDButton());
    EXPECT_TRUE (wireHas (world, "Set /CPU/BT/LED=0"));
    EXPECT_TRUE (world.answers.KgetRequests().empty()) << "a refused write is not reported";
    EXPECT_EQ (juce::Colour (0xFF808080), s.screen.KgetLEDButton().findColour (juce::TextButton::buttonColourId));
}

TEST (SetupScreensOnTheWire, USBAppliesItsConfigurationAndReadsItBack)
{
    KJovIOWorld world (true, "JOV-IO-USB");
    auto& device = world.recorder.Kdevice();
    device.KsetValue ("/CPU/USB/Enable", "1");
    device.KsetValue ("/CPU/USB/Name", "Lectern PC");
    device.KsetValue ("/CPU/USB/ID", "1");

    WiredScreen<KDeviceSetupUSBScreen, KJovIOWorld> s (world, 200);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return s.screen.KgetNameEditor().getText() == "Lectern PC"; }, 20000));
    // The box IDs are one above the device's type, as JUCE keeps ID 0 for no selection: the
    // device's 1 becomes 2.
    EXPECT_EQ (2, s.screen.KgetConnectionTypeBox().getSelectedId());
    KTest::KwriteSnapshot (s.screen, "setup-usb");

    // The name can be edited only after Modify, and the new text goes to the device only with
    // Apply.
    KclickOn (s.screen.KgetModifyButton());
    s.screen.KgetNameEditor().setText ("Stage PC", false);
    KclickOn (s.screen.KgetApplyButton());
    EXPECT_TRUE (wireHas (world, "Set /CPU/USB/ConfigApply=1"));
    // The read after Apply shows what the device took.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return s.screen.KgetNameEditor().getText() == "Stage PC"; }, 20000));

    // The port was enabled at the start, so the click asks for 0. The frame has to go out although
    // the device will refuse it, and no dialog may follow.
    device.KsetCommandAnswer (Device::CommandAnswer::error);
    KclickOn (s.screen.KgetPortButton());
    EXPECT_TRUE (wireHas (world, "Set /CPU/USB/Enable=0"));
    EXPECT_TRUE (world.answers.KgetRequests().empty());
}

TEST (SetupScreensOnTheWire, TheAmplifierShowsWhatItReportsAndARefusedTestStaysLocal)
{
    KJovIOWorld world (true, "RELVA-AMP");
    auto& device = world.recorder.Kdevice();
    // The two pairs of arrays are matched by position, and the loop limits 5 and 7 are their
    // lengths; an added name needs its value at the same place and a higher limit.
    const char* names[] = { "MicName", "Ch1Name", "Ch2Name", "Ch3Name", "Ch4Name" };
    const char* shown[] = { "Lectern", "Front", "Rear", "Balcony", "Foyer" };
    for (int i = 0; i < 5; ++i)
        device.KsetValue (std::string ("/CPU/RELVA-AMP/") + names[i], shown[i]);
    const char* numbers[] = { "InStatus", "Out1Status", "Out2Status", "Out3Status", "Out4Status", "TestTone", "TestVol" };
    const char* numberValues[] = { "1", "0", "1", "2", "3", "2", "38" };
    for (int i = 0; i < 7; ++i)
        device.KsetValue (std::string ("/CPU/RELVA-AMP/") + numbers[i], numberValues[i]);

    WiredScreen<KDeviceSetupRelvaAmpScreen, KJovIOWorld> s (world, 100);
    // Name editors count the microphone as 0, so editor 3 belongs to Ch3Name, "Balcony".
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return s.screen.KgetNameEditor (3).getText() == "Balcony"; }, 20000));
    EXPECT_EQ (38.0, s.screen.KgetTestVolumeSlider().getValue());
    // Status values count on from output 1, so + 3 reaches Out4Status, which the device holds as
    // 3.
    EXPECT_EQ (3, s.screen.KgetValue (KDeviceSetupRelvaAmpScreen::kOutput1Status + 3));
    KTest::KwriteSnapshot (s.screen, "setup-amplifier");

    device.KsetCommandAnswer (Device::CommandAnswer::error);
    KclickOn (s.screen.KgetTestButton (2));
    // Test buttons count from output 1 without the microphone, unlike the name editors: button 2
    // belongs to channel 3.
    EXPECT_TRUE (wireHas (world, "Set /CPU/RELVA-AMP/Ch3Test=1"));
    EXPECT_EQ ("Testing", s.screen.KgetTestButton (2).getButtonText()) << "until the next poll shows the device's state";
    EXPECT_TRUE (world.answers.KgetRequests().empty());
}

TEST (SetupScreensOnTheWire, TheResourceScreenShowsTheProcessorsFigures)
{
    KSetupScreenTest::KWorld<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy> world (true, "PX-8");
    auto& device = world.recorder.Kdevice();
    // The eight values all differ, so a figure that lands in the wrong label cannot pass by
    // chance.
    const std::pair<const char*, const char*> figures[] = {
        { "/CPU/Temperature", "47" },   { "/CPU/PMDA/Used/1", "61" },   { "/CPU/DMDA/Used/1", "42" },
        { "/CPU/ExtMem/Used/1", "12" }, { "/CPU/PMDA/Used/2", "33" },   { "/CPU/DMDA/Used/2", "28" },
        { "/CPU/ExtMem/Used/2", "5" },  { "/CPU/DspErr/Write", "2" },
    };
    for (const auto& [target, value] : figures)
        device.KsetValue (target, value);

    WiredScreen<KDeviceSetupResourceScreen, decltype (world)> s (world, 100);
    const auto& temperature = s.screen.KgetFigureLabel (KDeviceSetupResourceScreen::kTemperature);
    // The temperature label serves as the sign that the answer has arrived; the other labels are
    // read straight after it.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return temperature.getText() == "47C"; }, 20000));
    EXPECT_EQ ("61", s.screen.KgetFigureLabel (KDeviceSetupResourceScreen::kProgramMemoryCore1).getText());
    EXPECT_EQ ("28", s.screen.KgetFigureLabel (KDeviceSetupResourceScreen::kDataMemoryCore2).getText());
    EXPECT_EQ ("2", s.screen.KgetFigureLabel (KDeviceSetupResourceScreen::kDSPErrorCount).getText());
    KTest::KwriteSnapshot (s.screen, "setup-resources");
}

TEST (SetupScreensOnTheWire, TheProcessorTabsShowWhatTheSimulatedProcessorReports)
{
    KSetupScreenTest::KWorld<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy> world (true, "KP-8800");
    // The definition has to load before it is given to the proxy. KloadXML returns the ID it read,
    // so comparing it with 701904 also shows that the XML was accepted.
    auto element = juce::parseXML ("<DEFINITION ID=\"701904\" NAME=\"KP_8800\" DESC=\"Processor\" MANUFACTURER=\"Kelvan\" "
                                   "SET_NET=\"TRUE\" NET_TEST=\"TRUE\" SET_PASS=\"TRUE\" REMOTE_RST=\"TRUE\" "
                                   "IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" DANTE_OPTION_AVAILABLE=\"TRUE\"/>");
    KPembraDeviceDefinition definition;
    ASSERT_EQ (701904, definition.KloadXML (element.get()));
    world.proxy->KsetDeviceDefinitionCache (&definition);
    auto boardElement = juce::parseXML ("<DEFINITION ID=\"601801\" NAME=\"CARD_8AI\" DESC=\"8 Analog Inputs\" MANUFACTURER=\"Kelvan\">"
                                        "<IO G_3_T_4_IN=\"8\"/></DEFINITION>");
    auto board = std::make_unique<KIOBoardDefinition>();
    ASSERT_EQ (601801, board->KloadXML (boardElement.get()));
    // The board definition is handed over here, so board must not be used afterwards. The card
    // screen finds it by the ID 601801 for as long as scopedBoard lives.
    KTest::KScopedDefinition scopedBoard (K_LIBRARY_IO_BOARD, std::move (board));

    auto& record = world.record();
    record.KsetSerialNumber ("KP88-000417");
    record.KsetIPAddress ({ 127, 0, 0, 1 });
    record.KsetSubnetMask ({ 255, 0, 0, 0 });
    record.KsetGateway ({ 127, 0, 0, 254 });
    record.KsetDHCP (0);
    record.KsetPassword ("STAGE");
    record.KsetLocalPassword ("STAGE");
    // Slot 0 gets a card and an info text, which together give "8 Analog Inputs ( Version: 1.05)":
    // the description comes from the board definition and the version from the record. Slot 2 gets
    // the same card without a text being set here.
    record.KsetCard (0, 601801);
    record.KsetInfoTextAt (0, "1.05");
    record.KsetCard (2, 601801);
    record.KsetStatusFlags (KDeviceSetupCardConfigScreen::kOldBiosFlag, true);

    {
        KSetupScreenTest::KShownScreen<KDeviceSetupNetworkScreen> s (*world.device, { 640, 100 });
        EXPECT_EQ ("127.0.0.1", s.screen.KgetAddressEditor().getText());
        KTest::KwriteSnapshot (s.screen, "setup-network");
        // The screen lets go of the device before the block destroys it, and each tab has its own
        // block so that only one is bound at a time.
        s.screen.KclearPhysicalDevice();
    }
    {
        KSetupScreenTest::KShownScreen<KDeviceSetupGeneralScreen> s (*world.device, { 640, 100 });
        EXPECT_EQ (345, s.screen.getHeight());
        KTest::KwriteSnapshot (s.screen, "setup-general");
        s.screen.KclearPhysicalDevice();
    }
    {
        KSetupScreenTest::KShownScreen<KDeviceSetupCardConfigScreen> s (*world.device, { 640, 100 });
        EXPECT_EQ ("8 Analog Inputs ( Version: 1.05)", s.screen.KgetSlotBox (0).getText());
        KTest::KwriteSnapshot (s.screen, "setup-card-config");
        s.screen.KclearPhysicalDevice();
    }
    // The definition is declared after the world and so is destroyed before it. Clearing the
    // pointer keeps the proxy from holding an address that is no longer valid while the world is
    // taken down.
    world.proxy->KsetDeviceDefinitionCache (nullptr);
}
