/*
 * Drives device tiles through their words, state changes, clicks and menus, and checks what they
 * show, say and send. A test usually builds a KWorld, which supplies the device, its proxy and
 * record, the queued dialog answers and the log, and then makes tiles from it by ID. Status and
 * flag words are either handed straight to the tile or written to the record for the tile to read.
 * The world is declared before its tiles, so that the tiles are destroyed first.
 */
#include "ui/devicetiles/tests/KTileTestWorld.h"
#include "ui/devicetiles/tests/KTileRowSight.h"

#include "app/KUserInterfaceStartUp.h"
#include "foundation/KLocalizedText.h"
#include "ui/devicetiles/KDeviceTileRows.h"
#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"
#include "model/KObjectFactory.h"

#include "tests/support/KInterfaceLanguage.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <functional>
#include <set>

namespace
{
    // Plays the part of a network view: every request is noted under the view's name, so two views
    // can be told apart. The tile and device pointers are only compared, not owned.
    struct RecordingView : KNVDeviceGUIComponentListener
    {
        explicit RecordingView (juce::String nameToUse) : name (std::move (nameToUse)) {}

        void KnvDeviceRemoveRequestHandler (KNVDeviceGUIComponent* tile) override { calls.add (name + " remove"); removed = tile; }
        void KnvDeviceOpenPanelRequestHandler (KPhysicalDevice*, int, int) override { calls.add (name + " panel"); }
        void KnvDeviceIdentifyRequestHandler (KPhysicalDevice* device) override { calls.add (name + " identify"); identified = device; }
        void KnvDeviceOpenIOPanelRequestHandler (KPhysicalDevice*, int, int) override { calls.add (name + " io panel"); }

        juce::String name;
        juce::StringArray calls;
        KNVDeviceGUIComponent* removed = nullptr;
        KPhysicalDevice* identified = nullptr;
    };

    // Turns each entry into its ID and text, such as "15 Remove Device From Zaroziri", and a
    // separator into "--". An empty menu gives an empty list.
    juce::StringArray menuItemsOf (KNVDeviceGUIComponent& tile)
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (tile.KfillPopupMenu (menu));
        juce::StringArray items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().isSeparator ? "--" : juce::String (it.getItem().itemID) + " " + it.getItem().text);
        return items;
    }

    /** The roles of the children the tile shows. */
    std::set<std::string> shownRoles (KNVDeviceGUIComponent& tile)
    {
        const std::pair<const char*, juce::Component*> roles[] = {
            { "busy", tile.KgetBusyImage() },          { "mute", tile.KgetMuteImage() },
            { "upgrade failed", tile.KgetUpgradeFailedImage() }, { "amp warning", tile.KgetAmpWarningImage() },
            { "amp shutdown", tile.KgetAmpShutdownImage() }, { "sampling rate", tile.KgetSamplingRateLabel() },
            { "loading", tile.KgetLoadingLabel() },    { "flashing", tile.KgetFlashingOverlay() },
            { "recovery", tile.KgetRecoveryOverlay() }, { "progress", tile.KgetProgressBar() },
            { "connection", tile.KgetConnectionLabel() },
        };
        // A set, so a case can name its children in any order, and a child too many fails as
        // surely as one missing.
        std::set<std::string> shown;
        for (const auto& [role, child] : roles)
            if (tile.KisShown (child))
                shown.insert (role);
        return shown;
    }
}

TEST (DeviceTileFactoryTest, EveryTileIDMakesATileThatWatchesItsDevice)
{
    KTileTest::KWorld world;
    EXPECT_EQ (world.device->KgetViewObjectID(), 410001);
    for (int id = 410000; id <= 410013; ++id)
    {
        SCOPED_TRACE (id);
        auto tile = world.makeTile (id);
        ASSERT_NE (tile, nullptr);
        EXPECT_EQ (tile->KgetPhysicalDevice(), world.device.get());
        EXPECT_TRUE (world.device->KgetStatusListeners().Kcontains (tile.get()));
        tile.reset();
        // The tile has to take itself off the device's list when destroyed; an entry left behind
        // would point to a dead tile.
        EXPECT_EQ (world.device->KgetStatusListeners().Ksize(), 0);
    }
}

