/*
 * Checks what family and processor tiles do when their menu actions and panel buttons are used and
 * when their device changes. The tiles run against a KWorld, whose answer queue replaces the
 * dialogs and whose proxy records the remote commands. A test queues an answer, performs an action
 * and then reads the requests, the commands and the tile. Processor tests build their own device
 * on the world's proxy. There the order of declaration matters: world, device, tile, so that
 * destruction runs the other way round.
 */
#include "ui/devicetiles/tests/KTileTestWorld.h"

#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "ui/devicetiles/KDeviceSetupLauncher.h"
#include "ui/devicetiles/KNVCalvoriaDeviceGUIComponent.h"
#include "ui/devicetiles/KNVGallentaDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraControlDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraJovIODeviceGUIComponent.h"

// What the family tiles' actions do: login and logout, the commands they send, the questions
// they ask first, the panel buttons' access state and requests.
namespace
{
    // Notes only which kind of request arrived; joined with commas, an empty text means that the
    // view was asked for nothing.
    struct PanelRequests : KNVDeviceGUIComponentListener
    {
        void KnvDeviceRemoveRequestHandler (KNVDeviceGUIComponent*) override { calls.add ("remove"); }
        void KnvDeviceOpenPanelRequestHandler (KPhysicalDevice*, int, int) override { calls.add ("panel"); }
        void KnvDeviceIdentifyRequestHandler (KPhysicalDevice*) override { calls.add ("identify"); }
        void KnvDeviceOpenIOPanelRequestHandler (KPhysicalDevice*, int, int) override { calls.add ("io panel"); }
        juce::StringArray calls;
    };

    /** The world's device locked with a password, and a family tile on it. */
    struct LockFixture
    {
        LockFixture() : world (1, true)
        {
            // Only the device's password is set; the console's own one stays empty, so the tile
            // starts out locked.
            world.calvoriaRecord().KsetPassword ("OPEN SESAME");
            tile = world.makeTile (410001);
        }

        KNVCalvoriaDeviceGUIComponent& family() { return dynamic_cast<KNVCalvoriaDeviceGUIComponent&> (*tile); }

        // Declared before the tile and so destroyed after it, which keeps the device the tile
        // points to in place until the tile is gone.
        KTileTest::KWorld world;
        std::unique_ptr<KNVDeviceGUIComponent> tile;
    };

    const juce::String kLockedTip = "Device is Locked, please login to device before you can access it.";
    const juce::String kLoggedInTip = "Successfully login to device already";
}

struct LoginCase
{
    const char* name;
    int answer;        ///< 0 Ok, 1 Cancel
    const char* typed;
    bool warned;       ///< "Invalid Password. Please retry."
    const char* kept;  ///< the console's password afterwards
    juce::String tooltip;
};

class FamilyTileLoginTest : public testing::TestWithParam<LoginCase> {};

TEST_P (FamilyTileLoginTest, KeepsOnlyTheDevicesPasswordAndNeverLogsIt)
{
    const auto& c = GetParam();
    LockFixture fixture;
    // A marker text: a cancelled login leaves it in place, while a right or wrong password
    // replaces it with the access text.
    fixture.tile->setTooltip ("before");
    fixture.world.answers.KaddAnswer (c.answer, c.typed);
    fixture.tile->KperformPopupAction (KNVCalvoriaDeviceGUIComponent::kPopupLogin);

    const auto& requests = fixture.world.answers.KgetRequests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].kind, KDialogKind::textInput);
    EXPECT_EQ (requests[0].title, "Change Password");
    EXPECT_EQ (requests[0].message, "Please enter the device password.");
    EXPECT_TRUE (requests[0].password) << "the input is masked";
    // The warning would be the second request; the size is checked first, as a right password or a
    // cancel may leave only the input box.
    const bool warned = requests.size() > 1 && requests[1].message == "Invalid Password. Please retry.";
    EXPECT_EQ (warned, c.warned);

    EXPECT_EQ (fixture.world.calvoriaRecord().KgetLocalPassword(), c.kept);
    EXPECT_EQ (fixture.tile->getTooltip(), c.tooltip);
    const juce::String typed (c.typed);
    // Both spellings are searched for, because the password is kept in upper case: typed "open
    // sesame" is stored as "OPEN SESAME".
    EXPECT_FALSE (fixture.world.log.Kcontains (typed) || fixture.world.log.Kcontains (typed.toUpperCase()));
}

