#pragma once

#include "pages/KControlBaseComponent.h"

/** The base of the CAN-bus panel's controls: a control that stands for one element of the
    panel (CONTROL_ID, one byte). Its dial and button kinds differ only by their object ID and
    view. Message thread. */
class KControlCANControlComponent : public KControlBaseComponent
{
public:
    KControlCANControlComponent() = default;

    /** The control's clone, then the control ID into a clone of this family; another class:
        a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then CONTROL_ID (its low 8 bits; 0 when absent). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then CONTROL_ID when not 0. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The control's properties without the value unit switch (95). */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    juce::uint8 KgetControlID() const noexcept { return controlID; }
    void KsetControlID (juce::uint8 id) noexcept { controlID = id; }

    /** Has no web form: writes nothing on a web page, with a level-2 line. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

private:
    juce::uint8 controlID = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlCANControlComponent)
};

/** The CAN panel's knob. */
class KControlCANDialComponent : public KControlCANControlComponent
{
public:
    KControlCANDialComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlCANDialComponent)
};

/** A key of the CAN panel. */
class KControlCANButtonComponent : public KControlCANControlComponent
{
public:
    KControlCANButtonComponent() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlCANButtonComponent)
};
