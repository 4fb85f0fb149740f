/*
 * Shows tiles in real windows, sends them synthesized clicks and keys, and checks what comes out:
 * recorded remote commands, questions to the user, calls of the setup opener and dialogs on
 * screen. KWorld supplies the registered tile constructors, the model definition and the scripted
 * answers, and it has to exist before a tile is made. Menus and dialogs appear on later messages,
 * so the tests pump the message loop until a condition holds. The setup opener and the cached
 * dialogs outlive a single tile, so the tests that use them put them back at their end.
 */
#include "ui/devicetiles/tests/KTileTestWorld.h"

#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/devicetiles/KDeviceSetupLauncher.h"
#include "ui/devicetiles/KNVCalvoriaDSPDeviceGUIComponent.h"
#include "ui/devicetiles/KNVPembraDSPDeviceGUIComponent.h"
#include "ui/setup/KDeviceSetupDialog.h"
#include "ui/setup/KVarlinkDeviceSetupDialog.h"

// Family tiles on screen, driven by synthesized mouse and key events.
namespace
{
    // An upper limit for waits that end as soon as their condition holds, so its length costs time
    // only when something fails.
    constexpr int kLoadedMachineWaitMs = 20000;

    /** Right-clicks the tile, waits for its menu, moves down to the nth enabled item and
        picks it with Return. False when no menu opened. */
    bool pickFromMenu (juce::Component& tile, int downPresses)
    {
        // Whichever component is modal after this click is taken for the menu, so nothing else may
        // be modal when this is called.
        KTest::Kclick (tile, tile.getLocalBounds().getCentre(), juce::ModifierKeys::rightButtonModifier);
        if (! KTest::KpumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }, kLoadedMachineWaitMs))
            return false;
        auto* menu = juce::Component::getCurrentlyModalComponent();
        // Nothing is highlighted when the menu opens, so the first press lands on the first
        // enabled item and n presses reach the nth.
        for (int i = 0; i < downPresses; ++i)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // True says only that the menu has gone. The action of the item may run later, so callers
        // wait for its effect themselves.
        return KTest::KpumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, kLoadedMachineWaitMs);
    }

    void doubleClick (juce::Component& tile)
    {
        KTest::KdoubleClick (tile, tile.getLocalBounds().getCentre());
    }
}

TEST (FamilyTileWindowTest, ProcessorTileMutesFromItsMenuAndOpensSetupOnDoubleClick)
{
    KTileTest::KWorld world (1, true, "MUTE=\"TRUE\"");
    world.proxy->KsetProxyState (1);
    // This is a second device on the proxy of the world, so a remote command it sends is found in
    // world.proxy->remoteCommands.
    KCalvoriaDSPPhysicalDevice processor (world.proxy.get());
    KNVCalvoriaDSPDeviceGUIComponent tile (&processor);
    tile.setSize (KTileTest::kTileWidth, KTileTest::kTileHeight);
    KTest::KOnDesktop shown (tile);
    std::vector<KPhysicalDevice*> opened;
    // The opener is stored outside this test and refers to the local vector, which is why it is
    // replaced by an empty one before the vector goes.
    KDeviceTiles::KsetDeviceSetupOpener ([&] (KPhysicalDevice* device) { opened.push_back (device); });

    // "12 | 3 | 8 9-": the third enabled item is "Mute Device".
    ASSERT_EQ (KTileTest::menuOf (tile), "12 | 3 | 8 9- |");
    // The answer has to be queued before the item is picked, because the action asks its question
    // as it runs; 0 accepts it.
    world.answers.KaddAnswer (0);
    ASSERT_TRUE (pickFromMenu (tile, 3));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! world.proxy->remoteCommands.empty(); }, kLoadedMachineWaitMs));
    // This 3 is the code of the remote command, not the menu ID 3. The three presses passed IDs 12
    // and 3 and stopped at ID 8. Comparing whole vectors also catches a command sent twice.
    EXPECT_EQ (world.proxy->remoteCommands, std::vector<int> { 3 });
    ASSERT_EQ (world.answers.KgetRequests().size(), 1u);
    EXPECT_TRUE (world.answers.KgetRequests()[0].message.startsWith ("Will mute device: "));

    doubleClick (tile);
    EXPECT_EQ (opened, std::vector<KPhysicalDevice*> { &processor });
    KDeviceTiles::KsetDeviceSetupOpener ({});
}

