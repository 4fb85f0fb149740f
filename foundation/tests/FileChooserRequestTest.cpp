/*
 * Checks the file choosers with a scripted answerer in place of the user: a test queues answers,
 * calls a chooser and then reads the requests that were recorded. The browse functions start in
 * lastBrowseFolder and move it when a choice is accepted, while KshowFileChooser takes its start
 * folder from the caller and leaves the setting alone. When saving, a missing extension is added
 * first, and the question about replacing a file then concerns the completed name.
 */
#include "foundation/KModalDialogs.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
    // Serves only as a path to compare with; the tests do not create it.
    const juce::File chooserStartFolder ("/srv/console-chooser/start");

    class FileChooserRequest : public ::testing::Test
    {
    protected:
        // Gives every test a known folder, so that both a move and the absence of one can be seen.
        void SetUp() override { KUtility::KgetSystemSettings().lastBrowseFolder = chooserStartFolder; }

        KTest::KScopedProcessStateReset stateReset;
    };
}

TEST_F (FileChooserRequest, TheChoosersStartInTheLastFolderAndMoveItToTheChoice)
{
    struct Case
    {
        const char* what;
        // Kept as a callable because the chooser may run only once the case's answerer exists and
        // has its answer.
        std::function<juce::File()> browse;
        KDialogKind kind;
        juce::String patterns;
        std::optional<KDialogAnswer> answer;  // none: the scripted default (Cancel)
        juce::String chosen;                  // "" for a default File
        juce::String folderAfter;
    };

    const auto open = [] { return KUtility::KbrowseForFileToOpen ("Open Picture", "*.png;*.jpg"); };
    const auto save = [] { return KUtility::KbrowseForFileToSave ("Save Speaker Parameters", "*.spa"); };
    const auto folder = [] { return KUtility::KbrowseForFolder ("Export Folder"); };
    const juce::String start = chooserStartFolder.getFullPathName();

    // Button 0 is "Ok" and -1 means closed without a button. The -1 case still carries a path,
    // which must be ignored. Only an absolute path confirmed with "Ok" counts as a choice.
    const Case cases[] = {
        { "open: the file's parent becomes the folder", open, KDialogKind::openFile, "*.png;*.jpg",
          KDialogAnswer { 0, "/srv/pictures/logo.png" }, "/srv/pictures/logo.png", "/srv/pictures" },
        { "save: likewise, the file need not exist", save, KDialogKind::saveFile, "*.spa",
          KDialogAnswer { 0, "/srv/speakers/new.spa" }, "/srv/speakers/new.spa", "/srv/speakers" },
        { "folder: the folder itself", folder, KDialogKind::chooseFolder, "",
          KDialogAnswer { 0, "/srv/exports/drawings" }, "/srv/exports/drawings", "/srv/exports/drawings" },
        { "a backslash is part of a name, no folder separator", open, KDialogKind::openFile, "*.png;*.jpg",
          KDialogAnswer { 0, "/srv/pictures/Stage\\left.png" }, "/srv/pictures/Stage\\left.png", "/srv/pictures" },
        { "cancelled: nothing, the folder stays", open, KDialogKind::openFile, "*.png;*.jpg", std::nullopt, "", start },
        { "closed without a button", save, KDialogKind::saveFile, "*.spa", KDialogAnswer { -1, "/srv/x.spa" }, "", start },
        { "a relative path is no choice", open, KDialogKind::openFile, "*.png;*.jpg", KDialogAnswer { 0, "logo.png" }, "", start },
        { "an empty path is no choice", folder, KDialogKind::chooseFolder, "", KDialogAnswer { 0, "" }, "", start },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Repeated for each case because an accepted choice moves the folder.
        KUtility::KgetSystemSettings().lastBrowseFolder = chooserStartFolder;
        // A new answerer for each case starts with no recorded requests, so the count of one below
        // belongs to this case alone.
        KTest::KScriptedDialogAnswerer answerer;
        if (c.answer)
            answerer.KaddAnswer (c.answer->button, c.answer->text);

        const auto chosen = c.browse();
        // Maps a default File to an empty text, which is how the cases write that nothing was
        // chosen.
        EXPECT_EQ (c.chosen, chosen == juce::File() ? juce::String() : chosen.getFullPathName());
        EXPECT_EQ (c.folderAfter, KUtility::KgetSystemSettings().lastBrowseFolder.getFullPathName());

        // Stops the test before index 0 is read from an empty list.
        ASSERT_EQ (1u, answerer.KgetRequests().size());
        const auto& request = answerer.KgetRequests()[0];
        EXPECT_EQ (c.kind, request.kind);
        // The request still shows the folder from before the choice, although the setting may have
        // moved on by now.
        EXPECT_EQ (chooserStartFolder, request.startFolder);
        EXPECT_EQ (c.patterns, request.filePatterns);
        EXPECT_EQ (juce::StringArray ({ "Ok", "Cancel" }), request.buttons);
    }
}

