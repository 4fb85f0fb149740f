/*
 * Builds device tiles by numeric ID on test devices and compares the popup menu each one offers,
 * written out as a string, with the expected text. A table row goes through a fixture that loads
 * its state into a shared world, picks the device to show and creates the tile through the object
 * factory. A second set of tests asks the tiles directly which action IDs they run, which explains
 * why the same state gives different menus on different tiles. The last test sets up its own proxy
 * and record, because its item depends on the recovery mode of the record and on a system setting.
 * In each test the proxy has to outlive the device, and the device has to outlive the tile.
 */
#include "ui/devicetiles/tests/KTileTestWorld.h"

#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "ui/devicetiles/KNVBrastelDeviceGUIComponent.h"
#include "ui/devicetiles/KNVCalvoriaDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVGallentaDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraControlDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraJovIODeviceGUIComponent.h"
#include "ui/devicetiles/KNVVarlinkDeviceGUIComponent.h"

// The menus of the family tiles, walked for the states their items depend on. A tile offers
// only what it runs, so items without an action never appear.
namespace
{
    // The two literals are joined into one attribute string, so the space at the end of the first
    // keeps FPFWUPGRADE and IOFWUPGRADE apart. Having every feature does not by itself produce
    // items: tile 410013 gets this string too, and its online menu is still empty because it runs
    // action 15 only.
    constexpr const char* kAllFeatures = "MUTE=\"TRUE\" FLASH=\"TRUE\" FWUPGRADE=\"TRUE\" FPFWUPGRADE=\"TRUE\" "
                                         "IOFWUPGRADE=\"TRUE\" CLEAR_DATA=\"TRUE\" REMOTE_RST=\"TRUE\" PRESET_FILE=\"TRUE\"";

    /** Which discovered device the tile is made for. */
    enum class Model { calvoria, calvoriaDSP, pembraDSP, jovIO, brastel, gallenta, varlink };

    // One row of the menu tables. The text fields are bare pointers that are not copied, so rows
    // are built from string literals, which live for the whole program.
    struct MenuCase
    {
        const char* name;
        int tileID;
        Model model;
        const char* attributes;
        int firmwareType;
        bool online;
        // Offline rows use 0 and online rows use 1, 2 or 3. With 2, tile 410001 gains item 21.
        int connectionState;
        // Bits that the rows set: 0x2 turns "10 11-" into "10- 11", 0x4 turns "8 9-" into "8- 9",
        // and 0x800 reduces the menu of 410008 and 410011 to item 18 alone.
        juce::uint32 status;
        const char* devicePassword; ///< non-empty: the device is locked
        const char* localPassword;  ///< what the console holds
        bool remote;
        // Item IDs in menu order, with bars between groups and a dash after an ID for the item's
        // other state. For a locked device, "1 2-" becomes "1- 2" once the local password matches,
        // and offline both carry the dash. Order and a closing bar count too, because the whole
        // string is compared.
        const char* menu;
    };

