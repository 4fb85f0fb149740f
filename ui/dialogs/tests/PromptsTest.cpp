/*
 * Exercises the two small modal prompts, one for picking an entry from a list and one for typing
 * text. Tests activate a prompt with its wording and initial value, run it in a window, end it by
 * a click or key, and compare both the result the receiver heard and the answer the prompt kept.
 * Result 0 means accepted and 1 means cancelled. The prompts are cached instances that are reused
 * within a test, so activation has to reset the previous answer, and tear-down releases them so
 * that layout changes do not carry over.
 */
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KAsyncUserInputDialog.h"
#include "ui/dialogs/KAsyncUserSelectionDialog.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"

#include <gtest/gtest.h>

namespace
{
    // The result listeners are process-wide, so they are cleared both before and after a test; a
    // leftover receiver could otherwise hear a result meant for another one.
    class Prompts : public ::testing::Test
    {
    protected:
        void SetUp() override { KUtility::KclearModalDialogResultListeners(); }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }

        /** Launches the prompt under callback ID 7, lets the action end it and answers what
            the receiver heard ("" when nothing). */
        static juce::String promptsRunInWindow (juce::Component& dialog, const std::function<void()>& action)
        {
            return KTest::KrunDialogInWindow (dialog, "Prompt", 7, action);
        }

        static void promptsClick (juce::Button& button)
        {
            KTest::Kclick (button, button.getLocalBounds().getCentre());
        }
    };
}

TEST_F (Prompts, TheSelectionPromptStoresThePositionOfTheChosenEntry)
{
    // The fields fall into three groups: what is passed in, what the box shows after activation,
    // and what is stored and heard once the prompt has ended.
    struct Case
    {
        const char* what;
        juce::StringArray items;
        int chooseId;                    // 0: leave the activation's choice
        bool ok;
        juce::StringArray shownTexts;
        juce::Array<int> shownIds;
        int afterActivation;
        int answer;
        juce::String heard;
    };

    // IDs count the original list from 1 while the answer counts the shown entries from 0. For
    // "Amp", "", "Stage box" the IDs are 1 and 3, and choosing ID 3 stores 1, not 2. With nothing
    // but empty items the index is 0 after activation, yet Ok turns it into -1 because no entry is
    // selected.
    const Case cases[] = {
        { "second item empty: the third keeps id 3 and is entry 1", { "Amp", "", "Stage box" }, 3, true,
          { "Amp", "Stage box" }, { 1, 3 }, 0, 1, "R:7=0" },
        { "Ok with the first entry", { "Amp", "Stage box" }, 0, true, { "Amp", "Stage box" }, { 1, 2 }, 0, 0, "R:7=0" },
        { "an empty list: -1 before and after Ok", {}, 0, true, {}, {}, -1, -1, "R:7=0" },
        { "only empty items: Ok finds nothing selected", { "", "" }, 0, true, {}, {}, 0, -1, "R:7=0" },
        { "Cancel: -1 and result 1", { "Amp", "Stage box" }, 2, false, { "Amp", "Stage box" }, { 1, 2 }, 0, -1, "R:7=1" },
    };

    // One instance serves every row, so each activation must replace the entries and the index
    // left by the row before.
    auto* dialog = KAsyncUserSelectionDialog::KgetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        dialog->KactivateDialog ("Please select the specific device model to upgrade.", c.items);
        EXPECT_EQ ("Please select the specific device model to upgrade.", dialog->KgetPromptLabel().getText());
        EXPECT_EQ (c.afterActivation, dialog->KgetSelectedIndex());

        auto& box = dialog->KgetChoiceBox();
        juce::StringArray texts;
        juce::Array<int> ids;
        for (int i = 0; i < box.getNumItems(); ++i)
        {
            texts.add (box.getItemText (i));
            ids.add (box.getItemId (i));
        }
        EXPECT_EQ (c.shownTexts, texts);
        EXPECT_EQ (c.shownIds, ids);
        // Activation preselects the first shown entry; a combo box reports ID 0 when nothing is
        // selected.
        EXPECT_EQ (c.shownIds.isEmpty() ? 0 : c.shownIds[0], box.getSelectedId());

        // No change notification is sent, so the expected answer can only come from the prompt
        // reading the box when Ok is clicked.
        if (c.chooseId != 0)
            box.setSelectedId (c.chooseId, juce::dontSendNotification);

        EXPECT_EQ (c.heard, promptsRunInWindow (*dialog, [&] { promptsClick (c.ok ? dialog->KgetOkButton() : dialog->KgetCancelButton()); }));
        // Read after the prompt has closed: the answer must outlive the window, since the receiver
        // gets just the result number.
        EXPECT_EQ (c.answer, dialog->KgetSelectedIndex());
    }
}

