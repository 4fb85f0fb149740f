/*
 * Drives the go-online dialog as a caller would: each test fills a set of parallel lists, hands
 * their addresses to the dialog's static activation, then reads the screen's rows and clicks its
 * boxes. The screen works directly on those lists, so a click shows up in the caller's arrays, and
 * lists that die before the screen lets go of them must first be detached with KdropCallerLists.
 * Dialog, screen, system settings and result listeners are shared state, which the fixture resets
 * around each test. Questions and warnings raised on the way are recorded by a scripted answerer,
 * so no test waits for a person.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleGoOnlineDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

namespace
{
    /** The caller's eleven inputs, as the project editor panel fills them. */
    struct GoOnlineLists
    {
        // These lists run in parallel: index i in each of them describes the device in row i.
        juce::StringArray names, mappedNames;
        juce::Array<bool> mapped, online, selected, load, backupTargets;
        juce::Array<int> kinds;
        // Activation overwrites this with the system setting, so a value set here beforehand does
        // not survive.
        bool skipDante = false;
        // Reaches the backup line only while backupPossible is false; otherwise the screen
        // composes its own text.
        juce::String backupStatus = "Project backup status";
        bool backupPossible = false;

        // Appends one entry to every list so that they stay equally long. The selection is
        // derived, not passed: a mapped device starts selected, an unmapped one starts unselected
        // with an empty mapped name. For example, "DSP" mapped gives "Physical DSP" and selected =
        // true.
        void addDevice (const juce::String& name, int kind, bool isMapped, bool isOnline, bool initialLoad,
                        bool backupTarget = false)
        {
            names.add (name);
            mappedNames.add (isMapped ? "Physical " + name : juce::String());
            mapped.add (isMapped);
            online.add (isOnline);
            selected.add (isMapped);
            load.add (initialLoad);
            backupTargets.add (backupTarget);
            kinds.add (kind);
        }

        // Passes the lists by address, so this object must stay where it is until the screen has
        // dropped them. Clicks change selected, load and skipDante in place.
        void activate()
        {
            KConsoleGoOnlineDialog::KactivateDialog (&names, &mapped, &mappedNames, &online, &selected, &load, &skipDante,
                                                     &backupTargets, backupStatus, backupPossible, &kinds);
        }
    };

    // The members are built before SetUp runs and destroyed after TearDown, so the temporary
    // settings folder and the answerer outlast every use of the dialog.
    class GoOnlineDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Cleared here and again in TearDown, so that a listener left registered elsewhere
            // cannot hear this test's results.
            KUtility::KclearModalDialogResultListeners();
            // Activation copies this process-wide setting into the lists, so each test needs a
            // known start value.
            KUtility::KgetSystemSettings().skipDante = false;
            dialog = KConsoleGoOnlineDialog::KgetInstance();
            screen = KConsoleGoOnlineDialog::KgetScreen();
            showOnDesktop();
        }

        // Synthesized clicks need the dialog on the desktop; a window launched later takes it in.
        void showOnDesktop()
        {
            // The desktop check makes this repeatable: a test that has launched the dialog in a
            // window calls it again before the next synthesized click.
            dialog->setVisible (true);
            if (! dialog->isOnDesktop())
                dialog->addToDesktop (0);
        }

        // Runs when the test body's locals are already destroyed. The screen is looked up again
        // and checked for null instead of relying on the member, and its lists are dropped before
        // the cached dialogs are released.
        void TearDown() override
        {
            // The lists of the test body are gone: the screen must not finish with them.
            if (auto* goOnline = KConsoleGoOnlineDialog::KgetScreen())
                goOnline->KdropCallerLists();
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
            KUtility::KgetSystemSettings().skipDante = false;
        }

        // Clicks through the mouse path, so the box's own click handling runs. The assertion
        // leaves only this helper when the row has no box; the calling test carries on.
        void clickBox (int row)
        {
            auto* box = screen->KgetLoadBox (row);
            ASSERT_NE (nullptr, box);
            KTest::Kclick (*box, box->getLocalBounds().getCentre());
        }

        // Settings written by the finish step land in this temporary folder, which lets a test
        // look for the file.
        KTest::KTemporaryAppData appData;
        // Records each request. Tests that only meet warnings queue no answer; the unticking test
        // uses a script of its own.
        KTest::KScriptedDialogAnswerer answers;
        // Both pointers are borrowed from the dialog's cache and must not be deleted here.
        KConsoleGoOnlineDialog* dialog = nullptr;
        KConsoleGoOnlineScreen* screen = nullptr;
    };

    // For labels and remarks. The question and the backup warnings come from
    // KgetLocalizedMessageText, so a row number must stay with its own lookup.
    const juce::String& goOnlineText (int row) { return KUtility::KgetLocalizedText (row); }
}