TEST (DeviceTileFactoryTest, TheUserInterfaceEntryRegistersEveryTile)
{
    KTest::KScopedProcessStateReset stateReset;
    // Blanking the constructors first means that a filled one below can only come from
    // KstartUserInterface, not from an earlier registration.
    for (const auto* name : KDeviceTiles::kTileClassNames)
        KObjectFactory::KregisterConstructor (name, {});
    KConsoleStartUp::KstartUserInterface();
    // EXPECT lets the loop run to its end, so the interface is stopped again even after a failure.
    for (const auto* name : KDeviceTiles::kTileClassNames)
        EXPECT_TRUE (KObjectFactory::KgetConstructor (name) != nullptr) << name;
    KConsoleStartUp::KstopUserInterface();
}

// One row gives a status word, a flag word and the exact set of children they must show. A null
// loading text skips the label check.
struct WordCase
{
    juce::uint32 status;
    juce::uint32 flags;
    std::set<std::string> shown;
    const char* loadingText;
};

class DeviceTileWordTest : public testing::TestWithParam<WordCase> {};

TEST_P (DeviceTileWordTest, StatusAndFlagWordsShowTheirChildren)
{
    const auto& c = GetParam();
    KTileTest::KWorld world;
    world.record().KsetProgress ("Uploading", 0.25);
    auto tile = world.makeTile();
    // With flags 0x40 and then status 0x20 the label must still read "Config. Load Error", so a
    // load error outlasts the loading bit that arrives after it.
    tile->KupdateFlagWord (c.flags);
    tile->KupdateStatusWord (c.status);
    EXPECT_EQ (shownRoles (*tile), c.shown);
    if (c.loadingText != nullptr)
    {
        EXPECT_EQ (tile->KgetLoadingLabel()->getText(), c.loadingText);
    }
}

// Bits 0x4000 and 0x80000 share one warning icon, while 0x800 and 0x1000 show two separate
// children. Flag 0x40 changes only the text of the loading label here, as status 0x20 already
// shows it.
INSTANTIATE_TEST_SUITE_P (Words, DeviceTileWordTest, testing::Values (
    WordCase { 0, 0, {}, nullptr },
    WordCase { 0x1 | 0x4, 0, { "busy", "mute" }, nullptr },
    WordCase { 0x2, 0, { "flashing" }, nullptr },
    WordCase { 0x800 | 0x1000, 0, { "recovery", "sampling rate" }, nullptr },
    WordCase { 0x2000, 0, { "upgrade failed" }, nullptr },
    WordCase { 0x4000 | 0x80000, 0, { "amp warning" }, nullptr },
    WordCase { 0x40000, 0, { "amp shutdown" }, nullptr },
    WordCase { 0x20, 0, { "loading" }, "Loading ..." },
    WordCase { 0x20, 0x40, { "loading" }, "Config. Load Error" },
    WordCase { 0, 0x1, { "progress" }, nullptr }));

TEST (DeviceTileWordTooltipTest, AmplifierLinesFollowTheBitOrder)
{
    KTileTest::KWorld world;
    auto tile = world.makeTile();
    // The tooltip lists the lower bit first: 0x4000 gives the DC voltage line, then 0x80000 the
    // temperature warning.
    tile->KupdateStatusWord (0x80000 | 0x4000);
    EXPECT_EQ (tile->KgetAmpWarningImage()->getTooltip(), "Amp DC voltage fault\nAmp over temp warning\n");
    // This word lacks both warning bits, so the warning icon goes while the shutdown icon comes.
    tile->KupdateStatusWord (0x40000);
    EXPECT_FALSE (tile->KisShown (tile->KgetAmpWarningImage()));
    EXPECT_EQ (tile->KgetAmpShutdownImage()->getTooltip(), "Amp over temp fault. Shutdown!\n");
    // The function is static and needs no tile; 0x40000 comes before 0x100000 in its text.
    EXPECT_EQ (KNVDeviceGUIComponent::KgetAmplifierShutdownText (0x100000 | 0x40000),
               "Amp over temp fault. Shutdown!\nAmp fault shutdown\n");
}

