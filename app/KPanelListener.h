#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What a workspace panel asks of its owner: the console for the top-level panels, the editor
    panel for the panels it opened. The pointer is the asking panel's component, null when the
    panel is null. The operations keep their order. Message thread. */
class KPanelListener
{
public:
    virtual ~KPanelListener() = default;

    /** The panel's save button was pressed. */
    virtual void KpanelSaveRequest (juce::Component* panel) = 0;

    /** The panel's close button was pressed. */
    virtual void KpanelCloseHandler (juce::Component* panel) = 0;

    /** The panel's display took a drop or a paste: the panel wants to become the active one. */
    virtual void KpanelActivationRequest (juce::Component* panel) = 0;

    /** The panel's display reported the preset number. */
    virtual void KpanelPresetNotification (juce::uint16 presetNumber) = 0;
};
