/*
 * Drives the network screen as a user would, by clicking its buttons and typing into its fields,
 * and checks what comes back through three routes: the screen's own controls, the requests a
 * simulated device has recorded, and the messages the scripted dialogs have collected. A screen
 * test builds a simulated device, wraps it in a detail model and binds the screen to that model.
 * Declaration order matters: the process-state reset comes first, and the screen comes after its
 * model and device, so it is destroyed before the things it points to. Answers to dialogs have to
 * be queued before the click that raises the question.
 */
#include "ui/setup/KDanteDeviceSetupNetworkScreen.h"
#include "ui/setup/tests/KDanteScreenTestWorld.h"
#include "ui/setup/tests/KSetupScreenTestWorld.h"
#include "tests/support/KSnapshot.h"

// The Dante network screen: one column per reported interface, DHCP locking the address
// fields while editing, Apply sending only what changed (or one record carrying both
// interfaces for a Calvoria-family device), and a success text only for a request that was
// handed to a device.

namespace
{
    using DanteNetwork = KDanteScreenTest::KShownScreen<KDanteDeviceSetupNetworkScreen>;
    using KSetupScreenTest::KclickOn;
    using KDanteScreenTest::Kmessage;

    // The answer queued for the question Apply asks; with it the tests expect the apply to go
    // ahead.
    constexpr int kNetworkOk = 0;

    KDanteScreenTest::KInterface networkInterface (int last)
    {
        return KDanteScreenTest::kStaticInterface ("10.0.0." + juce::String (last), "10.0.0.1");
    }

    /** Change (unless editing), the texts into interface 0's fields, then Apply. */
    void networkApplyTyped (KDanteDeviceSetupNetworkScreen& screen, const juce::String& ip, const juce::String& gateway = "10.0.0.1")
    {
        // The fields are locked until Change is clicked. A caller that is already editing, as
        // after a refused entry, must not click it again.
        if (! screen.KisEditing())
            KclickOn (screen.KgetChangeButton());
        // Passing false suppresses the editor's text-change callback, so the typed text counts
        // only because Apply reads it from the field.
        screen.KgetIPEditor (0).setText (ip, false);
        screen.KgetGatewayEditor (0).setText (gateway, false);
        KclickOn (screen.KgetApplyButton());
    }

    // The screen hides a control by taking it out of its children, so the tests look at the parent
    // rather than at visibility. Only a direct child counts.
    bool isNetworkChild (juce::Component& parent, juce::Component& child)
    {
        return child.getParentComponent() == &parent;
    }
}

