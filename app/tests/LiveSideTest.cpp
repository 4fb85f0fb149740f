#include "app/KControlPanel.h"
#include "app/KEditorPanel.h"
#include "app/KMultiPageEditorPanel.h"
#include "app/KNetworkViewDisplay.h"
#include "app/KNetworkViewPanel.h"
#include "app/KProjectEditorPanel.h"
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/tests/KConsoleFixture.h"
#include "app/tests/KPaletteLeaf.h"
#include "app/tests/KProjectWorkspace.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "devices/KBaseDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "discovery/KPhysicalDevice.h"
#include "discovery/KPhysicalDeviceManager.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "model/KNamedComponent.h"
#include "pages/KControlBaseComponent.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDeviceProxy.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KServiceTestNetwork.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "tests/support/sim/KCalvoriaDeviceSimulator.h"
#include "tests/support/sim/KPembraDeviceSimulator.h"
#include "tests/support/sim/KSimulatorSupport.h"
#include "ui/controlviews/KControlSliderThumb.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/controlviews/KGUIControlDialComponent.h"
#include "ui/controlviews/KGUIControlLedComponent.h"
#include "ui/devicetiles/KNVDeviceGUIComponent.h"
#include "ui/dialogs/KAsyncUserInputDialog.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/editors/KControlDisplay.h"
#include "ui/editors/KControlPanelEditor.h"
#include "ui/widgets/KProjectTitleBar.h"
#include "ui/widgets/KTitleBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

// The live side as a user meets it: the console started as it starts, simulated units of both
// protocols on the loopback network, their tiles, a project made from the selected tiles,
// loaded to the units, a module's fader moved online, directly or through a control page it
// was bound to, and back to design mode.
namespace
{
    using Binary = KTest::KCalvoriaDeviceSimulator;
    using Text = KTest::KPembraDeviceSimulator;

    // Long enough for a loaded machine under the sanitizers; nothing here is meant to run out.
    constexpr int kLiveWaitMs = 60000;

    // A tile shows the reported name within this of the unit's first heartbeat.
    constexpr double kTileDueMs = 5000.0;

    constexpr int kTextHeartBeatMs = 250;

    // The first family's control processor: the palette's device whose pages take the
    // processors' controls.
    constexpr int kControlProcessorModel = 702222;

    struct LiveUnit
    {
        const char* model;
        const char* name;
        juce::uint64 id;
        const char* firmware = nullptr; ///< null: the simulator's own
    };

    // The wall unit runs its model's current firmware: an older one would refuse the load, as
    // it should.
    const LiveUnit kTextUnits[] = { { "QO-4080", "Stage Rack", 0x001DC1000A01ull },
                                    { "T4", "Lobby T4", 0x001DC1000A02ull },
                                    { "JOV-IO-BT", "Bar Wall IO", 0x001DC1000A03ull, "2.1.3" } };
    const LiveUnit kBinaryUnits[] = { { "CALVORIA-0202", "Foyer Calvoria", 0x001DC1000B01ull },
                                      { "CALPANEL-TOUCH7", "Foyer Touch", 0x001DC1000B02ull } };

    juce::String liveMACText (juce::uint64 id)
    {
        juce::StringArray bytes;
        for (int shift = 40; shift >= 0; shift -= 8)
            bytes.add (juce::String::toHexString ((int) ((id >> shift) & 0xFF)).paddedLeft ('0', 2).toUpperCase());
        return bytes.joinIntoString ("-");
    }

    class LiveSide : public KTest::KConsoleFixture
    {
    protected:
        void SetUp() override
        {
            KConsoleFixture::SetUp();
            if (! started)
                return;

            useLoopbackUnits (network.KgetContext());
            const auto& net = network.KgetContext().settings;

            for (const auto& unit : kTextUnits)
            {
                Text::Identity identity;
                identity.mac = liveMACText (unit.id);
                identity.model = unit.model;
                identity.name = unit.name;
                if (unit.firmware != nullptr)
                    identity.version = unit.firmware;
                textUnits.push_back (std::make_unique<Text> ("127.0.0.1", net.textProtocolDiscoveryPort, identity));
            }
            for (const auto& unit : kBinaryUnits)
            {
                Binary::Identity identity;
                for (int b = 0; b < 6; ++b)
                    identity.mac[(size_t) b] = (juce::uint8) (unit.id >> (40 - 8 * b));
                identity.model = unit.model;
                identity.name = unit.name;
                binaryUnits.push_back (std::make_unique<Binary> (identity, Binary::Ports { net.binaryProtocolDeviceUDPPort,
                                                                                           net.binaryProtocolCommandPort,
                                                                                           net.binaryProtocolInfoPort, true }));
            }
        }

        void TearDown() override
        {
            if (window != nullptr && console().kgetProject() != nullptr)
                console().kgetProject()->KsetModifiedWithChildren (false);
            for (auto& unit : textUnits)
                unit->KstopHeartBeats();
            KConsoleFixture::TearDown();
        }

        bool unitsRunning() const
        {
            for (const auto& unit : textUnits)
                if (! unit->KisRunning())
                    return false;
            for (const auto& unit : binaryUnits)
                if (! unit->KisRunning())
                    return false;
            return true;
        }

