#pragma once

#include "ui/dialogs/KBaseDialog.h"

#include <array>
#include <memory>

class KBaseContainer;
class KDocumentContainer;
class KProjectContainer;
class KScrollWindow;
class KTextEditor;

/** The descriptive data of a project (company name and address, author, description, notes)
    and of one of its documents (name, number, date) in two framed groups of labelled fields;
    a group shows only when its container is given. One screen at a time, made by the
    document data dialog. Message thread. */
class KConsoleDocumentDataScreen : public juce::Component
{
public:
    /** The rows, in table order: the project's five, then the document's three. */
    enum Row { companyName, companyAddress, author, description, notes, documentName, documentNumber, documentDate, numRows };

    KConsoleDocumentDataScreen();
    ~KConsoleDocumentDataScreen() override;

    /** Shows the groups of the given containers (not owned, either may be null) with their
        stored texts and sizes the screen to them. */
    void KactivateScreen (KProjectContainer* project, KDocumentContainer* document);

    /** Stores every edited text that differs from the stored one; the project is marked
        modified when one of its texts changed, the document when any text changed. */
    void KsaveData();

    int KgetProjectTop() const noexcept { return projectTop; }
    int KgetDocumentTop() const noexcept { return documentTop; }
    KTextEditor& KgetEditor (Row row) noexcept { return *editors[(size_t) row]; }
    juce::Label& KgetLabel (Row row) noexcept { return *labels[(size_t) row]; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    KProjectContainer* project = nullptr;
    KDocumentContainer* document = nullptr;
    int projectTop = 10;
    int documentTop = 295;
    std::array<std::unique_ptr<juce::Label>, numRows> labels;
    std::array<std::unique_ptr<KTextEditor>, numRows> editors;

    JUCE_DECLARE_NON_COPYABLE (KConsoleDocumentDataScreen)
};

/** "Project Information": the document data screen in a scroll window above Ok (stores the
    changed texts, result 1) and Cancel (stores nothing, result 0). Made once, released at
    shutdown; each opening shows the stored texts again. Message thread. */
class KConsoleDocumentDataDialog : public KBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 17;
    static constexpr int kCallbackID = 1;
    static constexpr int kConsoleCallbackID = 6;

    ~KConsoleDocumentDataDialog() override;
    static KConsoleDocumentDataDialog* KgetInstance();
    static void KreleaseInstance();

    /** The screen the dialog made; null when there is none. */
    static KConsoleDocumentDataScreen* KgetCurrentScreen() noexcept;

    /** Remembers the project and the document (not owned; either may be null, a container
        that is no document counts as none) and shows their stored texts. */
    void KactivateDialog (KProjectContainer* project, KBaseContainer* document);

    KProjectContainer* KgetProject() const noexcept { return project; }
    KBaseContainer* KgetDocument() const noexcept { return document; }
    KScrollWindow& KgetScrollWindow() noexcept { return *scrollWindow; }
    juce::TextButton& KgetOkButton() noexcept { return okButton; }
    juce::TextButton& KgetCancelButton() noexcept { return cancelButton; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsoleDocumentDataDialog();

    KProjectContainer* project = nullptr;
    KBaseContainer* document = nullptr;
    juce::TextButton okButton;
    juce::TextButton cancelButton;
    std::unique_ptr<KConsoleDocumentDataScreen> screen;
    std::unique_ptr<KScrollWindow> scrollWindow;

    JUCE_DECLARE_NON_COPYABLE (KConsoleDocumentDataDialog)
};
