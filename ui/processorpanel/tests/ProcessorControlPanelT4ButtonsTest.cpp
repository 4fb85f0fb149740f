/*
 * Drives the pages by simulated mouse clicks and checks what comes out at the other end. For the
 * preset page a click opens a dialog, a scripted answerer replies with a path or a cancel, and the
 * control data then reads or writes the file; values sent to the device land in a list of recorded
 * writes, while the mute commands are recorded as frames by a separate device recorder. A journal
 * ties the two together by noting how many values had been written when each mute frame went out.
 * The last tests click page buttons and link toggles inside a whole editor and look at the page
 * shown and at the shared link table. The fixture deletes the shared instances after each test, so
 * that every test starts with fresh ones.
 */
#include "dsp/KControlDSPData.h"
#include "dsp/KProcessorPresetManager.h"
#include "foundation/KDeviceLinkTable.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KRegularFile.h"
#include "foundation/KSystemSettings.h"
#include "proxies/KDeviceProxy.h"
#include "proxies/KPembraDeviceProxyManager.h"
#include "proxies/tests/KDSPRecordingProxy.h"
#include "proxies/tests/KPembraMuteJournal.h"
#include "services/tests/KPembraCommandRecorder.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/controlviews/KGUIDrawingViews.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/dialogs/KSpeakerParameterDialog.h"
#include "ui/editors/KEditorRegistration.h"
#include "ui/processorpanel/KProcessorControlPanelEditorT4.h"

#include <gtest/gtest.h>


// The buttons of the T4 processor's pages: page buttons that the editor follows, link toggles,
// and the preset page's speaker parameters and preset files, with the device muted while a
// preset is loaded into it.
namespace
{
    using Editor = KProcessorControlPanelEditorT4;
    // The upper half is not zero, so a page that dropped or swapped the halves would end up with
    // another device: the low word is 0x55667788 and the high word 0x44.
    constexpr juce::uint64 t4ButtonDevice = 0x0000004455667788ull;

    void clickButton (juce::Button& button)
    {
        KTest::Kclick (button, button.getLocalBounds().getCentre());
    }

    /** Scrolls the page so that the button shows, then clicks it. */
    void clickOnPage (KProcessorControlPanelT4& page, juce::Button& button)
    {
        // Leaves a margin of 10 pixels before the button, held at 0 near the edges: a button at
        // (20, 60) scrolls the view to (10, 50). The button's position is relative to its parent,
        // so it has to sit directly in the scrolled content.
        page.setViewPosition (juce::jmax (0, button.getX() - 10), juce::jmax (0, button.getY() - 10));
        clickButton (button);
    }

    /** The preset page, with its three buttons in their slots also where its builder has not
        made them. */
    class PresetPage : public KProcessorControlPanelT4
    {
    public:
        // Splits the 64-bit device ID into the two words the base class takes, low word first.
        PresetPage (KControlDSPData* data, juce::uint64 device)
            : KProcessorControlPanelT4 (data, kPresetPageType, (juce::uint32) (device & 0xffffffffu), (juce::uint32) (device >> 32), 0)
        {
            // Indexed by slot number, so the three slot constants have to stay within 0 to 2 and
            // in this order.
            const char* const texts[] = { "Import Speaker Parameters", "Import Preset", "Save Preset" };
            // A slot that already has a button is left alone, so the tests press the page's real
            // button where there is one.
            for (int slot : { kImportSpeakerParametersSlot, kImportPresetSlot, kSavePresetSlot })
                if (KgetSingleButton (slot) == nullptr)
                    kaddSingleButton (slot, KButtonRecipe (texts[slot], { 20, 20 + 40 * slot, 220, 30 }));
            // Sized here if nothing has given the content a width. The lowest added button ends at
            // 20 + 80 + 30 = 130 and the widest at 240, so 300 by 200 holds them all.
            if (KgetContentComponent()->getWidth() == 0)
                ksetContentSize (300, 200);
            setSize (600, 400);
        }

        // A failed ASSERT leaves this method but not the calling test, which goes on without the
        // click and fails at its later checks.
        void Kpress (int slot)
        {
            auto* button = KgetSingleButton (slot);
            ASSERT_NE (nullptr, button);
            clickOnPage (*this, *button);
        }
    };

    using MuteJournal = KTest::KPembraMuteJournal;
    using TimedAnswerer = KTest::KFrameTimedAnswerer;

