#include "app/KNetworkViewPanel.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/devicetiles/KDeviceTileRegistration.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The network view: tiles of discovered devices laid out in rows, their selection, the panel's
// button strip and what the buttons and tiles ask.
namespace
{
    class NetworkViewPanelRecorder : public KNetworkViewPanelListener
    {
    public:
        void KnewProjectFromDevicesRequest (const juce::Array<juce::uint64>& deviceIDs) override { requests.push_back (deviceIDs); }
        std::vector<juce::Array<juce::uint64>> requests;
    };

    class NetworkView : public ::testing::Test
    {
    protected:
        NetworkView()
        {
            KDeviceTiles::KregisterConstructors();
            KcreateCanvasResources();
            KUtility::KgetSystemSettings().localIPAddresses = {};
            panel.setSize (700, 500);
            panel.KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
            panel.KaddListener (&recorder);
        }

        ~NetworkView() override
        {
            panel.KsetNetworkViewDisplay (nullptr);
            devices.clear();
            proxies.clear();
            KreleaseCanvasResources();
            KUtility::KgetSystemSettings().localIPAddresses = {};
        }

        KNetworkViewDisplay& display() { return *panel.KgetNetworkViewDisplay(); }

        /** A discovered processor of that ID, online or not, added to the view as the manager
            adds it. */
        KNVDeviceGUIComponent& addDevice (juce::uint64 id, bool online)
        {
            auto record = std::make_unique<KCalvoriaDeviceID>();
            record->KsetDeviceID (id);
            record->KsetName ("Unit " + juce::String ((juce::int64) id));
            record->KsetModelName ("NV-DSP");
            auto proxy = std::make_unique<KCalvoriaDeviceProxy> (std::move (record));
            proxy->KsetOnlineFlag (online);
            auto device = std::make_unique<KCalvoriaPhysicalDevice> (proxy.get());
            device->KobjectInitialize();
            device->KsetName ("Unit " + juce::String ((juce::int64) id));
            display().KphysicalDeviceAdded (device.get());
            auto* tile = display().KgetTileOf (device.get());
            proxies.push_back (std::move (proxy));
            devices.push_back (std::move (device));
            EXPECT_NE (nullptr, tile);
            return *tile;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answers;
        std::vector<std::unique_ptr<KCalvoriaDeviceProxy>> proxies;
        std::vector<std::unique_ptr<KCalvoriaPhysicalDevice>> devices;
        NetworkViewPanelRecorder recorder;
        KNetworkViewPanel panel;
    };
}

TEST (NetworkViewHeader, NamesEachInterfaceInBracketsOrSaysThereIsNone)
{
    const auto lead = KUtility::KgetLocalizedText (176);
    EXPECT_EQ (lead + "No interface detected.", KNetworkViewDisplay::KgetHeaderText ({}));
    EXPECT_EQ (lead + "  [192.168.1.10]  [10.0.0.2]", KNetworkViewDisplay::KgetHeaderText ({ "192.168.1.10", "10.0.0.2" }));
}

// Tiles flow left to right and start a new row where the next would pass the right reserve;
// without tiles the display fills the panel.
TEST_F (NetworkView, TilesFlowInRowsAndTheDisplayHoldsThem)
{
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 695, 495), display().getBounds());
    auto& first = addDevice (0x101, true);
    auto& second = addDevice (0x102, true);
    auto& third = addDevice (0x103, false);
    EXPECT_EQ (juce::Point<int> (20, 35), first.getPosition());
    EXPECT_EQ (juce::Point<int> (255, 35), second.getPosition());
    EXPECT_EQ (juce::Point<int> (20, 165), third.getPosition());
    EXPECT_EQ (juce::Rectangle<int> (220, 120), first.getLocalBounds());
    EXPECT_EQ (&display(), first.getParentComponent());

    // Removing the middle tile moves the third up into the first row.
    display().KphysicalDeviceRemoved (devices[1].get());
    EXPECT_EQ (2, display().KgetNumChildren());
    EXPECT_EQ (juce::Point<int> (255, 35), third.getPosition());

    // A display shorter than its tiles leaves room for the scroll bar.
    for (juce::uint64 id = 0x110; id < 0x118; ++id)
        addDevice (id, true);
    EXPECT_EQ (675, display().getWidth());
    EXPECT_GT (display().getHeight(), 495);
}

