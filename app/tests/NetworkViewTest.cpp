#include "app/KControlPanel.h"
#include "app/KEditorControlPanel.h"
#include "app/KNetworkViewPanel.h"
#include "compiler/modules/KAWDSPModuleComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KDeviceModelDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KGallentaDSPDevice.h"
#include "devices/KPembraJovIODevice.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "dsp/KControlDSPData.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "discovery/KVarlinkDeviceID.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KGallentaDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KVarlinkDeviceProxyManager.h"
#include "services/KDeviceServices.h"
#include "services/KGallentaService.h"
#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "tests/support/sim/KThirdPartyPeerSimulators.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/devicetiles/KDeviceTileRegistration.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/editors/KSchematicEditor.h"
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"
#include "ui/widgets/KTitleBar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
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
            // A top-level panel takes its area from its parent, as in the console.
            host.setSize (1204, 820);
            host.addAndMakeVisible (panel);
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
            auto& device = makeDevice (id, online);
            display().KphysicalDeviceAdded (&device);
            auto* tile = display().KgetTileOf (&device);
            EXPECT_NE (nullptr, tile);
            return *tile;
        }

        /** A discovered processor of that ID, online or not, that the view has not seen. */
        KCalvoriaPhysicalDevice& makeDevice (juce::uint64 id, bool online)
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
            proxies.push_back (std::move (proxy));
            devices.push_back (std::move (device));
            return *devices.back();
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answers;
        std::vector<std::unique_ptr<KCalvoriaDeviceProxy>> proxies;
        std::vector<std::unique_ptr<KCalvoriaPhysicalDevice>> devices;
        NetworkViewPanelRecorder recorder;
        juce::Component host;
        KNetworkViewPanel panel;
    };
}

TEST (NetworkViewHeader, NamesEachInterfaceInBracketsOrSaysThereIsNone)
{
    const auto lead = KUtility::KgetLocalizedText (176);
    EXPECT_EQ (lead + "No interface detected.", KNetworkViewDisplay::KgetHeaderText ({}));
    EXPECT_EQ (lead + "  [192.168.1.10]  [10.0.0.2]", KNetworkViewDisplay::KgetHeaderText ({ "192.168.1.10", "10.0.0.2" }));
}

TEST (NetworkViewHeader, SaysThereIsNoneInTheInterfaceLanguage)
{
    KTest::KScopedProcessStateReset stateReset;
    KUtility::KsetTextLanguage (3);
    const auto header = KNetworkViewDisplay::KgetHeaderText ({});
    EXPECT_EQ (KUtility::KgetLocalizedText (176) + KUtility::KgetLocalizedText (1004), header);
    EXPECT_FALSE (header.contains ("No interface detected."));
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
    KTest::KOnDesktop shown (host);
    KTest::Kclick (display(), { 600, 400 });
    EXPECT_FALSE (display().KhasSelection());
    EXPECT_FALSE (c.KisSelected());
    EXPECT_FALSE (panel.KgetNewProjectButton().isEnabled());

    // Objects that are not tiles are logged and ignored.
    display().KguiComponentToggleSelectRequestHandler (nullptr);
    EXPECT_TRUE (log.Kcontains ("KNetworkViewDisplay::KguiComponentToggleSelectRequestHandler: Trying to handle non-GUI object. Skipped!"));
}

// The device manager adds, updates and removes devices from its service thread while it
// holds the message-manager lock; the message thread keeps running meanwhile (no deadlock)
// and the updates are served there by one refresh.
TEST_F (NetworkView, DevicesComeAndGoFromAServiceThread)
{
    std::vector<KPhysicalDevice*> found;
    for (juce::uint64 id = 0x601; id < 0x609; ++id)
        found.push_back (&makeDevice (id, id % 2 == 0));

    std::atomic<bool> finished { false };
    std::thread service ([this, &found, &finished]
    {
        for (auto* device : found)
        {
            const juce::MessageManagerLock lock;
            display().KphysicalDeviceAdded (device);
            display().KphysicalDeviceUpdated (device);
        }
        for (size_t i = 0; i < found.size(); i += 2)
        {
            const juce::MessageManagerLock lock;
            display().KphysicalDeviceRemoved (found[i]);
        }
        finished = true;
    });
    const bool done = KTest::KpumpMessagesUntil ([&finished] { return finished.load(); }, 60000);
    service.join();
    ASSERT_TRUE (done);

    ASSERT_EQ ((int) found.size() / 2, display().KgetNumChildren());
    for (size_t i = 0; i < found.size(); ++i)
        EXPECT_EQ (i % 2 == 1, display().KgetTileOf (found[i]) != nullptr) << i;
    EXPECT_EQ (juce::Point<int> (20, 35), display().KgetTileOf (found[1])->getPosition());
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

// On Yes, every offline device is removed through its family's manager, and its tile goes
// with it; an online device is never asked for; an offline device that no manager holds stays
// and is named in a warning.
TEST_F (NetworkView, RemovingAllOfflineDevicesRemovesEachOfflineOneOnYes)
{
    KTest::KScopedCoreObjects coreObjects;
    KTest::KServiceTestNetwork network;
    auto* manager = KPhysicalDeviceManager::KgetInstance();
    manager->KstartListening (network.KgetContext());
    auto* adapters = KVarlinkDeviceProxyManager::KgetInstance();
    const juce::ScopeGuard leave { [this, manager]
    {
        panel.KsetNetworkViewDisplay (nullptr);
        manager->KstopListening();
        KPhysicalDeviceManager::KdeleteInstance();
        KVarlinkDeviceProxyManager::KdeleteInstance();
    } };

    // Two adapters found on the network, one of them online (the flag alone: its own setter
    // would join the process-wide timer), and two processors that no manager holds.
    for (const juce::uint64 id : { 0x02ADA97E0021ull, 0x02ADA97E0022ull })
    {
        KVarlinkDeviceID::Ptr record (new KVarlinkDeviceID());
        record->KsetDeviceID (id);
        record->KsetName ("Adapter " + juce::String::toHexString ((juce::int64) id));
        adapters->KDeviceInfoReceived (id, record.get(), false);
    }
    auto* onlineAdapter = adapters->kgetDeviceProxy (0x02ADA97E0022ull);
    ASSERT_NE (nullptr, onlineAdapter);
    onlineAdapter->KDeviceProxy::KsetOnlineFlag (true);
    addDevice (0x731, true);
    addDevice (0x732, false);
    auto* offlineAdapterDevice = manager->KgetPhysicalDevice (0x02ADA97E0021ull);
    auto* onlineAdapterDevice = manager->KgetPhysicalDevice (0x02ADA97E0022ull);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return display().KgetNumChildren() == 4; }));

    answers.KaddAnswer (0); // Yes
    display().KremoveAllOfflineDevices();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return display().KgetNumChildren() == 3; }));

    EXPECT_EQ (nullptr, adapters->kgetDeviceProxy (0x02ADA97E0021ull));
    EXPECT_EQ (nullptr, display().KgetTileOf (offlineAdapterDevice));
    EXPECT_NE (nullptr, display().KgetTileOf (onlineAdapterDevice));
    EXPECT_NE (nullptr, display().KgetTileOf (devices[0].get()));
    EXPECT_NE (nullptr, display().KgetTileOf (devices[1].get()));

    const auto& asked = answers.KgetRequests();
    ASSERT_EQ (2u, asked.size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (115), asked[0].message);
    EXPECT_EQ (KUtility::KgetLocalizedText (81), asked[0].buttons[0]);
    EXPECT_EQ ("Warning Detected.", asked[1].title);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (30) + "Unit 1842", asked[1].message);
    EXPECT_EQ ("Error removing device : ", KUtility::KgetLocalizedMessageText (30));

    onlineAdapter->KDeviceProxy::KsetOnlineFlag (false);
}