// A status icon lets the mouse through to the tile, which takes the clicks; where the mouse
// rests on an icon the tile tells the icon's reason, elsewhere its own text (here a locked
// device's). A tile made after the words were set shows their icons at once, and an icon
// whose reason passed goes with its text.
TEST (DeviceTileIconTest, AShownIconTellsItsReasonUntilTheReasonPasses)
{
    using Family = KNVCalvoriaDeviceGUIComponent;
    // The icon is given as a function because each case makes its own tile, which does not exist
    // yet when the table is built.
    struct IconCase
    {
        const char* name;
        juce::uint32 status, flags;
        std::function<juce::ImageComponent* (Family&)> icon;
        juce::String reason;
    };
    const IconCase cases[] = {
        { "busy", 0x1, 0, [] (Family& t) { return t.KgetBusyImage(); }, KUtility::KgetLocalizedShortText (27) },
        { "muted", 0x4, 0, [] (Family& t) { return t.KgetMuteImage(); }, KUtility::KgetLocalizedShortText (28) },
        { "failed upgrade", 0x2000, 0, [] (Family& t) { return t.KgetUpgradeFailedImage(); }, KUtility::KgetLocalizedShortText (217) },
        { "amplifier warning", 0x4000, 0, [] (Family& t) { return t.KgetAmpWarningImage(); }, "Amp DC voltage fault\n" },
        { "amplifier shutdown", 0x100000, 0, [] (Family& t) { return t.KgetAmpShutdownImage(); }, "Amp fault shutdown\n" },
        { "outdated firmware", 0, 0x4, [] (Family& t) { return t.KgetOutdatedFirmwareImage(); },
          KUtility::KgetLocalizedShortText (KDeviceTileRows::kShortOutdatedFirmware) },
        { "incompatible firmware", 0, 0x8, [] (Family& t) { return t.KgetIncompatibleFirmwareImage(); },
          KUtility::KgetLocalizedShortText (KDeviceTileRows::kShortIncompatibleFirmware) },
    };
    const auto locked = KUtility::KgetLocalizedShortText (KDeviceTileRows::kShortLocked);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KTileTest::KWorld world;
        // With a device password and no local one the device counts as locked, which gives the
        // tile a text of its own that differs from the icon's reason.
        world.calvoriaRecord().KsetPassword ("SECRET");
        // The record is filled before the tile is made and no word is handed over later, so the
        // tile has to read both words itself.
        world.record().KsetStatus (c.status);
        world.record().KsetStatusFlags (c.flags, true);
        auto made = world.makeTile (410001);
        auto* tile = dynamic_cast<Family*> (made.get());
        ASSERT_NE (nullptr, tile);
        tile->KupdateAccessState();

        auto* icon = c.icon (*tile);
        ASSERT_TRUE (tile->KisShown (icon)) << "shown by the words as they stood when the tile was made";
        // Kept because the icon is hidden later, and the same spot is asked again then.
        const auto onIcon = icon->getBounds().getCentre();
        EXPECT_EQ (tile, tile->getComponentAt (onIcon)) << "the icon lets the mouse through to the tile";
        EXPECT_EQ (c.reason, tile->KgetTooltipAt (onIcon));
        // A point just below the top edge, at half the width, lies off the icon.
        EXPECT_EQ (locked, tile->KgetTooltipAt ({ tile->getWidth() / 2, 2 }));
        {
            // What the tooltip window asks of the tile with the mouse resting on the icon.
            KTest::KOnDesktop shown (*tile);
            juce::Desktop::setMousePosition (tile->localPointToGlobal (onIcon));
            // Moving the mouse takes effect only as messages run, so the test waits until the tile
            // reports the new position.
            EXPECT_TRUE (KTest::KpumpMessagesUntil ([&] { return tile->getMouseXYRelative() == onIcon; }));
            EXPECT_EQ (c.reason, tile->getTooltip());
        }

        world.record().KsetStatus (0);
        // With false the call clears the given bits, where true set them above; the tile learns of
        // it by reading the model in the next step.
        world.record().KsetStatusFlags (c.flags, false);
        tile->KobtainDataFromModel();
        EXPECT_FALSE (tile->KisShown (icon));
        EXPECT_EQ (locked, tile->KgetTooltipAt (onIcon)) << "no reason left where the icon was";
    }
}

