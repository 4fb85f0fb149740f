/*
 * Sets up an adapter record, binds the serial screen to it, works the boxes and target editors,
 * and compares what reaches the proxy with what the screen showed. Box ids are the adapter's value
 * plus one, because id 0 means no selection in a JUCE ComboBox; a value without an entry shows as
 * 0 and must survive Apply. The target address and port count only in mode 1. Record changes have
 * to come before the screen is built, as binding is what loads them.
 */
#include "ui/setup/KVarlinkDeviceSetupSerialScreen.h"
#include "ui/setup/tests/KVarlinkSetupTestWorld.h"

// The adapter's serial screen against a recording adapter proxy: what binding shows, what
// Apply hands to the adapter (and what it never does: send a value that no box shows), the
// target checks, and a refused write.

namespace
{
    using KSetupScreenTest::KclickOn;
    using KVarlinkSetupTest::ip;
    using KVarlinkSetupTest::ipText;
    using KVarlinkSetupTest::KAdapterWorld;

    struct SerialScreen : KSetupScreenTest::KShownScreen<KVarlinkDeviceSetupSerialScreen>
    {
        // Takes the device out of the world, so the world must be declared before the screen and
        // outlive it.
        explicit SerialScreen (KAdapterWorld& world) : KShownScreen (*world.device, { 580, 400 }) {}
    };

    /** Mode 1 towards 10.0.0.9:4001, 115200 baud, 7E2. */
    void holdSerialToNetwork (KAdapterWorld& world)
    {
        world.record->KsetVarlinkMode (1);
        world.record->KsetBaudRate (115200);
        // 30 is 2 + 4 + 24: 7 data bits, 2 stop bits and even parity. The boxes show these parts
        // as ids 3, 5 and 25.
        world.record->KsetVarlinkParameters (30);
        // The first part of the address sits in the lowest byte, so 10 with 9 shifted by 24 reads
        // 10.0.0.9.
        world.record->KsetTargetIP (10u | (9u << 24));
        world.record->KsetTargetPort (4001);
    }

    // Returns void because ASSERT_TRUE requires it. A failed assertion leaves only this helper,
    // and the calling test goes on.
    void startEditing (SerialScreen& s)
    {
        KclickOn (s.screen.KgetModifyButton());
        ASSERT_TRUE (s.screen.KisEditing());
    }

    // getBounds is relative to the button's parent, so the comparison with the screen's local
    // bounds holds for direct children of the screen only.
    bool buttonInside (juce::Component& screen, juce::Component& button)
    {
        return button.isVisible() && screen.getLocalBounds().contains (button.getBounds());
    }
}

TEST (VarlinkSerialScreen, BindingShowsTheAdaptersSettingsAndOffersModifyOnlyOnline)
{
    // An offline adapter still shows its full settings; what it loses is the way into editing.
    for (const bool online : { true, false })
    {
        SCOPED_TRACE (online ? "online" : "offline");
        KAdapterWorld world (online);
        holdSerialToNetwork (world);
        SerialScreen s (world);

        // Mode 1 has item id 2 and 115200 baud has 115201. The three line boxes are compared by
        // text instead, to pin the wording of their entries.
        EXPECT_EQ (2, s.screen.KgetModeBox().getSelectedId());
        EXPECT_EQ (115201, s.screen.KgetBaudRateBox().getSelectedId());
        EXPECT_EQ ("7 bits", s.screen.KgetDataSizeBox().getText());
        EXPECT_EQ ("2 stop bits", s.screen.KgetStopBitsBox().getText());
        EXPECT_EQ ("Even", s.screen.KgetParityBox().getText());
        EXPECT_TRUE (s.screen.KisTargetSectionShown());
        EXPECT_EQ ("10.0.0.9", s.screen.KgetTargetIPEditor().getText());
        EXPECT_EQ ("4001", s.screen.KgetTargetPortEditor().getText());
        EXPECT_FALSE (s.screen.KgetModeBox().isEnabled());
        EXPECT_FALSE (s.screen.KgetTargetIPEditor().isEnabled());
        EXPECT_EQ (juce::Colour (0xFFAAAAAA), s.screen.KgetTargetIPEditor().findColour (juce::TextEditor::backgroundColourId));
        EXPECT_EQ (online, s.screen.KgetModifyButton().isEnabled());
        EXPECT_FALSE (s.screen.KgetApplyButton().isVisible());
        EXPECT_TRUE (buttonInside (s.screen, s.screen.KgetModifyButton()));

        // Clicked in both runs: offline the disabled button must leave the screen as it is, and
        // online entering editing alone must not write.
        KclickOn (s.screen.KgetModifyButton());
        EXPECT_EQ (online, s.screen.KisEditing());
        EXPECT_TRUE (world.writes().empty());
    }
}

