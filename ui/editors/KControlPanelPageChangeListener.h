#pragma once

/** A host of a run-time control display (a control panel, a multi-page panel) hears through
    this which page the display's buttons ask for; the host decides what happens. Message
    thread only. */
class KControlPanelPageChangeListener
{
public:
    virtual ~KControlPanelPageChangeListener() = default;

    virtual void KpageChangeRequestHandler (int pageIndex) = 0;
    virtual void KpageLogoutRequestHandler() = 0;
    virtual void KpanelLogoutRequestHandler() = 0;
};
