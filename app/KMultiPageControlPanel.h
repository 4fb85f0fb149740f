#pragma once

#include "app/KControlPanel.h"
#include "ui/editors/KControlPanelPageChangeListener.h"
#include "ui/editors/KTopLevelPanelResizeListener.h"

#include <memory>
#include <vector>

class KBaseContainer;

/** The live control pages of one device in one panel: it keeps a display per page, shows one
    at a time and switches when a page button asks for a page by name (case ignored). Hidden
    pages stay built and bound, so going online or offline re-targets every page, not only the
    shown one. Owns the page displays. Message thread only. */
class KMultiPageControlPanel : public KControlPanel,
                               public KControlPanelPageChangeListener,
                               public KTopLevelPanelResizeListener
{
public:
    explicit KMultiPageControlPanel (KBaseTitleBarPanel* owner);
    ~KMultiPageControlPanel() override;

    /** Takes the page displays (owned from now on) and their names, builds each page's view,
        listens to its page buttons and shows the first page. */
    void KsetPages (KBaseContainer* parent, std::vector<std::unique_ptr<KControlDisplay>> displays,
                    const juce::StringArray& names);
    /** Shows the page at the index; an index outside the pages is logged and changes nothing.
        Online, the shown page's polled 3rd-party and generic-protocol controls read their
        values at once, so that they need not wait for the next poll (which may be off). */
    void kchangePage (int index);
    /** Every control on every page takes the device's permanent ID. */
    void KsetControlsDevicePermanentID (juce::uint16 permanentID);

    int KgetCurrentPage() const noexcept { return currentPage; }
    int KgetNumPages() const noexcept { return (int) pages.size(); }
    KControlDisplay* KgetPage (int index) const;
    const juce::StringArray& KgetPageNames() const noexcept { return pageNames; }
    KBaseContainer* KgetParentContainer() const noexcept { return parentContainer; }

    void KsetActivePanel (KBaseTitleBarPanel* panel) override;
    void KsetOnlineMode (int online, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh, int deviceType) override;
    /** Online, every page asks its polled 3rd-party and generic-protocol controls to read
        their values from the device; offline nothing is read. */
    void KrefreshThirdPartyControls() override;
    void KsetZoom (float scale) override;
    void resized() override;

    void KpageChangeRequestHandler (const juce::String& pageName) override;
    void KpageLogoutRequestHandler() override {}
    void KpanelLogoutRequestHandler() override {}
    void KtopLevelPanelResized (int) override { resized(); }

private:
    void kclearPages();
    void kreadPolledControls (KControlDisplay& page);

    int currentPage = -1;
    KBaseContainer* parentContainer = nullptr;
    std::vector<std::unique_ptr<KControlDisplay>> pages;
    juce::StringArray pageNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KMultiPageControlPanel)
};