INSTANTIATE_TEST_SUITE_P (Answers, FamilyTileLoginTest, testing::Values (
    LoginCase { "right password in lower case", 0, "open sesame", false, "OPEN SESAME", kLoggedInTip },
    LoginCase { "wrong password", 0, "wrong", true, "", kLockedTip },
    LoginCase { "cancelled", 1, "open sesame", false, "", "before" }),
    [] (const testing::TestParamInfo<LoginCase>& info) { return "case" + std::to_string (info.index); });

TEST (FamilyTileRefusedLoginTest, AWrongPasswordKeepsTheEarlierLogin)
{
    LockFixture fixture;
    fixture.world.calvoriaRecord().KsetLocalPassword ("OPEN SESAME");
    // The console is logged in already; the refused guess must neither clear nor replace the
    // stored password, and the tooltip still has to report the login.
    fixture.world.answers.KaddAnswer (0, "guess");
    fixture.tile->KperformPopupAction (KNVCalvoriaDeviceGUIComponent::kPopupLogin);
    EXPECT_EQ (fixture.world.calvoriaRecord().KgetLocalPassword(), "OPEN SESAME");
    EXPECT_EQ (fixture.tile->getTooltip(), kLoggedInTip);
}

TEST (FamilyTileLogoutTest, LogoutForgetsThePasswordAndEitherAnswerRefreshesTheTooltip)
{
    LockFixture fixture;
    fixture.world.calvoriaRecord().KsetLocalPassword ("OPEN SESAME");

    fixture.tile->setTooltip ("before");
    // Answer 1 is Cancel: the password stays, yet the marker tooltip is replaced, unlike after a
    // cancelled login.
    fixture.world.answers.KaddAnswer (1);
    fixture.tile->KperformPopupAction (KNVCalvoriaDeviceGUIComponent::kPopupLogout);
    EXPECT_EQ (fixture.world.calvoriaRecord().KgetLocalPassword(), "OPEN SESAME");
    EXPECT_EQ (fixture.tile->getTooltip(), kLoggedInTip);

    fixture.world.answers.KaddAnswer (0);
    fixture.tile->KperformPopupAction (KNVCalvoriaDeviceGUIComponent::kPopupLogout);
    EXPECT_EQ (fixture.world.answers.KgetRequests().back().message, "Are you sure you want to logout from device?");
    EXPECT_TRUE (fixture.world.calvoriaRecord().KgetLocalPassword().isEmpty());
    EXPECT_EQ (fixture.tile->getTooltip(), kLockedTip);
    EXPECT_EQ (KTileTest::menuOf (*fixture.tile), "1 2- | 3 |");
}

// The question is matched by its start only, so a row may shorten it. An answer of -1 means that
// the action must act without asking.
struct CommandCase
{
    const char* name;
    int tileID;
    int action;
    int answer;                 ///< -1: no question expected
    const char* question;       ///< the start of the question asked
    std::vector<int> commands;
};

class FamilyTileCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P (FamilyTileCommandTest, AsksItsOwnQuestionThenSendsItsCommand)
{
    const auto& c = GetParam();
    // The same attributes are given for every row, so differences between rows come from the tile,
    // the action and the answer alone.
    KTileTest::KWorld world (2, true, "PRESET_FILE=\"TRUE\" MUTE=\"TRUE\" REMOTE_RST=\"TRUE\" CLEAR_DATA=\"TRUE\" FLASH=\"TRUE\"");
    auto tile = world.makeTile (c.tileID);
    if (c.answer >= 0)
        world.answers.KaddAnswer (c.answer);
    tile->KperformPopupAction (c.action);

    const auto& requests = world.answers.KgetRequests();
    if (c.answer < 0)
    {
        EXPECT_TRUE (requests.empty());
    }
    else
    {
        ASSERT_EQ (requests.size(), 1u);
        EXPECT_TRUE (requests[0].message.startsWith (c.question)) << requests[0].message;
    }
    // The list is compared whole: a cancelled question must leave it empty, and a confirmed one
    // must send its command once.
    EXPECT_EQ (world.proxy->remoteCommands, c.commands);
}

