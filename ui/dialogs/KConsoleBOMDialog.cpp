/*
 * Shows a project's bill of material as a table in a dialog and exports the same rows to an Excel
 * workbook. KactivateDialog() has the project fill the screen's row array, and the table then
 * pulls its row count and cell texts from that array while painting. The export walks the same
 * array through a KBOMWorkbookWriter and asks for the target file only after the rows are handed
 * over. Ok, dismissal and release all empty the array. The cached dialog and the pointer to its
 * screen are unlocked file-wide state, so calls must stay on one thread.
 */
#include "ui/dialogs/KConsoleBOMDialog.h"

#include "dsp/KBOMData.h"
#include "export/KMSExcelBOMDocWriter.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "project/KProjectContainer.h"
#include "ui/widgets/KScrollWindow.h"

namespace
{
    using KBOMTextVersions = const char* const[7];

    // English, Simplified Chinese, Traditional Chinese, German, Italian, French, Spanish.
    KBOMTextVersions kBOMExportText = { "Export to MS Excel", "导出到 MS Excel", "匯出到 MS Excel", "Nach MS Excel exportieren",
                                        "Esporta in MS Excel", "Exporter vers MS Excel", "Exportar a MS Excel" };
    KBOMTextVersions kBOMOkText = { "Ok", "确定", "確定", "OK", "OK", "OK", "Aceptar" };
    KBOMTextVersions kBOMChooserTitle = { "Please select the file to save the BOM", "请选择保存物料清单的文件", "請選擇儲存物料清單的檔案",
                                          "Bitte die Datei für die Stückliste wählen", "Selezionare il file in cui salvare la distinta",
                                          "Veuillez choisir le fichier de la nomenclature", "Seleccione el archivo para guardar la lista de materiales" };
    // Ends in an empty line because the export appends the saved path directly to it.
    KBOMTextVersions kBOMSavedText = { "Successfully saved BOM to file:\n\n", "物料清单已成功保存到文件：\n\n", "物料清單已成功儲存到檔案：\n\n",
                                       "Stückliste erfolgreich gespeichert in Datei:\n\n", "Distinta salvata correttamente nel file:\n\n",
                                       "Nomenclature enregistrée dans le fichier :\n\n", "Lista de materiales guardada en el archivo:\n\n" };
    KBOMTextVersions kBOMErrorText = { "Error saving BOM to excel file. Please retry.", "保存物料清单到 Excel 文件时出错，请重试。",
                                       "儲存物料清單到 Excel 檔案時出錯，請重試。", "Fehler beim Speichern der Stückliste. Bitte erneut versuchen.",
                                       "Errore durante il salvataggio della distinta. Riprovare.",
                                       "Erreur lors de l'enregistrement de la nomenclature. Veuillez réessayer.",
                                       "Error al guardar la lista de materiales. Inténtelo de nuevo." };

    // Header text and initial width in pixels of one table column.
    struct KBOMColumn { const char* header; int width; };
    // The position gives the column ID: entry i becomes ID i + 1, so the order must follow the
    // Column enum. Entry 6, "Cable #", becomes ID 7, which is cableNumber. The widths add up to
    // 1150 pixels, more than the 860 the table gets at the default size, so it scrolls sideways.
    constexpr KBOMColumn kBOMColumns[] = {
        { "Items", 40 }, { "Device Name", 180 }, { "Manufacturer", 120 }, { "Model/Part", 150 },
        { "Device Options", 150 }, { "Input Connections", 120 }, { "Cable #", 50 }, { "Wire Type", 80 },
        { "Cable ID", 80 }, { "Cable Length", 80 }, { "Description", 100 },
    };

    constexpr juce::uint32 kBOMLineColour = 0xff808080;
    constexpr juce::uint32 kBOMSelectedRowColour = 0xffadd8e6;
    constexpr juce::uint32 kBOMOddRowColour = 0xffeeeeee;

    // Set by the dialog's constructor and nulled by its destructor before the screen is freed, so
    // KgetCurrentScreen() hands out either a live screen or null.
    KConsoleBOMScreen* currentBOMScreen = nullptr;

    // Built at first use, so it does not depend on the initialisation order of other static
    // objects. It is returned by reference because KgetInstance() fills the pointer and
    // KreleaseInstance() empties it.
    std::unique_ptr<KConsoleBOMDialog>& cachedBOMDialog()
    {
        static std::unique_ptr<KConsoleBOMDialog> instance;
        return instance;
    }