TEST (DeviceTileWordRepeatTest, RepeatedWordChangesNothingAndAChildIsReused)
{
    KTileTest::KWorld world;
    auto tile = world.makeTile();
    tile->KupdateStatusWord (0x1);
    auto* busy = tile->KgetBusyImage();
    // Taking the icon out by hand works as a probe: had the second 0x1 been applied, the icon
    // would be back.
    tile->removeChildComponent (busy);
    tile->KupdateStatusWord (0x1);
    EXPECT_FALSE (tile->KisShown (busy)) << "the same word is not applied again";
    // Going through 0 makes the next 0x1 a change again. The pointer is the same as before, so the
    // icon was hidden and kept rather than made anew.
    tile->KupdateStatusWord (0);
    tile->KupdateStatusWord (0x1);
    EXPECT_EQ (tile->KgetBusyImage(), busy);
    EXPECT_TRUE (tile->KisShown (busy));
}

TEST (DeviceTileNotificationTest, StatusAndProgressArriveThroughTheMessageLoop)
{
    KTileTest::KWorld world;
    auto tile = world.makeTile();
    KTest::KOnDesktop shown (*tile);

    world.record().KsetStatus (0x1 | 0x4);
    // The message "e" makes the tile read its status and "f" its progress. Delivery is
    // asynchronous, hence the waits below.
    world.proxy->sendActionMessage ("e");
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return tile->KisShown (tile->KgetMuteImage()); }, 20000));
    EXPECT_TRUE (tile->KisShown (tile->KgetBusyImage()));
    // The busy icon shows too, yet mute stands at the row's first place, so busy takes no room in
    // that row.
    EXPECT_EQ (tile->KgetMuteImage()->getBounds().getX(), 8);

    world.record().KsetProgress ("Uploading 40%", 0.4);
    world.proxy->sendActionMessage ("f");
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return tile->KisShown (tile->KgetProgressBar()); }, 20000));
    EXPECT_EQ (tile->KgetProgressBar()->getBounds(), juce::Rectangle<int> (37, 2, 180, 15));

    world.record().KclearProgress();
    world.proxy->sendActionMessage ("f");
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! tile->KisShown (tile->KgetProgressBar()); }, 20000));
}

struct ConnectionCase
{
    juce::int32 state;
    const char* interfaces; ///< the local addresses joined by "|"
    const char* text; ///< null: no label shown
};

class DeviceTileConnectionTest : public testing::TestWithParam<ConnectionCase> {};

TEST_P (DeviceTileConnectionTest, ConnectionStateSetsTheLabel)
{
    const auto& c = GetParam();
    KTileTest::KWorld world;
    // For state 2 the label depends on these addresses: "TCP Error" when one of them is in the
    // device's subnet, "IP Issue" when none is.
    KUtility::KgetSystemSettings().localIPAddresses = juce::StringArray::fromTokens (c.interfaces, "|", {});
    auto tile = world.makeTile();
    // State 2 comes first so that a label is already up; states 0 and 1 then have to take it away
    // rather than merely not add one.
    tile->KdeviceStateChanged (world.device.get(), 2);
    tile->KdeviceStateChanged (world.device.get(), c.state);
    if (c.text == nullptr)
    {
        EXPECT_FALSE (tile->KisShown (tile->KgetConnectionLabel()));
        return;
    }
    ASSERT_TRUE (tile->KisShown (tile->KgetConnectionLabel()));
    EXPECT_EQ (tile->KgetConnectionLabel()->getText(), c.text);
    EXPECT_EQ (tile->KgetConnectionLabel()->getBounds(), juce::Rectangle<int> (6, 82, 61, 13));
}

INSTANTIATE_TEST_SUITE_P (States, DeviceTileConnectionTest, testing::Values (
    ConnectionCase { 2, "192.168.2.1", "IP Issue" },
    ConnectionCase { 2, "10.0.0.3|192.168.1.200", "TCP Error" },
    ConnectionCase { 3, "", "No Data" },
    ConnectionCase { 1, "192.168.1.200", nullptr },
    ConnectionCase { 0, "", nullptr }));