        KNetworkViewDisplay& display() const { return *console().kgetNetworkViewPanel()->KgetNetworkViewDisplay(); }

        /** The tile of the device, or null. */
        KNVDeviceGUIComponent* tileOf (juce::uint64 id) const
        {
            for (int i = 0; i < display().KgetNumChildren(); ++i)
                if (auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (display().KgetChild (i)))
                    if (auto* device = tile->KgetPhysicalDevice(); device != nullptr && device->KgetDeviceID() == id)
                        return tile;
            return nullptr;
        }

        /** The name the tile's name bar shows: that of its model, the discovered device. */
        juce::String nameOnTile (juce::uint64 id) const
        {
            auto* tile = tileOf (id);
            auto* device = tile != nullptr ? tile->KgetPhysicalDevice() : nullptr;
            return device != nullptr ? device->KgetName() : juce::String();
        }

        /** The unit as a failure message names it: model, name and address. */
        juce::String describe (const LiveUnit& unit) const
        {
            for (const auto& text : textUnits)
                if (text->KgetIdentity().mac == liveMACText (unit.id))
                    return text->KdescribeUnit();
            for (size_t i = 0; i < binaryUnits.size() && i < std::size (kBinaryUnits); ++i)
                if (kBinaryUnits[i].id == unit.id)
                    return binaryUnits[i]->KdescribeUnit();
            return unit.model;
        }

        /** Each unit whose tile does not show its name (or, with online, the unit online),
            with what its tile shows. */
        juce::String unitsNotShown (bool online = false) const
        {
            juce::StringArray units;
            for (const auto& unit : everyUnit())
            {
                auto* tile = tileOf (unit.id);
                auto* device = tile != nullptr ? tile->KgetPhysicalDevice() : nullptr;
                if (device != nullptr && device->KgetName() == unit.name && (! online || device->KisDeviceOnline()))
                    continue;
                units.add (describe (unit) + " ("
                           + (device == nullptr ? juce::String ("no tile")
                                                : "its tile shows \"" + device->KgetName() + "\"" + (device->KisDeviceOnline() ? " online" : " offline"))
                           + ")");
            }
            return units.joinIntoString ("; ");
        }

        /** The error lines logged so far, but for the cache files a first start lacks. */
        juce::String loggedFailures() const
        {
            juce::StringArray lines;
            for (const auto& line : log.KgetMessages())
                if (! line.containsIgnoreCase ("cache"))
                    lines.add (line);
            return lines.joinIntoString ("\n");
        }

        /** What a text unit was asked, one line per request: its command word and target. */
        static juce::String requestsOf (const Text& unit)
        {
            juce::StringArray lines;
            for (const auto& request : unit.KgetRequests())
                lines.add (juce::String (request.substr (1, std::min<size_t> (60, request.size() - 1))).upToFirstOccurrenceOf ("\r", false, false)
                               .replaceCharacter ('\0', ' '));
            return lines.joinIntoString ("\n");
        }

        static std::vector<LiveUnit> everyUnit()
        {
            std::vector<LiveUnit> units (std::begin (kTextUnits), std::end (kTextUnits));
            units.insert (units.end(), std::begin (kBinaryUnits), std::end (kBinaryUnits));
            return units;
        }

