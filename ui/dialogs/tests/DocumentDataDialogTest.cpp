/*
 * Checks the dialog that edits the descriptive texts of a project and a document: which rows show
 * and where, what OK and Cancel store, where Return breaks a line, and how layout and language
 * behave. The fixture fills one project and one document with known texts and borrows the shared
 * dialog instance. A test activates the dialog with the containers it wants, edits through the
 * screen's editors, presses a button with editAndPress and compares the containers. The text
 * language and the cached dialogs are process-wide, so TearDown resets both.
 */
#include "foundation/KLocalizedText.h"
#include "project/KProjectContainer.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleDocumentDataDialog.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KTextEditor.h"

#include <gtest/gtest.h>

namespace
{
    using Row = KConsoleDocumentDataScreen::Row;

    class DocumentDataDialog : public ::testing::Test
    {
    protected:
        // A test body also calls this to start over, so it sets every text that stored() reads and
        // clears the marks last, after the setters have run.
        void SetUp() override
        {
            project.KsetCompanyName ("Hall & Co");
            project.KsetCompanyAddress ("1 Main Street\nTown");
            project.KsetAuthor ("Ann");
            project.KsetDescription ("Main hall");
            project.KsetNote ("");
            document.KsetDocumentTitle ("Stage");
            document.KsetDocumentNumber ("D-7");
            document.KsetDocumentDate ("2026-12-01");
            project.KsetModifiedWithChildren (false);
            document.KsetModifiedWithChildren (false);
            dialog = KConsoleDocumentDataDialog::KgetInstance();
            screen = KConsoleDocumentDataDialog::KgetCurrentScreen();
            ASSERT_NE (nullptr, screen);
        }

        void TearDown() override
        {
            // The language test leaves 3 set; without this the next dialog would be made with
            // German texts.
            KUtility::KsetTextLanguage (0);
            KBaseDialog::KreleaseCachedDialogs();
        }

        /** Opens the dialog in its window, runs the edit, presses the button and answers
            what the receiver heard. */
        juce::String editAndPress (const std::function<void()>& edit, juce::TextButton& button)
        {
            // The edit runs once the dialog is in its window, then the button is clicked at its
            // centre. The returned text ends in the result: the tests expect "R:1=1" for OK and
            // "R:1=0" for Cancel.
            return KTest::KrunDialogInWindow (*dialog, "Project Information", KConsoleDocumentDataDialog::kCallbackID, [&]
            {
                edit();
                KTest::Kclick (button, button.getLocalBounds().getCentre());
            });
        }

        juce::String stored() const
        {
            // The order must match the Row values, because a test splits this text and picks a
            // field by row number. A "|" inside a text would shift the fields after it.
            return juce::StringArray { project.KgetCompanyName(), project.KgetCompanyAddress(), project.KgetAuthor(),
                                       project.KgetDescription(), project.KgetNote(), document.KgetDocumentTitle(),
                                       document.KgetDocumentNumber(), document.KgetDocumentDate() }.joinIntoString ("|");
        }

        KProjectContainer project;
        KDocumentContainer document;  // no parent: its marking stays its own
        // Both pointers are borrowed from the static getters and end with KreleaseCachedDialogs in
        // TearDown.
        KConsoleDocumentDataDialog* dialog = nullptr;
        KConsoleDocumentDataScreen* screen = nullptr;
    };
}

