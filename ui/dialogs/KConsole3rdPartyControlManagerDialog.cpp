/*
 * Fills one process-wide screen with a project's control-name entries and lets the user rename,
 * delete and export them from a table. KsetProject stores the project and collects its entries as
 * row pointers, and the table then pulls counts, painted cells and cell components out of those
 * rows. Edits come back through the cell callbacks, are checked against the naming rules and are
 * written through the project rather than into the entry directly. The row pointers are borrowed,
 * so both ways of ending the dialog, Ok and dismissal, set the project to null, and a deletion
 * collects the rows again.
 */
#include "ui/dialogs/KConsole3rdPartyControlManagerDialog.h"

#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "pages/KThirdPartyControlRules.h"
#include "project/KProjectContainer.h"
#include "ui/widgets/KBaseTableComponent.h"
#include "ui/widgets/KTextExtent.h"

namespace
{
    namespace Rules = KThirdPartyControlRules;

    // The instance lives in a function-local static, so it is built on first use and
    // KdeleteInstance can empty it early. A later KgetInstance then makes a new one.
    std::unique_ptr<KConsole3rdPartyControlManagerDialog>& cachedManagerDialog()
    {
        static std::unique_ptr<KConsole3rdPartyControlManagerDialog> instance;
        return instance;
    }

    // The one screen, so that the static set-up reaches it.
    KConsole3rdPartyControlManagerScreen* theManagerScreen = nullptr;

    constexpr juce::uint32 kGridColour = 0xff808080;
    constexpr juce::uint32 kDeleteColour = 0xffffc0cb;
    constexpr int kDeleteButtonValue = 0;
    constexpr int kSetNameFailedMessage = 152;
    constexpr int kHeadingInset = 4;
    constexpr int kTableMargin = 10;

    void warnManager (const juce::String& message)
    {
        KUtility::KshowWarningOkCancelBox (message);
    }

    // One line of the column table in the constructor: textRow is the heading's number in the
    // localized texts, and a maximumWidth of -1 means no upper limit.
    struct ManagerColumn
    {
        int id, textRow, width, minimumWidth, maximumWidth;
        bool visible;
    };
}

