/*
 * Edits a set of pages in one panel, with a list beside the shown editor for picking, adding,
 * renaming, moving and deleting them. The pages vector owns the editors and the base panel is only
 * lent the shown one, while the page objects are children of pageContainer. Rows and pages are
 * matched by the page object's address, used as a tag. A picked row arrives in KpageSelected,
 * which calls kshowPage. Name, size and CAN dialogs are asynchronous: a request method registers
 * the panel and launches one, and KmodalDialogResultCallback later calls the method that applies
 * the entry.
 */
#include "app/KMultiPageEditorPanel.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KModalDialogs.h"
#include "model/KComponent.h"
#include "model/KComponentEditingAttributes.h"
#include "model/KNamedComponent.h"
#include "project/KBaseContainer.h"
#include "project/KCANControllerContainer.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KNamedContainer.h"
#include "ui/dialogs/KAsyncCANPanelConfigDialog.h"
#include "ui/dialogs/KAsyncControlPageSizeDialog.h"
#include "ui/dialogs/KAsyncUserInputDialog.h"
#include "ui/editors/KBaseEditor.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/KTreeLeafItem.h"

#include <algorithm>

namespace
{
    // Interface text rows.
    constexpr int kTextRenamePage = 376;
    constexpr int kTextEnterPageName = 377;
    constexpr int kTextResizeControlPage = 421;
    constexpr int kTextNewPanel = 868;
    constexpr int kTextDelete = 89;
    constexpr int kTextSettings = 3;

    // Message rows.
    constexpr int kMessageNameEmpty = 118;
    constexpr int kMessageNameUnchanged = 119;
    constexpr int kMessageConfirmDelete = 120;
    constexpr int kMessageNameInUse = 121;
    constexpr int kMessageTooManyCANPages = 427;

    constexpr int kPageListStartHeight = 200;
    // Gap between the page list and the panel's edges.
    constexpr int kPageListMargin = 2;

    // The suffix adds a value to the localized text, as KaddPageRequested does with the page
    // limit.
    void kwarn (int messageRow, const juce::String& suffix = {})
    {
        KUtility::KshowWarningOkCancelBox (KUtility::KgetLocalizedMessageText (messageRow) + suffix);
    }

    // Null, or an object that is no KComponent, is ignored, so callers can pass the result of a
    // dynamic_cast unchecked.
    void ksetModified (KBaseObject* object)
    {
        if (auto* component = dynamic_cast<KComponent*> (object))
            component->KsetModified (true);
    }

    /** The text prompt, in its smaller layout, asking for a page name. */
    void klaunchNameDialog (const juce::String& proposedName, int callbackID)
    {
        auto* dialog = KAsyncUserInputDialog::KgetInstance();
        // Its smaller layout is 350 by 150.
        dialog->KactivateNumberInput ((int) gFontHeight15);
        dialog->KactivateTextInput (KUtility::KgetLocalizedText (kTextEnterPageName), proposedName);
        KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextRenamePage), false, true, callbackID);
    }
}

//==============================================================================
KMultiPageEditorPanel::KMultiPageEditorPanel (KBaseTitleBarPanel* owner)
    : KEditorPanel (owner, 0)
{
    // The shown editor is one of the pages, which this panel deletes itself.
    KsetOwnsEditor (false);
    pageList.setSize (kPageListWidth, kPageListStartHeight);
    pageList.KaddResizeListener (this);
    pageList.KaddListener (this);
    addAndMakeVisible (pageList);
}

KMultiPageEditorPanel::~KMultiPageEditorPanel()
{
    // Ends a registration that a dialog still open may have left, before the members its result
    // would use are gone.
    KUtility::KunregisterModalDialog (this);
    pageList.KremoveListener (this);
    pageList.KremoveResizeListener (this);
    // The editor panel must not touch a deleted page as its shown editor.
    kdetachEditor();
    currentPage = -1;
    pages.clear();
}

//==============================================================================
KBaseEditor* KMultiPageEditorPanel::KgetPageEditor (int index) const
{
    return kisValidPage (index) ? pages[(size_t) index].get() : nullptr;
}