namespace
{
    /** A binary-family proxy that takes the remote commands of its device and records them. */
    class ClockRecordingProxy : public KCalvoriaDeviceProxy
    {
    public:
        using KCalvoriaDeviceProxy::KCalvoriaDeviceProxy;

        bool KprocessRemoteCommand (int, int code, const juce::Array<juce::var>&) override
        {
            commands.add (code);
            return true;
        }

        bool KprocessRemoteCommandsInOrder (int, const std::vector<KRemoteCommand>& run) override
        {
            for (const auto& command : run)
                commands.add (command.code);
            return true;
        }

        juce::Array<int> commands;
    };
}

// The clock update asks once for all devices; on Ok every tile, in order, offers its own
// update where the device keeps a clock that is out of step, and a device whose update is
// confirmed has its clock set and is reset. Cancel asks nothing more.
TEST_F (NetworkView, TheClockUpdateOffersEachDeviceWhoseClockIsOutOfStep)
{
    KPembraDeviceDefinition definition;
    const auto element = KTest::KparseXML ("<DEFINITION ID=\"701904\" NAME=\"NV-CLOCK\" DESC=\"x\" MANUFACTURER=\"Kelvan\" CHECK_CLOCK=\"TRUE\"/>");
    ASSERT_EQ (701904, definition.KloadXML (element.get()));

    struct Unit { juce::uint64 id; bool online; bool outOfStep; };
    const Unit units[] = { { 0x741, true, true }, { 0x742, true, false }, { 0x743, false, true }, { 0x744, true, true } };
    std::vector<ClockRecordingProxy*> recorders;
    for (const auto& u : units)
    {
        auto record = std::make_unique<KCalvoriaDeviceID>();
        record->KsetDeviceID (u.id);
        record->KsetName ("Clock " + juce::String ((juce::int64) u.id));
        record->KsetStatusFlags (KCalvoriaDeviceProxy::kClockNotInSyncFlag, u.outOfStep);
        auto proxy = std::make_unique<ClockRecordingProxy> (std::move (record));
        proxy->KsetDeviceDefinitionCache (&definition);
        proxy->KDeviceProxy::KsetOnlineFlag (u.online);
        auto device = std::make_unique<KCalvoriaPhysicalDevice> (proxy.get());
        device->KobjectInitialize();
        recorders.push_back (proxy.get());
        proxies.push_back (std::move (proxy));
        devices.push_back (std::move (device));
        display().KphysicalDeviceAdded (devices.back().get());
    }
    const juce::ScopeGuard release { [this]
    {
        for (auto& proxy : proxies)
        {
            proxy->KDeviceProxy::KsetOnlineFlag (false);
            proxy->KsetDeviceDefinitionCache (nullptr);
        }
    } };

    answers.KaddAnswer (1); // Cancel
    display().KupdateAllDeviceClocks();
    ASSERT_EQ (1u, answers.KgetRequests().size());
    EXPECT_TRUE (answers.KgetRequests()[0].message.startsWith (KUtility::KgetLocalizedMessageText (259) + "All Devices -> "));

    answers.KaddAnswer (0); // Ok for all
    answers.KaddAnswer (1); // not the first device
    answers.KaddAnswer (0); // the last one
    display().KupdateAllDeviceClocks();
    const auto& asked = answers.KgetRequests();
    ASSERT_EQ (4u, asked.size());
    EXPECT_TRUE (asked[2].message.startsWith (KUtility::KgetLocalizedMessageText (397) + "Clock 1857 -> "));
    EXPECT_TRUE (asked[3].message.startsWith (KUtility::KgetLocalizedMessageText (397) + "Clock 1860 -> "));

    EXPECT_TRUE (recorders[0]->commands.isEmpty());
    EXPECT_TRUE (recorders[1]->commands.isEmpty());
    EXPECT_TRUE (recorders[2]->commands.isEmpty());
    EXPECT_EQ ((juce::Array<int> { KCalvoriaDeviceProxy::kClockSyncCommand, KCalvoriaDeviceProxy::kResetCommand }), recorders[3]->commands);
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

// The header shares the top line with the button strip: it ends before the strip; where the
// line is too short it takes a second line above the first row of tiles, and where two are
// too short it is cut with an ellipsis and its tooltip holds the whole text.
TEST_F (NetworkView, TheHeaderStaysReadableBesideTheButtonStrip)
{
    const juce::StringArray interfaces { "192.168.1.10", "10.0.0.2" };
    KUtility::KgetSystemSettings().localIPAddresses = interfaces;
    panel.KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
    const auto text = KNetworkViewDisplay::KgetHeaderText (interfaces);
    host.setSize (1700, 820);

    struct Case
    {
        int width;
        int lines;
        bool cut;
    };
    for (const auto& c : { Case { 1600, 1, false }, Case { 800, 2, false }, Case { 560, 2, true }, Case { 1600, 1, false } })
    {
        SCOPED_TRACE (c.width);
        panel.setSize (c.width, 500);
        auto& header = display().KgetHeader();
        EXPECT_EQ (text, header.getText());

        const auto inPanel = panel.getLocalArea (&display(), header.getBounds());
        EXPECT_LT (inPanel.getRight(), panel.KgetNewProjectButton().getX()) << "left of the strip";
        EXPECT_FALSE (inPanel.intersects (panel.KgetNewProjectButton().getBounds()));
        EXPECT_LT (header.getBottom(), 35) << "above the first row of tiles";
        EXPECT_EQ (c.lines, header.getHeight() / 15);

        // What the label shows of the text, as it draws it.
        EXPECT_EQ (c.cut, ! KTest::KfindClippedTexts (header).isEmpty());
        EXPECT_EQ (c.cut, display().KisHeaderCut());
        EXPECT_EQ (c.cut ? text : juce::String(), header.getTooltip()) << "the whole text where the line is cut";
        EXPECT_FLOAT_EQ (1.0f, header.getMinimumHorizontalScale()) << "cut, never squeezed";
        KTest::KwriteSnapshot (panel, "network-view-header-" + juce::String (c.width));
    }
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

// The refresh asks the network for its devices; offline editing runs no service to ask.
TEST_F (NetworkView, RefreshAsksTheNetworkUnlessOffline)
{
    const juce::String asked ("KCalvoriaService->KsendDeviceInfoRequest");
    auto& refresh = panel.KgetRefreshButton();
    bool clicked = false;
    // The button calls this after the panel.
    refresh.onClick = [&clicked] { clicked = true; };

    KUtility::KgetSystemSettings().noNetworkInterface = true;
    refresh.triggerClick();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&clicked] { return clicked; }));
    EXPECT_FALSE (log.Kcontains (asked));

    clicked = false;
    KUtility::KgetSystemSettings().noNetworkInterface = false;
    refresh.triggerClick();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&clicked] { return clicked; }));
    // No service runs here: the request is refused, which shows that it was made.
    EXPECT_TRUE (log.Kcontains (asked));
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

