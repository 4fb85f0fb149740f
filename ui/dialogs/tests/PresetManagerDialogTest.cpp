/*
 * Drives the preset manager dialog on a project with three presets and checks its rows, renaming,
 * copying, deleting and closing. The tests call the screen's actions directly, then compare the
 * row states with the preset container, the project's modified flag and the message boxes recorded
 * by a scripted answerer. Rows and preset ids count from zero, whereas the numbers shown to the
 * user count from one. Copying runs through a second dialog and finishes asynchronously, so those
 * tests pump messages until the manager has taken the result.
 */
#include "foundation/KLocalizedText.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"
#include "ui/dialogs/KConsolePresetManagerDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

namespace
{
    class PresetManager : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The result listeners are shared by the whole process, so they are cleared before and
            // after each test to keep one test's registrations out of the next.
            KUtility::KclearModalDialogResultListeners();
            // Ids 0, 1 and 4 become "Scene 1", "Scene 2" and "Scene 5", which leaves a gap at rows
            // 2 and 3 for the tests of empty slots.
            for (int id : { 0, 1, 4 })
                ASSERT_TRUE (presets().KaddProjectPresetData ((juce::uint16) id, "Scene " + juce::String (id + 1), true));
            dialog = KConsolePresetManagerDialog::KgetInstance();
            dialog->KactivateDialog (&project, &presets());
            // Reset last, after the presets have been added and the dialog activated, so that a
            // modified flag seen in a test comes from that test's own edits.
            project.KsetModified (false);
        }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }

        KProjectPresetContainer& presets() { return *project.KgetProjectPresetContainer(); }
        KConsolePresetManagerScreen& screen() { return dialog->KgetScreen(); }

        // Gives the text of the newest box, or an empty string when none has been shown, so it can
        // be compared without checking the list first.
        juce::String lastMessage() const
        {
            return answers.KgetRequests().empty() ? juce::String() : answers.KgetRequests().back().message;
        }

        /** Presses "Copy to" of the row, lets the new-preset dialog pick the number and ends
            it with Ok (or Cancel for number 0), then waits for the manager's callback. */
        void copyInto (int sourceRow, int number)
        {
            screen().KcopyPresetTo (sourceRow);
            auto* newPreset = KConsoleNewPresetDialog::KgetInstance();
            // A parent DialogWindow shows that the new-preset dialog was really opened. A failed
            // ASSERT leaves only this helper, so the calling test carries on after it.
            ASSERT_NE (nullptr, newPreset->findParentComponentOfClass<juce::DialogWindow>());
            if (number > 0)
            {
                // The number box uses the one-based preset number as its item id, so picking 3
                // fills row 2.
                newPreset->KgetNumberBox().setSelectedId (number, juce::dontSendNotification);
                newPreset->KgetNameEditor().setText ("Copy " + juce::String (number), false);
                KTest::Kclick (newPreset->KgetOkButton(), newPreset->KgetOkButton().getLocalBounds().getCentre());
            }
            else
                KTest::Kclick (newPreset->KgetCancelButton(), newPreset->KgetCancelButton().getLocalBounds().getCentre());
            // The click only starts the closing. The pending source row turns negative once the
            // manager's callback has run, and only then are the row states worth checking.
            ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return screen().KgetPendingCopySource() < 0; }));
        }

        // Declared first and so destroyed last, after the project and the answerer, which may
        // still use the process state and the core objects while they go.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScriptedDialogAnswerer answers;
        KProjectContainer project;
        KConsolePresetManagerDialog* dialog = nullptr;
    };
}

