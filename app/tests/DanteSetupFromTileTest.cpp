#include "app/tests/KSiteUnitsConsole.h"
#include "discovery/KPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"
#include "ui/setup/KDanteDeviceSetupChannelScreen.h"
#include "ui/setup/KDanteDeviceSetupConfigScreen.h"
#include "ui/setup/KDanteDeviceSetupDialog.h"
#include "ui/setup/KDeviceForceDanteSetupDialog.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/setup/KDeviceSetupForceDanteNetworkScreen.h"

#include <gtest/gtest.h>

// The Dante sides of a site's units as a user reaches them. A processor reports the addresses
// of its two Dante interfaces in its information block and nothing more of its Dante side, so
// its tile opens the setup that writes the network of the Dante interface through the unit's
// own control connection; a processor of the same family without Dante opens the plain setup.
// A Dante device that the binary protocol reports has a tile that opens the Dante device setup;
// no message of the protocol carries its sampling rates, channels or clock settings.
namespace
{
    using KTest::KSiteUnitsConsole;

    class DanteSetupFromTile : public KSiteUnitsConsole
    {
    protected:
        /** Double-clicks the unit's tile on its name bar, as a user opens its setup. */
        void doubleClickTileOf (const KUnit& unit)
        {
            auto* tile = tileOf (unit);
            ASSERT_NE (nullptr, tile);
            KTest::KdoubleClick (*tile, { tile->getWidth() / 2, tile->KgetPaintPosition() / 2 });
        }

        /** Closes the dialog's window and waits until it is gone. */
        static void closeDialog (juce::Component& dialog)
        {
            KTest::KcloseWindow (dialog);
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&dialog] { return dialog.findParentComponentOfClass<juce::DialogWindow>() == nullptr; },
                                                    kSiteWaitMs));
        }

        /** The Ethernet setups (CPU command 0x0C) the unit was sent, by request or datagram. */
        static std::vector<Binary::Bytes> ethernetSetupsTo (const Binary& unit)
        {
            std::vector<Binary::Bytes> setups;
            auto frames = unit.KgetRequests();
            for (auto& datagram : unit.KgetDatagrams())
                frames.push_back (datagram);
            for (auto& frame : frames)
                if (Binary::KcpuCommandOf (frame) == 0x000C)
                    setups.push_back (frame);
            return setups;
        }

        /** Clicks the tab of the tabbed dialog that has the name; false when it has none. */
        static bool showTab (juce::TabbedComponent& dialog, const juce::String& name)
        {
            const int index = dialog.getTabNames().indexOf (name);
            auto* button = index >= 0 ? dialog.getTabbedButtonBar().getTabButton (index) : nullptr;
            if (button == nullptr)
                return false;
            KTest::Kclick (*button, button->getLocalBounds().getCentre());
            return dialog.getCurrentTabIndex() == index;
        }
    };
}

// The CALVORIA-0202-ND's tile opens the forced Dante network setup: its "Dante Network Setup"
// tab shows the first Dante interface as the unit reports it, locked; a new address applied
// there reaches the unit as one Ethernet setup whose first Dante block carries it and whose
// second Dante interface is set to DHCP. The CALVORIA-0202 beside it, a model without Dante,
// opens the plain setup.
TEST_F (DanteSetupFromTile, TheDanteProcessorsTileWritesTheNetworkOfItsDanteInterface)
{
    ASSERT_TRUE (startSite()) << "\n" << log.KgetText();
    ASSERT_TRUE (everyWorkEnded());

    auto* plain = KDeviceSetupDialog::KgetInstance();
    doubleClickTileOf (unitOf ("CALVORIA-0202"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([plain] { return plain->isShowing(); }, kSiteWaitMs)) << "no plain setup for the processor without Dante";
    EXPECT_EQ (deviceOf (unitOf ("CALVORIA-0202")), plain->KgetDevice());
    closeDialog (*plain);

    const auto& unit = unitOf ("CALVORIA-0202-ND");
    auto* dialog = KDeviceForceDanteSetupDialog::KgetInstance();
    doubleClickTileOf (unit);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kSiteWaitMs)) << unit.description;
    EXPECT_EQ (deviceOf (unit), dialog->KgetDevice());
    auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (nullptr, window);
    EXPECT_EQ ("Device Setup", window->getName());

    ASSERT_TRUE (showTab (*dialog, "Dante Network Setup")) << dialog->getTabNames().joinIntoString (", ");
    auto& screen = dialog->KgetDanteScreen();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&screen] { return screen.isShowing(); }, kSiteWaitMs));

    // As the unit's information block gives its first Dante interface, and locked.
    EXPECT_EQ ("127.0.21.11", screen.KgetAddressEditor().getText());
    EXPECT_EQ ("255.255.255.0", screen.KgetMaskEditor().getText());
    EXPECT_EQ ("127.0.21.254", screen.KgetGatewayEditor().getText());
    EXPECT_FALSE (screen.KgetDHCPToggle().getToggleState());
    EXPECT_FALSE (screen.KisEditing());
    EXPECT_TRUE (screen.KgetAddressEditor().isReadOnly() || ! screen.KgetAddressEditor().isEnabled());
    KTest::KwriteSnapshot (*window, "dante-interface-setup-from-tile");

    // A new address, typed and applied, goes to the unit.
    KTest::Kclick (screen.KgetChangeButton(), screen.KgetChangeButton().getLocalBounds().getCentre());
    ASSERT_TRUE (screen.KisEditing());
    auto& address = screen.KgetAddressEditor();
    ASSERT_TRUE (KTest::KtakeFocus (address));
    address.selectAll();
    address.insertTextAtCaret ("127.0.21.12");
    answerer->KaddAnswer (0);
    KTest::Kclick (screen.KgetApplyButton(), screen.KgetApplyButton().getLocalBounds().getCentre());
    EXPECT_FALSE (screen.KisEditing());

    auto& simulated = binaryUnitOf ("CALVORIA-0202-ND");
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! ethernetSetupsTo (simulated).empty(); }, kSiteWaitMs))
        << unit.description << " was sent no Ethernet setup\n" << log.KgetText();
    const auto setups = ethernetSetupsTo (simulated);
    ASSERT_EQ (1u, setups.size());
    const auto& frame = setups[0];
    // The payload: the three command words, then the blocks of the unit's own interface and
    // of its first and second Dante interface (address, gateway, mask, DHCP flag each).
    constexpr size_t payload = 19;
    ASSERT_GE (frame.size(), payload + 45);
    const Binary::Bytes firstDante (frame.begin() + (long) payload + 19, frame.begin() + (long) payload + 32);
    EXPECT_EQ ((Binary::Bytes { 127, 0, 21, 12, 127, 0, 21, 254, 255, 255, 255, 0, 0 }), firstDante);
    EXPECT_NE (0, frame[payload + 44]) << "the second Dante interface is set to DHCP";

    // The console said that the unit takes the setting when it restarts, after asking.
    const auto& requests = answerer->KgetRequests();
    ASSERT_EQ (2u, requests.size());
    EXPECT_TRUE (requests[1].message.startsWith (KUtility::KgetLocalizedMessageText (231))) << requests[1].message;
    closeDialog (*dialog);
}

