/*
 * Keeps a list container and the table that shows it at matching sizes. A size comes either from
 * the child count in KupdateEditorSize or from the table after its refresh; both ways hold the
 * container at the minimum height or more.
 */
#include "ui/editors/KListEditor.h"

#include "foundation/KLogger.h"
#include "model/KDragableComponent.h"

KListEditor::KListEditor (KBaseContainer* container, const char* name, std::unique_ptr<KEditorListTable> listTable)
    : KBaseEditor (container), editorName (name), table (std::move (listTable))
{
}

KListEditor::~KListEditor()
{
    table->KremoveListResizedListener (this);
}

// The derived constructor must call this, because sizing needs the virtual kgetList, which cannot
// reach the derived class while the base constructor runs.
void KListEditor::kfinishConstruction (bool bound)
{
    if (bound)
    {
        addAndMakeVisible (*table);
        table->KaddListResizedListener (this);
    }
    KsetTiledBackground (false, false);
    KsetCustomBackground (true, juce::Colour (kBackgroundColour));
    minimumHeight = kDefaultMinimumHeight;
    KupdateEditorSize();
}

void KListEditor::KupdateEditorSize()
{
    auto* list = kgetList();
    if (list == nullptr)
        return;

    const int width = table->KgetTableWidth();
    // Three children give (3 + 5) x 22 = 176: the table takes 176, while the container takes the
    // default minimum of 400.
    const int height = (list->KgetNumChildren() + 5) * KEditorListTable::kRowHeight;
    list->KsetContainerSize (width, juce::jmax (height, minimumHeight));
    table->setBounds (0, 0, width, height);
}

void KListEditor::KsetMinimumHeight (int height)
{
    minimumHeight = height;
    KupdateEditorSize();
}

void KListEditor::KeditorListResized (int width, int height)
{
    auto* list = kgetList();
    if (list == nullptr)
        return;

    list->KsetContainerSize (width, juce::jmax (height, minimumHeight));
    table->setBounds (0, 0, width, height);
}

bool KListEditor::KdropOrPasteComponentToContainer (KBaseObject* object)
{
    auto* container = KgetBoundContainer();
    if (object == nullptr || container == nullptr)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, juce::String (editorName) + "::KdropOrPasteComponentToContainer: Null object or container");
        return false;
    }

    if (kgetList() != nullptr)
        if (auto* dragable = dynamic_cast<KDragableComponent*> (object); dragable != nullptr && dragable->KisPembraOnly())
            return false;

    // The child goes in first, since the sizing counts the children.
    container->KaddChild (object);
    KupdateEditorSize();
    table->KrefreshTable();
    return true;
}