    // Shared set-up for the button tests. The members are built before the constructor's body and
    // destroyed after the destructor's body, so the log folder is ready when the browse folder is
    // set, and the recorders still exist while the shared instances are deleted.
    class ProcessorControlPanelT4ButtonsTest : public ::testing::Test
    {
    protected:
        ProcessorControlPanelT4ButtonsTest()
        {
            KCanvasViews::KregisterConstructors();
            KControlViews::KregisterConstructors();
            KEditors::KregisterConstructors();
            // The system settings outlive a single test, so the folder is kept here and put back
            // by the destructor.
            previousFolder = KUtility::KgetSystemSettings().lastBrowseFolder;
            KUtility::KgetSystemSettings().lastBrowseFolder = log.KgetAppData().KgetHome();
        }

        ~ProcessorControlPanelT4ButtonsTest() override
        {
            // The cached dialogs go before the control data, because a speaker dialog holds a
            // pointer to it.
            KBaseDialog::KreleaseCachedDialogs();
            KProcessorPresetManager::KdeleteInstance();
            KControlDSPData::KdeleteInstance();
            KPembraDeviceProxyManager::KdeleteInstance();
            KDeviceLinkTable::KdeleteInstance();
            KUtility::KgetSystemSettings().lastBrowseFolder = previousFolder;
        }

        /** Makes the device known to its family, so that it has a device service. */
        void knowDevice (KTest::KPembraCommandRecorder& device)
        {
            bool added = false;
            KPembraDeviceProxyManager::KgetInstance()->kaddDeviceProxy (t4ButtonDevice, "T4", std::make_unique<KDeviceProxy> (device.KmakeRecord()), added);
            ASSERT_TRUE (added);
        }

        // Can be called again with the same name: creating a folder that exists succeeds and
        // leaves its files in place.
        juce::File folder (const char* name) const
        {
            auto made = log.KgetAppData().KgetHome().getChildFile (name);
            made.createDirectory();
            return made;
        }

        KTest::KLogCapture log { 1 };
        KTest::KScopedCoreObjects coreObjects;
        // Its list of writes holds the values sent to the device; an empty list means that nothing
        // was loaded.
        KTest::KScopedDSPRecordingProxies proxies;
        // Also notes, for each dialog, how many frames the device had received before it opened.
        // That needs its device pointer set, so the tests that read framesBefore set it first.
        TimedAnswerer answerer;
        juce::File previousFolder;
    };

    // The frames expected for mute on and mute off. The journal adds " after N" to each, N being
    // the number of values written by then.
    const juce::String muteOn = KTest::KPembraCommandRecorder::KsetFrame ("/Dev/Mute", "1");
    const juce::String muteOff = KTest::KPembraCommandRecorder::KsetFrame ("/Dev/Mute", "0");
}

//==============================================================================
// A preset saved from the device and imported again: the file dialogs ask for "*.spz" files,
// and the import mutes the device before its first value and unmutes it after its last.
TEST_F (ProcessorControlPanelT4ButtonsTest, APresetIsSavedAndImportedWithTheDeviceMutedMeanwhile)
{
    KTest::KPembraCommandRecorder device (t4ButtonDevice);
    knowDevice (device);
    MuteJournal journal (device, proxies.writes);
    answerer.device = &device;
    auto* data = KControlDSPData::KgetInstance();
    PresetPage page (data, t4ButtonDevice);
    KTest::KOnDesktop shown (page);

    const auto file = folder ("presets").getChildFile ("Hall.spz");
    // Queued before the click, because the dialog is answered while the click is being handled. A
    // result of 0 with a path accepts that file; the cancel test answers with 1 and no path.
    answerer.KaddAnswer (0, file.getFullPathName());
    page.Kpress (KProcessorControlPanelT4::kSavePresetSlot);
    ASSERT_TRUE (file.existsAsFile());
    // Parsing the file shows that the save wrote real XML with the expected root, and not just an
    // empty file.
    EXPECT_EQ ("PEMBRA_PRESET", juce::parseXML (file)->getTagName());
    EXPECT_TRUE (journal.Ktake().isEmpty()) << "saving sends nothing";
    EXPECT_TRUE (proxies.writes.empty());

    answerer.KaddAnswer (0, file.getFullPathName());
    page.Kpress (KProcessorControlPanelT4::kImportPresetSlot);
    // The count depends on what the preset holds, so it is taken from the recording. With 40
    // values the journal would have to read mute on "after 0" and mute off "after 40", which
    // leaves no value outside the muted stretch.
    const auto values = (int) proxies.writes.size();
    ASSERT_GT (values, 0);
    EXPECT_EQ ((juce::StringArray { muteOn + " after 0", muteOff + " after " + juce::String (values) }), journal.Ktake());

    const auto& asked = answerer.KgetRequests();
    // The save dialog, the open dialog and the closing information box. The box needs no queued
    // answer, and the successful save shows no box of its own.
    ASSERT_EQ (3u, asked.size());
    const struct
    {
        KDialogKind kind;
        const char* title;
    } expected[] = { { KDialogKind::saveFile, "Please select a preset file to save to." },
                     { KDialogKind::openFile, "Please select a preset file" } };
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (expected[i].kind, asked[i].kind);
        EXPECT_EQ (juce::String (expected[i].title), asked[i].title);
        EXPECT_EQ ("*.spz", asked[i].filePatterns);
    }
    EXPECT_EQ (KDialogKind::information, asked[2].kind);
    EXPECT_EQ (KUtility::KgetLocalizedText (83), asked[2].title);
    EXPECT_EQ ("Successfully imported preset parameters.", asked[2].message);
    // Two frames, mute on and mute off, had been sent when the third dialog opened.
    EXPECT_EQ (2, answerer.framesBefore[2]) << "the success is told after the unmute";
}