TEST (DeviceTileRequestTest, IdentifyAndRemoveReachTheViewsLastAddedFirst)
{
    // Offline, since removal is offered only then.
    KTileTest::KWorld world (1, false);
    auto tile = world.makeTile (410000); // the tile base's own menu, without a family's items
    RecordingView first ("first"), second ("second");
    tile->KaddNVListener (&first);
    tile->KaddNVListener (&second);
    // A listener added twice counts once; otherwise one click would reach it twice.
    tile->KaddNVListener (&first);
    EXPECT_EQ (tile->KgetNumNVListeners(), 2);

    KTest::KOnDesktop shown (*tile);
    KTest::Kclick (tile->KgetIdentifyButton(), tile->KgetIdentifyButton().getLocalBounds().getCentre());
    EXPECT_EQ (first.identified, world.device.get());
    EXPECT_EQ (second.calls, juce::StringArray ("second identify"));

    // The separator only shows below the items of a family tile: a menu drops a leading one.
    EXPECT_EQ (menuItemsOf (*tile), juce::StringArray ("15 Remove Device From Zaroziri"));
    // The tile only asks for its removal and still exists afterwards, so its menu can be read
    // again below.
    tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupRemoveDevice);
    EXPECT_EQ (first.removed, tile.get());
    EXPECT_EQ (second.calls, juce::StringArray ({ "second identify", "second remove" }));

    world.proxy->KsetOnlineFlag (true);
    EXPECT_TRUE (menuItemsOf (*tile).isEmpty()) << "an online device cannot be removed";
}

TEST (DeviceTileRequestTest, DoubleClickOnTheBaseTileLogsTheInvalidSetupAction)
{
    KTileTest::KWorld world;
    auto tile = world.makeTile (410000);
    KTest::KOnDesktop shown (*tile);
    const juce::Point<float> at (100.0f, 60.0f);
    // The base tile answers a double-click with setup action 3, which it has no handler for, so
    // the test looks for the log line.
    tile->mouseDoubleClick (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                              0.0f, tile.get(), tile.get(), juce::Time::getCurrentTime(), at,
                                              juce::Time::getCurrentTime(), 2, false));
    EXPECT_TRUE (world.log.Kcontains ("KGUIComponent->KperformPopupAction : Invalid Popup menu action ID=3"));
}

TEST (DeviceTileRequestTest, ATileOutlivingItsDeviceNoLongerReachesIt)
{
    KTileTest::KWorld world;
    auto tile = world.makeTile();
    // Destroying the device must clear the tile's pointer to it. The two calls at the end have no
    // expectation of their own: they pass by not touching the dead device.
    world.device.reset();
    EXPECT_EQ (tile->KgetPhysicalDevice(), nullptr);
    tile->KdeviceStatusValueChanged (nullptr);
    tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupRemoveDevice);
}

TEST (DeviceTileSnapshotTest, TilesInEveryConnectionState)
{
    KTileTest::KWorld world;
    juce::Component view;
    view.setSize (470, 250);
    // Declared after the view and the world, so the tiles are destroyed first, while the view and
    // the device they refer to still exist.
    std::vector<std::unique_ptr<KNVDeviceGUIComponent>> tiles;
    const juce::uint32 statuses[] = { 0x4 | 0x2000, 0x20, 0x1, 0x4000 | 0x40000 };
    for (int state = 0; state < 4; ++state)
    {
        tiles.push_back (world.makeTile());
        auto& tile = *tiles.back();
        // The four states fill a grid of two by two: state 3 gives column 1 and row 1, so its tile
        // lies at 240, 130.
        tile.setTopLeftPosition (10 + (state % 2) * 230, 10 + (state / 2) * 120);
        view.addAndMakeVisible (tile);
        tile.KupdateStatusWord (statuses[state]);
        tile.KdeviceStateChanged (world.device.get(), state);
    }
    const auto file = KTest::KwriteSnapshot (view, "network-view-tiles");
    EXPECT_TRUE (file.existsAsFile());
}