TEST_F (DocumentDataDialog, GroupsShowForTheGivenContainersOnly)
{
    struct Opening { const char* name; bool withProject; bool withDocument; int height; int projectTop; int documentTop; };
    // Heights add up by group: 285 for the project and 125 for the document give 410. The document
    // starts at 10 + 285 = 295 below the project, or at 10 when alone. The openings run on one
    // dialog in this order, which the last entry relies on.
    const Opening openings[] = {
        { "console: project only", true, false, 285, 10, 295 },
        { "document editor: both", true, true, 410, 10, 295 },
        { "document only", false, true, 125, 10, 10 },
        { "neither", false, false, 0, 10, 10 },  // an absent group keeps its old top
    };
    for (const auto& opening : openings)
    {
        SCOPED_TRACE (opening.name);
        dialog->KactivateDialog (opening.withProject ? &project : nullptr, opening.withDocument ? &document : nullptr);
        EXPECT_EQ (opening.height, screen->getHeight());
        EXPECT_EQ (opening.projectTop, screen->KgetProjectTop());
        EXPECT_EQ (opening.documentTop, screen->KgetDocumentTop());
        for (int row = 0; row < Row::numRows; ++row)
        {
            // Rows before documentName belong to the project group, that one and the later ones to
            // the document group.
            const bool shown = row < Row::documentName ? opening.withProject : opening.withDocument;
            EXPECT_EQ (shown, screen->KgetEditor ((Row) row).isVisible()) << "row " << row;
            EXPECT_EQ (shown, screen->KgetLabel ((Row) row).isVisible()) << "row " << row;
        }
    }

    dialog->KactivateDialog (&project, &document);
    EXPECT_EQ ("Hall & Co", screen->KgetEditor (Row::companyName).getText());
    EXPECT_EQ ("1 Main Street\nTown", screen->KgetEditor (Row::companyAddress).getText());
    EXPECT_EQ ("2026-12-01", screen->KgetEditor (Row::documentDate).getText());
    EXPECT_EQ ("Document Date :", screen->KgetLabel (Row::documentDate).getText());
    const int w = screen->getWidth();
    // The y values are a group's top plus an offset inside it. The label spans 70 to 190 and the
    // editors start at 195; a width of w - 265 leaves 70 free on the right.
    EXPECT_EQ (juce::Rectangle<int> (70, 10 + 45, 120, 70), screen->KgetLabel (Row::companyAddress).getBounds());
    EXPECT_EQ (juce::Rectangle<int> (195, 10 + 170, w - 265, 100), screen->KgetEditor (Row::notes).getBounds());
    EXPECT_EQ (juce::Rectangle<int> (195, 295 + 70, w - 265, 20), screen->KgetEditor (Row::documentDate).getBounds());
    EXPECT_TRUE (KTest::KwriteSnapshot (*dialog, "DocumentDataDialog").existsAsFile());
}

TEST_F (DocumentDataDialog, OkStoresChangedTextsAndMarksTheirContainers)
{
    struct Edit { const char* name; Row row; const char* text; bool projectModified; bool documentModified; };
    const Edit edits[] = {
        { "author", Row::author, "Bob", true, true },      // a project change marks the document too
        { "document date", Row::documentDate, "2027-01-02", false, true },
        { "notes", Row::notes, "Line 1\nLine 2", true, true },
        { "document number", Row::documentNumber, "D-8", false, true },
        { "unchanged", Row::author, "Ann", false, false },
    };
    for (const auto& edit : edits)
    {
        SCOPED_TRACE (edit.name);
        SetUp();
        const auto before = stored();
        dialog->KactivateDialog (&project, &document);
        EXPECT_EQ ("R:1=1", editAndPress ([&] { screen->KgetEditor (edit.row).setText (edit.text); }, dialog->KgetOkButton()));
        // Empty fields keep their place in the split, so an empty note does not move the document
        // fields. For author the index is 2, the third field of stored().
        EXPECT_EQ (juce::String (edit.text), juce::StringArray::fromTokens (stored(), "|", "")[(int) edit.row]);
        EXPECT_EQ (edit.projectModified, project.KisModified());
        EXPECT_EQ (edit.documentModified, document.KisModified());
        if (! edit.projectModified && ! edit.documentModified)
        {
            EXPECT_EQ (before, stored());
        }
    }

    // The console's opening has no document: only the project is written and marked.
    SetUp();
    dialog->KactivateDialog (&project, nullptr);
    EXPECT_EQ ("R:1=1", editAndPress ([&] { screen->KgetEditor (Row::companyName).setText ("Hall Ltd"); }, dialog->KgetOkButton()));
    EXPECT_EQ ("Hall Ltd", project.KgetCompanyName());
    EXPECT_TRUE (project.KisModified());
    EXPECT_FALSE (document.KisModified());
}

TEST_F (DocumentDataDialog, CancelWritesNothingAndTheNextOpeningShowsTheStoredTexts)
{
    const auto before = stored();
    dialog->KactivateDialog (&project, &document);
    EXPECT_EQ ("R:1=0", editAndPress ([&]
    {
        screen->KgetEditor (Row::author).setText ("Eve");
        screen->KgetEditor (Row::documentName).setText ("Other");
    }, dialog->KgetCancelButton()));
    EXPECT_EQ (before, stored());
    EXPECT_FALSE (project.KisModified());
    EXPECT_FALSE (document.KisModified());

    // Opening again loads the editors from the containers, so "Eve" and "Other" must be gone.
    dialog->KactivateDialog (&project, &document);
    EXPECT_EQ ("Ann", screen->KgetEditor (Row::author).getText());
    EXPECT_EQ ("Stage", screen->KgetEditor (Row::documentName).getText());
}

