/*
 * Lets the user edit the descriptive texts of a project and a document in one scrolling form.
 * KactivateDialog passes both containers to the screen, which shows a framed group for each one it
 * gets, copies the texts into the editors and sets its own height. Edits live in the editors alone
 * until Ok calls KsaveData, which writes the changed texts back; Cancel closes without storing.
 * The containers are held as plain pointers, so they must stay alive until the dialog has closed.
 * One cached dialog is reused and refilled by each activation.
 */
#include "ui/dialogs/KConsoleDocumentDataDialog.h"

#include "foundation/KLocalizedText.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KTextEditor.h"

namespace
{
    using KDocumentDataVersions = const char* const[7];

    // English, Simplified Chinese, Traditional Chinese, German, Italian, French, Spanish.
    KDocumentDataVersions kDocumentDataRowTexts[] = {
        { "Company Name :", "公司名称 :", "公司名稱 :", "Firmenname :", "Nome azienda :", "Nom de l'entreprise :", "Nombre de la empresa :" },
        { "Company Address :", "公司地址 :", "公司地址 :", "Firmenadresse :", "Indirizzo azienda :", "Adresse de l'entreprise :", "Dirección de la empresa :" },
        { "Author :", "作者 :", "作者 :", "Autor :", "Autore :", "Auteur :", "Autor :" },
        { "Description :", "描述 :", "描述 :", "Beschreibung :", "Descrizione :", "Description :", "Descripción :" },
        { "Notes :", "备注 :", "備註 :", "Notizen :", "Note :", "Notes :", "Notas :" },
        { "Document Name :", "文档名称 :", "文件名稱 :", "Dokumentname :", "Nome documento :", "Nom du document :", "Nombre del documento :" },
        { "Document Number :", "文档编号 :", "文件編號 :", "Dokumentnummer :", "Numero documento :", "Numéro du document :", "Número de documento :" },
        { "Document Date :", "文档日期 :", "文件日期 :", "Dokumentdatum :", "Data documento :", "Date du document :", "Fecha del documento :" },
    };
    KDocumentDataVersions kProjectDataTitle = { "Project Data", "项目数据", "專案資料", "Projektdaten", "Dati del progetto", "Données du projet", "Datos del proyecto" };
    KDocumentDataVersions kDocumentDataTitle = { "Document Data", "文档数据", "文件資料", "Dokumentdaten", "Dati del documento", "Données du document", "Datos del documento" };
    KDocumentDataVersions kDocumentDataOkText = { "Ok", "确定", "確定", "OK", "OK", "OK", "Aceptar" };
    KDocumentDataVersions kDocumentDataCancelText = { "Cancel", "取消", "取消", "Abbrechen", "Annulla", "Annuler", "Cancelar" };

    /** Top within its group and height of each row; the multi-line rows are the tall ones. */
    struct KDocumentDataRowPlace { int y; int height; bool multiLine; };
    // Five project rows come first, then three document rows, whose y starts again at 20 because
    // each group has its own top. The order must match kDocumentDataRowTexts and the texts in
    // KactivateScreen, as one row index serves them all.
    constexpr KDocumentDataRowPlace kDocumentDataRowPlaces[] = {
        { 20, 20, false }, { 45, 70, true }, { 120, 20, false }, { 145, 20, false }, { 170, 100, true },
        { 20, 20, false }, { 45, 20, false }, { 70, 20, false },
    };

    constexpr int kDocumentDataProjectRows = 5;
    // Encloses the last project row, which ends at 170 + 100 = 270. KactivateScreen uses literal
    // sums that include both group heights, so a change to either has to be carried over there.
    constexpr int kProjectGroupHeight = 275;
    constexpr int kDocumentGroupHeight = 105;

    // Not owned: set by the dialog's constructor and cleared by its destructor, so it is null
    // while no dialog exists.
    KConsoleDocumentDataScreen* currentDocumentDataScreen = nullptr;

    std::unique_ptr<KConsoleDocumentDataDialog>& cachedDocumentDataDialog()
    {
        static std::unique_ptr<KConsoleDocumentDataDialog> instance;
        return instance;
    }

    bool isProjectRow (int row) noexcept { return row < kDocumentDataProjectRows; }

    /** Stores the edited text when it differs; true when it did. */
    template <typename Setter>
    bool storeIfChanged (const juce::TextEditor& editor, const juce::String& stored, Setter&& store)
    {
        // The comparison is exact, so a change of case or an added space counts as an edit.
        const auto text = editor.getText();
        if (text == stored)
            return false;
        store (text);
        return true;
    }
}

