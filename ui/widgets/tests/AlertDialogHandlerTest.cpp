/*
 * Runs the KUtility message, question, text and file boxes through a real KAlertDialogHandler and
 * checks both what the user is shown and what the caller gets back. The fixture installs the
 * handler before the test body runs. A question, text or file call returns only once it has been
 * answered, so the tests create the presser or chooser person first and then make the call. The
 * information box returns while it is still open, so its test looks up the modal window and closes
 * it itself.
 */
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KAlertInput.h"
#include "tests/support/KFileChooserInput.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/widgets/KAlertDialogHandler.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace
{
    /** The real boxes installed as the dialog handler for a test. */
    class AlertDialogHandler : public ::testing::Test
    {
    protected:
        // The handler is passed by address, so it is a member and stays alive for the whole test
        // body.
        void SetUp() override { KUtility::KsetDialogHandler (&handler); }

        // Declared before the handler, so it is destroyed after it: the process state is reset
        // once the handler is gone.
        KTest::KScopedProcessStateReset stateReset;
        KAlertDialogHandler handler;
    };
}

TEST_F (AlertDialogHandler, QuestionBoxesShowTheirTitleIconAndButtonsAndAnswerThePressedOne)
{
    using Icon = juce::MessageBoxIconType;
    // Returns its argument unchanged. The parameter type does the work: it turns each lambda into
    // a std::function, and the box opens only when ask is called in the loop.
    const auto question = [] (std::function<int()> ask) { return ask; };

    struct Case
    {
        const char* what;
        std::function<int()> ask;
        const char* title;
        Icon icon;
        juce::StringArray buttons;
        const char* press;
        // The first button answers 1 and the last one 0; in a box of three the middle button
        // answers 2. Yes/No/Cancel therefore gives 1, 2 and 0. The two-way answers are cast to int
        // to share this column.
        int expected;
    };
    const Case cases[] = {
        { "warning, Ok", question ([] { return (int) KUtility::KshowWarningOkCancelBox ("m"); }), "Warning Detected.", Icon::WarningIcon, { "Ok", "Cancel" }, "Ok", 1 },
        { "warning, Cancel", question ([] { return (int) KUtility::KshowWarningOkCancelBox ("m"); }), "Warning Detected.", Icon::WarningIcon, { "Ok", "Cancel" }, "Cancel", 0 },
        { "ok/cancel, Ok", question ([] { return (int) KUtility::KshowOkCancelBox ("m"); }), "Please Select", Icon::QuestionIcon, { "Ok", "Cancel" }, "Ok", 1 },
        { "yes/no, No", question ([] { return (int) KUtility::KshowYesNoBox ("m"); }), "Please Select", Icon::QuestionIcon, { "Yes", "No" }, "No", 0 },
        { "yes/cancel, Yes", question ([] { return (int) KUtility::KshowYesCancelBox ("m"); }), "Please Select", Icon::QuestionIcon, { "Yes", "Cancel" }, "Yes", 1 },
        { "yes/no/cancel, Yes", question ([] { return KUtility::KshowYesNoCancelBox ("m"); }), "Please Select", Icon::QuestionIcon, { "Yes", "No", "Cancel" }, "Yes", 1 },
        { "yes/no/cancel, No", question ([] { return KUtility::KshowYesNoCancelBox ("m"); }), "Please Select", Icon::QuestionIcon, { "Yes", "No", "Cancel" }, "No", 2 },
        { "yes/no/cancel, Cancel", question ([] { return KUtility::KshowYesNoCancelBox ("m"); }), "Please Select", Icon::QuestionIcon, { "Yes", "No", "Cancel" }, "Cancel", 0 },
        { "three buttons, first", question ([] { return KUtility::KshowThreeButtonBox ("m", "Save", "Discard", "Cancel"); }), "Please Select", Icon::QuestionIcon, { "Save", "Discard", "Cancel" }, "Save", 1 },
        { "three buttons, second", question ([] { return KUtility::KshowThreeButtonBox ("m", "Save", "Discard", "Cancel"); }), "Please Select", Icon::QuestionIcon, { "Save", "Discard", "Cancel" }, "Discard", 2 },
        { "three buttons, third", question ([] { return KUtility::KshowThreeButtonBox ("m", "Save", "Discard", "Cancel"); }), "Please Select", Icon::QuestionIcon, { "Save", "Discard", "Cancel" }, "Cancel", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Must exist before ask is called, because the call blocks until a button is pressed.
        KTest::KAlertPresser presser (c.press);
        EXPECT_EQ (c.expected, c.ask());
        // Needed beside the result: an expected 0 alone would not tell a pressed Cancel from a box
        // that never opened.
        EXPECT_TRUE (presser.pressed);
        EXPECT_EQ (juce::String (c.title), presser.seen.title);
        EXPECT_EQ ("m", presser.seen.message);
        EXPECT_EQ (c.icon, presser.seen.icon);
        EXPECT_EQ (c.buttons, presser.seen.buttons);
    }
}

TEST_F (AlertDialogHandler, EmptyTranslationsShowTheEnglishButtons)
{
    KUtility::KsetTextLanguage (4); // Italian holds almost no entries
    KTest::KAlertPresser presser ("No");
    EXPECT_FALSE (KUtility::KshowYesNoBox ("m"));
    // The captions fall back to English although language 4 is selected; without the fallback an
    // empty entry would leave a button blank.
    EXPECT_EQ (juce::StringArray ({ "Yes", "No" }), presser.seen.buttons);
}

TEST_F (AlertDialogHandler, TextInputShowsBulletsForAPasswordAndReturnsWhatWasTyped)
{
    // Works in both directions: "old" fills the field when the box opens, and the typed text
    // replaces it after Ok.
    juce::String text ("old");
    juce::juce_wchar shownAs = 0;
    // The callback works on the open window before Ok is pressed, so what it types is what the box
    // returns. ASSERT_NE leaves only the lambda, not the test, and needs a lambda that returns
    // void.
    KTest::KAlertPresser typing ("Ok", [&shownAs] (juce::AlertWindow& alert) {
        auto* field = alert.getTextEditor (KAlertDialogHandler::kTextFieldName);
        ASSERT_NE (nullptr, field);
        EXPECT_EQ ("old", field->getText());
        shownAs = field->getPasswordCharacter();
        field->setText ("s3cret");
    });
    EXPECT_TRUE (KUtility::KshowTextInputBox ("Project Password", "Enter it", text, true));
    EXPECT_EQ ("s3cret", text);
    // 0x2022 is the Unicode bullet, so the typed password is not readable on the screen.
    EXPECT_EQ (0x2022, (int) shownAs);
    EXPECT_EQ ("Project Password", typing.seen.title);

    KTest::KAlertPresser cancelling ("Cancel", [] (juce::AlertWindow& alert) {
        alert.getTextEditor (KAlertDialogHandler::kTextFieldName)->setText ("typed, then cancelled");
    });
    EXPECT_FALSE (KUtility::KshowTextInputBox ("Name", "Enter it", text, false));
    // Cancel leaves the caller's string alone: it still holds the text of the first box, not the
    // one typed into the second.
    EXPECT_EQ ("s3cret", text);
}

TEST_F (AlertDialogHandler, InformationBoxReturnsAtOnceAndStaysOpen)
{
    struct Case
    {
        const char* name;
        std::function<void()> show;
        const char* title;
    };
    const Case cases[] = {
        { "plain", [] { KUtility::KshowInformationBox ("Saved."); }, "Application Information" },
        { "titled", [] { KUtility::KshowInformationBox ("Project Web Interface", "Nothing more to set here."); },
          "Project Web Interface" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.show();

        // Looked up without running any messages in between, so the box must already be open when
        // show returns. The cast gives null when nothing is modal or when the modal component is
        // another kind of window.
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (nullptr, alert);
        EXPECT_EQ (juce::String (c.title), alert->getName());
        EXPECT_EQ (juce::MessageBoxIconType::InfoIcon, alert->getAlertType());

        // Closed as the user would, so that no window outlives the test.
        alert->triggerButtonClick ("Ok");
        // The click takes effect through the message loop. At most 50 rounds of 10 ms are run, so
        // a box that stays open fails the check below and does not hang the test.
        for (int i = 0; i < 50 && juce::Component::getCurrentlyModalComponent() != nullptr; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        EXPECT_EQ (nullptr, juce::Component::getCurrentlyModalComponent());
    }
}

TEST_F (AlertDialogHandler, TheSaveChooserWritesTheFiltersExtensionAndAsksOnlyAboutThatFile)
{
    using Person = KTest::KFileChooserPerson;
    KTest::KTemporaryFolder temporary;
    const auto& folder = temporary.KgetFolder();
    const auto written = folder.getChildFile ("MyFirst.pjxml");
    // The chooser starts in this folder, which keeps the test inside its temporary directory.
    KUtility::KgetSystemSettings().lastBrowseFolder = folder;

    // A bare new name: written with the extension, nothing asked.
    {
        // Waits for the chooser before it is opened. The braces end this person's life before the
        // next one is created.
        Person typing (Person::KAction::typeName, "MyFirst");
        EXPECT_EQ (written, KUtility::KbrowseForFileToSave ("Please select the project file to save to.", "*.pjxml"));
        EXPECT_TRUE (typing.KhasActed());
        EXPECT_EQ (folder, typing.KgetShownFolder());
    }

    // The same bare name once that file exists: one question, ours, about the file written.
    ASSERT_TRUE (written.replaceWithText ("saved before"));
    for (const char* reply : { "No", "Yes" })
    {
        SCOPED_TRACE (reply);
        Person typing (Person::KAction::typeName, "MyFirst");
        KTest::KAlertPresser presser (reply);
        const auto chosen = KUtility::KbrowseForFileToSave ("Please select the project file to save to.", "*.pjxml");
        EXPECT_TRUE (presser.pressed);
        EXPECT_EQ ("Please Select", presser.seen.title);
        EXPECT_EQ (juce::StringArray ({ "Yes", "No" }), presser.seen.buttons);
        // "No" gives the caller an empty File, which reads as no choice; "Yes" gives the path with
        // the extension added, MyFirst.pjxml.
        EXPECT_EQ (juce::String (reply) == "Yes" ? written : juce::File(), chosen);
    }

    // The open chooser of the same filter lists it.
    Person picking (Person::KAction::pickListed, "MyFirst.pjxml");
    EXPECT_EQ (written, KUtility::KbrowseForFileToOpen ("Please select the project file to open.", "*.pjxml"));
    EXPECT_TRUE (picking.KgetListing().contains ("MyFirst.pjxml"));
    // The text written before the loop is still there, even after the "Yes" to the question about
    // the existing file.
    EXPECT_EQ ("saved before", written.loadFileAsString()) << "choosing writes nothing";
}