TEST (VarlinkSerialScreen, ApplySendsExactlyWhatTheScreenShows)
{
    KAdapterWorld world;
    SerialScreen s (world);
    EXPECT_FALSE (s.screen.KisTargetSectionShown()) << "mode 3 has no target";
    startEditing (s);

    // Item id 2 is mode 1, the one with a target.
    s.screen.KgetModeBox().setSelectedId (2);
    // setSelectedId notifies the box's listeners asynchronously by default, so the target section
    // opens only once the messages have run.
    KSetupScreenTest::KdrainMessages();
    EXPECT_TRUE (s.screen.KisTargetSectionShown()) << "changing the mode opens the target at once";
    EXPECT_TRUE (s.screen.KgetTargetIPEditor().isVisible());
    // Opening the target section needs more room, and the buttons must not be pushed out of the
    // screen's bounds by it.
    EXPECT_TRUE (buttonInside (s.screen, s.screen.KgetApplyButton())) << "Apply stays on the screen";
    s.screen.KgetBaudRateBox().setSelectedId (56001);
    s.screen.KgetDataSizeBox().setSelectedId (3);
    s.screen.KgetStopBitsBox().setSelectedId (5);
    // Id 57 stands for the parity bits 56, code 7 in bits 3 to 5.
    s.screen.KgetParityBox().setSelectedId (57);
    s.screen.KgetTargetIPEditor().setText ("192.168.1.50", false);
    s.screen.KgetTargetPortEditor().setText ("4001", false);
    EXPECT_TRUE (world.writes().empty()) << "nothing goes out before Apply";

    KclickOn (s.screen.KgetApplyButton());
    const auto writes = world.writes();
    ASSERT_EQ (1u, writes.size());
    const auto& sent = *writes[0];
    EXPECT_EQ (1, sent.KgetVarlinkMode());
    EXPECT_EQ (56000u, sent.KgetBaudRate());
    // Ids 3, 5 and 57 less one each give 2 + 4 + 56 = 62, the byte for 7 data bits, 2 stop bits
    // and that parity.
    EXPECT_EQ (2 + 4 + 56, sent.KgetVarlinkParameters());
    EXPECT_EQ ("192.168.1.50", ipText (sent.KgetTargetIP()));
    EXPECT_EQ ("192.168.1.50", sent.KgetTargetIPText());
    EXPECT_EQ (4001, sent.KgetTargetPort());
    // The rest of the record is the adapter's own.
    EXPECT_EQ ("192.168.1.20", ipText (sent.KgetIPAddress()));
    EXPECT_EQ (5000, sent.KgetDevicePort());
    // Compared with the world's record, since a write carries the complete record and not just the
    // fields on this screen.
    EXPECT_EQ (world.record->KgetMAC(), sent.KgetMAC());

    EXPECT_EQ (juce::StringArray { KVarlinkSetupTest::messageText (54) }, world.shown());
    EXPECT_FALSE (s.screen.KisEditing());
    EXPECT_TRUE (s.screen.KgetModifyButton().isVisible());
    EXPECT_FALSE (s.screen.KgetApplyButton().isVisible());
    EXPECT_EQ (9600u, world.record->KgetBaudRate()) << "the adapter's record changes only through the adapter";
}

TEST (VarlinkSerialScreen, OutsideModeOneTheTargetGoesOutCleared)
{
    KAdapterWorld world;
    holdSerialToNetwork (world);
    SerialScreen s (world);
    startEditing (s);

    // Both texts would fail the target check. They are typed while mode 1 is still selected, and
    // then mode 3 hides them.
    s.screen.KgetTargetIPEditor().setText ("not an address", false);
    s.screen.KgetTargetPortEditor().setText ("99999", false);
    s.screen.KgetModeBox().setSelectedId (4);
    KSetupScreenTest::KdrainMessages();
    EXPECT_FALSE (s.screen.KgetTargetIPEditor().isVisible());
    KclickOn (s.screen.KgetApplyButton());

    const auto writes = world.writes();
    ASSERT_EQ (1u, writes.size());
    EXPECT_EQ (3, writes[0]->KgetVarlinkMode());
    EXPECT_EQ ((KIPv4Bytes {}), writes[0]->KgetTargetIP());
    EXPECT_EQ ("0.0.0.0", writes[0]->KgetTargetIPText());
    EXPECT_EQ (0, writes[0]->KgetTargetPort());
    EXPECT_EQ (juce::StringArray { KVarlinkSetupTest::messageText (54) }, world.shown()) << "no warning for hidden fields";
}