// A file that cannot be read still unmutes the device; then the user is warned, and the log
// says which file.
TEST_F (ProcessorControlPanelT4ButtonsTest, AnUnreadablePresetUnmutesTheDeviceThenWarns)
{
    KTest::KPembraCommandRecorder device (t4ButtonDevice);
    knowDevice (device);
    MuteJournal journal (device, proxies.writes);
    answerer.device = &device;
    PresetPage page (KControlDSPData::KgetInstance(), t4ButtonDevice);
    KTest::KOnDesktop shown (page);

    const auto broken = folder ("presets").getChildFile ("Broken.spz");
    // This file exists but is not XML, while the next one is not created at all; both kinds of
    // failure have to take the same way out.
    ASSERT_TRUE (broken.replaceWithText ("no preset in this text"));
    const auto missing = folder ("presets").getChildFile ("Gone.spz");

    for (const auto& file : { broken, missing })
    {
        SCOPED_TRACE (file.getFileName());
        // The answerer keeps its requests over both rounds, so each round counts from here: one
        // file dialog and one warning.
        const auto before = answerer.KgetRequests().size();
        proxies.writes.clear();
        answerer.KaddAnswer (0, file.getFullPathName());
        page.Kpress (KProcessorControlPanelT4::kImportPresetSlot);
        // Both frames come after 0 values, so a failed import has sent nothing from the file, yet
        // the mute is still taken back.
        EXPECT_EQ ((juce::StringArray { muteOn + " after 0", muteOff + " after 0" }), journal.Ktake());

        const auto& asked = answerer.KgetRequests();
        ASSERT_EQ (before + 2, asked.size());
        EXPECT_EQ (KDialogKind::warningOkCancel, asked.back().kind);
        EXPECT_EQ (KUtility::KgetLocalizedMessageText (505) + file.getFullPathName(), asked.back().message);
        // Compared with the device's present total and not with a fixed 2, so that the check holds
        // in the second round as well.
        EXPECT_EQ (device.KgetFrames().size(), answerer.framesBefore.back()) << "the warning comes after the unmute";
        EXPECT_TRUE (log.Kcontains ("KProcessorControlPanelT4->buttonClicked: Cannot import preset file " + file.getFullPathName()));
    }
    // The message check above looks up the same text and would pass with any wording, so the start
    // of the text is pinned here.
    EXPECT_TRUE (KUtility::KgetLocalizedMessageText (505).startsWith ("The preset parameters could not be imported"));
}