// Goes from the editor to the page it is bound to. The result is null for an index out of range,
// -1 included, and for an editor whose container is no KBaseObject; callers rely on that to do
// nothing when there is no current page.
KBaseObject* KMultiPageEditorPanel::kgetPage (int index) const
{
    auto* pageEditor = KgetPageEditor (index);
    return pageEditor != nullptr ? dynamic_cast<KBaseObject*> (pageEditor->KgetBoundContainer()) : nullptr;
}

int KMultiPageEditorPanel::kfindPage (juce::pointer_sized_int pageTag) const
{
    // kgetPage can yield null, which reads as 0, so without the zero check a tag of 0 would match
    // such a page.
    for (int i = 0; i < (int) pages.size(); ++i)
        if (pageTag != 0 && reinterpret_cast<juce::pointer_sized_int> (kgetPage (i)) == pageTag)
            return i;
    return -1;
}

int KMultiPageEditorPanel::kfindRow (int index)
{
    // The address is taken from a KBaseObject pointer, as in kfindPage. A pointer to another base
    // class of the same page could hold a different address and match no row.
    const auto tag = reinterpret_cast<juce::pointer_sized_int> (kgetPage (index));
    auto* root = pageList.KgetTreeView().getRootItem();
    if (root == nullptr || tag == 0)
        return -1;
    // Rows are searched by tag instead of assuming that a page's index in pages equals its row
    // number. Only the root's direct children are looked at, and -1 goes on to the list when none
    // fits.
    for (int row = 0; row < root->getNumSubItems(); ++row)
        if (auto* leaf = dynamic_cast<KTreeLeafItem*> (root->getSubItem (row)); leaf != nullptr && leaf->KgetTag() == tag)
            return row;
    return -1;
}

void KMultiPageEditorPanel::kselectPageRow (int index)
{
    pageList.KselectPage (kfindRow (index));
}

// Takes ownership and adds the editor at the end, with its view built before its properties are
// updated. It does not show the page or touch currentPage.
void KMultiPageEditorPanel::kappendPage (std::unique_ptr<KBaseEditor> pageEditor)
{
    pageEditor->KinstantiateContainerGUIComponent();
    pageEditor->KupdateObjectPropertyDisplay (pageEditor->KisEditable());
    pages.push_back (std::move (pageEditor));
}

//==============================================================================
void KMultiPageEditorPanel::KsetPages (KBaseObject* parent, juce::OwnedArray<KBaseObject>& editors, KBaseContainer* container)
{
    kdetachEditor();
    currentPage = -1;
    pages.clear();

    // The index advances only past objects that are no editor, because removing one moves the next
    // object down to the same place. With editor, other, editor, i stays 0 for the first removal,
    // passes the other object and finds the second editor at 1.
    for (int i = 0; i < editors.size();)
    {
        if (auto* pageEditor = dynamic_cast<KBaseEditor*> (editors[i]))
        {
            // The false takes the object out without deleting it, as pages owns it next. Objects
            // that are no editor stay in the caller's array, which still owns them.
            editors.removeObject (editors[i], false);
            kappendPage (std::unique_ptr<KBaseEditor> (pageEditor));
        }
        else
        {
            ++i;
        }
    }

    pageContainer = container;
    parentContainer = parent;
    // Only the index is set here and no editor is bound yet; that happens when the list reports
    // the row as selected.
    currentPage = 0;

    // A CAN controller as the container also turns the add and rename requests to the CAN dialog,
    // through canPages.
    if (dynamic_cast<KCANControllerContainer*> (container) != nullptr)
    {
        canPages = true;
        pageList.KleaveCompactLayout();
        pageList.KsetButtonTexts (KUtility::KgetLocalizedText (kTextNewPanel), KUtility::KgetLocalizedText (kTextDelete),
                                  KUtility::KgetLocalizedText (kTextSettings));
    }

    KrefreshPageList();
    kselectPageRow (currentPage);
}

void KMultiPageEditorPanel::KrefreshPageList()
{
    if (pageContainer != nullptr)
        pageList.KupdatePageList (pageContainer);
}

