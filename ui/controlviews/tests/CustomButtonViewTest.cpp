/*
 * Drives custom command buttons whose off label carries a tag such as "&*IMPORT_PRESET%5": the tag
 * picks the command and the numbers after it say what it acts on. A test makes a button through
 * the fixture, queues answers for the dialogs it will raise, calls the button's click handler, and
 * then checks the dialog requests, the button's state or the tables of presets and device links.
 * Those tables are singletons, so the fixture deletes them after a test to keep stored slots and
 * links out of the next one. Answers must be queued before the press, in the order in which the
 * dialogs come up. Tests that look at device traffic first register a simulated device with the
 * proxy manager.
 */
#include "dsp/KControlDSPData.h"
#include "dsp/KProcessorPresetManager.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KRegularFile.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlTextBoxComponent.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/tests/KPembraMuteJournal.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/controlviews/KGUICustomButtonComponent.h"
#include "ui/controlviews/KGUIControlTextBoxViews.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/dialogs/KImageDialog.h"
#include "ui/dialogs/KSpeakerParameterDialog.h"
#include "ui/controlviews/tests/KControlViewTestWorld.h"

namespace
{
    using KControlViewsTest::kViewDevice;
    using CommandButton = KGUICustomButtonComponent;

    // Owns the buttons of one test together with their models and a folder for its files. Buttons
    // are appended in the order they are made, so a table-driven test can match buttons[i] to row
    // i of its table.
    class CustomButtonView : public KControlViewsTest::KControlViewWorld
    {
    protected:
        void TearDown() override
        {
            // The views go first: each was built on a reference to its model, and they follow
            // changes in the preset manager, which is deleted further down.
            buttons.clear();
            models.clear();
            // Deleting the instance drops the presets stored by this test, so that the next test
            // starts with empty slots.
            KProcessorPresetManager::KdeleteInstance();
            KDeviceLinkTable::KdeleteInstance();
            // The base fixture comes down last because the views and models above were made inside
            // the world it sets up.
            KControlViewWorld::TearDown();
        }

        /** A command button of that text on the page, for the test device. */
        CommandButton& makeButton (const juce::String& text, const juce::String& onText = "Go")
        {
            auto model = std::make_unique<KControlButtonComponent>();
            model->KobjectInitialize();
            // The off label is where the view finds its command, so it must be set before the view
            // is built below.
            model->KsetOffLabel (text);
            model->KsetOnLabel (onText);
            model->KsetControlDeviceID (kViewDevice);
            // Buttons are stacked by their index: the first lies at y 10, the second at y 50. With
            // a height of 30 and a pitch of 40 they never overlap.
            model->KsetComponentSizeAndPosition (10, 10 + 40 * (int) models.size(), 100, 30);
            // Made before the model is appended, while models.size() is still this button's index;
            // the first one is therefore named "b0".
            auto view = KmakeViewOf<CommandButton> (*model, 1, "b" + juce::String (models.size()));
            models.push_back (std::move (model));
            buttons.push_back (std::move (view));
            // The reference stays valid when later calls grow the vector, since growth moves the
            // owning pointers and not the buttons themselves.
            return *buttons.back();
        }

        // Calls the click handler directly instead of simulating a mouse click. The framework's
        // own click handling, with its enabled check and its toggling, does not run, so any change
        // of state seen after a press comes from the view's handler.
        static void press (CommandButton& button) { button.buttonClicked (&button.KgetCommandButton()); }

        juce::File writeFile (const juce::String& name, const juce::String& content)
        {
            const auto file = files.KgetFolder().getChildFile (name);
            // A failed write is recorded but does not stop the test; the file is returned either
            // way.
            EXPECT_TRUE (file.replaceWithText (content));
            return file;
        }

        juce::StringArray boxes() const
        {
            // Gives one line per box, its kind as a number, a space and the message, so a single
            // string comparison covers both kind and text. File choosers are left out. The list
            // covers the whole test so far: a second press adds boxes()[1] and does not start
            // again at 0.
            juce::StringArray lines;
            for (const auto& request : answerer.KgetRequests())
                if (request.kind != KDialogKind::openFile && request.kind != KDialogKind::saveFile)
                    lines.add (juce::String ((int) request.kind) + " " + request.message);
            return lines;
        }