    /** A tile of the ID on a discovered device of the model, sharing the world's proxy. */
    struct MenuFixture
    {
        explicit MenuFixture (const MenuCase& c) : world (c.firmwareType, c.online, c.attributes)
        {
            // The state of the row is in place before the device and the tile are made, so
            // anything they read while being constructed already has the row's values.
            world.proxy->KsetProxyState (c.connectionState);
            world.proxy->remote = c.remote;
            world.record().KsetStatus (c.status);
            world.calvoriaRecord().KsetPassword (c.devicePassword);
            world.calvoriaRecord().KsetLocalPassword (c.localPassword);

            KPhysicalDevice* shown = world.device.get();
            auto* proxy = world.proxy.get();
            // The calvoria model keeps the device the world already owns and leaves `other` null.
            // The other models get a new device on the same proxy, so the state set above applies
            // to them as well. Gallenta and varlink share a device class here, and their rows
            // differ in the tile ID.
            switch (c.model)
            {
                case Model::calvoria: break;
                case Model::calvoriaDSP: other = std::make_unique<KCalvoriaDSPPhysicalDevice> (proxy); break;
                case Model::pembraDSP: other = std::make_unique<KPembraDSPPhysicalDevice> (proxy); break;
                case Model::jovIO: other = std::make_unique<KPembraJovIOPhysicalDevice> (proxy); break;
                case Model::brastel: other = std::make_unique<KBrastelPhysicalDevice> (proxy); break;
                case Model::gallenta: other = std::make_unique<KGallentaDSPPhysicalDevice> (proxy); break;
                case Model::varlink: other = std::make_unique<KGallentaDSPPhysicalDevice> (proxy); break;
            }
            if (other != nullptr)
                shown = other.get();

            // The factory returns the base type, so ownership moves to `tile` only after the cast
            // succeeds. If it fails, `made` still deletes the object and `tile` stays null, which
            // the menu test asserts on. Without the release, both pointers would delete the same
            // tile.
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.tileID, nullptr, shown));
            tile.reset (dynamic_cast<KNVDeviceGUIComponent*> (made.get()));
            if (tile != nullptr)
                made.release();
        }

        // The tile was built on a raw device pointer, so it goes before the device does.
        ~MenuFixture() { tile.reset(); }

        // Declared first and therefore destroyed last: `other` is built on the raw proxy pointer
        // that the world owns.
        KTileTest::KWorld world;
        std::unique_ptr<KPhysicalDevice> other;
        std::unique_ptr<KNVDeviceGUIComponent> tile;
    };

    // GoogleTest finds this through the namespace of the argument and prints the row's name when a
    // case fails. That matters because the generated test names are only "case" plus an index: the
    // row names contain spaces and commas, which test names may not. Inserting a row in the middle
    // of a table renumbers the ones after it.
    void PrintTo (const MenuCase& c, std::ostream* os) { *os << c.name; }

    class FamilyTileMenuTest : public testing::TestWithParam<MenuCase> {};

    // The menu depends on the state and on the tile's own actions together. For example, the
    // locked row on 410009 shows neither 1 nor 2, although locked Calvoria tiles do, because
    // 410009 does not run those actions. Outside recovery, the offline rows end in 15, an item no
    // online row has.
    TEST_P (FamilyTileMenuTest, OffersTheItemsOfItsStateAndNothingWithoutAnAction)
    {
        const auto& c = GetParam();
        MenuFixture fixture (c);
        ASSERT_NE (fixture.tile, nullptr);
        EXPECT_EQ (KTileTest::menuOf (*fixture.tile), c.menu);
    }

    // Calvoria family tiles (410001 and its variants, 410002 the processor).
    INSTANTIATE_TEST_SUITE_P (CalvoriaFamily, FamilyTileMenuTest, testing::Values (
        MenuCase { "online, ready", 410001, Model::calvoria, kAllFeatures, 1, true, 1, 0, "", "", false, "3 | 10 11- | 4 | 14 |" },
        MenuCase { "offline, image firmware", 410001, Model::calvoria, kAllFeatures, 1, false, 0, 0, "", "", false, "3 | 10- 11- | 4- 16 | 14- | 15" },
        MenuCase { "offline, package firmware", 410004, Model::calvoria, "FWUPGRADE=\"TRUE\"", 2, false, 0, 0, "", "", false, "3 | 4- | 15" },
        MenuCase { "locked, not logged in", 410006, Model::calvoria, "", 1, true, 1, 0, "SECRET", "", false, "1 2- | 3 |" },
        MenuCase { "locked, logged in", 410005, Model::calvoria, "", 1, true, 1, 0, "SECRET", "SECRET", false, "1- 2 | 3 |" },
        MenuCase { "locked, offline", 410003, Model::calvoria, "", 1, false, 0, 0, "SECRET", "", false, "1- 2- | 3 | 15" },
        MenuCase { "flashing, TCP error", 410001, Model::calvoria, "FLASH=\"TRUE\"", 1, true, 2, 0x2, "", "", false, "3 | 10- 11 | 21 |" },
        MenuCase { "no data", 410001, Model::calvoria, "", 1, true, 3, 0, "", "", false, "3 |" },
        MenuCase { "remote, online", 410001, Model::calvoria, "", 1, true, 1, 0, "", "", true, "3 | 22- |" },
        MenuCase { "processor online", 410002, Model::calvoriaDSP, kAllFeatures, 1, true, 1, 0, "", "", false, "12 | 3 | 8 9- | 10 11- | 4 | 14 |" },
        MenuCase { "processor muted, no data", 410002, Model::calvoriaDSP, "MUTE=\"TRUE\"", 1, true, 3, 0x4, "", "", false, "12- | 3 | 8- 9 |" },
        MenuCase { "processor tile on another device", 410002, Model::calvoria, "MUTE=\"TRUE\"", 1, true, 1, 0, "", "", false, "3 | 8 9- |" }),
        [] (const testing::TestParamInfo<MenuCase>& info) { return "case" + std::to_string (info.index); });

    // Processor tiles with a panel button (410008, 410012, 410013).
    INSTANTIATE_TEST_SUITE_P (ProcessorTiles, FamilyTileMenuTest, testing::Values (
        MenuCase { "Pembra processor online", 410008, Model::pembraDSP, kAllFeatures, 4, true, 1, 0, "", "", false, "3 | 8 9- | 10 11- | 4 7 5 6 | 14 |" },
        MenuCase { "Pembra processor in recovery", 410008, Model::pembraDSP, kAllFeatures, 4, true, 1, 0x800, "", "", false, "18" },
        MenuCase { "Pembra processor in recovery, offline", 410008, Model::pembraDSP, kAllFeatures, 4, false, 0, 0x800, "", "", false, "18-" },
        MenuCase { "I/O unit offline", 410012, Model::jovIO, "MUTE=\"TRUE\"", 4, false, 0, 0, "", "", false, "3 | 8- 9- | 15" },
        MenuCase { "Gallenta online", 410013, Model::gallenta, kAllFeatures, 1, true, 1, 0, "", "", false, "" },
        MenuCase { "Gallenta offline", 410013, Model::gallenta, kAllFeatures, 1, false, 0, 0, "", "", false, "15" }),
        [] (const testing::TestParamInfo<MenuCase>& info) { return "case" + std::to_string (info.index); });

    // Control devices, wall controllers and the adapter (410009, 410011, 410010).
    INSTANTIATE_TEST_SUITE_P (ControlTiles, FamilyTileMenuTest, testing::Values (
        MenuCase { "panel online, locked", 410009, Model::calvoria, kAllFeatures, 2, true, 1, 0, "SECRET", "", false, "3 | 10 11- | 13 4 | 14 | 24 25 |" },
        MenuCase { "panel offline", 410009, Model::calvoria, kAllFeatures, 2, false, 0, 0, "", "", false, "3 | 10- 11- | 13- 4- | 14- | 24- 25- | 15" },
        MenuCase { "remote panel", 410009, Model::calvoria, "", 2, true, 1, 0, "", "", true, "3 | 22- |" },
        MenuCase { "no device of the family", 410009, Model::gallenta, kAllFeatures, 2, false, 0, 0, "", "", false, "15" },
        MenuCase { "wall controller in recovery", 410011, Model::brastel, kAllFeatures, 2, true, 1, 0x800, "", "", false, "18" },
        MenuCase { "wall controller", 410011, Model::brastel, "FLASH=\"TRUE\"", 2, true, 1, 0, "", "", false, "3 | 10 11- |" },
        MenuCase { "adapter online", 410010, Model::varlink, "", 0, true, 1, 0, "", "", false, "3 |" },
        MenuCase { "adapter offline", 410010, Model::varlink, "", 0, false, 0, 0, "", "", false, "3 | 15" }),
        [] (const testing::TestParamInfo<MenuCase>& info) { return "case" + std::to_string (info.index); });

    TEST (FamilyTileMenuTextTest, ItemsCarryTheirTexts)
    {
        // All features, online and with no status bits set, so that the items looked up below are
        // in the menu; the matching table row lists them as "4 7 5 6".
        MenuCase c { "", 410008, Model::pembraDSP, kAllFeatures, 4, true, 1, 0, "", "", false, "" };
        MenuFixture processor (c);
        EXPECT_EQ (KTileTest::menuTextOf (*processor.tile, 7), "Front Panel BIOS Upgrade");
        EXPECT_EQ (KTileTest::menuTextOf (*processor.tile, 5), "I/O Card Update (All)");
        EXPECT_EQ (KTileTest::menuTextOf (*processor.tile, 8), "Mute Device");

        // The fixture keeps no reference to the row, so changing it here leaves the processor tile
        // as it was. Only the tile and the model change; features and state carry over to the
        // panel.
        c.tileID = 410009;
        c.model = Model::calvoria;
        MenuFixture panel (c);
        EXPECT_EQ (KTileTest::menuTextOf (*panel.tile, 24), "Synchronize preset files");
        EXPECT_EQ (KTileTest::menuTextOf (*panel.tile, 25), "Clear preset files");
        EXPECT_EQ (KTileTest::menuTextOf (*panel.tile, 13), "Clear All User Data");
    }

    struct HandledCase
    {
        int tileID;
        Model model;
        // Must be in ascending order, because the test collects the IDs by counting upwards and
        // compares the vectors element by element.
        std::vector<int> handled; ///< of the IDs 1 to 25
    };

    class FamilyTileActionSetTest : public testing::TestWithParam<HandledCase> {};

    // Asks the tile itself instead of reading its menu, so the lists also hold actions that the
    // current state does not offer. The adapter runs 3 and 15, for instance, yet its online menu
    // shows only 3. A new action with an ID above 25 needs a higher loop limit to be covered.
    TEST_P (FamilyTileActionSetTest, EachTileRunsItsOwnActions)
    {
        const auto& c = GetParam();
        MenuCase menuCase { "", c.tileID, c.model, "", 1, true, 1, 0, "", "", false, "" };
        MenuFixture fixture (menuCase);
        std::vector<int> handled;
        for (int id = 1; id <= 25; ++id)
            if (fixture.tile->KhandlesPopupAction (id))
                handled.push_back (id);
        EXPECT_EQ (handled, c.handled);
    }

    INSTANTIATE_TEST_SUITE_P (Tiles, FamilyTileActionSetTest, testing::Values (
        HandledCase { 410001, Model::calvoria, { 1, 2, 3, 4, 10, 11, 14, 15, 16, 21, 22 } },
        HandledCase { 410002, Model::calvoriaDSP, { 1, 2, 3, 4, 8, 9, 10, 11, 12, 14, 15, 16, 21, 22 } },
        HandledCase { 410008, Model::pembraDSP, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 18, 21, 22 } },
        HandledCase { 410012, Model::jovIO, { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 15, 16, 18, 21, 22, 23 } },
        HandledCase { 410013, Model::gallenta, { 15 } },
        HandledCase { 410009, Model::calvoria, { 3, 4, 10, 11, 13, 14, 15, 22, 24, 25 } },
        HandledCase { 410011, Model::brastel, { 3, 4, 10, 11, 13, 14, 15, 18, 22, 23, 24, 25 } },
        HandledCase { 410010, Model::varlink, { 3, 15 } }));
}