// The network view made in each translated language, as after a restart with the language
// chosen, at the console's start width: every label and button shows its text whole; German,
// Simplified Chinese and French are photographed.
TEST_F (NetworkView, InEveryTranslatedLanguageTheTextsAreWhole)
{
    KUtility::KgetSystemSettings().localIPAddresses = { "192.168.1.10" };
    struct Case { int language; const char* name; bool snapshot; };
    const Case cases[] = { { 1, "simplified-chinese", true }, { 2, "traditional-chinese", false }, { 3, "german", true },
                           { 5, "french", true }, { 6, "spanish", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTest::KScopedInterfaceLanguage language (c.language);
        juce::Component languageHost;
        KNetworkViewPanel languagePanel;
        languageHost.setSize (1204, 820);
        languageHost.addAndMakeVisible (languagePanel);
        languagePanel.setSize (800, 450); // the console's start width
        languagePanel.KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
        for (juce::uint64 id = 0x601; id < 0x607; ++id)
            languagePanel.KgetNetworkViewDisplay()->KphysicalDeviceAdded (&makeDevice (id, id % 2 == 1));

        auto& refresh = languagePanel.KgetRefreshButton();
        EXPECT_EQ (KUtility::KgetLocalizedText (1002), refresh.getTooltip());
        if (c.snapshot)
            KTest::KwriteSnapshot (languagePanel, juce::String ("network-view-") + c.name);

        // The refresh button draws an arrow; its text is its tooltip. The header takes a
        // second line where one is short.
        auto clipped = KTest::KfindClippedTexts (languagePanel);
        clipped.removeString ("button '" + refresh.getButtonText() + "' in 30 x 30");
        EXPECT_FALSE (languagePanel.KgetNetworkViewDisplay()->KisHeaderCut());
        EXPECT_TRUE (clipped.isEmpty()) << clipped.joinIntoString ("\n");
        languagePanel.KsetNetworkViewDisplay (nullptr);
    }
}

// The live windows a tile opens without a project: one per device and kind, owned by the panel
// with what was made for them, closed from their own title bar.
namespace
{
    constexpr juce::uint64 networkViewProcessorID = 0x0000123400005678ull;
    constexpr juce::uint64 networkViewJovID = 0x0000000a0000000bull;
    constexpr juce::uint64 networkViewGallentaID = 0x77ull;
    const char* const networkViewSchematicXML
        = "<KELVAN><SCHEMATIC DEF_ID=\"130005\" NAME=\"Schematic\" CONTAINER_WIDTH=\"800\" CONTAINER_HEIGHT=\"600\"/></KELVAN>";

    std::unique_ptr<KPembraDeviceDefinition> networkViewDefinition (const juce::String& attributes)
    {
        auto definition = std::make_unique<KPembraDeviceDefinition>();
        const auto element = KTest::KparseXML ("<DEFINITION " + attributes + "/>");
        if (element == nullptr || definition->KloadXML (element.get()) == 0)
            return nullptr;
        return definition;
    }

    class NetworkViewWindows : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
            host.setSize (1200, 820);
            host.addAndMakeVisible (panel);
            panel.setBounds (0, 0, 1200, 820);
            panel.KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
            processorDefinition = networkViewDefinition ("ID=\"701001\" NAME=\"NV-DSP\" DESC=\"Processor\" PROCESSOR=\"JOV_IO_DSP\""
                                                         " HW_PANEL_NAME=\"PembraDeviceResource\" MAX_HW_CHNL=\"4\" MAX_SYS_CHNL=\"8\""
                                                         " MAX_CPU_CHNL=\"8\" DSP_D_TYPE=\"0\"");
            ASSERT_NE (nullptr, processorDefinition);
        }

        void TearDown() override
        {
            pumpClosedWindows();
            devices.clear();
            proxies.clear();
            KreleaseCanvasResources();
        }

        /** Lets the panel delete what was closed. */
        void pumpClosedWindows() { KTest::KpumpMessagesUntil ([] { return false; }, 50); }

        /** A discovered device of the type whose proxy holds the definition. */
        template <typename Device, typename Proxy, typename Record>
        Device& addDevice (juce::uint64 id, const KPembraDeviceDefinition* definition, const juce::String& name = "Wall Unit")
        {
            auto record = std::make_unique<Record>();
            record->KsetDeviceID (id);
            record->KsetName (name);
            auto proxy = std::make_unique<Proxy> (std::move (record));
            if constexpr (std::is_base_of_v<KGallentaDeviceProxy, Proxy>)
                proxy->KsetDeviceDefinition (definition);
            else
                proxy->KsetDeviceDefinitionCache (definition);
            auto device = std::make_unique<Device> (proxy.get());
            auto& added = *device;
            proxies.push_back (std::move (proxy));
            devices.push_back (std::move (device));
            return added;
        }

        /** A discovered Pembra processor that reported the schematic bytes. */
        KPembraDSPPhysicalDevice& addProcessor (juce::uint64 id, const juce::String& schematic)
        {
            auto& device = addDevice<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy, KPembraDeviceID> (id, processorDefinition.get(), "Stage Rack");
            if (schematic.isNotEmpty())
            {
                auto& report = static_cast<KPembraDSPDeviceProxy*> (device.KgetProxy())->KgetSchematic();
                std::memcpy (report.KallocateDataBuffer ((juce::uint32) schematic.getNumBytesAsUTF8()), schematic.toRawUTF8(),
                             schematic.getNumBytesAsUTF8());
            }
            return device;
        }

        /** Presses the close button of the window's title bar, as the user does. */
        static void closeFromTitleBar (KBaseTitleBarPanel& window) { window.KtitleButtonActionHandler (KTitleBar::kCloseButton); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answers;
        KTest::KSampleSite site;
        std::unique_ptr<KPembraDeviceDefinition> processorDefinition;
        std::vector<std::unique_ptr<KDeviceProxy>> proxies;
        std::vector<std::unique_ptr<KPhysicalDevice>> devices;
        juce::Component host;
        KNetworkViewPanel panel;
    };
}