// For instance action 8 on tile 410002 asks, and on Ok sends command 3; the same action on 410001
// asks nothing and sends nothing. Actions 10 and 11 both send 2, without a question.
INSTANTIATE_TEST_SUITE_P (Actions, FamilyTileCommandTest, testing::Values (
    CommandCase { "sync preset files", 410009, 24, 0, "Are you sure to synchronize the local Preset to the remote Panel?", { 45 } },
    CommandCase { "clear preset files", 410009, 25, 0, "Are you sure you want to clear the preset files on the device?", { 46 } },
    CommandCase { "clear preset files cancelled", 410009, 25, 1, "Are you sure you want to clear", {} },
    CommandCase { "clear user data", 410009, 13, 0, "Will clear all user data for device: Stage Left\nDo you want to proceed?", { 16 } },
    CommandCase { "control reboot", 410009, 14, 0, "This will remotely reboot the device : Stage Left", { 0 } },
    CommandCase { "control flash", 410011, 10, -1, "", { 2 } },
    CommandCase { "family reboot", 410001, 14, 0, "This will remotely reboot the device : Stage Left\nIt will not affect", { 0 } },
    CommandCase { "family reboot cancelled", 410001, 14, 1, "This will remotely reboot", {} },
    CommandCase { "stop flashing", 410004, 11, -1, "", { 2 } },
    CommandCase { "processor mute", 410002, 8, 0, "Will mute device: Stage Left\nDo you want to proceed?", { 3 } },
    CommandCase { "processor unmute cancelled", 410002, 9, 1, "Will unmute device: ", {} },
    CommandCase { "Pembra processor mute", 410008, 8, 0, "Will mute device: ", { 3 } },
    CommandCase { "mute not run by a plain tile", 410001, 8, -1, "", {} }),
    [] (const testing::TestParamInfo<CommandCase>& info) { return "case" + std::to_string (info.index); });

TEST (FamilyTileResyncTest, ResynchronisingTakesTheProxyOffline)
{
    KTileTest::KWorld world;
    auto tile = world.makeTile (410001);
    tile->KperformPopupAction (KNVCalvoriaDeviceGUIComponent::kPopupResync);
    EXPECT_FALSE (world.proxy->KisOnline());
}

TEST (FamilyTileSetupTest, DeviceSetupAndDoubleClickReachTheSetupDialogs)
{
    KTileTest::KWorld world;
    std::vector<KPhysicalDevice*> opened;
    // The opener is shared by the tiles and holds a reference to the local vector, so it is
    // cleared below before the vector goes.
    KDeviceTiles::KsetDeviceSetupOpener ([&] (KPhysicalDevice* device) { opened.push_back (device); });

    // The control-device tiles open the plain setup themselves (FamilyTileWindowTest).
    for (int id : { 410001, 410002 })
    {
        auto tile = world.makeTile (id);
        tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupDeviceSetup);
    }
    // This device sits on the same proxy but is not the world's own, so a setup opened for it
    // would show up as a different pointer.
    KPembraDSPPhysicalDevice processor (world.proxy.get());
    KNVPembraDSPDeviceGUIComponent processorTile (&processor);
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                  &processorTile, &processorTile, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false);
    processorTile.mouseDoubleClick (click);
    KDeviceTiles::KsetDeviceSetupOpener ({});

    EXPECT_EQ (opened, std::vector<KPhysicalDevice*> (2, world.device.get())) << "the processor's double-click opens nothing";

    auto tile = world.makeTile (410001);
    // With the opener cleared, the action must end in a log line instead of a call to an empty
    // function.
    tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupDeviceSetup);
    EXPECT_TRUE (world.log.Kcontains ("KDeviceTiles->KopenDeviceSetup: No device setup dialog available."));
}

struct AccessCase
{
    const char* name;
    bool gallenta;
    bool online;
    int state;
    juce::uint32 flags;
    const char* localPassword; ///< the device's is "SECRET"; null: the device has none
    bool enabled;
    const char* text;
    const char* tooltip;
};

class ProcessorTileAccessTest : public testing::TestWithParam<AccessCase> {};

