#pragma once

#include "pages/KControlBaseComponent.h"

/** The dial control: a control whose style (DIAL_TYPE, 1 to 12) says how its view draws it,
    from a round dial to sliders, steppers, an option box and radio buttons. It keeps the
    texts shown at the ends of the range, the option and radio texts, the knob and rail
    colours of the custom styles, the switch that forbids typing a value and a display
    remapping that shows the control's range on another scale (CTL_REMAP ...). It reads and
    writes them as its own attributes of the control's COMPONENT element, offers them to the
    inspector, converts values for its view and writes its entry on a web control page.
    Message thread. */
class KControlDialComponent : public KControlBaseComponent
{
public:
    /** The styles that the processor control panel sets by name. */
    static constexpr int kDialStyle = 1;
    static constexpr int kHorizontalSimpleSliderStyle = 10;

    KControlDialComponent();
    ~KControlDialComponent() override;

    /** Style 2, empty texts (the definition name stays), both flags off, remap limits 0.0,
        0 decimals; then the control's initialisation; then the online state off and a size
        of 50 by 100. */
    void KobjectInitialize() override;

    /** The control's clone, then into a clone that is a dial every field but the definition
        name; another class: a log line. */
    void KobjectClone (KBaseObject* clone, bool flag) override;

    /** The control's attributes, then DIAL_TYPE (0 when absent), the labels and colours
        (empty when absent), NO_TEXT_INPUT and CTL_REMAP ("TRUE" exactly), CTL_REMAP_MAX (1.0
        when absent), CTL_REMAP_MIN, CTL_REMAP_DEC, CTL_REMAP_UNIT and DEF_NAME. A dial
        without type takes it from its definition name ("Dial" 1, "VerticalSlider" 2,
        "HorizontalSlider" 3, "TextDial" 4, "UpDownDial" 5, "UpDownScaleDial" 6, "OptionDial"
        7; any other leaves 0). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The control's attributes, then DIAL_TYPE when not 0, the labels and colours when not
        empty, NO_TEXT_INPUT when set, the five remap attributes only while remapping is on
        (the unit even when empty), DEF_NAME with the chain flag. Free texts are escaped.
        False at the first failed write. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The control's properties, then 86 the style; 90 and 91 the end labels (not 12); 164
        no text input (not 7, 12); 93 and 94 the colours (9, 10, 11); 92 the option labels
        (7 over a 3rd-party, generic or Lua-driver parameter); for 12 the action value as the
        choice 27 or the text 26 and 204 the radio label, withdrawing 145; with remapping on
        169 to 172, withdrawing 23, 24, 25, 90 and 91 for the whole selection. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The control's edits first; then the dial's. "DEFAULT" clears a colour; a remap maximum
        must stay above the minimum and the minimum below the maximum. True when the dial
        changed, marked modified. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The dial's web entry on the control's frame: opening, identity line with the style's
        object type and K_<COMP_ID>, the control's common properties, the colour line of the
        custom styles (9, 10, 11; texts escaped as JavaScript strings), closing; then the HTML
        block of the style. A style outside 1 to 12 writes empty object-type quotes and no
        HTML. False when the control's part fails, with the opening and identity line written
        and the counter raised. */
    bool KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                            int& pageIndex, int& objectCounter) override;

    /** Remapping off: the control's texts. On: the number on the remap scale with the remap
        decimals, and the remap unit when SHOW_UNIT is set; kept as the last remapped text. */
    juce::String KgetValueText() const override;
    juce::String KgetControlValueText (juce::int32 raw) const override;

    /** Remapping off: the control's operations. On: the value is a number on the remap scale,
        turned into a raw value of the control's range and then into its display units before
        the control's operation takes it. */
    juce::var KsetValueFromDouble (double value) override;
    juce::int32 KgetDSPValue (double value) const override;
    juce::int32 KgetDSPValueInRange (double value) const override;
    double KgetDoubleValue (juce::int32 raw) const override;

    /** The scale value of a raw value, and the raw value (cut toward zero) of a scale value.
        When the control's limits or the remap limits are equal the value passes unconverted. */
    double KremapToScale (juce::int32 raw) const;
    juce::int32 KremapFromScale (double value) const;

    /** The styles of the older names, and "CompactDial"; a horizontal slider is laid on its
        side. */
    void KtakeStyleOfDefinition (const juce::String& definitionName) override;

    /** Stores the style; neither marks the control modified nor tells anybody. */
    void KsetDialType (int type) noexcept { dialType = type; }
    int KgetDialType() const noexcept { return dialType; }

    /** The style becomes the horizontal simple slider (10). */
    void KsetHorizontalSimpleSliderType() noexcept { dialType = kHorizontalSimpleSliderStyle; }

    const juce::String& KgetMaxLabel() const noexcept { return maxLabel; }
    void KsetMaxLabel (const juce::String& text) { maxLabel = text; }
    const juce::String& KgetMinLabel() const noexcept { return minLabel; }
    void KsetMinLabel (const juce::String& text) { minLabel = text; }

    /** Blank-separated texts that the option box shows as its values. */
    const juce::String& KgetOptionLabel() const noexcept { return optionLabel; }
    void KsetOptionLabel (const juce::String& text) { optionLabel = text; }
    const juce::String& KgetRadioLabel() const noexcept { return radioLabel; }
    void KsetRadioLabel (const juce::String& text) { radioLabel = text; }

    /** Colour names of the custom styles; empty for the style's default. */
    const juce::String& KgetKnobColour() const noexcept { return knobColour; }
    void KsetKnobColour (const juce::String& text) { knobColour = text; }
    const juce::String& KgetRailColour() const noexcept { return railColour; }
    void KsetRailColour (const juce::String& text) { railColour = text; }

    bool KisNoTextInput() const noexcept { return noTextInput; }
    void KsetNoTextInput (bool flag) noexcept { noTextInput = flag; }

    /** Remapping is switched on only by CTL_REMAP in a file (and by a clone). */
    bool KisRemapOn() const noexcept { return remapOn; }
    double KgetRemapMaximum() const noexcept { return remapMaximum; }
    double KgetRemapMinimum() const noexcept { return remapMinimum; }
    juce::int32 KgetRemapDecimals() const noexcept { return remapDecimals; }
    const juce::String& KgetRemapUnit() const noexcept { return remapUnit; }

    /** The name of the style the dial was made from in older files; not cloned. */
    const juce::String& KgetDefinitionName() const noexcept { return definitionName; }
    void KsetDefinitionName (const juce::String& name) { definitionName = name; }

private:
    /** The remapped text of a raw value, which also becomes the last remapped text. */
    const juce::String& kremappedText (juce::int32 raw) const;

    /** The action value of the radio buttons: as choices 27 when the control has value texts
        and a usable step, else as the text 26. */
    void kofferRadioValue (KObjectPropertyList& list, bool readOnly);

    /** The edit of choice 27; true when the action value changed. */
    bool ksetRadioValue (const juce::String& choice);

    int dialType = kDialStyle;
    juce::String maxLabel;
    juce::String minLabel;
    juce::String optionLabel;
    juce::String radioLabel;
    juce::String knobColour;
    juce::String railColour;
    bool noTextInput = false;
    juce::String definitionName;
    bool remapOn = false;
    double remapMaximum = 0.0;
    double remapMinimum = 0.0;
    juce::int32 remapDecimals = 0;
    juce::String remapUnit;
    mutable juce::String remappedText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlDialComponent)
};