TEST_F (PresetManager, ExistingPresetsShowTheirNamesAndEmptySlotsAreGreyedWithoutButtons)
{
    for (int row = 0; row < KConsolePresetManagerScreen::kNumRows; ++row)
    {
        // The rows for the ids added in SetUp; every other row has to be empty.
        const bool exists = row == 0 || row == 1 || row == 4;
        const auto& state = screen().KgetRowState (row);
        SCOPED_TRACE (row);
        EXPECT_EQ (exists, state.exists);
        EXPECT_EQ (exists ? "Scene " + juce::String (row + 1) : juce::String(), state.name);
        EXPECT_EQ (exists, state.buttonsVisible);
        EXPECT_EQ (exists, state.copyEnabled);
    }

    auto* view = screen().KgetRowView (4);
    ASSERT_NE (nullptr, view);
    EXPECT_EQ ("Preset 5 :", view->label.getText());
    EXPECT_EQ ("Scene 5", view->nameEditor.getText());
    EXPECT_TRUE (view->copyButton.isEnabled());
    // The row is the screen's width: the Part's 650, or more where the buttons' texts need it.
    EXPECT_EQ (juce::Rectangle<int> (0, 135, screen().getWidth(), 20), view->getBounds());
    EXPECT_GE (screen().getWidth(), 650);
    // The buttons are laid out from left to right with gaps of 3, and the last one ends 29 short
    // of the row's right edge.
    EXPECT_EQ (view->copyButton.getX(), view->detailsButton.getRight() + 3);
    EXPECT_EQ (view->deleteButton.getX(), view->copyButton.getRight() + 3);
    EXPECT_EQ (screen().getWidth(), view->deleteButton.getRight() + 29);
    // An empty slot in view still has a row component; its editor is disabled and its buttons are
    // hidden.
    auto* empty = screen().KgetRowView (2);
    ASSERT_NE (nullptr, empty);
    EXPECT_FALSE (empty->nameEditor.isEnabled());
    EXPECT_FALSE (empty->deleteButton.isVisible());
    EXPECT_EQ (juce::Colour (KConsolePresetManagerScreen::kEmptyLabelColour), empty->label.findColour (juce::Label::textColourId));

    // Only the rows in view have components, and they follow the scroll window.
    EXPECT_LE (screen().KgetNumRowViews(), 20);
    // Row r starts at 35 + 25 * r, which puts row 4 at 135 as checked above. Scrolling to 4785
    // brings row 190 to the top, so row 195 has a component and row 4 has lost its own.
    dialog->KgetScrollWindow().setViewPosition (0, 35 + 25 * 190);
    EXPECT_LE (screen().KgetNumRowViews(), 20);
    ASSERT_NE (nullptr, screen().KgetRowView (195));
    EXPECT_EQ ("Preset 196 :", screen().KgetRowView (195)->label.getText());
    EXPECT_EQ (nullptr, screen().KgetRowView (4));
}

TEST_F (PresetManager, RenamingRefusesDuplicatesAndEmptyNamesAndMarksTheProjectModified)
{
    // A refused duplicate leaves the container and the modified flag alone, but the row state
    // keeps the typed text.
    screen().KsetPresetName (1, "Scene 1");
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (88), lastMessage());
    EXPECT_EQ ("Scene 2", presets().KgetPresetName (1));
    EXPECT_EQ ("Scene 1", screen().KgetRowState (1).name);
    EXPECT_FALSE (project.KisModified());

    screen().KsetPresetName (1, {});
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (87), lastMessage());
    EXPECT_FALSE (project.KisModified());

    // Leaving an editor unchanged still counts as an edit.
    screen().KsetPresetName (1, "Scene 2");
    EXPECT_TRUE (project.KisModified());
    EXPECT_EQ (2u, answers.KgetRequests().size()) << "no warning for an unchanged name";

    // Accepted next to the "Scene 1" of row 0, since the duplicate check is case-sensitive.
    screen().KsetPresetName (1, "scene 1");
    EXPECT_EQ ("scene 1", presets().KgetPresetName (1));

    // The preset stores the opposite flag, so muting it must turn its "no mute" value off.
    screen().KsetPresetMute (4, true);
    EXPECT_FALSE (presets().KgetProjectPresetByID (4)->KgetPresetNoMute());
}

