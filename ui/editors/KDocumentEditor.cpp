/*
 * Draws a title block over the document's bottom right corner and lets its texts be edited through
 * a dialog. A double click on the block and the inspector's details row both lead to
 * KopenDocumentDetails, which registers the editor for the answer and returns at once. The answer
 * arrives later in KmodalDialogResultCallback, which repaints the block and refreshes the
 * inspector. The block's position is worked out anew by KgetTitleBlockArea for both painting and
 * hit testing, so the two agree.
 */
#include "ui/editors/KDocumentEditor.h"

#include "foundation/KLocalizedText.h"
#include "model/KObjectPropertyList.h"
#include "project/KDocumentContainer.h"
#include "project/KProjectContainer.h"
#include "ui/dialogs/KConsoleDocumentDataDialog.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    constexpr juce::uint32 kBlockGrey = 0xFF808080;
    constexpr juce::uint32 kBlockBlack = 0xFF000000;
    constexpr float kBlockOutline = 5.0f;
    constexpr float kBlockRule = 2.0f;
    constexpr int kStripHeight = 15;
    constexpr int kRowHeight = 15;
    // Offsets from the block's top edge. This table, kRowLabels and the values array in paint
    // share one index, so a row must be added to or moved in all three together.
    constexpr int kRowTops[] = { 120, 140, 160, 180 };
    constexpr int kRowLabels[] = { 396, 397, 401, 398 }; // "Title :", "Number :", "Author :", "Date :"
    constexpr int kTextDocumentDetails = 573;
    constexpr int kTextProjectInformation = 105;
}

KDocumentEditor::KDocumentEditor (KBaseContainer* container) : KBaseEditor (container) {}

KDocumentEditor::~KDocumentEditor()
{
    // The editor can go while its dialog is still open; without this the registration made in
    // KopenDocumentDetails would outlive it.
    KUtility::KunregisterModalDialog (this);
}

juce::Rectangle<int> KDocumentEditor::KgetTitleBlockArea() const
{
    auto* container = KgetBoundContainer();
    // The block sits in the page's corner when a page frame is shown and a container is bound,
    // otherwise in the corner of the editor itself. An area smaller than the block gives a
    // negative origin.
    const bool page = KhasPageFrame() && container != nullptr;
    const int width = page ? container->KgetContainerWidth() : getWidth();
    const int height = page ? container->KgetContainerHeight() : getHeight();
    return { width - kTitleBlockWidth, height - kTitleBlockHeight, kTitleBlockWidth, kTitleBlockHeight };
}

void KDocumentEditor::paint (juce::Graphics& g)
{
    KBaseEditor::paint (g);
    if (! titleBlockShown)
        return;

    const auto block = KgetTitleBlockArea();
    g.setColour (juce::Colours::white);
    g.fillRect (block);
    g.setColour (juce::Colour (kBlockGrey));
    g.fillRect (block.withHeight (kStripHeight));
    g.drawRect (block.toFloat(), kBlockOutline);
    // Each rule is centred on its row's top: for the row at 120, a rule 2 thick covers 119 to 121.
    for (int top : kRowTops)
        g.fillRect (juce::Rectangle<float> ((float) block.getX(), (float) (block.getY() + top) - kBlockRule / 2, (float) block.getWidth(), kBlockRule));

    g.setFont (juce::Font (gFontHeight11));
    // Labels run from 5 to 55 and the values below start at 60, which leaves a gap of 5 between
    // the columns.
    for (size_t i = 0; i < std::size (kRowTops); ++i)
        g.drawText (KUtility::KgetLocalizedText (kRowLabels[i]), block.getX() + 5, block.getY() + kRowTops[i], 50, kRowHeight,
                    juce::Justification::centredLeft, true);

    auto* document = dynamic_cast<KDocumentContainer*> (KgetBoundContainer());
    auto* project = KgetProjectContainer();
    // With no document or project the frame and labels remain and the values stay blank.
    if (document == nullptr || project == nullptr)
        return;

    g.setColour (juce::Colour (kBlockBlack));
    g.setFont (juce::Font (gFontHeight18));
    g.drawText (project->KgetName(), block.getX() + 5, block.getY() + 20, 290, 25, juce::Justification::centred, true);
    g.setFont (juce::Font (gFontHeight15));
    g.drawFittedText (project->KgetDescription(), block.getX() + 5, block.getY() + 50, 290, 65, juce::Justification::centred, 5);

    // In the order of the row labels. The author comes from the project, the other three from the
    // document.
    const juce::String values[] = { document->KgetDocumentTitle(), document->KgetDocumentNumber(), project->KgetAuthor(),
                                    document->KgetDocumentDate() };
    for (size_t i = 0; i < std::size (kRowTops); ++i)
        g.drawText (values[i], block.getX() + 60, block.getY() + kRowTops[i], 230, kRowHeight, juce::Justification::centredLeft, true);
}

void KDocumentEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    if (! KisEditMode() || ! titleBlockShown)
        return;
    const auto block = KgetTitleBlockArea();
    // The comparison is strict, so a click exactly on the left or top edge opens nothing.
    if (event.x > block.getX() && event.y > block.getY())
        KopenDocumentDetails();
}

void KDocumentEditor::KopenDocumentDetails()
{
    auto* dialog = KConsoleDocumentDataDialog::KgetInstance();
    dialog->KactivateDialog (KgetProjectContainer(), KgetBoundContainer());
    KUtility::KregisterModalDialog (this);
    // Resizable and kept open by Escape, as from the console's menu.
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextProjectInformation), true, false,
                                  KConsoleDocumentDataDialog::kCallbackID);
}

void KDocumentEditor::KmodalDialogResultCallback (int callbackID, int result)
{
    // Done before the result is looked at, so a cancelled dialog ends the registration too.
    KUtility::KunregisterModalDialog (this);
    if (callbackID != KConsoleDocumentDataDialog::kCallbackID || result != 1)
        return;
    // The title block and the inspector's document rows show the texts just stored.
    repaint();
    KupdateObjectPropertyDisplay (KisEditMode());
}

bool KDocumentEditor::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    const bool ok = KBaseEditor::KgetPropertyData (list, editFlag, editableFlag);
    list.KsetProperty (kDocumentDetailsProperty, false, KUtility::KgetLocalizedText (kTextDocumentDetails));
    return ok;
}

bool KDocumentEditor::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (propertyNumber == kDocumentDetailsProperty)
    {
        // This row is a command, not a value: the call only opens the dialog, and false reports
        // that nothing has been changed yet.
        KopenDocumentDetails();
        return false;
    }
    if (! KBaseEditor::KsetPropertyData (propertyNumber, value))
        return false;
    repaint();
    return true;
}

void KDocumentEditor::KguiComponentDragEndRequestHandler()
{
    // The base handler finishes first, so the document is fitted to the state the drag leaves
    // behind.
    KBaseEditor::KguiComponentDragEndRequestHandler();
    if (auto* document = dynamic_cast<KDocumentContainer*> (KgetBoundContainer()); document != nullptr && KgetProjectContainer() != nullptr)
        document->KfitSizeToContent();
}