        /** The units start beating and each one's tile is waited for: every tile must show the
            unit's name within the due time of its first heartbeat (the binary-protocol units
            answer the console's discovery broadcast at its start). */
        void seeEveryTile()
        {
            const auto firstBeat = juce::Time::getMillisecondCounterHiRes();
            for (auto& unit : textUnits)
                unit->KstartHeartBeats (kTextHeartBeatMs);

            std::map<juce::uint64, double> namedAt;
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] {
                for (const auto& unit : everyUnit())
                    if (namedAt.count (unit.id) == 0 && nameOnTile (unit.id) == unit.name)
                        namedAt[unit.id] = juce::Time::getMillisecondCounterHiRes();
                return namedAt.size() == everyUnit().size();
            }, kLiveWaitMs)) << "units whose tile did not show their name: " << unitsNotShown();
            for (const auto& unit : everyUnit())
            {
                SCOPED_TRACE (describe (unit));
                EXPECT_LT (namedAt[unit.id] - firstBeat, kTileDueMs);
                auto* tile = tileOf (unit.id);
                ASSERT_NE (nullptr, tile);
                EXPECT_TRUE (tile->isShowing());
            }
        }

        /** A point of the tile where the tile itself, not one of its buttons or marks, takes
            the click. */
        static juce::Point<int> bareSpotOf (juce::Component& tile)
        {
            for (int y = 4; y < tile.getHeight(); y += 6)
                for (int x = 4; x < tile.getWidth(); x += 6)
                    if (tile.getComponentAt (x, y) == &tile)
                        return { x, y };
            return tile.getLocalBounds().getCentre();
        }

        juce::String askedSoFar() const
        {
            juce::StringArray asked;
            for (const auto& request : answerer->KgetRequests())
                asked.add (request.title + ": " + request.message);
            return asked.joinIntoString ("\n");
        }

        /** Clicks the first tile and Ctrl-clicks every other, as a user selects them all. */
        void selectEveryTile()
        {
            bool first = true;
            for (const auto& unit : everyUnit())
            {
                auto* tile = tileOf (unit.id);
                ASSERT_NE (nullptr, tile);
                KTest::Kclick (*tile, bareSpotOf (*tile), first ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)
                                      : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
                first = false;
            }
            juce::Array<juce::uint64> selected;
            display().KgetSelectedDeviceIDs (selected);
            ASSERT_EQ ((int) everyUnit().size(), selected.size());
        }

        /** Selects every tile and clicks New Project, as a user makes a project of the site. */
        void makeProjectFromEveryTile()
        {
            ASSERT_NO_FATAL_FAILURE (selectEveryTile());
            auto& newProject = console().kgetNetworkViewPanel()->KgetNewProjectButton();
            ASSERT_TRUE (newProject.isEnabled());
            KTest::Kclick (newProject, newProject.getLocalBounds().getCentre());
            ASSERT_NE (nullptr, console().kgetProject());
            EXPECT_EQ (KQoConsole::kViewProject, console().kgetViewMode());
        }

        /** The project's devices by the name they were given. */
        std::map<juce::String, KBaseDevice*> projectDevices() const
        {
            std::map<juce::String, KBaseDevice*> devices;
            auto* project = console().kgetProject();
            for (int i = 0; project != nullptr && i < project->KgetNumChildren(); ++i)
                if (auto* device = dynamic_cast<KBaseDevice*> (project->KgetChild (i)))
                    if (auto* named = dynamic_cast<KNamedComponent*> (device))
                        devices[named->KgetName()] = device;
            return devices;
        }

        KProjectEditorPanel& projectPanel() const { return *console().kgetProjectEditorPanel(); }

        static bool loadDialogShown() { return KConsoleGoOnlineDialog::KgetInstance()->isShowing(); }

        /** Load Design up to the load: the mode button asks to save the new project first,
            then the load dialog opens (its snapshot taken under the name); its Ok loads the
            units. */
        void startLoad (const juce::String& dialogSnapshot)
        {
            const auto saved = log.KgetAppData().KgetHome().getChildFile ("Live Site.pjxml");
            answerer->KaddAnswer (0);                           // save the new changes
            answerer->KaddAnswer (0, saved.getFullPathName());  // as this file
            ASSERT_NO_FATAL_FAILURE (KWorkspaceTest::KclickModeButton (projectPanel()));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return loadDialogShown(); }, kLiveWaitMs)) << askedSoFar();
            EXPECT_TRUE (saved.existsAsFile());
            KTest::KwriteSnapshot (*KConsoleGoOnlineDialog::KgetInstance(), dialogSnapshot);
            auto& ok = KConsoleGoOnlineDialog::KgetInstance()->KgetOkButton();
            KTest::Kclick (ok, ok.getLocalBounds().getCentre());
        }

        /** Load Design: the load, then the panel watches the units until every one is online. */
        void loadDesign (const juce::String& dialogSnapshot)
        {
            ASSERT_NO_FATAL_FAILURE (startLoad (dialogSnapshot));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return projectPanel().KgetOnlineSwitch().KisOnlineReady(); }, kLiveWaitMs))
                << "units not online: " << unitsNotShown (true) << "\n" << askedSoFar() << "\nasked of " << textUnits[0]->KdescribeUnit()
                << ":\n" << requestsOf (*textUnits[0]) << "\n" << loggedFailures();
            EXPECT_TRUE (projectPanel().KisOnline());
        }

        /** Go Back to Design Mode, the run-time values discarded. */
        void backToDesign()
        {
            answerer->KaddAnswer (1);
            ASSERT_NO_FATAL_FAILURE (KWorkspaceTest::KclickModeButton (projectPanel()));
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! projectPanel().KisOnline(); }, kLiveWaitMs))
                << "the project did not go back to design mode; units not online: " << unitsNotShown (true);
            EXPECT_FALSE (projectPanel().KgetProjectTitleBar()->KisOnline());
        }

        /** Opens what the device holds with a double-click on it in the project. */
        KEditorPanel* openPanelOf (KBaseDevice& device, juce::Rectangle<int> bounds = { 0, 0, 1300, 850 })
        {
            return KWorkspaceTest::KopenDevicePanel (projectPanel(), device, bounds);
        }

        /** The console started beside the units, a project made of every tile, and a control
            processor placed from the palette with its pages opened as the user opens them:
            the processor, its page panel and the editor of its first page are kept. */
        void startWithControllerPages()
        {
            ASSERT_TRUE (unitsRunning());
            startConsole();
            window->setSize (1600, 1000);
            seeEveryTile();
            ASSERT_NO_FATAL_FAILURE (makeProjectFromEveryTile());

            controller = placeFromPalette (kControlProcessorModel, { 520, 320 });
            ASSERT_NE (nullptr, controller) << "the palette's control processor is placed in the project";
            pagePanel = dynamic_cast<KMultiPageEditorPanel*> (openPanelOf (*controller, { 650, 0, 440, 850 }));
            ASSERT_NE (nullptr, pagePanel) << "a double-click opens the control processor's pages";
            pageEditor = dynamic_cast<KControlPanelEditor*> (pagePanel->KgetEditor());
            ASSERT_NE (nullptr, pageEditor);
        }

        /** Drags the model's leaf from the palette onto the project at the point (the
            project editor's coordinates); the device placed, or null. */
        KBaseDevice* placeFromPalette (int model, juce::Point<int> at)
        {
            auto* leaf = KTest::KfindPaletteLeaf (KTest::KgetPaletteTree().getRootItem(), [model] (const KDragAndDropData& data)
                                                  { return KTest::KgetDraggedDefinitionID (data) == model; });
            if (leaf == nullptr)
                return nullptr;
            return dynamic_cast<KBaseDevice*> (KTest::KdropPaletteLeaf (*window, *leaf, *projectPanel().KgetEditor(), at));
        }

        /** What startWithAPageControlBound made beside the control processor's page: the fader
            of a module panel of the first text unit's processor, its parameter's target, and the
            page control that a Ctrl-drag of the fader bound to the same parameter. */
        struct BoundPageControl
        {
            KGUIControlDialComponent* fader = nullptr;
            KControlBaseComponent* bound = nullptr;
            juce::String target;
        };

        /** The console started beside the units and a project made from every tile; in
            design, a control processor placed from the palette gives the project its control
            page, opened beside the first processor's schematic; a module panel's fader,
            Ctrl-dragged onto the page, puts there a control of the same parameter. */
        void startWithAPageControlBound (BoundPageControl& made)
        {
            // The control processor's first page, beside the processor's schematic.
            ASSERT_NO_FATAL_FAILURE (startWithControllerPages());
            auto& page = *pageEditor->KgetBoundContainer();

            auto* schematicPanel = openPanelOf (*projectDevices().at ("Stage Rack"));
            ASSERT_NE (nullptr, schematicPanel);
            ASSERT_NE (nullptr, KWorkspaceTest::KschematicIn (*schematicPanel));
            auto* fader = KWorkspaceTest::KopenModuleFader (*schematicPanel, *KWorkspaceTest::KschematicIn (*schematicPanel));
            ASSERT_NE (nullptr, fader) << "a module panel with a fader";
            auto* control = fader->KgetControl();
            const auto target = dynamic_cast<KDSPKelvanParameterID*> (control->KgetFirstDSPParameterID())->KgetTargetPath();
            schematicPanel->KsetPanelBounds (0, 0, 640, 850);
            auto* modulePanel = fader->findParentComponentOfClass<KControlPanel>();
            ASSERT_NE (nullptr, modulePanel);
            modulePanel->KsetPanelBounds (10, 40, 620, 300);

            // Design: the fader, taken by its value with Ctrl held, dropped onto the page.
            auto* grip = fader->KgetValueLabel();
            ASSERT_NE (nullptr, grip);
            const int before = page.KgetNumChildren();
            ASSERT_NO_FATAL_FAILURE (KWorkspaceTest::KctrlDragOntoPage (*window, *fader, *grip, grip->getLocalBounds().getCentre(),
                                                                        *pageEditor, { 60, 60 }));
            ASSERT_EQ (before + 1, page.KgetNumChildren()) << "the page takes the dropped control";
            auto* bound = dynamic_cast<KControlBaseComponent*> (page.KgetChild (before));
            ASSERT_NE (nullptr, bound);
            auto* boundID = dynamic_cast<KDSPKelvanParameterID*> (bound->KgetFirstDSPParameterID());
            ASSERT_NE (nullptr, boundID);
            EXPECT_EQ (target, boundID->KgetTargetPath());
            EXPECT_EQ (control->KgetFirstDSPParameterID()->KgetDevicePermID(), boundID->KgetDevicePermID());
            KTest::KwriteSnapshot (*window, "live-page-bound");
            made = { fader, bound, target };
        }

        /** Whether the unit holds a subscription of the target, after the console's requests
            so far reached it. */
        static bool subscribedOn (const Text& unit, const juce::String& target)
        {
            const auto subscribed = unit.KgetSubscriptions();
            return std::find (subscribed.begin(), subscribed.end(), target.toStdString()) != subscribed.end();
        }

        /** Closes the panel with its title bar's close button, as the user does. */
        static void closeWithTitleButton (KBaseTitleBarPanel& panel)
        {
            auto* close = panel.KgetTitleBar() != nullptr ? panel.KgetTitleBar()->KgetButton (KTitleBar::kCloseButton) : nullptr;
            ASSERT_NE (nullptr, close);
            ASSERT_TRUE (close->isShowing());
            KTest::Kclick (*close, close->getLocalBounds().getCentre());
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([&panel] { return ! panel.isShowing(); }));
        }

        /** How many times the unit was asked to set the target (to any value). */
        static int setsOf (const Text& unit, const juce::String& target)
        {
            int sets = 0;
            for (const auto& request : unit.KgetRequests())
                if (Text::KcommandWordOf (request) == "Set" && request.find (" " + target.toStdString() + ":") != std::string::npos)
                    ++sets;
            return sets;
        }

        /** Whether the unit was asked to set the target (to any value). */
        static bool wasSet (const Text& unit, const juce::String& target) { return setsOf (unit, target) > 0; }

        // The control processor of startWithControllerPages, its page panel and first page.
        KBaseDevice* controller = nullptr;
        KMultiPageEditorPanel* pagePanel = nullptr;
        KControlPanelEditor* pageEditor = nullptr;

        KTest::KLogCapture log { K_LOG_ERROR };
        // The console's broadcasts reach every simulated unit, as on a network.
        KTest::KServiceTestNetwork network { KTest::kLoopbackBroadcastAddress };
        std::vector<std::unique_ptr<Text>> textUnits;
        std::vector<std::unique_ptr<Binary>> binaryUnits;
    };
}