void KMultiPageEditorPanel::khidePage()
{
    // The bound editor is compared as well, because currentPage can name a page that is not shown
    // yet, as after KsetPages. In that case the index stays.
    if (kisValidPage (currentPage) && pages[(size_t) currentPage].get() == KgetEditor())
    {
        kdetachEditor();
        currentPage = -1;
    }
}

void KMultiPageEditorPanel::kshowPage (int index)
{
    // The old editor is detached before the new one is bound, so picking the shown page again
    // detaches it and binds it anew.
    khidePage();
    if (kisValidPage (index))
    {
        kbindEditor (pages[(size_t) index].get());
        currentPage = index;
    }
    if (KgetEditor() != nullptr)
        KapplyEditorScale();
}

void KMultiPageEditorPanel::KpageSelected (juce::TreeView*, juce::pointer_sized_int pageTag)
{
    // A row of a page this panel has no editor for shows nothing new.
    const int index = kfindPage (pageTag);
    if (index >= 0)
        kshowPage (index);
}

//==============================================================================
void KMultiPageEditorPanel::resized()
{
    const int titleHeight = KgetTitleBarHeight();
    // The inset is settled before the base class lays itself out, and the same value becomes the
    // list's width below. With the list not shown, leftInset is left as it is.
    if (pageListShown)
        leftInset = pageListCollapsed ? kCollapsedPageListWidth : pageListWidth;
    KEditorPanel::resized();
    // In a panel 600 high with a title bar of 20 and no topInset, the list starts at 22 and is 576
    // high, so it ends 2 above the bottom edge.
    pageList.setBounds (kPageListMargin, topInset + kPageListMargin + titleHeight, leftInset,
                        getHeight() - topInset - titleHeight - 2 * kPageListMargin);
}

void KMultiPageEditorPanel::KtopLevelPanelResized (int which)
{
    if (which != KPageSelectionDisplay::kResizeKindPageList)
        return;

    // Collapsing changes only the flag. pageListWidth keeps the expanded width, so the list
    // returns to it when opened again.
    if (pageList.KisCollapsed() != pageListCollapsed)
    {
        pageListCollapsed = pageList.KisCollapsed();
        resized();
    }
    else if (! pageListCollapsed && pageListShown && pageList.getWidth() != leftInset)
    {
        // resized gives the list the width leftInset, so a notification caused by that layout
        // finds no difference and does not get here. Without that test the two methods could call
        // each other without end.
        pageListWidth = pageList.getWidth();
        resized();
    }
}

void KMultiPageEditorPanel::KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType)
{
    // The list's lock disables its page buttons, the add button alone when it holds no page.
    pageList.KsetLock (online);
    for (int i = 0; i < (int) pages.size(); ++i)
    {
        // The shown editor is passed over because the base call below receives the same online
        // state for it.
        if (i == currentPage && pages[(size_t) i].get() == KgetEditor())
            continue;
        pages[(size_t) i]->KsetEditable (online == 0);
        pages[(size_t) i]->KsetDisplayMode (online);
    }
    KEditorPanel::KsetOnlineMode (online, deviceIDLow, deviceIDHigh, deviceType);
}

//==============================================================================
void KMultiPageEditorPanel::KaddPageRequested()
{
    if (pageContainer == nullptr)
        return;

    if (! canPages)
    {
        // This is only a proposal. The user can type another name, so ktakeEnteredName checks the
        // result again.
        const auto proposed = pageContainer->KgetUniqueChildName ("Page 1");
        // Registered before the launch so that the result finds this panel;
        // KmodalDialogResultCallback takes the registration back.
        KUtility::KregisterModalDialog (this);
        klaunchNameDialog (proposed, kCallbackNewPage);
        return;
    }

    auto* controller = dynamic_cast<KCANControllerContainer*> (pageContainer);
    if (controller == nullptr)
        return;
    // Asked before the dialog opens, so that nobody fills in settings for a page that can get no
    // bus ID.
    if (controller->KgetFreeBusID() == KCANControllerContainer::kNoFreeBusID)
    {
        kwarn (kMessageTooManyCANPages, juce::String (kMaximumCANPages));
        return;
    }

    const auto proposed = controller->KgetUniquePanelName ("Panel 1");
    KUtility::KregisterModalDialog (this);
    auto* dialog = KAsyncCANPanelConfigDialog::KgetInstance();
    // The null stands for the page being edited: there is none yet, whereas KrenamePageRequested
    // passes the current one.
    dialog->KactivateDialog (controller, nullptr, proposed);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextRenamePage), false, true, kCallbackNewCANPage);
}

