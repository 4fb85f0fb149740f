/*
 * Shows a container's pages as selectable rows under a strip of buttons and turns clicks,
 * selections and drops into calls on its listeners. KupdatePageList builds one tree row for each
 * named child, tagged with a pointer to that child, and the root and the rows report back here
 * through KtreeItemListener. Requests go out without touching the rows, so a change to the pages
 * shows only after KupdatePageList is called again. The lock and the row count decide which text
 * buttons are enabled, while the collapsed and compact flags decide which children are visible.
 * Collapsing and each layout pass end by telling the resize listeners.
 */
#include "ui/editors/KPageSelectionDisplay.h"

#include "foundation/KLocalizedText.h"
#include "model/KNamedComponent.h"
#include "project/KBaseContainer.h"
#include "ui/widgets/KArrowButton.h"
#include "ui/widgets/KRotatableLabel.h"
#include "ui/widgets/KTreeBranchItem.h"
#include "ui/widgets/KTreeLeafItem.h"

namespace
{
    constexpr juce::uint32 kPageListBackground = 0xffbfc6cd;
    constexpr juce::uint32 kTitleTextColour = 0xffd2d2d2;
    constexpr juce::uint32 kTitleBackgroundColour = 0xff828282;
    constexpr float kTitleTextHeight = 20.0f;
    constexpr juce::uint32 kPageTextColour = 0xff323232;
    constexpr juce::uint32 kPageInactiveColour = 0xff121212;

    // Interface text rows of the list's texts.
    constexpr int kTextPages = 375;
    constexpr int kTextTitle = 372;
    constexpr int kTextAdd = 373;
    constexpr int kTextDelete = 89;
    constexpr int kTextRename = 374;
    constexpr int kTextResizePanel = 422;
}