// A processor's live view: its control panel opens once, placed where the tile asked and
// online for the device; the schematic it reported is kept beside it. A close from the
// window's title bar takes both away, and the next request opens new ones.
TEST_F (NetworkViewWindows, AProcessorViewOpensOnceAndAfterItsCloseAnew)
{
    auto& processor = addProcessor (networkViewProcessorID, networkViewSchematicXML);
    panel.KopenDeviceViewRequest (&processor, 30, 40);
    panel.KopenDeviceViewRequest (&processor, 300, 300);
    ASSERT_EQ (1, panel.KgetNumDeviceViews());

    auto* view = dynamic_cast<KEditorControlPanel*> (panel.KgetDeviceView (networkViewProcessorID));
    ASSERT_NE (nullptr, view);
    EXPECT_EQ (&panel, view->getParentComponent());
    EXPECT_EQ (juce::Point<int> (30, 40), view->getPosition());
    EXPECT_NE (nullptr, view->KgetProcessorPanel());
    EXPECT_EQ (1, view->KgetOnline());
    EXPECT_EQ (0x5678u, view->KgetDeviceIDLow());
    EXPECT_EQ (0x1234u, view->KgetDeviceIDHigh());
    auto* schematic = panel.KgetDeviceSchematic (networkViewProcessorID);
    ASSERT_NE (nullptr, schematic);
    juce::String model;
    KComponent *ioModule = nullptr, *hardware = nullptr, *system = nullptr, *cpu = nullptr;
    schematic->KgetSystemComponents (model, ioModule, hardware, system, cpu);
    EXPECT_EQ ("PembraDeviceResource", model);

    KTest::KwriteSnapshot (panel, "network-view-processor-panel");

    // The view follows the network view when it shrinks.
    panel.setSize (700, 500);
    EXPECT_LE (view->getRight(), 700);
    EXPECT_LE (view->getBottom(), 500);

    juce::Component::SafePointer<juce::Component> closed (view);
    closeFromTitleBar (*view);
    EXPECT_EQ (0, panel.KgetNumDeviceViews());
    EXPECT_EQ (nullptr, panel.KgetDeviceSchematic (networkViewProcessorID));
    EXPECT_FALSE (panel.isParentOf (closed.getComponent()));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&closed] { return closed == nullptr; }));

    panel.KopenDeviceViewRequest (&processor, 30, 40);
    EXPECT_EQ (1, panel.KgetNumDeviceViews());
    EXPECT_NE (nullptr, panel.KgetDeviceSchematic (networkViewProcessorID));
}