        KTest::KTemporaryAppData appData;
        KTest::KTemporaryFolder files;
        // Declared before the buttons so that, with members destroyed in reverse order, the models
        // outlive the views even if TearDown did not clear them.
        std::vector<std::unique_ptr<KControlButtonComponent>> models;
        std::vector<std::unique_ptr<CommandButton>> buttons;
    };
}

// Needs no fixture because the lookup is a static function of the tag text alone.
TEST (CustomButtonTags, EveryTagNamesItsCommandExactly)
{
    // The last four rows hold the misses, which all give 0: the comparison is case-sensitive
    // ("&*LINK", "&*fir"), the "&*" prefix is required ("link"), and an empty text names no
    // command.
    const std::pair<const char*, int> cases[] = {
        { "&*link", 1 }, { "&*FIR", 2 }, { "&*IMPORT_SPEAK", 3 }, { "&*SAVE_SPEAK", 4 }, { "&*IMPORT_PRESET", 5 },
        { "&*SAVE_PRESET", 6 }, { "&*IMPORT_DIAGRAM", 7 }, { "&*WIRING_DIAGRAM", 8 }, { "&*STORE_PRESET", 9 },
        { "&*RECALL_PRESET", 10 }, { "&*DELETE_PRESET", 11 }, { "&*PRESET_NAME", 12 }, { "&*SPEAK_NAME", 13 },
        { "&*LINK", 0 }, { "&*fir", 0 }, { "link", 0 }, { "", 0 },
    };
    for (const auto& [tag, command] : cases)
        EXPECT_EQ (command, CommandButton::KgetCommandOfTag (tag)) << tag;
}

// Checks the same buttons twice, before and after slot 5 is filled. Nothing refreshes them in
// between, so they have to follow the preset manager by themselves.
TEST_F (CustomButtonView, EnabledStatesFollowThePresetSlot)
{
    struct Case { const char* text; bool emptySlot; bool storedSlot; };
    // Importing into slot 5 is possible only while the slot is empty, whereas recall, delete and
    // the wiring diagram need a stored preset. Import with number 100 addresses no slot and
    // therefore stays enabled in both states.
    const Case cases[] = {
        { "&*IMPORT_PRESET%5", true, false },
        { "&*WIRING_DIAGRAM%5", false, true },
        { "&*STORE_PRESET%5", false, false },
        { "&*RECALL_PRESET%5", false, true },
        { "&*DELETE_PRESET%5", false, true },
        { "&*SAVE_PRESET%5", true, true },
        { "&*FIR%5", true, true },
        { "&*IMPORT_PRESET%100", true, true },
    };
    for (const auto& c : cases)
        makeButton (c.text);
    // The index works for both lists because the loop above made one button per row, in row order.
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (cases[i].emptySlot, buttons[i]->KgetCommandButton().isEnabled()) << cases[i].text << " empty";

    const auto source = writeFile ("five.spz", "<PRESET/>");
    // The store has to succeed, or the second column of the table would be compared against a slot
    // that is still empty.
    ASSERT_TRUE (KProcessorPresetManager::KgetInstance()->KstorePreset (kViewDevice, 5, source));
    for (size_t i = 0; i < std::size (cases); ++i)
        EXPECT_EQ (cases[i].storedSlot, buttons[i]->KgetCommandButton().isEnabled()) << cases[i].text << " stored";
}

