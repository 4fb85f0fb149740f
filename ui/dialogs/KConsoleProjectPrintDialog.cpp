/*
 * Exports the project overview and the schematics found below it as JPEG pictures or DXF files,
 * chosen by tick boxes. Activation walks the container tree and fills three lists that share one
 * index: containers, boxes and file base names. The export reads the boxes, gathers the ticked
 * entries, asks for a folder or a file, writes them and reports in one box what failed. The dialog
 * owns the single screen and publishes it in a file-level pointer that the static calls use. The
 * lists hold plain pointers into the project, so they are emptied when the dialog is closed with
 * Ok or released.
 */
#include "ui/dialogs/KConsoleProjectPrintDialog.h"

#include "export/KDXFImageReference.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KModalDialogs.h"
#include "foundation/KSafeFileSave.h"
#include "foundation/KSystemSettings.h"
#include "project/KNamedContainer.h"
#include "project/KProjectContainer.h"
#include "project/KSchematicContainer.h"
#include "ui/editors/KDocumentEditor.h"
#include "ui/widgets/KScrollWindow.h"
#include "ui/widgets/KTextExtent.h"

namespace
{
    using KPrintTextVersions = const char* const[7];

    // English, Simplified Chinese, Traditional Chinese, German, Italian, French, Spanish.
    KPrintTextVersions kPrintNotWrittenText = {
        "The following files could not be written:\n\n", "以下文件无法写入：\n\n", "以下檔案無法寫入：\n\n",
        "Die folgenden Dateien konnten nicht geschrieben werden:\n\n", "Impossibile scrivere i seguenti file:\n\n",
        "Les fichiers suivants n'ont pas pu être écrits :\n\n", "No se pudieron escribir los siguientes archivos:\n\n"
    };

    constexpr juce::uint8 kGreyText = 128;

    // Not owning: set by the dialog's constructor and cleared by its destructor. The static screen
    // methods do nothing while it is null.
    KConsoleProjectPrintScreen* currentPrintScreen = nullptr;

    std::unique_ptr<KConsoleProjectPrintDialog>& cachedPrintDialog()
    {
        static std::unique_ptr<KConsoleProjectPrintDialog> instance;
        return instance;
    }

    /** The project overview and the DSP schematics are the drawings worth exporting alone. */
    bool isDesignDrawing (const KBaseContainer& container)
    {
        return dynamic_cast<const KProjectContainer*> (&container) != nullptr
            || dynamic_cast<const KSchematicContainer*> (&container) != nullptr;
    }

    // One name per line in quotes, each line ended by a break, so that text added after the list
    // starts on a new line.
    juce::String quotedLines (const juce::StringArray& names)
    {
        juce::String text;
        for (const auto& name : names)
            text << "\"" << name << "\"\n";
        return text;
    }

    // Used both to draw the captions and to measure them in the constructor and in resized(); the
    // two must stay equal or the measured widths and heights no longer fit the text.
    constexpr float kPrintCaptionFontHeight = 15.0f;
    constexpr int kFieldHeight = 20;

    /** The versions of the rows, in every language. */
    juce::StringArray printTextVersions (std::initializer_list<int> rows)
    {
        juce::StringArray versions;
        for (const int row : rows)
            versions.addArray (KUtility::KgetLocalizedTextVersions (row));
        return versions;
    }

    void setCaption (juce::Label& label, const juce::String& text, bool grey)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (juce::Font (kPrintCaptionFontHeight));
        // A text wider than its label is wrapped, never squeezed.
        label.setMinimumHorizontalScale (1.0f);
        label.setColour (juce::Label::textColourId, grey ? juce::Colour (kGreyText, kGreyText, kGreyText)
                                                         : juce::Colour (KBaseDialog::kCaptionColour));
        // Clicks on a caption pass through to the component beneath it.
        label.setInterceptsMouseClicks (false, false);
    }
}