// Selection: one alone, toggles, a background click clears it; the new-project button follows
// and sends the selected devices' IDs in selection order.
TEST_F (NetworkView, SelectionDrivesTheNewProjectButton)
{
    auto& a = addDevice (0x201, true);
    auto& b = addDevice (0x202, true);
    auto& c = addDevice (0x203, true);
    EXPECT_FALSE (panel.KgetNewProjectButton().isEnabled());

    display().KguiComponentSelectRequestHandler (&b);
    display().KguiComponentToggleSelectRequestHandler (&c);
    display().KguiComponentToggleSelectRequestHandler (&a);
    EXPECT_TRUE (panel.KgetNewProjectButton().isEnabled());
    EXPECT_TRUE (a.KisSelected() && b.KisSelected() && c.KisSelected());
    panel.KgetNewProjectButton().triggerClick();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! recorder.requests.empty(); }));
    EXPECT_EQ ((juce::Array<juce::uint64> { 0x202, 0x203, 0x201 }), recorder.requests[0]);

    // Selecting a tile alone drops the others; selecting it again changes nothing; toggling it
    // off leaves nothing selected.
    display().KguiComponentToggleSelectRequestHandler (&b);
    display().KguiComponentSelectRequestHandler (&b);
    EXPECT_EQ (std::vector<KNVDeviceGUIComponent*> { &b }, display().KgetSelection());
    EXPECT_FALSE (a.KisSelected() || c.KisSelected());
    display().KguiComponentSelectRequestHandler (&b);
    EXPECT_EQ (std::vector<KNVDeviceGUIComponent*> { &b }, display().KgetSelection());
    display().KguiComponentToggleSelectRequestHandler (&b);
    EXPECT_FALSE (panel.KgetNewProjectButton().isEnabled());

    // A left click on the background clears the selection.
    display().KguiComponentSelectRequestHandler (&c);
    KTest::KOnDesktop shown (panel);
    KTest::Kclick (display(), { 600, 400 });
    EXPECT_FALSE (display().KhasSelection());
    EXPECT_FALSE (c.KisSelected());
    EXPECT_FALSE (panel.KgetNewProjectButton().isEnabled());

    // Objects that are not tiles are logged and ignored.
    display().KguiComponentToggleSelectRequestHandler (nullptr);
    EXPECT_TRUE (log.Kcontains ("KNetworkViewDisplay::KguiComponentToggleSelectRequestHandler: Trying to handle non-GUI object. Skipped!"));
}

// A tile of an online device is never taken off the view; the removal of all offline devices
// asks once and leaves the online ones.
TEST_F (NetworkView, OnlyOfflineDevicesAreRemoved)
{
    auto& online = addDevice (0x301, true);
    addDevice (0x302, false);
    display().KnvDeviceRemoveRequestHandler (&online);
    EXPECT_EQ (2, display().KgetNumChildren());

    answers.KaddAnswer (1); // Cancel
    display().KremoveAllOfflineDevices();
    EXPECT_EQ (1u, answers.KgetRequests().size());
    EXPECT_EQ (2, display().KgetNumChildren());
}

// The button strip along the panel's top edge, from the right edge inwards.
TEST_F (NetworkView, TheButtonStripSitsAtTheTopRight)
{
    panel.setSize (600, 400);
    EXPECT_EQ (juce::Rectangle<int> (138, 2, 130, 30), panel.KgetNewProjectButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (268, 2, 100, 30), panel.KgetClockButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (368, 2, 100, 30), panel.KgetRemoteDeviceButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (468, 2, 100, 30), panel.KgetRemoveOfflineButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (568, 2, 30, 30), panel.KgetRefreshButton().getBounds());
}

// The display leaves the device manager when it goes, so the manager never calls a display
// that is gone.
TEST_F (NetworkView, AGoneDisplayLeavesTheDeviceManager)
{
    addDevice (0x401, true);
    const KPhysicalDeviceListener* gone = &display();
    auto* manager = KPhysicalDeviceManager::KgetInstance();
    EXPECT_TRUE (manager->KisListening (gone));
    panel.KsetNetworkViewDisplay (nullptr);
    EXPECT_FALSE (manager->KisListening (gone));
}

TEST_F (NetworkView, SnapshotOfSixTiles)
{
    KUtility::KgetSystemSettings().localIPAddresses = { "192.168.1.10" };
    panel.KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
    for (juce::uint64 id = 0x501; id < 0x507; ++id)
        addDevice (id, id % 2 == 1);
    panel.setSize (900, 450);
    KTest::KwriteSnapshot (panel, "network-view");
}