// A preset that cannot be written is not only logged: the user is warned, with the file.
TEST_F (ProcessorControlPanelT4ButtonsTest, APresetThatCannotBeWrittenWarns)
{
    // No device is made known here, since saving reads from the control data and sends nothing.
    PresetPage page (KControlDSPData::KgetInstance(), t4ButtonDevice);
    KTest::KOnDesktop shown (page);
    const auto target = folder ("presets").getChildFile ("Taken.spz");
    // A folder of the user's stands where the file would go.
    ASSERT_TRUE (target.createDirectory().wasOk());
    // With a file inside, the folder cannot be removed by a plain delete, so it stays in the way
    // even of a save that first clears its target.
    ASSERT_TRUE (target.getChildFile ("kept.txt").replaceWithText ("the user's"));

    answerer.KaddAnswer (0, target.getFullPathName());
    page.Kpress (KProcessorControlPanelT4::kSavePresetSlot);
    const auto& asked = answerer.KgetRequests();
    ASSERT_EQ (2u, asked.size());
    EXPECT_EQ (KDialogKind::warningOkCancel, asked.back().kind);
    // The message is built from the text, the full path, an empty line and then the reason.
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (506) + target.getFullPathName() + "\n\n"
                   + KUtility::KgetLocalizedMessageText (KUtility::kMessageFileNotWritable),
               asked.back().message);
    EXPECT_TRUE (KUtility::KgetLocalizedMessageText (506).startsWith ("The preset parameters could not be saved"));
    EXPECT_TRUE (log.Kcontains ("KProcessorControlPanelT4->buttonClicked: Cannot save preset file " + target.getFullPathName()));
    // The failed save must leave the folder standing.
    EXPECT_TRUE (target.isDirectory());
}

// A cancelled dialog sends, loads, writes and moves nothing.
TEST_F (ProcessorControlPanelT4ButtonsTest, ACancelledFileDialogChangesNothing)
{
    KTest::KPembraCommandRecorder device (t4ButtonDevice);
    knowDevice (device);
    PresetPage page (KControlDSPData::KgetInstance(), t4ButtonDevice);
    KTest::KOnDesktop shown (page);
    // A folder other than the fixture's default, and empty, so that both a moved browse folder and
    // a stray file would show.
    const auto start = folder ("start");
    KUtility::KgetSystemSettings().lastBrowseFolder = start;

    for (int slot : { KProcessorControlPanelT4::kImportPresetSlot, KProcessorControlPanelT4::kSavePresetSlot })
    {
        SCOPED_TRACE (slot);
        answerer.KaddAnswer (1);
        page.Kpress (slot);
        // In the second round this also shows that cancelling the first dialog did not move the
        // start folder.
        EXPECT_EQ (start, answerer.KgetRequests().back().startFolder);
    }
    EXPECT_EQ (2u, answerer.KgetRequests().size()) << "no box after a cancel";
    EXPECT_TRUE (device.KgetFrames().isEmpty());
    EXPECT_TRUE (proxies.writes.empty());
    EXPECT_EQ (start, KUtility::KgetSystemSettings().lastBrowseFolder);
    // The search goes into subfolders too, so a file written deeper down would also be found.
    EXPECT_TRUE (start.findChildFiles (juce::File::findFiles, true).isEmpty()) << "nothing written";
}

// Each file dialog starts where the last chosen file was, whichever button chose it.
TEST_F (ProcessorControlPanelT4ButtonsTest, TheLastUsedFolderFollowsTheChosenFile)
{
    PresetPage page (KControlDSPData::KgetInstance(), t4ButtonDevice);
    KTest::KOnDesktop shown (page);
    const auto first = folder ("first");
    const auto second = folder ("second");

    // Each file is saved before it is imported, so the import finds it. The folder changes between
    // the second and third step, and both buttons get a turn after the other one has chosen.
    const struct
    {
        int slot;
        juce::File chosen;
    } steps[] = { { KProcessorControlPanelT4::kSavePresetSlot, first.getChildFile ("A.spz") },
                  { KProcessorControlPanelT4::kImportPresetSlot, first.getChildFile ("A.spz") },
                  { KProcessorControlPanelT4::kSavePresetSlot, second.getChildFile ("B.spz") },
                  { KProcessorControlPanelT4::kImportPresetSlot, second.getChildFile ("B.spz") } };
    // The dialogs have to start in home, first, first and second: the third step still opens in
    // "first", since "second" is chosen only in that dialog.
    auto expectedStart = log.KgetAppData().KgetHome();
    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.chosen.getFullPathName() + " " + juce::String (step.slot));
        // The index of this step's file dialog. A message box may follow it, so the last request
        // would be the wrong one to look at.
        const auto before = answerer.KgetRequests().size();
        answerer.KaddAnswer (0, step.chosen.getFullPathName());
        page.Kpress (step.slot);
        // Guards the indexing below: without a new request there would be no entry at this
        // position.
        ASSERT_LT (before, answerer.KgetRequests().size());
        EXPECT_EQ (expectedStart, answerer.KgetRequests()[before].startFolder);
        EXPECT_EQ (step.chosen.getParentDirectory(), KUtility::KgetSystemSettings().lastBrowseFolder);
        expectedStart = step.chosen.getParentDirectory();
    }
}

