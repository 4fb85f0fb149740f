#pragma once

#include "ui/controlviews/KGUIDrawingPageButtonListener.h"
#include "ui/editors/KControlPanelPageChangeListener.h"
#include "ui/editors/KSelectableDisplay.h"

class KControlPanelContainer;
class KDeviceGenericParameterID;

/** A control page at run time, as end users operate it: every control live, nothing
    editable, no drops. The page's picture is scaled once to the page's design size and the
    display paints through a cached bitmap of itself, so a zoomed page only copies and scales
    the clip. Presses of page and logout buttons become requests to the hosts (the
    KControlPanelPageChangeListeners), which decide what happens. Message thread only. */
class KControlDisplay : public KSelectableDisplay,
                        public KGUIDrawingPageButtonListener
{
public:
    explicit KControlDisplay (KBaseContainer* container = nullptr);
    ~KControlDisplay() override;

    /** Reloads the page's picture (the old one stays when the file cannot be read; an empty
        name removes it) and scales it to the page's design size. */
    void KreloadPageImage();

    void KbackgroundChanged (const juce::String& colour, const juce::String& image) override;

    using KSelectableDisplay::KaddChild;
    void KaddChild (KBaseObject* child) override;
    void KremoveChild (KBaseObject* child) override;
    /** The display stays live: nothing happens. */
    void KsetDisplayMode (int) override {}

    /** The hosts told about page-button presses (not owned; null and duplicates ignored);
        the one added last hears first. */
    void KaddPageChangeListener (KControlPanelPageChangeListener* listener) { pageChangeListeners.Kadd (listener); }
    void KremovePageChangeListener (KControlPanelPageChangeListener* listener) { pageChangeListeners.Kremove (listener); }

    /** Subscription = a and b; when it changes, the control of every live view follows it. */
    void KsetControlSubscription (bool a, bool b);
    bool KhasControlSubscription() const noexcept { return subscription; }

    /** Re-targets every control on the page to the device with the data; 0 binds each
        control again to its last module. The views' tooltips follow. */
    void KremapControlsToDevice (juce::uint64 deviceID, const KDeviceGenericParameterID* data = nullptr);

    bool KgetHostOption() const noexcept { return hostOption; }
    void KsetHostOption (bool option) noexcept { hostOption = option; }

    const juce::Image& KgetPageImage() const noexcept { return pageImage; }
    int KgetPageImageWidth() const noexcept { return pageImageWidth; }
    int KgetPageImageHeight() const noexcept { return pageImageHeight; }

    /** The part of the page's picture that the clip of a paint shows, in picture pixels. */
    juce::Rectangle<int> KgetImageSourceFor (juce::Rectangle<int> clip) const;

    void KpageChangeRequestHandler (const juce::String& pageName) override;
    void KpageLogoutRequestHandler() override;
    void KpanelLogoutRequestHandler() override;

    void paint (juce::Graphics& g) override;

private:
    KControlPanelContainer* kgetPage() const;
    void kupdateBackground (const juce::String& colourName);

    juce::Image pageImage;
    int pageImageWidth = 0;
    int pageImageHeight = 0;
    KListenerList<KControlPanelPageChangeListener> pageChangeListeners;
    bool subscription = false;
    bool hostOption = true;

    JUCE_DECLARE_NON_COPYABLE (KControlDisplay)
};
