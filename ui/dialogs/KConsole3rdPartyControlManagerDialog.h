#pragma once

#include "export/K3rdPartyControlListWriter.h"
#include "ui/dialogs/KBaseDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KBaseTableScreen.h"
#include "ui/widgets/KScrollWindow.h"

#include <functional>
#include <memory>

class KDSP3rdPartyConfig;
class KProjectContainer;

/** Every 3rd-party control name of a project in one table: renamed in the Control Name cell,
    deleted by the row's Delete button, exported as a workbook.

    The rows point at entries that belong to their modules' lists. That is safe only while
    the dialog is modal (nothing else can change the project); the dialog therefore drops the
    rows whenever it closes. One process-wide instance, made by the dialog. Message thread. */
class KConsole3rdPartyControlManagerScreen : public KBaseTableScreen,
                                             public juce::Button::Listener
{
public:
    using KWriterFactory = std::function<std::unique_ptr<K3rdPartyControlListWriter>()>;

    KConsole3rdPartyControlManagerScreen();
    ~KConsole3rdPartyControlManagerScreen() override;

    /** Acts on the one screen (when there is one): stores the project and collects its rows
        anew (none for null), enables the export button exactly when there is a row and has
        the table reload. */
    static void KsetProject (KProjectContainer* project);

    /** What makes the workbook writer of an export; without one the export does nothing, as
        when the workbook cannot be prepared. */
    void KsetWriterFactory (KWriterFactory factory) { writerFactory = std::move (factory); }
    bool KhasWriterFactory() const noexcept { return writerFactory != nullptr; }

    /** Renames the row's entry; false (after a warning where one is due) when the name does
        not stand. */
    bool KtableTextChanged (int row, int columnID, const juce::String& text);

    /** Deletes the row's entry after the user agreed, then collects the rows again. */
    bool KtableButtonClicked (int row, int columnID, int buttonValue);

    /** Writes every row into a workbook the user chooses. */
    void KexportRows();

    int KgetNumRowsShown() const noexcept { return rows.size(); }
    KDSP3rdPartyConfig* KgetRowEntry (int row) const { return rows[row]; }
    KProjectContainer* KgetProject() const noexcept { return project; }
    juce::TableListBox& KgetTable() noexcept { return table; }
    juce::TextButton& KgetExportButton() noexcept { return exportButton; }

    /** The width that shows the columns it opens with, each as wide as its longest heading
        (920 where they fit in that); the dialog is 20 pixels wider. */
    int KgetNaturalWidth() const noexcept { return naturalWidth; }

    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int columnID, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int columnID, bool selected, juce::Component* existing) override;

    bool KtextCellChanged (int row, int columnID, const juce::String& text) override;
    bool KbuttonCellClicked (int row, int columnID, int actionID) override;

    void buttonClicked (juce::Button* button) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void collectRows();

    KProjectContainer* project = nullptr;
    juce::Array<KDSP3rdPartyConfig*> rows;
    juce::TableListBox table;
    juce::TextButton exportButton;
    KWriterFactory writerFactory;
    int naturalWidth = 920;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KConsole3rdPartyControlManagerScreen)
};

/** "Device 3rd Party Control Manager": the table screen in a scroll window and Ok, which ends
    it with 1 (so does closing the window). One instance for the life of the console. */
class KConsole3rdPartyControlManagerDialog : public KBaseDialog,
                                             public juce::Component,
                                             public juce::Button::Listener,
                                             public KDialogDismissHandler
{
public:
    static constexpr int kReleaseRank = 33;
    static constexpr int kCallbackID = 8;
    static constexpr int kOkResult = 1;

    ~KConsole3rdPartyControlManagerDialog() override;

    static KConsole3rdPartyControlManagerDialog* KgetInstance();
    static void KdeleteInstance();

    KConsole3rdPartyControlManagerScreen& KgetScreen() noexcept { return *screen; }
    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    int KdialogDismissed() override;
    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsole3rdPartyControlManagerDialog();

    std::unique_ptr<KConsole3rdPartyControlManagerScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;
    juce::TextButton okButton;

    friend struct std::default_delete<KConsole3rdPartyControlManagerDialog>;
    JUCE_DECLARE_NON_COPYABLE (KConsole3rdPartyControlManagerDialog)
};
