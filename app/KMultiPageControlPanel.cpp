/*
 * Runs a device panel that holds several control pages and displays one of them. The pages vector
 * owns the displays and the base panel is only lent the shown one, so it must be taken back before
 * the vector is cleared. KsetPages fills the set and ends in kchangePage, which shows a page; page
 * buttons reach it by name through KpageChangeRequestHandler. Online mode, zoom and size are
 * passed on to hidden pages too.
 */
#include "app/KMultiPageControlPanel.h"

#include "foundation/KLogger.h"
#include "pages/KControlBaseComponent.h"
#include "project/KBaseContainer.h"
#include "project/KControlPanelContainer.h"
#include "ui/controlviews/KGUIControlComponent.h"
#include "ui/editors/KControlDisplay.h"

KMultiPageControlPanel::KMultiPageControlPanel (KBaseTitleBarPanel* owner)
    : KControlPanel (owner)
{
    // The shown display is one of the pages; showing another must not delete it.
    KsetOwnsDisplay (false);
}

KMultiPageControlPanel::~KMultiPageControlPanel()
{
    KsetDisplay (nullptr);
    kclearPages();
}

void KMultiPageControlPanel::kclearPages()
{
    // Each page drops this panel as its listener while it still exists; the clear below then
    // deletes it.
    for (auto& page : pages)
        page->KremovePageChangeListener (this);
    pages.clear();
    pageNames.clear();
}

KControlDisplay* KMultiPageControlPanel::KgetPage (int index) const
{
    return juce::isPositiveAndBelow (index, (int) pages.size()) ? pages[(size_t) index].get() : nullptr;
}

void KMultiPageControlPanel::KsetPages (KBaseContainer* parent, std::vector<std::unique_ptr<KControlDisplay>> displays,
                                        const juce::StringArray& names)
{
    KsetDisplay (nullptr);
    currentPage = -1;
    kclearPages();
    pages = std::move (displays);
    pageNames = names;

    for (auto& page : pages)
    {
        // Leaves a gap of 2 at the left and below the title bar: a bar 20 high puts the page at
        // (2, 22).
        page->setTopLeftPosition (2, KgetTitleBarHeight() + 2);
        page->KinstantiateContainerGUIComponent();
        page->KaddPageChangeListener (this);
    }
    parentContainer = parent;
    kchangePage (0);
}

void KMultiPageControlPanel::kchangePage (int index)
{
    // An empty set fails here too: KsetPages then ends with currentPage still -1 and an error in
    // the log.
    if (! juce::isPositiveAndBelow (index, (int) pages.size()))
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KMultiPageControlPanel->kchangePage: Invalid Page Number" + juce::String (index));
        return;
    }
    currentPage = index;
    KsetDisplay (pages[(size_t) index].get());
    if (KgetOnline() == 1)
        kreadPolledControls (*pages[(size_t) index]);
}

void KMultiPageControlPanel::kreadPolledControls (KControlDisplay& page)
{
    // A page bound to another kind of container, or to none, is passed over.
    if (auto* container = dynamic_cast<KControlPanelContainer*> (page.KgetBoundContainer()))
        container->KreadPeriodicControls();
}

void KMultiPageControlPanel::KrefreshThirdPartyControls()
{
    // Offline the controls hold no proxies: there is nothing to read from.
    if (KgetOnline() != 1)
        return;
    for (auto& page : pages)
        kreadPolledControls (*page);
}

void KMultiPageControlPanel::KpageChangeRequestHandler (const juce::String& pageName)
{
    // A name's position is used as the page index, so names must be in page order. Of two equal
    // names the first wins; an unknown one changes nothing.
    for (int i = 0; i < pageNames.size(); ++i)
        if (pageNames[i].equalsIgnoreCase (pageName))
            return kchangePage (i);
}

void KMultiPageControlPanel::KsetControlsDevicePermanentID (juce::uint16 permanentID)
{
    // Children with no control view, or a view with no control, are skipped.
    for (auto& page : pages)
        for (int i = 0; i < page->KgetNumChildren(); ++i)
            if (auto* child = page->KgetChild (i))
                if (auto* view = dynamic_cast<KGUIControlComponent*> (child->KasGUIComponent()))
                    if (auto* control = view->KgetControl())
                        control->KsetDSPParameterDevicePermID (permanentID);
}

void KMultiPageControlPanel::KsetActivePanel (KBaseTitleBarPanel* panel)
{
    KControlPanel::KsetActivePanel (panel);
    // A null panel counts as another one, so the selections are cleared then too.
    if (panel != this)
        for (auto& page : pages)
            page->KclearAllSelection();
}

void KMultiPageControlPanel::KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType)
{
    KControlPanel::KsetOnlineMode (online, deviceIDLow, deviceIDHigh, deviceType);
    for (auto& page : pages)
        kremapDisplay (*page, online, deviceIDLow, deviceIDHigh);
}

void KMultiPageControlPanel::KsetZoom (float scale)
{
    KControlPanel::KsetZoom (scale);
    for (auto& page : pages)
        ksizeDisplay (*page, scale);
}

void KMultiPageControlPanel::resized()
{
    KControlPanel::resized();
    // A page with no bound container keeps its size.
    for (auto& page : pages)
        if (auto* container = page->KgetBoundContainer())
            page->setSize (container->KgetContainerWidth(), container->KgetContainerHeight());
}
