#include "app/KControlPanel.h"
#include "app/KEditorControlPanel.h"
#include "app/KNetworkViewPanel.h"
#include "compiler/modules/KAWDSPModuleComponent.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "devices/KGallentaDSPDevice.h"
#include "devices/KPembraJovIODevice.h"
#include "discovery/KCalvoriaDeviceID.h"
#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KGallentaDeviceID.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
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
#include "ui/widgets/KTitleBar.h"

#include <gtest/gtest.h>

#include <atomic>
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

// The header shares the top line with the button strip: it ends before the strip, and where
// the line is too short it is cut with an ellipsis and its tooltip holds the whole text.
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
        bool cut;
    };
    for (const auto& c : { Case { 1600, false }, Case { 800, true }, Case { 1600, false } })
    {
        SCOPED_TRACE (c.width);
        panel.setSize (c.width, 500);
        auto& header = display().KgetHeader();
        EXPECT_EQ (text, header.getText());

        const auto inPanel = panel.getLocalArea (&display(), header.getBounds());
        EXPECT_LT (inPanel.getRight(), panel.KgetNewProjectButton().getX()) << "left of the strip";
        EXPECT_FALSE (inPanel.intersects (panel.KgetNewProjectButton().getBounds()));

        // What the line has room for, against what the whole text needs.
        const auto room = header.getBorderSize().subtractedFrom (header.getLocalBounds()).getWidth();
        const bool fits = header.getFont().getStringWidthFloat (text) <= (float) room;
        EXPECT_EQ (! c.cut, fits);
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

// The network view made in German and in Simplified Chinese, as after a restart with the
// language chosen: photographed in both, and in Chinese every label and button shows its text
// whole.
TEST_F (NetworkView, InGermanAndSimplifiedChineseWithTheChineseTextsWhole)
{
    KUtility::KgetSystemSettings().localIPAddresses = { "192.168.1.10" };
    struct Case { int language; const char* name; bool textsWhole; };
    for (const auto& c : { Case { 3, "german", false }, Case { 1, "simplified-chinese", true } })
    {
        SCOPED_TRACE (c.name);
        KTest::KScopedInterfaceLanguage language (c.language);
        juce::Component languageHost;
        KNetworkViewPanel languagePanel;
        languageHost.setSize (1204, 820);
        languageHost.addAndMakeVisible (languagePanel);
        languagePanel.setSize (900, 450);
        languagePanel.KsetNetworkViewDisplay (std::make_unique<KNetworkViewDisplay>());
        for (juce::uint64 id = 0x601; id < 0x607; ++id)
            languagePanel.KgetNetworkViewDisplay()->KphysicalDeviceAdded (&makeDevice (id, id % 2 == 1));

        auto& refresh = languagePanel.KgetRefreshButton();
        EXPECT_EQ (KUtility::KgetLocalizedText (1002), refresh.getTooltip());
        KTest::KwriteSnapshot (languagePanel, juce::String ("network-view-") + c.name);
        if (c.textsWhole)
        {
            // The refresh button draws an arrow; its text is its tooltip.
            auto clipped = KTest::KfindClippedTexts (languagePanel);
            clipped.removeString ("button '" + refresh.getButtonText() + "' in 30 x 30");
            EXPECT_TRUE (clipped.isEmpty()) << clipped.joinIntoString ("\n");
        }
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
    EXPECT_EQ (juce::Point<int> (50, 60), window->getPosition());
    EXPECT_EQ (1, window->KgetOnline());
    EXPECT_EQ (0xbu, window->KgetDeviceIDLow());
    EXPECT_EQ (0xau, window->KgetDeviceIDHigh());
    auto* page = panel.KgetControlPageContainer (networkViewJovID);
    ASSERT_NE (nullptr, page);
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