TEST (VarlinkSerialScreen, ABoxWithoutEntryKeepsTheAdaptersValue)
{
    // Mode 2, 4800 baud and a parity code of 2 have no entry: the boxes show nothing, and
    // Apply sends the adapter's values, not id - 1.
    KAdapterWorld world;
    // Set before the screen is built, so that binding meets values for which the boxes have no
    // entry.
    world.record->KsetVarlinkMode (2);
    world.record->KsetBaudRate (4800);
    // 3 is 8 data bits and 16 is parity code 2 in bits 3 to 5. Data size can still be shown, as id
    // 4, while parity shows nothing.
    world.record->KsetVarlinkParameters (3 + 16);
    SerialScreen s (world);

    EXPECT_EQ (0, s.screen.KgetModeBox().getSelectedId());
    EXPECT_EQ (0, s.screen.KgetBaudRateBox().getSelectedId());
    EXPECT_EQ (4, s.screen.KgetDataSizeBox().getSelectedId());
    EXPECT_EQ (0, s.screen.KgetParityBox().getSelectedId());

    startEditing (s);
    // One known field is changed next to the unknown ones, which shows that Apply merges into the
    // adapter's byte instead of rebuilding it from the boxes.
    s.screen.KgetStopBitsBox().setSelectedId (5);
    KclickOn (s.screen.KgetApplyButton());

    const auto writes = world.writes();
    ASSERT_EQ (1u, writes.size());
    EXPECT_EQ (2, writes[0]->KgetVarlinkMode());
    EXPECT_EQ (4800u, writes[0]->KgetBaudRate());
    // The stop bit adds 4 to the original 19, giving 23; parity code 2 stays in place although its
    // box is empty.
    EXPECT_EQ (3 + 4 + 16, writes[0]->KgetVarlinkParameters()) << "only the changed stop bit";
}