TEST_F (LiveSide, FromTheTilesToAProjectLoadedOnlineControlledAndBackInDesign)
{
    ASSERT_TRUE (unitsRunning());
    startConsole();
    window->setSize (1600, 1000);
    ASSERT_EQ (KQoConsole::kViewNetwork, console().kgetViewMode());

    // Every unit's tile, with its name.
    seeEveryTile();
    KTest::KwriteSnapshot (*window, "live-network-view-tiles");

    // New Project from every tile: the project holds a device for each unit it can stand for,
    // named and mapped as the unit, and the user is told which were left out.
    ASSERT_NO_FATAL_FAILURE (makeProjectFromEveryTile());

    const auto devices = projectDevices();
    juce::StringArray leftOut;
    for (const auto& unit : everyUnit())
    {
        SCOPED_TRACE (unit.name);
        const auto placed = devices.find (unit.name);
        if (placed == devices.end())
        {
            leftOut.add (juce::String ("    ") + unit.name + " (" + unit.model + ")");
            continue;
        }
        EXPECT_EQ (unit.id, placed->second->KgetMappedDeviceID());
    }
    // The project's devices stand for the first family's units; a T4 is not one of its
    // processors here, and the second family's units have no project device of that family.
    EXPECT_EQ (juce::StringArray ({ "    Lobby T4 (T4)", "    Foyer Calvoria (CALVORIA-0202)", "    Foyer Touch (CALPANEL-TOUCH7)" }),
               leftOut);
    ASSERT_EQ (1u, answerer->KgetRequests().size());
    EXPECT_EQ ("These selected devices were left out of the new project: the project has no device of their family and model "
               "to stand for them.\n\n" + leftOut.joinIntoString ("\n") + "\n",
               answerer->KgetRequests()[0].message);
    KTest::KwriteSnapshot (*window, "live-new-project");

    // Load Design, saving the new project first.
    ASSERT_NO_FATAL_FAILURE (loadDesign ("live-load-dialog"));

    // The processor's design reached its unit.
    auto& processorUnit = *textUnits[0];
    const auto requests = processorUnit.KgetRequests();
    EXPECT_TRUE (std::any_of (requests.begin(), requests.end(), [] (const std::string& r) {
        return Text::KcommandWordOf (r) == "Upload" && r.find ("/Dev/Netlist") != std::string::npos;
    })) << "the processor's netlist was uploaded";
    KTest::KwriteSnapshot (*window, "live-online");

    // Online, a fader of one of the processor's module panels, dragged with the mouse,
    // reaches the unit as a parameter write.
    auto* processor = devices.at ("Stage Rack");
    auto* schematicPanel = openPanelOf (*processor);
    ASSERT_NE (nullptr, schematicPanel);
    auto* schematic = KWorkspaceTest::KschematicIn (*schematicPanel);
    ASSERT_NE (nullptr, schematic);
    auto* fader = KWorkspaceTest::KopenModuleFader (*schematicPanel, *schematic);
    ASSERT_NE (nullptr, fader) << "a module panel with a fader";
    auto* control = fader->KgetControl();
    const auto target = dynamic_cast<KDSPKelvanParameterID*> (control->KgetFirstDSPParameterID())->KgetTargetPath();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([control] { return control->KisEnabled(); }, kLiveWaitMs))
        << "the fader is live once the current value of " << processorUnit.KdescribeUnit() << " came: " << target;
    KTest::KwriteSnapshot (*window, "live-module-panel");

    const int before = control->KgetRawValue();
    const auto initial = processorUnit.KgetValue (target.toStdString());
    KWorkspaceTest::KdragFaderBy (*fader, 40);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return wasSet (processorUnit, target); }, kLiveWaitMs))
        << target << " moved from " << before << " to " << control->KgetRawValue() << ", not set on " << processorUnit.KdescribeUnit()
        << "; it was asked:\n" << requestsOf (processorUnit);

    ASSERT_NE (before, control->KgetRawValue());
    ASSERT_NE (initial, processorUnit.KgetValue (target.toStdString())) << "the unit holds the value written";

    // A value the unit reports shows on the panel: an indicator of the same module, which
    // the panel subscribed to on the unit, as the unit's own state changes.
    KGUIControlComponent* indicator = nullptr;
    juce::String indicatorTarget;
    const auto subscribed = processorUnit.KgetSubscriptions();
    auto& panelDisplay = *fader->getParentComponent();
    for (int c = 0; indicator == nullptr && c < panelDisplay.getNumChildComponents(); ++c)
        if (auto* view = dynamic_cast<KGUIControlComponent*> (panelDisplay.getChildComponent (c)))
            if (auto* id = dynamic_cast<KDSPKelvanParameterID*> (view->KgetControl()->KgetFirstDSPParameterID()))
                if (std::find (subscribed.begin(), subscribed.end(), id->KgetTargetPath().toStdString()) != subscribed.end())
                {
                    indicator = view;
                    indicatorTarget = id->KgetTargetPath();
                }
    ASSERT_NE (nullptr, indicator) << "a control of the module that the unit reports on its own";
    const auto shown = [indicator] { return indicator->KgetControl()->KgetRawValue(); };
    for (const char* state : { "1", "0" })
    {
        processorUnit.KchangeValue (indicatorTarget.toStdString(), state);
        EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return shown() == juce::String (state).getIntValue(); }, kLiveWaitMs))
            << indicatorTarget << " at " << state << " on " << processorUnit.KdescribeUnit() << " shows " << shown();
    }
    KTest::KwriteSnapshot (*window, "live-module-panel-moved");

    ASSERT_NO_FATAL_FAILURE (backToDesign());
}

