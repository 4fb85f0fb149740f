/*
 * Follows a bill of material from the equipment that lists its lines, through the table on the
 * dialog's screen, to the exported workbook. Most tests use a fake device with four fixed lines
 * and a writer that records its calls as text, so table and export can be compared as strings. Two
 * tests use the real writer and open the resulting file again, one of them with the sample site as
 * its project. The table's records point at texts owned by the equipment, so the rows must be gone
 * before the project is.
 */
#include "dsp/KBOMData.h"
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "model/system/KSystemComponent.h"
#include "project/KProjectContainer.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KPythonPeer.h"
#include "tests/support/KSampleSite.h"
#include "tests/support/KScriptedDialogAnswerer.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/dialogs/KConsoleBOMDialog.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace
{
    /** One bill-of-material line as the fake equipment hands it over. */
    struct BOMLine
    {
        int item;
        int cable;
        const char* inputs;
    };

    /** Equipment that lists the given lines, all pointing at its own texts, as a device with
        its input cables does. */
    class BOMSource : public KSystemComponent
    {
    public:
        // The lines are handed out in the order given; the name set here is what the device name
        // column shows.
        explicit BOMSource (std::vector<BOMLine> linesToList) : lines (std::move (linesToList))
        {
            KsetName ("Amp A");
        }

        // Adds one record for each line and leaves added untouched when there is nothing to add.
        // The caller's record is used for the first line and further ones are created here. Both
        // kinds end up in records, an owning array, so from then on that array deletes them.
        void KfillBOMList (KBOMData* record, bool add, bool& added, juce::OwnedArray<KBOMData>& records,
                           bool, int&, int&) override
        {
            if (record == nullptr || ! add || lines.empty())
                return;
            for (size_t i = 0; i < lines.size(); ++i)
            {
                auto* line = i == 0 ? record : new KBOMData();
                line->itemNumber = lines[i].item;
                // Records hold addresses, not copies, for the name and the texts below. They may
                // be read only while this object lives, which is what the test on closing the
                // dialog relies on.
                line->name = &KgetName();
                line->manufacturer = &maker;
                line->model = &model;
                line->deviceOptions = "Dante";
                line->inputConnections = lines[i].inputs;
                // The sample uses 0 and -1 for a line without a cable; the table then leaves the
                // cable columns empty and the export writes no cable row.
                line->subItemNumber = lines[i].cable;
                line->wireType = &wire;
                line->cableID = &cableID;
                line->cableLength = &length;
                records.add (line);
            }
            added = true;
        }

        juce::String maker { "Maker" }, model { "M-1" }, wire { "CAT6" }, cableID { "C-9" }, length { "12 m" };

    private:
        std::vector<BOMLine> lines;
    };

    /** Records every call of the export in one text per call. */
    class RecordingWriter : public KBOMWorkbookWriter
    {
    public:
        bool KprepareBOMTempDocument (const juce::String& name, const juce::String& company, const juce::String& author) override
        {
            calls.add ("prepare " + name + "|" + company + "|" + author);
            return prepares;
        }

        void KwriteEquipmentRow (const juce::String& item, const juce::String& device, const juce::String& maker,
                                 const juce::String& model, const juce::String& options, const juce::String& inputs,
                                 const juce::String& cable) override
        {
            // The separator keeps empty cells apart from cells holding one space, a difference the
            // export test depends on.
            calls.add ("equipment " + juce::StringArray { item, device, maker, model, options, inputs, cable }.joinIntoString ("|"));
        }

        void KwriteCableRow (int number, const juce::String& wire, const juce::String& id, const juce::String& length,
                             const juce::String& description) override
        {
            calls.add ("cable " + juce::StringArray { juce::String (number), wire, id, length, description }.joinIntoString ("|"));
        }

        bool KgenerateBOMExcelFile (const juce::String& path) override
        {
            calls.add ("generate " + path);
            return generates;
        }

        juce::StringArray calls;
        bool prepares = true;
        bool generates = true;
    };

    // Two items of two lines each. The second line of item 1 has no inputs, and both lines of item
    // 2 share cable 4, so the sample covers a repeated item as well as a repeated cable.
    const std::vector<BOMLine> kSampleLines {
        { 1, 0, "In 1" }, { 1, -1, "" }, { 2, 4, "In 3" }, { 2, 4, "In 4" },
    };

    class BOMDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            project = std::make_unique<KProjectContainer>();
            project->KsetName ("Hall");
            project->KsetCompanyName ("Co");
            project->KsetAuthor ("Ann");
            project->KaddChild (new BOMSource (kSampleLines));
            // The browse folder is a setting shared by the whole process. It is kept here and put
            // back in TearDown, so that the temporary folder does not leak into other tests.
            previousFolder = KUtility::KgetSystemSettings().lastBrowseFolder;
            KUtility::KgetSystemSettings().lastBrowseFolder = folder.KgetFolder();
            dialog = KConsoleBOMDialog::KgetInstance();
            screen = KConsoleBOMDialog::KgetCurrentScreen();
            ASSERT_NE (nullptr, screen);
            // The screen keeps a plain pointer to the fixture's writer. TearDown releases the
            // dialog while the fixture's members still exist, so the pointer does not outlive the
            // writer.
            screen->KsetWorkbookWriter (&writer);
        }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KgetSystemSettings().lastBrowseFolder = previousFolder;
        }

        // Gives the table as text, one entry per row with its eleven cells joined by bars, so a
        // mismatch prints whole rows.
        juce::StringArray shownRows() const
        {
            juce::StringArray shown;
            for (int row = 0; row < screen->KgetRows().size(); ++row)
            {
                juce::StringArray cells;
                for (int column = KConsoleBOMScreen::items; column <= KConsoleBOMScreen::description; ++column)
                    cells.add (screen->KgetCellText (row, column));
                shown.add (cells.joinIntoString ("|"));
            }
            return shown;
        }

        KTest::KTemporaryFolder folder;
        juce::File previousFolder;
        std::unique_ptr<KProjectContainer> project;
        RecordingWriter writer;
        KTest::KScriptedDialogAnswerer answers;
        KConsoleBOMDialog* dialog = nullptr;
        KConsoleBOMScreen* screen = nullptr;
    };
}

