#pragma once

#include "pages/KControlBaseComponent.h"

class KCalvoriaMiniPanelConfig;
class KDSPParameterID;

/** The base of the mini panel's controls (its keys and its knob): a control that stands for
    one key or knob of the panel (CONTROLLER_ID) and contributes the 64-byte records of its
    parameters to the panel's configuration image. It is saved as the control's COMPONENT
    element with its controller ID and label; the panel's knob and keys are its dial and
    button kinds below. Message thread. */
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
        record would have been cut short. A control addressing every device writes its
        records once per device of the list, in order, with that device's ID. */
    virtual bool KwritePanelRecords (const juce::Array<juce::uint64>& devices, KCalvoriaMiniPanelConfig& image);

    /** Not inverted, then the control's defaults. */
    void KobjectInitialize() override;

    /** The control's clone, then into a clone of this family the reverse flag, the
        controller ID and the label; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's properties with the label (33), without the value unit switch (95). */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The control's, then the label (33, any text); other numbers answer false. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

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

    /** REVERSE of a mini button: 1 is inverted; other values are kept as read. */
    juce::uint8 KgetReverse() const noexcept { return reverse; }

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

protected:
    juce::uint8 reverse = 0;

private:
    bool kwriteRecord (const KDSPParameterID& identifier, juce::uint64 deviceID, KCalvoriaMiniPanelConfig& image) const;

    juce::uint8 controllerID = 0;
    juce::String miniLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlMiniControlComponent)
};

/** The panel's knob: the mini control as it is. */
class KControlMiniDialComponent : public KControlMiniControlComponent
{
public:
    KControlMiniDialComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlMiniDialComponent)
};

/** A key of the panel: inverted indication (REVERSE) and, as an action button (AS_ACTION),
    sending VALUE on a press instead of toggling between 0 and 1. */
class KControlMiniButtonComponent : public KControlMiniControlComponent
{
public:
    KControlMiniButtonComponent() = default;

    /** The mini control's clone, then as-action into a mini-button clone. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The mini control's attributes, then REVERSE (low 8 bits, 0 when absent) and AS_ACTION
        (exactly "TRUE"). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The mini control's attributes, then REVERSE when not 0 and AS_ACTION when set. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The mini control's, then Invert (32), the button kind (28), the action value of an
        action button (26 or 27), without the range properties 23 to 25. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The mini control's, then Invert (32), the button kind (28) and the action value (26,
        27). A changed kind sets VALUE to the effective minimum (action) or unsets it
        (toggle). */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    bool KisAsAction() const noexcept { return asAction; }
    /** AS_ACTION; neither marks the control modified nor tells anybody. */
    void KsetAsAction (bool flag) noexcept { asAction = flag; }

private:
    bool asAction = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlMiniButtonComponent)
};
