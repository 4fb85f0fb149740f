/*
 * Plays the add, change and clear flows of the project password dialog and checks its layout and
 * closing. A test activates the dialog for a project, queues the answers to the coming boxes and
 * clicks a real button; the screen then asks for the current password where there is one, followed
 * by the new password and its copy or by a confirmation of the clearing. The outcome is read from
 * the project's key and modified flag, from the recorded boxes and from the screen's own state.
 * Answers are used in the order they were added, so each script has to match its flow box by box.
 */
#include "foundation/KLocalizedText.h"
#include "project/KProjectContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleProjectPasswordDialog.h"
#include "ui/widgets/KScrollWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
    constexpr int kOk = 0;
    constexpr int kCancel = 1;

    // One scripted reply: the button to press and the text to enter, which stays empty for a box
    // that only asks a question.
    struct PasswordAnswer
    {
        int button;
        const char* text;
    };

    struct PasswordFlow
    {
        const char* name;
        const char* current;        ///< the project's password before, "" for none
        bool clear;                 ///< "Clear Password", else the second button
        std::vector<PasswordAnswer> answers;
        // Compared through its key, so a refused or cancelled flow repeats the value of current
        // here.
        const char* expected;       ///< the password whose KEY is stored after, "" for none
        bool modified;
        int lastMessage;            ///< message row of the last box, -1 when none is shown
    };

    class ProjectPasswordDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            dialog = KConsoleProjectPasswordDialog::KgetInstance();
            screen = KConsoleProjectPasswordScreen::KgetCurrentScreen();
            // A fatal failure in SetUp skips the test body, so no test goes on to use a null
            // screen.
            ASSERT_NE (nullptr, screen);
        }

        void TearDown() override { KBaseDialog::KreleaseCachedDialogs(); }

        void protect (const juce::String& password)
        {
            // An empty password leaves the project's present one in place. The modified flag is
            // cleared either way, so later checks see only what the dialog did.
            if (password.isNotEmpty())
                project.KsetProjectPassword (password);
            project.KsetModifiedWithChildren (false);
        }

        /** Clicks the button as a person would, with the dialog on the desktop. */
        void click (juce::TextButton& button)
        {
            // Puts the dialog on the desktop for this one click; the object's scope ends with the
            // function.
            KTest::KOnDesktop shown (*dialog);
            KTest::Kclick (button, button.getLocalBounds().getCentre());
        }

        KProjectContainer project;
        KConsoleProjectPasswordDialog* dialog = nullptr;
        KConsoleProjectPasswordScreen* screen = nullptr;
    };
}