TEST_F (Prompts, TheInputPromptStoresTheTextOnOkAndReturnAndClearsItOnCancelAndEscape)
{
    struct Case
    {
        const char* what;
        std::function<void (KAsyncUserInputDialog&)> end;
        juce::String answer;
        juce::String heard;
    };

    // Builds an action that types a text and then presses the given key. The key is captured by
    // value because the returned function runs long after the parameter is gone.
    const auto typeAndThen = [] (juce::KeyPress key) {
        return [key] (KAsyncUserInputDialog& d) {
            d.KgetInputField().setText ("Mixer B", true);
            KTest::KpressKey (d.KgetInputField(), key);
        };
    };

    // The Escape row types "Mixer B" first, so its empty answer proves that the text was discarded
    // and not merely absent. The untouched Ok row shows that the initial text counts as input.
    const Case cases[] = {
        { "Return: the field's text, 0", typeAndThen (juce::KeyPress (juce::KeyPress::returnKey)), "Mixer B", "R:7=0" },
        { "Escape: empty, 1", typeAndThen (juce::KeyPress (juce::KeyPress::escapeKey)), "", "R:7=1" },
        { "Ok: the field's text, 0", [] (KAsyncUserInputDialog& d) { d.KgetInputField().setText ("Mixer C", true); promptsClick (d.KgetOkButton()); }, "Mixer C", "R:7=0" },
        { "Ok untouched: the initial text", [] (KAsyncUserInputDialog& d) { promptsClick (d.KgetOkButton()); }, "Page 1", "R:7=0" },
        { "Cancel: empty, 1", [] (KAsyncUserInputDialog& d) { promptsClick (d.KgetCancelButton()); }, "", "R:7=1" },
    };

    auto* dialog = KAsyncUserInputDialog::KgetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // After an Escape or Cancel row the stored answer is empty, so finding "Page 1" below
        // shows that activation sets both the answer and the field.
        dialog->KactivateTextInput ("Please enter new page name", "Page 1");
        EXPECT_EQ ("Page 1", dialog->KgetUserInput());
        EXPECT_EQ ("Page 1", dialog->KgetInputField().getText());
        EXPECT_EQ ("Please enter new page name", dialog->KgetPromptLabel().getText());

        EXPECT_EQ (c.heard, promptsRunInWindow (*dialog, [&] {
            // A failed assertion returns from this lambda alone, so the row's action is skipped
            // while the test itself goes on.
            ASSERT_TRUE (KTest::KtakeFocus (dialog->KgetInputField()));
            c.end (*dialog);
        }));
        EXPECT_EQ (c.answer, dialog->KgetUserInput());
    }
}