    // The records hold pointers to texts, and null stands for a text that is absent. The table
    // shows such a text as an empty cell.
    juce::String textOf (const juce::String* text) { return text != nullptr ? *text : juce::String(); }

    /** The workbook's placeholder for an absent text: one blank. */
    juce::String textOrBlank (const juce::String* text) { return text != nullptr ? *text : juce::String (" "); }

    // Forwards the virtual interface to KMSExcelBOMDocWriter. It has no members, so whatever is
    // gathered between preparing and generating lives behind those functions and is shared by
    // every user of this writer.
    class KExporterWorkbookWriter : public KBOMWorkbookWriter
    {
    public:
        bool KprepareBOMTempDocument (const juce::String& projectName, const juce::String& companyName,
                                      const juce::String& author) override
        {
            return KMSExcelBOMDocWriter::KprepareBOMTempDocument (projectName, companyName, author);
        }

        void KwriteEquipmentRow (const juce::String& item, const juce::String& deviceName, const juce::String& manufacturer,
                                 const juce::String& model, const juce::String& options, const juce::String& inputs,
                                 const juce::String& relatedCable) override
        {
            KMSExcelBOMDocWriter::KwriteEquipmentRow (item, deviceName, manufacturer, model, options, inputs, relatedCable);
        }

        void KwriteCableRow (int cableNumber, const juce::String& wireType, const juce::String& cableID,
                             const juce::String& cableLength, const juce::String& description) override
        {
            KMSExcelBOMDocWriter::KwriteCableRow (cableNumber, wireType, cableID, cableLength, description);
        }

        bool KgenerateBOMExcelFile (const juce::String& targetPath) override
        {
            return KMSExcelBOMDocWriter::KgenerateBOMExcelFile (targetPath);
        }
    };
}

KBOMWorkbookWriter& KBOMWorkbookWriter::KgetDefault()
{
    // One shared instance, made at the first call, so callers may keep the reference but must not
    // delete it.
    static KExporterWorkbookWriter writer;
    return writer;
}

//==============================================================================
KConsoleBOMScreen::KConsoleBOMScreen()
{
    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colour (kBOMLineColour));
    table.setOutlineThickness (1);
    // IDs start at 1 because the table header does not accept 0 as a column ID. 40 is the
    // narrowest a user can drag a column, and -1 leaves the maximum open.
    for (int i = 0; i < (int) std::size (kBOMColumns); ++i)
        table.getHeader().addColumn (kBOMColumns[i].header, i + 1, kBOMColumns[i].width, 40, -1);

    exportButton.setButtonText (KUtility::KgetFixedText (kBOMExportText));
    exportButton.addListener (this);
    // There is nothing to export until KactivateScreen() has brought in rows.
    exportButton.setEnabled (false);
    addAndMakeVisible (table);
    addAndMakeVisible (exportButton);
    setSize (880, 530);
}

KConsoleBOMScreen::~KConsoleBOMScreen()
{
    exportButton.removeListener (this);
    // The table is a member and is destroyed after this body, so without the detach it would still
    // point to a model that is being torn down.
    table.setModel (nullptr);
}

// Starts from an empty array on each call, so activating twice does not double the rows. A null
// project leaves an empty table and a disabled export button.
void KConsoleBOMScreen::KactivateScreen (KProjectContainer* newProject)
{
    project = newProject;
    rows.clear();
    if (project != nullptr)
        project->KfillBOMList (rows);
    exportButton.setEnabled (! rows.isEmpty());
    // This makes the table read the new row count; the repaint covers the case where the count
    // stayed the same but the texts changed.
    table.updateContent();
    table.repaint();
}

// May run several times in a row: Ok clears the screen and KreleaseInstance() clears it again, the
// second time without effect.
void KConsoleBOMScreen::KclearScreen()
{
    project = nullptr;
    rows.clear (true);
    rows.minimiseStorageOverheads();
    // A disabled button hands its focus on, which a screen no longer shown cannot take.
    if (exportButton.hasKeyboardFocus (false))
        juce::Component::unfocusAllComponents();
    exportButton.setEnabled (false);
    table.updateContent();
}

// Tells whether the row is the first of its item, the one that shows the device columns. Item
// numbers 1, 1, 2 give true, false, true. Row 0 is decided before the row above is read. The row
// must exist, since both records are dereferenced without a null check.
bool KConsoleBOMScreen::kstartsGroup (int row) const
{
    return row == 0 || rows[row]->itemNumber != rows[row - 1]->itemNumber;
}