KConsole3rdPartyControlManagerScreen::KConsole3rdPartyControlManagerScreen()
{
    theManagerScreen = this;

    // Being on the column menu is what lets the user bring up the columns that start hidden, so it
    // is set for them as well.
    const int flags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                    | juce::TableHeaderComponent::draggable | juce::TableHeaderComponent::appearsOnColumnMenu;
    auto& header = table.getHeader();
    // A heading reads whole in every language: its column is at least as wide as the longest
    // translation, drawn as the header draws it (bold at half its height, 4 pixels in from
    // each side).
    const juce::Font headingFont ((float) table.getHeaderHeight() * 0.5f, juce::Font::bold);
    const auto widthFor = [&headingFont] (int textRow, int width)
    {
        // The given width is a lower bound. A heading whose widest translation takes 75 pixels
        // turns a width of 60 into 75 + 2 * 4 = 83.
        return juce::jmax (width, KTextExtent::KgetWidestWidth (headingFont, KUtility::KgetLocalizedTextVersions (textRow)) + 2 * kHeadingInset);
    };
    for (const auto& c : { ManagerColumn { Rules::kDeviceColumn, 546, 180, 40, -1, true },
                           ManagerColumn { Rules::kItemsColumn, 506, 40, 20, -1, true },
                           ManagerColumn { Rules::kModuleColumn, 547, 180, 40, -1, true },
                           ManagerColumn { Rules::kInputChannelColumn, 548, 60, 40, -1, true },
                           ManagerColumn { Rules::kChannelOrBandColumn, 549, 60, 40, -1, true },
                           ManagerColumn { Rules::kParameterColumn, 550, 60, 40, -1, true },
                           ManagerColumn { Rules::kControlNameColumn, 493, 210, 40, -1, true },
                           ManagerColumn { Rules::kDeleteColumn, 89, 40, 40, 40, true },
                           ManagerColumn { Rules::kDataTypeColumn, 494, 60, 40, -1, true },
                           ManagerColumn { Rules::kCapabilityColumn, 159, 100, 40, -1, false },
                           ManagerColumn { Rules::kControlMaxColumn, 474, 60, 40, -1, false },
                           ManagerColumn { Rules::kControlMinColumn, 475, 60, 40, -1, false },
                           ManagerColumn { Rules::kRawMaxColumn, 495, 60, 40, -1, false },
                           ManagerColumn { Rules::kRawMinColumn, 496, 60, 40, -1, false },
                           ManagerColumn { Rules::kToggleColumn, 497, 60, 40, -1, false },
                           ManagerColumn { Rules::kIncrementColumn, 498, 60, 40, -1, false } })
    {
        const int width = widthFor (c.textRow, c.width);
        // The delete column is the one with an upper limit, 40. That limit has to grow along with
        // a wide heading, or the maximum would be smaller than the starting width.
        header.addColumn (KUtility::KgetLocalizedText (c.textRow), c.id, width, c.minimumWidth,
                          c.maximumWidth < 0 ? -1 : juce::jmax (c.maximumWidth, width), flags);
        // The flags make a column visible when it is added, so the hidden ones are switched off
        // here. The total width taken below counts visible columns: with no widened heading the
        // nine shown come to 890, and 890 + 20 + 2 = 912 leaves the natural width at 920.
        header.setColumnVisible (c.id, c.visible);
    }
    // The screen is as wide as the columns it opens with: the table's margins of 10 pixels
    // and its outline around them, 920 where they fit in that.
    naturalWidth = juce::jmax (naturalWidth, header.getTotalWidth() + 2 * kTableMargin + 2);

    table.setModel (this);
    table.setOutlineThickness (1);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (kGridColour));
    table.setColour (juce::ListBox::backgroundColourId, juce::Colours::white);
    addAndMakeVisible (table);

    exportButton.setButtonText (KUtility::KgetLocalizedText (565));
    exportButton.addListener (this);
    // There are no rows until KsetProject has run, which then decides the button's state.
    exportButton.setEnabled (false);
    addAndMakeVisible (exportButton);
    setSize (naturalWidth, 530);
}

KConsole3rdPartyControlManagerScreen::~KConsole3rdPartyControlManagerScreen()
{
    // The pointer is cleared only if it still names this object, so destroying one screen cannot
    // unhook another. After that KsetProject finds null and does nothing.
    if (theManagerScreen == this)
        theManagerScreen = nullptr;
    exportButton.removeListener (this);
    rows.clear();
    // The screen is its own table's model, so the table is detached here before the screen's
    // members go and cannot call back into a half-destroyed object.
    table.setModel (nullptr);
}

void KConsole3rdPartyControlManagerScreen::KsetProject (KProjectContainer* newProject)
{
    // Being static, this reaches the screen through the file's pointer, so callers need no dialog
    // instance. With no screen the call has no effect and creates none.
    auto* screen = theManagerScreen;
    if (screen == nullptr)
        return;

    // The project is stored first because collectRows reads it, and the button comes last because
    // it depends on the collected rows. A null project leads to an empty table and a disabled
    // export.
    screen->project = newProject;
    screen->collectRows();
    screen->exportButton.setEnabled (! screen->rows.isEmpty());
}

void KConsole3rdPartyControlManagerScreen::collectRows()
{
    rows.clearQuick();
    if (project != nullptr)
        project->KcollectThirdPartyControls (rows);
    // Null entries are dropped here once, so the cell code may dereference rows.getUnchecked (row)
    // after nothing more than a range check.
    rows.removeAllInstancesOf (nullptr);
    // updateContent makes the table ask for the row count and the cell components again. The two
    // repaints cover the painted cells and the screen itself, whose prompt depends on whether
    // there are rows.
    table.updateContent();
    table.repaint();
    repaint();
}

int KConsole3rdPartyControlManagerScreen::getNumRows()
{
    return rows.size();
}

void KConsole3rdPartyControlManagerScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    // Selection wins over the striping. Without it rows 1, 3, 5 get the grey band, and rows 0, 2,
    // 4 show the table's white background.
    if (selected)
        g.fillAll (juce::Colour (0xffadd8e6));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (0xffeeeeee));
}

