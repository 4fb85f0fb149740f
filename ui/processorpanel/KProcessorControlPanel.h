#pragma once

#include "ui/editors/KControlPanelPageChangeListener.h"
#include "ui/processorpanel/KProcessorControlPanelEditor.h"
#include "ui/processorpanel/KProcessorPanelActionListener.h"

#include <memory>

class KControlDisplay;
class KPembraControlDevice;

/** The live control panel of one processor: the pages of the control panel compiled into the
    program ("ControlPanelConfig_xml"), loaded into a control device of its own, one run-time
    display per page in page order. One page is shown at a time, scaled to fit, and only the
    shown page's controls are subscribed to the device; a page button of the shown page asks
    for another page by name. Message thread only. */
class KProcessorControlPanel : public KProcessorControlPanelEditor,
                               public KProcessorPanelActionListener,
                               public KControlPanelPageChangeListener
{
public:
    static constexpr int kControlDeviceObjectID = 701003;
    static constexpr int kPageDisplayObjectID = 215000;
    static constexpr const char* kConfigResourceName = "ControlPanelConfig_xml";
    /** The row of the message shown when the document cannot be loaded. */
    static constexpr int kLoadErrorMessage = 19;

    /** The parent is not used; the device ID comes as two halves, low first. Loads the pages
        and shows page 0. */
    KProcessorControlPanel (juce::Component* parent, juce::uint32 deviceIDLow, juce::uint32 deviceIDHigh);
    ~KProcessorControlPanel() override;

    /** Clears the pages, makes a new control device, loads the document into it and makes one
        display per page, numbered by DISPLAY_ORDER up to the first gap; shows page 0. False
        (no pages) when the device cannot be made or the document not loaded. */
    bool KloadControlPanelFromConfig (juce::uint64 deviceID);

    /** Every display unsubscribed, removed, its items' models taken from its page and deleted;
        then no pages, no current page and no control device. Nothing without a device. */
    void KclearPages();

    /** Shows page number page in place of the shown one (the same page is taken down and put
        up again); an invalid number is logged and changes nothing. */
    void kchangePage (int page);

    /** Shows the current page when it is valid and not yet shown. */
    void KshowCurrentPage();

    int KgetCurrentPage() const noexcept { return currentPage; }
    int KgetNumPages() const noexcept { return pages.size(); }
    KControlDisplay* KgetPage (int page) const noexcept { return pages[page]; }
    KPembraControlDevice* KgetControlDevice() const noexcept { return controlDevice.get(); }

    // --- page change requests of the shown page ---

    /** The first page whose name is exactly pageName is shown; no such page: nothing. */
    void KpageChangeRequestHandler (const juce::String& pageName) override;
    void KpageLogoutRequestHandler() override;
    void KpanelLogoutRequestHandler() override;

    /** The panel makes no pages that send actions: nothing. */
    void KprocessorPanelAction (juce::int32, juce::int32, juce::uint8) override {}
    /** The pages scale themselves to the panel: nothing. */
    void KsetZoomScale (float) override {}

    void resized() override;

protected:
    /** Loads the control device from the compiled-in document; the tests give another. */
    virtual bool KloadConfigInto (KPembraControlDevice& device);
    /** Switches the controls of one page on or off; the tests record it. */
    virtual void KsetPageSubscription (KControlDisplay& page, bool a, bool b);

private:
    std::unique_ptr<KPembraControlDevice> controlDevice;
    juce::OwnedArray<KControlDisplay> pages;
    int currentPage = -1;

    JUCE_DECLARE_NON_COPYABLE (KProcessorControlPanel)
};
