#pragma once

#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KBaseTableScreen.h"

#include <memory>

struct KBOMData;
class KProjectContainer;
class KScrollWindow;

/** Where the bill of material's export writes its workbook. The console writes through the
    workbook writer of the exporters; tests put a recorder in its place. */
class KBOMWorkbookWriter
{
public:
    virtual ~KBOMWorkbookWriter() = default;

    virtual bool KprepareBOMTempDocument (const juce::String& projectName, const juce::String& companyName,
                                          const juce::String& author) = 0;
    virtual void KwriteEquipmentRow (const juce::String& item, const juce::String& deviceName, const juce::String& manufacturer,
                                     const juce::String& model, const juce::String& options, const juce::String& inputs,
                                     const juce::String& relatedCable) = 0;
    virtual void KwriteCableRow (int cableNumber, const juce::String& wireType, const juce::String& cableID,
                                 const juce::String& cableLength, const juce::String& description) = 0;
    virtual bool KgenerateBOMExcelFile (const juce::String& targetPath) = 0;

    /** The console's writer (the exporters' workbook). */
    static KBOMWorkbookWriter& KgetDefault();
};

/** The bill of material of a project as an eleven-column table, with its export to a
    workbook. The rows refer to texts of the project's objects, so the screen holds them only
    while its dialog is open. Message thread. */
class KConsoleBOMScreen : public KBaseTableScreen,
                          public juce::Button::Listener
{
public:
    enum Column { items = 1, deviceName, manufacturer, modelPart, deviceOptions, inputConnections,
                  cableNumber, wireType, cableID, cableLength, description };

    KConsoleBOMScreen();
    ~KConsoleBOMScreen() override;

    /** Takes the project (not owned, may be null) and refills the rows from it. */
    void KactivateScreen (KProjectContainer* project);

    /** Forgets the project and deletes every row. */
    void KclearScreen();

    /** What the cell shows; empty where the column is not shown for the row. */
    juce::String KgetCellText (int row, int columnID) const;

    /** The workbook writer of the export (not owned; null for the console's own). */
    void KsetWorkbookWriter (KBOMWorkbookWriter* writer) noexcept { workbookWriter = writer; }

    /** Writes the rows into the workbook and asks where to save it. */
    void KexportToWorkbook();

    KProjectContainer* KgetProject() const noexcept { return project; }
    const juce::OwnedArray<KBOMData>& KgetRows() const noexcept { return rows; }
    juce::TableListBox& KgetTable() noexcept { return table; }
    juce::TextButton& KgetExportButton() noexcept { return exportButton; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    bool kstartsGroup (int row) const;

    KProjectContainer* project = nullptr;
    juce::OwnedArray<KBOMData> rows;
    juce::TableListBox table;
    juce::TextButton exportButton;
    KBOMWorkbookWriter* workbookWriter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (KConsoleBOMScreen)
};

/** "Project Bill Of Material": the bill of material screen in a scroll window above Ok.
    Made once, released at shutdown; closing it in any way frees the rows. Message thread. */
class KConsoleBOMDialog : public KBaseDialog,
                          public juce::Component,
                          public juce::Button::Listener,
                          public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 23;
    static constexpr int kCallbackID = 9;

    ~KConsoleBOMDialog() override;
    static KConsoleBOMDialog* KgetInstance();
    static void KreleaseInstance();

    /** The screen the dialog made; null when there is none. */
    static KConsoleBOMScreen* KgetCurrentScreen() noexcept;

    /** Shows the bill of material of the project (not owned, may be null). */
    void KactivateDialog (KProjectContainer* project);

    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;
    int KdialogDismissed() override;

private:
    KConsoleBOMDialog();

    juce::TextButton okButton;
    std::unique_ptr<KConsoleBOMScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;

    JUCE_DECLARE_NON_COPYABLE (KConsoleBOMDialog)
};