TEST_F (BOMDialog, ShowsDeviceColumnsOnceAGroupAndCableColumnsOnceACable)
{
    dialog->KactivateDialog (project.get());

    // A repeated value is blanked, not the row. Row 2 repeats item 1 and has no inputs, so nothing
    // is left of it. Row 4 repeats item 2 and cable 4, so item, device and cable number are empty,
    // but the inputs and the cable's wire, ID and length stay.
    EXPECT_EQ (juce::StringArray ({
                   "1|Amp A|Maker|M-1|Dante|In 1|||||",
                   "||||||||||",
                   "2|Amp A|Maker|M-1|Dante|In 3|4|CAT6|C-9|12 m|",
                   "|||||In 4||CAT6|C-9|12 m|",
               }).joinIntoString ("\n"),
               shownRows().joinIntoString ("\n"));
    EXPECT_EQ (4, screen->getNumRows());
    EXPECT_TRUE (screen->KgetExportButton().isEnabled());
    // Rows run from 0 to 3 and column IDs from 1 to 11, so row 4 and column 12 are the first ones
    // outside.
    EXPECT_EQ (juce::String(), screen->KgetCellText (4, KConsoleBOMScreen::items));
    EXPECT_EQ (juce::String(), screen->KgetCellText (0, 12));
}

TEST_F (BOMDialog, ExportWritesEveryCableRowAndReportsWhereTheFileWent)
{
    dialog->KactivateDialog (project.get());
    // The target lies in a subfolder so that the folder the chooser starts in and the folder
    // remembered afterwards differ; with the same folder the last check would prove nothing.
    const auto target = folder.KgetFolder().getChildFile ("sub").getChildFile ("bom.xlsx");
    target.getParentDirectory().createDirectory();
    answers.KaddAnswer (0, target.getFullPathName());

    KTest::KOnDesktop shown (*dialog);
    KTest::Kclick (screen->KgetExportButton(), screen->KgetExportButton().getLocalBounds().getCentre());

    // The export repeats what the table hides: the fourth line has "Cable 4" again and a cable row
    // of its own. Empty cells are written as one space, except the inputs, which go out as they
    // are; hence the two adjoining bars in the second equipment row.
    juce::StringArray expected {
        "prepare Hall|Co|Ann",
        "equipment 1|Amp A|Maker|M-1|Dante|In 1| ",
        "equipment  | | | | || ",
        "equipment 2|Amp A|Maker|M-1|Dante|In 3|Cable 4",
        "cable 4|CAT6|C-9|12 m| ",
        "equipment  | | | | |In 4|Cable 4",
        "cable 4|CAT6|C-9|12 m| ",
    };
    expected.add ("generate " + target.getFullPathName());
    EXPECT_EQ (expected.joinIntoString ("\n"), writer.calls.joinIntoString ("\n"));
    // The first request is the file chooser, the second the message about the outcome.
    ASSERT_EQ (2u, answers.KgetRequests().size());
    EXPECT_EQ (KDialogKind::saveFile, answers.KgetRequests()[0].kind);
    EXPECT_EQ (folder.KgetFolder(), answers.KgetRequests()[0].startFolder);
    EXPECT_EQ ("Successfully saved BOM to file:\n\n" + target.getFullPathName(), answers.KgetRequests()[1].message);
    EXPECT_EQ (target.getParentDirectory(), KUtility::KgetSystemSettings().lastBrowseFolder);
}