TEST (FamilyTileWindowTest, PembraProcessorInRecoveryOffersOnlyRecoveryAndIgnoresDoubleClicks)
{
    KTileTest::KWorld world (4, true);
    // The status is set before the tile exists. With it, recovery becomes the first enabled item
    // of the menu, so a single press down reaches it below.
    world.record().KsetStatus (0x800);
    KPembraDSPPhysicalDevice processor (world.proxy.get());
    KNVPembraDSPDeviceGUIComponent tile (&processor);
    tile.setSize (KTileTest::kTileWidth, KTileTest::kTileHeight);
    KTest::KOnDesktop shown (tile);
    std::vector<KPhysicalDevice*> opened;
    KDeviceTiles::KsetDeviceSetupOpener ([&] (KPhysicalDevice* device) { opened.push_back (device); });

    // Recovery asks its warning first; Cancel ends the flow.
    world.answers.KaddAnswer (1);
    ASSERT_TRUE (pickFromMenu (tile, 1));
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&] { return ! world.answers.KgetRequests().empty(); }, kLoadedMachineWaitMs));
    EXPECT_TRUE (world.answers.KgetRequests()[0].message.startsWith ("--- WARNING ---\n\nPerforming Firmware Recovery"));
    EXPECT_TRUE (world.device->calls.empty());

    doubleClick (tile);
    EXPECT_TRUE (opened.empty());
    KDeviceTiles::KsetDeviceSetupOpener ({});
}

TEST (FamilyTileSnapshotTest, OneTileOfEveryFamily)
{
    KTileTest::KWorld world (2, true, "MUTE=\"TRUE\" FLASH=\"TRUE\" CHECK_CLOCK=\"TRUE\"");
    world.proxy->KsetProxyState (1);
    world.record().KsetStatus (0x4);
    world.record().KsetStatusFlags (0x2 | 0x4, true);
    world.calvoriaRecord().KsetPassword ("SECRET");

    // The tiles are made from plain pointers to these devices, so the devices are declared first
    // and destroyed last.
    std::vector<std::unique_ptr<KPhysicalDevice>> devices;
    auto* proxy = world.proxy.get();
    devices.push_back (std::make_unique<KCalvoriaPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KCalvoriaDSPPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KCalvoriaTouchPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KPembraDSPPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KPembraJovIOPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KGallentaDSPPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KTapviewPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KBrastelPhysicalDevice> (proxy));
    devices.push_back (std::make_unique<KVarlinkPhysicalDevice> (nullptr));
    // The IDs, the names and the devices above are matched by position, not by value: index 3
    // pairs 410008 with the Pembra DSP. A new family has to go in at the same place in all three
    // lists.
    const int tileIDs[] = { 410001, 410002, 410004, 410008, 410012, 410013, 410009, 410011, 410010 };
    const char* const names[] = { "Calvoria", "Calvoria DSP", "Calvoria Touch", "Pembra DSP", "Jov I/O", "Gallenta",
                                  "Tapview", "Brastel", "Varlink (no proxy)" };

    juce::Component view;
    view.setSize (3 * 230 + 10, 3 * 130 + 10);
    std::vector<std::unique_ptr<KBaseObject>> tiles;
    for (size_t i = 0; i < devices.size(); ++i)
    {
        devices[i]->KobjectInitialize();
        devices[i]->KsetName (names[i]);
        // The vector owns the tile; the cast pointer is only borrowed. An ID without a
        // constructor, or one that makes something other than a tile, stops the test below with
        // the ID in the message.
        tiles.emplace_back (KBaseObject::KcreateObject (tileIDs[i], nullptr, devices[i].get()));
        auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (tiles.back().get());
        ASSERT_NE (tile, nullptr) << tileIDs[i];
        // Three tiles to a row, with a gap of 10 around each. Index 5 is column 2 of row 1, so it
        // sits at x 470 and y 140 and ends at 690, inside the view's width of 700.
        tile->setBounds (10 + (int) (i % 3) * 230, 10 + (int) (i / 3) * 130, KTileTest::kTileWidth, KTileTest::kTileHeight);
        view.addAndMakeVisible (tile);
        // No network view drives these tiles, so the test itself makes them read their device and
        // then reports a device change, before the picture is taken.
        tile->KobtainDataFromModel();
        tile->KdeviceStateChanged (devices[i].get(), 1);
    }
    const auto file = KTest::KwriteSnapshot (view, "network-view-family-tiles");
    // This checks that a picture was written, not what it shows.
    EXPECT_TRUE (file.existsAsFile());
    // The view does not own its children, so the tiles are destroyed here while both the view and
    // the devices still exist.
    tiles.clear();
}

