/*
 * Runs the firmware update, recovery and USB recovery flows of the tiles and checks which
 * questions they ask and which operation reaches the device. Answers are taken in the order of the
 * questions, so each test queues them before it starts a flow, then reads the requests, the
 * recorded calls and the log. Update and recovery flows are finished when their call returns. USB
 * recovery goes on in a port selection window, so those tests pump messages and click its buttons.
 * The port lister and the cached dialogs are shared by the process and are cleared when the
 * fixture goes.
 */
#include "ui/devicetiles/tests/KTileTestWorld.h"

#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "foundation/KLocalizedText.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KConsoleDeviceUSBUpgradeDialog.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <functional>
#include <vector>

namespace
{
    /** A tile of the flows on a device of the firmware type, with an existing image file. */
    struct FlowFixture
    {
        explicit FlowFixture (int firmwareType, const char* fileName = "image.bin") : world (firmwareType)
        {
            // The flow checks that the chosen file exists before it loads it, so there has to be a
            // real one. Its content does not matter, as the recording device notes only the path.
            // The name need not fit the filter either: image.bin is accepted where *.img was asked
            // for.
            image = world.folder.KgetFolder().getChildFile (fileName);
            EXPECT_TRUE (image.replaceWithText ("image"));
            tile = std::make_unique<KTileTest::KFlowTile> (world.device.get());
            tile->setSize (KTileTest::kTileWidth, KTileTest::kTileHeight);
        }

        // The flows reuse the console's cached dialogs; they go before the device does.
        ~FlowFixture() { KBaseDialog::KreleaseCachedDialogs(); }

        /** The kinds and file patterns of the questions asked so far. */
        juce::StringArray asked() const
        {
            juce::StringArray kinds;
            for (const auto& request : world.answers.KgetRequests())
            {
                // Message 209 is noted by its row number, so the case tables need no localized
                // text. Any kind not named here counts as a confirmation and is cut to 20
                // characters, the form confirmOf builds.
                if (request.kind == KDialogKind::openFile)
                    kinds.add ("file " + request.filePatterns);
                else if (request.kind == KDialogKind::information)
                    kinds.add (request.message == KUtility::KgetLocalizedMessageText (209) ? "info 209" : "info " + request.message);
                else if (request.kind == KDialogKind::warningOkCancel)
                    kinds.add ("warning " + request.message);
                else
                    kinds.add ("confirm " + request.message.substring (0, 20));
            }
            return kinds;
        }

        // Declared before the tile, so the tile is destroyed while the device it was made for
        // still exists.
        KTileTest::KWorld world;
        juce::File image;
        std::unique_ptr<KTileTest::KFlowTile> tile;
    };

    // The cut has to stay the same length as in asked(), or no confirmation would match. Two rows
    // whose texts share their first 20 characters could not be told apart.
    juce::String confirmOf (int row) { return "confirm " + KUtility::KgetLocalizedMessageText (row).substring (0, 20); }
}

struct UpdateCase
{
    int firmwareType;
    // Decides the outcome for firmware type 4, which is loaded from a zip when this is true and
    // refused when it is false.
    bool controlDevice;
    const char* asked;       ///< the questions after the confirmation, joined by "|"
    int loadedType;          ///< -1: no load
    // Null when the case expects no particular log line; the log is then not looked at.
    const char* logLine;
};

class TileFirmwareUpdateTest : public testing::TestWithParam<UpdateCase> {};

TEST_P (TileFirmwareUpdateTest, FirmwareTypeChoosesFilterOrRefuses)
{
    const auto& c = GetParam();
    FlowFixture flow (c.firmwareType);
    // The first answer accepts the confirmation and the second names the file. A type that is
    // refused never gets to the file question and leaves the second answer unused.
    flow.world.answers.KaddAnswer (0);
    flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
    flow.tile->krunFirmwareUpdate ("KNVCalvoriaDeviceGUIComponent", c.controlDevice);

    // The tokens are added behind the confirmation, so "file *.zip|info 209" makes a list of three
    // questions. The comparison covers their order as well as their text.
    juce::StringArray expected (confirmOf (207));
    expected.addTokens (c.asked, "|", {});
    EXPECT_EQ (flow.asked(), expected);
    if (c.loadedType < 0)
    {
        EXPECT_TRUE (flow.world.device->calls.empty());
    }
    else
    {
        ASSERT_EQ (flow.world.device->calls.size(), 1u);
        const auto& call = flow.world.device->calls[0];
        // The model's firmware type is the kind of image the device reads; the flow asks for
        // the main firmware (upgrade 1).
        EXPECT_EQ (call.operation, "load");
        EXPECT_EQ (call.first, c.loadedType);
        EXPECT_EQ (call.second, 1);
        EXPECT_EQ (call.path, flow.image.getFullPathName());
    }
    if (c.logLine != nullptr)
    {
        EXPECT_TRUE (flow.world.log.Kcontains (c.logLine)) << c.logLine;
    }
}