TEST (DanteNetworkScreen, OneColumnPerReportedInterface)
{
    // The number of interfaces is what the device holds, and shown is the number of columns
    // expected. With mapped false the model gets no device, so two interfaces still give no
    // column.
    struct Case { const char* what; int interfaces; bool mapped; int shown; };
    const Case cases[] = {
        { "one interface", 1, true, 1 },
        { "two interfaces", 2, true, 2 },
        { "three reported, two shown", 3, true, 2 },
        { "no discovered device", 2, false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KDanteScreenTest::KDanteDevice device;
        for (int i = 0; i < c.interfaces; ++i)
            device.interfaces.push_back (networkInterface (20 + i));
        KDanteConnectionDetailDevice model (c.mapped ? &device : nullptr);
        DanteNetwork s (model);

        // Capped at the two columns there is room for, so the three-interface case compares 2 with
        // 2 whether the screen counts the third interface or not.
        EXPECT_EQ (c.shown, juce::jmin (2, s.screen.KgetInterfaceCount()));
        for (int i = 0; i < 2; ++i)
        {
            // The getters are called for both columns in every case, since the controls exist even
            // when their column is not shown; only their parent differs.
            const auto shown = i < c.shown;
            EXPECT_EQ (shown, isNetworkChild (s.screen, s.screen.KgetIPEditor (i))) << i;
            EXPECT_EQ (shown, isNetworkChild (s.screen, s.screen.KgetMaskEditor (i))) << i;
            EXPECT_EQ (shown, isNetworkChild (s.screen, s.screen.KgetGatewayEditor (i))) << i;
            EXPECT_EQ (shown, isNetworkChild (s.screen, s.screen.KgetDHCPToggle (i))) << i;
            if (shown)
            {
                EXPECT_EQ ("10.0.0." + juce::String (20 + i), s.screen.KgetIPEditor (i).getText());
                // Outside edit mode the fields are locked even for a static interface.
                EXPECT_FALSE (s.screen.KgetIPEditor (i).isEnabled());
                EXPECT_FALSE (s.screen.KgetDHCPToggle (i).isEnabled());
            }
        }
        // These hold for the unmapped case too: the buttons and the bound height depend on a model
        // being bound, not on a device behind it.
        EXPECT_TRUE (isNetworkChild (s.screen, s.screen.KgetChangeButton()));
        EXPECT_FALSE (isNetworkChild (s.screen, s.screen.KgetApplyButton()));
        EXPECT_TRUE (isNetworkChild (s.screen, s.screen.KgetResetButton()));
        EXPECT_EQ (KDanteDeviceSetupNetworkScreen::kBoundHeight, s.screen.getHeight());

        // Releasing must empty and shrink the screen at once, although the model still exists
        // here.
        s.screen.KreleaseDanteDevice();
        EXPECT_EQ (KDanteDeviceSetupNetworkScreen::kUnboundHeight, s.screen.getHeight());
        EXPECT_EQ (0, s.screen.getNumChildComponents());
    }
}

// Walks one edit session from Change to Cancel: the DHCP toggles lock and unlock their own column,
// a device update arrives midway, and nothing may be sent.
TEST (DanteNetworkScreen, DHCPLocksTheAddressFieldsWhileEditing)
{
    KTest::KScopedProcessStateReset stateReset;
    KDanteScreenTest::KDanteDevice device;
    device.interfaces = { networkInterface (20), networkInterface (21) };
    device.interfaces[1].dhcp = true;
    KDanteConnectionDetailDevice model (&device);
    DanteNetwork s (model);

    // True only when all three fields of the column are enabled, so one locked field is enough to
    // make it false.
    const auto open = [&s] (int i)
    {
        return s.screen.KgetIPEditor (i).isEnabled() && s.screen.KgetMaskEditor (i).isEnabled()
            && s.screen.KgetGatewayEditor (i).isEnabled();
    };
    EXPECT_TRUE (s.screen.KgetDHCPToggle (1).getToggleState());

    KclickOn (s.screen.KgetChangeButton());
    EXPECT_TRUE (s.screen.KisEditing());
    EXPECT_TRUE (open (0));
    EXPECT_FALSE (open (1)) << "DHCP is on for interface 2";
    // The background colour follows the lock: the static column is light and the DHCP column
    // darker.
    EXPECT_EQ (juce::Colour (0xFFEDEDED), s.screen.KgetIPEditor (0).findColour (juce::TextEditor::backgroundColourId));
    EXPECT_EQ (juce::Colour (0xFFAAAAAA), s.screen.KgetIPEditor (1).findColour (juce::TextEditor::backgroundColourId));

    KclickOn (s.screen.KgetDHCPToggle (0));
    EXPECT_FALSE (open (0));
    // The toggle changes only the pending settings; the device hears of it on Apply, which this
    // test never clicks.
    EXPECT_TRUE (s.screen.KgetPendingSettings (0).dhcp);
    KclickOn (s.screen.KgetDHCPToggle (1));
    EXPECT_TRUE (open (1));
    KclickOn (s.screen.KgetDHCPToggle (0));
    EXPECT_TRUE (open (0));

    // News of the device does not overwrite what is being edited.
    s.screen.KgetIPEditor (0).setText ("10.0.0.99", false);
    device.interfaces[0].ip = "10.0.0.44";
    // The synchronous message makes sure the screen has been told of the new address before the
    // next line reads the field.
    model.KdanteRefresh();
    model.sendSynchronousChangeMessage();
    EXPECT_EQ ("10.0.0.99", s.screen.KgetIPEditor (0).getText());

    // Cancel puts the device's values back and locks everything.
    KclickOn (s.screen.KgetCancelButton());
    EXPECT_FALSE (s.screen.KisEditing());
    EXPECT_FALSE (open (0));
    // The toggle was switched off during the edit, so finding it on shows that Cancel restored it.
    EXPECT_TRUE (s.screen.KgetDHCPToggle (1).getToggleState());
    EXPECT_EQ ("10.0.0.44", s.screen.KgetIPEditor (0).getText());
    EXPECT_TRUE (device.requests.empty());
}

// Apply on a device with a Dante side: an unchanged interface is skipped; the success text
// shows only when every change was handed to the device.
TEST (DanteNetworkScreen, ApplySendsTheChangedInterfacesAndSaysWhetherTheyLeft)
{
    // The ip and dhcp values are entered for interface 0 only. Interface 1 is never touched, so no
    // request may name it.
    struct Case
    {
        const char* what;
        bool danteSide;
        bool accepts;
        juce::String ip;
        bool dhcp;
        std::vector<std::string> requests;
        juce::StringArray messages; ///< after the Ok/Cancel question
    };
    const juce::String success = Kmessage (231);
    const juce::String notSent = KDanteDeviceSetupScreen::KgetNotSentText();
    const Case cases[] = {
        { "unchanged", true, true, "10.0.0.20", false, {}, {} },
        { "static address, taken", true, true, "10.0.0.77", false, { "static 0 a00004d ffffff00 0 a000001" }, { success } },
        { "DHCP, taken", true, true, "10.0.0.20", true, { "dhcp 0" }, { success } },
        { "static address, not taken", true, false, "10.0.0.77", false, { "static 0 a00004d ffffff00 0 a000001" }, { notSent } },
        { "no Dante side", false, true, "10.0.0.77", false, {}, { notSent } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answers;
        KDanteScreenTest::KDanteDevice device (nullptr, c.danteSide);
        device.interfaces = { networkInterface (20), networkInterface (21) };
        device.accepts = c.accepts;
        KDanteConnectionDetailDevice model (&device);
        DanteNetwork s (model);

        answers.KaddAnswer (kNetworkOk);
        KclickOn (s.screen.KgetChangeButton());
        s.screen.KgetIPEditor (0).setText (c.ip, false);
        if (c.dhcp)
            KclickOn (s.screen.KgetDHCPToggle (0));
        KclickOn (s.screen.KgetApplyButton());

        EXPECT_EQ (c.requests, device.requests);
        auto shown = KDanteScreenTest::KmessagesOf (answers);
        ASSERT_FALSE (shown.isEmpty());
        // The first message is the question, built around the device's name. It is removed so that
        // the rest can be compared with the case; for unchanged settings nothing may remain.
        EXPECT_EQ (Kmessage (108) + "Stage-Left" + Kmessage (36), shown[0]);
        shown.remove (0);
        EXPECT_EQ (c.messages, shown);
        // Editing ends even when the request was not taken.
        EXPECT_FALSE (s.screen.KisEditing());
        EXPECT_TRUE (isNetworkChild (s.screen, s.screen.KgetChangeButton()));
    }
}

// A part above 255 (or any text that is no address) is refused with message 53 on Return and
// on Apply, and the field shows the device's value again; Apply then stays in edit mode.
// Settings that parse but cannot work are refused with the check's own message.
TEST (DanteNetworkScreen, RefusedFieldsAndSettings)
{
    KTest::KScopedProcessStateReset stateReset;
    KTest::KScriptedDialogAnswerer answers;
    KDanteScreenTest::KDanteDevice device;
    device.interfaces = { networkInterface (20) };
    KDanteConnectionDetailDevice model (&device);
    DanteNetwork s (model);

    KclickOn (s.screen.KgetChangeButton());
    KSetupScreenTest::KtypeAndReturn (s.screen.KgetMaskEditor (0), "255.256.0.0");
    // Return raises the refusal alone, without a question, so exactly one message is expected.
    EXPECT_EQ ((juce::StringArray { Kmessage (53) }), KDanteScreenTest::KmessagesOf (answers));
    EXPECT_EQ ("255.255.255.0", s.screen.KgetMaskEditor (0).getText());

    answers.KaddAnswer (kNetworkOk);
    networkApplyTyped (s.screen, "10.0.0.256");
    // Index 0 is the refusal from Return above, 1 is the question Apply asked and 2 is the refusal
    // that followed it.
    EXPECT_EQ (Kmessage (53), KDanteScreenTest::KmessagesOf (answers)[2]);
    EXPECT_EQ ("10.0.0.20", s.screen.KgetIPEditor (0).getText());
    EXPECT_TRUE (s.screen.KisEditing());

    struct Case { const char* what; juce::String ip, gateway; int message; };
    const Case cases[] = {
        { "gateway outside the segment", "10.0.0.77", "10.0.1.1", 352 },
        { "empty address", "0.0.0.0", "10.0.0.1", 351 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The previous refusal left the screen in edit mode. Cancelling restores the device's
        // values, so each case starts clean and the helper clicks Change again.
        KclickOn (s.screen.KgetCancelButton());
        const auto before = answers.KgetRequests().size();
        answers.KaddAnswer (kNetworkOk);
        networkApplyTyped (s.screen, c.ip, c.gateway);
        const auto shown = KDanteScreenTest::KmessagesOf (answers);
        // Each apply adds two messages, the question and then the refusal. The assertion also
        // guards the index used next.
        ASSERT_EQ ((int) before + 2, shown.size());
        EXPECT_EQ (Kmessage (c.message), shown[shown.size() - 1]);
        EXPECT_TRUE (s.screen.KisEditing()) << "the typed values stay for correction";
        EXPECT_EQ (c.ip, s.screen.KgetIPEditor (0).getText());
    }
    EXPECT_TRUE (device.requests.empty());
}

// A Calvoria-family device with a Dante module gets one network record carrying both
// interfaces, also when only one changed; an interface the device does not report goes out
// empty with DHCP on, never another device's values.
TEST (DanteNetworkScreen, ACalvoriaDeviceGetsOneRecordWithBothInterfaces)
{
    struct Case { const char* what; int interfaces; bool boundBeforeToAnother; };
    const Case cases[] = {
        { "two interfaces", 2, false },
        { "one interface", 1, false },
        { "one interface, after a two-interface device", 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answers;
        KDanteScreenTest::KDanteDevice other;
        // These addresses share nothing with the 10.0.0 ones used below, so a value left over from
        // this device would show up in the record.
        other.interfaces = { KDanteScreenTest::kStaticInterface ("172.16.0.5", "172.16.0.1"),
                             KDanteScreenTest::kStaticInterface ("172.17.0.5", "172.17.0.1") };
        KDanteConnectionDetailDevice otherModel (&other);

        KDanteScreenTest::KCalvoriaWithDante calvoria;
        for (int i = 0; i < c.interfaces; ++i)
            calvoria.device.interfaces.push_back (networkInterface (20 + i));
        KDanteConnectionDetailDevice model (&calvoria.device);

        // Built by hand because one case binds the same screen to two models in turn.
        KDanteDeviceSetupNetworkScreen screen;
        screen.setSize (700, 100);
        KTest::KOnDesktop shown (screen);
        // The first model is not released before the second is bound, so rebinding alone has to
        // clear the other device's second interface.
        if (c.boundBeforeToAnother)
            screen.KsetDanteDevice (&otherModel, true);
        screen.KsetDanteDevice (&model, true);

        answers.KaddAnswer (kNetworkOk);
        networkApplyTyped (screen, "10.0.0.77");

        const auto records = calvoria.proxy.KnetworkRecords();
        ASSERT_EQ (1u, records.size());
        ASSERT_NE (nullptr, records[0]);
        const auto& record = *records[0];
        // In the record, value 1 is the address, value 2 the mask and value 3 the gateway, each
        // indexed by interface; a flag of 1 means DHCP is on.
        EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 77 }), record.newAddressValue1[0]);
        EXPECT_EQ ((KIPv4Bytes { 255, 255, 255, 0 }), record.newAddressValue2[0]);
        EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 1 }), record.newAddressValue3[0]);
        EXPECT_EQ (0, record.newFlags[0]);
        if (c.interfaces == 2)
        {
            // Interface 1 was not edited, so the record must repeat the device's current values
            // for it.
            EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 21 }), record.newAddressValue1[1]);
            EXPECT_EQ ((KIPv4Bytes { 10, 0, 0, 1 }), record.newAddressValue3[1]);
            EXPECT_EQ (0, record.newFlags[1]);
        }
        else
        {
            EXPECT_EQ ((KIPv4Bytes {}), record.newAddressValue1[1]);
            EXPECT_EQ ((KIPv4Bytes {}), record.newAddressValue2[1]);
            EXPECT_EQ ((KIPv4Bytes {}), record.newAddressValue3[1]);
            EXPECT_EQ (1, record.newFlags[1]);
        }

        const auto messages = KDanteScreenTest::KmessagesOf (answers);
        EXPECT_EQ (Kmessage (231), messages[messages.size() - 1]);
        EXPECT_TRUE (calvoria.device.requests.empty()) << "no per-interface request besides the record";
        EXPECT_TRUE (other.requests.empty());
        screen.KreleaseDanteDevice();
    }
}