// Without a device service the preset is still loaded, without the mute; without control data
// the dialogs open and nothing is loaded or saved.
TEST_F (ProcessorControlPanelT4ButtonsTest, PresetsWithoutADeviceServiceOrWithoutControlData)
{
    auto* data = KControlDSPData::KgetInstance();
    const auto file = folder ("presets").getChildFile ("Saved.spz");
    // Saved straight through the control data, so that no dialog is used up before the part under
    // test.
    ASSERT_TRUE (data->KsavePresetXML (t4ButtonDevice, file, -1));

    {
        // No device has been made known, so there is nothing to mute through, but the values still
        // have to go out and the success still has to be told. The block ends this page before the
        // next one is made.
        PresetPage page (data, t4ButtonDevice);
        KTest::KOnDesktop shown (page);
        answerer.KaddAnswer (0, file.getFullPathName());
        page.Kpress (KProcessorControlPanelT4::kImportPresetSlot);
        EXPECT_FALSE (proxies.writes.empty()) << "loaded unmuted";
        EXPECT_EQ ("Successfully imported preset parameters.", answerer.KgetRequests().back().message);
    }

    proxies.writes.clear();
    const auto before = answerer.KgetRequests().size();
    // The file to import is the good one from above, so the lack of control data is what keeps it
    // from being loaded.
    PresetPage page (nullptr, t4ButtonDevice);
    KTest::KOnDesktop shown (page);
    const auto target = folder ("presets").getChildFile ("NotWritten.spz");
    answerer.KaddAnswer (0, file.getFullPathName());
    page.Kpress (KProcessorControlPanelT4::kImportPresetSlot);
    answerer.KaddAnswer (0, target.getFullPathName());
    page.Kpress (KProcessorControlPanelT4::kSavePresetSlot);
    // Neither a success nor a warning may follow, as nothing was tried.
    EXPECT_EQ (before + 2, answerer.KgetRequests().size()) << "the two file dialogs, no box";
    EXPECT_TRUE (proxies.writes.empty());
    EXPECT_FALSE (target.exists());
}

// The speaker button opens the one speaker-parameter dialog for the page's device and model, to
// import.
TEST_F (ProcessorControlPanelT4ButtonsTest, TheSpeakerButtonOpensTheSpeakerDialogToImport)
{
    auto* data = KControlDSPData::KgetInstance();
    PresetPage page (data, t4ButtonDevice);
    KTest::KOnDesktop shown (page);
    page.Kpress (KProcessorControlPanelT4::kImportSpeakerParametersSlot);

    // The dialog is not answered by the script; it stays open as a modal window, which is how the
    // test gets hold of it.
    auto* window = juce::Component::getCurrentlyModalComponent();
    ASSERT_NE (nullptr, window);
    EXPECT_EQ ("Import Speaker Parameters", window->getName());
    KSpeakerParameterDialog* dialog = nullptr;
    // The dialog may sit at any depth inside its window, so the children are searched recursively.
    // It is a std::function because the lambda has to call itself, and it does not search inside a
    // dialog it has found.
    std::function<void (juce::Component&)> find = [&] (juce::Component& c) {
        for (auto* child : c.getChildren())
        {
            if (auto* d = dynamic_cast<KSpeakerParameterDialog*> (child))
                dialog = d;
            else
                find (*child);
        }
    };
    find (*window);
    ASSERT_NE (nullptr, dialog);
    EXPECT_EQ (KSpeakerParameterDialog::importMode, dialog->KgetMode());
    EXPECT_EQ (t4ButtonDevice, dialog->KgetDeviceID());
    EXPECT_EQ (data, dialog->KgetControlData());
    // Asking again for the same control data and device has to return the very dialog on screen,
    // not a second one.
    EXPECT_EQ (KSpeakerParameterDialog::KgetInstance (data, 0, t4ButtonDevice), dialog) << "one shared dialog";

    // Ending the modal state does not remove the window at once, so messages are pumped until no
    // top-level window is left. The page on the desktop does not count as one. Without the wait
    // the window could still be open during the fixture's clean-up.
    window->exitModalState (0);
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
}

