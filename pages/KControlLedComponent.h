#pragma once

#include "pages/KControlBaseComponent.h"

/** The single indicator of control pages: lit when the control's current value reaches its
    threshold (or, inverted, while it does not). It adds the threshold (THRESHOLD), the lit
    colour (LED_COLOR) and the invert flag (REVERSE); its inspector properties and its entry on
    a web control page. Message thread. */
class KControlLedComponent : public KControlBaseComponent
{
public:
    KControlLedComponent();
    ~KControlLedComponent() override;

    /** Threshold 0, empty colour, not inverted; then the control's initialisation; online
        state off and a size of 70 by 30. */
    void KobjectInitialize() override;

    /** The control's clone, then into a clone that is a LED all three fields; another class:
        a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then THRESHOLD (0 when absent), LED_COLOR and REVERSE
        ("TRUE" exactly). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then THRESHOLD when not 0, LED_COLOR (escaped) when not
        empty, REVERSE when set. False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The control's properties, then 29 threshold, 30 colour, 32 invert; read-only unless
        both flags are set and the control is editable. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The control's edits first; then the LED's, each always a change ("DEFAULT" clears the
        colour), marked modified. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The "Led" web entry on the control's frame with reverse, threshold and colour, then
        its HTML block; the value field is read-only when the control is not controllable. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** The value at or above which the LED is on. */
    juce::int32 KgetThreshold() const noexcept { return threshold; }
    void KsetThreshold (juce::int32 value) noexcept { threshold = value; }

    /** A colour name; empty for the view's default. */
    const juce::String& KgetLEDColour() const noexcept { return ledColour; }
    void KsetLEDColour (const juce::String& name) { ledColour = name; }

    bool KisReverse() const noexcept { return reverse; }
    void KsetReverse (bool flag) noexcept { reverse = flag; }

private:
    juce::int32 threshold = 0;
    juce::String ledColour;
    bool reverse = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlLedComponent)
};