TEST (VarlinkSerialScreen, ABadTargetWarnsShowsItsFallbackAndSendsNothing)
{
    struct Case { const char* what; const char* ipTyped; const char* portTyped; const char* ipShown; const char* portShown; };
    const Case cases[] = {
        { "three parts", "192.168.1", "4001", "192.168.1.20", "4001" },
        { "a part of 256", "192.168.1.256", "4001", "192.168.1.20", "4001" },
        { "letters", "target", "4001", "192.168.1.20", "4001" },
        { "port 0", "10.0.0.9", "0", "10.0.0.9", "4001" },
        { "port 65536", "10.0.0.9", "65536", "10.0.0.9", "4001" },
        { "port of letters", "10.0.0.9", "abc", "10.0.0.9", "4001" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Built anew for every row, so that neither a message nor an edited record carries over to
        // the next.
        KAdapterWorld world;
        holdSerialToNetwork (world);
        SerialScreen s (world);
        startEditing (s);

        s.screen.KgetTargetIPEditor().setText (c.ipTyped, false);
        s.screen.KgetTargetPortEditor().setText (c.portTyped, false);
        KclickOn (s.screen.KgetApplyButton());

        EXPECT_TRUE (world.writes().empty());
        // A single warning is expected per row, and no success or failure message of a write may
        // follow it.
        EXPECT_EQ (juce::StringArray { "Invalid IP address format. Please retry." }, world.shown());
        EXPECT_EQ (juce::String (c.ipShown), s.screen.KgetTargetIPEditor().getText()) << "a bad address falls back to the adapter's own";
        EXPECT_EQ (juce::String (c.portShown), s.screen.KgetTargetPortEditor().getText());
        EXPECT_FALSE (s.screen.KisEditing()) << "Apply leaves editing even when the check fails";
    }
}

TEST (VarlinkSerialScreen, PortsOneAndTopPassTheCheck)
{
    // 1 and 65535 are the ends of the accepted range. 80abc passes as 80, because the number is
    // read up to the first character that is no digit.
    for (const auto* port : { "1", "65535", "80abc" })
    {
        SCOPED_TRACE (port);
        KAdapterWorld world;
        holdSerialToNetwork (world);
        SerialScreen s (world);
        startEditing (s);
        s.screen.KgetTargetPortEditor().setText (port, false);
        KclickOn (s.screen.KgetApplyButton());

        const auto writes = world.writes();
        ASSERT_EQ (1u, writes.size());
        EXPECT_EQ (juce::String (port).getIntValue(), writes[0]->KgetTargetPort()) << "the leading digits count";
    }
}

TEST (VarlinkSerialScreen, ReturnInATargetEditorChecksItAtOnce)
{
    KAdapterWorld world;
    holdSerialToNetwork (world);
    SerialScreen s (world);
    startEditing (s);

    // 300 does not fit an address part, which ends at 255, so the fallback address replaces it
    // without an Apply.
    KSetupScreenTest::KtypeAndReturn (s.screen.KgetTargetIPEditor(), "300.1.1.1");
    EXPECT_EQ ("192.168.1.20", s.screen.KgetTargetIPEditor().getText());
    // The parsed address is checked besides the text, since both have to follow the fallback.
    EXPECT_EQ ("192.168.1.20", ipText (s.screen.KgetTargetIP()));
    KSetupScreenTest::KtypeAndReturn (s.screen.KgetTargetPortEditor(), "70000");
    EXPECT_EQ ("4001", s.screen.KgetTargetPortEditor().getText());
    // A valid address is taken over silently: three Returns leave only two warnings.
    KSetupScreenTest::KtypeAndReturn (s.screen.KgetTargetIPEditor(), "172.16.0.2");
    EXPECT_EQ ("172.16.0.2", ipText (s.screen.KgetTargetIP()));

    const juce::String warning = "Invalid IP address format. Please retry.";
    EXPECT_EQ ((juce::StringArray { warning, warning }), world.shown());
    EXPECT_TRUE (world.writes().empty());
}

TEST (VarlinkSerialScreen, ARefusedWriteOrAMissingRecordReportsFailureAndReloads)
{
    // Message row 55 reports failure and row 54 success. The refused write is recorded by the
    // proxy, so it counts as 1, whereas without a record nothing reaches the proxy at all. The box
    // then shows 9601 for the adapter's 9600 baud, 601 when there is no record to reload, and
    // 115201 when the new rate was accepted.
    struct Case { const char* what; bool refuse; bool hasRecord; size_t writes; int messageRow; int baudShown; };
    const Case cases[] = {
        { "adapter refuses", true, true, 1, 55, 9601 },
        { "adapter without record", false, false, 0, 55, 601 },
        { "accepted", false, true, 1, 54, 115201 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A null record gives an online adapter that has no settings yet, so editing can start but
        // Apply has nothing to build a write from.
        KAdapterWorld world (true, c.hasRecord ? KVarlinkSetupTest::KadapterRecord() : nullptr);
        world.proxy->accept = ! c.refuse;
        SerialScreen s (world);
        startEditing (s);
        // Mode 3: no target to check, so the write itself is what fails.
        s.screen.KgetModeBox().setSelectedId (4);
        // Differs from the rate of the reloaded record, otherwise a missing reload would go
        // unnoticed.
        s.screen.KgetBaudRateBox().setSelectedId (115201);
        KSetupScreenTest::KdrainMessages();
        KclickOn (s.screen.KgetApplyButton());

        EXPECT_EQ (c.writes, world.writes().size());
        EXPECT_EQ (juce::StringArray { KVarlinkSetupTest::messageText (c.messageRow) }, world.shown());
        EXPECT_EQ (c.baudShown, s.screen.KgetBaudRateBox().getSelectedId()) << "a failed write shows the adapter's values again";
        EXPECT_FALSE (s.screen.KisEditing());
    }
}

TEST (VarlinkSerialScreen, CancelReloadsAndUnbindingDropsTheRecordCopy)
{
    KAdapterWorld world;
    SerialScreen s (world);
    // The copy must exist while bound, or the null check after unbinding would prove nothing.
    ASSERT_NE (nullptr, s.screen.KgetRecordCopy());
    startEditing (s);
    // The two edits touch different parts: the mode also opens the target section, and parity 9 is
    // a plain box value. Cancel has to undo both and close the section again.
    s.screen.KgetModeBox().setSelectedId (2);
    s.screen.KgetParityBox().setSelectedId (9);
    KSetupScreenTest::KdrainMessages();
    ASSERT_TRUE (s.screen.KisTargetSectionShown());
    KclickOn (s.screen.KgetCancelButton());

    EXPECT_EQ (4, s.screen.KgetModeBox().getSelectedId());
    EXPECT_EQ (1, s.screen.KgetParityBox().getSelectedId());
    EXPECT_FALSE (s.screen.KisTargetSectionShown());
    EXPECT_TRUE (world.writes().empty());

    s.screen.KclearPhysicalDevice();
    EXPECT_EQ (nullptr, s.screen.KgetRecordCopy());
    // The device outlives the binding, so a screen left in its listener list would go on receiving
    // status messages.
    EXPECT_FALSE (world.device->KgetStatusListeners().Kcontains (&s.screen));
}
