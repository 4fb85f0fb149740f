#include "ui/setup/KVarlinkDeviceSetupGeneralScreen.h"
#include "ui/setup/KVarlinkDeviceSetupNetworkScreen.h"
#include "ui/setup/tests/KVarlinkSetupTestWorld.h"

// The adapter's network and general screens against a recording adapter proxy: the field
// checks with their fallbacks, what Apply hands over, and the read-only identity.

namespace
{
    using KSetupScreenTest::KclickOn;
    using KVarlinkSetupTest::ipText;
    using KVarlinkSetupTest::KAdapterWorld;

    struct VarlinkNetwork : KSetupScreenTest::KShownScreen<KVarlinkDeviceSetupNetworkScreen>
    {
        // The screen is bound to the device that the world owns, so the world has to be declared
        // first; it is then destroyed after the screen.
        explicit VarlinkNetwork (KAdapterWorld& world) : KShownScreen (*world.device, { 580, 200 }) {}
    };

    // The false argument stops setText from sending a change message. The text therefore lands
    // unchecked, and a warning seen later comes from the Apply click.
    void typeFields (KVarlinkDeviceSetupNetworkScreen& screen, const char* ipTyped, const char* port, const char* mask, const char* gateway)
    {
        screen.KgetIPEditor().setText (ipTyped, false);
        screen.KgetPortEditor().setText (port, false);
        screen.KgetSubnetMaskEditor().setText (mask, false);
        screen.KgetGatewayEditor().setText (gateway, false);
    }

    // Same order as the parameters of typeFields and the rows of the case table, because the
    // arrays are compared position by position.
    juce::StringArray fieldsOf (KVarlinkDeviceSetupNetworkScreen& screen)
    {
        return { screen.KgetIPEditor().getText(), screen.KgetPortEditor().getText(), screen.KgetSubnetMaskEditor().getText(),
                 screen.KgetGatewayEditor().getText() };
    }
}

TEST (VarlinkNetworkScreen, BindingShowsTheAdaptersAddressesReadOnly)
{
    // Both runs expect the same addresses, as being offline hides nothing. Only the Change
    // button's enabled state follows the online flag.
    for (const bool online : { true, false })
    {
        SCOPED_TRACE (online ? "online" : "offline");
        KAdapterWorld world (online);
        VarlinkNetwork s (world);

        EXPECT_EQ ((juce::StringArray { "192.168.1.20", "5000", "255.255.255.0", "192.168.1.1" }), fieldsOf (s.screen));
        EXPECT_FALSE (s.screen.KgetIPEditor().isEnabled());
        EXPECT_TRUE (s.screen.KgetChangeButton().isVisible());
        EXPECT_EQ (online, s.screen.KgetChangeButton().isEnabled());
        EXPECT_FALSE (s.screen.KgetApplyButton().isVisible());
        EXPECT_EQ (175, s.screen.getHeight());

        // The click is made offline too, where the disabled button must not start editing or bring
        // up Apply.
        KclickOn (s.screen.KgetChangeButton());
        EXPECT_EQ (online, s.screen.KisEditing());
        EXPECT_EQ (online, s.screen.KgetApplyButton().isVisible());
    }
}

TEST (VarlinkNetworkScreen, ApplyHandsOverTheEditedAddressesAndPort)
{
    KAdapterWorld world;
    VarlinkNetwork s (world);
    KclickOn (s.screen.KgetChangeButton());
    typeFields (s.screen, "10.1.2.3", "6000", "255.255.0.0", "10.1.0.1");
    KclickOn (s.screen.KgetApplyButton());

    // Kept in a local because sent refers to what its first element points to, which has to stay
    // alive for the checks below.
    const auto writes = world.writes();
    ASSERT_EQ (1u, writes.size());
    const auto& sent = *writes[0];
    EXPECT_EQ ("10.1.2.3", ipText (sent.KgetIPAddress()));
    EXPECT_EQ ("10.1.2.3", sent.KgetIPText());
    EXPECT_EQ ("255.255.0.0", ipText (sent.KgetSubnetMask()));
    EXPECT_EQ ("10.1.255.255", ipText (sent.KgetBroadcastAddress()));
    EXPECT_EQ ("10.1.0.1", ipText (sent.KgetGateway()));
    EXPECT_EQ (6000, sent.KgetDevicePort());
    EXPECT_EQ (3, sent.KgetVarlinkMode()) << "the serial settings stay the adapter's";
    // The whole list is compared, so a second message would fail the test just as a missing one
    // would.
    EXPECT_EQ (juce::StringArray { KVarlinkSetupTest::messageText (54) }, world.shown());
    EXPECT_FALSE (s.screen.KisEditing());
    EXPECT_TRUE (s.screen.KgetChangeButton().isVisible());
}