TEST_F (CustomButtonView, NumbersAreReadInEightBitsAndUnknownTagsShowNothing)
{
    // The second number does not fit in eight bits: 300 - 256 leaves 44.
    auto& link = makeButton ("&*link%1%300%3");
    EXPECT_EQ (CommandButton::kLink, link.KgetCommand());
    EXPECT_EQ (44, link.KgetNumber (2));
    // A link button that is not switched on shows "OFF", not its tag.
    EXPECT_EQ ("OFF", link.KgetCommandButton().getButtonText());

    auto& unknown = makeButton ("&*NOTHING%5");
    EXPECT_EQ (0, unknown.KgetCommand());
    // The blocking, edit and selection thumbs are children that any control view may carry. Each
    // is subtracted only if it exists, and what is left must be 0: an unknown tag adds no button,
    // label or box.
    EXPECT_EQ (0, unknown.getNumChildComponents() - (unknown.KgetBlockingThumb() != nullptr ? 1 : 0)
                      - (unknown.KgetEditThumb() != nullptr ? 1 : 0) - (unknown.KgetSelectionThumb() != nullptr ? 1 : 0));
}

// The first two numbers of the tag select the link and the third is the value stored for it.
// Buttons that share the first two numbers therefore exclude each other.
TEST_F (CustomButtonView, LinkButtonsOfOneGroupSwitchEachOtherOff)
{
    auto& three = makeButton ("&*link%1%2%3", "ON 3");
    auto& four = makeButton ("&*link%1%2%4", "ON 4");
    // Both tags begin with %1%2, so both buttons must land in the same radio group although their
    // third numbers differ.
    ASSERT_EQ (13, three.KgetRadioGroup());
    ASSERT_EQ (13, four.KgetRadioGroup());
    auto* links = KDeviceLinkTable::KgetInstance();

    press (three);
    EXPECT_EQ (3, links->KfindLink (kViewDevice, 1, 2));
    EXPECT_EQ ("ON 3", three.KgetCommandButton().getButtonText());

    press (four);
    EXPECT_EQ (4, links->KfindLink (kViewDevice, 1, 2));
    // This button was not pressed again; it went off because its neighbour in the group went on.
    EXPECT_FALSE (three.KgetCommandButton().getToggleState());
    EXPECT_EQ ("OFF", three.KgetCommandButton().getButtonText());
    EXPECT_TRUE (four.KgetCommandButton().getToggleState());

    // Pressing the button that is already on acts as a switch-off and leaves no link, which the
    // table reports as -1.
    press (four);
    EXPECT_EQ (-1, links->KfindLink (kViewDevice, 1, 2)) << "switching off clears the link";
    EXPECT_EQ ("OFF", four.KgetCommandButton().getButtonText());

    // The argument order differs from KfindLink: the linked number 4 stands before the 2 that
    // KfindLink takes last. Swapping them would store a link that the tag %1%2%4 does not match.
    links->KsetLink (kViewDevice, 1, 4, 2);
    // Made after the link was stored, so this checks the state a view takes from the table when it
    // is built, without any press.
    auto& again = makeButton ("&*link%1%2%4", "ON 4");
    EXPECT_TRUE (again.KgetCommandButton().getToggleState()) << "a stored link shows on";
    EXPECT_EQ ("ON 4", again.KgetCommandButton().getButtonText());
}

