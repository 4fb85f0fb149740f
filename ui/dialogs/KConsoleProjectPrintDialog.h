#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <memory>

class KBaseContainer;
class KSaveFailureRecord;
class KProjectContainer;
class KScrollWindow;

/** The design drawings of a project (its overview and the DSP schematics of its devices),
    each with a tick box, and their export to JPEG images or DXF drawings. One screen at a
    time, made by the print dialog. Message thread. */
class KConsoleProjectPrintScreen : public juce::Component,
                                   public juce::Button::Listener,
                                   public juce::ComboBox::Listener
{
public:
    enum Format { jpegFormat = 1, dxfFormat = 2 };
    enum SaveMode { singleFile = 1, separateFiles = 2 };

    KConsoleProjectPrintScreen();
    ~KConsoleProjectPrintScreen() override;

    /** Lists the drawings of the project (not owned, may be null) on the current screen,
        every box ticked. */
    static void KactivateScreen (KProjectContainer* project);

    /** Forgets the drawings and the project of the current screen. */
    static void KclearDrawingList();

    /** Appends the design drawings below the container, each before its own. */
    void KcollectDrawingContainers (KBaseContainer* container);
    bool KisAnyDrawingSelected() const;
    void KremoveDrawingButtons();

    /** Asks where to, writes the ticked drawings in the chosen format and reports what was
        written. */
    void KexportDrawings();

    /** Renders the drawing at its full size on a white page in its frame and writes it as a
        JPEG image, replacing a file of that name; true when the image reached the file. */
    static bool KwriteDrawingJPEG (KBaseContainer& container, const juce::File& target);

    int KgetNumDrawings() const noexcept { return drawingButtons.size(); }
    juce::ToggleButton& KgetDrawingButton (int index) noexcept { return *drawingButtons.getUnchecked (index); }
    KBaseContainer* KgetDrawingContainer (int index) const noexcept { return drawingContainers[index]; }
    const juce::StringArray& KgetFileBaseNames() const noexcept { return fileBaseNames; }
    KProjectContainer* KgetProject() const noexcept { return project; }
    juce::ComboBox& KgetFormatCombo() noexcept { return formatCombo; }
    juce::ComboBox& KgetSaveModeCombo() noexcept { return saveModeCombo; }
    juce::TextButton& KgetExportButton() noexcept { return exportButton; }
    juce::Label& KgetSaveModeCaption() noexcept { return saveModeCaption; }
    juce::Label& KgetExplanation() noexcept { return explanation; }
    juce::Label& KgetDrawingCaption() noexcept { return drawingCaption; }

    /** The width at which the captions and the choices of every language read whole. */
    int KgetNaturalWidth() const;

    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void kactivate (KProjectContainer* newProject);
    void kclear();
    /** The height that shows every listed drawing: 50 pixels past the last box's top. */
    int kgetListedHeight() const;
    /** Existing targets, each quoted on a line of its own; true when the user lets them be
        replaced (or none exists). */
    bool kmayReplace (const juce::String& folderPath, const juce::StringArray& fileNames) const;
    static void kreportResult (const juce::String& success, const juce::StringArray& notWritten, const KSaveFailureRecord& record);

    juce::Label formatCaption, saveModeCaption, explanation, drawingCaption;
    juce::ComboBox formatCombo, saveModeCombo;
    juce::TextButton exportButton;
    juce::OwnedArray<juce::ToggleButton> drawingButtons;
    juce::Array<KBaseContainer*> drawingContainers;
    juce::StringArray fileBaseNames;
    KProjectContainer* project = nullptr;
    int formatTop = 10;
    int drawingTop = 150;
    // The captions' width and the height of the format section: as much as the longest
    // translation of their texts needs.
    int captionWidth = 120;
    int formatHeight = 130;
    // The width the choices need in every language (the fields are wider where there is room).
    int fieldWidth = 0;

    JUCE_DECLARE_NON_COPYABLE (KConsoleProjectPrintScreen)
};

/** "Export Project Design Drawings": the print screen in a scroll window above Ok. Made
    once, released at shutdown. Message thread. */
class KConsoleProjectPrintDialog : public KBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 24;
    static constexpr int kCallbackID = 10;

    ~KConsoleProjectPrintDialog() override;
    static KConsoleProjectPrintDialog* KgetInstance();
    static void KreleaseInstance();

    /** The screen the dialog made; null when there is none. */
    static KConsoleProjectPrintScreen* KgetCurrentScreen() noexcept;

    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsoleProjectPrintDialog();

    juce::TextButton okButton;
    std::unique_ptr<KConsoleProjectPrintScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;

    JUCE_DECLARE_NON_COPYABLE (KConsoleProjectPrintDialog)
};
