#include "ui/dialogs/KConsoleDocumentDataDialog.h"

#include "foundation/KLocalizedText.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"

namespace
{
    constexpr int kTextOk = 79;

    std::unique_ptr<KConsoleDocumentDataDialog>& cachedDocumentDataDialog()
    {
        static std::unique_ptr<KConsoleDocumentDataDialog> instance;
        return instance;
    }
}

KConsoleDocumentDataDialog::KConsoleDocumentDataDialog()
{
    okButton.setButtonText (KUtility::KgetLocalizedText (kTextOk));
    okButton.addListener (this);
    addAndMakeVisible (summary);
    addAndMakeVisible (okButton);
    setSize (400, 160);
}

KConsoleDocumentDataDialog::~KConsoleDocumentDataDialog()
{
    okButton.removeListener (this);
}

KConsoleDocumentDataDialog* KConsoleDocumentDataDialog::KgetInstance()
{
    auto& instance = cachedDocumentDataDialog();
    if (instance == nullptr)
    {
        instance.reset (new KConsoleDocumentDataDialog());
        KregisterCachedDialogRelease (kReleaseRank, &KConsoleDocumentDataDialog::KreleaseInstance);
    }
    return instance.get();
}

void KConsoleDocumentDataDialog::KreleaseInstance()
{
    cachedDocumentDataDialog().reset();
}

void KConsoleDocumentDataDialog::KactivateDialog (KProjectContainer* newProject, KBaseContainer* newDocument)
{
    project = newProject;
    document = newDocument;
    juce::String text;
    if (project != nullptr)
        text << project->KgetName();
    if (auto* documentContainer = dynamic_cast<KDocumentContainer*> (document))
        text << "\n" << documentContainer->KgetDocumentTitle() << "\n" << documentContainer->KgetDocumentNumber();
    summary.setText (text, juce::dontSendNotification);
}

void KConsoleDocumentDataDialog::resized()
{
    summary.setBounds (10, 10, getWidth() - 20, getHeight() - 60);
    okButton.setBounds (getWidth() / 2 - 40, getHeight() - 40, 80, 26);
}

void KConsoleDocumentDataDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kBackgroundColour));
}

void KConsoleDocumentDataDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        KcloseWithResult (1);
}