void KMultiPageEditorPanel::KrenamePageRequested()
{
    auto* page = kgetPage (currentPage);
    if (page == nullptr)
        return;

    if (! canPages)
    {
        auto* named = dynamic_cast<KNamedComponent*> (page);
        if (named == nullptr)
            return;
        KUtility::KregisterModalDialog (this);
        klaunchNameDialog (named->KgetName(), kCallbackRenamePage);
        return;
    }

    auto* canPage = dynamic_cast<KControlPanelCANContainer*> (page);
    auto* controller = dynamic_cast<KCANControllerContainer*> (pageContainer);
    // Leaving after KregisterModalDialog would keep the panel registered with no dialog to end it,
    // so both casts are checked first.
    if (canPage == nullptr || controller == nullptr)
        return;
    KUtility::KregisterModalDialog (this);
    auto* dialog = KAsyncCANPanelConfigDialog::KgetInstance();
    dialog->KactivateDialog (controller, canPage, canPage->KgetName());
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextRenamePage), false, true, kCallbackCANPageSettings);
}

void KMultiPageEditorPanel::KdeletePageRequested()
{
    auto* named = dynamic_cast<KNamedComponent*> (kgetPage (currentPage));
    // Getting past this also proves that currentPage is a valid index, which the erase below
    // needs.
    if (named == nullptr || dynamic_cast<KComponent*> (pageContainer) == nullptr)
        return;
    if (! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (kMessageConfirmDelete) + named->KgetName()))
        return;

    // khidePage may set currentPage to -1, and a page is reached through its editor. Both the
    // index and the page pointer must therefore be fetched before the editor is hidden and erased.
    const int deleted = currentPage;
    auto* page = kgetPage (deleted);
    khidePage();
    // The editor goes before its page.
    pages.erase (pages.begin() + deleted);
    pageContainer->KremoveChild (page);
    pageContainer->KcompactChildOrder();
    KrefreshPageList();

    // The page before the deleted one is selected: deleting index 3 selects 2, and deleting index
    // 0 selects the new first page.
    if (pages.empty())
        currentPage = -1;
    else
        kselectPageRow (std::max (0, deleted - 1));
    ksetModified (dynamic_cast<KBaseObject*> (pageContainer));
}

void KMultiPageEditorPanel::KresizePanelRequested()
{
    auto* page = dynamic_cast<KNamedContainer*> (kgetPage (currentPage));
    if (page == nullptr)
        return;

    int count = 0;
    juce::StringArray names;
    juce::Array<int> widths, heights;
    bool allowCustom = false;
    page->KgetPredefinedSizes (count, names, widths, heights, allowCustom);

    KUtility::KregisterModalDialog (this);
    auto* dialog = KAsyncControlPageSizeDialog::KgetInstance();
    dialog->KsetDefaultSize();
    // The dialog opens with the current page's size and presets, but kresizePages applies the
    // result to all pages of the container.
    dialog->KactivateDialog (page->KgetContainerWidth(), page->KgetContainerHeight(), count, names, widths, heights, allowCustom);
    KUtility::KlaunchAsyncDialog (dialog, KUtility::KgetLocalizedText (kTextResizeControlPage), false, true, kCallbackPageSize);
}