TEST_F (ProjectPasswordDialog, FlowsStoreOnlyTheHashOfAConfirmedPassword)
{
    const juce::String invalid = KUtility::KgetLocalizedMessageText (47);
    // Message 46 refuses a new password that is empty or differs from its copy, and 47 refuses a
    // wrong current one. 133 and 134 report a password that was stored or cleared. The pairs that
    // differ only in case, such as "Pa55" and "pa55", show that both comparisons are
    // case-sensitive. In the cancelled change the right password is typed, so the button alone
    // decides.
    const PasswordFlow flows[] = {
        { "add to an unprotected project", "", false, { { kOk, "Pa55" }, { kOk, "Pa55" } }, "Pa55", true, 133 },
        { "add, confirmation differs", "", false, { { kOk, "Pa55" }, { kOk, "pa55" } }, "", false, 46 },
        { "add, empty password refused", "", false, { { kOk, "" } }, "", false, 46 },
        { "add, cancel the confirmation", "", false, { { kOk, "Pa55" }, { kCancel, "" } }, "", false, -1 },
        { "change with the right current one", "old", false, { { kOk, "old" }, { kOk, "new" }, { kOk, "new" } }, "new", true, 133 },
        { "change with a wrong current one", "old", false, { { kOk, "olds" } }, "old", false, 47 },
        { "change with an empty current one", "old", false, { { kOk, "" } }, "old", false, 47 },
        { "change with a case-different one", "old", false, { { kOk, "Old" } }, "old", false, 47 },
        { "change, cancel the current one", "old", false, { { kCancel, "old" } }, "old", false, -1 },
        { "change to an empty password refused", "old", false, { { kOk, "old" }, { kOk, "" } }, "old", false, 46 },
        { "change, confirmation differs", "old", false, { { kOk, "old" }, { kOk, "new" }, { kOk, "New" } }, "old", false, 46 },
        { "clear with the right current one", "old", true, { { kOk, "old" }, { kOk, "" } }, "", true, 134 },
        { "clear, answer No", "old", true, { { kOk, "old" }, { kCancel, "" } }, "old", false, -1 },
        { "clear with a wrong current one", "old", true, { { kOk, "OLD" } }, "old", false, 47 },
        { "clear with an empty current one", "old", true, { { kOk, "" } }, "old", false, 47 },
    };

    for (const auto& flow : flows)
    {
        SCOPED_TRACE (flow.name);
        // Created before the password is set, so that anything logged by KsetProjectPassword is
        // captured too.
        KTest::KLogCapture log;
        KProjectContainer fresh;
        fresh.KsetProjectPassword (flow.current);
        // Setting the password above may count as an edit, so the flag is cleared before the flow
        // starts.
        fresh.KsetModifiedWithChildren (false);
        dialog->KactivateDialog (&fresh);

        // A new answerer for each flow keeps leftover answers and recorded boxes out of the next
        // one.
        KTest::KScriptedDialogAnswerer answerer;
        for (const auto& answer : flow.answers)
            answerer.KaddAnswer (answer.button, answer.text);
        click (flow.clear ? screen->KgetClearButton() : screen->KgetPasswordButton());

        EXPECT_EQ (KProjectContainer::KgetPasswordKey (flow.expected), fresh.KgetProjectKey());
        EXPECT_EQ (flow.modified, fresh.KisModified());

        const auto& requests = answerer.KgetRequests();
        // Each answer accounts for one box, and a closing message adds one more that has no
        // scripted answer. Adding a password gives 2 + 1 = 3 boxes, and cancelling its
        // confirmation gives 2 + 0 = 2. The count is asserted before the list is indexed below.
        const size_t boxes = flow.answers.size() + (flow.lastMessage >= 0 ? 1u : 0u);
        ASSERT_EQ (boxes, requests.size());
        for (size_t i = 0; i < flow.answers.size(); ++i)
        {
            // The confirmation before clearing is a question without an entry field, so only text
            // inputs have to be masked.
            if (requests[i].kind == KDialogKind::textInput)
            {
                EXPECT_TRUE (requests[i].password) << "entry " << i << " must be masked";
            }
        }
        if (flow.lastMessage >= 0)
        {
            EXPECT_EQ (KUtility::KgetLocalizedMessageText (flow.lastMessage), requests.back().message);
        }

        const bool protectedAfter = juce::String (flow.expected).isNotEmpty();
        // The clear button is enabled only while there is a password, and the second button
        // changes its text with the same state.
        EXPECT_EQ (protectedAfter, screen->KhasPassword());
        EXPECT_EQ (protectedAfter, screen->KgetClearButton().isEnabled());
        EXPECT_EQ (KUtility::KgetLocalizedText (protectedAfter ? 223 : 224), screen->KgetPasswordButton().getButtonText());

        // Neither the entries nor their hashes reach the log.
        for (const auto& answer : flow.answers)
        {
            // Empty entries are skipped, because an empty string counts as found in any text.
            if (juce::String (answer.text).isNotEmpty())
            {
                EXPECT_FALSE (log.KgetText().contains (answer.text));
            }
        }
        if (fresh.KgetProjectKey().isNotEmpty())
        {
            EXPECT_FALSE (log.KgetText().contains (fresh.KgetProjectKey()));
        }
    }
}

TEST_F (ProjectPasswordDialog, AddAsksOnlyForTheNewPasswordAndAClearedProjectAddsWithoutACheck)
{
    protect ("first");
    dialog->KactivateDialog (&project);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (129), screen->KgetStateText());

    // Kept for both clicks below, so its list of boxes runs on from the clearing into the adding.
    KTest::KScriptedDialogAnswerer answerer;
    answerer.KaddAnswer (kOk, "first");
    // Confirms the clearing, which needs a button but no text.
    answerer.KaddAnswer (kOk);
    click (screen->KgetClearButton());
    EXPECT_EQ ("", project.KgetProjectKey());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (128), screen->KgetStateText());
    EXPECT_FALSE (screen->KgetClearButton().isEnabled());

    // Same opening: the second button now adds, asking only for the new one and its copy.
    answerer.KaddAnswer (kOk, "second");
    answerer.KaddAnswer (kOk, "second");
    click (screen->KgetPasswordButton());
    const auto& requests = answerer.KgetRequests();
    // Clearing takes boxes 0 to 2: the current password, the confirmation and the closing message.
    // Adding takes 3 to 5: the new password, its copy and the closing message. A check of the old
    // password would have made it seven.
    ASSERT_EQ (6u, requests.size());
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (131), requests[3].message);
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (132), requests[4].message);
    EXPECT_EQ (KUtility::KgetLocalizedText (223), requests[3].title);
    EXPECT_TRUE (project.KmatchesPassword ("second"));
    EXPECT_FALSE (project.KmatchesPassword ("Second"));
    EXPECT_EQ (KUtility::KgetLocalizedMessageText (129), screen->KgetStateText());
}

