/*
 * Drives the project print dialog as a user would: by choosing a format, ticking drawings, and
 * clicking Export or Ok. The fixture opens the dialog on a sample project and points the last-used
 * folder at a temporary one. Its export helper queues the scripted answers before clicking Export,
 * since the chooser and message boxes are answered from that queue and logged as requests. The
 * tests then compare the request log, the files on disk and the widgets' state. Dialog and screen
 * are shared cached instances, so tear-down releases them and restores the folder setting.
 */
#include "foundation/KSystemSettings.h"
#include "model/KNamedComponent.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "tests/support/KEzdxfReader.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/dialogs/KConsoleProjectPrintDialog.h"

#include <gtest/gtest.h>


namespace
{
    // The state reset is declared first and so destroyed last, after the sample site, the
    // temporary folder and the answerer. Dialog and screen are plain pointers into the dialog
    // cache and are not owned here.
    class ProjectPrintDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal assertion here keeps the test body from running, so the tests can
            // dereference the project without checking it again.
            ASSERT_NE (nullptr, site.KgetProject()) << site.KgetFailure();
            KcreateCanvasResources();
            KCanvasViews::KregisterConstructors();
            previousFolder = KUtility::KgetSystemSettings().lastBrowseFolder;
            // This is a process-wide setting, so the old value is kept for TearDown; otherwise
            // later tests would start in a folder that is deleted with this fixture.
            KUtility::KgetSystemSettings().lastBrowseFolder = folder.KgetFolder();
            dialog = KConsoleProjectPrintDialog::KgetInstance();
            // The current screen is fetched after the dialog instance has been requested, and
            // activation comes last because it fills that screen from the project.
            screen = KConsoleProjectPrintDialog::KgetCurrentScreen();
            ASSERT_NE (nullptr, screen);
            KConsoleProjectPrintScreen::KactivateScreen (site.KgetProject());
        }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KgetSystemSettings().lastBrowseFolder = previousFolder;
        }

        // Captions come back in screen order, so a comparison also checks the order of the
        // drawings.
        juce::StringArray captions() const
        {
            juce::StringArray shown;
            for (int i = 0; i < screen->KgetNumDrawings(); ++i)
                shown.add (screen->KgetDrawingButton (i).getButtonText());
            return shown;
        }

        // Format 1 is JPEG and 2 is DXF; save mode 1 means a single file and 2 separate files. The
        // synchronous notification makes the screen react before this returns, so an export may
        // follow at once.
        void chooseFormat (int format, int saveMode)
        {
            screen->KgetFormatCombo().setSelectedId (format, juce::sendNotificationSync);
            screen->KgetSaveModeCombo().setSelectedId (saveMode, juce::sendNotificationSync);
        }

        /** Runs the export with the folder (or file) as the chooser's answer and the further
            answers queued. */
        void exportTo (const juce::File& target, std::initializer_list<int> furtherAnswers = {})
        {
            // The answers are consumed in the order of the boxes, so the chooser's path must go in
            // before the replies to later questions.
            answers.KaddAnswer (0, target.getFullPathName());
            for (auto answer : furtherAnswers)
                answers.KaddAnswer (answer);
            // Keeps the dialog on the desktop until the end of this method, so that the click
            // reaches a component that is really shown.
            KTest::KOnDesktop shown (*dialog);
            KTest::Kclick (screen->KgetExportButton(), screen->KgetExportButton().getLocalBounds().getCentre());
        }

        // Folders are left out and subfolders are not searched. The search promises no order,
        // hence the case-sensitive sort; a list compared with this one must be sorted the same
        // way.
        juce::StringArray filesInFolder() const
        {
            juce::StringArray names;
            for (const auto& file : folder.KgetFolder().findChildFiles (juce::File::findFiles, false))
                names.add (file.getFileName());
            names.sort (false);
            return names;
        }

        // Needs at least one logged request, because back() on an empty list is undefined.
        const KDialogRequest& lastRequest() const { return answers.KgetRequests().back(); }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
        KTest::KTemporaryFolder folder;
        juce::File previousFolder;
        KTest::KScriptedDialogAnswerer answers;
        KConsoleProjectPrintDialog* dialog = nullptr;
        KConsoleProjectPrintScreen* screen = nullptr;
    };
}

