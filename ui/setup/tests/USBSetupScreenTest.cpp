/*
 * Drives the USB screen through clicks and typed text and compares the complete list of frames
 * sent. usbRecordHolds puts the starting state into the record, UsbScreen shows the screen bound
 * to that device, and the proxy notes read commands without running them, so what the controls
 * show comes from the record or from the user. The record must be filled before the screen is
 * made, because binding is what loads the controls. Name and type are edited between Modify and
 * Apply or Cancel, while the port button works outside that cycle.
 */
#include "foundation/KLocalizedText.h"
#include "ui/setup/KDeviceSetupUSBScreen.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"

// The USB screen against a simulated wall-panel I/O device: what it reads on binding, the port
// switch sent at once, the name and type written by Apply in the device's order, and the name
// check.

namespace
{
    using KSetupScreenTest::KclickOn;
    using KSetupScreenTest::KJovIOWorld;
    using Sent = std::vector<std::string>;

    struct UsbScreen : KSetupScreenTest::KShownScreen<KDeviceSetupUSBScreen>
    {
        explicit UsbScreen (KJovIOWorld& world) : KShownScreen (*world.device, { 520, 200 }) {}
    };

    // The type is the device's own number counted from 0; the screen's box shows it under an ID
    // one higher, so 2 appears as ID 3, "Line In/Out".
    void usbRecordHolds (KJovIOWorld& world, bool enabled, const juce::String& name, juce::uint32 type)
    {
        KPembraDeviceID::KUSBInfo info;
        info.enabled = enabled;
        info.name = name;
        info.id = type;
        world.record().KsetUSBInfo (info);
    }
}

TEST (USBSetupScreen, BindingShowsTheRecordAndAsksAnOnlineDeviceOnce)
{
    for (const bool online : { true, false })
    {
        SCOPED_TRACE (online ? "online" : "offline");
        KJovIOWorld world (online);
        usbRecordHolds (world, true, "Desk USB", 2);
        UsbScreen s (world);

        // Offline, the list of commands stays empty, yet the checks below are the same for both
        // rounds: the stored values show whether or not the device can be asked.
        EXPECT_EQ (online ? std::vector<int> { KPembraJovIODeviceProxy::kReadUSBCommand } : std::vector<int> {},
                   world.proxy->remoteCommands);
        EXPECT_EQ ("Desk USB", s.screen.KgetNameEditor().getText());
        // Text 940 goes with an enabled port and 941 with a disabled one.
        EXPECT_EQ ("USB port " + KUtility::KgetLocalizedText (940), s.screen.KgetPortButton().getButtonText());
        EXPECT_EQ ("Line In/Out", s.screen.KgetConnectionTypeBox().getText());
        EXPECT_FALSE (s.screen.KgetNameEditor().isEnabled());
        EXPECT_TRUE (s.screen.KgetModifyButton().isVisible());
        EXPECT_FALSE (s.screen.KgetApplyButton().isVisible());
        EXPECT_EQ (KDeviceSetupUSBScreen::kHeight, s.screen.getHeight());
        EXPECT_TRUE (world.sent().empty());
    }
}

TEST (USBSetupScreen, ThePortButtonSendsAtOnceAndOnlyWhileOnline)
{
    KJovIOWorld world;
    usbRecordHolds (world, true, "Desk USB", 0);
    UsbScreen s (world);

    // The record says enabled, so the first click asks for 0 and the second for 1. The second
    // frame also shows that the button goes by the state it has just asked for, as no read has run
    // in between.
    KclickOn (s.screen.KgetPortButton());
    EXPECT_EQ (Sent { "Set /CPU/USB/Enable=0" }, world.sent());
    EXPECT_EQ ("USB port " + KUtility::KgetLocalizedText (941), s.screen.KgetPortButton().getButtonText());
    KclickOn (s.screen.KgetPortButton());
    EXPECT_EQ ((Sent { "Set /CPU/USB/Enable=0", "Set /CPU/USB/Enable=1" }), world.sent());

    world.proxy->KsetOnlineFlag (false);
    // The text is taken before the clicks, so that the comparison below shows an offline click
    // changes neither the wire nor the button. Modify is blocked too, and the count stays at the 2
    // frames sent before.
    const auto text = s.screen.KgetPortButton().getButtonText();
    KclickOn (s.screen.KgetPortButton());
    KclickOn (s.screen.KgetModifyButton());
    EXPECT_EQ (2u, world.sent().size());
    EXPECT_EQ (text, s.screen.KgetPortButton().getButtonText());
    EXPECT_FALSE (s.screen.KisEditing());
}