//==============================================================================
KConsoleProjectPrintScreen::KConsoleProjectPrintScreen()
{
    setCaption (formatCaption, KUtility::KgetLocalizedText (617), false);
    setCaption (saveModeCaption, KUtility::KgetLocalizedText (587), false);
    setCaption (explanation, KUtility::KgetLocalizedText (620), true);
    setCaption (drawingCaption, KUtility::KgetLocalizedText (592), true);

    formatCombo.addItem (KUtility::KgetLocalizedText (590), jpegFormat);
    formatCombo.addItem (KUtility::KgetLocalizedText (593), dxfFormat);
    saveModeCombo.addItem (KUtility::KgetLocalizedText (588), singleFile);
    saveModeCombo.addItem (KUtility::KgetLocalizedText (589), separateFiles);
    formatCombo.addListener (this);
    saveModeCombo.addListener (this);
    // The notification makes comboBoxChanged set the button text and hide the save mode, which
    // JPEG does not use. It has to be asynchronous: a direct call would hide the save mode here,
    // and addAndMakeVisible below would show it again.
    formatCombo.setSelectedId (jpegFormat, juce::sendNotificationAsync);
    saveModeCombo.setSelectedId (separateFiles, juce::sendNotificationAsync);

    exportButton.setButtonText (KUtility::KgetLocalizedText (591));
    exportButton.addListener (this);

    // Measured over the texts of all languages, not just the current one, so the columns stand in
    // the same place whatever language is shown.
    captionWidth = KTextExtent::KgetLabelWidth (juce::Font (kPrintCaptionFontHeight), printTextVersions ({ 617, 587 }), captionWidth);
    for (auto* combo : { &formatCombo, &saveModeCombo })
        combo->setSize (combo->getWidth(), kFieldHeight);
    fieldWidth = juce::jmax (KTextExtent::KgetComboBoxWidth (formatCombo, kFieldHeight, printTextVersions ({ 590, 593 }), 0),
                             KTextExtent::KgetComboBoxWidth (saveModeCombo, kFieldHeight, printTextVersions ({ 588, 589 }), 0));

    for (auto* control : std::initializer_list<juce::Component*> { &formatCaption, &saveModeCaption, &explanation, &drawingCaption,
                                                                   &formatCombo, &saveModeCombo, &exportButton })
        addAndMakeVisible (control);
    setSize (500, 400);
}

KConsoleProjectPrintScreen::~KConsoleProjectPrintScreen()
{
    formatCombo.removeListener (this);
    saveModeCombo.removeListener (this);
    exportButton.removeListener (this);
    // The boxes are taken off the screen while it is still a whole component, before its members
    // are destroyed.
    KremoveDrawingButtons();
}

void KConsoleProjectPrintScreen::KactivateScreen (KProjectContainer* newProject)
{
    if (currentPrintScreen != nullptr)
        currentPrintScreen->kactivate (newProject);
}

void KConsoleProjectPrintScreen::KclearDrawingList()
{
    if (currentPrintScreen != nullptr)
        currentPrintScreen->kclear();
}

// Empties the three parallel lists together; clearing only one would pair boxes with the wrong
// containers or names.
void KConsoleProjectPrintScreen::kclear()
{
    drawingContainers.clear();
    KremoveDrawingButtons();
    fileBaseNames.clear();
    project = nullptr;
}