TEST_P (ProcessorTileAccessTest, PanelButtonFollowsEveryStatusChange)
{
    const auto& c = GetParam();
    KTileTest::KWorld world (4, c.online);
    // Null leaves the device without a password. An empty text gives it one that the console does
    // not know, which locks it; "SECRET" matches and unlocks it.
    if (c.localPassword != nullptr)
    {
        world.calvoriaRecord().KsetPassword ("SECRET");
        world.calvoriaRecord().KsetLocalPassword (c.localPassword);
    }
    world.record().KsetStatusFlags (c.flags, true);
    world.proxy->KsetProxyState (c.state);

    std::unique_ptr<KPhysicalDevice> device;
    std::unique_ptr<KNVDeviceGUIComponent> tile;
    juce::TextButton* button = nullptr;
    if (c.gallenta)
    {
        device = std::make_unique<KGallentaDSPPhysicalDevice> (world.proxy.get());
        auto gallenta = std::make_unique<KNVGallentaDSPDeviceGUIComponent> (device.get());
        button = &gallenta->KgetPanelButton();
        tile = std::move (gallenta);
    }
    else
    {
        device = std::make_unique<KPembraDSPPhysicalDevice> (world.proxy.get());
        auto pembra = std::make_unique<KNVPembraDSPDeviceGUIComponent> (device.get());
        button = &pembra->KgetPanelButton();
        tile = std::move (pembra);
    }
    tile->setSize (KTileTest::kTileWidth, KTileTest::kTileHeight);
    EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (40, 97, 126, 20));
    // Built directly and not by ID, the tile keeps its button disabled even where the proxy is
    // already in state 1. In ProcessorTileStateTest a tile made by ID follows the state at once.
    EXPECT_FALSE (button->isEnabled()) << "disabled until the first status change";

    tile->KdeviceStateChanged (device.get(), c.state);
    EXPECT_EQ (button->isEnabled(), c.enabled);
    EXPECT_EQ (button->getButtonText(), c.text);
    EXPECT_EQ (button->getTooltip(), c.tooltip);
    tile.reset();
}

// Being offline outranks a differing setting: with flag 0x80 on an offline device the tooltip is
// "Device not Online." and the button keeps its normal text. Online and logged in, the same flag
// leaves the button enabled but turns it into the reload offer.
INSTANTIATE_TEST_SUITE_P (States, ProcessorTileAccessTest, testing::Values (
    AccessCase { "ready", false, true, 1, 0, nullptr, true, "Open Device Panel", "Open device to control the DSP modules" },
    AccessCase { "offline", false, false, 1, 0, nullptr, false, "Open Device Panel", "Device not Online." },
    AccessCase { "no data", false, true, 3, 0, nullptr, false, "Open Device Panel", "Device not Ready." },
    AccessCase { "incompatible firmware", false, true, 1, 0x8, nullptr, false, "Open Device Panel", "Does not support this firmware version." },
    AccessCase { "locked", false, true, 1, 0, "", false, "Open Device Panel", "Device not login." },
    AccessCase { "logged in", false, true, 1, 0, "SECRET", true, "Open Device Panel", "Open device to control the DSP modules" },
    AccessCase { "setting differs", false, true, 1, 0x80, "SECRET", true, "upgrade software version",
                 "Detected that the device setting is different from this version of software, click to reload the latest setting to device." },
    AccessCase { "setting differs offline", false, false, 1, 0x80, nullptr, false, "Open Device Panel", "Device not Online." },
    AccessCase { "Gallenta ready", true, true, 1, 0, nullptr, true, "Open Device Panel", "Open device to control the DSP modules" },
    AccessCase { "Gallenta not ready", true, true, 2, 0, nullptr, false, "Open Device Panel", "Device not Ready." },
    AccessCase { "Gallenta offline", true, false, 1, 0, nullptr, false, "Open Device Panel", "Device not Online." }),
    [] (const testing::TestParamInfo<AccessCase>& info) { return "case" + std::to_string (info.index); });