KPageSelectionDisplay::KPageSelectionDisplay()
{
    title = std::make_unique<KRotatableLabel> (juce::Colour (kTitleBackgroundColour), juce::Colour (kTitleTextColour));
    leftArrow = KUtility::KmakeArrowButton ("LeftArrowIcon_png", kArrowSize);
    rightArrow = KUtility::KmakeArrowButton ("RightArrowIcon_png", kArrowSize);
    addButton = std::make_unique<juce::TextButton>();
    deleteButton = std::make_unique<juce::TextButton>();
    renameButton = std::make_unique<juce::TextButton>();
    resizePanelButton = std::make_unique<juce::TextButton>();

    tree = std::make_unique<juce::TreeView>();
    // With the root hidden, its sub-items look like top-level rows, which works only while the
    // root is open; KupdatePageList sees to that.
    tree->setRootItemVisible (false);
    tree->setIndentSize (0);
    addAndMakeVisible (*tree);

    constrainer.setMinimumWidth (kMinimumWidth);
    constrainer.setMaximumWidth (kMaximumWidth);
    resizableBorder = std::make_unique<juce::ResizableBorderComponent> (this, &constrainer);
    // The order is top, left, bottom, right, so only the right edge can be dragged; the tree is
    // laid out 3 pixels narrower to leave that edge free.
    resizableBorder->setBorderThickness (juce::BorderSize<int> (0, 0, 0, kResizeBorder));
    addAndMakeVisible (*resizableBorder);

    root = std::make_unique<KTreeBranchItem>();
    root->KsetText (KUtility::KgetLocalizedText (kTextPages));
    root->KsetLevel (0);
    root->KsetAcceptsDrops();
    root->KaddListener (this);

    leftArrow->addListener (this);
    addAndMakeVisible (*leftArrow);
    rightArrow->addListener (this);
    // addChildComponent leaves the child invisible: this arrow and the title belong to the
    // collapsed state, and the list starts expanded.
    addChildComponent (*rightArrow);

    title->KsetText (KUtility::KgetLocalizedText (kTextTitle));
    title->KsetFontHeight (kTitleTextHeight);
    title->KsetRotationAndJustification (1, 0);
    addChildComponent (*title);

    const std::pair<juce::TextButton*, int> textButtons[] = {
        { addButton.get(), kTextAdd }, { renameButton.get(), kTextRename },
        { resizePanelButton.get(), kTextResizePanel }, { deleteButton.get(), kTextDelete } };
    for (const auto& [button, row] : textButtons)
    {
        button->setButtonText (KUtility::KgetLocalizedText (row));
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // The tree view does not take ownership of its root; the root member keeps it alive.
    tree->setRootItem (root.get());
    kupdateButtonStates();
}

KPageSelectionDisplay::~KPageSelectionDisplay()
{
    // Members are destroyed in reverse order of declaration, so the root goes before the tree;
    // detaching it first keeps the tree from holding a pointer to a deleted item.
    tree->setRootItem (nullptr);
    pageListeners.Kclear();
    resizeListeners.Kclear();
}

int KPageSelectionDisplay::KgetNumRows() const
{
    return root->getNumSubItems();
}

void KPageSelectionDisplay::KupdatePageList (KBaseContainer* newContainer)
{
    if (newContainer == nullptr)
        return;

    container = newContainer;
    // This deletes the old rows and their selection with them, so a row pointer from before the
    // call must not be kept.
    root->clearSubItems();

    // Pages in ascending display order: a page behind a gap in the orders must stay reachable.
    for (auto* child : container->KgetChildrenInDisplayOrder())
    {
        // A skipped child takes no row number: if the second of three children has no name, the
        // third is row 1. Row numbers are therefore not child indexes.
        auto* page = dynamic_cast<KNamedComponent*> (child);
        if (page == nullptr)
            continue;

        auto leaf = std::make_unique<KTreeLeafItem> (kDragKindPage, kPageTooltipRow);
        leaf->KsetText (page->KgetName());
        // The tag comes from child, not from the cast page, as the two pointers can differ in
        // value with several base classes. Whoever reads it must cast back to the type the
        // container hands out. It owns nothing and is valid only as long as the page lives.
        leaf->KsetTag (reinterpret_cast<juce::pointer_sized_int> (child));
        leaf->KsetColours (juce::Colour (kPageTextColour), juce::Colour (kPageInactiveColour));
        leaf->KaddListener (this);
        // The root takes ownership of the row here and deletes it in clearSubItems.
        root->addSubItem (leaf.release());
    }

    if (! root->isOpen())
        root->setOpen (true);
    kupdateButtonStates();
}

void KPageSelectionDisplay::KselectPage (int row)
{
    if (row < 0 || row >= root->getNumSubItems())
        return;

    auto* item = root->getSubItem (row);
    // Selecting the current row again tells nobody. After KupdatePageList the rows are new and
    // unselected, so the same number does notify again.
    if (item->isSelected())
        return;
    tree->clearSelectedItems();
    item->setSelected (true, true);
}

void KPageSelectionDisplay::KsetCollapsed (bool shouldBeCollapsed)
{
    if (collapsed == shouldBeCollapsed)
        return;

    collapsed = shouldBeCollapsed;
    // The compact flag is tested too, so that expanding does not bring back the two buttons
    // KleaveCompactLayout hid.
    leftArrow->setVisible (! collapsed && compactLayout);
    rightArrow->setVisible (collapsed);
    title->setVisible (collapsed);
    addButton->setVisible (! collapsed);
    deleteButton->setVisible (! collapsed);
    renameButton->setVisible (! collapsed);
    resizePanelButton->setVisible (! collapsed && compactLayout);
    // Told last, so a listener that asks KisCollapsed sees the new state; the width is not changed
    // here.
    ktellResizeListeners();
}

void KPageSelectionDisplay::KsetLock (int lockValue)
{
    lock = lockValue;
    kupdateButtonStates();
}

void KPageSelectionDisplay::KsetButtonTexts (const juce::String& addText, const juce::String& deleteText, const juce::String& renameText)
{
    const std::pair<juce::TextButton*, const juce::String*> texts[] = {
        { addButton.get(), &addText }, { deleteButton.get(), &deleteText }, { renameButton.get(), &renameText } };
    for (const auto& [button, text] : texts)
        if (button->getButtonText() != *text)
            button->setButtonText (*text);
}

void KPageSelectionDisplay::KleaveCompactLayout()
{
    compactLayout = false;
    leftArrow->setVisible (false);
    resizePanelButton->setVisible (false);
    // The size has not changed, so JUCE would not call this by itself; it places the buttons anew
    // and tells the resize listeners.
    resized();
}

void KPageSelectionDisplay::kupdateButtonStates()
{
    const bool unlocked = lock == 0;
    // Without rows there is nothing to delete, rename or resize, so an unlocked empty list offers
    // only the add button.
    const bool hasPages = container != nullptr && root->getNumSubItems() > 0;
    addButton->setEnabled (unlocked);
    deleteButton->setEnabled (unlocked && hasPages);
    renameButton->setEnabled (unlocked && hasPages);
    resizePanelButton->setEnabled (unlocked && hasPages);
}

void KPageSelectionDisplay::ktellResizeListeners()
{
    resizeListeners.Kcall ([] (KTopLevelPanelResizeListener& l) { l.KtopLevelPanelResized (kResizeKindPageList); });
}

void KPageSelectionDisplay::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Integer division: a width of 200 gives thirds of 66, and the last button ends at 198.
    const int third = w / 3;

    tree->setBounds (0, kTreeTop, w - kResizeBorder, h - kTreeTop);
    resizableBorder->setBounds (0, 0, w, h);

    if (compactLayout)
    {
        leftArrow->setBounds (w - kArrowSize, 0, kArrowSize, kArrowSize);
        // Both arrows share one place because only one of them is visible at a time.
        rightArrow->setBounds (w - kArrowSize, 0, kArrowSize, kArrowSize);
        // Width and height are swapped for the vertical title: its length is the strip's height
        // less the arrow.
        title->setBounds (-kArrowSize, 0, h - kArrowSize, w);
        resizePanelButton->setBounds (0, 0, w - kArrowSize, kButtonHeight);
        addButton->setBounds (0, kButtonHeight, third, kButtonHeight);
        deleteButton->setBounds (third, kButtonHeight, third, kButtonHeight);
        renameButton->setBounds (2 * third, kButtonHeight, third, kButtonHeight);
    }
    else
    {
        // The CAN bus controller's list: its third button ("Settings") opens the page's own
        // settings, as "Resize Panel" does above the compact row, and takes that row across;
        // in a third of the width its text did not read. The other two share the row below.
        const int half = w / 2;
        renameButton->setBounds (0, 0, w, kButtonHeight);
        addButton->setBounds (0, kButtonHeight, half, kButtonHeight);
        // The remainder goes to this button, so an odd width leaves no gap: 201 splits into 100
        // and 101.
        deleteButton->setBounds (half, kButtonHeight, w - half, kButtonHeight);
    }
    // A listener may set a new size from this call and re-enter here; it ends once the size stays
    // the same.
    ktellResizeListeners();
}

void KPageSelectionDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (kPageListBackground));
}

void KPageSelectionDisplay::buttonClicked (juce::Button* button)
{
    // The arrows are handled before the lock test, so a locked list can still be collapsed and
    // expanded.
    if (button == leftArrow.get())
    {
        KsetCollapsed (true);
        return;
    }
    if (button == rightArrow.get())
    {
        KsetCollapsed (false);
        return;
    }
    if (lock != 0)
        return;

    if (button == addButton.get())
        pageListeners.Kcall ([] (KPageSelectionDisplayListener& l) { l.KaddPageRequested(); });
    else if (button == renameButton.get())
        pageListeners.Kcall ([] (KPageSelectionDisplayListener& l) { l.KrenamePageRequested(); });
    else if (button == deleteButton.get())
        pageListeners.Kcall ([] (KPageSelectionDisplayListener& l) { l.KdeletePageRequested(); });
    else if (button == resizePanelButton.get())
        pageListeners.Kcall ([] (KPageSelectionDisplayListener& l) { l.KresizePanelRequested(); });
}

void KPageSelectionDisplay::KtreeItemDoubleClicked (KTreeLeafItem*, juce::TreeView*, juce::pointer_sized_int)
{
}

void KPageSelectionDisplay::KtreeItemSelected (juce::TreeView* treeView, juce::pointer_sized_int tag)
{
    pageListeners.Kcall ([treeView, tag] (KPageSelectionDisplayListener& l) { l.KpageSelected (treeView, tag); });
}

void KPageSelectionDisplay::KtreeItemDropped (int insertIndex, juce::pointer_sized_int tag)
{
    // The index is passed on as the tree gave it, and the row stays where it is until the list is
    // rebuilt.
    pageListeners.Kcall ([insertIndex, tag] (KPageSelectionDisplayListener& l) { l.KpageMoved (insertIndex, tag); });
}