// A processor without a schematic that loads opens nothing; nor does an object that is no
// discovered processor.
TEST_F (NetworkViewWindows, NoViewWithoutALoadableSchematic)
{
    const char* const reports[] = { "", "<KELVAN><SCHEMATIC", "<KELVAN><OTHER/></KELVAN>" };
    juce::uint64 id = 0x900;
    for (const auto* report : reports)
    {
        SCOPED_TRACE (report);
        panel.KopenDeviceViewRequest (&addProcessor (++id, report), 10, 10);
        EXPECT_EQ (0, panel.KgetNumDeviceViews());
        EXPECT_EQ (nullptr, panel.KgetDeviceSchematic (id));
    }
    panel.KopenDeviceViewRequest (nullptr, 10, 10);
    panel.KopenControlPanelRequest (dynamic_cast<KBaseObject*> (site.KgetProject()), 10, 10);
    EXPECT_EQ (0, panel.KgetNumDeviceViews());
    EXPECT_EQ (0, panel.KgetNumDeviceControlPanels());
}

// A wall-panel I/O unit's live page: a second request shows the open window instead of
// making another (whose page and project device would be lost), and a close deletes the
// window with its page and device.
// A T4's live view is its own editor, built in code and bound to the unit, whether the unit
// reported a design or none; nothing else is made for it, and one window opens per unit. Another
// processor without a design still opens nothing.
TEST_F (NetworkViewWindows, AT4OpensItsOwnEditorBoundToTheUnitWhateverItReports)
{
    const auto t4 = networkViewDefinition ("ID=\"" + juce::String (KProcessorControlPanelEditorT4::kT4DeviceObjectID)
                                           + "\" NAME=\"T4\" DESC=\"Processor\" HW_PANEL_NAME=\"PembraDeviceResource\"");
    ASSERT_NE (nullptr, t4);
    const char* const reports[] = { "", networkViewSchematicXML };
    juce::uint64 id = 0x0000005500000900ull;
    for (const auto* report : reports)
    {
        SCOPED_TRACE (report);
        auto& unit = addDevice<KPembraDSPPhysicalDevice, KPembraDSPDeviceProxy, KPembraDeviceID> (++id, t4.get(), "Lobby T4");
        if (juce::String (report).isNotEmpty())
        {
            auto& reported = static_cast<KPembraDSPDeviceProxy*> (unit.KgetProxy())->KgetSchematic();
            std::memcpy (reported.KallocateDataBuffer ((juce::uint32) std::strlen (report)), report, std::strlen (report));
        }
        panel.KopenDeviceViewRequest (&unit, 20, 30);
        panel.KopenDeviceViewRequest (&unit, 200, 300);
        auto* view = dynamic_cast<KEditorControlPanel*> (panel.KgetDeviceView (id));
        ASSERT_NE (nullptr, view);
        auto* editor = dynamic_cast<KProcessorControlPanelEditorT4*> (view->KgetProcessorPanel());
        ASSERT_NE (nullptr, editor) << "the window holds the T4 editor";
        EXPECT_EQ (id, editor->KgetDeviceID());
        EXPECT_EQ (juce::Point<int> (20, 30), view->getPosition());
        EXPECT_EQ (1, view->KgetOnline());
        EXPECT_EQ (juce::String ("Lobby T4"), view->KgetTitleBar()->KgetTitle());
        EXPECT_EQ (nullptr, panel.KgetDeviceSchematic (id)) << "the editor needs no schematic";
        closeFromTitleBar (*view);
        EXPECT_EQ (nullptr, panel.KgetDeviceView (id));
    }
    EXPECT_EQ (0, panel.KgetNumDeviceViews());

    panel.KopenDeviceViewRequest (&addProcessor (++id, ""), 10, 10);
    EXPECT_EQ (0, panel.KgetNumDeviceViews());
    pumpClosedWindows();
    KControlDSPData::KdeleteInstance();
}

