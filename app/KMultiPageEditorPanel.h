#pragma once

#include "app/KEditorPanel.h"
#include "ui/editors/KPageSelectionDisplay.h"
#include "ui/editors/KPageSelectionDisplayListener.h"
#include "ui/editors/KTopLevelPanelResizeListener.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <memory>
#include <vector>

class KBaseContainer;
class KBaseEditor;
class KBaseObject;

/** An editor panel for a container whose children are pages: a page list down the left side
    and one editor per page, of which the selected one fills the content area. The engineer
    adds, renames, deletes, re-orders and resizes pages through the list; names and sizes are
    asked for with the cached dialogs, whose answers arrive as dialog results. CAN pages
    (of a CAN controller) are made and set up with their bus ID instead. The panel owns the
    page editors, not the shown one as an editor panel would. Message thread only. */
class KMultiPageEditorPanel : public KEditorPanel,
                              public KPageSelectionDisplayListener,
                              public KTopLevelPanelResizeListener,
                              public KModalDialogResultListener
{
public:
    // Callback IDs of the dialogs the panel opens.
    static constexpr int kCallbackRenamePage = 100;
    static constexpr int kCallbackPageSize = 101;
    static constexpr int kCallbackNewPage = 102;
    static constexpr int kCallbackNewCANPage = 103;
    static constexpr int kCallbackCANPageSettings = 104;

    static constexpr int kPageListWidth = 140;
    static constexpr int kCollapsedPageListWidth = 20;
    /** The page count a CAN controller cannot go beyond (its bus IDs). */
    static constexpr int kMaximumCANPages = 16;

    /** Title-bar style 0; the page list joins the panel, 140 by 200. */
    explicit KMultiPageEditorPanel (KBaseTitleBarPanel* owner);
    ~KMultiPageEditorPanel() override;

    /** Deletes the page editors held so far and takes every editor of the array (out of it;
        what is not an editor stays there) as the pages, each with its view built. The page
        container and the parent (passed when page editors are made later) are kept; the page
        list is rebuilt and its first page selected, which shows it. */
    void KsetPages (KBaseObject* parent, juce::OwnedArray<KBaseObject>& editors, KBaseContainer* container);

    /** Leaves the shown page, then shows the page of the index when there is one. */
    void kshowPage (int index);
    /** Leaves the shown page. */
    void khidePage();
    /** Rebuilds the page list from the page container. */
    void KrefreshPageList();

    int KgetCurrentPage() const noexcept { return currentPage; }
    int KgetNumPages() const noexcept { return (int) pages.size(); }
    KBaseEditor* KgetPageEditor (int index) const;
    KBaseContainer* KgetPageContainer() const noexcept { return pageContainer; }
    bool KhasCANPages() const noexcept { return canPages; }
    KPageSelectionDisplay& KgetPageList() noexcept { return pageList; }
    int KgetLeftInset() const noexcept { return leftInset; }

    // --- panel ---

    void KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType) override;
    void resized() override;

    // --- page list ---

    void KpageSelected (juce::TreeView* treeView, juce::pointer_sized_int pageTag) override;
    void KaddPageRequested() override;
    void KrenamePageRequested() override;
    void KdeletePageRequested() override;
    void KresizePanelRequested() override;
    void KpageMoved (int insertIndex, juce::pointer_sized_int pageTag) override;
    void KtopLevelPanelResized (int which) override;

    // --- dialogs ---

    void KmodalDialogResultCallback (int callbackID, int result) override;

protected:
    /** Whether the layout reserves the page list (a panel with tabs hides it for other
        content). */
    void ksetPageListShown (bool shown) noexcept { pageListShown = shown; }
    bool kisPageListCollapsed() const noexcept { return pageListCollapsed; }
    int kgetPageListWidth() const noexcept { return pageListWidth; }

private:
    bool kisValidPage (int index) const noexcept { return index >= 0 && index < (int) pages.size(); }
    /** The page (container) the editor of the index shows, or null. */
    KBaseObject* kgetPage (int index) const;
    int kfindPage (juce::pointer_sized_int pageTag) const;
    /** The row of the page list that shows the page of the index, or -1. */
    int kfindRow (int index);
    void kselectPageRow (int index);
    /** Builds the editor's view and appends it to the pages. */
    void kappendPage (std::unique_ptr<KBaseEditor> pageEditor);

    /** The checks every entered name passes: not empty and, once the user agrees, unique
        among the pages. False (the user told) when the name is not to be used. */
    bool ktakeEnteredName (juce::String& name, const juce::String& oldName);

    void krenamePage();
    void kresizePages();
    void kaddPage();
    void kaddCANPage();
    void kchangeCANPageSettings();
    /** The new page takes the shown page's size, gets its editor and is selected. */
    void kfinishNewPage (KBaseObject* page, const juce::String* newName);

    KPageSelectionDisplay pageList;
    bool pageListCollapsed = false;
    int pageListWidth = kPageListWidth;
    bool pageListShown = true;
    int currentPage = -1;
    std::vector<std::unique_ptr<KBaseEditor>> pages;
    KBaseContainer* pageContainer = nullptr; // not owned
    KBaseObject* parentContainer = nullptr;  // not owned
    bool canPages = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMultiPageEditorPanel)
};