// Rebuilds the list from nothing, so it may be called repeatedly. With null the list stays empty
// and the export button is disabled.
void KConsoleProjectPrintScreen::kactivate (KProjectContainer* newProject)
{
    kclear();
    project = newProject;
    if (project != nullptr)
    {
        // The project goes first, as entry 0, because KcollectDrawingContainers adds only what
        // lies below the container it is given.
        drawingContainers.add (project);
        KcollectDrawingContainers (project);
    }

    // Every container gets a box and a base name, even if both texts are empty, so that index i
    // means the same drawing in all three lists.
    for (auto* container : drawingContainers)
    {
        juce::String caption, baseName;
        if (auto* named = dynamic_cast<KNamedContainer*> (container))
        {
            if (container == project)
            {
                baseName = named->KgetName();
                caption = baseName + KUtility::KgetLocalizedText (621);
            }
            else if (auto* owner = dynamic_cast<KNamedComponent*> (named->KgetParent()))
            {
                // A container inside a named component goes by that component's name, in the
                // caption and in the file name; only without such an owner does its own name
                // count. The suffix is in the caption alone.
                baseName = owner->KgetName();
                caption = baseName + KUtility::KgetLocalizedText (622);
            }
            else
            {
                baseName = caption = named->KgetName();
            }
        }

        auto* box = drawingButtons.add (std::make_unique<juce::ToggleButton> (caption));
        // All drawings start ticked, and no click is reported for it; the export button is set
        // once after the loop.
        box->setToggleState (true, juce::dontSendNotification);
        box->addListener (this);
        addAndMakeVisible (box);
        fileBaseNames.add (baseName);
    }

    exportButton.setEnabled (KisAnyDrawingSelected());
    formatTop = 10;
    // Must come before setSize: kgetListedHeight reads the position of the last box, which only
    // resized() gives it. The direct call is also needed because setSize with an unchanged size
    // would not place the new boxes.
    resized();
    setSize (getWidth(), kgetListedHeight());
}

// The width at which the fields get exactly fieldWidth: resized() starts them at 75 + captionWidth
// and ends them 70 before the right edge. Changing a margin there means changing it here.
int KConsoleProjectPrintScreen::KgetNaturalWidth() const
{
    return 75 + captionWidth + fieldWidth + 70;
}

// The last box is 30 high, so 20 remain below it. With three boxes their tops are at drawingTop +
// 45, 85 and 125, the height is drawingTop + 175 and the frame ends at drawingTop + 160.
int KConsoleProjectPrintScreen::kgetListedHeight() const
{
    const int lastTop = drawingButtons.isEmpty() ? drawingTop : drawingButtons.getLast()->getY();
    return lastTop + 50;
}

// Goes depth first and adds a drawing before those inside it. Containers that are no drawings
// themselves are still searched, so a schematic is found at any depth; children that are not
// containers are skipped.
void KConsoleProjectPrintScreen::KcollectDrawingContainers (KBaseContainer* container)
{
    if (container == nullptr)
        return;
    for (int i = 0; i < container->KgetNumChildren(); ++i)
    {
        if (auto* child = dynamic_cast<KBaseContainer*> (container->KgetChild (i)))
        {
            if (isDesignDrawing (*child))
                drawingContainers.add (child);
            KcollectDrawingContainers (child);
        }
    }
}

bool KConsoleProjectPrintScreen::KisAnyDrawingSelected() const
{
    for (auto* box : drawingButtons)
        if (box->getToggleState())
            return true;
    return false;
}

// Listener and parent are detached first, since clearing the owned array deletes the boxes.
void KConsoleProjectPrintScreen::KremoveDrawingButtons()
{
    for (auto* box : drawingButtons)
    {
        box->removeListener (this);
        removeChildComponent (box);
    }
    drawingButtons.clear();
}

void KConsoleProjectPrintScreen::comboBoxChanged (juce::ComboBox* combo)
{
    // Read for both combos, but it counts only together with DXF: DXF in a single file shows text
    // 619, DXF in separate files and JPEG in either mode show 620.
    const bool singleDXF = saveModeCombo.getSelectedId() == singleFile;
    if (combo == &formatCombo)
    {
        const bool dxf = formatCombo.getSelectedId() == dxfFormat;
        saveModeCaption.setVisible (dxf);
        saveModeCombo.setVisible (dxf);
        explanation.setText (KUtility::KgetLocalizedText (dxf && singleDXF ? 619 : 620), juce::dontSendNotification);
        exportButton.setEnabled (KisAnyDrawingSelected());
        exportButton.setButtonText (KUtility::KgetLocalizedText (dxf ? 591 : 618));
    }
    else if (combo == &saveModeCombo)
    {
        // The format is not asked again, as the user can reach this combo only while it is shown,
        // which is with DXF.
        explanation.setText (KUtility::KgetLocalizedText (singleDXF ? 619 : 620), juce::dontSendNotification);
    }
}

