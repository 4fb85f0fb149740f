#pragma once

#include "pages/KControlBaseComponent.h"

class KCalvoriaMiniPanelConfig;

/** The base of the mini panel's controls (its keys and its knob): a control that stands for
    one key or knob of the panel (CONTROLLER_ID) and contributes the 64-byte records of its
    parameters to the panel's configuration image. It is saved as the control's COMPONENT
    element with its controller ID and label; its dial and button kinds belong to the
    control-page subsystem and are not here yet. Message thread. */
class KControlMiniControlComponent : public KControlBaseComponent
{
public:
    KControlMiniControlComponent();
    ~KControlMiniControlComponent() override;

    /** Appends one record per identifier at the image's write position (device ID, module
        ID, module type, the first 8 bytes of the module definition name, channel, aux,
        parameter number, the effective maximum, minimum and step, VALUE, CONTROLLER_ID and a
        control ID of 0), or one record of 0xFF bytes for a control without identifiers.
        Records stop at the image's end: true when the last one ended there, false when a
        record would have been cut short. The device list serves controls that address every
        device of a list, which this base does not hold. */
    virtual bool KwritePanelRecords (const juce::Array<juce::uint64>& devices, KCalvoriaMiniPanelConfig& image);

    /** The control's clone, then into a clone of this family the controller ID and the
        label; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then CONTROLLER_ID (its low 8 bits; 0 when absent) and
        MINI_LABEL (empty when absent). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then CONTROLLER_ID when not 0 and MINI_LABEL (escaped) when
        not empty; false at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    juce::uint8 KgetControllerID() const noexcept { return controllerID; }
    void KsetControllerID (juce::uint8 id) noexcept { controllerID = id; }

    /** The text the panel shows for the key or knob. */
    const juce::String& KgetMiniLabel() const noexcept { return miniLabel; }
    void KsetMiniLabel (const juce::String& text) { miniLabel = text; }

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

private:
    juce::uint8 controllerID = 0;
    juce::String miniLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlMiniControlComponent)
};
