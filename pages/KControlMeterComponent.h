#pragma once

#include "pages/KControlBaseComponent.h"

/** The level meter of control pages: a bar of LEDs, vertical or horizontal, with or without a
    peak mark, showing the control's current value without changing it. It adds its style
    (METER_TYPE), LED count (NUM_LED), lit and unlit colours, the labels shown at the range's
    ends and the definition name older files carry; its inspector properties and its entry on
    a web control page. Message thread. */
class KControlMeterComponent : public KControlBaseComponent
{
public:
    /** 1 "Vertical Meter", 2 "Horizontal Meter", 3 "Vertical Peak Meter", 4 "Horizontal Peak
        Meter"; 0 when nothing set it. */
    static constexpr juce::int32 kNoMeterType = 0;
    static constexpr juce::int32 kDefaultLEDCount = 16;
    static constexpr juce::int32 kMaximumLEDCount = 32;

    KControlMeterComponent();
    ~KControlMeterComponent() override;

    /** Type 1, 16 LEDs, empty colours and labels; then the control's initialisation; online
        state off and a size of 50 by 100. The definition name stays. */
    void KobjectInitialize() override;

    /** The control's clone, then into a clone that is a meter every field but the definition
        name; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then NUM_LED (16 when absent, above 32 taken as 32), the
        colours, METER_TYPE (0 when absent), the labels and DEF_NAME. A meter without type
        takes it from its definition name ("VerticalPeakMeter" 3, "VerticalMeter" 1,
        "HorizontalPeakMeter" 4, "HorizontalMeter" 2; any other leaves 0). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then NUM_LED when not 16, METER_TYPE when not 0, the colours
        and labels when not empty and DEF_NAME with the chain flag; texts escaped. False at the
        first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The control's properties, then 87 type, 75 LED count, 76 and 77 the colours, 90 and 91
        the labels; read-only unless both flags are set and the control is editable. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The control's edits first; then the meter's: the type and the labels only when they
        change, the LED count and the colours ("DEFAULT" clears one) always. True when the
        meter took the value, marked modified. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The meter's web entry on the control's frame: the identity line with its type's web
        name, the control's common properties, its colours; then the HTML block of its
        direction. A type outside 1 to 4 writes an empty object type and no HTML. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    juce::int32 KgetMeterType() const noexcept { return meterType; }
    void KsetMeterType (juce::int32 type) noexcept { meterType = type; }

    /** LEDs over the full range; at most 32 after loading, not raised when below 1. */
    juce::int32 KgetLEDCount() const noexcept { return ledCount; }
    void KsetLEDCount (juce::int32 count) noexcept { ledCount = count; }

    /** Colour names; empty for the view's default. */
    const juce::String& KgetLEDColour() const noexcept { return ledColour; }
    void KsetLEDColour (const juce::String& name) { ledColour = name; }
    const juce::String& KgetLEDOffColour() const noexcept { return ledOffColour; }
    void KsetLEDOffColour (const juce::String& name) { ledOffColour = name; }

    /** Texts shown instead of the value at the range's maximum and minimum. */
    const juce::String& KgetMaximumLabel() const noexcept { return maximumLabel; }
    void KsetMaximumLabel (const juce::String& text) { maximumLabel = text; }
    const juce::String& KgetMinimumLabel() const noexcept { return minimumLabel; }
    void KsetMinimumLabel (const juce::String& text) { minimumLabel = text; }

    /** The style name older files carry; read to derive a missing type; not cloned. */
    const juce::String& KgetDefinitionName() const noexcept { return definitionName; }
    void KsetDefinitionName (const juce::String& name) { definitionName = name; }

    /** The styles of the definition names; a horizontal meter is laid on its side. */
    void KtakeStyleOfDefinition (const juce::String& definitionName) override;

private:
    juce::int32 meterType = 1;
    juce::int32 ledCount = kDefaultLEDCount;
    juce::String ledColour;
    juce::String ledOffColour;
    juce::String maximumLabel;
    juce::String minimumLabel;
    juce::String definitionName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlMeterComponent)
};