void KConsole3rdPartyControlManagerScreen::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    if (! juce::isPositiveAndBelow (row, rows.size()))
    {
        KUtility::KwriteLog (1, "KConsole3rdPartyControlManagerScreen::paintCell: Invalid row number");
        return;
    }
    // The name and delete columns are shown by components from refreshComponentForCell, so neither
    // has text to paint. The name column returns quietly further down, while the delete column
    // counts as invalid here and is logged.
    if (columnID < Rules::kDeviceColumn || columnID > Rules::kNumColumns || columnID == Rules::kDeleteColumn)
    {
        KUtility::KwriteLog (1, "KConsole3rdPartyControlManagerScreen::paintCell: Invalid Column ID");
        return;
    }
    if (columnID == Rules::kControlNameColumn)
        return;

    // The texts come as one list for the whole row, in column order, which is why the column ID
    // less one is the index. A new column ID therefore needs a text at the matching place.
    const auto texts = Rules::KgetTableTexts (rows, row);
    g.setColour (juce::Colour (kGridColour));
    // Each cell draws just its bottom and right edge; the lines on its other two sides come from
    // the neighbouring cells.
    g.fillRect (0, height - 1, width, 1);
    g.fillRect (width - 1, 0, 1, height);
    g.drawFittedText (texts[columnID - 1], 2, 0, width - 4, height,
                      columnID == Rules::kItemsColumn ? juce::Justification::centred : juce::Justification::centredLeft, 1);
}

juce::Component* KConsole3rdPartyControlManagerScreen::refreshComponentForCell (int row, int columnID, bool,
                                                                               juce::Component* existing)
{
    // The table hands over a cell it no longer needs; what is not returned is ours to delete.
    std::unique_ptr<juce::Component> previous (existing);
    // Returning null for a bad row also deletes the old component, because previous still owns it.
    if (! juce::isPositiveAndBelow (row, rows.size()))
    {
        KUtility::KwriteLog (1, "KConsole3rdPartyControlManagerScreen::refreshComponentForCell: Invalid row number");
        return nullptr;
    }

    if (columnID == Rules::kControlNameColumn)
    {
        // The table asks again at every layout and scroll: a cell of this row stays, so that
        // a name being typed is not thrown away, and shows the entry's current name whenever
        // it is not being edited.
        if (auto* text = dynamic_cast<KTextEditorTableComponent*> (previous.get()); text != nullptr && text->KgetRow() == row)
        {
            if (! text->KgetEditor().hasKeyboardFocus (true))
                text->KsetText (rows.getUnchecked (row)->KgetName());
            // Releasing hands ownership back to the table. Returning previous.get() instead would
            // leave the table with a deleted component.
            return previous.release();
        }

        // What remains here is a cell of another row or of another type. It is destroyed before
        // its replacement is made.
        previous.reset();
        auto cell = std::make_unique<KTextEditorTableComponent> (row, columnID, this);
        cell->KgetEditor().setColour (juce::TextEditor::textColourId, juce::Colours::black);
        cell->KgetEditor().setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
        cell->KsetText (rows.getUnchecked (row)->KgetName());
        return cell.release();
    }

    if (columnID == Rules::kDeleteColumn)
    {
        // A button cell knows its row for good: one made for another row would delete the
        // wrong entry, so only a cell of this very row is kept.
        if (auto* button = dynamic_cast<KButtonTableComponent*> (previous.get()); button != nullptr && button->KgetRow() == row)
            return previous.release();

        previous.reset();
        auto cell = std::make_unique<KButtonTableComponent> (row, columnID, this, KUtility::KgetLocalizedText (89), kDeleteButtonValue);
        cell->KsetButtonColour (juce::Colour (kDeleteColour));
        cell->KgetButton().setColour (juce::TextButton::textColourOffId, juce::Colours::black);
        return cell.release();
    }

    // The other columns are painted by paintCell and need no component. Anything the table passed
    // in for them is deleted on return.
    return nullptr;
}

bool KConsole3rdPartyControlManagerScreen::KtextCellChanged (int row, int columnID, const juce::String& text)
{
    return KtableTextChanged (row, columnID, text);
}