TEST (VarlinkNetworkScreen, ABadFieldWarnsRestoresAndSendsNothing)
{
    struct Case
    {
        const char* what;
        const char* fields[4];
        juce::StringArray shown;
    };
    const Case cases[] = {
        { "IP of three parts", { "10.1.2", "6000", "255.255.0.0", "10.1.0.1" }, { "192.168.1.20", "6000", "255.255.0.0", "10.1.0.1" } },
        { "IP part of 256", { "10.1.2.256", "6000", "255.255.0.0", "10.1.0.1" }, { "192.168.1.20", "6000", "255.255.0.0", "10.1.0.1" } },
        { "port 0", { "10.1.2.3", "0", "255.255.0.0", "10.1.0.1" }, { "10.1.2.3", "5000", "255.255.0.0", "10.1.0.1" } },
        { "port 65536", { "10.1.2.3", "65536", "255.255.0.0", "10.1.0.1" }, { "10.1.2.3", "5000", "255.255.0.0", "10.1.0.1" } },
        { "port abc", { "10.1.2.3", "abc", "255.255.0.0", "10.1.0.1" }, { "10.1.2.3", "5000", "255.255.0.0", "10.1.0.1" } },
        { "mask of letters", { "10.1.2.3", "6000", "mask", "10.1.0.1" }, { "10.1.2.3", "6000", "255.255.255.0", "10.1.0.1" } },
        { "gateway with a fifth part", { "10.1.2.3", "6000", "255.255.0.0", "10.1.0.1.1" }, { "10.1.2.3", "6000", "255.255.0.0", "192.168.1.1" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh world per row starts with no writes and no messages, so the counts below belong
        // to this row alone.
        KAdapterWorld world;
        VarlinkNetwork s (world);
        KclickOn (s.screen.KgetChangeButton());
        typeFields (s.screen, c.fields[0], c.fields[1], c.fields[2], c.fields[3]);
        KclickOn (s.screen.KgetApplyButton());

        EXPECT_TRUE (world.writes().empty());
        EXPECT_EQ (juce::StringArray { "Invalid IP address format. Please retry." }, world.shown());
        EXPECT_EQ (c.shown, fieldsOf (s.screen));
        // A failed check ends editing as well; the user has to press Change again to retry.
        EXPECT_FALSE (s.screen.KisEditing());
    }
}

TEST (VarlinkNetworkScreen, PortsOneAndTopAnd0000PassOrFailAsNumbers)
{
    // The number decides, not the length of the text: 00000 has five digits but is zero, and
    // 99999999999 is too large for a 32-bit integer, so both must be turned down.
    struct Case { const char* port; bool passes; };
    for (const auto& c : { Case { "1", true }, Case { "65535", true }, Case { "00000", false }, Case { "99999999999", false } })
    {
        SCOPED_TRACE (c.port);
        KAdapterWorld world;
        VarlinkNetwork s (world);
        KclickOn (s.screen.KgetChangeButton());
        // The other fields keep the valid values loaded from the adapter, which leaves the port
        // alone to decide whether a write goes out.
        s.screen.KgetPortEditor().setText (c.port, false);
        KclickOn (s.screen.KgetApplyButton());
        EXPECT_EQ (c.passes ? 1u : 0u, world.writes().size());
    }
}

TEST (VarlinkNetworkScreen, ReturnChecksAFieldAndARefusedWriteReloads)
{
    KAdapterWorld world;
    // The proxy still records a write it refuses, which is why one write is expected further down.
    world.proxy->accept = false;
    VarlinkNetwork s (world);
    KclickOn (s.screen.KgetChangeButton());

    // Return checks this one field at once, without Apply: three parts are no address, so the
    // adapter's gateway comes back and a first warning is shown.
    KSetupScreenTest::KtypeAndReturn (s.screen.KgetGatewayEditor(), "1.2.3");
    EXPECT_EQ ("192.168.1.1", s.screen.KgetGatewayEditor().getText());
    KSetupScreenTest::KtypeAndReturn (s.screen.KgetPortEditor(), "0");
    EXPECT_EQ ("5000", s.screen.KgetPortEditor().getText());
    EXPECT_EQ (2, world.shown().size());

    s.screen.KgetIPEditor().setText ("10.9.9.9", false);
    // The two bad fields were already restored, so the check passes and the write itself is what
    // fails.
    KclickOn (s.screen.KgetApplyButton());
    EXPECT_EQ (1u, world.writes().size());
    // Index 2, since the two warnings from the Return checks come first in the list.
    EXPECT_EQ (KVarlinkSetupTest::messageText (55), world.shown()[2]);
    // Pending messages are run before the editor is read, so that a reload still waiting in the
    // queue has taken place.
    KSetupScreenTest::KdrainMessages();
    EXPECT_EQ ("192.168.1.20", s.screen.KgetIPEditor().getText()) << "the refused address is not left shown";
}

TEST (VarlinkNetworkScreen, CancelAndAnotherKindOfDeviceSendNothing)
{
    KAdapterWorld world;
    VarlinkNetwork s (world);
    KclickOn (s.screen.KgetChangeButton());
    s.screen.KgetIPEditor().setText ("10.9.9.9", false);
    KclickOn (s.screen.KgetCancelButton());
    EXPECT_EQ ("192.168.1.20", s.screen.KgetIPEditor().getText());
    EXPECT_FALSE (s.screen.KisEditing());

    // A device that is no adapter shows nothing.
    KPhysicalDevice other (nullptr);
    // Binding another device without clearing the first one also tests that the adapter's values
    // do not linger on the screen.
    s.screen.KsetPhysicalDevice (&other);
    EXPECT_FALSE (s.screen.KisSectionShown());
    EXPECT_FALSE (s.screen.KgetIPEditor().isVisible());
    EXPECT_FALSE (s.screen.KgetChangeButton().isVisible());
    EXPECT_EQ (nullptr, s.screen.KgetRecordCopy());
    // The other device is declared after the screen and destroyed before it, so the screen is
    // unbound while that device still exists.
    s.screen.KclearPhysicalDevice();
    EXPECT_TRUE (world.writes().empty());
}

TEST (VarlinkGeneralScreen, ShowsNameAndIdentityWithoutARename)
{
    KAdapterWorld world;
    KSetupScreenTest::KShownScreen<KVarlinkDeviceSetupGeneralScreen> s (*world.device, { 580, 200 });

    EXPECT_EQ ("Serial Bridge", s.screen.KgetNameEditor().getText());
    EXPECT_TRUE (s.screen.KgetNameEditor().isReadOnly());
    EXPECT_FALSE (s.screen.KgetNameEditor().isEnabled());
    // The MAC address, the model text and the version are compared as one list, so their order
    // counts too.
    EXPECT_EQ ((juce::StringArray { "02-AD-A9-7E-00-30", "ETH-232", "1.10" }), s.screen.KgetIdentityTexts());
    EXPECT_EQ (190, s.screen.getHeight());
    // Nothing on the screen offers a rename: no button at all.
    for (auto* child : s.screen.getChildren())
        EXPECT_EQ (nullptr, dynamic_cast<juce::Button*> (child));

    s.screen.KclearPhysicalDevice();
    EXPECT_TRUE (s.screen.KgetIdentityTexts().isEmpty());
    EXPECT_TRUE (world.writes().empty());
}