TEST_F (ProjectPrintDialog, ListsTheProjectAndEachProcessorSchematicOnly)
{
    auto& project = *site.KgetProject();
    juce::StringArray expected { project.KgetName() + " - Project Overview" };
    juce::StringArray baseNames { project.KgetName() };
    // Starts at 1 because drawing 0 is the project overview, whose container is the project and
    // not a schematic. The expected names come from each schematic's parent device, so the test
    // does not depend on the sample's device names.
    for (int i = 1; i < screen->KgetNumDrawings(); ++i)
    {
        auto* schematic = dynamic_cast<KSchematicContainer*> (screen->KgetDrawingContainer (i));
        ASSERT_NE (nullptr, schematic);
        auto* device = dynamic_cast<KNamedComponent*> (schematic->KgetParent());
        ASSERT_NE (nullptr, device);
        expected.add (device->KgetName() + " - Schematic Design");
        baseNames.add (device->KgetName());
    }

    EXPECT_EQ (1 + KTest::KSampleSiteFigures::processors, screen->KgetNumDrawings());
    EXPECT_EQ (expected, captions());
    EXPECT_EQ (baseNames, screen->KgetFileBaseNames());
    for (int i = 0; i < screen->KgetNumDrawings(); ++i)
        EXPECT_NE (static_cast<KBaseContainer*> (site.KgetControlSchematic()), screen->KgetDrawingContainer (i));
    // 50 pixels past the last box, which stands 40 pixels below the one before it.
    EXPECT_EQ (screen->KgetDrawingButton (0).getY() + 40 * (screen->KgetNumDrawings() - 1) + 50, screen->getHeight());

    // Activating with a project that has no devices must replace the previous list entirely,
    // leaving the overview as the single entry.
    KProjectContainer empty;
    empty.KsetName ("Bare");
    KConsoleProjectPrintScreen::KactivateScreen (&empty);
    EXPECT_EQ (juce::StringArray { "Bare - Project Overview" }, captions());
}

TEST_F (ProjectPrintDialog, OpensInTheJPEGStateAndFollowsTheChoices)
{
    // Messages are pumped until the caption appears, so the test also accepts an opening state
    // that is set by a message after activation.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return screen->KgetExportButton().getButtonText() == "Export to JPEG files"; }, 30000));
    EXPECT_FALSE (screen->KgetSaveModeCombo().isVisible());

    // The rows run in order on one screen and build on each other. The last one returns to JPEG
    // with save mode 1, where the explanation must still speak of separated files because that
    // mode applies to DXF alone.
    struct Case { int format; int saveMode; bool saveModeShown; const char* explanation; const char* button; };
    const Case cases[] {
        { 2, 1, true, "Selected drawings will be saved to a single .dxf file.", "Export to AutoCAD dxf File" },
        { 2, 2, true, "Selected drawings will be saved as separated files inside the selected directory.", "Export to AutoCAD dxf File" },
        { 1, 1, false, "Selected drawings will be saved as separated files inside the selected directory.", "Export to JPEG files" },
    };
    for (const auto& c : cases)
    {
        // Packs both choices into one number for the failure text: 21 is DXF to a single file, 11
        // is JPEG with save mode 1.
        SCOPED_TRACE (c.format * 10 + c.saveMode);
        // In the second row the format is already 2, and a combo box does not notify when its ID
        // stays the same. The explanation must therefore follow from the save mode change by
        // itself.
        screen->KgetSaveModeCombo().setSelectedId (c.saveMode, juce::sendNotificationSync);
        screen->KgetFormatCombo().setSelectedId (c.format, juce::sendNotificationSync);
        EXPECT_EQ (c.saveModeShown, screen->KgetSaveModeCombo().isVisible());
        EXPECT_EQ (c.saveModeShown, screen->KgetSaveModeCaption().isVisible());
        EXPECT_EQ (juce::String (c.explanation), screen->KgetExplanation().getText());
        EXPECT_EQ (juce::String (c.button), screen->KgetExportButton().getButtonText());
    }
}

TEST_F (ProjectPrintDialog, ExportIsOfferedOnlyWhileADrawingIsTicked)
{
    KTest::KOnDesktop shown (*dialog, 40, 40);
    // The drawings start out ticked, so one click on each of them below unticks the whole list.
    ASSERT_TRUE (screen->KgetExportButton().isEnabled());
    for (int i = 0; i < screen->KgetNumDrawings(); ++i)
        KTest::Kclick (screen->KgetDrawingButton (i), screen->KgetDrawingButton (i).getLocalBounds().getCentre());
    EXPECT_FALSE (screen->KgetExportButton().isEnabled());

    // Drawing 1 is a processor schematic, which shows that a single tick is enough and that it
    // need not be the overview.
    KTest::Kclick (screen->KgetDrawingButton (1), screen->KgetDrawingButton (1).getLocalBounds().getCentre());
    EXPECT_TRUE (screen->KgetExportButton().isEnabled());
}