// Number 100 loads the chosen file at once and reports the outcome in a box; number 7 stores the
// file into a slot and reports through the button's state alone.
TEST_F (CustomButtonView, ImportingAPresetReportsSuccessOnlyWhenItLoaded)
{
    auto& now = makeButton ("&*IMPORT_PRESET%100");
    const auto bad = writeFile ("bad.spz", "not a preset");
    // The first answer picks the file in the chooser and the second closes the warning that
    // follows. In the other order the path would go to the wrong dialog.
    answerer.KaddAnswer (0, bad.getFullPathName());
    answerer.KaddAnswer (0);
    press (now);
    ASSERT_EQ (1, boxes().size()) << boxes().joinIntoString ("|");
    EXPECT_TRUE (boxes()[0].startsWith (juce::String ((int) KDialogKind::warningOkCancel) + " ")) << boxes()[0];
    EXPECT_EQ (juce::String ((int) KDialogKind::warningOkCancel) + " " + KUtility::KgetLocalizedMessageText (505) + bad.getFullPathName(),
               boxes()[0]) << "the preset message of the processor panel, which names the file";
    // Request 0 is the file chooser, which boxes() leaves out, so it is read from the answerer
    // directly.
    EXPECT_EQ ("Please select a preset file", answerer.KgetRequests()[0].title);
    EXPECT_EQ ("*.spz", answerer.KgetRequests()[0].filePatterns);

    const auto saved = files.KgetFolder().getChildFile ("saved.spz");
    // The program's own writer produces this file, so the import gets content that it must be able
    // to load.
    ASSERT_TRUE (KControlDSPData::KgetInstance()->KsavePresetXML (kViewDevice, saved, -1));
    answerer.KaddAnswer (0, saved.getFullPathName());
    press (now);
    ASSERT_EQ (2, boxes().size()) << boxes().joinIntoString ("|");
    EXPECT_EQ (juce::String ((int) KDialogKind::information) + " Successfully imported preset parameters.", boxes()[1]);

    auto& slot = makeButton ("&*IMPORT_PRESET%7");
    // A bare PRESET element is enough here, since this import stores the file and does not load
    // its values into the device.
    const auto good = writeFile ("seven.spz", "<PRESET/>");
    answerer.KaddAnswer (0, good.getFullPathName());
    press (slot);
    EXPECT_TRUE (KProcessorPresetManager::KgetInstance()->KisPresetStored (kViewDevice, 7));
    EXPECT_FALSE (slot.KgetCommandButton().isEnabled()) << "the slot is taken now";
    // The count is still 2 from the two immediate imports above.
    EXPECT_EQ (2, boxes().size()) << "storing into a slot shows no box";
}

// A preset imported at once (numbers from 100 on) goes into the device as the panel's own
// import and a recall do: the device is muted before its first value and unmuted after its
// last, whether the file loaded or not, and the user is told only once it is unmuted. A preset
// stored into a slot sends the device nothing.
TEST_F (CustomButtonView, AnImmediatePresetImportMutesTheDeviceWhileItsValuesGoIn)
{
    KTest::KPembraCommandRecorder device (kViewDevice);
    // Deletes the proxy manager when the test ends, also when an ASSERT returns early. It is
    // declared after the recorder and so runs before the recorder is destroyed; the registered
    // proxy then never outlives the device it talks to.
    struct ForgetDevices
    {
        ~ForgetDevices() { KPembraDeviceProxyManager::KdeleteInstance(); }
    } forget;
    bool added = false;
    KPembraDeviceProxyManager::KgetInstance()->kaddDeviceProxy (kViewDevice, "T4", std::make_unique<KDeviceProxy> (device.KmakeRecord()), added);
    ASSERT_TRUE (added);
    // Ties two records together: the frames that reach the simulated device, and the number of
    // parameter values written by the time each frame arrived.
    KTest::KPembraMuteJournal journal (device, recording.writes);
    // The dialogs of this test are read from this answerer, not from the fixture's, so boxes()
    // cannot be used here. For each request it notes how many frames the device had received by
    // then.
    KTest::KFrameTimedAnswerer timed;
    timed.device = &device;

    const auto good = files.KgetFolder().getChildFile ("hall.spz");
    ASSERT_TRUE (KControlDSPData::KgetInstance()->KsavePresetXML (kViewDevice, good, -1));
    const auto bad = writeFile ("bad.spz", "not a preset");
    auto& now = makeButton ("&*IMPORT_PRESET%100");
    auto& slot = makeButton ("&*IMPORT_PRESET%7");

    // The field told is the kind of the last dialog raised. For the slot case that is the file
    // chooser itself, meaning that nothing followed it.
    const struct
    {
        const char* name;
        CommandButton& button;
        juce::File file;
        bool valuesGo;
        bool muted;
        KDialogKind told;
    } cases[] = {
        { "a preset file loaded at once", now, good, true, true, KDialogKind::information },
        { "a file that does not load", now, bad, false, true, KDialogKind::warningOkCancel },
        { "a preset stored into its slot", slot, good, false, false, KDialogKind::openFile },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The journal counts values from the start of this list, so it must be empty before the
        // press for the mute to appear at count 0.
        recording.writes.clear();
        timed.framesBefore.clear();
        // Requests and frames pile up over the cases, so the checks below work with the increase
        // since this point.
        const auto asked = timed.KgetRequests().size();
        const auto framesBefore = device.KgetFrames().size();
        // Two answers are queued for each case, but the slot case raises only the file chooser and
        // leaves the second unused. It therefore has to stay the last row, or the leftover would
        // answer the next case's chooser.
        timed.KaddAnswer (0, c.file.getFullPathName());
        timed.KaddAnswer (0);
        press (c.button);

        const int values = (int) recording.writes.size();
        EXPECT_EQ (c.valuesGo, values > 0);
        const auto frames = journal.Ktake();
        if (c.muted)
        {
            // The mute arrives with 0 values written and the unmute with all of them written. For
            // a file that does not load, values is 0 and both frames carry the count 0.
            EXPECT_EQ ((juce::StringArray { KTest::KPembraMuteJournal::KmuteOn (0), KTest::KPembraMuteJournal::KmuteOff (values) }), frames);
        }
        else
        {
            EXPECT_TRUE (frames.isEmpty()) << frames.joinIntoString ("|");
        }
        // One request for the file chooser, plus one for the result box where the case has one.
        ASSERT_EQ (asked + (c.told == KDialogKind::openFile ? 1 : 2), timed.KgetRequests().size());
        EXPECT_EQ (c.told, timed.KgetRequests().back().kind);
        if (c.muted)
        {
            // Exactly two frames, the mute and the unmute, lie between the press and the box. The
            // preset's values do not add to this count because they go to the recording proxies
            // and not to the simulated device.
            EXPECT_EQ (framesBefore + 2, timed.framesBefore.back()) << "the user is told after the unmute";
        }
    }
}

