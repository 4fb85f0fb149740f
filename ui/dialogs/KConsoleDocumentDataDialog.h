#pragma once

#include "ui/dialogs/KBaseDialog.h"

class KBaseContainer;
class KProjectContainer;

/** The "Project Information" dialog of a document, as far as the editors need it: it is
    made once, given the project and the document it shows, and ends with 1 from its Ok
    button (the document editor then repaints its title block) or 0 when closed.
    Message thread only. */
class KConsoleDocumentDataDialog : public KBaseDialog,
                                   public juce::Component,
                                   public juce::Button::Listener
{
public:
    static constexpr int kReleaseRank = 17;
    static constexpr int kCallbackID = 1;

    ~KConsoleDocumentDataDialog() override;
    static KConsoleDocumentDataDialog* KgetInstance();
    static void KreleaseInstance();

    /** Remembers the project and the document (not owned) and shows their titles. */
    void KactivateDialog (KProjectContainer* project, KBaseContainer* document);

    KProjectContainer* KgetProject() const noexcept { return project; }
    KBaseContainer* KgetDocument() const noexcept { return document; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

private:
    KConsoleDocumentDataDialog();

    KProjectContainer* project = nullptr;
    KBaseContainer* document = nullptr;
    juce::Label summary;
    juce::TextButton okButton;

    JUCE_DECLARE_NON_COPYABLE (KConsoleDocumentDataDialog)
};
