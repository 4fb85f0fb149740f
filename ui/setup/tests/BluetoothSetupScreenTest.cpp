/*
 * Drives the Bluetooth screen by clicks and text entry and compares the frames that reach the
 * simulated device with literal strings. A test makes a world, may fill its record, and only then
 * constructs the screen, because binding is what copies the record into the controls. From there
 * two paths are followed: the radio, pairing and LED switches send on the click itself, while
 * name, mode, profile and PIN are held back between Modify and Apply or Cancel. Loops over cases
 * build a new world each time, so the list of sent frames starts empty for each case.
 */
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupBluetoothScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"
#include "ui/widgets/KAlertDialogHandler.h"

// The Bluetooth screen against a simulated wall-panel I/O device: the switches sent at once
// with their texts and colours, the editing group written by Apply in the device's order, Cancel,
// the name check and the masked PIN code.

namespace
{
    using KSetupScreenTest::KclickOn;
    using KSetupScreenTest::KJovIOWorld;
    using Sent = std::vector<std::string>;

    const juce::Colour btOn (0xFF0000FF), btOff (0xFF808080);

    // The on and off words come from the text table, rows 940 and 941, so the expected labels
    // follow its wording; only the prefixes in front of them are literals.
    juce::String btWord (bool on)
    {
        return KUtility::KgetLocalizedText (on ? 940 : 941);
    }

    struct BtScreen : KSetupScreenTest::KShownScreen<KDeviceSetupBluetoothScreen>
    {
        // Tests declare the world before the screen, so at the end of a scope the screen is
        // destroyed first and does not outlive the device it is bound to.
        explicit BtScreen (KJovIOWorld& world) : KShownScreen (*world.device, { 520, 320 }) {}
    };

    // Replaces the whole Bluetooth record and must run before the screen is made. Mode and profile
    // count from 0 while the ids of the boxes count from 1: mode 1 here shows as selected id 2,
    // and mode 0 as id 1.
    void btRecordHolds (KJovIOWorld& world, bool radio, const juce::String& name, juce::uint32 mode, juce::uint32 profile,
                        bool pin, const juce::String& pinCode)
    {
        KPembraDeviceID::KBluetoothInfo info;
        info.enabled = radio;
        info.broadcastName = name;
        info.connectionMode = mode;
        info.supportedProfile = profile;
        info.pinRequired = pin;
        info.pinCode = pinCode;
        world.record().KsetBluetoothInfo (info);
    }

    // Blue and grey are both looked up under the colour id of the untoggled state, so the checks
    // do not depend on the button's toggle state.
    juce::Colour btColourOf (juce::TextButton& button)
    {
        return button.findColour (juce::TextButton::buttonColourId);
    }
}

TEST (BluetoothSetupScreen, BindingReadsAnOnlineDeviceAndShowsTheRecordMeanwhile)
{
    for (const bool online : { true, false })
    {
        SCOPED_TRACE (online ? "online" : "offline");
        KJovIOWorld world (online);
        btRecordHolds (world, true, "Hall BT", 1, 2, true, "4711");
        BtScreen s (world);

        // Comparing the whole vector checks the number of reads as well: exactly one when online,
        // none when offline.
        EXPECT_EQ (online ? std::vector<int> { KPembraJovIODeviceProxy::kReadBluetoothCommand } : std::vector<int> {},
                   world.proxy->remoteCommands);
        // The same values are expected in both passes, so the controls must be filled from the
        // record without waiting for an answer to the read.
        EXPECT_EQ ("Hall BT", s.screen.KgetNameEditor().getText());
        EXPECT_EQ (2, s.screen.KgetConnectionModeBox().getSelectedId());
        EXPECT_EQ ("HFP + A2DP + AVRCP", s.screen.KgetBridgingModeBox().getText());
        EXPECT_EQ ("Radio " + btWord (true), s.screen.KgetRadioButton().getButtonText());
        EXPECT_EQ ("PIN Code " + btWord (true), s.screen.KgetPINButton().getButtonText());
        EXPECT_EQ (btOn, btColourOf (s.screen.KgetPINButton()));
        EXPECT_EQ (btOff, btColourOf (s.screen.KgetLEDButton()));
        // The PIN switch belongs to the editing group and stays locked until Modify, even though
        // it already shows the record's state.
        EXPECT_FALSE (s.screen.KgetPINButton().isEnabled());
        EXPECT_FALSE (s.screen.KgetApplyButton().isVisible());
        // The read command is counted by the proxy in remoteCommands and is not one of the sent
        // frames, so this list is empty online too.
        EXPECT_TRUE (world.sent().empty());
    }
}