// A successful save is silent; a failed one gives a single warning that names the target and the
// reason.
TEST_F (CustomButtonView, SavingAPresetWarnsWhenTheFileCannotBeWritten)
{
    auto& save = makeButton ("&*SAVE_PRESET");
    const auto saved = files.KgetFolder().getChildFile ("saved.spz");
    answerer.KaddAnswer (0, saved.getFullPathName());
    press (save);
    EXPECT_TRUE (saved.existsAsFile());
    EXPECT_TRUE (boxes().isEmpty()) << boxes().joinIntoString ("|");
    EXPECT_EQ ("Please select a preset file to save to.", answerer.KgetRequests()[0].title);

    // A folder stands where the file should go: the user is told, not only the log.
    const auto taken = files.KgetFolder().getChildFile ("taken.spz");
    ASSERT_TRUE (taken.createDirectory().wasOk());
    // The file inside keeps the folder from being removed as an empty one, so the save cannot
    // clear its target out of the way.
    ASSERT_TRUE (taken.getChildFile ("kept.txt").replaceWithText ("the user's"));
    answerer.KaddAnswer (0, taken.getFullPathName());
    answerer.KaddAnswer (0);
    press (save);
    ASSERT_EQ (1, boxes().size());
    EXPECT_EQ (juce::String ((int) KDialogKind::warningOkCancel) + " " + KUtility::KgetLocalizedMessageText (506) + taken.getFullPathName()
                   + "\n\n" + KUtility::KgetLocalizedMessageText (KUtility::kMessageFileNotWritable),
               boxes()[0]);
    // The comparison above takes the same table text on both sides and would hold for a wrong
    // entry too; this pins the wording itself.
    EXPECT_TRUE (KUtility::KgetLocalizedMessageText (506).startsWith ("The preset parameters could not be saved"));
    EXPECT_TRUE (taken.isDirectory());
}