// All cases go into a single activation, so row i on the screen belongs to cases[i] and the rows
// are also checked for not influencing each other.
TEST_F (GoOnlineDialog, EachRowShowsItsBoxAndRemarkByKindMappingOnlineStateAndLoadChoice)
{
    struct Case
    {
        int kind;
        bool mapped, online, load;
        // shown stands for visible and enabled together; the two are expected to agree in every
        // row.
        bool shown, ticked;
        int remarkRow; // -1: empty
        // Checked even when the remark is empty, so an unmapped kind 3 row still has to be grey.
        juce::uint32 remarkColour;
    };

    constexpr juce::uint32 green = 0xff008000, grey = 0xff808080, red = 0xffff0000;
    // Kinds 0 and 2 show a ticked box when mapped and online, whatever the load choice. Kind 1
    // needs the same to show its box, but ticks it only with load. Kind 3 needs only the mapping,
    // and kind 4 gets no box at all.
    const Case cases[] = {
        { 0, true, true, false, true, true, 736, green },     // selected because mapped
        { 0, true, false, true, false, false, -1, green },
        { 0, false, true, true, false, false, -1, green },
        { 1, true, true, true, true, true, 733, green },
        { 1, true, true, false, true, false, 734, green },    // selected alone does not tick
        { 1, false, false, false, false, false, 734, green },
        { 2, true, true, false, true, true, 733, green },
        { 2, true, false, false, false, false, -1, green },
        { 3, true, false, false, true, true, 735, grey },     // online does not matter
        { 3, false, true, true, false, false, -1, grey },
        { 4, true, true, true, false, false, 817, red },
        { 4, false, false, false, false, false, 817, red },
    };

    GoOnlineLists lists;
    // The list size is read before the new name is added, so device i is called "Device i". The
    // mapped label check below relies on that.
    for (const auto& c : cases)
        lists.addDevice ("Device " + juce::String (lists.names.size()), c.kind, c.mapped, c.online, c.load);
    lists.activate();

    // Must stop the test on a mismatch, because the loop dereferences the box and labels of every
    // expected row.
    ASSERT_EQ ((int) std::size (cases), screen->KgetDeviceCount());
    for (int i = 0; i < (int) std::size (cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE ("row " + juce::String (i) + " kind " + juce::String (c.kind));
        auto* box = screen->KgetLoadBox (i);
        EXPECT_EQ (c.shown, box->isVisible());
        EXPECT_EQ (c.shown, box->isEnabled());
        EXPECT_EQ (c.ticked, box->getToggleState());
        EXPECT_EQ (c.remarkRow < 0 ? juce::String() : goOnlineText (c.remarkRow), screen->KgetRemarkLabel (i)->getText());
        EXPECT_EQ (juce::Colour (c.remarkColour), screen->KgetRemarkLabel (i)->findColour (juce::Label::textColourId));
        // Rows are 25 pixels apart and boxes 20 high, so row 2 starts 50 pixels below the first.
        EXPECT_EQ (juce::Rectangle<int> (screen->KgetStatusColumnLeft() + 80, screen->KgetFirstRowTop() + 25 * i, 100, 20), box->getBounds());
        EXPECT_EQ (juce::Point<int> (screen->KgetStatusColumnLeft() + 170, box->getY()), screen->KgetRemarkLabel (i)->getPosition());

        auto* mappedLabel = screen->KgetMappedLabel (i);
        // An unmapped device shows a fixed text in red in place of its empty mapped name.
        EXPECT_EQ (c.mapped ? "Physical Device " + juce::String (i) : juce::String ("Device Not Mapped."), mappedLabel->getText());
        EXPECT_EQ (juce::Colour (c.mapped ? 0xff555555 : red), mappedLabel->findColour (juce::Label::textColourId));
    }
    // The rows start under the texts above them and end with the remarks, where the Part has
    // them or further where translated texts need the room.
    EXPECT_GE (screen->KgetFirstRowTop(), 225);
    // Lower bounds rather than exact values, since longer texts may push the column to the right.
    EXPECT_GE (screen->KgetStatusColumnLeft(), 350);
    // The twelve rows make the height the first row's top plus 300.
    EXPECT_EQ (juce::Rectangle<int> (0, 0, screen->KgetRemarkLabel (0)->getRight(), screen->KgetFirstRowTop() + 25 * (int) std::size (cases)),
               screen->getBounds());
    EXPECT_GE (screen->getWidth(), 850);
    // The two kind 4 rows gave one warning.
    EXPECT_EQ (1u, answers.KgetRequests().size());
}

// A kind 0 device that is mapped and online starts ticked. Unticking it asks only if it came in
// with load set; No puts everything back, while Yes clears both the selection and the load choice.
TEST_F (GoOnlineDialog, UntickingADeviceThatWasToBeLoadedAsksAndNoKeepsTheTick)
{
    struct Case
    {
        const char* what;
        int kind;
        bool initialLoad;
        // Only values from 0 up are queued as an answer and expected to be used.
        int answer; // -2: no question expected; 0 Yes, 1 No
        bool tickedAfter, selectedAfter, loadAfter;
    };

    const Case cases[] = {
        { "No keeps the tick and the lists", 0, true, 1, true, true, true },
        { "Yes unticks", 0, true, 0, false, false, false },
        { "no initial load: no question", 0, false, -2, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new script for each case starts its request count at zero, and its answer has to be
        // queued before the click that raises the question.
        KTest::KScriptedDialogAnswerer script;
        if (c.answer >= 0)
            script.KaddAnswer (c.answer);

        GoOnlineLists lists;
        lists.addDevice ("DSP", c.kind, true, true, c.initialLoad);
        lists.activate();
        // The click toggles, so it only means unticking if the box starts ticked.
        ASSERT_TRUE (screen->KgetLoadBox (0)->getToggleState());
        clickBox (0);

        EXPECT_EQ (c.answer >= 0 ? 1u : 0u, script.KgetRequests().size());
        if (! script.KgetRequests().empty())
        {
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (336), script.KgetRequests().front().message);
        }
        EXPECT_EQ (c.tickedAfter, screen->KgetLoadBox (0)->getToggleState());
        EXPECT_EQ (c.selectedAfter, lists.selected[0]);
        EXPECT_EQ (c.loadAfter, lists.load[0]);
        // The lists end with this round while the screen lives on into the next, so they are
        // detached first.
        screen->KdropCallerLists();
    }
}

// The first click sets load, yet the second raises no question: what counts is the load choice at
// activation, not the current one. The remark follows the tick from 734 to 733 and back.
TEST_F (GoOnlineDialog, AKindOneDeviceTickedThenUntickedAsksNothingAndLoadsNothing)
{
    GoOnlineLists lists;
    // Being mapped, the device is already selected here, but a kind 1 box starts ticked only when
    // load is set too.
    lists.addDevice ("Amp", 1, true, true, false);
    lists.activate();
    ASSERT_FALSE (screen->KgetLoadBox (0)->getToggleState());
    EXPECT_EQ (goOnlineText (734), screen->KgetRemarkLabel (0)->getText());

    clickBox (0);
    EXPECT_TRUE (lists.selected[0]);
    EXPECT_TRUE (lists.load[0]);
    EXPECT_EQ (goOnlineText (733), screen->KgetRemarkLabel (0)->getText());

    clickBox (0);
    EXPECT_TRUE (answers.KgetRequests().empty());
    EXPECT_FALSE (lists.selected[0]);
    EXPECT_FALSE (lists.load[0]);
    EXPECT_EQ (goOnlineText (734), screen->KgetRemarkLabel (0)->getText());
}

// The warning collects the kind 4 devices in row order under their mapped names. B is left out
// because of its kind, while C is listed although it is offline.
TEST_F (GoOnlineDialog, DevicesWhoseSamplingRateDiffersAreListedInOneWarning)
{
    GoOnlineLists lists;
    lists.addDevice ("A", 4, true, true, true);
    lists.addDevice ("B", 0, true, true, true);
    lists.addDevice ("C", 4, true, false, false);
    lists.activate();

    ASSERT_EQ (1u, answers.KgetRequests().size());
    const auto& warning = answers.KgetRequests().front();
    EXPECT_EQ (KDialogKind::warningOkCancel, warning.kind);
    // The two literals are joined by the compiler before the + applies, so the entries follow each
    // other with no separator.
    EXPECT_EQ ("\"Physical A\" : Device sampling rate does not match with design"
               "\"Physical C\" : Device sampling rate does not match with design"
                   + KUtility::KgetLocalizedMessageText (372),
               warning.message);
    // The warning removes nothing: the devices it names keep their rows.
    EXPECT_EQ (3, screen->KgetDeviceCount());

    // A row update asks nothing again.
    screen->KupdateDeviceRow (0);
    screen->KupdateDeviceRow (2);
    EXPECT_EQ (1u, answers.KgetRequests().size());
}

// The line depends on whether a backup is possible, whether a row is the backup target, and
// whether that target is selected. Only a selected target gives the grey text, which ends with its
// mapped name.
TEST_F (GoOnlineDialog, TheBackupLineSaysWhereTheProjectBackupGoes)
{
    struct Case
    {
        const char* what;
        bool possible;
        bool target, targetSelected;
        juce::String text;
        juce::uint32 colour;
    };

    const Case cases[] = {
        { "possible, no target", true, false, false, KUtility::KgetLocalizedMessageText (457), 0xffff0000 },
        { "possible, target unselected", true, true, false, KUtility::KgetLocalizedMessageText (458), 0xffff0000 },
        { "possible, target ticked", true, true, true, "Saving project backup file to device : Physical Master", 0xff808080 },
        { "not possible", false, false, false, "Project backup status", 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GoOnlineLists lists;
        lists.backupPossible = c.possible;
        lists.addDevice ("Other", 0, true, true, false);
        // targetSelected is passed as the mapping, since addDevice derives the selection from it.
        // The unselected target here is therefore unmapped as well; the click at the end covers a
        // mapped one.
        lists.addDevice ("Master", 0, c.targetSelected, true, false, c.target);
        lists.activate();
        EXPECT_EQ (c.text, screen->KgetBackupLabel().getText());
        EXPECT_EQ (juce::Colour (c.colour), screen->KgetBackupLabel().findColour (juce::Label::textColourId));
        if (c.target && c.targetSelected)
        {
            // The target's remark is the usual kind 0 text with a second text appended.
            EXPECT_EQ (goOnlineText (736) + goOnlineText (934), screen->KgetRemarkLabel (1)->getText());
        }
        screen->KdropCallerLists();
    }

    // Unticking the master turns the line into the un-selected warning.
    GoOnlineLists lists;
    // This device has no initial load, so the click needs no scripted answer.
    lists.backupPossible = true;
    lists.addDevice ("Master", 0, true, true, false, true);
    lists.activate();
    clickBox (0);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (458), screen->KgetBackupLabel().getText());
}

// With no rows the height ends exactly where the first row would start, and the backup line
// reports that there is no target.
TEST_F (GoOnlineDialog, AProjectWithoutDevicesShowsTheHeaderOnly)
{
    GoOnlineLists lists;
    lists.backupPossible = true;
    lists.activate();
    EXPECT_EQ (screen->KgetFirstRowTop(), screen->getHeight());
    EXPECT_GE (screen->getWidth(), 850);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (457), screen->KgetBackupLabel().getText());
}