// The Dante device's tile opens the Dante device setup for it. Its configuration offers no
// sampling rate or encoding to choose, as the device reports none; the preferred master it is
// asked to become, which no message of the console can ask of it, is refused with the text that
// the setting cannot be made from the console, once, and the box shows the device's own setting
// (not preferred) again. Its channel setup lists no channel and offers only "UnMute All Channels".
TEST_F (DanteSetupFromTile, TheDanteDevicesTileOpensItsSetupWhichSaysWhatItCannotSet)
{
    ASSERT_TRUE (startSite()) << "\n" << log.KgetText();
    ASSERT_TRUE (everyWorkEnded());

    const auto& unit = unitOf ("GENERIC-DANTE-16X16");
    auto* dialog = KDanteDeviceSetupDialog::KgetInstance();
    doubleClickTileOf (unit);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kSiteWaitMs)) << unit.description;
    EXPECT_EQ (deviceOf (unit), dialog->KgetDiscoveredDevice());
    auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (nullptr, window);
    EXPECT_EQ ("Dante Device Setup", window->getName());

    ASSERT_TRUE (showTab (*dialog, "Dante Config")) << dialog->getTabNames().joinIntoString (", ");
    auto& config = dialog->KgetConfigScreen();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&config] { return config.isShowing(); }, kSiteWaitMs));
    const std::pair<juce::ComboBox*, int> boxes[] = { { &config.KgetSampleRateBox(), 106 }, { &config.KgetEncodingBox(), 107 } };
    for (const auto& [box, row] : boxes)
    {
        EXPECT_EQ (1, box->getNumItems());
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (row), box->getText());
    }

    auto& preferred = config.KgetPreferredMasterToggle();
    ASSERT_FALSE (preferred.getToggleState());
    const auto asked = answerer->KgetRequests().size();
    KTest::Kclick (preferred, preferred.getLocalBounds().getCentre());
    ASSERT_EQ (asked + 1, answerer->KgetRequests().size());
    EXPECT_EQ (KDanteDeviceSetupScreen::KgetNotSentText(), answerer->KgetRequests().back().message);
    EXPECT_FALSE (preferred.getToggleState()) << "the box shows the device's setting again";
    KTest::KwriteSnapshot (*window, "dante-device-config-from-tile");

    ASSERT_TRUE (showTab (*dialog, "Dante Channel Setup"));
    auto& channels = dialog->KgetChannelScreen();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&channels] { return channels.isShowing(); }, kSiteWaitMs));
    EXPECT_EQ (0, channels.KgetShownReceiveCount());
    EXPECT_EQ (0, channels.KgetShownTransmitCount());
    EXPECT_FALSE (channels.KgetMuteAllButton().isShowing());
    EXPECT_TRUE (channels.KgetUnMuteAllButton().isShowing());
    KTest::KwriteSnapshot (*window, "dante-device-channels-from-tile");
    closeDialog (*dialog);
}