// A refusal comes after the confirmation: types 0 and 4 still ask question 207 and then end with a
// log line instead of a file chooser. Type 3 shows message 209 after the file is chosen and is
// loaded all the same.
INSTANTIATE_TEST_SUITE_P (Types, TileFirmwareUpdateTest, testing::Values (
    UpdateCase { 1, false, "file *.img", 1, nullptr },
    UpdateCase { 2, false, "file *.zip", 2, nullptr },
    UpdateCase { 3, false, "file *.zip|info 209", 3, nullptr },
    UpdateCase { 4, false, "", -1, "KNVCalvoriaDeviceGUIComponent->KmodalDialogResultCallback Invalid firmware type. Skip operation" },
    UpdateCase { 4, true, "file *.zip", 4, nullptr },
    UpdateCase { 0, false, "", -1, "KNVCalvoriaDeviceGUIComponent->KmodalDialogResultCallback FW Type NONE. Skip operation" }));

TEST (TileFirmwareFlowTest, CancelRefusalAndMissingFileEndTheFlow)
{
    {
        FlowFixture flow (1);
        // Answer 1 cancels, so the confirmation stays the only question.
        flow.world.answers.KaddAnswer (1);
        flow.tile->krunFirmwareUpdate ("KNVCalvoriaDeviceGUIComponent", false);
        EXPECT_EQ (flow.asked(), juce::StringArray (confirmOf (207)));
    }
    {
        FlowFixture flow (1);
        // With a refusal text set, the recording device returns false and hands the text back as
        // its message. The flow has to show that text to the user as a warning, which makes it the
        // third question.
        flow.world.device->refusal = "Device is NOT online. Aborting firmware upgrade";
        flow.world.answers.KaddAnswer (0);
        flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
        flow.tile->krunFirmwareUpdate ("KNVCalvoriaDeviceGUIComponent", false);
        EXPECT_EQ (flow.asked().joinIntoString ("|"), confirmOf (207) + "|file *.img|warning " + flow.world.device->refusal);
    }
    {
        FlowFixture flow (1);
        flow.world.answers.KaddAnswer (0);
        // This file is never created. The flow notices that before it calls the device, and its
        // log line gives the bare file name rather than the full path.
        flow.world.answers.KaddAnswer (0, flow.world.folder.KgetFolder().getChildFile ("ghost.img").getFullPathName());
        flow.tile->krunFirmwareUpdate ("KNVCalvoriaDeviceGUIComponent", false);
        EXPECT_TRUE (flow.world.device->calls.empty());
        EXPECT_TRUE (flow.world.log.Kcontains ("KNVCalvoriaDeviceGUIComponent->KmodalDialogResultCallback Cannot locate firmware file: ghost.img"));
    }
}

TEST (TileFirmwareFlowTest, ProcessorKindsChooseTheirFilterAndConfirmOnlyTheMainFirmware)
{
    // The kind decides both things here: 2 is confirmed first and reads a zip, 7 reads a zip
    // without being confirmed, and 3 reads a zfw without being confirmed.
    const struct { int kind; bool confirmed; const char* filter; } cases[] = {
        { 2, true, "file *.zip" }, { 7, false, "file *.zip" }, { 3, false, "file *.zfw" }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        FlowFixture flow (4);
        // The answer is queued only where the question is asked. Otherwise the file question would
        // take this one, which carries no path.
        if (c.confirmed)
            flow.world.answers.KaddAnswer (0);
        flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
        flow.tile->krunPembraFirmwareUpdate (c.kind, "KNVPembraDSPDeviceGUIComponent");
        juce::StringArray expected;
        if (c.confirmed)
            expected.add (confirmOf (207));
        expected.add (c.filter);
        EXPECT_EQ (flow.asked(), expected);
        // The processor reads a Pembra image (the model's firmware type 4) for the item's upgrade.
        ASSERT_EQ (flow.world.device->calls.size(), 1u);
        EXPECT_EQ (flow.world.device->calls[0].first, 4);
        EXPECT_EQ (flow.world.device->calls[0].second, c.kind);
    }
}