TEST_F (CustomButtonView, AFailedFIRImportShowsItsErrorAndACancelShowsNothing)
{
    auto& fir = makeButton ("&*FIR%2");
    // The answer -1 cancels the file chooser. With no file chosen there is nothing to import and
    // nothing to report.
    answerer.KaddAnswer (-1);
    press (fir);
    EXPECT_TRUE (boxes().isEmpty()) << boxes().joinIntoString ("|");
    EXPECT_EQ ("Select the coefficient file", answerer.KgetRequests()[0].title);

    // An empty file holds no coefficients, which makes the import fail after the file was chosen.
    const auto bad = writeFile ("bad.txt", "");
    answerer.KaddAnswer (0, bad.getFullPathName());
    answerer.KaddAnswer (0);
    press (fir);
    ASSERT_EQ (1, boxes().size());
    // The kind's digit and the space after it take two characters, so anything longer proves that
    // the box has a message.
    EXPECT_GT (boxes()[0].length(), 2) << "the import's own error text";
}

namespace
{
    // The dialog of that class shown in the window, or null.
    template <typename Dialog>
    Dialog* dialogIn (juce::Component& window)
    {
        // Searches depth first: a child is tested, then its whole subtree, before the next
        // sibling. The window passed in is not tested itself, only what lies below it.
        for (auto* child : window.getChildren())
        {
            if (auto* dialog = dynamic_cast<Dialog*> (child))
                return dialog;
            if (auto* inner = dialogIn<Dialog> (*child))
                return inner;
        }
        return nullptr;
    }

    // The frames that reached the simulated device, its connection's keep-alives left out.
    std::vector<std::string> commandsTo (KTest::KPembraCommandRecorder& device)
    {
        std::vector<std::string> commands;
        // Keep-alives are sent by the connection and not by the button, so counting them would
        // make the comparison depend on timing. The order of the other frames is kept.
        for (const auto& request : device.Kdevice().KgetRequests())
            if (KTest::KPembraDeviceSimulator::KcommandWordOf (request) != "KeepAlive")
                commands.push_back (request);
        return commands;
    }
}

// A good coefficient file goes to the filter's coefficient block on the device as one SetStr
// frame: the block path of FIR number 2 and the values as big-endian floats in hex pairs.
TEST_F (CustomButtonView, AGoodFIRFileIsSentToTheFiltersCoefficientBlock)
{
    KTest::KPembraCommandRecorder device;
    bool added = false;
    KPembraDeviceProxyManager::KgetInstance()->kaddDeviceProxy (kViewDevice, "T4", std::make_unique<KDeviceProxy> (device.KmakeRecord()), added);
    ASSERT_TRUE (added);

    auto& fir = makeButton ("&*FIR%2");
    // One coefficient per line. As floats with the high byte first, 0.5 is 3f 00 00 00, -0.25 is
    // be 80 00 00 and 1 is 3f 80 00 00, in the order of the lines.
    const auto good = writeFile ("taps.txt", "0.5\n-0.25\n1\n");
    answerer.KaddAnswer (0, good.getFullPathName());
    press (fir);
    EXPECT_TRUE (boxes().isEmpty()) << boxes().joinIntoString ("|");
    // The command is sent and answered before the press returns.
    using namespace std::string_literals;
    // The frame contains a zero byte before its final carriage return. The s suffix builds the
    // string with its full length; a plain literal would be cut at that zero.
    const std::vector<std::string> expected { "\x1bSetStr /D_B/CUSTFIR0/233/0/255/0/6:3f 00 00 00 be 80 00 00 3f 80 00 00\0\r"s };
    EXPECT_EQ (expected, commandsTo (device));

    // A filter number the processor does not have, and a device that is not known, take nothing.
    auto& missing = makeButton ("&*FIR%200");
    answerer.KaddAnswer (0, good.getFullPathName());
    press (missing);
    // With the manager gone the device is no longer known to the program, while the local recorder
    // can still be read for the final comparison.
    KPembraDeviceProxyManager::KdeleteInstance();
    answerer.KaddAnswer (0, good.getFullPathName());
    press (fir);
    // Still the single frame of the first press: neither of the two later presses added one.
    EXPECT_EQ (expected, commandsTo (device));
    EXPECT_TRUE (boxes().isEmpty()) << boxes().joinIntoString ("|");
}