juce::String KConsoleBOMScreen::KgetCellText (int row, int columnID) const
{
    // The array's index operator returns null for an index out of range, so a stale or negative
    // row ends as an empty text.
    const auto* record = rows[row];
    if (record == nullptr)
        return {};

    const bool first = kstartsGroup (row);
    // A sub-item number above 0 marks a row that carries a cable; on other rows the five cable
    // columns stay empty.
    const bool cable = record->subItemNumber > 0;
    switch (columnID)
    {
        case items:            return first ? juce::String (record->itemNumber) : juce::String();
        case deviceName:       return first ? textOf (record->name) : juce::String();
        case manufacturer:     return first ? textOf (record->manufacturer) : juce::String();
        case modelPart:        return first ? textOf (record->model) : juce::String();
        case deviceOptions:    return first ? record->deviceOptions : juce::String();
        // Shown on every row, since it is tied neither to the start of a group nor to a cable.
        case inputConnections: return record->inputConnections;
        // The number appears only where it differs from the row above: sub-item numbers 1, 1, 2
        // show as "1", empty, "2". The export differs here and names the cable on each of its
        // rows.
        case cableNumber:
            return cable && (row == 0 || rows[row - 1]->subItemNumber != record->subItemNumber)
                       ? juce::String (record->subItemNumber) : juce::String();
        case wireType:         return cable ? textOf (record->wireType) : juce::String();
        case cableID:          return cable ? textOf (record->cableID) : juce::String();
        case cableLength:      return cable ? textOf (record->cableLength) : juce::String();
        case description:      return cable ? textOf (record->cableDescription) : juce::String();
        default:               return {};
    }
}

int KConsoleBOMScreen::getNumRows()
{
    return rows.size();
}

// Selection wins over the striping. Even rows are not filled here and keep the table's own
// background.
void KConsoleBOMScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (kBOMSelectedRowColour));
    else if (row % 2 == 1)
        g.fillAll (juce::Colour (kBOMOddRowColour));
}

void KConsoleBOMScreen::paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool)
{
    // Only the bottom and right edges are drawn, since the neighbouring cells supply the other
    // two. This comes before the checks, so a rejected cell still gets its grid lines.
    g.setColour (juce::Colour (kBOMLineColour));
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
    g.drawLine ((float) width, 0.0f, (float) width, (float) height);

    // KgetCellText() would quietly return an empty text for a bad row or column; these two checks
    // add a log entry and skip the text drawing.
    if (rows[row] == nullptr)
    {
        KUtility::KwriteLog (1, "KConsoleBOMScreen::paintCell: Invalid row number");
        return;
    }
    if (columnID < items || columnID > description)
    {
        KUtility::KwriteLog (1, "KConsoleBOMScreen::paintCell: Invalid Column ID");
        return;
    }

    // The two number columns are centred and the texts left-aligned, with 2 pixels free on each
    // side and an ellipsis where a text is too long.
    const bool number = columnID == items || columnID == cableNumber;
    g.drawText (KgetCellText (row, columnID), 2, 0, width - 4, height,
                number ? juce::Justification::centred : juce::Justification::centredLeft, true);
}

void KConsoleBOMScreen::resized()
{
    // At the default 880 x 530 the button covers x 770 to 870, and the table below it is 860 x
    // 470.
    exportButton.setBounds (getWidth() - 110, 10, 100, 30);
    table.setBounds (10, 50, getWidth() - 20, getHeight() - 60);
}

void KConsoleBOMScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton && project != nullptr)
        KexportToWorkbook();
}