// A control processor placed from the palette gives the project its control page; a module
// panel's fader, Ctrl-dragged onto the page in design, puts there a control of the same
// parameter. Online, that page control moved with the mouse sets the module's parameter on
// the unit, and the module panel shows the new value.
TEST_F (LiveSide, APageControlBoundByCtrlDragMovesTheModuleOnTheUnit)
{
    BoundPageControl made;
    ASSERT_NO_FATAL_FAILURE (startWithAPageControlBound (made));
    auto& processorUnit = *textUnits[0];
    auto* bound = made.bound;
    auto* control = made.fader->KgetControl();
    auto* grip = made.fader->KgetValueLabel();
    const auto& target = made.target;

    ASSERT_NO_FATAL_FAILURE (loadDesign ("live-page-load-dialog"));

    // Online: the page control, live once the unit's value came, moved with the mouse.
    KGUIControlDialComponent* pageFader = nullptr;
    for (auto* view : KWorkspaceTest::KcontrolViewsOf (*pageEditor))
        if (view->KgetControl() == bound)
            pageFader = dynamic_cast<KGUIControlDialComponent*> (view);
    ASSERT_NE (nullptr, pageFader);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([bound, control] { return bound->KisEnabled() && control->KisEnabled(); }, kLiveWaitMs))
        << "the page control and the module's fader are live once the current value of " << processorUnit.KdescribeUnit() << " came: " << target;
    const int pageBefore = bound->KgetRawValue();
    const auto initial = processorUnit.KgetValue (target.toStdString());
    const int setsBefore = setsOf (processorUnit, target);
    ASSERT_NE (nullptr, pageFader->KgetMainThumb());
    KWorkspaceTest::KdragFaderBy (*pageFader, 40);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return setsOf (processorUnit, target) > setsBefore; }, kLiveWaitMs))
        << target << " on the page moved from " << pageBefore << " to " << bound->KgetRawValue() << ", not set on "
        << processorUnit.KdescribeUnit() << "; it was asked:\n" << requestsOf (processorUnit);
    ASSERT_NE (pageBefore, bound->KgetRawValue());
    EXPECT_NE (initial, processorUnit.KgetValue (target.toStdString())) << "the unit holds the value written";

    // The module panel's fader shows what the page set.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return control->KgetRawValue() == bound->KgetRawValue(); }, kLiveWaitMs))
        << "the module panel shows " << control->KgetRawValue() << ", the page " << bound->KgetRawValue();
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return grip->getText() == pageFader->KgetValueLabel()->getText(); }, kLiveWaitMs))
        << "the module panel reads \"" << grip->getText() << "\", the page \"" << pageFader->KgetValueLabel()->getText() << "\"";
    KTest::KwriteSnapshot (*window, "live-page-moved");

    ASSERT_NO_FATAL_FAILURE (backToDesign());
}