// Traced on the delete button: each press raises one question, and the preset is removed only
// after the confirming answer.
TEST_F (CustomButtonView, RecallAndDeleteAskFirst)
{
    const auto source = writeFile ("three.spz", "<PRESET/>");
    auto* presets = KProcessorPresetManager::KgetInstance();
    ASSERT_TRUE (presets->KstorePreset (kViewDevice, 3, source));
    auto& remove = makeButton ("&*DELETE_PRESET%3");
    ASSERT_TRUE (remove.KgetCommandButton().isEnabled());

    // For these question boxes 1 is Cancel and 0 is OK.
    answerer.KaddAnswer (1);
    press (remove);
    EXPECT_TRUE (presets->KisPresetStored (kViewDevice, 3)) << "Cancel keeps it";
    answerer.KaddAnswer (0);
    press (remove);
    EXPECT_FALSE (presets->KisPresetStored (kViewDevice, 3));
    EXPECT_FALSE (remove.KgetCommandButton().isEnabled());
    ASSERT_EQ (2, boxes().size());
    EXPECT_TRUE (boxes()[0].contains ("Delete preset")) << boxes()[0];
}

// A name tag with a slot number shows a plain label in place of a button, and the label follows
// the slot without a refresh.
TEST_F (CustomButtonView, APresetNameLabelShowsTheSlotsNameAsItChanges)
{
    auto& name = makeButton ("&*PRESET_NAME%3");
    EXPECT_EQ (CommandButton::kPresetName, name.KgetCommand());
    EXPECT_TRUE (name.KgetNameLabel().isVisible());
    EXPECT_FALSE (name.KgetCommandButton().isVisible()) << "a name has no button";
    EXPECT_EQ ("", name.KgetNameLabel().getText());

    // The label's text comes from the PRESET_NAME attribute of the stored file, not from the
    // file's name.
    const auto source = writeFile ("three.spz", R"(<PRESET PRESET_NAME="Evening"/>)");
    ASSERT_TRUE (KProcessorPresetManager::KgetInstance()->KstorePreset (kViewDevice, 3, source));
    EXPECT_EQ ("Evening", name.KgetNameLabel().getText());
    // One pixel is left free on each side: a view of 100 by 30 gives a label of 98 by 28 at (1,
    // 1).
    EXPECT_EQ (juce::Rectangle<int> (1, 1, name.getWidth() - 2, name.getHeight() - 2), name.KgetNameLabel().getBounds());
}