TEST_F (ProjectPrintDialog, JPEGExportWritesDecodableImagesOfTheDrawingSize)
{
    // A slash cannot be part of a file name, so this name forces the export to substitute it. The
    // screen is activated again to rebuild its lists from the new name.
    site.KgetProject()->KsetName ("Hall/East");
    KConsoleProjectPrintScreen::KactivateScreen (site.KgetProject());
    chooseFormat (1, 2);

    exportTo (folder.KgetFolder());

    // The base names keep the slash and the substitution happens in the export: "Hall/East" is
    // written as "Hall:East.jpg". The literal check further down confirms this without relying on
    // the same replace call.
    juce::StringArray expected;
    for (const auto& name : screen->KgetFileBaseNames())
        expected.add (name.replace ("/", ":") + ".jpg");
    expected.sort (false);
    EXPECT_EQ (expected, filesInFolder());
    EXPECT_TRUE (folder.KgetFolder().getChildFile ("Hall:East.jpg").existsAsFile());
    for (int i = 0; i < screen->KgetNumDrawings(); ++i)
    {
        const auto* container = screen->KgetDrawingContainer (i);
        const auto file = folder.KgetFolder().getChildFile (screen->KgetFileBaseNames()[i].replace ("/", ":") + ".jpg");
        const auto image = juce::ImageFileFormat::loadFrom (file);
        ASSERT_TRUE (image.isValid()) << file.getFullPathName();
        // The image must have one pixel per container unit, which also lets the pixel probe below
        // use container coordinates.
        EXPECT_EQ (container->KgetContainerWidth(), image.getWidth());
        EXPECT_EQ (container->KgetContainerHeight(), image.getHeight());
        // The page is drawn white inside its grey frame.
        EXPECT_GT (image.getPixelAt (container->KgetContainerWidth() - 20, 20).getBrightness(), 0.9f);
    }
    EXPECT_EQ (KDialogKind::chooseFolder, answers.KgetRequests().front().kind);
    EXPECT_EQ (KDialogKind::information, lastRequest().kind);
    EXPECT_EQ ("Successfully saved JPEG files to Directory:\n\n" + folder.KgetFolder().getFullPathName(), lastRequest().message);
}

