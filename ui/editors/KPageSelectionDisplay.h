#pragma once

#include "foundation/KListenerList.h"
#include "ui/editors/KPageSelectionDisplayListener.h"
#include "ui/widgets/KTreeItemListener.h"

#include <memory>

class KBaseContainer;
class KRotatableLabel;
class KTreeBranchItem;

/** The page list beside a multi-page editor: the pages of a multi-page container as rows
    under "Pages", with "Add", "Delete", "Rename" and "Resize Panel", collapsible into a thin
    strip with a vertical title. It changes no document: it tells its page listeners what the
    engineer asked for (the most recently added first), and its resize listeners (kind 2) when
    its layout changed. Listeners are not owned; null and duplicates are refused. Its width
    can be dragged between 100 and 250 pixels. Message thread only. */
class KPageSelectionDisplay : public KTreeItemListener,
                              public juce::Component,
                              public juce::Button::Listener,
                              public juce::DragAndDropContainer
{
public:
    static constexpr int kMinimumWidth = 100;
    static constexpr int kMaximumWidth = 250;
    static constexpr int kResizeBorder = 3;
    static constexpr int kTreeTop = 40;
    static constexpr int kButtonHeight = 20;
    static constexpr int kArrowSize = 20;
    /** What the resize listeners are told after a layout change. */
    static constexpr int kResizeKindPageList = 2;
    static constexpr int kDragKindPage = 10;
    static constexpr int kPageTooltipRow = 10;

    KPageSelectionDisplay();
    ~KPageSelectionDisplay() override;

    /** Lists the container's pages in ascending display order (a gap in the orders hides no
        page); children that are not named components get no row. A null container keeps the
        rows and the container shown. */
    void KupdatePageList (KBaseContainer* container);

    /** Selects that row alone; out of range, nothing. Selecting a row that was not selected
        tells the page listeners. */
    void KselectPage (int row);

    /** Collapses (true) or expands (false) the list; only a change tells the resize listeners. */
    void KsetCollapsed (bool shouldBeCollapsed);
    bool KisCollapsed() const noexcept { return collapsed; }

    /** While the lock is not 0 the four text buttons tell nobody and are disabled. */
    void KsetLock (int lockValue);
    int KgetLock() const noexcept { return lock; }

    /** New texts for "Add", "Delete" and "Rename". */
    void KsetButtonTexts (const juce::String& addText, const juce::String& deleteText, const juce::String& renameText);

    /** Drops the compact layout for good (no collapse arrow, no "Resize Panel"): the third
        button then takes the top row across and the other two share the row under it. */
    void KleaveCompactLayout();

    void KaddListener (KPageSelectionDisplayListener* listener) { pageListeners.Kadd (listener); }
    void KremoveListener (KPageSelectionDisplayListener* listener) { pageListeners.Kremove (listener); }
    void KaddResizeListener (KTopLevelPanelResizeListener* listener) { resizeListeners.Kadd (listener); }
    void KremoveResizeListener (KTopLevelPanelResizeListener* listener) { resizeListeners.Kremove (listener); }

    KBaseContainer* KgetContainer() const noexcept { return container; }
    int KgetNumRows() const;
    juce::TreeView& KgetTreeView() noexcept { return *tree; }

    // The children, for the panel that hosts the list and for tests.
    juce::Button& KgetAddButton() noexcept { return *addButton; }
    juce::Button& KgetDeleteButton() noexcept { return *deleteButton; }
    juce::Button& KgetRenameButton() noexcept { return *renameButton; }
    juce::Button& KgetResizePanelButton() noexcept { return *resizePanelButton; }
    juce::Button& KgetLeftArrow() noexcept { return *leftArrow; }
    juce::Button& KgetRightArrow() noexcept { return *rightArrow; }
    KRotatableLabel& KgetTitle() noexcept { return *title; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void buttonClicked (juce::Button* button) override;

    void KtreeItemDoubleClicked (KTreeLeafItem* item, juce::TreeView* treeView, juce::pointer_sized_int tag) override;
    void KtreeItemSelected (juce::TreeView* treeView, juce::pointer_sized_int tag) override;
    void KtreeItemDropped (int insertIndex, juce::pointer_sized_int tag) override;

private:
    void kupdateButtonStates();
    void ktellResizeListeners();

    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<juce::ResizableBorderComponent> resizableBorder;
    std::unique_ptr<juce::TreeView> tree;
    std::unique_ptr<KTreeBranchItem> root;
    KBaseContainer* container = nullptr; // not owned
    int lock = 0;
    std::unique_ptr<KRotatableLabel> title;
    std::unique_ptr<juce::ImageButton> leftArrow;
    std::unique_ptr<juce::ImageButton> rightArrow;
    std::unique_ptr<juce::TextButton> addButton;
    std::unique_ptr<juce::TextButton> deleteButton;
    std::unique_ptr<juce::TextButton> renameButton;
    std::unique_ptr<juce::TextButton> resizePanelButton;
    bool collapsed = false;
    bool compactLayout = true;
    KListenerList<KTopLevelPanelResizeListener> resizeListeners;
    KListenerList<KPageSelectionDisplayListener> pageListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPageSelectionDisplay)
};