// A load that does not reach online (the processor refuses the console's commands) leaves the
// project online, with the page control and the module panel's controls holding their DSP
// proxies. The console closed then deletes the proxies' manager before the project and its
// panels, as its shutdown goes: the controls, on the page, in the panels and in their undo
// stacks, let go of proxies that are gone without touching them (the sanitizers see a touch),
// and nothing makes a new manager.
TEST_F (LiveSide, TheConsoleClosedWhileALoadHasNotReachedOnlineLetsItsBoundControlsGo)
{
    BoundPageControl made;
    ASSERT_NO_FATAL_FAILURE (startWithAPageControlBound (made));

    textUnits[0]->KsetRefuseCommands (true);
    ASSERT_NO_FATAL_FAILURE (startLoad ("live-refused-load-dialog"));
    auto* fader = made.fader->KgetControl();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] {
        return projectPanel().KisOnline() && ! made.bound->KgetDSPProxies().isEmpty() && ! fader->KgetDSPProxies().isEmpty();
    }, kLiveWaitMs)) << "the page control and the module panel's fader hold their proxies online\n" << askedSoFar();
    EXPECT_FALSE (projectPanel().KgetOnlineSwitch().KisOnlineReady()) << "the processor that refuses commands is not loaded";
    KTest::KwriteSnapshot (*window, "live-refused-load");

    window.reset();
    EXPECT_EQ (nullptr, KDSPProxyManager::KfindInstance()) << "the shutdown deleted the manager, and no control made a new one";
}