// Any button other than the export button is a drawing box, and a click on it may have ticked the
// first or cleared the last one. This keeps the export from being started with nothing selected.
void KConsoleProjectPrintScreen::buttonClicked (juce::Button* button)
{
    if (button == &exportButton)
        KexportDrawings();
    else
        exportButton.setEnabled (KisAnyDrawingSelected());
}

// Asks once for all names already present, not once per file. No existing file means true without
// a question; a refusal stops the whole export, including the files that are new.
bool KConsoleProjectPrintScreen::kmayReplace (const juce::String& folderPath, const juce::StringArray& fileNames) const
{
    juce::StringArray existing;
    for (const auto& name : fileNames)
        if (juce::File (folderPath + "/" + name).exists())
            existing.add (name);
    if (existing.isEmpty())
        return true;

    return KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (208) + quotedLines (existing)
                                    + KUtility::KgetLocalizedMessageText (199));
}

// Renders the container in an editor that is never put on screen, takes a picture of it and saves
// that. False means the drawing was not written, and the caller lists its name.
bool KConsoleProjectPrintScreen::KwriteDrawingJPEG (KBaseContainer& container, const juce::File& target)
{
    // A folder at the name is refused before the drawing is made, as the save would refuse it.
    if (target.isDirectory())
    {
        // Noted by hand because the save function, which is not reached here, cannot do it; the
        // report can then explain this failure too.
        KSaveFailureRecord::KnoteFailure ({ K_SAVE_MOVE_FAILED, target, 0, true });
        return false;
    }

    // A fresh editor per drawing keeps only one drawing's views alive at a time. It serves no
    // side panels: it goes right after the snapshot, and they stay on what the user sees.
    auto editor = std::make_unique<KDocumentEditor> (&container);
    // Set before the views are made, so that building them already leaves the side panels alone.
    editor->KsetServesSidePanels (false);
    editor->KinstantiateContainerGUIComponent();
    editor->KsetPageFrame (true);
    // The area is the container's own size at scale 1, and it is not clipped to the editor's
    // bounds, so the whole drawing is captured whatever size the editor has.
    const auto image = editor->createComponentSnapshot ({ 0, 0, container.KgetContainerWidth(), container.KgetContainerHeight() },
                                                        false, 1.0f);
    // The views are no longer needed once the image exists, so they are gone before encoding and
    // writing begin.
    editor.reset();

    // The picture already there is replaced only by a whole one.
    return image.isValid() && KUtility::KsaveFileSafely (target, [&image] (juce::OutputStream& stream)
    {
        juce::JPEGImageFormat jpeg;
        return jpeg.writeImageToStream (image, stream);
    });
}

// One box for the whole export: the success text appears only when nothing failed, otherwise the
// failed names are listed instead, even if other files were written.
void KConsoleProjectPrintScreen::kreportResult (const juce::String& success, const juce::StringArray& notWritten,
                                                const KSaveFailureRecord& record)
{
    if (notWritten.isEmpty())
        KUtility::KshowInformationBox (success);
    else
        KUtility::KshowWarningOkCancelBox (record.KexplainFailure (KUtility::KgetFixedText (kPrintNotWrittenText) + quotedLines (notWritten)));
}