TEST (BluetoothSetupScreen, SwitchesSendAtOnceAndShowTheirClickAndRefreshTexts)
{
    struct Case
    {
        const char* what;
        // A pointer to the getter lets one test body serve the three switches.
        juce::TextButton& (KDeviceSetupBluetoothScreen::*button)() noexcept;
        const char* frameOn;
        // A click and a refresh label the button differently. After a click the radio button reads
        // just the on word, after a refresh "Radio " and the word; the LED changes from "LED " to
        // "Bluetooth LED ".
        juce::String clickPrefix, refreshPrefix;
    };
    const Case cases[] = {
        { "radio", &KDeviceSetupBluetoothScreen::KgetRadioButton, "Set /CPU/BT/Enable=1", "", "Radio " },
        { "pairing", &KDeviceSetupBluetoothScreen::KgetPairingButton, "Set /CPU/BT/Pairing=1", "Pairing Button ", "Pairing Button " },
        { "LED", &KDeviceSetupBluetoothScreen::KgetLEDButton, "Set /CPU/BT/LED=1", "LED ", "Bluetooth LED " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KJovIOWorld world;
        BtScreen s (world);
        auto& button = (s.screen.*c.button)();
        EXPECT_EQ (c.refreshPrefix + btWord (false), button.getButtonText());

        KclickOn (button);
        EXPECT_EQ (Sent { c.frameOn }, world.sent());
        EXPECT_EQ (c.clickPrefix + btWord (true), button.getButtonText());
        EXPECT_EQ (btOn, btColourOf (button));

        // The record changes only by the next read; a refresh shows what it holds.
        s.screen.KdeviceStatusValueChanged (world.device.get());
        EXPECT_EQ (c.refreshPrefix + btWord (false), button.getButtonText());
        EXPECT_EQ (btOff, btColourOf (button));

        // The device goes offline with one frame already in the list, so the count must stay at 1
        // and the label must keep the text of the last refresh.
        world.proxy->KsetOnlineFlag (false);
        KclickOn (button);
        EXPECT_EQ (1u, world.sent().size()) << "nothing goes to an offline device";
        EXPECT_EQ (c.refreshPrefix + btWord (false), button.getButtonText());
    }
}

TEST (BluetoothSetupScreen, ActionButtonsSendOneAndOnlyWhileOnline)
{
    KJovIOWorld world;
    BtScreen s (world);
    KclickOn (s.screen.KgetClearPairingButton());
    KclickOn (s.screen.KgetDisconnectButton());
    // The clicks are repeated offline. Modify is among them, as editing must not begin on a device
    // that could not take the result.
    world.proxy->KsetOnlineFlag (false);
    KclickOn (s.screen.KgetClearPairingButton());
    KclickOn (s.screen.KgetDisconnectButton());
    KclickOn (s.screen.KgetModifyButton());
    // The full list is compared, so a frame from the offline clicks would make it too long. The
    // extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ ((Sent { "Set /CPU/BT/ClearPairing=1", "Set /CPU/BT/Disconnect=1" }), world.sent());
    EXPECT_FALSE (s.screen.KisEditing());
}

TEST (BluetoothSetupScreen, ApplyWritesTheGroupInOrderAndSkipsAnUnselectedBox)
{
    // The ids are those of the boxes, and 0 leaves a box with nothing selected. Apply sends the id
    // less one: mode id 2 gives ConnectionMode=1 and profile id 3 gives SupportedProfile=2. An
    // unselected box drops its frame and the others keep their order, with ConfigApply last.
    struct Case { const char* what; int modeId, profileId; Sent expected; };
    const Case cases[] = {
        { "both selected", 2, 1,
          { "SetStr /CPU/BT/BroadcastName=Lobby", "Set /CPU/BT/ConnectionMode=1", "Set /CPU/BT/SupportedProfile=0",
            "SetStr /CPU/BT/PinCode=1234", "Set /CPU/BT/PIN=1", "Set /CPU/BT/ConfigApply=1" } },
        { "no connection mode", 0, 3,
          { "SetStr /CPU/BT/BroadcastName=Lobby", "Set /CPU/BT/SupportedProfile=2", "SetStr /CPU/BT/PinCode=1234",
            "Set /CPU/BT/PIN=1", "Set /CPU/BT/ConfigApply=1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KJovIOWorld world;
        BtScreen s (world);

        KclickOn (s.screen.KgetModifyButton());
        ASSERT_TRUE (s.screen.KisEditing());
        EXPECT_TRUE (s.screen.KgetPINButton().isEnabled());
        // The light grey marks a field open for editing; after Apply the darker 0xFFAAAAAA is
        // expected again.
        EXPECT_EQ (juce::Colour (0xFFEDEDED), s.screen.KgetBridgingModeBox().findColour (juce::ComboBox::backgroundColourId));
        // The false suppresses the text change message, so Apply has to take the name from the
        // editor itself and not from a notification.
        s.screen.KgetNameEditor().setText ("Lobby", false);
        s.screen.KgetConnectionModeBox().setSelectedId (c.modeId);
        s.screen.KgetBridgingModeBox().setSelectedId (c.profileId);
        s.screen.KgetPINCodeEditor().setText ("1234", false);
        // The new world's record has the PIN switched off, so one click turns it on and Apply must
        // send PIN=1.
        KclickOn (s.screen.KgetPINButton());
        EXPECT_EQ ("PIN Code " + btWord (true), s.screen.KgetPINButton().getButtonText());
        EXPECT_TRUE (world.sent().empty()) << "the PIN switch waits for Apply";

        KclickOn (s.screen.KgetApplyButton());
        EXPECT_EQ (c.expected, world.sent());
        EXPECT_FALSE (s.screen.KisEditing());
        EXPECT_FALSE (s.screen.KgetPINButton().isEnabled());
        EXPECT_EQ (juce::Colour (0xFFAAAAAA), s.screen.KgetNameEditor().findColour (juce::TextEditor::backgroundColourId));
    }
}

TEST (BluetoothSetupScreen, CancelPutsTheRecordBackAndSendsNothing)
{
    KJovIOWorld world;
    btRecordHolds (world, false, "Hall BT", 0, 1, false, "0000");
    BtScreen s (world);

    KclickOn (s.screen.KgetModifyButton());
    s.screen.KgetNameEditor().setText ("Other", false);
    s.screen.KgetConnectionModeBox().setSelectedId (2);
    s.screen.KgetPINCodeEditor().setText ("9999", false);
    // This click turns the displayed PIN switch on, which gives Cancel a state to undo besides the
    // texts and the box.
    KclickOn (s.screen.KgetPINButton());
    KclickOn (s.screen.KgetCancelButton());

    // Each control that was changed above is compared with the record again. The mode went from id
    // 1 to 2 and must return to 1, which stands for the record's mode 0.
    EXPECT_EQ ("Hall BT", s.screen.KgetNameEditor().getText());
    EXPECT_EQ (1, s.screen.KgetConnectionModeBox().getSelectedId());
    EXPECT_EQ ("0000", s.screen.KgetPINCodeEditor().getText());
    EXPECT_EQ (btOff, btColourOf (s.screen.KgetPINButton()));
    EXPECT_TRUE (world.sent().empty());
    EXPECT_TRUE (s.screen.KgetModifyButton().isVisible());
}

TEST (BluetoothSetupScreen, TheNameIsCheckedFromEitherEditor)
{
    // A messageRow of 0 means that the name is accepted; otherwise it is the row of the expected
    // message. The longest accepted name has 32 characters: 33 bring up row 491, an empty name row
    // 490.
    struct Case { const char* what; bool fromPINCode; juce::String name; int messageRow; };
    const Case cases[] = {
        { "32 characters", false, juce::String::repeatedString ("b", 32), 0 },
        { "33 characters", false, juce::String::repeatedString ("b", 33), 491 },
        { "empty, Return in the PIN code", true, {}, 490 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KJovIOWorld world;
        btRecordHolds (world, false, "Hall BT", 0, 0, false, "12");
        BtScreen s (world);
        KclickOn (s.screen.KgetModifyButton());

        if (c.fromPINCode)
        {
            s.screen.KgetNameEditor().setText (c.name, false);
            // Return is pressed in the PIN code editor while the name is empty, so the name must
            // be checked from there as well.
            KSetupScreenTest::KtypeAndReturn (s.screen.KgetPINCodeEditor(), "34");
        }
        else
        {
            KSetupScreenTest::KtypeAndReturn (s.screen.KgetNameEditor(), c.name);
        }

        const auto warnings = KSetupScreenTest::KwarningsOf (world.answers);
        if (c.messageRow == 0)
        {
            EXPECT_TRUE (warnings.isEmpty());
            EXPECT_EQ (c.name, s.screen.KgetNameEditor().getText());
        }
        else
        {
            ASSERT_FALSE (warnings.isEmpty());
            EXPECT_EQ ("Bluetooth " + KUtility::KgetLocalizedMessageText (c.messageRow), warnings[0]);
            // A refused name is not left in the editor: the record's name takes its place.
            EXPECT_EQ ("Hall BT", s.screen.KgetNameEditor().getText());
        }
    }
}

TEST (BluetoothSetupScreen, ThePINCodeIsMaskedOnScreenAndSentAsTyped)
{
    KJovIOWorld world;
    btRecordHolds (world, false, "Hall BT", 0, 0, true, "2468");
    BtScreen s (world);
    EXPECT_EQ (KAlertDialogHandler::kPasswordCharacter, s.screen.KgetPINCodeEditor().getPasswordCharacter());
    // The mask affects only what is drawn; getText still returns the real digits, which is what
    // Apply needs to send.
    EXPECT_EQ (juce::String ("2468"), s.screen.KgetPINCodeEditor().getText());

    KclickOn (s.screen.KgetModifyButton());
    s.screen.KgetPINCodeEditor().setText ("1357", false);
    KclickOn (s.screen.KgetApplyButton());
    // One copy is kept so that both iterators below belong to the same container. Only the
    // presence of the frame is checked here, not its place in the order.
    const auto sent = world.sent();
    EXPECT_NE (sent.end(), std::find (sent.begin(), sent.end(), "SetStr /CPU/BT/PinCode=1357"));
}
