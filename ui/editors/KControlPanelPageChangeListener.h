#pragma once

#include <juce_core/juce_core.h>

/** A host of a run-time control display (a control panel, a multi-page panel) hears through
    this which page the display's buttons ask for; the host decides what happens. Message
    thread only. */
class KControlPanelPageChangeListener
{
public:
    virtual ~KControlPanelPageChangeListener() = default;

    /** The page whose name equals pageName is asked for. */
    virtual void KpageChangeRequestHandler (const juce::String& pageName) = 0;
    virtual void KpageLogoutRequestHandler() = 0;
    virtual void KpanelLogoutRequestHandler() = 0;
};