// Order: choose the folder, gather the ticked drawings, ask about existing files, write, report.
// Leaving at any question before the writing has changed nothing on disk.
void KConsoleProjectPrintScreen::KexportDrawings()
{
    const int format = formatCombo.getSelectedId();
    const int saveMode = saveModeCombo.getSelectedId();
    KUtility::KgetSystemSettings(); // the first access initialises the settings and their browse folder

    juce::String folderPath;
    // A single DXF file needs no folder; it asks for its full file name further down, and
    // folderPath stays empty.
    if (format == jpegFormat || saveMode == separateFiles)
    {
        const auto folder = KUtility::KbrowseForFolder (KUtility::KgetLocalizedMessageText (195));
        folderPath = folder.getFullPathName();
        if (folder == juce::File() || folderPath.isEmpty())
            return;
    }

    juce::Array<KBaseContainer*> containers;
    juce::StringArray fileNames, folders;
    for (int i = 0; i < drawingButtons.size(); ++i)
    {
        if (! drawingButtons.getUnchecked (i)->getToggleState())
            continue;
        containers.add (drawingContainers[i]);
        // A slash in a drawing's name would be taken for a folder: "A/B" becomes "A:B.jpg" and
        // stays one file in the chosen folder.
        fileNames.add (fileBaseNames[i].replace ("/", ":") + (format == jpegFormat ? ".jpg" : ".dxf"));
        folders.add (folderPath + "/");
    }

    juce::StringArray notWritten;
    // Made before the first write and handed to the report after the last, so it is there while
    // the files are being saved.
    const KSaveFailureRecord record;
    if (format == jpegFormat)
    {
        if (! kmayReplace (folderPath, fileNames))
            return;
        // A failed drawing is noted and the loop goes on, so one bad file does not cost the
        // others.
        for (int i = 0; i < containers.size(); ++i)
            if (containers[i] == nullptr || ! KwriteDrawingJPEG (*containers[i], juce::File (folders[i] + fileNames[i])))
                notWritten.add (fileNames[i]);
        kreportResult (KUtility::KgetLocalizedMessageText (194) + folderPath, notWritten, record);
    }
    else if (saveMode == singleFile)
    {
        const auto file = KUtility::KbrowseForFileToSave (KUtility::KgetLocalizedMessageText (197), "*.dxf");
        if (file == juce::File())
            return;
        // All ticked drawings go into one file, so there is one result and at most one name to
        // report.
        if (! KProjectContainer::KsaveDXF (containers, file.getFullPathName()))
            notWritten.add (file.getFileName());
        kreportResult (KUtility::KgetLocalizedMessageText (198) + file.getFullPathName(), notWritten, record);
    }
    else
    {
        if (! kmayReplace (folderPath, fileNames))
            return;
        // Drawing by drawing, as the writer of separate files does, so that each file's
        // result is known; the name is reduced to one component as there.
        for (int i = 0; i < containers.size(); ++i)
            if (! KProjectContainer::KsaveDXF ({ containers[i] }, folders[i] + KUtility::KgetSafeDXFFileName (fileNames[i])))
                notWritten.add (fileNames[i]);
        kreportResult (KUtility::KgetLocalizedMessageText (200) + folderPath, notWritten, record);
    }
}

void KConsoleProjectPrintScreen::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (KBaseDialog::kBackgroundColour));
    const int width = getWidth();
    // The frame heights follow the layout: formatHeight comes from resized(), and the lower frame
    // grows by 40 for each box, the same step at which the boxes are placed.
    const struct { int top; int height; const char* title; } sections[] = {
        { formatTop, formatHeight, "Format Setting" },
        { drawingTop, 40 * (drawingButtons.size() + 1), "Drawing Selection" },
    };
    for (const auto& section : sections)
    {
        g.setColour (juce::Colour (KBaseDialog::kFrameColour));
        g.drawRoundedRectangle (juce::Rectangle<int> (50, section.top, width - 100, section.height).toFloat(), 5.0f, 1.0f);
        g.setColour (juce::Colour (KBaseDialog::kSectionTitleColour));
        g.setFont (12.0f);
        g.drawText (section.title, 55, section.top + 2, 400, 15, juce::Justification::centredLeft);
    }
}