TEST_F (NetworkViewWindows, AnIOUnitPageOpensOnceAndItsCloseDeletesWhatWasMade)
{
    auto definition = networkViewDefinition (
        "ID=\"701023\" NAME=\"NV-JOV\" DESC=\"Wall unit\" PROCESSOR=\"JOV_IO_DSP\" CHILD=\"MIRT_BT.xml\" NUM_IN=\"2\""
        " NUM_OUT=\"2\" NUM_NET_IN=\"2\" NUM_NET_OUT=\"2\" MAX_HW_CHNL=\"4\" MAX_SYS_CHNL=\"8\" MAX_CPU_CHNL=\"8\""
        " HW_PANEL_NAME=\"PembraDeviceResource\" DANTE=\"TRUE\" DANTE_DEFAULT_TYPE=\"CARD_DANTE_2\" FIXED_ARCHI=\"TRUE\""
        " FIXED_MODS=\"TRUE\" DSP_D_TYPE=\"1\"");
    ASSERT_NE (nullptr, definition);
    auto* held = definition.get();
    KTest::KScopedDefinition registered (K_LIBRARY_PEMBRA_DEVICE, std::move (definition));
    auto& unit = addDevice<KPembraJovIOPhysicalDevice, KPembraDSPDeviceProxy, KPembraDeviceID> (networkViewJovID, held);

    panel.KopenControlPanelRequest (&unit, 50, 60);
    auto* window = panel.KgetDeviceControlPanel (networkViewJovID);
    ASSERT_NE (nullptr, window) << log.KgetText();
    panel.KopenControlPanelRequest (&unit, 200, 200);
    panel.KopenDeviceViewRequest (&unit, 200, 200);
    EXPECT_EQ (1, panel.KgetNumDeviceControlPanels());
    EXPECT_EQ (window, panel.KgetDeviceControlPanel (networkViewJovID));

    EXPECT_EQ (&panel, window->getParentComponent());
    EXPECT_EQ (1, window->KgetOnline());
    EXPECT_EQ (0xbu, window->KgetDeviceIDLow());
    EXPECT_EQ (0xau, window->KgetDeviceIDHigh());
    auto* page = panel.KgetControlPageContainer (networkViewJovID);
    ASSERT_NE (nullptr, page);

    // Where the tile asked, as large as the page with the window's frame and title bar, moved
    // and cut to fit the view.
    const juce::Rectangle<int> asked (50, 60, page->KgetContainerWidth() + 4, page->KgetContainerHeight() + 27);
    EXPECT_GT (page->KgetContainerWidth(), 200);
    EXPECT_EQ (KPanelGeometry::KplaceBounds (asked, window->KgetArea().getWidth(), window->KgetArea().getHeight()), window->getBounds());
    ASSERT_NE (nullptr, window->KgetDisplay());
    EXPECT_EQ (page, window->KgetDisplay()->KgetBoundContainer());
    EXPECT_NE (nullptr, dynamic_cast<KPembraJovIODevice*> (panel.KgetControlDevice (networkViewJovID)));

    juce::Component::SafePointer<juce::Component> closed (window);
    closeFromTitleBar (*window);
    EXPECT_EQ (0, panel.KgetNumDeviceControlPanels());
    EXPECT_EQ (nullptr, panel.KgetControlPageContainer (networkViewJovID));
    EXPECT_EQ (nullptr, panel.KgetControlDevice (networkViewJovID));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&closed] { return closed == nullptr; }));

    // Windows still open go with the panel (the sanitizer build checks that nothing leaks).
    panel.KopenControlPanelRequest (&unit, 50, 60);
    EXPECT_EQ (1, panel.KgetNumDeviceControlPanels());
}

// The models of the Jov line that the program carries, the wall I/O unit and the amplifier,
// build their project device, so their tiles open a live page like any I/O unit's.
TEST_F (NetworkViewWindows, TheCompiledInJovLineModelsOpenTheirLivePages)
{
    juce::uint64 id = networkViewJovID;
    int left = 50;
    for (const int definitionID : { 701038, 701037 })
    {
        SCOPED_TRACE (definitionID);
        const auto* definition = dynamic_cast<const KPembraDeviceDefinition*> (KDefinitionLibraryManager::KgetInstance().KgetDefinition (definitionID));
        ASSERT_NE (nullptr, definition);
        auto& unit = addDevice<KPembraJovIOPhysicalDevice, KPembraDSPDeviceProxy, KPembraDeviceID> (++id, definition, definition->KgetDescription());

        panel.KopenControlPanelRequest (&unit, left, 60);
        left += 500;
        ASSERT_NE (nullptr, panel.KgetDeviceControlPanel (id)) << log.KgetText();
        EXPECT_NE (nullptr, dynamic_cast<KPembraJovIODevice*> (panel.KgetControlDevice (id)));
        EXPECT_NE (nullptr, panel.KgetControlPageContainer (id));
    }
    EXPECT_FALSE (log.Kcontains ("No live page"));
    KTest::KwriteSnapshot (panel, "network-view-jov-line-live-pages");
}

// A Gallenta processor of fixed architecture asks for its control page instead of its
// schematic: the page compiled in for such units opens, bound to the unit, with the project
// device made for it; one of another architecture opens no control page.
TEST_F (NetworkViewWindows, AFixedArchitectureGallentaOpensItsCompiledInPage)
{
    const struct { const char* fixed; int windows; } cases[] = { { "TRUE", 1 }, { "FALSE", 0 } };
    juce::uint64 id = networkViewGallentaID;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fixed);
        auto definition = networkViewDefinition ("ID=\"701500\" NAME=\"NV-GAL\" DESC=\"Gallenta\" FIXED_ARCHI=\"" + juce::String (c.fixed) + "\"");
        ASSERT_NE (nullptr, definition);
        auto& device = addDevice<KGallentaDSPPhysicalDevice, KGallentaDSPDeviceProxy, KGallentaDeviceID> (++id, definition.get());
        panel.KopenDeviceViewRequest (&device, 10, 10);
        EXPECT_EQ (0, panel.KgetNumDeviceViews());
        EXPECT_EQ (c.windows, panel.KgetNumDeviceControlPanels());
        if (c.windows == 1)
        {
            auto* window = panel.KgetDeviceControlPanel (id);
            ASSERT_NE (nullptr, window);
            auto* page = panel.KgetControlPageContainer (id);
            ASSERT_NE (nullptr, page);
            EXPECT_EQ ("Gallenta Unit", page->KgetName());
            EXPECT_GT (page->KgetNumChildren(), 20);
            EXPECT_NE (nullptr, dynamic_cast<KGallentaDSPDevice*> (panel.KgetControlDevice (id)));
            EXPECT_EQ (1, window->KgetOnline());
            KTest::KwriteSnapshot (*window, "network-view-gallenta-fixed-page");
            panel.KpanelCloseHandler (window);
            pumpClosedWindows();
        }
        devices.clear();
        proxies.clear();
    }
}