// A control device's setup is the plain device setup, even for a model whose Dante interface
// the console has not found (a processor tile would open the forced Dante network setup).
TEST (FamilyTileWindowTest, ControlDeviceSetupIsAlwaysThePlainDialog)
{
    KTileTest::KWorld world (1, true, "DANTE=\"TRUE\"");
    std::vector<KPhysicalDevice*> opened;
    KDeviceTiles::KsetDeviceSetupOpener ([&] (KPhysicalDevice* device) { opened.push_back (device); });
    // One cached instance serves the four openings below, two tiles times two ways to open, so the
    // pointer is fetched once and stays usable until the cached dialogs are released.
    auto* dialog = KDeviceSetupDialog::KgetInstance();

    for (int id : { 410009, 410011 })
    {
        SCOPED_TRACE (id);
        auto tile = world.makeTile (id);
        ASSERT_NE (tile, nullptr);
        KTest::KOnDesktop shown (*tile);
        // The menu route calls the action directly without showing a menu; the double click goes
        // through mouse events. Both have to end in the same dialog.
        const std::function<void()> openings[] = { [&tile] { tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupDeviceSetup); },
                                                   [&tile] { doubleClick (*tile); } };
        for (const auto& open : openings)
        {
            open();
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kLoadedMachineWaitMs));
            EXPECT_EQ (dialog->KgetDevice(), world.device.get());
            auto* window = dialog->findParentComponentOfClass<juce::DialogWindow>();
            ASSERT_NE (window, nullptr);
            EXPECT_EQ (window->getName(), "Device Setup");
            EXPECT_TRUE (window->isResizable());
            KTest::KcloseWindow (*window);
            // The dialog has to leave its window before the next opening. Otherwise the next wait
            // for isShowing could be met by the window of this pass.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; },
                                                    kLoadedMachineWaitMs));
        }
    }
    EXPECT_TRUE (opened.empty()) << "the choice among the Dante setups is not asked";
    KDeviceTiles::KsetDeviceSetupOpener ({});
    // The dialog was last shown for world.device, so it is released while that device is still
    // alive.
    KBaseDialog::KreleaseCachedDialogs();
}

TEST (FamilyTileWindowTest, AdapterSetupOpensFromTheMenuItemAndTheDoubleClick)
{
    // The adapter has no proxy and takes nothing from this world's device. The world is needed
    // because it registers the constructors that KcreateObject relies on and creates the canvas
    // resources.
    KTileTest::KWorld world;
    KVarlinkPhysicalDevice adapter (nullptr);
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (410010, nullptr, &adapter));
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (made.get());
    ASSERT_NE (tile, nullptr);
    tile->setSize (KTileTest::kTileWidth, KTileTest::kTileHeight);
    KTest::KOnDesktop shown (*tile);
    auto* dialog = KVarlinkDeviceSetupDialog::KgetInstance();

    const std::function<void()> openings[] = { [tile] { tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupDeviceSetup); },
                                               [tile] { doubleClick (*tile); } };
    for (const auto& open : openings)
    {
        open();
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, kLoadedMachineWaitMs));
        EXPECT_EQ (dialog->KgetDevice(), &adapter);
        EXPECT_EQ (dialog->findParentComponentOfClass<juce::DialogWindow>()->getName(), "Device Setup");
        EXPECT_TRUE (dialog->findParentComponentOfClass<juce::DialogWindow>()->isResizable());
        KTest::KcloseWindow (*dialog);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; },
                                                kLoadedMachineWaitMs));
    }
    KBaseDialog::KreleaseCachedDialogs();
}