// A processor tile's panel button stands between the status icons and the Identify button:
// where more icons show than the room at its left takes, it starts past them, so that no icon
// lies under it.
TEST (ProcessorTileLayoutTest, ThePanelButtonStandsBetweenTheIconsAndIdentify)
{
    KTileTest::KWorld world;
    KPembraDSPPhysicalDevice processor (world.proxy.get());
    KNVPembraDSPDeviceGUIComponent tile (&processor);
    tile.setSize (KTileTest::kTileWidth, KTileTest::kTileHeight);
    // Mute and failed upgrade still fit to the left of 40. A third icon pushes the button's start
    // to 8 plus the three icon widths and a gap of 4.
    const struct
    {
        juce::uint32 status;
        int left;
    } cases[] = { { 0, 40 },
                  { 0x4 | 0x2000, 40 },
                  { 0x4 | 0x2000 | 0x8000, 8 + gImageMuteIconWidth + 2 * gImageWarningIconWidth + 4 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        tile.KupdateStatusWord (c.status);
        const auto button = tile.KgetPanelButton().getBounds();
        EXPECT_EQ (c.left, button.getX());
        // Only the left edge gives way; the right edge stays 4 before Identify, so the third icon
        // makes the button narrower.
        EXPECT_EQ (tile.KgetIdentifyButton().getX() - 4, button.getRight());
        EXPECT_EQ (tile.KgetButtonRow().getY(), button.getY());
        for (auto* icon : { tile.KgetMuteImage(), tile.KgetUpgradeFailedImage(), tile.KgetAmpWarningImage() })
            EXPECT_FALSE (tile.KisShown (icon) && icon->getBounds().intersects (button)) << icon->getBounds().toString();
    }
}

// A unit's proxy starts reading the unit as soon as it is made, and the network view makes the
// unit's tile later: a tile made for a unit whose proxy already reached its state shows that
// state at once, and the processor tile's panel button follows it.
TEST (ProcessorTileStateTest, ATileMadeAfterItsUnitWasReadShowsTheStateReached)
{
    struct Case
    {
        juce::int32 state;
        const char* label; ///< the connection label's text; null: none shown
        bool panelButton;
    };
    const Case cases[] = { { 3, "No Data", false }, { 2, "TCP Error", false }, { 1, nullptr, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        KTileTest::KWorld world (4, true);
        // This address makes state 2 read "TCP Error"; without a local address in the device's
        // subnet it would be "IP Issue".
        KUtility::KgetSystemSettings().localIPAddresses = { "192.168.1.200" };
        // Set before the tile exists, and no state change is sent afterwards, so the tile has to
        // fetch the state while it is being made.
        world.proxy->KsetProxyState (c.state);
        KPembraDSPPhysicalDevice device (world.proxy.get());
        // This pointer owns the tile, and the typed one below only looks at it. It is declared
        // after the device and so destroyed before it.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (410008, nullptr, &device));
        auto* tile = dynamic_cast<KNVPembraDSPDeviceGUIComponent*> (made.get());
        ASSERT_NE (tile, nullptr);

        auto* label = tile->KgetConnectionLabel();
        EXPECT_EQ (juce::String (c.label != nullptr ? c.label : ""), tile->KisShown (label) ? label->getText() : juce::String());
        EXPECT_EQ (c.panelButton, tile->KgetPanelButton().isEnabled()) << tile->KgetPanelButton().getTooltip();
    }
}

// One row is a click on the panel button: a question, a command or a request to the view may
// follow, and the row says which.
struct PanelClickCase
{
    const char* name;
    int tileID;
    juce::uint32 flags;
    int answer;            ///< -1: no question expected
    const char* question;
    const char* firstButton;
    std::vector<int> commands;
    const char* request;   ///< what reaches the view; empty for nothing
};

class ProcessorTilePanelClickTest : public testing::TestWithParam<PanelClickCase> {};

TEST_P (ProcessorTilePanelClickTest, OpensThePanelOrOffersTheSettingsReload)
{
    const auto& c = GetParam();
    KTileTest::KWorld world (4, true);
    world.record().KsetStatusFlags (c.flags, true);
    world.proxy->KsetProxyState (1);
    std::unique_ptr<KPhysicalDevice> device;
    // The device type is chosen to suit the tile ID: 410012 is the I/O unit, 410013 the Gallenta
    // processor and 410008 the Pembra processor.
    if (c.tileID == 410012)
        device = std::make_unique<KPembraJovIOPhysicalDevice> (world.proxy.get());
    else if (c.tileID == 410013)
        device = std::make_unique<KGallentaDSPPhysicalDevice> (world.proxy.get());
    else
        device = std::make_unique<KPembraDSPPhysicalDevice> (world.proxy.get());
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.tileID, nullptr, device.get()));
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (made.get());
    ASSERT_NE (tile, nullptr);
    tile->setSize (KTileTest::kTileWidth, KTileTest::kTileHeight);
    // Lets the tile work out the button's state from the flags and proxy state set above before it
    // is clicked.
    tile->KdeviceStateChanged (device.get(), 1);
    PanelRequests view;
    tile->KaddNVListener (&view);

    juce::TextButton* button = nullptr;
    // The I/O tile derives from the Pembra processor tile, so this first cast finds the button of
    // both.
    if (auto* pembra = dynamic_cast<KNVPembraDSPDeviceGUIComponent*> (tile))
        button = &pembra->KgetPanelButton();
    else if (auto* gallenta = dynamic_cast<KNVGallentaDSPDeviceGUIComponent*> (tile))
        button = &gallenta->KgetPanelButton();
    ASSERT_NE (button, nullptr);
    if (c.answer >= 0)
        world.answers.KaddAnswer (c.answer);
    tile->buttonClicked (button);

    const auto& requests = world.answers.KgetRequests();
    ASSERT_EQ (requests.size(), c.answer >= 0 ? 1u : 0u);
    if (c.answer >= 0)
    {
        EXPECT_TRUE (requests[0].message.startsWith (c.question)) << requests[0].message;
        // The processor tile names its confirming button after what it does, where the I/O tile
        // keeps the plain "Ok".
        EXPECT_EQ (requests[0].buttons[0], c.firstButton);
    }
    EXPECT_EQ (world.proxy->remoteCommands, c.commands);
    EXPECT_EQ (view.calls.joinIntoString (","), c.request);
    // The view was declared after the tile and would be destroyed before it, so the tile is
    // destroyed here while its listener still exists.
    made.reset();
}