TEST (USBSetupScreen, ApplySendsNameThenTypeThenTheApplyAndReadsBack)
{
    struct Case { const char* what; int selectedId; Sent expected; };
    // The type sent is the selected ID less one, so 3 goes out as ID=2 and 1 as ID=0. ID 0 means
    // nothing is selected; the type frame is then left out, while the name and the final
    // ConfigApply still go. The whole lists are compared, so the order of the frames counts as
    // well.
    const Case cases[] = {
        { "Line In/Out", 3, { "SetStr /CPU/USB/Name=Stage PC", "Set /CPU/USB/ID=2", "Set /CPU/USB/ConfigApply=1" } },
        { "speakerphone", 1, { "SetStr /CPU/USB/Name=Stage PC", "Set /CPU/USB/ID=0", "Set /CPU/USB/ConfigApply=1" } },
        { "no type selected", 0, { "SetStr /CPU/USB/Name=Stage PC", "Set /CPU/USB/ConfigApply=1" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KJovIOWorld world;
        usbRecordHolds (world, false, "Desk USB", 0);
        UsbScreen s (world);

        KclickOn (s.screen.KgetModifyButton());
        ASSERT_TRUE (s.screen.KisEditing());
        EXPECT_TRUE (s.screen.KgetNameEditor().isEnabled());
        // The background tells the two states apart: light while the name can be edited, and
        // darker again once Apply has ended the editing.
        EXPECT_EQ (juce::Colour (0xFFEDEDED), s.screen.KgetNameEditor().findColour (juce::TextEditor::backgroundColourId));
        s.screen.KgetNameEditor().setText ("Stage PC", false);
        s.screen.KgetConnectionTypeBox().setSelectedId (c.selectedId);
        EXPECT_TRUE (world.sent().empty()) << "the type goes out with Apply only";

        KclickOn (s.screen.KgetApplyButton());
        EXPECT_EQ (c.expected, world.sent());
        EXPECT_FALSE (s.screen.KisEditing());
        EXPECT_EQ (juce::Colour (0xFFAAAAAA), s.screen.KgetNameEditor().findColour (juce::TextEditor::backgroundColourId));
        // Round brackets make two copies of the command; with braces the vector would hold the
        // number 2 and the command instead.
        const std::vector<int> reads (2, KPembraJovIODeviceProxy::kReadUSBCommand);
        EXPECT_EQ (reads, world.proxy->remoteCommands) << "one read on binding, one after Apply";
    }
}

TEST (USBSetupScreen, CancelReloadsTheRecordAndSendsNothing)
{
    KJovIOWorld world;
    usbRecordHolds (world, true, "Desk USB", 1);
    UsbScreen s (world);

    // Both fields are changed so that Cancel has to restore both. The stored type 1 comes back as
    // box ID 2 in place of the chosen 3.
    KclickOn (s.screen.KgetModifyButton());
    s.screen.KgetNameEditor().setText ("Changed", false);
    s.screen.KgetConnectionTypeBox().setSelectedId (3);
    KclickOn (s.screen.KgetCancelButton());

    EXPECT_EQ ("Desk USB", s.screen.KgetNameEditor().getText());
    EXPECT_EQ (2, s.screen.KgetConnectionTypeBox().getSelectedId());
    EXPECT_TRUE (world.sent().empty());
    EXPECT_TRUE (s.screen.KgetModifyButton().isVisible());
}

TEST (USBSetupScreen, TheNameMustHoldOneToThirtyTwoCharacters)
{
    struct Case { const char* what; juce::String typed; bool accepted; int messageRow; };
    // The cases sit on both sides of the upper limit and below the lower one. Too long and empty
    // have different messages, rows 491 and 490; the 0 of the accepted case is not looked up.
    const Case cases[] = {
        { "32 characters", juce::String::repeatedString ("n", 32), true, 0 },
        { "33 characters", juce::String::repeatedString ("n", 33), false, 491 },
        { "empty", {}, false, 490 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KJovIOWorld world;
        usbRecordHolds (world, true, "Desk USB", 0);
        UsbScreen s (world);
        KclickOn (s.screen.KgetModifyButton());

        KSetupScreenTest::KtypeAndReturn (s.screen.KgetNameEditor(), c.typed);
        const auto warnings = KSetupScreenTest::KwarningsOf (world.answers);
        if (c.accepted)
        {
            EXPECT_TRUE (warnings.isEmpty());
            EXPECT_EQ (c.typed, s.screen.KgetNameEditor().getText());
        }
        else
        {
            // The count is asserted before the first entry is read. A rejected name gives one
            // warning and the editor returns to the stored name, whereas an accepted one stays as
            // typed, and neither sends anything before Apply.
            ASSERT_EQ (1, warnings.size());
            EXPECT_EQ ("USB " + KUtility::KgetLocalizedMessageText (c.messageRow), warnings[0]);
            EXPECT_EQ ("Desk USB", s.screen.KgetNameEditor().getText());
        }
        EXPECT_TRUE (world.sent().empty());
    }
}

TEST (USBSetupScreen, TheNameWarningIsShownOnceWhenTheBoxTakesTheFocus)
{
    // A real warning box takes the keyboard focus, so the editor's focus-lost check runs again
    // while the box is open; it must find the stored name back and stay quiet.
    struct FocusTakingBox : KDialogHandler
    {
        KDialogAnswer KshowDialog (const KDialogRequest& request) override
        {
            // The message is noted before the check is started again, so the size already includes
            // this box. The limit of 3 ends the nesting if the check keeps warning: the test would
            // then fail with 3 messages instead of recursing without end.
            shown.add (request.message);
            if (screen != nullptr && shown.size() < 3)
                screen->textEditorFocusLost (screen->KgetNameEditor());
            return {};
        }

        KDeviceSetupUSBScreen* screen = nullptr;
        juce::StringArray shown;
    };

    KJovIOWorld world;
    usbRecordHolds (world, true, "Desk USB", 0);
    UsbScreen s (world);
    FocusTakingBox box;
    box.screen = &s.screen;
    // The handler in force is kept and put back before the box goes out of scope, because later
    // dialogs would otherwise reach a destroyed object.
    auto* previous = KUtility::KgetDialogHandler();
    KUtility::KsetDialogHandler (&box);

    s.screen.KgetNameEditor().setText ({}, false);
    // The listener method is called directly, so the check runs at once and any nested focus-lost
    // call is over when it returns.
    s.screen.textEditorReturnKeyPressed (s.screen.KgetNameEditor());
    KUtility::KsetDialogHandler (previous);

    EXPECT_EQ (1, box.shown.size());
    EXPECT_EQ ("Desk USB", s.screen.KgetNameEditor().getText());
}

TEST (USBSetupScreen, AnotherDeviceClassLeavesTheControlsHidden)
{
    KSetupScreenTest::KWorld<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy> world;
    KDeviceSetupUSBScreen screen;
    // The height is set before binding so that the check for 100 below shows the screen did not
    // resize itself for a device it does not serve.
    screen.setSize (520, 100);
    screen.KsetPhysicalDevice (world.device.get());

    EXPECT_FALSE (screen.KgetNameEditor().isVisible());
    EXPECT_FALSE (screen.KgetPortButton().isVisible());
    EXPECT_EQ (100, screen.getHeight());
    EXPECT_TRUE (world.proxy->remoteCommands.empty());
}