TEST_F (FileChooserRequest, TheTitleAndAnExplicitStartFolderReachTheHandler)
{
    KTest::KScriptedDialogAnswerer answerer;
    answerer.KaddAnswer (0, "/srv/pictures/logo.png");
    // The start folder differs from lastBrowseFolder on purpose, so the check below shows that the
    // argument is what reaches the handler.
    const auto chosen = KUtility::KshowFileChooser (KDialogKind::openFile, "Please select the property file.", juce::File ("/srv/pictures"), "*.png");
    EXPECT_EQ (juce::File ("/srv/pictures/logo.png"), chosen);
    ASSERT_EQ (1u, answerer.KgetRequests().size());
    EXPECT_EQ ("Please select the property file.", answerer.KgetRequests()[0].title);
    EXPECT_EQ (juce::File ("/srv/pictures"), answerer.KgetRequests()[0].startFolder);

    // The request alone leaves the last folder to its caller.
    EXPECT_EQ (chooserStartFolder, KUtility::KgetSystemSettings().lastBrowseFolder);
}

TEST_F (FileChooserRequest, WithoutAHandlerNothingIsChosenAndTheQuestionIsLogged)
{
    KTest::KLogCapture log { 2 };
    // Remembered and put back right after the call, so that the process is not left without a
    // handler for later tests.
    auto* previous = KUtility::KgetDialogHandler();
    KUtility::KsetDialogHandler (nullptr);
    const auto chosen = KUtility::KbrowseForFolder ("Export Folder");
    KUtility::KsetDialogHandler (previous);

    // A missing handler has the same effect as a cancelled chooser: a default File and an unmoved
    // folder.
    EXPECT_EQ (juce::File(), chosen);
    EXPECT_EQ (chooserStartFolder, KUtility::KgetSystemSettings().lastBrowseFolder);
    EXPECT_EQ (1, log.KgetMessages().size());
}