// A control page of the project, shown online, asks the unit to tell it the values of its
// controls as they change there: a value the unit changes on its own shows on the page. A
// page closed, or the project back in design, asks for them no more; shown again, it does.
TEST_F (LiveSide, AShownPageFollowsTheUnitOnlineUntilClosedOrBackInDesign)
{
    // The control processor's first page, beside the processor's schematic.
    ASSERT_NO_FATAL_FAILURE (startWithControllerPages());
    auto& page = *pageEditor->KgetBoundContainer();
    const auto choosePage = [this] (int row)
    {
        auto& tree = pagePanel->KgetPageList().KgetTreeView();
        auto* item = tree.getRootItem()->getSubItem (row);
        ASSERT_NE (nullptr, item);
        KTest::Kclick (tree, item->getItemPosition (true).getCentre());
    };

    // A second page, added with the page list's button under the name it offers; then the
    // first page chosen again.
    auto& addPage = pagePanel->KgetPageList().KgetAddButton();
    KTest::Kclick (addPage, addPage.getLocalBounds().getCentre());
    auto* nameDialog = KAsyncUserInputDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([nameDialog] { return nameDialog->isShowing(); }));
    KTest::Kclick (nameDialog->KgetOkButton(), nameDialog->KgetOkButton().getLocalBounds().getCentre());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return pagePanel->KgetNumPages() == 2; }));
    ASSERT_NO_FATAL_FAILURE (choosePage (0));
    ASSERT_EQ (pageEditor, pagePanel->KgetEditor());

    // Design: a control of a parameter the unit reports on, taken from its module's panel with
    // Ctrl held and dropped onto the page; then the module's panel and the schematic closed,
    // so that the page alone shows the parameter.
    auto& processorUnit = *textUnits[0];
    auto* schematicPanel = openPanelOf (*projectDevices().at ("Stage Rack"));
    ASSERT_NE (nullptr, schematicPanel);
    auto* schematic = KWorkspaceTest::KschematicIn (*schematicPanel);
    ASSERT_NE (nullptr, schematic);
    auto* reported = KWorkspaceTest::KopenModuleControl (*schematicPanel, *schematic, [] (KGUIControlComponent& view)
    {
        // An indicator: the unit changes it on its own and reports it to those subscribed.
        return view.KgetControl()->KisSubscribable() && dynamic_cast<KGUIControlLedComponent*> (&view) != nullptr;
    });
    ASSERT_NE (nullptr, reported) << "a module panel with a control the unit reports on";
    schematicPanel->KsetPanelBounds (0, 0, 640, 850);
    auto* modulePanel = reported->findParentComponentOfClass<KControlPanel>();
    ASSERT_NE (nullptr, modulePanel);
    modulePanel->KsetPanelBounds (10, 40, 620, 300);
    const auto target = dynamic_cast<KDSPKelvanParameterID*> (reported->KgetControl()->KgetFirstDSPParameterID())->KgetTargetPath();

    const int before = page.KgetNumChildren();
    ASSERT_NO_FATAL_FAILURE (KWorkspaceTest::KctrlDragOntoPage (*window, *reported, *reported, bareSpotOf (*reported),
                                                                *pageEditor, { 60, 60 }));
    ASSERT_EQ (before + 1, page.KgetNumChildren()) << "the page takes the dropped control";
    auto* bound = dynamic_cast<KControlBaseComponent*> (page.KgetChild (before));
    ASSERT_NE (nullptr, bound);
    ASSERT_TRUE (bound->KisSubscribable());
    ASSERT_NO_FATAL_FAILURE (closeWithTitleButton (*modulePanel));
    ASSERT_NO_FATAL_FAILURE (closeWithTitleButton (*schematicPanel));

    ASSERT_NO_FATAL_FAILURE (loadDesign ("live-page-subscribed-load-dialog"));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([bound] { return bound->KisEnabled(); }, kLiveWaitMs))
        << "the page control is live once the unit's current value came: " << target;

    // Online and shown: the page subscribed, and what the unit changes shows on it.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return subscribedOn (processorUnit, target); }, kLiveWaitMs))
        << target << " is not subscribed on the unit\n" << requestsOf (processorUnit);
    const auto showsOnPage = [&] (int raw)
    {
        processorUnit.KchangeValue (target.toStdString(), juce::String (raw).toStdString());
        return KTest::KpumpMessagesUntil ([&] { return bound->KgetRawValue() == raw; }, kLiveWaitMs);
    };
    const int pushed = bound->KgetRawValue() == 0 ? 1 : 0;
    EXPECT_TRUE (showsOnPage (pushed)) << target << " pushed as " << pushed << ", the page shows " << bound->KgetRawValue();
    KTest::KwriteSnapshot (*window, "live-page-subscribed");

    // Closed, the page asks for nothing more; shown again, it subscribes again.
    ASSERT_NO_FATAL_FAILURE (closeWithTitleButton (*pagePanel));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! subscribedOn (processorUnit, target); }, kLiveWaitMs))
        << target << " is still subscribed with the page closed";
    ASSERT_EQ (pagePanel, openPanelOf (*controller, { 650, 0, 440, 850 })) << "the same panel shows again";
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return subscribedOn (processorUnit, target); }, kLiveWaitMs))
        << target << " is not subscribed again with the page shown";
    EXPECT_TRUE (showsOnPage (1 - pushed)) << target << " pushed as " << (1 - pushed) << ", the page shows " << bound->KgetRawValue();

    // Another page chosen in the page list takes the page's place, and its controls let go;
    // the page chosen again subscribes them again.
    ASSERT_NO_FATAL_FAILURE (choosePage (1));
    ASSERT_NE (pageEditor, pagePanel->KgetEditor());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! subscribedOn (processorUnit, target); }, kLiveWaitMs))
        << target << " is still subscribed with another page shown";
    ASSERT_NO_FATAL_FAILURE (choosePage (0));
    ASSERT_EQ (pageEditor, pagePanel->KgetEditor());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return subscribedOn (processorUnit, target); }, kLiveWaitMs))
        << target << " is not subscribed again with its page chosen";

    // Back in design, nothing stays subscribed.
    ASSERT_NO_FATAL_FAILURE (backToDesign());
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! subscribedOn (processorUnit, target); }, kLiveWaitMs))
        << target << " is still subscribed in design";
}