//==============================================================================
KConsoleDocumentDataScreen::KConsoleDocumentDataScreen()
{
    for (int row = 0; row < numRows; ++row)
    {
        auto label = std::make_unique<juce::Label>();
        label->setText (KUtility::KgetFixedText (kDocumentDataRowTexts[row]), juce::dontSendNotification);
        label->setJustificationType (juce::Justification (juce::Justification::right));
        label->setFont (juce::Font (15.0f, juce::Font::plain));
        label->setColour (juce::Label::textColourId, juce::Colour (KBaseDialog::kCaptionColour));
        label->setInterceptsMouseClicks (false, false);

        auto editor = std::make_unique<KTextEditor> (false);
        if (kDocumentDataRowPlaces[row].multiLine)
        {
            editor->setMultiLine (true, true);
            editor->setReturnKeyStartsNewLine (true);
        }
        editor->setFont (juce::Font (15.0f, juce::Font::plain));
        editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (KBaseDialog::kEditableFieldColour));
        editor->setColour (juce::TextEditor::textColourId, juce::Colours::black);

        // Added hidden; KactivateScreen shows the rows of the containers it gets. Moving the
        // unique_ptrs afterwards does not move the components, so the parent's child pointers stay
        // valid.
        addChildComponent (*label);
        addChildComponent (*editor);
        labels[(size_t) row] = std::move (label);
        editors[(size_t) row] = std::move (editor);
    }
}

KConsoleDocumentDataScreen::~KConsoleDocumentDataScreen() = default;

void KConsoleDocumentDataScreen::KactivateScreen (KProjectContainer* newProject, KDocumentContainer* newDocument)
{
    project = newProject;
    document = newDocument;

    // The project group takes 10 + 275 = 285. The document group follows after a gap of 10 and
    // needs 295 + 105 + 10 = 410, or 10 + 105 + 10 = 125 on its own. With neither container the
    // height stays 0.
    int height = 0;
    if (project != nullptr)
    {
        projectTop = 10;
        height = 285;
    }
    if (document != nullptr)
    {
        documentTop = project != nullptr ? 295 : 10;
        height = project != nullptr ? 410 : 125;
    }

    const juce::String texts[numRows] = {
        project != nullptr ? project->KgetCompanyName() : juce::String(),
        project != nullptr ? project->KgetCompanyAddress() : juce::String(),
        project != nullptr ? project->KgetAuthor() : juce::String(),
        project != nullptr ? project->KgetDescription() : juce::String(),
        project != nullptr ? project->KgetNote() : juce::String(),
        document != nullptr ? document->KgetDocumentTitle() : juce::String(),
        document != nullptr ? document->KgetDocumentNumber() : juce::String(),
        document != nullptr ? document->KgetDocumentDate() : juce::String(),
    };
    for (int row = 0; row < numRows; ++row)
    {
        // A hidden editor keeps the text of an earlier activation; KsaveData does not store it,
        // because it skips a group whose container is null.
        const bool shown = isProjectRow (row) ? project != nullptr : document != nullptr;
        labels[(size_t) row]->setVisible (shown);
        editors[(size_t) row]->setVisible (shown);
        if (shown)
            editors[(size_t) row]->setText (texts[row], true);
    }

    // The width is kept, as the dialog's resized sets it. setBounds calls resized only when the
    // size changes, so the explicit call places the rows in either case.
    setBounds (0, 0, getWidth(), height);
    resized();
    repaint();
}

void KConsoleDocumentDataScreen::KsaveData()
{
    bool changed = false;
    auto& e = editors;
    if (project != nullptr)
    {
        auto* p = project;
        // The |= runs storeIfChanged for each field even when changed is already true; with || the
        // fields after the first edited one would not be stored. If the author alone differs, one
        // project setter runs and the project is flagged once.
        changed |= storeIfChanged (*e[companyName], p->KgetCompanyName(), [p] (const juce::String& t) { p->KsetCompanyName (t); });
        changed |= storeIfChanged (*e[companyAddress], p->KgetCompanyAddress(), [p] (const juce::String& t) { p->KsetCompanyAddress (t); });
        changed |= storeIfChanged (*e[author], p->KgetAuthor(), [p] (const juce::String& t) { p->KsetAuthor (t); });
        changed |= storeIfChanged (*e[description], p->KgetDescription(), [p] (const juce::String& t) { p->KsetDescription (t); });
        changed |= storeIfChanged (*e[notes], p->KgetNote(), [p] (const juce::String& t) { p->KsetNote (t); });
        if (changed)
            project->KsetModifiedAndNotifyParent (true);
    }
    if (document != nullptr)
    {
        auto* d = document;
        changed |= storeIfChanged (*e[documentName], d->KgetDocumentTitle(), [d] (const juce::String& t) { d->KsetDocumentTitle (t); });
        changed |= storeIfChanged (*e[documentNumber], d->KgetDocumentNumber(), [d] (const juce::String& t) { d->KsetDocumentNumber (t); });
        changed |= storeIfChanged (*e[documentDate], d->KgetDocumentDate(), [d] (const juce::String& t) { d->KsetDocumentDate (t); });
        if (changed)
            document->KsetModifiedAndNotifyParent (true);
    }
}

void KConsoleDocumentDataScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    const int width = getWidth();
    // Frames and rows share projectTop and documentTop, so they move together. A frame reaches 20
    // beyond the labels on the left and the editors on the right.
    g.setColour (juce::Colour (KBaseDialog::kFrameColour));
    if (project != nullptr)
        g.drawRoundedRectangle (juce::Rectangle<int> (50, projectTop, width - 100, kProjectGroupHeight).toFloat(), 5.0f, 1.0f);
    if (document != nullptr)
        g.drawRoundedRectangle (juce::Rectangle<int> (50, documentTop, width - 100, kDocumentGroupHeight).toFloat(), 5.0f, 1.0f);

    // The titles occupy top + 2 to top + 17, just above a group's first row at top + 20.
    g.setColour (juce::Colour (KBaseDialog::kSectionTitleColour));
    g.setFont (12.0f);
    if (project != nullptr)
        g.drawText (KUtility::KgetFixedText (kProjectDataTitle), 55, projectTop + 2, 400, 15, juce::Justification::centredLeft, true);
    if (document != nullptr)
        g.drawText (KUtility::KgetFixedText (kDocumentDataTitle), 55, documentTop + 2, 400, 15, juce::Justification::centredLeft, true);
}

void KConsoleDocumentDataScreen::resized()
{
    const int width = getWidth();
    for (int row = 0; row < numRows; ++row)
    {
        // With both groups shown, row 4 lands at 10 + 170 = 180 and row 5 at 295 + 20 = 315.
        const int top = (isProjectRow (row) ? projectTop : documentTop) + kDocumentDataRowPlaces[row].y;
        labels[(size_t) row]->setBounds (70, top, 120, kDocumentDataRowPlaces[row].height);
        // Starts 5 after the label's end at 190 and stops 70 short of the right edge: a screen
        // width of 606 gives 341.
        editors[(size_t) row]->setBounds (195, top, width - 265, kDocumentDataRowPlaces[row].height);
    }
}

//==============================================================================
KConsoleDocumentDataDialog::KConsoleDocumentDataDialog()
{
    screen = std::make_unique<KConsoleDocumentDataScreen>();
    currentDocumentDataScreen = screen.get();
    scrollWindow = std::make_unique<KScrollWindow>();
    scrollWindow->setViewedComponent (screen.get(), false);

    okButton.setButtonText (KUtility::KgetFixedText (kDocumentDataOkText));
    cancelButton.setButtonText (KUtility::KgetFixedText (kDocumentDataCancelText));
    okButton.addListener (this);
    cancelButton.addListener (this);
    addAndMakeVisible (*scrollWindow);
    addAndMakeVisible (okButton);
    addAndMakeVisible (cancelButton);
    // Has to come last: setSize calls resized, which uses the screen and the scroll window made
    // above.
    setSize (630, 490);
}

KConsoleDocumentDataDialog::~KConsoleDocumentDataDialog()
{
    okButton.removeListener (this);
    cancelButton.removeListener (this);
    // Detach the screen before it is deleted, so that the scroll window is not left pointing at a
    // deleted component; currentDocumentDataScreen is cleared ahead of the deletion for the same
    // reason.
    scrollWindow->setViewedComponent (nullptr, false);
    currentDocumentDataScreen = nullptr;
    screen.reset();
    scrollWindow.reset();
}

KConsoleDocumentDataDialog* KConsoleDocumentDataDialog::KgetInstance()
{
    auto& instance = cachedDocumentDataDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleDocumentDataDialog());
        // Runs once per created instance: after KreleaseInstance the pointer is null, so the next
        // call builds and registers anew.
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleDocumentDataDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleDocumentDataDialog::KreleaseInstance()
{
    cachedDocumentDataDialog().reset();
}

KConsoleDocumentDataScreen* KConsoleDocumentDataDialog::KgetCurrentScreen() noexcept
{
    // Unlike KgetInstance this does not create the dialog, so callers must be ready for null.
    return currentDocumentDataScreen;
}

void KConsoleDocumentDataDialog::KactivateDialog (KProjectContainer* newProject, KBaseContainer* newDocument)
{
    project = newProject;
    document = newDocument;
    // A null document and a container of another type both come out of the cast as null, which
    // hides the document group. The member keeps the container as it was passed.
    screen->KactivateScreen (newProject, dynamic_cast<KDocumentContainer*> (newDocument));
}

void KConsoleDocumentDataDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    scrollWindow->setSize (width - 4, height - 54);
    // A dialog width of 630 gives a scroll window of 626 and a screen of 606; below 504 the screen
    // keeps a fixed 480. The height stays as KactivateScreen set it.
    screen->setSize (width - 4 < 500 ? 480 : width - 24, screen->getHeight());
    okButton.setBounds ((width - 4) / 2 - 110, height - 39, 70, 30);
    cancelButton.setBounds ((width - 4) / 2 + 40, height - 39, 70, 30);
}

void KConsoleDocumentDataDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleDocumentDataDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The texts are stored before the window closes. The result is 1 whether or not a text
        // differed.
        if (screen != nullptr)
            screen->KsaveData();
        KcloseWithResult (1);
    }
    else if (button == &cancelButton)
    {
        // The edited texts stay in the editors, but the next activation overwrites them in the
        // groups it shows.
        KcloseWithResult (0);
    }
}
