/*
 * Checks the dialog that creates a preset in a project: which numbers it offers, which names it
 * refuses and what it reports when it ends. The fixture adds a recorder as a result listener and a
 * scripted answerer that collects the messages the dialog raises. A test fills a preset container,
 * activates the dialog on it and then either calls KcreatePreset() directly or runs the dialog in
 * a window. Container IDs count from 0 while the numbers offered to the user count from 1, and the
 * expected values depend on that shift.
 */
#include "foundation/KLocalizedText.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "tests/support/KModelTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleNewPresetDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

namespace
{
    class NewPresetDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Listeners left from an earlier test would also hear this dialog's results, so the
            // list is emptied before the recorder joins.
            KUtility::KclearModalDialogResultListeners();
            dialog = KConsoleNewPresetDialog::KgetInstance();
            dialog->KaddResultListener (&recorder);
        }

        void TearDown() override
        {
            // The recorder is removed first, while the dialog pointer may still be used; the
            // cached dialogs are released after that.
            dialog->KremoveResultListener (&recorder);
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }

        // Adds the container IDs from first to last, both included, named "P0", "P1" and so on.
        void usePresets (int first, int last)
        {
            for (int id = first; id <= last; ++id)
                ASSERT_TRUE (presets().KaddProjectPresetData ((juce::uint16) id, "P" + juce::String (id), true));
        }

        // The item IDs are themselves the numbers offered, listed in the order of the box.
        juce::Array<int> offeredNumbers() const
        {
            juce::Array<int> numbers;
            for (int i = 0; i < dialog->KgetNumberBox().getNumItems(); ++i)
                numbers.add (dialog->KgetNumberBox().getItemId (i));
            return numbers;
        }

        // Gives an empty string when no message was raised, so a comparison fails cleanly instead
        // of reading from an empty list.
        juce::String lastMessage() const
        {
            return answers.KgetRequests().empty() ? juce::String() : answers.KgetRequests().back().message;
        }

        KProjectPresetContainer& presets() { return *project.KgetProjectPresetContainer(); }

        // Keeps the results without their callback IDs. For a created preset the result is its
        // container ID, counted from 0.
        struct Recorder : KModalDialogResultListener
        {
            void KmodalDialogResultCallback (int, int result) override { results.add (result); }
            juce::Array<int> results;
        };

        KTest::KScopedProcessStateReset stateReset;
        KTest::KScopedCoreObjects coreObjects;
        KTest::KScriptedDialogAnswerer answers;
        KProjectContainer project;
        Recorder recorder;
        KConsoleNewPresetDialog* dialog = nullptr;
    };
}

TEST_F (NewPresetDialog, OffersTheFreeNumbersUpToTheSlotCountAndProposesTheLowest)
{
    // The used range is in container IDs, the offered values are in user numbers, one higher. With
    // IDs 0 to 2 used out of 200 slots, 200 - 3 = 197 numbers remain, from 4 to 200. With IDs 3 to
    // 199 used, IDs 0 to 2 are free and appear as 1 to 3.
    struct Case
    {
        int firstUsed, lastUsed, slots;
        int offered, lowest, highest;
        juce::String proposed;
    };

    const Case cases[] = {
        { 0, 2, 200, 197, 4, 200, "Preset 4" },
        { 0, 2, 70, 67, 4, 70, "Preset 4" },
        { 3, 199, 200, 3, 1, 3, "Preset 1" },
        { 0, 69, 70, 0, 0, 0, "Preset 0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.slots) + " slots, " + juce::String (c.firstUsed) + " to " + juce::String (c.lastUsed) + " used");
        KProjectContainer fresh;
        for (int id = c.firstUsed; id <= c.lastUsed; ++id)
            ASSERT_TRUE (fresh.KgetProjectPresetContainer()->KaddProjectPresetData ((juce::uint16) id, "P" + juce::String (id), true));

        dialog->KactivateDialog (fresh.KgetProjectPresetContainer(), c.slots, "Create a New Preset for the Project");
        const auto numbers = offeredNumbers();
        EXPECT_EQ (c.offered, numbers.size());
        // A combo box returns 0 as its selected ID when nothing is selected, which is what the
        // last case expects when no number is free.
        EXPECT_EQ (c.lowest, dialog->KgetNumberBox().getSelectedId());
        EXPECT_EQ (c.highest, numbers.isEmpty() ? 0 : numbers.getLast());
        EXPECT_EQ (c.proposed, dialog->KgetNameEditor().getText());

        if (c.offered == 0)
        {
            // Every number in use: Ok refuses and the dialog stays open.
            dialog->KcreatePreset();
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (86), lastMessage());
            EXPECT_TRUE (recorder.results.isEmpty());
        }
        dialog->KactivateDialog (&presets(), c.slots, {}); // keeps no pointer to the fresh project
    }
}