void KMultiPageEditorPanel::KpageMoved (int newIndex, juce::pointer_sized_int pageTag)
{
    // The dragged row's page moves (the shown one when the drag started on it).
    const int moved = kfindPage (pageTag);
    const int count = (int) pages.size();
    // An unknown tag comes back from kfindPage as -1 and ends here, as does a drop on the page's
    // own index, before the container's order is touched.
    if (dynamic_cast<KComponent*> (pageContainer) == nullptr || moved < 0 || newIndex >= count || moved >= count || newIndex == moved)
        return;

    // The container goes first, while the index moved still leads to the dragged page; the vector
    // is rearranged afterwards.
    pageContainer->KsetChildOrder (kgetPage (moved), newIndex);

    // newIndex counts with the moved page still in place, so a move towards the end loses one once
    // the page is taken out. With pages A B C D, moving A (0) to 2 gives position 1 and the order
    // B A C D; moving D (3) to 1 gives A D B C.
    const int position = std::min (newIndex > moved ? newIndex - 1 : newIndex, count - 1);
    auto editor = std::move (pages[(size_t) moved]);
    // Held as a pointer because erase and insert shift the indexes, while moving a unique_ptr
    // leaves the editor at its address. If C is shown while D moves to 1, currentPage goes from 2
    // to 3.
    auto* shown = currentPage >= 0 && currentPage < count ? pages[(size_t) currentPage].get() : nullptr;
    pages.erase (pages.begin() + moved);
    pages.insert (pages.begin() + position, std::move (editor));
    if (moved == currentPage)
        currentPage = position;
    else if (shown != nullptr)
        currentPage = (int) (std::find_if (pages.begin(), pages.end(), [shown] (const auto& p) { return p.get() == shown; }) - pages.begin());

    pageContainer->KcompactChildOrder();
    ksetModified (dynamic_cast<KBaseObject*> (pageContainer));
    KrefreshPageList();
    // This selects the moved page, which need not be the one shown before.
    kselectPageRow (position);
}

//==============================================================================
void KMultiPageEditorPanel::KmodalDialogResultCallback (int callbackID, int result)
{
    // The IDs of this panel must lie between these two; a new one outside that range would be
    // ignored here.
    if (callbackID < kCallbackRenamePage || callbackID > kCallbackCANPageSettings)
        return;

    // Done before the result is looked at, so a dialog that ends with a result other than 0 leaves
    // no registration behind.
    KUtility::KunregisterModalDialog (this);
    if (result != 0)
        return;

    switch (callbackID)
    {
        case kCallbackRenamePage: krenamePage(); break;
        case kCallbackPageSize: kresizePages(); break;
        case kCallbackNewPage: kaddPage(); break;
        case kCallbackNewCANPage: kaddCANPage(); break;
        case kCallbackCANPageSettings: kchangeCANPageSettings(); break;
        default: break;
    }
}

// Checks an entered name and replaces it with the one to use. On false the caller must change
// nothing; the user has then been warned or has declined, or there is no container.
bool KMultiPageEditorPanel::ktakeEnteredName (juce::String& name, const juce::String& oldName)
{
    if (name.isEmpty())
    {
        kwarn (kMessageNameEmpty);
        return false;
    }
    // An empty oldName, as passed for a new page, turns this test off. The comparison heeds case,
    // so changing "mixer" to "Mixer" counts as a new name.
    if (oldName.isNotEmpty() && name == oldName)
    {
        kwarn (kMessageNameUnchanged);
        return false;
    }
    if (pageContainer == nullptr)
        return false;

    // If the container answers with a different name, the user is asked to accept that one. A no
    // ends the request with the typed name unchanged.
    const auto unique = pageContainer->KgetUniqueChildName (name);
    if (unique != name && ! KUtility::KshowYesNoBox (KUtility::KgetLocalizedMessageText (kMessageNameInUse) + unique))
        return false;
    name = unique;
    return true;
}

void KMultiPageEditorPanel::krenamePage()
{
    auto* named = dynamic_cast<KNamedComponent*> (kgetPage (currentPage));
    if (named == nullptr)
        return;

    auto name = KAsyncUserInputDialog::KgetInstance()->KgetUserInput();
    if (! ktakeEnteredName (name, named->KgetName()))
        return;

    // A name the page refuses leaves it unmodified and the list as it was.
    if (! named->KreplaceName (name))
        return;
    named->KsetModified (true);
    KrefreshPageList();
    kselectPageRow (currentPage);
}