TEST (TileFirmwareFlowTest, RecoveryAsksThenLoadsTheRecoveryImage)
{
    FlowFixture flow (4);
    flow.world.answers.KaddAnswer (0);
    flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
    // The update flows are given a class name and build their log text around it. Recovery is
    // given the whole text that stands before the file name. The image exists here, so that line
    // is not due.
    flow.tile->krunFirmwareRecovery (4, "KNVPembraDSPDeviceGUIComponent->KperformPopupAction Cannot locate firmware recovery file: ");
    EXPECT_EQ (flow.asked().joinIntoString ("|"), confirmOf (328) + "|file *.zfw");
    ASSERT_EQ (flow.world.device->calls.size(), 1u);
    EXPECT_EQ (flow.world.device->calls[0].operation, "recover");
    EXPECT_EQ (flow.world.device->calls[0].first, 4);
}

TEST (TileFirmwareFlowTest, FilterTableByFlowAndValue)
{
    using Flow = KNVDeviceGUIComponent::KFirmwareFlow;
    // What the value means depends on the flow, so the same number can give different filters: 3
    // is "*.zip" as a firmware type in calvoriaUpdate and "*.zfw" as an upgrade kind in
    // pembraUpdate. A combination that is refused gives an empty filter.
    const struct { Flow flow; int value; const char* filter; } rows[] = {
        { Flow::calvoriaUpdate, 1, "*.img" },      { Flow::calvoriaUpdate, 3, "*.zip" },
        { Flow::calvoriaUpdate, 4, "" },           { Flow::controlDeviceUpdate, 4, "*.zip" },
        { Flow::pembraUpdate, 7, "*.zip" },        { Flow::pembraUpdate, 3, "*.zfw" },
        { Flow::recovery, 5, "*.zfw" },            { Flow::usbRecovery, 0, "*.img" },
    };
    for (const auto& row : rows)
        EXPECT_EQ (KNVDeviceGUIComponent::KgetFirmwareFileFilter (row.flow, row.value), row.filter) << (int) row.flow << " " << row.value;
}

TEST (TileUSBRecoveryTest, CancellingThePortSelectionEndsTheFlow)
{
    FlowFixture flow (1, "usb.img");
    // Replaces the system's list of ports for the whole process until the world is destroyed. The
    // keys are the texts offered to the user and the values are the ports handed to the device, so
    // the item at index 1 stands for /dev/ttyACM3.
    KNVDeviceGUIComponent::KsetSerialPortLister ([]
    {
        juce::StringPairArray ports;
        ports.set ("USB Serial (/dev/ttyUSB0)", "/dev/ttyUSB0");
        ports.set ("Boot Console (/dev/ttyACM3)", "/dev/ttyACM3");
        return ports;
    });
    // Both passes use the same tile, the cancelled one first, so the second also shows that a
    // cancelled selection does not block a later one.
    for (bool confirm : { false, true })
    {
        SCOPED_TRACE (confirm);
        // Two questions and the image chooser come before the port selection, so even the pass
        // that cancels the port uses up three answers.
        flow.world.answers.KaddAnswer (0);
        flow.world.answers.KaddAnswer (0);
        flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
        flow.tile->kstartUSBFirmwareRecovery ("KNVCalvoriaDeviceGUIComponent");

        auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
        // The flow call returns before the port is chosen. The selection appears on a later
        // message, and until it is answered the tile stays registered as having a modal dialog.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, 20000));
        EXPECT_EQ (dialog->KgetChoiceBox().getNumItems(), 2);
        EXPECT_EQ (dialog->KgetChoiceBox().getItemText (1), "Boot Console (/dev/ttyACM3)");
        EXPECT_TRUE (KUtility::KisModalDialogRegistered (flow.tile.get()));

        // The synchronous notification makes the new choice known before the button is clicked.
        // Index 1 is not the first port, so a flow that ignored the choice could not pass by luck.
        if (confirm)
            dialog->KgetChoiceBox().setSelectedItemIndex (1, juce::sendNotificationSync);
        auto& button = confirm ? dialog->KgetOkButton() : dialog->KgetCancelButton();
        KTest::Kclick (button, button.getLocalBounds().getCentre());
        // The result comes, and the window goes, on later messages.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&flow]
        {
            return ! KUtility::KisModalDialogRegistered (flow.tile.get()) || ! flow.world.device->calls.empty();
        }, 20000));
        // The selection is one shared instance, so its window has to be gone before the next pass
        // waits for it to show.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }, 20000));

        if (! confirm)
        {
            EXPECT_TRUE (flow.world.device->calls.empty());
            EXPECT_FALSE (KUtility::KisModalDialogRegistered (flow.tile.get()));
            continue;
        }

        // The cancelled pass left no call behind, so the single entry belongs to this one.
        ASSERT_EQ (flow.world.device->calls.size(), 1u);
        EXPECT_EQ (flow.world.device->calls[0].operation, "usb");
        EXPECT_EQ (flow.world.device->calls[0].port, "/dev/ttyACM3");
        EXPECT_EQ (flow.world.device->calls[0].path, flow.image.getFullPathName());
        auto* usbDialog = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([usbDialog] { return usbDialog->isShowing(); }, 20000));
        // The upgrade dialog opens because the recording device reported a successful start. It is
        // closed and the tile unregistered before the fixture goes, so no result is still due for
        // a tile that no longer exists.
        KTest::KcloseWindow (*usbDialog);
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([usbDialog] { return usbDialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }, 20000));
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([&flow] { return ! KUtility::KisModalDialogRegistered (flow.tile.get()); }, 20000));
    }
}

