#pragma once

/** What a page button or logout button asks of the run-time display that shows it. The
    display passes each request on to its hosts; the button never changes the page itself.
    Message thread only. */
class KGUIDrawingPageButtonListener
{
public:
    virtual ~KGUIDrawingPageButtonListener() = default;

    /** A page button was pressed; pageIndex is the page it opens. */
    virtual void KpageChangeRequestHandler (int pageIndex) = 0;
    /** A page logout button was pressed. */
    virtual void KpageLogoutRequestHandler() = 0;
    /** A panel logout button was pressed. */
    virtual void KpanelLogoutRequestHandler() = 0;
};
