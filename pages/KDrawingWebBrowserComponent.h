#pragma once

#include "pages/KDrawingComponent.h"

/** The web browser item of a control page: a box in which the panel shows a web page, with
    its home URL (WEB_URL, property 147) and an optional bar (WEB_MENU, 148) of reload (151),
    back (149) and forward (150) buttons. It holds the settings only. Default size 300 by 200.
    Message thread. */
class KDrawingWebBrowserComponent : public KDrawingComponent
{
public:
    KDrawingWebBrowserComponent();
    ~KDrawingWebBrowserComponent() override;

    /** Empty URL, every flag off, size 300 by 200. */
    void KobjectInitialize() override;

    /** The expandable clone, then the URL only (the clone keeps its flags); another class: a
        log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** WEB_URL (empty when absent) and the four flags ("TRUE" exactly). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** WEB_URL escaped when not empty; WEB_MENU, WEB_RELOAD, WEB_BACK, WEB_FORWARD when set. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** 147 and 148; then 151, 149 and 150, with their values when the bar is shown, else off
        and read-only. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** 147 always a change; the flags only when they differ. Switching the bar off clears the
        three button flags. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** A web panel has no browser frame of ours: nothing is written, with a warning line; true. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    const juce::String& KgetURL() const noexcept { return url; }
    void KsetURL (const juce::String& text) { url = text; }
    bool KshowsMenuBar() const noexcept { return showMenuBar; }
    bool KhasReloadButton() const noexcept { return reloadButton; }
    bool KhasBackButton() const noexcept { return backButton; }
    bool KhasForwardButton() const noexcept { return forwardButton; }

private:
    juce::String url;
    bool showMenuBar = false;
    bool reloadButton = false;
    bool backButton = false;
    bool forwardButton = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDrawingWebBrowserComponent)
};