void KMultiPageEditorPanel::kresizePages()
{
    int width = 0, height = 0;
    KAsyncControlPageSizeDialog::KgetInstance()->KgetSize (width, height);
    // Both sizes start at 0, so a dialog that fills in nothing is dropped here too.
    if (pageContainer == nullptr || width <= 0 || height <= 0)
        return;

    // Goes through the container's children and not through pages, so a page without an editor in
    // this panel is resized as well.
    for (int i = 0; i < pageContainer->KgetNumChildren(); ++i)
    {
        auto* child = pageContainer->KgetChild (i);
        if (auto* page = dynamic_cast<KBaseContainer*> (child))
        {
            page->KsetContainerSize (width, height);
            ksetModified (child);
        }
    }
    // The shown page's editor and holder take the new size.
    resized();
}

void KMultiPageEditorPanel::kaddPage()
{
    auto name = KAsyncUserInputDialog::KgetInstance()->KgetUserInput();
    // The name is settled before anything is created, so a refusal leaves no unfinished page
    // behind.
    if (! ktakeEnteredName (name, {}) || dynamic_cast<KComponent*> (pageContainer) == nullptr)
        return;

    auto* page = pageContainer->KcreateDefaultChild();
    if (page == nullptr)
        return;
    ksetModified (dynamic_cast<KBaseObject*> (pageContainer));
    kfinishNewPage (page, &name);
}

void KMultiPageEditorPanel::kaddCANPage()
{
    juce::String name, resourceName;
    juce::uint8 busID = 0;
    KAsyncCANPanelConfigDialog::KgetInstance()->KgetResult (name, resourceName, busID);
    auto* controller = dynamic_cast<KCANControllerContainer*> (pageContainer);
    if (! ktakeEnteredName (name, {}) || controller == nullptr)
        return;

    auto* page = controller->KcreateSpecificChild (resourceName, name, busID);
    if (page == nullptr)
        return;
    controller->KsetModified (true);
    // The page's name carries its bus ID already.
    kfinishNewPage (page, nullptr);
}

// Shared end of kaddPage and kaddCANPage: the new page takes the size of the current one, gets its
// editor and is selected in the list.
void KMultiPageEditorPanel::kfinishNewPage (KBaseObject* page, const juce::String* newName)
{
    if (auto* shown = dynamic_cast<KBaseContainer*> (kgetPage (currentPage)))
    {
        if (auto* pageContent = dynamic_cast<KBaseContainer*> (page))
            pageContent->KsetContainerSize (shown->KgetContainerWidth(), shown->KgetContainerHeight());
        if (auto* named = dynamic_cast<KNamedComponent*> (page); named != nullptr && newName != nullptr)
            named->KreplaceName (*newName);
    }

    // made owns the object until the cast has shown its type. If it is no KBaseEditor it is
    // deleted on return, and pages gets no entry for the new page.
    std::unique_ptr<KBaseObject> made (pageContainer->KcreateObjectEditorForChild (parentContainer, page));
    if (auto* pageEditor = dynamic_cast<KBaseEditor*> (made.get()))
    {
        made.release();
        kappendPage (std::unique_ptr<KBaseEditor> (pageEditor));
    }

    pageContainer->KcompactChildOrder();
    KrefreshPageList();
    // The last row is taken to be the new page. The list must be refreshed first, or the row count
    // would still be the old one.
    pageList.KselectPage (pageList.KgetNumRows() - 1);
    resized();
}

void KMultiPageEditorPanel::kchangeCANPageSettings()
{
    auto* page = dynamic_cast<KControlPanelCANContainer*> (kgetPage (currentPage));
    if (page == nullptr)
        return;

    juce::String name, resourceName;
    juce::uint8 busID = 0;
    KAsyncCANPanelConfigDialog::KgetInstance()->KgetResult (name, resourceName, busID);
    // Name and bus ID are applied together: if the name is refused, the chosen bus ID is dropped
    // too.
    if (! ktakeEnteredName (name, {}))
        return;

    page->KreplaceName (name);
    page->KsetBusID (busID);
    page->KsetModified (true);
    KrefreshPageList();
    kselectPageRow (currentPage);
}