// With flag 0x80 a Pembra tile offers the reload instead of the panel: Ok sends command 16, Cancel
// nothing, and the view hears of neither. The Gallenta tile opens its panel despite the flag.
INSTANTIATE_TEST_SUITE_P (Clicks, ProcessorTilePanelClickTest, testing::Values (
    PanelClickCase { "processor panel", 410008, 0, -1, "", "", {}, "panel" },
    PanelClickCase { "processor reload", 410008, 0x80, 0, "this software version is not compatible", "upgrade & erase user data", { 16 }, "" },
    PanelClickCase { "processor reload cancelled", 410008, 0x80, 1, "this software version", "upgrade & erase user data", {}, "" },
    PanelClickCase { "I/O panel", 410012, 0, -1, "", "", {}, "io panel" },
    PanelClickCase { "I/O reload", 410012, 0x80, 0, "Are you sure you want to reload setting to device?", "Ok", { 16 }, "" },
    PanelClickCase { "Gallenta panel", 410013, 0x80, -1, "", "", {}, "panel" }),
    [] (const testing::TestParamInfo<PanelClickCase>& info) { return "case" + std::to_string (info.index); });

TEST (FamilyTileOverlayTest, FirmwareUpdateFlagIsReadOnRefreshAndOnRepaint)
{
    // Tile 410009 is the exception: its device is upgrading like the others, but the tile shows no
    // overlay.
    const struct { int tileID; bool overlay; } cases[] = { { 410001, true }, { 410002, true }, { 410011, true }, { 410009, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tileID);
        KTileTest::KWorld world;
        auto tile = world.makeTile (c.tileID);
        world.calvoriaRecord().KsetUpgrading (true);
        tile->KobtainDataFromModel();
        EXPECT_EQ (tile->KisFirmwareUpdateShown(), c.overlay);

        // Turned against what was just shown: the three tiles with an overlay must drop it on
        // repaint, and 410009 must stay without one while its device is still upgrading.
        world.calvoriaRecord().KsetUpgrading (! c.overlay);
        // Taking a snapshot paints the tile, which is what makes it read the flag again; no
        // refresh is called.
        tile->createComponentSnapshot (tile->getLocalBounds());
        EXPECT_FALSE (tile->KisFirmwareUpdateShown()) << "a repaint reads the flag afresh";
    }
}