// The control processor placed from the palette stands for a unit of its model: its popup maps
// it to the control unit heard on the network and associates it with the project's processor
// of the first family, each from its own submenu under "Map Physical Device ...".
TEST_F (LiveSide, TheControlProcessorFromThePaletteIsMappedAndAssociatedFromItsPopup)
{
    const LiveUnit controlUnit { "PEMBRA_CONTROL", "Stage Controller", 0x001DC1000B03ull };
    Binary::Identity identity;
    for (int b = 0; b < 6; ++b)
        identity.mac[(size_t) b] = (juce::uint8) (controlUnit.id >> (40 - 8 * b));
    identity.model = controlUnit.model;
    identity.name = controlUnit.name;
    const auto& net = network.KgetContext().settings;
    binaryUnits.push_back (std::make_unique<Binary> (identity, Binary::Ports { net.binaryProtocolDeviceUDPPort, net.binaryProtocolCommandPort,
                                                                               net.binaryProtocolInfoPort, true }));
    ASSERT_TRUE (unitsRunning());
    startConsole();
    window->setSize (1600, 1000);
    seeEveryTile();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return nameOnTile (controlUnit.id) == controlUnit.name; }, kLiveWaitMs))
        << "the control unit's tile shows \"" << nameOnTile (controlUnit.id) << "\"";
    ASSERT_NO_FATAL_FAILURE (makeProjectFromEveryTile());
    auto* controller = placeFromPalette (kControlProcessorModel, { 520, 320 });
    ASSERT_NE (nullptr, controller);
    EXPECT_TRUE (controller->KhasConfigurationMap());
    auto* rack = dynamic_cast<KPembraDSPDevice*> (projectDevices().at ("Stage Rack"));
    ASSERT_NE (nullptr, rack);

    auto* view = KWorkspaceTest::KviewOf (*projectPanel().KgetEditor(), dynamic_cast<KBaseObject*> (controller));
    ASSERT_NE (nullptr, view);
    const auto text = [] (int row) { return KUtility::KgetLocalizedText (row); };
    const auto choose = [&] (const juce::StringArray& path)
    {
        ASSERT_TRUE (KTest::KopenMenuWith ([view] {
            KTest::Kclick (*view, { view->getWidth() / 2, view->getHeight() - 20 }, juce::ModifierKeys::rightButtonModifier);
        }));
        // A submenu opens of itself when the popup opens with its item under the pointer.
        for (int i = 0; i + 1 < path.size(); ++i)
            if (! KTest::KgetOpenMenuItemTexts().contains (path[i + 1]))
                ASSERT_TRUE (KTest::KchooseMenuItem (path[i])) << path[i] << ": " << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
        ASSERT_TRUE (KTest::KchooseMenuItem (path[path.size() - 1])) << KTest::KgetOpenMenuItemTexts().joinIntoString (" | ");
    };

    const auto unitEntry = juce::String (controlUnit.name) + " (" + controlUnit.model + ") <" + liveMACText (controlUnit.id) + ">";
    ASSERT_NO_FATAL_FAILURE (choose ({ text (246), text (827), unitEntry }));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return controller->KgetMappedDeviceID() == controlUnit.id && controller->KisMapped(); }));

    ASSERT_NO_FATAL_FAILURE (choose ({ text (246), text (828), "Stage Rack (" + rack->KgetModelName() + ")" }));
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return rack->KisControlledBy (controller); }));
    KTest::KwriteSnapshot (*window, "live-control-processor-mapped");
}
