#pragma once

#include <juce_core/juce_core.h>

class KBaseObject;
class KBaseDevice;
class KComponent;

/** What an editor asks of the workspace panel that shows it: open or close the panels of a
    module, a device or a child container, and follow the editor's size and drags. Implemented
    by the editor panels; the editors call every registered listener, the newest first. The
    slots keep their order. Message thread only. */
class KEditorListener
{
public:
    virtual ~KEditorListener() = default;

    virtual void KeditContainerRequest (juce::uint16 componentID, int index, KBaseObject* container, int flag) = 0;
    virtual void KcloseContainerEditorRequest (juce::uint16 componentID, KBaseObject* container) = 0;
    virtual void KeditDSPParameterRequest (juce::uint16 componentID, KComponent* module) = 0;
    virtual void KeditAWDSPParameterRequest (juce::uint16 componentID, KComponent* module) = 0;
    /** The three parts are the device's system components as its schematic reports them. */
    virtual void KeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, KBaseObject* device, KComponent* first,
                                                       KComponent* second, KComponent* third) = 0;
    /** The preamp panel of an IO card module: its name, the card, its slot and channel count. */
    virtual void KeditDSPMicPreParameterRequest (juce::uint16 componentID, const juce::String& name, KComponent* card, int slot, int channels) = 0;
    virtual void KeditDeviceResourceRequest (juce::uint16 componentID, KBaseObject* device) = 0;
    virtual void KcloseParameterEditorRequest (juce::uint16 componentID) = 0;
    virtual void KisParameterEditorOpen (juce::uint16 componentID, bool& open) = 0;
    virtual void KeditCTLParameterRequest (juce::uint16 componentID, KComponent* module) = 0;
    virtual void KeditDeviceControlContainerRequest (juce::uint16 componentID, KBaseObject* device) = 0;
    virtual void KcloseDeviceEditorRequest (juce::uint16 componentID, KBaseObject* device) = 0;
    virtual void KeditComponentRemoveRequest (juce::uint16 componentID) = 0;
    virtual void KeditorResized (int width, int height) = 0;
    virtual void KeditorDragOver (int x, int y) = 0;
};