TEST (DeviceTileLayoutTest, OnlyShownIconsTakeAPlaceInTheRow)
{
    KTileTest::KWorld world;
    auto tile = world.makeTile();
    world.record().KsetStatus (0x4 | 0x2000 | 0x8000);
    tile->KobtainDataFromModel();
    const int rowY = tile->getHeight() - gImageMuteIconHeight - 7;
    EXPECT_EQ (tile->KgetMuteImage()->getPosition(), juce::Point<int> (8, rowY));
    EXPECT_EQ (tile->KgetUpgradeFailedImage()->getX(), 8 + gImageMuteIconWidth);
    // Each shown icon starts where the previous one ends, and the failed-upgrade icon is as wide
    // as a warning icon, hence the two widths added here.
    EXPECT_EQ (tile->KgetAmpWarningImage()->getX(), 8 + gImageMuteIconWidth + gImageWarningIconWidth);

    tile->KupdateStatusWord (0x8000);
    // With the other two icons gone the warning moves up to the first place, at 8.
    EXPECT_EQ (tile->KgetAmpWarningImage()->getX(), 8);
    EXPECT_EQ (tile->KgetIdentifyButton().getBounds(), juce::Rectangle<int> (170, 97, 40, 20));
}

// One row sets the device's attributes, link and flags, the answer to the question and the
// commands that must follow.
struct ClockCase
{
    const char* attributes;
    bool online;
    juce::uint32 flags;
    int answer;                 ///< button of the question, if one is asked
    bool asked;
    std::vector<int> commands;
};

class DeviceTileClockTest : public testing::TestWithParam<ClockCase> {};

TEST_P (DeviceTileClockTest, OutOfStepClockIsSetOnlyAfterTheUserAgrees)
{
    const auto& c = GetParam();
    KTileTest::KWorld world (1, c.online, c.attributes);
    auto tile = world.makeTile();
    world.record().KsetStatusFlags (c.flags, true);
    world.answers.KaddAnswer (c.answer);
    tile->KupdateDeviceClock();

    ASSERT_EQ (world.answers.KgetRequests().size(), c.asked ? 1u : 0u);
    if (c.asked)
    {
        const auto& message = world.answers.KgetRequests()[0].message;
        EXPECT_TRUE (message.contains ("Stage Left -> ")) << message;
        EXPECT_TRUE (message.endsWith ("Are you sure you want to proceed?")) << message;
    }
    // On Ok these are 25 and then 0, the command a remote reboot also sends; on Cancel the list is
    // empty.
    EXPECT_EQ (world.proxy->remoteCommands, c.commands);
    // Both in one run that keeps their order: a reset that overtook the clock set would
    // restart the device with its old clock.
    if (! c.commands.empty())
    {
        EXPECT_EQ (world.proxy->orderedRuns, std::vector<std::vector<int>> { c.commands });
    }
}

// Just the first row sends something. Each later row changes one condition: the answer, the flag
// 0x2, the link or the CHECK_CLOCK attribute.
INSTANTIATE_TEST_SUITE_P (Conditions, DeviceTileClockTest, testing::Values (
    ClockCase { "CHECK_CLOCK=\"TRUE\"", true, 0x2, 0, true, { 25, 0 } },
    ClockCase { "CHECK_CLOCK=\"TRUE\"", true, 0x2, 1, true, {} },
    ClockCase { "CHECK_CLOCK=\"TRUE\"", true, 0x10, 0, false, {} },
    ClockCase { "CHECK_CLOCK=\"TRUE\"", false, 0x2, 0, false, {} },
    ClockCase { "", true, 0x2, 0, false, {} }));