bool KConsole3rdPartyControlManagerScreen::KbuttonCellClicked (int row, int columnID, int actionID)
{
    return KtableButtonClicked (row, columnID, actionID);
}

bool KConsole3rdPartyControlManagerScreen::KtableTextChanged (int row, int, const juce::String& text)
{
    // juce::Array gives null for an index outside its range, so the one null test covers a row
    // that no longer exists as well as a bad row number.
    auto* entry = rows[row];
    if (project == nullptr || entry == nullptr)
        return false;

    // An unchanged name is accepted at once. Sent through the checks below, it could be reported
    // as taken by the very entry that holds it. An empty text is not let through here, even if the
    // stored name is empty, and goes on to the text check.
    if (text.isNotEmpty() && text == entry->KgetName())
        return true;

    if (const auto verdict = Rules::KcheckNameText (text, false); ! verdict.KisAccepted())
    {
        warnManager (verdict.message);
        return false;
    }

    const auto& shown = entry->KgetExportRow();
    // Whether a name is free is asked for the entry's device, not for the project as a whole, and
    // only once the text itself was accepted.
    if (const auto verdict = Rules::KcheckNameFree (project->KisDeviceNameFree (shown.deviceComponentID, text)); ! verdict.KisAccepted())
    {
        warnManager (verdict.message);
        return false;
    }

    // The entry's key together with its device and module IDs tells the project which parameter
    // gets the name. The row pointers are kept, as nothing is collected again after a rename.
    if (! project->KaddDeviceThirdPartyControl ((juce::int64) entry->KgetKey(), shown.deviceComponentID, shown.moduleComponentID, text))
    {
        warnManager (KUtility::KgetLocalizedMessageText (kSetNameFailedMessage));
        return false;
    }
    return true;
}

bool KConsole3rdPartyControlManagerScreen::KtableButtonClicked (int row, int, int buttonValue)
{
    auto* entry = rows[row];
    if (project == nullptr || entry == nullptr)
        return false;
    // A button value other than the delete value is reported as handled without touching the
    // entry.
    if (buttonValue != kDeleteButtonValue)
        return true;

    const auto question = KUtility::KgetLocalizedMessageText (185) + "\"" + entry->KgetName() + "\".\n\n"
                        + KUtility::KgetLocalizedMessageText (36);
    // A refusal ends here with false, before anything is changed.
    if (! KUtility::KshowYesNoBox (question))
        return false;

    // The key and both IDs are read from the entry for the call. Once the removal has succeeded,
    // neither entry nor shown may be used.
    const auto& shown = entry->KgetExportRow();
    if (! project->KremoveDeviceThirdPartyControl ((juce::int64) entry->KgetKey(), shown.deviceComponentID, shown.moduleComponentID))
    {
        warnManager (KUtility::KgetLocalizedMessageText (kSetNameFailedMessage));
        return false;
    }

    // The entry is gone: no row may keep pointing at it.
    collectRows();
    return true;
}

void KConsole3rdPartyControlManagerScreen::KexportRows()
{
    if (project == nullptr || writerFactory == nullptr)
        return;

    // A new writer is made for each export, so rows from an earlier one cannot end up in the next
    // workbook.
    auto writer = writerFactory();
    if (writer == nullptr || ! writer->Kprepare3rdPartyTempDocument (project->KgetName(), project->KgetCompanyName(), project->KgetAuthor()))
        return;

    // Rows go out in the collected order and with their export texts, so hiding or dragging
    // columns in the table has no influence on the workbook.
    for (int row = 0; row < rows.size(); ++row)
        writer->KwriteControlRow (Rules::KgetExportTexts (rows, row));

    // The user is asked for a file only after the rows are written to the temporary document.
    // Cancelling gives an empty File, and the writer goes away without producing a workbook.
    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (189), "*.xlsx");
    if (file == juce::File())
        return;

    // The record is made before the save starts, since it is asked afterwards to explain a failure
    // of that save.
    const KSaveFailureRecord record;
    if (writer->Kgenerate3rdPartyExcelFile (file))
        KUtility::KshowInformationBox (KUtility::KgetLocalizedMessageText (190) + file.getFullPathName());
    else
        KUtility::KshowInformationBox (record.KexplainFailure (KUtility::KgetLocalizedMessageText (191)));
}