TEST_F (ProjectPasswordDialog, ScreenAndDialogLayOutForTheProjectOrWithoutOne)
{
    dialog->KactivateDialog (&project);
    EXPECT_EQ (&project, dialog->KgetProject());
    EXPECT_EQ (75, screen->getHeight());
    const int w = screen->getWidth();
    // The buttons touch: the first starts at w - 250 and is 90 wide, so it ends at w - 160, where
    // the second begins.
    EXPECT_EQ (juce::Rectangle<int> (w - 250, 30, 90, 25), screen->KgetClearButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (w - 160, 30, 90, 25), screen->KgetPasswordButton().getBounds());
    // A component is showing only when its window is on the desktop, which is not the case here,
    // so being a child of the screen is enough.
    EXPECT_TRUE (screen->KgetClearButton().isShowing() || screen->KgetClearButton().getParentComponent() == screen);

    struct Size { int w, h, screenWidth; };
    // The screen is 24 narrower than the dialog but never below 480: 550 gives 526, 504 gives
    // exactly 480, and 503 would give 479 and is held at 480. Its height stays at 75 whatever the
    // dialog's height.
    for (const auto& size : { Size { 550, 150, 526 }, Size { 504, 150, 480 }, Size { 503, 150, 480 }, Size { 400, 200, 480 }, Size { 800, 300, 776 } })
    {
        dialog->setSize (size.w, size.h);
        EXPECT_EQ (size.w - 4, dialog->KgetScrollWindow().getWidth()) << size.w;
        EXPECT_EQ (size.h - 54, dialog->KgetScrollWindow().getHeight()) << size.w;
        EXPECT_EQ (size.screenWidth, screen->getWidth()) << size.w;
        EXPECT_EQ (75, screen->getHeight());
        EXPECT_EQ (juce::Rectangle<int> ((size.w - 74) / 2, size.h - 39, 70, 30), dialog->KgetOkButton().getBounds());
        EXPECT_EQ (juce::Rectangle<int> (size.screenWidth - 160, 30, 90, 25), screen->KgetPasswordButton().getBounds());
    }

    // The loop left the dialog at 800 by 300, so its size is set back before the snapshot is
    // taken.
    dialog->setSize (550, 150);
    protect ("x");
    dialog->KactivateDialog (&project);
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "ProjectPasswordDialog").existsAsFile());

    dialog->KactivateDialog (nullptr);
    EXPECT_FALSE (screen->KhasProject());
    EXPECT_EQ (10, screen->getHeight());
    // Without a project the buttons are taken out of the screen, not just hidden, and the height
    // drops from 75 to 10.
    EXPECT_EQ (nullptr, screen->KgetClearButton().getParentComponent());
    EXPECT_EQ (nullptr, screen->KgetPasswordButton().getParentComponent());

    // Activated again with a project, the buttons come back.
    dialog->KactivateDialog (&project);
    EXPECT_EQ (screen, screen->KgetPasswordButton().getParentComponent());
}

TEST_F (ProjectPasswordDialog, OkClosesTheWindowWithResultZero)
{
    dialog->KactivateDialog (&project);
    // The click is passed as a function because it can only be made once the helper has the dialog
    // in its window.
    const auto heard = KTest::KrunDialogInWindow (*dialog, KUtility::KgetLocalizedText (440), KConsoleProjectPasswordDialog::kCallbackID,
                                                  [this] { KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre()); });
    // The part after the equals sign is the window's result, zero for Ok.
    EXPECT_EQ ("R:7=0", heard);
}