TEST_F (BOMDialog, ExportStopsOrWarnsAsEachStepAnswers)
{
    struct Case
    {
        const char* name;
        bool prepares;
        bool chooses;
        bool generates;
        int messages;           ///< questions and messages after the chooser
        const char* lastMessage;
    };
    const Case cases[] {
        { "preparation fails", false, true, true, 0, "" },
        { "chooser cancelled", true, false, true, 1, "" },
        { "generation fails", true, true, false, 2, "Error saving BOM to excel file. Please retry." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new answerer for each case starts with an empty request list, so the counts below
        // belong to this case alone.
        KTest::KScriptedDialogAnswerer scripted;
        writer.calls.clear();
        writer.prepares = c.prepares;
        writer.generates = c.generates;
        dialog->KactivateDialog (project.get());
        // With no answer queued the chooser ends as cancelled. In the first case the answer stays
        // unused, because a failed preparation stops the export before the chooser opens.
        if (c.chooses)
            scripted.KaddAnswer (0, folder.KgetFolder().getChildFile ("bom.xlsx").getFullPathName());

        screen->KexportToWorkbook();

        // The chooser itself is part of the count: 0 when preparation fails, 1 when the chooser is
        // cancelled, 2 when a message about the failed generation follows it.
        EXPECT_EQ ((size_t) c.messages, scripted.KgetRequests().size());
        if (c.messages == 2)
        {
            EXPECT_EQ (juce::String (c.lastMessage), scripted.KgetRequests()[1].message);
        }
        // Generation is the last step and needs both a prepared document and a chosen file. If it
        // fails the call has still been made, so the third case expects it too.
        EXPECT_EQ (c.prepares && c.chooses, writer.calls[writer.calls.size() - 1].startsWith ("generate "));
    }
}

TEST_F (BOMDialog, CellsOutsideTheTableAreLoggedAndLeftEmpty)
{
    dialog->KactivateDialog (project.get());
    struct Case { int row; int column; const char* line; };
    // The cases sit just outside the valid ranges, on both sides: rows 0 to 3 and column IDs 1 to
    // 11.
    const Case cases[] {
        { 4, KConsoleBOMScreen::items, "KConsoleBOMScreen::paintCell: Invalid row number" },
        { -1, KConsoleBOMScreen::items, "KConsoleBOMScreen::paintCell: Invalid row number" },
        { 0, 0, "KConsoleBOMScreen::paintCell: Invalid Column ID" },
        { 0, 12, "KConsoleBOMScreen::paintCell: Invalid Column ID" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + "/" + juce::String (c.column));
        // Captures anew for each case; the count of 1 therefore means that this one call logged
        // exactly one such line.
        KTest::KLogCapture log { K_LOG_ERROR };
        juce::Image image (juce::Image::ARGB, 100, 20, true);
        juce::Graphics g (image);
        screen->paintCell (g, c.row, c.column, 100, 20, false);
        EXPECT_EQ (1, log.KcountLines (c.line));
    }
}

TEST_F (BOMDialog, ProjectWithoutEquipmentShowsAnEmptyTableThatCannotBeExported)
{
    KProjectContainer empty;
    dialog->KactivateDialog (&empty);
    EXPECT_EQ (0, screen->getNumRows());
    EXPECT_FALSE (screen->KgetExportButton().isEnabled());

    // Besides testing a missing project, this makes the dialog let go of the local project, which
    // is destroyed at the end of the test, before TearDown releases the dialog.
    dialog->KactivateDialog (nullptr);
    EXPECT_EQ (0, screen->getNumRows());
    // Called directly because the disabled button would not lead here; the export has to refuse by
    // itself and must not even start the preparation.
    screen->KexportToWorkbook();
    EXPECT_TRUE (writer.calls.isEmpty());
}

TEST_F (BOMDialog, ClosingFreesTheRowsBeforeTheProjectGoes)
{
    struct Case { const char* name; bool byOk; };
    for (const auto c : { Case { "Ok", true }, Case { "window closed", false } })
    {
        SCOPED_TRACE (c.name);
        dialog->KactivateDialog (project.get());
        ASSERT_EQ (4, screen->getNumRows());
        // The result text is made of the callback ID and the dialog's result: "R:9=1" is callback
        // 9 with result 1. Here Ok answers 1 and closing the window answers 0.
        const auto result = KTest::KrunDialogInWindow (*dialog, "Project Bill Of Material", KConsoleBOMDialog::kCallbackID, [&]
        {
            if (c.byOk)
                KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
            else
                KTest::KcloseWindow (*dialog);
        });
        // Both ways of closing must empty the table and drop the project. The next pass activates
        // the same dialog again, which also shows that it can be filled once more after that.
        EXPECT_EQ (c.byOk ? "R:9=1" : "R:9=0", result);
        EXPECT_EQ (0, screen->getNumRows());
        EXPECT_EQ (nullptr, screen->KgetProject());
        EXPECT_FALSE (screen->KgetExportButton().isEnabled());
    }

    // Painting after the project is gone touches none of its texts.
    project.reset();
    // The size is set first so that the snapshot has an area to paint.
    screen->setSize (880, 530);
    (void) screen->createComponentSnapshot (screen->getLocalBounds());
}

TEST_F (BOMDialog, LaysOutTheScreenAndWritesASnapshot)
{
    dialog->KactivateDialog (project.get());
    // At 1000 wide the screen is 24 narrower than the dialog. The export button keeps 10 pixels to
    // the right edge of the screen: 976 - 100 - 10 = 866.
    dialog->setSize (1000, 600);
    EXPECT_EQ (976, screen->getWidth());
    EXPECT_EQ (juce::Rectangle<int> (463, 561, 70, 30), dialog->KgetOkButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (866, 10, 100, 30), screen->KgetExportButton().getBounds());
    dialog->setSize (900, 580);
    // Taking off 24 again would give 876; the screen is expected to be 880 wide here.
    EXPECT_EQ (880, screen->getWidth());
    // Passing true counts visible columns only, so a hidden one would make this fail.
    EXPECT_EQ (11, screen->KgetTable().getHeader().getNumColumns (true));
    KTest::KwriteSnapshot (*dialog, "bom-dialog");
}

TEST_F (BOMDialog, ExportThroughTheWorkbookWriterMatchesTheGoldenSheets)
{
    KTest::KTemporaryAppData appData;
    // Without the recorder the screen exports through the real writer, and a file appears at the
    // chosen place.
    screen->KsetWorkbookWriter (nullptr);
    dialog->KactivateDialog (project.get());
    const auto target = folder.KgetFolder().getChildFile ("bom.xlsx");
    answers.KaddAnswer (0, target.getFullPathName());

    screen->KexportToWorkbook();

    ASSERT_TRUE (target.existsAsFile());
    // A workbook of this format is a ZIP archive of XML parts. Comparing the parts as text avoids
    // differences that come from the archive itself, such as entry times.
    juce::ZipFile zip (target);
    for (const juce::String name : { "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml" })
    {
        SCOPED_TRACE (name.toStdString());
        const int index = zip.getIndexOfFileName (name);
        ASSERT_GE (index, 0);
        std::unique_ptr<juce::InputStream> stream (zip.createStreamForEntry (index));
        ASSERT_NE (nullptr, stream);
        const auto actual = stream->readEntireStreamAsString();
        // The part's folder is dropped: "xl/worksheets/sheet1.xml" is compared with
        // "bom-sheet1.xml".
        const auto goldenName = "bom-" + name.fromLastOccurrenceOf ("/", false, false);
        const auto golden = juce::File (KDIALOGS_GOLDEN_FOLDER).getChildFile (goldenName);
        if (! golden.existsAsFile())
        {
            // Left for review when a golden is first made; the test fails until it is added.
            const auto review = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dialogs-golden").getChildFile (goldenName);
            review.getParentDirectory().createDirectory();
            // The null line ending keeps the text as it is; juce would otherwise convert line
            // ends, and the file could not be used as a golden unchanged.
            review.replaceWithText (actual, false, false, nullptr);
            ADD_FAILURE() << "no golden file " << golden.getFullPathName() << "; output written to " << review.getFullPathName();
            // Carries on with the next part, so that one run writes out all the golden files that
            // are missing.
            continue;
        }
        EXPECT_EQ (golden.loadFileAsString(), actual);
    }

    // A second reader opens the workbook: the cable sheet holds both rows of cable 4.
    juce::String output;
    // The data rows start at row 8 on both sheets. A8 and A9 on the cable sheet are the two rows
    // of cable 4, and F10 on the equipment sheet is the inputs cell of the third line, "In 3".
    const bool read = KTest::KrunPython ("import sys, openpyxl\n"
                                         "book = openpyxl.load_workbook(sys.argv[1])\n"
                                         "cables = book.worksheets[1]\n"
                                         "print(cables['A8'].value, cables['B8'].value, cables['A9'].value, book.worksheets[0]['F10'].value)\n",
                                         { target.getFullPathName() }, output);
    // A Python without the module skips just this last part, as the golden sheets have been
    // compared by now. Other failures of the script fall through to the assertion, with the
    // script's output.
    if (! read && output.contains ("No module named 'openpyxl'"))
        GTEST_SKIP() << "no openpyxl";
    ASSERT_TRUE (read) << output;
    EXPECT_EQ ("4 CAT6 4 In 3", output.trim());
}

namespace
{
    /** The bill of material of the sample site, read from its committed file. */
    class BOMDialogOnTheSampleSite : public ::testing::Test
    {
    protected:
        // Runs before the members are destroyed, so the dialog's rows are released while the site
        // and its texts still exist.
        void TearDown() override { KBaseDialog::KreleaseCachedDialogs(); }

        // Declared first, so it is constructed before the site and destroyed after the site, the
        // folder and the answerer.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KSampleSite site;
        KTest::KTemporaryFolder folder;
        KTest::KScriptedDialogAnswerer answers;
    };
}

// The sample site's three devices, each with its own item number and its own texts, in the
// table and in the workbook a second reader opens: a walk that numbered every device as the
// first folded the later ones into the first one's rows, without name, maker or model.
TEST_F (BOMDialogOnTheSampleSite, TableAndWorkbookListEveryDeviceWithItsNumberNameMakerAndModel)
{
    auto* project = site.KgetProject();
    ASSERT_NE (nullptr, project) << site.KgetFailure();
    auto* dialog = KConsoleBOMDialog::KgetInstance();
    auto* screen = KConsoleBOMDialog::KgetCurrentScreen();
    ASSERT_NE (nullptr, screen);
    dialog->KactivateDialog (project);

    const juce::StringArray expected {
        "1|Hall Processor|Kelvan|Calvoria 2x2 processor",
        "2|Foyer Processor|Kelvan|Calvoria 2x4 processor",
        "3|Hall Touch Panel|Kelvan|7 inch touch panel",
    };

    // Every row that starts an item, as the table shows it.
    juce::StringArray shown;
    // Rows that continue an item have an empty item cell and are passed over, which leaves one
    // entry per device to compare.
    for (int row = 0; row < screen->getNumRows(); ++row)
        if (screen->KgetCellText (row, KConsoleBOMScreen::items).isNotEmpty())
            shown.add (juce::StringArray { screen->KgetCellText (row, KConsoleBOMScreen::items),
                                           screen->KgetCellText (row, KConsoleBOMScreen::deviceName),
                                           screen->KgetCellText (row, KConsoleBOMScreen::manufacturer),
                                           screen->KgetCellText (row, KConsoleBOMScreen::modelPart) }.joinIntoString ("|"));
    EXPECT_EQ (expected.joinIntoString ("\n"), shown.joinIntoString ("\n"));

    const auto target = folder.KgetFolder().getChildFile ("site-bom.xlsx");
    answers.KaddAnswer (0, target.getFullPathName());
    screen->KexportToWorkbook();
    ASSERT_TRUE (target.existsAsFile());

    // The equipment sheet's data rows start at row 8; a row that starts an item has its number.
    juce::String output;
    // The script strips the item cell before testing it, because the export writes a space, not
    // nothing, where the table has no item number. It prints the first four columns in the same
    // form as the table's rows, so one expected list serves both checks.
    const bool read = KTest::KrunPython ("import sys, openpyxl\n"
                                         "sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                         "for row in sheet.iter_rows(min_row=8, max_col=4, values_only=True):\n"
                                         "    if row[0] is not None and str(row[0]).strip():\n"
                                         "        print('|'.join(str(v) for v in row))\n",
                                         { target.getFullPathName() }, output);
    if (! read && output.contains ("No module named 'openpyxl'"))
        GTEST_SKIP() << "no openpyxl";
    ASSERT_TRUE (read) << output;
    EXPECT_EQ (expected.joinIntoString ("\n"), output.trim());
}