// A Gallenta processor's live view is the module list it reported, as a read-only schematic
// at seven tenths; once open, a second request leaves it as it is.
TEST_F (NetworkViewWindows, AGallentaProcessorShowsItsReportedModulesReadOnly)
{
    KGallentaService& service = KGallentaService::KgetInstance();
    const KNetworkContext savedContext = service.KgetNetworkContext();
    KTest::KServiceTestNetwork network;
    KTest::KGallentaHttpDeviceSimulator simulated;
    network.KgetContext().settings.gallentaHTTPPort = simulated.KgetPort();
    service.KreleaseHTTPConnection();
    service.KsetNetworkContext (network.KgetContext());
    simulated.KsetDocumentFor ("/dspmodctrllist/0", 200,
                               R"([{"mod_name": "Tone", "classID": 2057, "ctrlList": [{"ctrl_name": "AW_TONE", "size": "2"}]},)"
                               R"( {"mod_name": "Level", "classID": 2068}])");

    auto definition = networkViewDefinition ("ID=\"701500\" NAME=\"NV-GAL\" DESC=\"Gallenta\" PROCESSOR=\"JOV_IO_DSP\"");
    ASSERT_NE (nullptr, definition);
    auto& device = addDevice<KGallentaDSPPhysicalDevice, KGallentaDSPDeviceProxy, KGallentaDeviceID> (networkViewGallentaID,
                                                                                                      definition.get(), "Ceiling DSP");
    auto& proxy = *static_cast<KGallentaDSPDeviceProxy*> (device.KgetProxy());
    auto* record = proxy.KgetDeviceIDRecord();
    record->KsetIPAddress ({ 127, 0, 0, 1 });
    ASSERT_TRUE (proxy.kcheckDSPDeviceOnlineAction());

    panel.KopenDeviceViewRequest (&device, 40, 50);
    panel.KopenDeviceViewRequest (&device, 400, 300);
    EXPECT_EQ (1, panel.KgetNumDeviceViews());
    auto* view = panel.KgetDeviceView (networkViewGallentaID);
    ASSERT_NE (nullptr, view);
    EXPECT_EQ (nullptr, dynamic_cast<KEditorControlPanel*> (view));
    EXPECT_EQ (juce::Rectangle<int> (40, 50, 500, 400), view->getBounds());
    EXPECT_NEAR (0.7, view->KgetZoom(), 0.001);
    EXPECT_EQ (1, view->KgetOnline());

    auto* editor = dynamic_cast<KSchematicEditor*> (view->KgetEditor());
    ASSERT_NE (nullptr, editor);
    EXPECT_FALSE (editor->KisEditable());
    auto* schematic = panel.KgetDeviceSchematic (networkViewGallentaID);
    ASSERT_NE (nullptr, schematic);
    EXPECT_EQ (schematic, editor->KgetBoundContainer());
    juce::StringArray modules;
    for (int i = 0; i < schematic->KgetNumChildren(); ++i)
        if (auto* module = dynamic_cast<KAWDSPModuleComponent*> (schematic->KgetChild (i)))
            modules.add (module->KgetName());
    EXPECT_EQ ("Tone Level", modules.joinIntoString (" "));
    KTest::KwriteSnapshot (panel, "network-view-gallenta-schematic");

    panel.KpanelCloseHandler (view);
    pumpClosedWindows();
    devices.clear();
    proxies.clear();
    service.KreleaseHTTPConnection();
    service.KsetNetworkContext (savedContext);
    KDSPProxyManager::KdeleteInstance();
    KDSPProxy::KclearReleasePending();
}

// Units of the third DSP platform are not asked for but found among the services advertised
// on the network: the device services look when they start, the platform's service at each
// of its wakes, and at once when the refresh is pressed. A simulated unit advertises itself on
// the loopback network; its tile appears, online, and the unit answers at the address it
// advertised.
namespace
{
    constexpr juce::uint64 discoveredUnitID = 0x001122334455ull;

    /** Loads a definition into a process-wide library, as the libraries load their documents,
        so that a device definition finds its model by boot ID. */
    void discoveryLoad (KDefinitionLibraryMember member, const juce::String& attributes)
    {
        const auto element = KTest::KparseXML ("<DEFINITION " + attributes + "/>");
        EXPECT_TRUE (element != nullptr && KDefinitionLibraryManager::KgetInstance().KgetLibrary (member).kloadComponentDefinition (element.get()))
            << attributes;
    }