TEST (TileFirmwareFlowTest, BootToRecoveryIsAskedFirst)
{
    KTileTest::KWorld world;
    KPembraPhysicalDevice pembra (world.proxy.get());
    KTileTest::KFlowTile tile (&pembra);
    // Cancels the question, so this part ends with the message and starts nothing.
    world.answers.KaddAnswer (1);
    tile.kbootToRecovery();
    ASSERT_EQ (world.answers.KgetRequests().size(), 1u);
    EXPECT_EQ (world.answers.KgetRequests()[0].message, KUtility::KgetLocalizedMessageText (493));

    // The requests of both tiles gather in the same world. The count staying at 1 therefore means
    // that this tile asked nothing.
    KTileTest::KFlowTile calvoriaTile (world.device.get());
    calvoriaTile.kbootToRecovery();
    EXPECT_EQ (world.answers.KgetRequests().size(), 1u) << "only Pembra devices boot to recovery";
}

struct ItemFlowCase
{
    const char* name;
    int tileID;
    int firmwareType;
    int action;
    int confirmRow;       ///< the message of the confirmation before the file; 0: none
    const char* asked;    ///< the questions after it, joined by "|"
    const char* operation;
    // Compared with the second number of a load but with the first of a recovery, because
    // KRecordingDevice stores the upgrade of a load behind its firmware type and a recovery has
    // only its kind.
    int kind;
};

class FamilyTileFirmwareItemTest : public testing::TestWithParam<ItemFlowCase> {};

TEST_P (FamilyTileFirmwareItemTest, EachItemStartsItsFlowWithItsKind)
{
    const auto& c = GetParam();
    FlowFixture flow (c.firmwareType);
    // This tile comes from the object factory, so the action runs through the code of its family;
    // the fixture's own flow tile is not used. It is destroyed before the fixture and so before
    // the device.
    auto tile = flow.world.makeTile (c.tileID);
    if (c.confirmRow != 0)
        flow.world.answers.KaddAnswer (0);
    flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
    tile->KperformPopupAction (c.action);

    EXPECT_EQ (flow.asked().joinIntoString ("|"), (c.confirmRow != 0 ? confirmOf (c.confirmRow) + "|" : juce::String()) + c.asked);
    ASSERT_EQ (flow.world.device->calls.size(), 1u);
    const auto& call = flow.world.device->calls[0];
    EXPECT_EQ (call.operation, c.operation);
    if (call.operation == "load")
    {
        // A load reads an image of the model's firmware type and asks for the item's upgrade.
        EXPECT_EQ (call.first, c.firmwareType);
        EXPECT_EQ (call.second, c.kind);
    }
    else
    {
        EXPECT_EQ (call.first, c.kind);
    }
}