// The same slots on another page are that page's own business.
TEST_F (ProcessorControlPanelT4ButtonsTest, SlotButtonsOfOtherPagesOpenNoFiles)
{
    // The page type is 13 and not the preset page's, but the slot numbers are the same, so a
    // handler that looked at the slot alone would open a dialog here.
    struct OtherPage : public KProcessorControlPanelT4
    {
        OtherPage() : KProcessorControlPanelT4 (KControlDSPData::KgetInstance(), 13, 0, 0, 0)
        {
            // The last button ends at 10 + 80 + 30 = 120, inside the 200 by 200 page, so the
            // clicks below need no scrolling.
            for (int slot = 0; slot < 3; ++slot)
                kaddSingleButton (slot, KButtonRecipe ("slot", { 10, 10 + 40 * slot, 100, 30 }));
            ksetContentSize (200, 200);
            setSize (200, 200);
        }
    } page;
    KTest::KOnDesktop shown (page);
    for (int slot = 0; slot < 3; ++slot)
        clickButton (*page.KgetSingleButton (slot));
    EXPECT_TRUE (answerer.KgetRequests().empty());
    EXPECT_EQ (nullptr, juce::Component::getCurrentlyModalComponent());
}

//==============================================================================
namespace
{
    /** Records the actions a page sends, as "action side index". */
    struct ActionTrail : public KProcessorPanelActionListener
    {
        void KprocessorPanelAction (juce::int32 action, juce::int32 side, juce::uint8 index) override
        {
            heard.add (juce::String (action) + " " + juce::String (side) + " " + juce::String ((int) index));
        }
        juce::StringArray heard;
    };

    /** Brings the page up as a user would: a channel page through the action its channel
        buttons send, an overview page through its tab. */
    void showInEditor (Editor& editor, KProcessorControlPanelT4& page)
    {
        // Types 5 and 7 are the input and output channel pages. Of the rest, type 3 goes to the
        // inputs tab and any other type to the outputs tab, so this helper fits the channel pages
        // and the two overviews but no further page.
        if (page.KgetPageType() == 5 || page.KgetPageType() == 7)
        {
            editor.KprocessorPanelAction (0, page.KgetPageType() == 5 ? 0 : 1, page.KgetChannelIndex());
            return;
        }
        auto* tab = editor.KgetTab (page.KgetPageType() == 3 ? Editor::kInputsTab : Editor::kOutputsTab);
        // A page that is already showing is left alone, so its tab is not clicked a second time.
        if (&page != editor.KgetCurrentPage())
            clickButton (*tab);
    }
}

// A page button asks the editor for a page, and the editor shows it.
TEST_F (ProcessorControlPanelT4ButtonsTest, PageButtonsShowTheirPagesInTheEditor)
{
    Editor editor (nullptr, (juce::uint32) (t4ButtonDevice & 0xffffffffu), (juce::uint32) (t4ButtonDevice >> 32));
    using List = KProcessorControlPanelT4::KButtonList;
    // One click and its outcome. In the descriptions the buttons count from 1, while position, the
    // page indexes and the index in the action count from 0: "channel button 2" is position 1 and
    // sends "0 1 1".
    struct Case
    {
        const char* what;
        KProcessorControlPanelT4* page;
        List list;
        int position;
        const char* action;
        KProcessorControlPanelT4* shows;
    };
    // Filter buttons of an overview send the same action 0 as channel buttons and lead to the
    // channel's own page. A compressor button sends action 1 and leads to the one compressor page,
    // whichever channel it belongs to.
    const Case cases[] = {
        { "output 5, channel button 2", editor.KgetOutputChannelPages()[5], KProcessorControlPanelT4::kChannelButtons, 1, "0 1 1",
          editor.KgetOutputChannelPages()[1] },
        { "input 2, channel button 4", editor.KgetInputChannelPages()[2], KProcessorControlPanelT4::kChannelButtons, 3, "0 0 3",
          editor.KgetInputChannelPages()[3] },
        { "input overview, filter 3", editor.KgetFixedPage (Editor::kInputOverviewPage), KProcessorControlPanelT4::kFilterButtons, 2,
          "0 0 2", editor.KgetInputChannelPages()[2] },
        { "input overview, compressor 2", editor.KgetFixedPage (Editor::kInputOverviewPage), KProcessorControlPanelT4::kCompressorButtons,
          1, "1 0 1", editor.KgetFixedPage (Editor::kCompressorPage) },
        { "output overview, filter 7", editor.KgetFixedPage (Editor::kOutputOverviewPage), KProcessorControlPanelT4::kFilterButtons, 6,
          "0 1 6", editor.KgetOutputChannelPages()[6] },
    };
    // Checked for all cases before the first click, because the loop below indexes the lists
    // directly.
    for (const auto& c : cases)
        ASSERT_GT (c.page->KgetButtonList (c.list).size(), c.position) << c.what;

    editor.setSize (1400, 900);
    KTest::KOnDesktop shown (editor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ActionTrail trail;
        c.page->KaddActionListener (&trail);
        showInEditor (editor, *c.page);
        ASSERT_EQ (c.page, editor.KgetCurrentPage());
        clickOnPage (*c.page, *c.page->KgetButtonList (c.list)[c.position]);
        // The whole list is compared, so a click that sent its action twice, or sent a second one,
        // would fail.
        EXPECT_EQ (juce::StringArray (c.action), trail.heard);
        EXPECT_EQ (c.shows, editor.KgetCurrentPage());
        EXPECT_TRUE (c.shows->isVisible());
        // The page left behind has to be hidden; the second condition lets a case through whose
        // button shows its own page.
        EXPECT_FALSE (c.page->isVisible() && c.page != c.shows);
    }
}