TEST_F (NewPresetDialog, RefusesEmptyAndDuplicateNamesButAcceptsADifferentLetterCase)
{
    usePresets (0, 0);
    dialog->KactivateDialog (&presets(), 200, "Prompt");

    dialog->KgetNameEditor().setText ({});
    dialog->KcreatePreset();
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (87), lastMessage());

    dialog->KgetNameEditor().setText ("P0");
    dialog->KcreatePreset();
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (88), lastMessage());
    // A refused duplicate also empties the name field, so the next attempt needs a new text.
    EXPECT_TRUE (dialog->KgetNameEditor().isEmpty());
    EXPECT_TRUE (recorder.results.isEmpty());
    // The name list has one fixed entry besides the presets, so it is taken off before counting.
    // The refused attempts have added nothing.
    EXPECT_EQ (1, presets().KgetPresetNameList().size() - 1);

    // Names are compared with their letter case, so "p0" is free although "P0" exists. ID 0 is
    // taken, so the new preset gets ID 1, and that ID is the result.
    dialog->KgetNameEditor().setText ("p0");
    dialog->KcreatePreset();
    EXPECT_EQ (juce::Array<int> ({ 1 }), recorder.results);
    EXPECT_EQ ("p0", presets().KgetPresetName (1));
}

TEST_F (NewPresetDialog, TheMuteChoiceIsProposedAgainForTheNextPreset)
{
    dialog->KactivateDialog (&presets(), 200, "Prompt");
    EXPECT_FALSE (dialog->KgetMuteToggle().getToggleState());
    // Set without a notification, so that remembering the choice cannot depend on a click handler
    // having run.
    dialog->KgetMuteToggle().setToggleState (true, juce::dontSendNotification);
    dialog->KcreatePreset();
    // In an empty project the first preset gets ID 0. The next activation therefore proposes ID 1,
    // shown to the user as "Preset 2".
    ASSERT_EQ (juce::Array<int> ({ 0 }), recorder.results);

    dialog->KactivateDialog (&presets(), 200, "Prompt");
    EXPECT_TRUE (dialog->KgetMuteToggle().getToggleState());
    EXPECT_EQ ("Preset 2", dialog->KgetNameEditor().getText());
}

TEST_F (NewPresetDialog, CancelEscapeAndTheCloseButtonCreateNothing)
{
    // The ways out are 0 for the Cancel button, 1 for the Escape key and 2 for the window's close
    // button. They share one container, so a preset created by one of them would still be there at
    // the final count.
    for (int how = 0; how < 3; ++how)
    {
        SCOPED_TRACE (how);
        dialog->KactivateDialog (&presets(), 200, "Prompt");
        const auto heard = KTest::KrunDialogInWindow (*dialog, "Create New Preset", 1, [this, how]
        {
            if (how == 0)
                KTest::Kclick (dialog->KgetCancelButton(), dialog->KgetCancelButton().getLocalBounds().getCentre());
            else if (how == 1)
                KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
            else
                KTest::KcloseWindow (*dialog);
        });
        // The text reads as callback ID 1 with result -1. Zero could not mean cancelled, as it is
        // the ID of a project's first preset.
        EXPECT_EQ ("R:1=-1", heard);
    }
    EXPECT_EQ (1, presets().KgetPresetNameList().size()); // the fixed first entry only
}