// On the processor tile, actions 4 and 18 ask for confirmation while 5, 6 and 7 go straight to the
// file. Actions 6 and 7 both load upgrade 3. The test names are built from the index because
// GoogleTest allows no spaces or slashes in them, and the row names have both.
INSTANTIATE_TEST_SUITE_P (Items, FamilyTileFirmwareItemTest, testing::Values (
    ItemFlowCase { "family update", 410001, 2, 4, 207, "file *.zip", "load", 1 },
    ItemFlowCase { "control update of type 4", 410009, 4, 4, 207, "file *.zip", "load", 1 },
    ItemFlowCase { "processor main firmware", 410008, 4, 4, 207, "file *.zip", "load", 2 },
    ItemFlowCase { "processor all cards", 410008, 4, 5, 0, "file *.zip", "load", 7 },
    ItemFlowCase { "processor single card", 410008, 4, 6, 0, "file *.zfw", "load", 3 },
    ItemFlowCase { "processor front panel", 410008, 4, 7, 0, "file *.zfw", "load", 3 },
    ItemFlowCase { "processor recovery", 410008, 4, 18, 328, "file *.zfw", "recover", 4 },
    ItemFlowCase { "I/O unit recovery", 410012, 4, 18, 328, "file *.zfw", "recover", 4 }),
    [] (const testing::TestParamInfo<ItemFlowCase>& info) { return "case" + std::to_string (info.index); });

TEST (WallControllerRecoveryTest, LooksForItsOwnRecoveryFile)
{
    KTileTest::KWorld world (4, true);
    KBrastelPhysicalDevice controller (world.proxy.get());
    std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (410011, nullptr, &controller));
    auto* tile = dynamic_cast<KNVDeviceGUIComponent*> (made.get());
    ASSERT_NE (tile, nullptr);
    world.answers.KaddAnswer (0);
    // The file is never created, so the flow gets past both questions and ends at the missing
    // file, where it writes the log text that is checked below.
    world.answers.KaddAnswer (0, world.folder.KgetFolder().getChildFile ("ghost.zfw").getFullPathName());
    tile->KperformPopupAction (KNVDeviceGUIComponent::kPopupFirmwareRecovery);
    ASSERT_EQ (world.answers.KgetRequests().size(), 2u);
    EXPECT_EQ (world.answers.KgetRequests()[1].filePatterns, "*.zfw");
    // The text belongs to this tile alone: it has "::" before the method name where the texts of
    // the other flows have "->".
    EXPECT_TRUE (world.log.Kcontains ("KNVBrastelDeviceGUIComponent::KperformPopupAction Cannot locate firmware recovery file: ghost.zfw"));
}