// On the overview pages a link toggle puts its channel into its group, a second click takes it
// out, and a toggle of another group moves the channel there; the input page links inputs,
// the output page outputs.
TEST_F (ProcessorControlPanelT4ButtonsTest, OverviewLinkTogglesGroupTheirChannels)
{
    Editor editor (nullptr, (juce::uint32) (t4ButtonDevice & 0xffffffffu), (juce::uint32) (t4ButtonDevice >> 32));
    const struct
    {
        Editor::KFixedPage page;
        int side;
    } cases[] = { { Editor::kInputOverviewPage, 0 }, { Editor::kOutputOverviewPage, 1 } };
    // Toggles 5 and 6 are clicked below, so the lists have to be long enough on both pages.
    for (const auto& c : cases)
        ASSERT_GE (editor.KgetFixedPage (c.page)->KgetButtonList (KProcessorControlPanelT4::kLinkButtons).size(), 8);

    editor.setSize (1400, 900);
    KTest::KOnDesktop shown (editor);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.side);
        // Removes the groups made in the previous round; the next KgetInstance makes an empty
        // table.
        KDeviceLinkTable::KdeleteInstance();
        auto* page = editor.KgetFixedPage (c.page);
        showInEditor (editor, *page);
        ASSERT_EQ (page, editor.KgetCurrentPage());
        const auto& toggles = page->KgetButtonList (KProcessorControlPanelT4::kLinkButtons);
        // Fetches the table anew at each call, since the instance is replaced between rounds. The
        // result is the group of channel 1 on this page's side, or -1 if it has none.
        const auto groupOfChannel1 = [&] { return KDeviceLinkTable::KgetInstance()->KfindLink (t4ButtonDevice, c.side, 1); };

        // Toggle 6 belongs to channel 1 and group 2, which fits four toggles for each channel: 1 *
        // 4 + 2 = 6.
        clickOnPage (*page, *toggles[6]);
        EXPECT_TRUE (toggles[6]->getToggleState());
        EXPECT_EQ (2, groupOfChannel1());
        // The same channel number on the other side must stay unlinked: 1 - side turns 0 into 1
        // and 1 into 0.
        EXPECT_EQ (-1, KDeviceLinkTable::KgetInstance()->KfindLink (t4ButtonDevice, 1 - c.side, 1));
        clickOnPage (*page, *toggles[6]);
        EXPECT_FALSE (toggles[6]->getToggleState());
        EXPECT_EQ (-1, groupOfChannel1());
        // The second click took the channel out, so it is linked again before the move. Toggle 5
        // is group 1 of the same channel, and the lookup has to change from 2 to 1 without a click
        // to leave group 2.
        clickOnPage (*page, *toggles[6]);
        clickOnPage (*page, *toggles[5]);
        EXPECT_EQ (1, groupOfChannel1()) << "moved to the other group";
    }
}