void KConsole3rdPartyControlManagerScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton)
        KexportRows();
}

void KConsole3rdPartyControlManagerScreen::resized()
{
    exportButton.setBounds (getWidth() - 110, 50, 100, 30);
    // At the opening size of 920 by 530 the table takes 900 by 430 pixels, below the prompt and
    // the export button.
    table.setBounds (10, 90, getWidth() - 20, getHeight() - 100);
}

void KConsole3rdPartyControlManagerScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    g.setColour (juce::Colour (KBaseDialog::kPromptColour));
    // The text width stops short of the export button: at 920 the prompt ends at x = 700 and the
    // button starts at 810.
    g.drawFittedText (KUtility::KgetLocalizedMessageText (rows.isEmpty() ? 184 : 183), 10, 10, getWidth() - 230, 80,
                      juce::Justification::centredLeft, 3);
}

KConsole3rdPartyControlManagerDialog::KConsole3rdPartyControlManagerDialog()
    : screen (std::make_unique<KConsole3rdPartyControlManagerScreen>()),
      scrollWindow (std::make_unique<KScrollWindow>())
{
    // The false leaves ownership with the unique_ptr, so the scroll window must not delete the
    // screen.
    scrollWindow->setViewedComponent (screen.get(), false);
    addAndMakeVisible (*scrollWindow);
    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    okButton.addListener (this);
    addAndMakeVisible (okButton);
    // Setting the size runs resized(), which uses the scroll window, the screen and the button, so
    // this comes after all of them are set up.
    setSize (screen->KgetNaturalWidth() + 20, 580);
}

KConsole3rdPartyControlManagerDialog::~KConsole3rdPartyControlManagerDialog()
{
    okButton.removeListener (this);
    // The scroll window lets go of the screen before the screen is destroyed; otherwise it would
    // be left holding a dangling component.
    scrollWindow->setViewedComponent (nullptr, false);
    screen.reset();
    scrollWindow.reset();
}

KConsole3rdPartyControlManagerDialog* KConsole3rdPartyControlManagerDialog::KgetInstance()
{
    auto& instance = cachedManagerDialog();
    if (instance == nullptr)
    {
        // The constructor is private, so make_unique cannot be used here. The release callback is
        // registered along with each new instance, and so again after KdeleteInstance.
        instance.reset (new KConsole3rdPartyControlManagerDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsole3rdPartyControlManagerDialog::KdeleteInstance);
    }
    return instance.get();
}

void KConsole3rdPartyControlManagerDialog::KdeleteInstance()
{
    cachedManagerDialog().reset();
}

int KConsole3rdPartyControlManagerDialog::KdialogDismissed()
{
    // Closing the window does not pass through buttonClicked, so the rows have to be dropped here
    // too.
    KConsole3rdPartyControlManagerScreen::KsetProject (nullptr);
    return kOkResult;
}

void KConsole3rdPartyControlManagerDialog::resized()
{
    const int w = getWidth() - 4;
    const int h = getHeight();
    // The 54 pixels left free at the bottom hold the Ok button. At a height of 580 the window gets
    // 526, and the button runs from 541 to 571.
    scrollWindow->setBounds (scrollWindow->getX(), scrollWindow->getY(), w, h - 54);
    const int natural = screen->KgetNaturalWidth();
    // The screen never becomes narrower than its natural width and scrolls sideways instead. With
    // a natural width of 920, a dialog 940 wide gives w = 936 and keeps 920, while one 1000 wide
    // gives w = 996 and a screen of 976.
    screen->setSize (w >= natural + 20 ? w - 20 : natural, screen->getHeight());
    okButton.setBounds ((w - 70) / 2, h - 39, 70, 30);
}

void KConsole3rdPartyControlManagerDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsole3rdPartyControlManagerDialog::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    // The rows point into the project's modules; once the dialog is no longer modal the
    // project may change under them.
    KConsole3rdPartyControlManagerScreen::KsetProject (nullptr);
    KcloseWithResult (kOkResult);
}