// A modal box or file chooser runs the message loop; a service may delete the device in the
// meantime (one heard again as another model after a reboot into recovery), and the network
// view the tile with it. The flow then stops with a log line and touches neither again.
TEST (TileFirmwareFlowTest, AFlowStopsWhenItsDeviceOrTileGoesWhileTheUserIsAsked)
{
    struct Case
    {
        const char* what;
        int atQuestion;     ///< 1-based: the question during which they go
        bool deviceGoes;
        bool tileGoes;
        std::function<void (KTileTest::KFlowTile&)> start;
    };
    const Case cases[] = {
        { "update: the device at the erase question", 1, true, false,
          [] (KTileTest::KFlowTile& t) { t.krunFirmwareUpdate ("KNVPembraControlDeviceGUIComponent", true); } },
        { "update: the device while the file is chosen", 2, true, false,
          [] (KTileTest::KFlowTile& t) { t.krunFirmwareUpdate ("KNVPembraControlDeviceGUIComponent", true); } },
        { "update: the tile at the erase question", 1, false, true,
          [] (KTileTest::KFlowTile& t) { t.krunFirmwareUpdate ("KNVPembraControlDeviceGUIComponent", true); } },
        { "processor update: both while the file is chosen", 2, true, true,
          [] (KTileTest::KFlowTile& t) { t.krunPembraFirmwareUpdate (2, "KNVPembraDSPDeviceGUIComponent"); } },
        { "recovery: the device at the warning", 1, true, false,
          [] (KTileTest::KFlowTile& t) { t.krunFirmwareRecovery (4, "KNVPembraDSPDeviceGUIComponent->KperformPopupAction Cannot locate firmware recovery file: "); } },
        { "USB recovery: the tile at the second question", 2, false, true,
          [] (KTileTest::KFlowTile& t) { t.kstartUSBFirmwareRecovery ("KNVCalvoriaDeviceGUIComponent"); } },
        { "USB recovery: the device while the image is chosen", 3, true, false,
          [] (KTileTest::KFlowTile& t) { t.kstartUSBFirmwareRecovery ("KNVCalvoriaDeviceGUIComponent"); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        FlowFixture flow (4);
        auto* recorder = flow.world.device.get();
        // Three answers cover the longest flow, USB recovery. The file is asked for second in some
        // flows and third in that one, so each answer carries the path.
        for (int i = 0; i < 3; ++i)
            flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
        int asked = 0;
        std::vector<KTileTest::KFirmwareCall> calls;
        // Runs while a question is open, which is the moment when a service could delete the
        // device. Questions go on being counted after the chosen one, so one asked too many shows
        // up in the count.
        flow.world.answers.KsetWhileAsked ([&] (const KDialogRequest&)
        {
            if (++asked != c.atQuestion)
                return;
            // When both go, the tile goes first, since it was made from a pointer to the device.
            if (c.tileGoes)
                flow.tile.reset();
            if (c.deviceGoes)
            {
                // The recorder is the device itself, so its calls are copied out before it is
                // deleted and the pointer is not used after that.
                calls = recorder->calls;
                flow.world.device.reset();
            }
        });

        // The flow is a member function of a tile that may be deleted while it runs. This pointer
        // is therefore used for the start only, and the checks afterwards go through flow.tile,
        // which is null once the tile has gone.
        auto* tile = flow.tile.get();
        c.start (*tile);

        EXPECT_EQ (c.atQuestion, asked) << "nothing is asked after they went";
        EXPECT_TRUE (flow.world.log.Kcontains ("the device or its tile went away while the user was asked. Operation aborted!"));
        // If the device survived, its calls are read now, after the whole flow. If it was deleted,
        // the copy taken at that moment is what gets checked.
        if (flow.world.device != nullptr)
            calls = flow.world.device->calls;
        EXPECT_TRUE (calls.empty()) << "no firmware was started";
        EXPECT_EQ (nullptr, juce::Component::getCurrentlyModalComponent()) << "no port selection opened";
        if (flow.tile != nullptr)
        {
            EXPECT_FALSE (KUtility::KisModalDialogRegistered (flow.tile.get()));
        }
    }
}

// The port the user picks is the one the selection offered, even when the system's list of
// serial ports changes while the selection is open (a port plugged in ahead of it).
TEST (TileUSBRecoveryTest, ThePortChosenIsTheOneOfferedThoughTheListChanged)
{
    FlowFixture flow (1, "usb.img");
    bool plugged = false;
    KNVDeviceGUIComponent::KsetSerialPortLister ([&plugged]
    {
        juce::StringPairArray ports;
        // Put in ahead of the others so that the positions shift: index 1 is /dev/ttyUSB1 before
        // the change and /dev/ttyUSB0 after it.
        if (plugged)
            ports.set ("Adapter (/dev/ttyACM0)", "/dev/ttyACM0");
        ports.set ("USB Serial (/dev/ttyUSB0)", "/dev/ttyUSB0");
        ports.set ("Boot Console (/dev/ttyUSB1)", "/dev/ttyUSB1");
        return ports;
    });

    flow.world.answers.KaddAnswer (0);
    flow.world.answers.KaddAnswer (0);
    flow.world.answers.KaddAnswer (0, flow.image.getFullPathName());
    flow.tile->kstartUSBFirmwareRecovery ("KNVCalvoriaDeviceGUIComponent");

    auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return dialog->isShowing(); }, 20000));
    ASSERT_EQ (dialog->KgetChoiceBox().getItemText (1), "Boot Console (/dev/ttyUSB1)");
    dialog->KgetChoiceBox().setSelectedItemIndex (1, juce::sendNotificationSync);
    // The list changes after the choice and before OK. A flow that looked up index 1 in a fresh
    // list would now hand over /dev/ttyUSB0.
    plugged = true;
    KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([&flow] { return ! flow.world.device->calls.empty(); }, 20000));

    EXPECT_EQ (flow.world.device->calls[0].port, "/dev/ttyUSB1");
    // The upgrade dialog follows the successful start and is closed here, before the fixture
    // releases the cached dialogs and the device.
    auto* usbDialog = KConsoleDeviceUSBUpgradeDialog::KgetInstance();
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([usbDialog] { return usbDialog->isShowing(); }, 20000));
    KTest::KcloseWindow (*usbDialog);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([usbDialog] { return usbDialog->findParentComponentOfClass<juce::DialogWindow>() == nullptr; }, 20000));
}