TEST (ProcessorTileFlagWordTest, OnlyTheIOUnitsButtonFollowsTheFlagWordAlone)
{
    KTileTest::KWorld world (4, true);
    world.proxy->KsetProxyState (1);
    // Both devices stand on one proxy and so share its record: the flag set below is there for the
    // two tiles alike.
    KPembraJovIOPhysicalDevice unit (world.proxy.get());
    KPembraDSPPhysicalDevice processor (world.proxy.get());
    KNVPembraJovIODeviceGUIComponent unitTile (&unit);
    KNVPembraDSPDeviceGUIComponent processorTile (&processor);
    unitTile.KdeviceStateChanged (&unit, 1);
    processorTile.KdeviceStateChanged (&processor, 1);

    world.record().KsetStatusFlags (0x80, true);
    // The I/O tile's flag update ends by refreshing the access state, which the processor tile's
    // does not do.
    unitTile.KdeviceFlagsChanged (&unit);
    processorTile.KdeviceFlagsChanged (&processor);
    EXPECT_EQ (unitTile.KgetPanelButton().getButtonText(), "upgrade software version");
    EXPECT_EQ (processorTile.KgetPanelButton().getButtonText(), "Open Device Panel") << "refreshed on its next status change";

    // An online notice also refreshes the access state, so the processor tile catches up with the
    // flag here.
    processorTile.KdeviceOnlineStatusChanged (&processor, true);
    EXPECT_EQ (processorTile.KgetPanelButton().getButtonText(), "upgrade software version");
}

struct FlagImageCase
{
    const char* attributes;
    juce::uint32 flags;
    bool clockOk, clockWarning, outdated, incompatible;
};

class FamilyTileFlagImageTest : public testing::TestWithParam<FlagImageCase> {};

TEST_P (FamilyTileFlagImageTest, FlagWordShowsClockAndFirmwareIcons)
{
    const auto& c = GetParam();
    KTileTest::KWorld world (1, true, c.attributes);
    auto tile = world.makeTile (410001);
    auto& family = dynamic_cast<KNVCalvoriaDeviceGUIComponent&> (*tile);
    // The first word sets all three bits, so that the case's word arrives as a change and has
    // icons to remove, not only to add.
    family.KupdateFlagWord (0x8 | 0x4 | 0x2);
    family.KupdateFlagWord (c.flags);
    EXPECT_EQ (family.KisShown (family.KgetClockOkImage()), c.clockOk);
    EXPECT_EQ (family.KisShown (family.KgetClockWarningImage()), c.clockWarning);
    EXPECT_EQ (family.KisShown (family.KgetOutdatedFirmwareImage()), c.outdated);
    EXPECT_EQ (family.KisShown (family.KgetIncompatibleFirmwareImage()), c.incompatible);
}

// Without CHECK_CLOCK neither clock icon shows, even with 0x2 set. With it, exactly one does: the
// warning for 0x2, otherwise the ok icon, which 0x4 and 0x8 do not affect.
INSTANTIATE_TEST_SUITE_P (Words, FamilyTileFlagImageTest, testing::Values (
    FlagImageCase { "CHECK_CLOCK=\"TRUE\"", 0, true, false, false, false },
    FlagImageCase { "CHECK_CLOCK=\"TRUE\"", 0x2, false, true, false, false },
    FlagImageCase { "CHECK_CLOCK=\"TRUE\"", 0x4 | 0x8, true, false, true, true },
    FlagImageCase { "", 0x2 | 0x4, false, false, true, false }));

TEST (FamilyTileSetupTest, AGallentaDoubleClickDoesNothing)
{
    KTileTest::KWorld world;
    KGallentaDSPPhysicalDevice processor (world.proxy.get());
    KNVGallentaDSPDeviceGUIComponent tile (&processor);
    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tile, &tile,
                                  juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 2, false);
    tile.mouseDoubleClick (click);
    // The base tile logs an invalid setup action for a double-click, so the absence of that line
    // shows that this tile does not pass the click on.
    EXPECT_FALSE (world.log.Kcontains ("Invalid Popup menu action"));
}
