/*
 * Turns each listener callback into a short text and a component pointer, appended together to two
 * parallel lists.
 */
#pragma once

#include "app/KPanelListener.h"

namespace KTest
{
    /** Records what a panel asks of its owner, in order, with the panel that asked. */
    class KPanelRequestRecorder : public KPanelListener
    {
    public:
        void KpanelSaveRequest (juce::Component* panel) override { record ("save", panel); }
        void KpanelCloseHandler (juce::Component* panel) override { record ("close", panel); }
        void KpanelActivationRequest (juce::Component* panel) override { record ("activate", panel); }
        /* This callback names no panel, so null keeps the lists equally long; number 3 records
           "preset 3". */
        void KpanelPresetNotification (juce::uint16 number) override { record ("preset " + juce::String (number), nullptr); }

        juce::StringArray calls;
        /* Entry i belongs to calls[i]; the pointers are not owned and may outlive their panels. */
        juce::Array<juce::Component*> panels;

    private:
        void record (const juce::String& call, juce::Component* panel)
        {
            calls.add (call);
            panels.add (panel);
        }
    };
}