TEST_F (PresetManager, CopyToMakesANewPresetAndWarnsAboveSeventy)
{
    copyInto (0, 3);
    EXPECT_TRUE (screen().KgetRowState (2).exists);
    EXPECT_EQ ("Copy 3", screen().KgetRowState (2).name);
    EXPECT_TRUE (project.KisModified());
    EXPECT_TRUE (answers.KgetRequests().empty());

    // Preset 70 is the last one that can be made without a warning; 71 is made as well, but brings
    // up message 262.
    copyInto (1, 70);
    EXPECT_TRUE (screen().KgetRowState (69).exists);
    EXPECT_TRUE (answers.KgetRequests().empty());

    copyInto (1, 71);
    EXPECT_TRUE (screen().KgetRowState (70).exists);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (262), lastMessage());

    copyInto (1, 0);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (93), lastMessage());
    // Cancelling must also take the screen off the list of result listeners, or it would stay
    // registered after the copy has ended.
    EXPECT_FALSE (KUtility::KisModalDialogRegistered (&screen()));
}

TEST_F (PresetManager, WithAllSlotsUsedNoCopyAndDeletingOneFreesTheOthers)
{
    for (int id = 0; id < 200; ++id)
    {
        // Ids taken in SetUp keep their preset and name; the condition below adds one only where
        // the slot is free.
        const bool free = presets().KgetProjectPresetByID ((juce::uint16) id) == nullptr;
        ASSERT_TRUE (! free || presets().KaddProjectPresetData ((juce::uint16) id, "P" + juce::String (id), true));
    }
    // The slots were filled directly in the container, so the dialog is activated again to bring
    // the row states up to date.
    dialog->KactivateDialog (&project, &presets());
    for (int row = 0; row < 200; ++row)
        ASSERT_FALSE (screen().KgetRowState (row).copyEnabled) << row;

    answers.KaddAnswer (1); // No
    screen().KdeletePreset (3);
    // The question shows the one-based number in front of the name, so id 3 reads "(4) - P3".
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (91) + "(4) - P3", lastMessage());
    EXPECT_NE (nullptr, presets().KgetProjectPresetByID (3));

    answers.KaddAnswer (0); // Yes
    screen().KdeletePreset (3);
    EXPECT_EQ (nullptr, presets().KgetProjectPresetByID (3));
    EXPECT_TRUE (project.KisModified());
    const auto& deleted = screen().KgetRowState (3);
    EXPECT_FALSE (deleted.exists);
    // A row deleted while the dialog is open keeps its buttons visible but disabled, unlike a slot
    // that was empty at activation, whose buttons are hidden.
    EXPECT_TRUE (deleted.buttonsVisible);
    EXPECT_FALSE (deleted.buttonsEnabled);
    // The freed slot gives the other presets somewhere to be copied to, while the deleted row has
    // nothing left to copy.
    EXPECT_TRUE (screen().KgetRowState (0).copyEnabled);
    EXPECT_FALSE (screen().KgetRowState (3).copyEnabled);
    auto* view = screen().KgetRowView (3);
    ASSERT_NE (nullptr, view);
    EXPECT_TRUE (view->deleteButton.isVisible());
    EXPECT_FALSE (view->deleteButton.isEnabled());

    // Deleting the now empty slot brings up message 86, and no answer is scripted for it.
    screen().KdeletePreset (3);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (86), lastMessage());
}

TEST_F (PresetManager, SnapshotSampleProject)
{
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (237), true, false, 0);
    // The launcher wraps the dialog in a window of its own, which is found here as the currently
    // modal component.
    auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (nullptr, window);
    EXPECT_TRUE (KTest::KwriteSnapshot (*window, "preset-manager").existsAsFile());
    KTest::Kclick (dialog->KgetDoneButton(), dialog->KgetDoneButton().getLocalBounds().getCentre());
    // The window closes asynchronously, so messages are pumped until it has gone; TearDown then
    // releases a dialog that no window is showing.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([] { return juce::TopLevelWindow::getNumTopLevelWindows() == 0; }));
}