TEST_F (ProjectPrintDialog, DXFExportWritesOneDrawingOrOneFilePerDrawing)
{
    struct Case { const char* name; int saveMode; };
    for (const auto c : { Case { "single file", 1 }, Case { "separate files", 2 } })
    {
        SCOPED_TRACE (c.name);
        // Emptied before each round, so that files left by the first export cannot satisfy the
        // checks of the second.
        for (const auto& file : folder.KgetFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
            file.deleteRecursively();
        chooseFormat (2, c.saveMode);
        const auto single = folder.KgetFolder().getChildFile ("all.dxf");

        // With save mode 1 the chooser's answer is a file, with save mode 2 a folder.
        exportTo (c.saveMode == 1 ? single : folder.KgetFolder());

        juce::Array<juce::File> drawings;
        if (c.saveMode == 1)
            drawings.add (single);
        else
            for (const auto& name : screen->KgetFileBaseNames())
                drawings.add (folder.KgetFolder().getChildFile (name + ".dxf"));
        for (const auto& drawing : drawings)
        {
            ASSERT_TRUE (drawing.existsAsFile()) << drawing.getFullPathName();
            juce::StringArray description;
            juce::String diagnostics;
            // The drawing is read back with ezdxf, an independent reader, instead of being
            // compared with stored text. Where that reader is unavailable the content checks are
            // skipped, but the file must still exist.
            const auto result = KTest::KreadDrawingWithEzdxf (drawing, description, diagnostics);
            if (result == KTest::KEzdxfResult::unavailable)
                continue;
            EXPECT_EQ (KTest::KEzdxfResult::read, result) << diagnostics;
            EXPECT_FALSE (description.isEmpty());
        }
        EXPECT_EQ (KDialogKind::information, lastRequest().kind);
        EXPECT_EQ (c.saveMode == 1 ? "Successfully saved DXF to file:\n\n" + single.getFullPathName()
                                   : "Successfully saved DXF files to Directory:\n\n" + folder.KgetFolder().getFullPathName(),
                   lastRequest().message);
    }
}

TEST_F (ProjectPrintDialog, FilesThatCannotBeWrittenAreNamedInAWarningInsteadOfSuccess)
{
    struct Case { const char* name; int format; const char* extension; };
    for (const auto c : { Case { "JPEG", 1, ".jpg" }, Case { "DXF", 2, ".dxf" } })
    {
        SCOPED_TRACE (c.name);
        // Directories are included and deleted recursively because the first round leaves a folder
        // under a drawing's name.
        for (const auto& file : folder.KgetFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
            file.deleteRecursively();
        chooseFormat (c.format, 2);
        // A folder where the second drawing's file belongs: that file cannot be written.
        const auto blocked = screen->KgetFileBaseNames()[1] + c.extension;
        ASSERT_TRUE (folder.KgetFolder().getChildFile (blocked).createDirectory().wasOk());
        // The request log grows over both rounds, so positions are counted from here: the chooser
        // is at before, the replace question at before + 1 and the warning at before + 2.
        const auto before = answers.KgetRequests().size();

        // The blocking folder counts as an existing entry, so a replace question comes first;
        // answer 0 agrees to it and lets the export reach the failing write.
        exportTo (folder.KgetFolder(), { 0 });

        ASSERT_EQ (before + 3, answers.KgetRequests().size());
        EXPECT_EQ (KDialogKind::yesNo, answers.KgetRequests()[before + 1].kind);
        EXPECT_EQ (KDialogKind::warningOkCancel, lastRequest().kind);
        EXPECT_EQ ("The following files could not be written:\n\n\"" + blocked + "\"\n\n"
                   "The file cannot be written: it is no regular file, but a folder, a pipe or a device.\n"
                       + folder.KgetFolder().getChildFile (blocked).getFullPathName(),
                   lastRequest().message);
        // The drawings before and after the blocked one must both be there, so one failed write
        // does not end the export.
        EXPECT_TRUE (folder.KgetFolder().getChildFile (screen->KgetFileBaseNames()[0] + c.extension).existsAsFile());
        EXPECT_TRUE (folder.KgetFolder().getChildFile (screen->KgetFileBaseNames()[2] + c.extension).existsAsFile());
    }
}

TEST_F (ProjectPrintDialog, ExistingFilesAreNamedAndNoLeavesEveryFileAsItWas)
{
    chooseFormat (1, 2);
    const auto present = folder.KgetFolder().getChildFile (screen->KgetFileBaseNames()[1] + ".jpg");
    ASSERT_TRUE (present.replaceWithText ("kept"));

    // Answer 1 is No to the replace question, where 0 agrees.
    exportTo (folder.KgetFolder(), { 1 });

    // Just the chooser and the question: after No there is neither a success message nor a
    // warning.
    ASSERT_EQ (2u, answers.KgetRequests().size());
    EXPECT_EQ (KDialogKind::yesNo, lastRequest().kind);
    EXPECT_EQ ("The following files already exists in the directory\n\n\"" + present.getFileName()
                   + "\"\n\n\nDo you want to replace it?",
               lastRequest().message);
    // The other drawings had no conflict, yet they must not be written either, since No cancels
    // the whole export.
    EXPECT_EQ (juce::StringArray { present.getFileName() }, filesInFolder());
    EXPECT_EQ ("kept", present.loadFileAsString());
}

TEST_F (ProjectPrintDialog, OkClearsTheListAndTheDialogLaysOutItsWindow)
{
    // The screen ends up 24 pixels narrower than the dialog: 800 gives 776.
    dialog->setSize (800, 600);
    EXPECT_EQ (776, screen->getWidth());
    EXPECT_EQ (juce::Rectangle<int> (363, 561, 70, 30), dialog->KgetOkButton().getBounds());
    // The drawing list starts under the format section, whose explanation takes the lines
    // its longest translation needs: at least where the Part puts it.
    const auto firstBox = screen->KgetDrawingButton (0).getBounds();
    EXPECT_EQ (juce::Rectangle<int> (75, screen->KgetDrawingCaption().getY() + 25, 450, 30), firstBox);
    EXPECT_GE (firstBox.getY(), 195);
    EXPECT_GT (screen->KgetDrawingCaption().getY(), screen->KgetExportButton().getBottom());
    EXPECT_GT (screen->KgetExportButton().getY(), screen->KgetExplanation().getBottom());
    dialog->setSize (700, 580);
    // Waits for the JPEG state, which hides the save mode box, so that the snapshot shows a
    // settled screen.
    ASSERT_TRUE (KTest::KpumpMessagesUntil ([this] { return ! screen->KgetSaveModeCombo().isVisible(); }, 30000));
    KTest::KwriteSnapshot (*dialog, "project-print-dialog");

    const auto result = KTest::KrunDialogInWindow (*dialog, "Export Project Design Drawings", KConsoleProjectPrintDialog::kCallbackID, [&]
    {
        KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    });
    // The text holds the callback ID and then the result, so Ok ends this dialog with result 1.
    EXPECT_EQ ("R:10=1", result);
    EXPECT_EQ (0, screen->KgetNumDrawings());
    EXPECT_EQ (nullptr, screen->KgetProject());
    EXPECT_TRUE (screen->KgetFileBaseNames().isEmpty());
}