// A tile at the network view's size keeps its information rows whole in English and German:
// the captions, the addresses with how they were got and the models of a site's units are
// squeezed where they are long rather than cut, and no text runs past the tile's body.
TEST (DeviceTileRowsTest, TheInformationRowsAreWholeOnTheTileBody)
{
    struct Unit
    {
        const char* model;
        const char* address;
        bool dhcp;
    };
    const Unit units[] = {
        { "T4 processor, 16x16 with Dante", "127.104.45.2", false },
        { "Wall IO unit with Bluetooth", "192.168.100.200", false },
        { "Calvoria 2x2 processor", "10.0.0.1", true },
    };
    struct Language
    {
        int index;
        const char* name;
    };
    for (const auto& language : { Language { 0, "english" }, Language { 3, "german" } })
        for (const auto& unit : units)
        {
            SCOPED_TRACE (juce::String (language.name) + " " + unit.model);
            KTileTest::KWorld world;
            // The language is switched before the tile is made, so the tile's texts are built in
            // it.
            KTest::KScopedInterfaceLanguage shown (language.index);
            world.definition.KsetDescription (unit.model); // what the proxy names as its model
            KIPv4Bytes address {};
            ASSERT_TRUE (KUtility::KconvertIPTextToBytes (unit.address, address.data()));
            world.record().KsetIPAddress (address);
            world.record().KsetDHCP (unit.dhcp ? 1 : 0);
            auto tile = world.makeTile();
            ASSERT_NE (nullptr, tile);
            tile->setSize (220, 120); // as the network view makes it

            const auto top = tile->KgetPaintPosition();
            // The body starts at the paint position and is inset by 3 at each side and 2 at the
            // bottom: at a width of 220 it is 214 wide.
            const juce::Rectangle<int> body (3, top, tile->getWidth() - 6, tile->getHeight() - top - 2);
            const auto rows = tile->KgetInfoRows();
            ASSERT_EQ (4u, rows.size());
            EXPECT_EQ (juce::String (unit.address) + (unit.dhcp ? " (DHCP)" : " (FIXED IP)"), rows[1].value);
            EXPECT_EQ (juce::String (unit.model), rows[2].value);
            for (const auto& row : rows)
                EXPECT_TRUE (body.contains (row.captionArea) && body.contains (row.valueArea)) << row.caption;
            // An empty list means that no text was cut; comparing the lists prints the cut texts
            // on failure.
            EXPECT_EQ (juce::StringArray(), KTileTest::KfindCutRowTexts (*tile));
            if (&unit == &units[0])
                KTest::KwriteSnapshot (*tile, juce::String ("network-view-tile-rows-") + language.name);
        }
}

// The status labels keep their texts whole in English and German: squeezed where they are
// long, a smaller height where a translation is longer still, never cut.
TEST (DeviceTileRowsTest, TheStatusLabelsAreWholeInEnglishAndGerman)
{
    struct Shown
    {
        const char* what;
        std::function<void (KTileTest::KWorld&, KNVDeviceGUIComponent&)> show;
    };
    // Makes the step that puts a tile into a connection state. Both values are captured by copy,
    // because the step runs after this call has returned.
    const auto connection = [] (juce::int32 state, juce::StringArray interfaces)
    {
        return [state, interfaces] (KTileTest::KWorld& world, KNVDeviceGUIComponent& tile)
        {
            // Set before the state change, as the label text for state 2 is chosen from these
            // addresses.
            KUtility::KgetSystemSettings().localIPAddresses = interfaces;
            tile.KdeviceStateChanged (world.device.get(), state);
        };
    };
    const Shown states[] = {
        { "no data", connection (3, {}) },
        { "tcp error", connection (2, { "192.168.1.200" }) },
        { "ip issue", connection (2, {}) },
        { "sampling rate", [] (KTileTest::KWorld&, KNVDeviceGUIComponent& tile) { tile.KupdateStatusWord (0x1000); } },
        { "loading", [] (KTileTest::KWorld&, KNVDeviceGUIComponent& tile) { tile.KupdateStatusWord (0x20); } },
        { "load error", [] (KTileTest::KWorld&, KNVDeviceGUIComponent& tile) { tile.KupdateFlagWord (0x40); } },
    };
    for (const int language : { 0, 3 })
        for (const auto& state : states)
        {
            SCOPED_TRACE (juce::String (language) + " " + state.what);
            KTileTest::KWorld world;
            KTest::KScopedInterfaceLanguage shown (language);
            auto tile = world.makeTile();
            ASSERT_NE (nullptr, tile);
            tile->setSize (220, 120);
            state.show (world, *tile);
            EXPECT_EQ (juce::StringArray(), KTest::KfindClippedTexts (*tile));
            if (language != 0 && &state == &states[0])
                KTest::KwriteSnapshot (*tile, "network-view-tile-german-no-data");
        }
}