// The current-preset name (number 255) and the speaker names show a live box bound to the
// device's name entry, taking the name's bytes as text; a speaker channel the processor does
// not have shows nothing.
TEST_F (CustomButtonView, NameBoxesAreBoundToTheDevicesNameEntries)
{
    // Must run before the buttons are made, because the name box gets its view through the
    // registered constructors.
    KControlViews::KregisterConstructors();
    struct Case
    {
        const char* text;
        int moduleID;  // of the bound entry; 0: no box
        bool nonControllable;
    };
    // The speaker entries follow the channel number: channel 0 is module 367 and channel 3 is 367
    // + 3 = 370. Channel 8 gets no entry.
    const Case cases[] { { "&*PRESET_NAME%255", 63, false }, { "&*SPEAK_NAME%0", 367, true }, { "&*SPEAK_NAME%3", 370, true },
                         { "&*SPEAK_NAME%8", 0, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto& button = makeButton (c.text);
        EXPECT_FALSE (button.KgetNameLabel().isVisible());
        EXPECT_FALSE (button.KgetCommandButton().isVisible());
        auto* box = button.KgetNameBox();
        if (c.moduleID == 0)
        {
            // Both outcomes count as showing nothing: no box at all, or a box that never got a
            // view.
            EXPECT_TRUE (box == nullptr || box->KgetView() == nullptr);
            continue;
        }
        ASSERT_NE (nullptr, box);
        auto* control = box->KgetControl();
        ASSERT_NE (nullptr, control);
        auto* identifier = control->KgetFirstDSPParameterID();
        ASSERT_NE (nullptr, identifier);
        EXPECT_EQ (c.moduleID, identifier->KgetModuleID());
        EXPECT_EQ (kViewDevice, identifier->KgetDevicePhysicalID());
        EXPECT_EQ (4, control->KgetValueType());
        EXPECT_EQ (3, control->KgetHexConversion());
        EXPECT_EQ (c.nonControllable, control->KisNonControllable());

        auto* view = box->KgetView();
        ASSERT_NE (nullptr, view);
        // The box's view is a child of the button, so it moves and hides with it.
        EXPECT_EQ (&button, view->getParentComponent());
        EXPECT_TRUE (view->isVisible());
        EXPECT_EQ (juce::Rectangle<int> (1, 1, button.getWidth() - 2, button.getHeight() - 2), view->getBounds());
        // The box only displays the name, even for the preset name, whose control is not marked
        // non-controllable.
        EXPECT_FALSE (view->KisEditable());
        EXPECT_EQ (juce::Justification (juce::Justification::centred), view->KgetLabel().getJustificationType());
    }
}

// The wiring diagram opens the image window with the picture stored with the preset, or
// without a picture when there is none.
TEST_F (CustomButtonView, TheWiringDiagramShowsThePresetsPicture)
{
    const auto source = writeFile ("five.spz", "<PRESET/>");
    auto* presets = KProcessorPresetManager::KgetInstance();
    ASSERT_TRUE (presets->KstorePreset (kViewDevice, 5, source));
    auto& diagram = makeButton ("&*WIRING_DIAGRAM%5");

    // A picture that decodes: the framework's PNG reader is not safe on broken data.
    juce::MemoryOutputStream encoded;
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 2, 2, true), encoded));
    const juce::MemoryBlock picture = encoded.getMemoryBlock();
    // The case without a picture has to come first, since a picture, once set, stays with the
    // preset.
    for (const bool withPicture : { false, true })
    {
        SCOPED_TRACE (withPicture);
        if (withPicture)
            presets->KsetPresetImage (kViewDevice, 5, &picture);
        press (diagram);
        // The press returns while the dialog is still open, so the window can be looked up as the
        // current modal component.
        auto* window = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (nullptr, window);
        auto* shown = dialogIn<KImageDialog> (*window);
        ASSERT_NE (nullptr, shown);
        if (withPicture)
        {
            ASSERT_NE (nullptr, shown->KgetImageData());
            EXPECT_EQ (picture, *shown->KgetImageData());
        }
        else
        {
            EXPECT_EQ (nullptr, shown->KgetImageData());
        }
        window->exitModalState (0);
        // Closing finishes in the message loop. Without this wait the next pass could find the old
        // window instead of its own.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
    }
    KBaseDialog::KreleaseCachedDialogs();
}

// The speaker buttons open the speaker-parameter dialog for the button's device, in the mode
// of the button.
TEST_F (CustomButtonView, SpeakerButtonsOpenTheSpeakerParametersOfTheirDevice)
{
    // The dialog contains control views, which are created through the registered constructors.
    KControlViews::KregisterConstructors();
    const struct
    {
        const char* text;
        int mode;
    } cases[] { { "&*IMPORT_SPEAK", KSpeakerParameterDialog::importMode }, { "&*SAVE_SPEAK", KSpeakerParameterDialog::saveMode } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto& button = makeButton (c.text);
        press (button);
        auto* window = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE (nullptr, window);
        auto* dialog = dialogIn<KSpeakerParameterDialog> (*window);
        ASSERT_NE (nullptr, dialog);
        EXPECT_EQ (c.mode, dialog->KgetMode());
        // The tag carries no device, so the dialog must have taken it from the button's model.
        EXPECT_EQ (kViewDevice, dialog->KgetDeviceID());
        window->exitModalState (0);
        // The window of the first mode has to be gone before the second button is pressed, or the
        // modal lookup could return the wrong dialog.
        ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
    }
    KBaseDialog::KreleaseCachedDialogs();
}
