#pragma once

class KSelectableDisplay;

/** Told by a display about its selection, its content, swipes and zoom steps; the workspace
    panels implement it. Every notification goes to the display's listeners the most recently
    added first; a listener may remove itself while it is called. Message thread. */
class KSelectableDisplayListener
{
public:
    virtual ~KSelectableDisplayListener() = default;

    virtual void KdisplaySelectionChanged (KSelectableDisplay* display) = 0;
    /** Preset values of selected views were copied or removed. */
    virtual void KselectableDisplayContentChanged (KSelectableDisplay* display) = 0;
    /** 0 up, 1 down, 2 left, 3 right. */
    virtual void KselectableDisplaySwipe (int direction) = 0;
    /** +0.01 or -0.01. */
    virtual void KzoomStepRequested (float step) = 0;
};