// Works in a fixed order: prepare the document, hand over the rows, ask for the file, generate.
// Cancelling the file choice therefore comes after the rows have been passed on, but before any
// target path is used.
void KConsoleBOMScreen::KexportToWorkbook()
{
    if (project == nullptr)
        return;

    // A writer set through KsetWorkbookWriter() takes precedence over the shared one. It is not
    // owned, so it must live as long as the screen may export.
    auto& writer = workbookWriter != nullptr ? *workbookWriter : KBOMWorkbookWriter::KgetDefault();
    if (! writer.KprepareBOMTempDocument (project->KgetName(), project->KgetCompanyName(), project->KgetAuthor()))
        return;

    // Each record gives one equipment row, and a record with a cable gives a cable row as well.
    // Item 1 with sub-items 1 and 2 gives an equipment row "1" with its device texts and "Cable
    // 1", then one with blank device cells and "Cable 2", plus two cable rows.
    for (int i = 0; i < rows.size(); ++i)
    {
        const auto& record = *rows.getUnchecked (i);
        const bool first = kstartsGroup (i);
        const bool cable = record.subItemNumber > 0;
        writer.KwriteEquipmentRow (first ? juce::String (record.itemNumber) : juce::String (" "),
                                   first ? textOrBlank (record.name) : " ",
                                   first ? textOrBlank (record.manufacturer) : " ",
                                   first ? textOrBlank (record.model) : " ",
                                   first && record.deviceOptions.isNotEmpty() ? record.deviceOptions : juce::String (" "),
                                   record.inputConnections,
                                   cable ? "Cable " + juce::String (record.subItemNumber) : juce::String (" "));
        // The number passed here is the one in the "Cable n" text above, which ties the cable row
        // to its equipment row.
        if (cable)
            writer.KwriteCableRow (record.subItemNumber, textOrBlank (record.wireType), textOrBlank (record.cableID),
                                   textOrBlank (record.cableLength), textOrBlank (record.cableDescription));
    }

    // The chooser moves the last browse folder to the chosen file's folder itself.
    const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetFixedText (kBOMChooserTitle), "*.xlsx");
    // An empty file means that no target was chosen, so the export ends without a message.
    if (file == juce::File())
        return;

    const auto path = file.getFullPathName();
    // Created ahead of the save and asked for its explanation only once the save has failed, with
    // the general error text as its input.
    const KSaveFailureRecord failure;
    if (path.isNotEmpty() && writer.KgenerateBOMExcelFile (path))
        KUtility::KshowInformationBox (KUtility::KgetFixedText (kBOMSavedText) + path);
    else
        KUtility::KshowInformationBox (failure.KexplainFailure (KUtility::KgetFixedText (kBOMErrorText)));
}

//==============================================================================
KConsoleBOMDialog::KConsoleBOMDialog()
{
    screen = std::make_unique<KConsoleBOMScreen>();
    currentBOMScreen = screen.get();
    scrollWindow = std::make_unique<KScrollWindow>();
    // False leaves the ownership with the screen pointer; the scroll window only shows it.
    scrollWindow->setViewedComponent (screen.get(), false);

    okButton.setButtonText (KUtility::KgetFixedText (kBOMOkText));
    okButton.addListener (this);
    addAndMakeVisible (*scrollWindow);
    addAndMakeVisible (okButton);
    // Comes last because setting the size calls resized(), which uses the scroll window and the
    // screen.
    setSize (900, 580);
}

KConsoleBOMDialog::~KConsoleBOMDialog()
{
    okButton.removeListener (this);
    // The view is detached before the screen is freed, so that the scroll window is not left with
    // a pointer to a deleted component.
    scrollWindow->setViewedComponent (nullptr, false);
    currentBOMScreen = nullptr;
    screen.reset();
    scrollWindow.reset();
}

KConsoleBOMDialog* KConsoleBOMDialog::KgetInstance()
{
    auto& instance = cachedBOMDialog();
    if (instance == nullptr)
    {
        // The constructor is private, which rules out std::make_unique. The release is registered
        // with each creation, so a dialog made again after a release is registered again.
        instance.reset (new KConsoleBOMDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleBOMDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleBOMDialog::KreleaseInstance()
{
    auto& instance = cachedBOMDialog();
    // Does nothing when no dialog was made. Otherwise the rows go first, while the table and the
    // button are still alive to be updated.
    if (instance != nullptr && instance->screen != nullptr)
        instance->screen->KclearScreen();
    instance.reset();
}

KConsoleBOMScreen* KConsoleBOMDialog::KgetCurrentScreen() noexcept
{
    return currentBOMScreen;
}

// Needed at each opening, because closing the dialog has emptied the rows while the dialog itself
// stays cached.
void KConsoleBOMDialog::KactivateDialog (KProjectContainer* project)
{
    screen->KactivateScreen (project);
}

void KConsoleBOMDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    scrollWindow->setSize (width - 4, height - 54);
    // Below a dialog width of 904 the screen stays 880 wide and scrolls; from there on it follows
    // the dialog, so 904 still gives 880 and 1000 gives 976. Its height is left alone.
    screen->setSize (width - 4 < 900 ? 880 : width - 24, screen->getHeight());
    okButton.setBounds ((width - 4 - 70) / 2, height - 39, 70, 30);
}

void KConsoleBOMDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleBOMDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The rows point into the project's objects: none may outlive the open dialog.
        screen->KclearScreen();
        KcloseWithResult (1);
    }
}

// The path for a close without Ok. buttonClicked() does not run then, so the rows have to be freed
// here too.
int KConsoleBOMDialog::KdialogDismissed()
{
    screen->KclearScreen();
    return KUtility::kDialogCloseResult;
}