// Division is by 1000 and drops the remainder, so 1999 reads 1Mbps, not 2Mbps. The largest 32-bit
// value, 4294967295, checks that the conversion does not overflow or turn negative.
TEST (DanteNetworkScreen, UtilisationReadsInKbpsBelowOneThousandElseInWholeMbps)
{
    struct Case { juce::uint32 kilobits; const char* text; };
    const Case cases[] = {
        { 0, "0Kbps" }, { 999, "999Kbps" }, { 1000, "1Mbps" }, { 1500, "1Mbps" }, { 1999, "1Mbps" }, { 4294967295u, "4294967Mbps" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::String (c.text), KDanteDeviceSetupNetworkScreen::KformatUtilisation (c.kilobits)) << c.kilobits;
}

// The error-count reset goes to a device with a Dante side only; a snapshot of a bound
// two-interface screen goes to the snapshot folder.
TEST (DanteNetworkScreen, ResetOfTheErrorCountsAndASnapshot)
{
    for (const bool danteSide : { true, false })
    {
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScriptedDialogAnswerer answers;
        KDanteScreenTest::KDanteDevice device (nullptr, danteSide);
        device.interfaces = { networkInterface (20), networkInterface (21) };
        // Values either side of 1000 put both units in the snapshot: 1500 reads 1Mbps and 999
        // reads 999Kbps.
        device.interfaces[0].txUtil = 1500;
        device.interfaces[0].txError = 3;
        device.interfaces[0].rxUtil = 999;
        device.interfaces[1].dhcp = true;
        KDanteConnectionDetailDevice model (&device);
        DanteNetwork s (model);

        // Reset works without entering edit mode first.
        KclickOn (s.screen.KgetResetButton());
        EXPECT_EQ (danteSide ? std::vector<std::string> { "reset counters" } : std::vector<std::string> {}, device.requests);
        // Reset asks nothing and reports nothing, even when there is no Dante side to send it to.
        EXPECT_TRUE (answers.KgetRequests().empty());
        if (danteSide)
        {
            // Checks only that the picture was written; its content is not compared here.
            EXPECT_TRUE (KTest::KwriteSnapshot (s.screen, "setup-dante-network").existsAsFile());
        }
    }
}