// May call itself once through setSize at its end. The nested call has the same width and so works
// out the same listed height, which the new height now meets, and it stops there.
void KConsoleProjectPrintScreen::resized()
{
    // The fields start after the widest caption and end 70 pixels short of the right edge; the
    // explanation takes the lines its longest translation needs at that width, and what lies
    // below it moves down by as much.
    const int width = getWidth();
    const int fieldLeft = 75 + captionWidth;
    // Never below 1, so a very narrow screen still gives the text measurement a usable width.
    const int shownFieldWidth = juce::jmax (1, width - 70 - fieldLeft);
    const int explanationHeight = KTextExtent::KgetLabelHeight (juce::Font (kPrintCaptionFontHeight), printTextVersions ({ 619, 620 }),
                                                                shownFieldWidth, 20);
    // The extra height beyond a single line of 20. An explanation of 38 gives 18: formatHeight
    // becomes 148 and, with formatTop at 10, the export button moves to 123 and drawingTop to 168.
    const int below = explanationHeight - 20;
    formatHeight = 130 + below;
    drawingTop = formatTop + formatHeight + 10;

    formatCaption.setBounds (75, formatTop + 20, captionWidth, 20);
    formatCombo.setBounds (fieldLeft, formatTop + 20, shownFieldWidth, kFieldHeight);
    saveModeCaption.setBounds (75, formatTop + 45, captionWidth, 20);
    saveModeCombo.setBounds (fieldLeft, formatTop + 45, shownFieldWidth, kFieldHeight);
    explanation.setBounds (fieldLeft, formatTop + 70, shownFieldWidth, explanationHeight);
    exportButton.setBounds ((width - 200) / 2, formatTop + 95 + below, 200, 30);
    drawingCaption.setBounds (75, drawingTop + 20, 450, 20);
    for (int i = 0; i < drawingButtons.size(); ++i)
        drawingButtons.getUnchecked (i)->setBounds (75, drawingTop + 45 + 40 * i, 450, 30);

    // A narrower screen wraps the explanation further: the list keeps its last box in sight.
    if (! drawingButtons.isEmpty() && getHeight() < kgetListedHeight())
        setSize (width, kgetListedHeight());
}

//==============================================================================
KConsoleProjectPrintDialog::KConsoleProjectPrintDialog()
{
    screen = std::make_unique<KConsoleProjectPrintScreen>();
    currentPrintScreen = screen.get();
    scrollWindow = std::make_unique<KScrollWindow>();
    // The screen belongs to the dialog's unique_ptr, which is why the destructor takes it out of
    // the window before it resets it.
    scrollWindow->setViewedComponent (screen.get(), false);

    okButton.setButtonText (KUtility::KgetLocalizedText (79));
    okButton.addListener (this);
    addAndMakeVisible (*scrollWindow);
    addAndMakeVisible (okButton);
    // Wide enough for the screen's choices in every language (700 where they fit in that).
    setSize (juce::jmax (700, screen->KgetNaturalWidth() + 24), 580);
}

KConsoleProjectPrintDialog::~KConsoleProjectPrintDialog()
{
    okButton.removeListener (this);
    scrollWindow->setViewedComponent (nullptr, false);
    // Cleared before the screen goes, so that a static call finds null rather than a destroyed
    // screen.
    currentPrintScreen = nullptr;
    screen.reset();
    scrollWindow.reset();
}

KConsoleProjectPrintDialog* KConsoleProjectPrintDialog::KgetInstance()
{
    auto& instance = cachedPrintDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleProjectPrintDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleProjectPrintDialog::KreleaseInstance);
    }
    return instance.get();
}

// Does nothing harmful without an instance. Otherwise the list is emptied while the screen still
// exists, and then the dialog is destroyed.
void KConsoleProjectPrintDialog::KreleaseInstance()
{
    auto& instance = cachedPrintDialog();
    if (instance != nullptr)
        KConsoleProjectPrintScreen::KclearDrawingList();
    instance.reset();
}

KConsoleProjectPrintScreen* KConsoleProjectPrintDialog::KgetCurrentScreen() noexcept
{
    return currentPrintScreen;
}

void KConsoleProjectPrintDialog::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    scrollWindow->setSize (width - 4, height - 54);
    // The screen is 24 narrower than the dialog, which is the 24 the constructor adds to the
    // natural width: a dialog of 700 gives a screen of 676. Below a dialog width of 504 it stays
    // at 480 and no longer shrinks.
    screen->setSize (width - 4 >= 500 ? width - 24 : 480, screen->getHeight());
    okButton.setBounds ((width - 74) / 2, height - 39, 70, 30);
}

void KConsoleProjectPrintDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleProjectPrintDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        // The dialog lives on after closing, so its pointers into the project are dropped here.
        // The screen has to be activated again before the next showing, or its list is empty.
        KConsoleProjectPrintScreen::KclearDrawingList();
        KcloseWithResult (1);
    }
}