struct RecoveryBootCase
{
    int tileID;
    bool advanceManagement;
    const char* menu;
};

class FamilyTileBootToRecoveryTest : public testing::TestWithParam<RecoveryBootCase> {};

// Item 23 needs both the setting and a tile that runs the action: 410012 shows it with the setting
// on and loses it with the setting off, while 410008 and 410009 lack it even with the setting on.
// Recovery mode on the record is not the 0x800 status, so the menus here keep item 3 instead of
// shrinking to 18.
TEST_P (FamilyTileBootToRecoveryTest, OfferedOnlyWithAdvanceManagementAndOnTilesThatRunIt)
{
    const auto& c = GetParam();
    KTileTest::KWorld world (4, true, "HOLLIN_RECOVERY=\"TRUE\"");
    // The mode has to be set before the record is moved into the proxy, since the local pointer is
    // empty afterwards. From the world only the definition is used.
    auto record = std::make_unique<KPembraDeviceID>();
    record->KsetRecoveryMode (true);
    KTileTest::KRecordingProxy proxy (std::move (record), &world.definition, true);
    // The settings object is shared, so each case writes the flag itself, before its tile is made,
    // and does not depend on what an earlier case left there.
    KUtility::KgetSystemSettings().advanceManagement = c.advanceManagement;

    // Declared after the proxy and before the tile, so that destruction runs tile, device, proxy.
    std::unique_ptr<KPhysicalDevice> device;
    if (c.tileID == 410012)
        device = std::make_unique<KPembraJovIOPhysicalDevice> (&proxy);
    else if (c.tileID == 410008)
        device = std::make_unique<KPembraDSPPhysicalDevice> (&proxy);
    else if (c.tileID == 410011)
        device = std::make_unique<KBrastelPhysicalDevice> (&proxy);
    else
        device = std::make_unique<KTapviewPhysicalDevice> (&proxy);
    // Unlike in the fixture, `made` stays the owner to the end and `tile` is only a typed view of
    // the same object.
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (c.tileID, nullptr, device.get()));
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (made.get());
    ASSERT_NE (tile, nullptr);
    EXPECT_EQ (KTileTest::menuOf (*tile), c.menu);
}

INSTANTIATE_TEST_SUITE_P (Tiles, FamilyTileBootToRecoveryTest, testing::Values (
    RecoveryBootCase { 410012, true, "3 | 23" },
    RecoveryBootCase { 410012, false, "3 |" },
    RecoveryBootCase { 410011, true, "3 | 23" },
    RecoveryBootCase { 410008, true, "3 |" },
    RecoveryBootCase { 410009, true, "3 |" }));