TEST_F (DocumentDataDialog, ReturnBreaksTheLineOnlyInAddressAndNotes)
{
    dialog->KactivateDialog (&project, &document);
    KTest::KOnDesktop shown (*dialog);
    struct Case { Row row; bool breaks; };
    for (const auto& c : { Case { Row::companyAddress, true }, Case { Row::notes, true }, Case { Row::author, false } })
    {
        auto& editor = screen->KgetEditor (c.row);
        ASSERT_TRUE (KTest::KtakeFocus (editor)) << (int) c.row;
        editor.moveCaretToEnd();
        const auto before = editor.getText();
        KTest::KpressKey (editor, juce::KeyPress (juce::KeyPress::returnKey));
        EXPECT_EQ (c.breaks ? before + "\n" : before, editor.getText()) << (int) c.row;
    }

    auto& notes = screen->KgetEditor (Row::notes);
    ASSERT_TRUE (KTest::KtakeFocus (notes));
    notes.moveCaretToEnd();
    KTest::KpressKey (notes, juce::KeyPress ('x', {}, 'x'));
    // The loop has already added a line break to the address and to the empty note, and the x
    // follows it, so the edit here is empty and OK stores what was typed.
    EXPECT_EQ ("R:1=1", editAndPress ([] {}, dialog->KgetOkButton()));
    EXPECT_EQ ("1 Main Street\nTown\n", project.KgetCompanyAddress());
    EXPECT_EQ ("\nx", project.KgetNote());
}

TEST_F (DocumentDataDialog, LayoutFollowsTheDialogSizeAndNarrowDialogsKeepTheScreenAt480)
{
    dialog->KactivateDialog (&project, &document);
    struct Size { int w, h, screenWidth; };
    // The screen is 24 narrower than the dialog but at least 480: 630 gives 606, 504 gives exactly
    // 480, and 503 would give 479 and stays at 480.
    for (const auto& size : { Size { 630, 490, 606 }, Size { 504, 400, 480 }, Size { 503, 400, 480 }, Size { 420, 300, 480 } })
    {
        dialog->setSize (size.w, size.h);
        EXPECT_EQ (juce::Rectangle<int> (0, 0, size.w - 4, size.h - 54), dialog->KgetScrollWindow().getBounds()) << size.w;
        EXPECT_EQ (size.screenWidth, screen->getWidth()) << size.w;
        EXPECT_EQ (410, screen->getHeight());
        // The buttons are placed from the middle of the scroll window's width. At 630 by 490 the
        // middle is 313, so OK starts at 203 and Cancel at 353, both at y 451.
        EXPECT_EQ (juce::Rectangle<int> ((size.w - 4) / 2 - 110, size.h - 39, 70, 30), dialog->KgetOkButton().getBounds());
        EXPECT_EQ (juce::Rectangle<int> ((size.w - 4) / 2 + 40, size.h - 39, 70, 30), dialog->KgetCancelButton().getBounds());
        EXPECT_EQ (size.screenWidth - 265, screen->KgetEditor (Row::author).getWidth());
    }
}

TEST_F (DocumentDataDialog, FixedTextsFollowTheInterfaceLanguageWithEnglishForAnEmptyVersion)
{
    // Indexed by language. Entries 1 and 2 are empty and null, and 9 lies past the seven entries;
    // these three cases fall back to the English text at 0.
    const char* const versions[7] = { "Author :", "", nullptr, "Autor :", "", "Auteur :", "" };
    struct Case { int language; const char* expected; };
    for (const auto& c : { Case { 0, "Author :" }, Case { 1, "Author :" }, Case { 2, "Author :" }, Case { 3, "Autor :" },
                           Case { 5, "Auteur :" }, Case { 9, "Author :" } })
    {
        KUtility::KsetTextLanguage (c.language);
        EXPECT_EQ (juce::String (c.expected), KUtility::KgetFixedText (versions)) << c.language;
    }
    KUtility::KsetTextLanguage (3);
    // The instance from SetUp was made before the language changed. After its release the
    // fixture's dialog and screen pointers are stale, so the lines below go through the getters.
    KConsoleDocumentDataDialog::KreleaseInstance();
    KConsoleDocumentDataDialog::KgetInstance();
    EXPECT_EQ ("Abbrechen", KConsoleDocumentDataDialog::KgetInstance()->KgetCancelButton().getButtonText());
    EXPECT_EQ ("Dokumentdatum :", KConsoleDocumentDataDialog::KgetCurrentScreen()->KgetLabel (Row::documentDate).getText());
}