    class NetworkViewDiscovery : public ::testing::Test
    {
    protected:
        NetworkViewDiscovery()
        {
            KDeviceTiles::KregisterConstructors();
            KcreateCanvasResources();
            auto& settings = KUtility::KgetSystemSettings();
            settings.noNetworkInterface = false;
            settings.localIPAddresses = {};
            settings.systemDeviceID = std::make_unique<KCalvoriaDeviceID>();

            // The platform's model, and a processor definition under the model name the
            // advertisements give (the process state's reset clears both).
            discoveryLoad (K_LIBRARY_DEVICE_MODEL, "ID=\"243915\" NAME=\"NV-GALLENTA-MODEL\" DESC=\"x\" MANUFACTURER=\"Kelvan\""
                                                   " BOOT_ID=\"0x7915\" PROXY_ID=\"300016\" NV_GUI=\"410013\"");
            discoveryLoad (K_LIBRARY_PEMBRA_DEVICE, "ID=\"701500\" NAME=\"NV-GALLENTA\" DESC=\"Gallenta\" MANUFACTURER=\"Kelvan\""
                                                    " BOOT_ID=\"0x7915\" PHYSICAL_MODEL=\"GALLENTA_DSP\" PROCESSOR=\"GALLENTA_DSP\"");

            // The simulated unit answers on the loopback network, where the platform's
            // addresses are taken for the test.
            auto& net = network.KgetContext().settings;
            net.gallentaAddressPrefix = "127.";
            net.gallentaHTTPPort = unit.KgetPort();
            unit.KsetDocumentFor (KGallentaService::kModuleControlListPath, 200, "[]");
            host.setSize (900, 500);
        }

        ~NetworkViewDiscovery() override
        {
            // The display leaves the device manager before the services take it down.
            panel.reset();
            KDeviceServices::KstopDeviceServices();
            KGallentaService::KgetInstance().KreleaseHTTPConnection();
            KDSPProxyManager::KdeleteInstance();
            KDSPProxy::KclearReleasePending();
            KreleaseCanvasResources();
        }

        /** Shows the network view, then starts the services with the platform's service
            waking at that period, in the console's order: the display signs on to the
            discovered-device manager before the services run. */
        bool start (int periodMs)
        {
            panel = std::make_unique<KNetworkViewPanel>();
            host.addAndMakeVisible (*panel);
            panel->setBounds (host.getLocalBounds());
            panel->KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
            network.KgetContext().settings.gallentaServicePeriodMs = periodMs;
            return KDeviceServices::KstartDeviceServices (network.KgetContext());
        }

        void advertise()
        {
            const auto& net = network.KgetContext().settings;
            unit.KstartAdvertising (net.gallentaAdvertisedPort, net.gallentaServiceType, "GALLENTA_DSP-00:11:22:33:44:55");
        }

        /** The tile of the simulated unit, or null. */
        KNVDeviceGUIComponent* unitTile() const
        {
            auto& display = *panel->KgetNetworkViewDisplay();
            for (int i = 0; i < display.KgetNumChildren(); ++i)
                if (auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (display.KgetChild (i)))
                    if (tile->KgetPhysicalDevice() != nullptr && tile->KgetPhysicalDevice()->KgetDeviceID() == discoveredUnitID)
                        return tile;
            return nullptr;
        }

        bool moduleListRead() const
        {
            for (const auto& request : unit.KgetRequests())
                if (request.method == "GET" && request.target == KGallentaService::kModuleControlListPath)
                    return true;
            return false;
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KLogCapture log { K_LOG_ERROR };
        KTest::KScriptedDialogAnswerer answers;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KGallentaHttpDeviceSimulator unit;
        KTest::KServiceTestNetwork network;
        juce::Component host;
        std::unique_ptr<KNetworkViewPanel> panel;
    };
}

TEST_F (NetworkViewDiscovery, AnAdvertisedUnitAppearsOnlineAtTheServicesPeriod)
{
    ASSERT_TRUE (start (20));
    // The look at the start made the list of advertised services, which listens from then on.
    EXPECT_TRUE (KGallentaService::KgetInstance().KhasAdvertisedServiceList());
    EXPECT_TRUE (KTest::KrunningDeviceServices().contains ("services.gallenta=thread,servers"));

    advertise();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return unitTile() != nullptr; }, 10000)) << log.KgetText();
    auto* device = unitTile()->KgetPhysicalDevice();
    EXPECT_NE (nullptr, dynamic_cast<KGallentaDSPPhysicalDevice*> (device));
    EXPECT_EQ ("127.0.0.1", device->KgetDeviceIDRecord()->KgetIPText());

    ASSERT_TRUE (KTest::KpumpMessagesUntil ([device] { return device->KisDeviceOnline(); }, 10000)) << log.KgetText();

    // The unit found answers at the address it advertised.
    juce::String reply;
    juce::var parsed;
    EXPECT_TRUE (KGallentaService::KgetInstance().KreadDSPControlList (device->KgetDeviceIDRecord(), reply, parsed));
    EXPECT_TRUE (moduleListRead());
    KTest::KwriteSnapshot (*panel, "network-view-advertised-unit");
}

TEST_F (NetworkViewDiscovery, TheRefreshLooksForAdvertisedUnitsAtOnce)
{
    // A period far beyond the test: only the start and the refresh look.
    ASSERT_TRUE (start (600000));
    advertise();

    // Advertisements come every quarter second; without a look, none makes a tile.
    KTest::KpumpMessagesUntil ([] { return false; }, 600);
    EXPECT_EQ (nullptr, unitTile());

    // The refresh also asks the other family for its devices, which nothing answers here. It
    // is pressed again now and then, in case an advertisement had not come yet.
    juce::uint32 lastPress = 0;
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this, &lastPress]
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (unitTile() == nullptr && now - lastPress >= 200)
        {
            lastPress = now;
            panel->KgetRefreshButton().triggerClick();
        }
        return unitTile() != nullptr;
    }, 10000)) << log.KgetText();
}