TEST_F (FileChooserRequest, ANameToSaveWithoutExtensionTakesTheFiltersOneExtension)
{
    // A new, empty folder makes sure that none of the names exists; otherwise a question about
    // replacing would follow and change the count of requests.
    KTest::KTemporaryFolder temporary;
    const auto& folder = temporary.KgetFolder();

    struct Case
    {
        const char* what;
        KDialogKind kind;
        const char* patterns;
        const char* typed;   // inside the folder
        const char* written; // inside the folder
    };
    // An extension is added only when saving, when the typed name has none, and when the filter
    // holds exactly one. "Hall." becomes "Hall.dxf" and not "Hall..dxf", and blanks around a
    // pattern do not count.
    const Case cases[] = {
        { "a bare project name", KDialogKind::saveFile, "*.pjxml", "MyFirst", "MyFirst.pjxml" },
        { "a workbook", KDialogKind::saveFile, "*.xlsx", "BOM", "BOM.xlsx" },
        { "a name ending in a dot", KDialogKind::saveFile, "*.dxf", "Hall.", "Hall.dxf" },
        { "a pattern with blanks around it", KDialogKind::saveFile, " *.lua ", "driver", "driver.lua" },
        { "the extension already typed", KDialogKind::saveFile, "*.pjxml", "MyFirst.pjxml", "MyFirst.pjxml" },
        { "another extension typed on purpose", KDialogKind::saveFile, "*.pjxml", "notes.txt", "notes.txt" },
        { "two patterns: no choice between them", KDialogKind::saveFile, "*.png;*.jpg", "logo", "logo" },
        { "every file", KDialogKind::saveFile, "*", "diagnostics", "diagnostics" },
        { "no filter", KDialogKind::saveFile, "", "diagnostics", "diagnostics" },
        { "a file to open is taken as chosen", KDialogKind::openFile, "*.pjxml", "MyFirst", "MyFirst" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScriptedDialogAnswerer answerer;
        // The answer has to be a full path, since a relative one is taken as no choice.
        answerer.KaddAnswer (0, folder.getChildFile (c.typed).getFullPathName());
        const auto chosen = KUtility::KshowFileChooser (c.kind, "Save", folder, c.patterns);
        EXPECT_EQ (folder.getChildFile (c.written), chosen);
        EXPECT_EQ (1u, answerer.KgetRequests().size()) << "nothing exists: no question";
    }

    // The save chooser of the console does the same.
    KTest::KScriptedDialogAnswerer answerer;
    answerer.KaddAnswer (0, folder.getChildFile ("Site").getFullPathName());
    EXPECT_EQ (folder.getChildFile ("Site.pjxml"), KUtility::KbrowseForFileToSave ("Save Project", "*.pjxml"));
    // The setting moves to the parent of the completed file, here the temporary folder.
    EXPECT_EQ (folder, KUtility::KgetSystemSettings().lastBrowseFolder);
}

TEST_F (FileChooserRequest, ReplacingAFileIsAskedAboutTheNameThatIsWritten)
{
    KTest::KTemporaryFolder temporary;
    const auto& folder = temporary.KgetFolder();
    const auto existing = folder.getChildFile ("MyFirst.pjxml");
    ASSERT_TRUE (existing.replaceWithText ("saved before"));
    // A file of the bare name is not the one written, so it is not asked about.
    ASSERT_TRUE (folder.getChildFile ("Draft").replaceWithText ("bare"));

    struct Case
    {
        const char* what;
        const char* typed;
        // 0 is Yes, 1 is No and -1 is closed without a button. Only 0 gives the file back; the
        // others end like a cancelled chooser.
        std::optional<int> replace; // none: no question expected
        juce::File expected;
    };
    // Typing "MyFirst" leads to the question because "MyFirst.pjxml" exists. "Draft" exists only
    // without extension, and since "Draft.pjxml" would be written, nothing is asked.
    const Case cases[] = {
        { "a bare name of an existing project, Yes", "MyFirst", 0, existing },
        { "a bare name of an existing project, No", "MyFirst", 1, {} },
        { "the full name, Yes", "MyFirst.pjxml", 0, existing },
        { "the full name, closed without a button", "MyFirst.pjxml", -1, {} },
        { "only the bare name exists", "Draft", std::nullopt, folder.getChildFile ("Draft.pjxml") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KTest::KScriptedDialogAnswerer answerer;
        answerer.KaddAnswer (0, folder.getChildFile (c.typed).getFullPathName());
        // Answers are used in the order they were added: the path goes to the chooser, this one to
        // the question that follows.
        if (c.replace)
            answerer.KaddAnswer (*c.replace);

        EXPECT_EQ (c.expected, KUtility::KshowFileChooser (KDialogKind::saveFile, "Save", folder, "*.pjxml"));
        // Two requests mean that the question was asked, one that it was not; the ASSERT also
        // guards index 1 below.
        ASSERT_EQ (c.replace ? 2u : 1u, answerer.KgetRequests().size());
        if (! c.replace)
            continue;

        const auto& question = answerer.KgetRequests()[1];
        EXPECT_EQ (KDialogKind::yesNo, question.kind);
        // Names the file with its extension even when the bare name was typed, so the user sees
        // what would really be replaced.
        EXPECT_EQ ("The file already exists:\n\n" + existing.getFullPathName() + "\n\nDo you want to replace it?", question.message);
    }
    EXPECT_EQ ("saved before", existing.loadFileAsString()) << "asking writes nothing";
}
