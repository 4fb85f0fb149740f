#pragma once

#include <juce_core/juce_core.h>

/** What a page button or logout button asks of the run-time display that shows it. The
    display passes each request on to its hosts; the button never changes the page itself.
    Called on the message thread from inside the button's mouse handler. */
class KGUIDrawingPageButtonListener
{
public:
    virtual ~KGUIDrawingPageButtonListener() = default;

    /** A page button was released; pageName names the page it opens. */
    virtual void KpageChangeRequestHandler (const juce::String& pageName) = 0;
    /** A page logout button was pressed. */
    virtual void KpageLogoutRequestHandler() = 0;
    /** A panel logout button was pressed. */
    virtual void KpanelLogoutRequestHandler() = 0;
};