TEST_F (GoOnlineDialog, OnlyOkTakesTheProjectOnlineAndEveryWayOutDropsTheCallersLists)
{
    struct Case
    {
        const char* what;
        int how; // 0 Ok, 1 Cancel, 2 close button, 3 Escape
        // The number after the equals sign is the result the listener gets: 0 for Ok, -1 for every
        // other way out.
        juce::String heard;
        bool settingAfter;
    };

    const Case cases[] = {
        { "Ok", 0, "R:1=0", true },
        { "Cancel", 1, "R:1=-1", false },
        { "the close button", 2, "R:1=-1", false },
        { "Escape", 3, "R:1=-1", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The Ok round leaves this true, which would hide a wrong write in the rounds after it.
        KUtility::KgetSystemSettings().skipDante = false;
        showOnDesktop();
        // Held on the heap so that the lists can be destroyed in mid-round, while the screen still
        // exists.
        auto lists = std::make_unique<GoOnlineLists>();
        lists->addDevice ("DSP", 0, true, true, false);
        lists->addDevice ("Panel", 3, true, false, false);
        lists->activate();
        clickBox (1); // untick the panel: nothing to ask
        // Changes only the caller's flag for now; the system setting has to wait for the dialog to
        // finish with Ok.
        KTest::Kclick (screen->KgetSkipDanteBox(), screen->KgetSkipDanteBox().getLocalBounds().getCentre());
        EXPECT_TRUE (lists->skipDante);
        // The clicks above needed the dialog on the desktop; from here the launched window takes
        // it in.
        dialog->removeFromDesktop();

        const auto heard = KTest::KrunDialogInWindow (*dialog, goOnlineText (174), 1, [&]
        {
            if (c.how == 0)
                KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
            else if (c.how == 1)
                KTest::Kclick (dialog->KgetCancelButton(), dialog->KgetCancelButton().getLocalBounds().getCentre());
            else if (c.how == 3)
                KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
            else
                KTest::KcloseWindow (*dialog);
        });

        EXPECT_EQ (c.heard, heard);
        EXPECT_EQ (c.settingAfter, KUtility::KgetSystemSettings().skipDante);
        // The lists keep the engineer's choices and the screen keeps none of them.
        EXPECT_EQ (juce::Array<bool> ({ true, false }), lists->selected);
        // Both devices came in without load, and neither the clicks nor the way out may set it.
        // Cancelling does not undo the panel's unticking either.
        EXPECT_EQ (juce::Array<bool> ({ false, false }), lists->load);
        EXPECT_FALSE (screen->KholdsCallerLists());
        EXPECT_EQ (0, screen->KgetDeviceCount());
        EXPECT_EQ (nullptr, screen->KgetLoadBox (0));
        // Destroys the lists, then forces a repaint and pumps messages for 50 ms. The condition is
        // never true, so the full time passes and a screen still reading the lists would do so
        // here.
        lists.reset();
        screen->repaint();
        KTest::KpumpMessagesUntil ([] { return false; }, 50);
    }
}

TEST_F (GoOnlineDialog, TheSkipDanteBoxShowsTheSettingAtEveryActivation)
{
    GoOnlineLists lists;
    lists.skipDante = false;
    // The opposite of the caller's flag, which shows that the setting wins at activation.
    KUtility::KgetSystemSettings().skipDante = true;
    lists.addDevice ("DSP", 0, true, true, true);
    lists.activate();
    EXPECT_TRUE (lists.skipDante);
    EXPECT_TRUE (screen->KgetSkipDanteBox().getToggleState());

    KTest::Kclick (screen->KgetSkipDanteBox(), screen->KgetSkipDanteBox().getLocalBounds().getCentre());
    EXPECT_FALSE (lists.skipDante);
    EXPECT_TRUE (KUtility::KgetSystemSettings().skipDante); // only the finish step writes it

    // The setting is still true, so a second activation discards the unticking.
    lists.activate();
    EXPECT_TRUE (lists.skipDante);
    EXPECT_TRUE (screen->KgetSkipDanteBox().getToggleState());

    KTest::Kclick (screen->KgetSkipDanteBox(), screen->KgetSkipDanteBox().getLocalBounds().getCentre());
    // Finishing directly, without a window, stores the unticked state and writes the settings
    // file.
    screen->KfinishScreen();
    EXPECT_FALSE (KUtility::KgetSystemSettings().skipDante);
    EXPECT_TRUE (appData.KgetAppDataFolder().getChildFile ("Settings.xml").existsAsFile());
}

TEST_F (GoOnlineDialog, TheButtonsAndScrollWindowFollowTheDialogsSize)
{
    // At least the Part's 900 by 490, and as wide as the screen's columns need.
    EXPECT_EQ (490, dialog->getHeight());
    // A screen 850 wide needs exactly the minimum of 900; a wider one widens the dialog by the
    // same amount.
    EXPECT_EQ (juce::jmax (900, screen->getWidth() + 50), dialog->getWidth());
    dialog->setSize (700, 400);
    // The buttons keep their middles 70 pixels either side of the dialog's.
    auto& ok = dialog->KgetOkButton();
    auto& cancel = dialog->KgetCancelButton();
    // The middle is 348, half the scroll window's 696 rather than of the dialog's 700, which gives
    // 348 - 70 = 278 and 348 + 70 = 418.
    EXPECT_EQ (juce::Point<int> (278, 371), ok.getBounds().getCentre());
    EXPECT_EQ (juce::Point<int> (418, 371), cancel.getBounds().getCentre());
    EXPECT_EQ (30, ok.getHeight());
    // A minimum only, as a longer caption may widen the buttons, but both must share one width.
    EXPECT_GE (ok.getWidth(), 70);
    EXPECT_EQ (ok.getWidth(), cancel.getWidth());
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 696, 346), KConsoleGoOnlineDialog::KgetScrollWindow()->getBounds());
}

TEST_F (GoOnlineDialog, SnapshotEightDevicesOfEveryKind)
{
    GoOnlineLists lists;
    lists.backupPossible = true;
    lists.addDevice ("Main DSP", 0, true, true, true, true);
    lists.addDevice ("Lobby DSP", 0, true, false, true);
    lists.addDevice ("Amp Rack", 1, true, true, false);
    lists.addDevice ("Stage Box", 2, true, true, true);
    lists.addDevice ("Wall Panel", 3, true, false, false);
    lists.addDevice ("Spare Panel", 3, false, false, false);
    // Its kind raises the sampling rate warning during activation, which the fixture's answerer
    // takes before the window opens.
    lists.addDevice ("Old DSP", 4, true, true, true);
    lists.addDevice ("Unmapped DSP", 0, false, false, false);
    lists.activate();
    dialog->removeFromDesktop();

    KUtility::KlaunchAsyncDialog (dialog, goOnlineText (174), true, false, 0);
    // The launch returns while the window is still open, so the window is found as the current
    // modal component.
    auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (nullptr, window);
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "go-online-dialog").existsAsFile());
    KTest::KcloseWindow (*window);
    // Waits for the window to go before TearDown releases the dialog it was showing.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
}