TEST_F (Prompts, BothLayoutsPlaceTheirBoxes)
{
    // The component pointers refer to the cached prompts, which live until TearDown. Boxes are
    // relative to the prompt.
    struct Case
    {
        const char* what;
        juce::Component* dialog;
        juce::Component* label;
        juce::Component* field;
        juce::Component* ok;
        juce::Component* cancel;
        juce::Rectangle<int> size, labelBox, fieldBox, okBox, cancelBox;
    };

    auto* selection = KAsyncUserSelectionDialog::KgetInstance();
    auto* input = KAsyncUserInputDialog::KgetInstance();

    // The input prompt's constructor layout first, then its smaller one.
    const Case before[] = {
        { "selection prompt", selection, &selection->KgetPromptLabel(), &selection->KgetChoiceBox(), &selection->KgetOkButton(), &selection->KgetCancelButton(),
          { 0, 0, 400, 200 }, { 30, 42, 340, 25 }, { 30, 79, 340, 25 }, { 90, 160, 70, 30 }, { 240, 160, 70, 30 } },
        { "input prompt as made", input, &input->KgetPromptLabel(), &input->KgetInputField(), &input->KgetOkButton(), &input->KgetCancelButton(),
          { 0, 0, 400, 200 }, { 30, 42, 340, 25 }, { 30, 79, 340, 25 }, { 90, 160, 70, 30 }, { 240, 160, 70, 30 } },
    };

    // Reads the bounds as they are without activating anything, so the caller decides which layout
    // is being checked.
    const auto check = [] (const Case& c) {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (c.size, c.dialog->getLocalBounds());
        EXPECT_EQ (c.labelBox, c.label->getBounds());
        EXPECT_EQ (c.fieldBox, c.field->getBounds());
        EXPECT_EQ (c.okBox, c.ok->getBounds());
        EXPECT_EQ (c.cancelBox, c.cancel->getBounds());
        EXPECT_TRUE (c.label->isVisible() && c.field->isVisible() && c.ok->isVisible() && c.cancel->isVisible());
    };

    for (const auto& c : before)
        check (c);

    // These two activations take the input prompt from 400 by 200 to 350 by 150. The constructor's
    // layout must be checked before them, because the smaller one stays for the life of the
    // instance.
    input->KactivateNumberInput (15);
    input->KactivateTextInput ("Please enter new page name", "Page 1");
    check ({ "input prompt after the smaller layout", input, &input->KgetPromptLabel(), &input->KgetInputField(), &input->KgetOkButton(), &input->KgetCancelButton(),
             { 0, 0, 350, 150 }, { 30, 25, 290, 20 }, { 30, 55, 290, 20 }, { 65, 110, 70, 30 }, { 215, 110, 70, 30 } });
    EXPECT_FLOAT_EQ (15.0f, input->KgetPromptLabel().getFont().getHeight());
    EXPECT_FLOAT_EQ (15.0f, input->KgetInputField().getFont().getHeight());

    // A later activation keeps the smaller layout.
    input->KactivateTextInput ("Please enter new page name", "Page 2");
    EXPECT_EQ (juce::Rectangle<int> (0, 0, 350, 150), input->getLocalBounds());

    EXPECT_EQ ("Ok", selection->KgetOkButton().getButtonText());
    EXPECT_EQ ("Cancel", selection->KgetCancelButton().getButtonText());
    EXPECT_EQ (juce::Colour (0xff555555), selection->KgetPromptLabel().findColour (juce::Label::textColourId));
    EXPECT_EQ (juce::Colour (0xffeeeeee), selection->KgetChoiceBox().findColour (juce::ComboBox::backgroundColourId));
    EXPECT_EQ (juce::Colour (0xffeeeeee), input->KgetInputField().findColour (juce::TextEditor::backgroundColourId));

    // The shared background inside a frame of the prompt colour.
    const auto image = selection->createComponentSnapshot (selection->getLocalBounds(), true, 1.0f);
    // At scale 1 a pixel has the component's own coordinates: x = 0 lies on the frame, while (10,
    // 10) is inside it and clear of the label, which starts at (30, 42).
    EXPECT_EQ (juce::Colour (0xff555555), image.getPixelAt (0, 100));
    EXPECT_EQ (juce::Colour (0xffbfc6cd), image.getPixelAt (10, 10));
}

TEST_F (Prompts, APressOnTheBackgroundTakesTheFocusFromTheField)
{
    auto* dialog = KAsyncUserInputDialog::KgetInstance();
    dialog->KactivateTextInput ("Please enter new page name", "Page 1");
    // Keyboard focus needs a component that is on the desktop.
    KTest::KOnDesktop shown (*dialog);
    // Without this the final check could pass on a field that had no focus to lose.
    ASSERT_TRUE (KTest::KtakeFocus (dialog->KgetInputField()));

    // The point (5, 5) is outside the label, field and buttons, so the prompt itself receives the
    // press.
    KTest::Kclick (*dialog, { 5, 5 });
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([dialog] { return ! dialog->KgetInputField().hasKeyboardFocus (true); }));
}

TEST_F (Prompts, SnapshotsOfBothPromptsFilled)
{
    auto* selection = KAsyncUserSelectionDialog::KgetInstance();
    selection->KactivateDialog ("Please select the specific device model to upgrade.", { "Amp 4x1000", "", "Stage box 16" });
    EXPECT_TRUE (KTest::KwriteSnapshot (*selection, "selection-prompt").existsAsFile());

    auto* input = KAsyncUserInputDialog::KgetInstance();
    // The same pair of activations as in the layout test, so the picture shows the smaller layout.
    input->KactivateNumberInput (15);
    input->KactivateTextInput ("Please enter new page name", "Page 1");
    EXPECT_TRUE (KTest::KwriteSnapshot (*input, "input-prompt").existsAsFile());
}
