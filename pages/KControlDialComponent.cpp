/*
 * Keeps the style, labels, colours and optional second scale of a dial-like control, and carries
 * them through cloning, XML, the inspector and a web page, each time on top of the base control's
 * part. With remapping on, value texts go through KremapToScale, and numbers given on that scale
 * go back through KremapFromScale before the base methods see them; with it off the base methods
 * answer alone. The style number decides which inspector properties are offered, whether the
 * custom colours are exported and which entry of the web form table is written.
 */
#include "pages/KControlDialComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "pages/KPageXmlNames.h"

#include <cmath>

namespace
{
    constexpr int dialNoType = 0;
    constexpr int dialDefaultType = 2;
    constexpr int dialHorizontalSlider = 3;
    constexpr int dialCompactDial = 8;
    constexpr int dialOptionBox = 7;
    constexpr int dialRadioButtons = 12;
    constexpr int dialDefaultWidth = 50;
    constexpr int dialDefaultHeight = 100;
    // Used for an element without CTL_REMAP_MAX, which together with the minimum's default gives a
    // scale of 0 to 1. KobjectInitialize sets both limits to 0 instead, an empty scale on which
    // values pass unchanged.
    constexpr double dialRemapMaximumOfFile = 1.0;

    bool dialIsStyle (int type) { return type >= 1 && type <= dialRadioButtons; }
    // Gates the knob and rail colours in two places, the inspector list and the web script entry,
    // so both follow the same set of styles.
    bool dialHasCustomColours (int type) { return type == 9 || type == 10 || type == 11; }

    /** The type that an element without DIAL_TYPE takes from its definition name. */
    int dialTypeOfDefinition (const juce::String& name)
    {
        // The style is the position in this table plus one: "Dial" gives 1, "OptionDial" gives 7.
        // Reordering the names or inserting one would change the style of elements that carry only
        // a definition name. The comparison is exact, including case.
        static const char* const names[] = { "Dial", "VerticalSlider", "HorizontalSlider", "TextDial",
                                             "UpDownDial", "UpDownScaleDial", "OptionDial" };

        for (int i = 0; i < (int) juce::numElementsInArray (names); ++i)
            if (name == names[i])
                return i + 1;

        return dialNoType;
    }

    /** A double as a raw value, cut toward zero and held within the 32-bit range. */
    juce::int32 dialCutToRaw (double value)
    {
        // Has to come before the limiting: NaN fails every comparison, so it would pass through
        // the limits and reach the integer cast, whose result is then undefined.
        if (std::isnan (value))
            return 0;

        // The limits are applied before the cast because converting a double outside the 32-bit
        // range is undefined. 3000000000.0 becomes 2147483647, and -2.7 becomes -2.
        return (juce::int32) juce::jlimit (-2147483648.0, 2147483647.0, std::trunc (value));
    }
}

KControlDialComponent::KControlDialComponent() = default;
KControlDialComponent::~KControlDialComponent() = default;

void KControlDialComponent::KtakeStyleOfDefinition (const juce::String& definitionName)
{
    // The compact dial has no older name, but its palette entry is named as its web type.
    const int type = definitionName == "CompactDial" ? dialCompactDial : dialTypeOfDefinition (definitionName);
    // An unknown name leaves both the style and the size as they were.
    if (type == dialNoType)
        return;

    dialType = type;
    // The horizontal slider lies on its side, so it takes the default measures swapped, 100 wide
    // and 50 high. The position is kept, and the other styles keep the size they have.
    if (type == dialHorizontalSlider)
        KsetComponentSizeAndPosition (KgetX(), KgetY(), dialDefaultHeight, dialDefaultWidth);
}

void KControlDialComponent::KobjectInitialize()
{
    dialType = dialDefaultType;
    maxLabel = {};
    minLabel = {};
    optionLabel = {};
    radioLabel = {};
    knobColour = {};
    railColour = {};
    noTextInput = false;
    remapOn = false;
    remapMaximum = 0.0;
    remapMinimum = 0.0;
    remapDecimals = 0;
    remapUnit = {};
    remappedText = {};

    // The base initialisation runs after the dial's own fields are reset and before the two calls
    // below, so the cleared online state and the 50 by 100 size are what remains at the end. The
    // definition name is not reset here.
    KControlBaseComponent::KobjectInitialize();
    kclearOnlineState();
    KsetComponentSizeAndPosition (KgetX(), KgetY(), dialDefaultWidth, dialDefaultHeight);
}

void KControlDialComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    // Runs before the class check, so a clone of another class still receives the base part and
    // misses only the dial's fields.
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlDialComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlDialComponent::KobjectClone: Invalid object type!");
        return;
    }

    // The definition name is not among the copied fields, so the clone keeps its own.
    target->dialType = dialType;
    target->maxLabel = maxLabel;
    target->minLabel = minLabel;
    target->optionLabel = optionLabel;
    target->radioLabel = radioLabel;
    target->knobColour = knobColour;
    target->railColour = railColour;
    target->noTextInput = noTextInput;
    target->remapOn = remapOn;
    target->remapMaximum = remapMaximum;
    target->remapMinimum = remapMinimum;
    target->remapDecimals = remapDecimals;
    target->remapUnit = remapUnit;
    target->remappedText = remappedText;
}

// Every dial field is assigned, with a default when its attribute is absent, so loading into a
// control that was used before leaves no old dial value behind. When the base part fails, the
// dial's fields stay untouched.
bool KControlDialComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    dialType = kreadLeadingInteger (element, KPageXml::DIAL_TYPE, dialNoType);
    maxLabel = KUtility::KreadLineTextAttribute (element, KPageXml::MAX_LABEL);
    minLabel = KUtility::KreadLineTextAttribute (element, KPageXml::MIN_LABEL);
    optionLabel = KUtility::KreadLineTextAttribute (element, KPageXml::OPTION_LABEL);
    radioLabel = KUtility::KreadLineTextAttribute (element, KPageXml::RADIO_LABEL);
    knobColour = element.getStringAttribute (KPageXml::KNOB_COLOR);
    railColour = element.getStringAttribute (KPageXml::RAIL_COLOR);
    noTextInput = kreadBoolAttribute (element, KPageXml::NO_TEXT_INPUT);
    remapOn = kreadBoolAttribute (element, KPageXml::CTL_REMAP);
    remapMaximum = element.getDoubleAttribute (KPageXml::CTL_REMAP_MAX, dialRemapMaximumOfFile);
    remapMinimum = element.getDoubleAttribute (KPageXml::CTL_REMAP_MIN, 0.0);
    remapDecimals = kreadLeadingInteger (element, KPageXml::CTL_REMAP_DEC, 0);
    remapUnit = element.getStringAttribute (KPageXml::CTL_REMAP_UNIT);
    definitionName = element.getStringAttribute (KObjectXml::DEF_NAME);

    // Needs the definition name read just above. An explicit DIAL_TYPE wins over the name, and a
    // name outside the table, "CompactDial" included, leaves the style at 0. Unlike
    // KtakeStyleOfDefinition this does not change the size.
    if (dialType == dialNoType && definitionName.isNotEmpty())
        dialType = dialTypeOfDefinition (definitionName);

    return true;
}

// The remap attributes are written as a group and only while remapping is on. An element saved
// with it off therefore loads with the default limits 1 and 0, no decimals and an empty unit.
bool KControlDialComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KControlBaseComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // Decides about DEF_NAME alone among the dial's attributes.
    const bool chain = c != 0;
    // An attribute whose condition is false counts as written, so the chain of && below goes on
    // past it and stops only at a write that really failed.
    const auto text = [&stream] (bool condition, const char* name, const juce::String& value)
    {
        return ! condition || kwriteAttribute (stream, name, KUtility::KescapeXMLText (value));
    };
    // For numbers and the fixed TRUE text, which hold no character that XML would need escaped.
    const auto plain = [&stream] (bool condition, const char* name, const juce::String& value)
    {
        return ! condition || kwriteAttribute (stream, name, value);
    };

    // The remap limits in the framework's plain double text ("1", "-2.5"), which files of
    // every version read back with the same value. DEF_NAME is escaped as well: a name read
    // back from a file may hold any text, and it must not break the element.
    return plain (dialType != dialNoType, KPageXml::DIAL_TYPE, juce::String (dialType))
        && text (maxLabel.isNotEmpty(), KPageXml::MAX_LABEL, maxLabel)
        && text (minLabel.isNotEmpty(), KPageXml::MIN_LABEL, minLabel)
        && text (optionLabel.isNotEmpty(), KPageXml::OPTION_LABEL, optionLabel)
        && text (radioLabel.isNotEmpty(), KPageXml::RADIO_LABEL, radioLabel)
        && text (knobColour.isNotEmpty(), KPageXml::KNOB_COLOR, knobColour)
        && text (railColour.isNotEmpty(), KPageXml::RAIL_COLOR, railColour)
        && plain (noTextInput, KPageXml::NO_TEXT_INPUT, KObjectXml::TRUE_TEXT)
        && plain (remapOn, KPageXml::CTL_REMAP, KObjectXml::TRUE_TEXT)
        && plain (remapOn, KPageXml::CTL_REMAP_MAX, juce::String (remapMaximum))
        && plain (remapOn, KPageXml::CTL_REMAP_MIN, juce::String (remapMinimum))
        && plain (remapOn, KPageXml::CTL_REMAP_DEC, juce::String (remapDecimals))
        && text (remapOn, KPageXml::CTL_REMAP_UNIT, remapUnit)
        && text (chain && definitionName.isNotEmpty(), KObjectXml::DEF_NAME, definitionName);
}

//==============================================================================
double KControlDialComponent::KremapToScale (juce::int32 raw) const
{
    // The limits are widened to 64 bits so that the differences below cannot overflow: a range
    // from -2147483648 to 2147483647 spans more than 32 signed bits hold.
    const juce::int64 lo = KgetMinimumValue();
    const juce::int64 hi = KgetMaximumValue();

    // Equal limits on either side leave no scale to map onto: the value passes as it is.
    if (hi == lo || remapMaximum == remapMinimum)
        return (double) raw;

    // A straight line through both pairs of limits. With a raw range of -100 to 100 and a scale of
    // 0 to 10, raw 50 gives 150 * 10 / 200 + 0 = 7.5. Nothing is clamped: raw 150 gives 12.5,
    // beyond the scale's end.
    return (double) ((juce::int64) raw - lo) * (remapMaximum - remapMinimum) / (double) (hi - lo) + remapMinimum;
}

juce::int32 KControlDialComponent::KremapFromScale (double value) const
{
    const juce::int64 lo = KgetMinimumValue();
    const juce::int64 hi = KgetMaximumValue();

    // Uses the same test as KremapToScale, so both directions switch to passing values through
    // together. It also keeps the division below from having a zero divisor.
    if (hi == lo || remapMaximum == remapMinimum)
        return dialCutToRaw (value);

    // The inverse line, with the same limits as above: 7.5 gives 200 * 7.5 / 10 - 100 = 50. The
    // result is cut, not rounded, so 7.49 gives 49.8 and then 49.
    return dialCutToRaw ((double) (hi - lo) * (value - remapMinimum) / (remapMaximum - remapMinimum) + (double) lo);
}

// Builds the text in a member and returns a reference to it, so the next call overwrites what an
// earlier one returned. Both callers return a juce::String by value and so take their copy at
// once. With one decimal, the unit "dB" and a scaled value of 2.5 the text is "2.5dB": no space is
// put in between.
const juce::String& KControlDialComponent::kremappedText (juce::int32 raw) const
{
    // A negative count of decimals from a file has no format of its own: none are shown.
    remappedText = juce::String::formatted ("%." + juce::String (juce::jmax (0, remapDecimals)) + "f", KremapToScale (raw));
    if (KisShowUnit())
        remappedText << remapUnit;
    return remappedText;
}

juce::String KControlDialComponent::KgetValueText() const
{
    if (! remapOn)
        return KControlBaseComponent::KgetValueText();

    // The current value is cut to a 32-bit raw value first, so a fraction in it does not show in
    // the remapped text.
    return kremappedText ((juce::int32) KgetCurrentValue());
}

juce::String KControlDialComponent::KgetControlValueText (juce::int32 raw) const
{
    if (! remapOn)
        return KControlBaseComponent::KgetControlValueText (raw);

    return kremappedText (raw);
}

// Takes a number on the remapped scale when remapping is on. It goes back to a raw value, then
// through KgetControlDoubleValue to the double the base method is given, so storing the value
// stays the base's work.
juce::var KControlDialComponent::KsetValueFromDouble (double value)
{
    if (! remapOn)
        return KControlBaseComponent::KsetValueFromDouble (value);

    return KControlBaseComponent::KsetValueFromDouble (KgetControlDoubleValue (KremapFromScale (value)));
}

juce::int32 KControlDialComponent::KgetDSPValue (double value) const
{
    if (! remapOn)
        return KControlBaseComponent::KgetDSPValue (value);

    // The same two conversions as in KsetValueFromDouble. Handing the scaled number straight to
    // the base would treat it as a value on the control's own scale.
    return KControlBaseComponent::KgetDSPValue (KgetControlDoubleValue (KremapFromScale (value)));
}

juce::int32 KControlDialComponent::KgetDSPValueInRange (double value) const
{
    if (! remapOn)
        return KControlBaseComponent::KgetDSPValueInRange (value);

    // Differs from KgetDSPValue only in the base method that ends the path; the conversion before
    // it must stay the same in both.
    return KControlBaseComponent::KgetDSPValueInRange (KgetControlDoubleValue (KremapFromScale (value)));
}

double KControlDialComponent::KgetDoubleValue (juce::int32 raw) const
{
    if (! remapOn)
        return KControlBaseComponent::KgetDoubleValue (raw);

    // With remapping on, the argument is read as a number on the remapped scale. For a raw range
    // of -100 to 100 and a scale of 0 to 10, an argument of 5 maps to raw 0. The control's double
    // for that raw value is then cut to an integer, because the base method takes one.
    return KControlBaseComponent::KgetDoubleValue (dialCutToRaw (KgetControlDoubleValue (KremapFromScale ((double) raw))));
}

//==============================================================================
namespace
{
    // Inspector property numbers of the dial.
    constexpr int dialPropertyMaximum = 23;
    constexpr int dialPropertyMinimum = 24;
    constexpr int dialPropertyStep = 25;
    constexpr int dialPropertyActionValueText = 26;
    constexpr int dialPropertyActionValueChoice = 27;
    constexpr int dialPropertyType = 86;
    constexpr int dialPropertyMaxLabel = 90;
    constexpr int dialPropertyMinLabel = 91;
    constexpr int dialPropertyOptionLabel = 92;
    constexpr int dialPropertyKnobColour = 93;
    constexpr int dialPropertyRailColour = 94;
    constexpr int dialPropertyDisplayUnit = 145;
    constexpr int dialPropertyNoTextInput = 164;
    constexpr int dialPropertyRemapMaximum = 169;
    constexpr int dialPropertyRemapMinimum = 170;
    constexpr int dialPropertyRemapDecimals = 171;
    constexpr int dialPropertyRemapUnit = 172;
    constexpr int dialPropertyRadioLabel = 204;

    /** The action values the radio buttons offer: from the highest grid value of the range
        down to its lowest, each with its choice number (the value plus one). */
    struct DialRadioGrid
    {
        juce::int64 lowest = 0, step = 0, count = 0;   // count 0: no grid

        // Index 0 is the highest grid value and count - 1 the lowest, so i has to stay below
        // count.
        juce::int64 value (juce::int64 i) const { return lowest + (count - 1 - i) * step; }
    };

    DialRadioGrid dialRadioGrid (int lowest, int highest, int step)
    {
        // A step of 0 (a file may hold STEP 0 for a control without definition) gives no grid.
        if (step <= 0 || highest < lowest)
            return { lowest, step, 0 };

        // The difference is taken in 64 bits, as the limits may lie further apart than an int can
        // hold. For 0 to 12 in steps of 5 the count is 12 / 5 + 1 = 3 and the values are 10, 5 and
        // 0; the upper limit itself is offered only when a step lands on it.
        return { lowest, step, ((juce::int64) highest - lowest) / step + 1 };
    }
}

// Offers the action value in one of three forms: plain text, the control's own list of value
// texts, or choices built from the grid. ksetRadioValue reads the last two back and must tell them
// apart by the same test on the lowest value.
void KControlDialComponent::kofferRadioValue (KObjectPropertyList& list, bool readOnly)
{
    const auto& texts = KgetValueTexts();
    const int lowest = KgetEffectiveMinimum();
    const auto grid = dialRadioGrid (lowest, KgetEffectiveMaximum(), KgetEffectiveStep());
    const auto value = KgetActionValue();

    // The step matters only for a range that starts at 0 or above, since a range reaching below 0
    // takes the ready value list and needs no grid.
    if (texts.isEmpty() || (lowest >= 0 && grid.step <= 0))
    {
        list.KsetProperty (dialPropertyActionValueText, readOnly, KgetControlValueText (value));
        return;
    }

    // Grid choices are numbered value plus one, so a value of -1 would get 0, the number that
    // means none in a value list. These ranges use the control's own texts and numbers instead.
    if (lowest < 0)
    {
        list.KmergeChoices (dialPropertyActionValueChoice, texts, KgetValueTextValues());
        list.KsetProperty (dialPropertyActionValueChoice, readOnly, KgetDSPValueText (value));
        return;
    }

    // The number in brackets keeps values with equal texts apart: a value 3 with the text "Mid" is
    // offered as "Mid (3)". ksetRadioValue builds the same string to find the value again, so the
    // two formats have to change together.
    const auto choiceText = [this] (juce::int64 v) { return KgetDSPValueText ((juce::int32) v) + " (" + juce::String (v) + ")"; };

    juce::StringArray choices;
    juce::Array<int> choiceValues;
    for (juce::int64 i = 0; i < grid.count; ++i)
    {
        choices.add (choiceText (grid.value (i)));
        choiceValues.add ((int) (grid.value (i) + 1));
    }

    // The choices go in before the property is set, so that its text is one of those on offer when
    // the action value lies on the grid.
    list.KmergeChoices (dialPropertyActionValueChoice, choices, choiceValues);
    list.KsetProperty (dialPropertyActionValueChoice, readOnly, choiceText (value));
}

// Turns a chosen text back into an action value and tells whether the value changed. It does not
// report the change; KsetPropertyData does that when the result is true.
bool KControlDialComponent::ksetRadioValue (const juce::String& choice)
{
    const auto& texts = KgetValueTexts();
    if (texts.isEmpty())
        return false;

    const int lowest = KgetEffectiveMinimum();
    // Starting from the present value makes a text that matches no grid entry end as "no change"
    // at the comparison below.
    juce::int32 newValue = KgetActionValue();

    if (lowest < 0)
    {
        // The value list holds each value plus one, so that 0 can mean "none".
        const int index = texts.indexOf (choice);
        const auto values = KgetValueTextValues();
        // A text that is not in the list, or has no number beside it, becomes 0 and is refused
        // like "none". A list number of 3 stands for the value 2.
        const int entry = index >= 0 && index < values.size() ? values[index] : 0;
        if (entry <= 0)
            return false;
        newValue = entry - 1;
    }
    else
    {
        // Every match is taken, so the lowest value of equal texts stays.
        const auto grid = dialRadioGrid (lowest, KgetEffectiveMaximum(), KgetEffectiveStep());
        for (juce::int64 i = 0; i < grid.count; ++i)
        {
            const auto v = (juce::int32) grid.value (i);
            if (KgetDSPValueText (v) + " (" + juce::String (v) + ")" == choice)
                newValue = v;
        }
    }

    if (newValue == KgetActionValue())
        return false;

    KsetActionValue (newValue);
    return true;
}

bool KControlDialComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    // The remap properties do not depend on KisEditable: both flags are enough to open them, while
    // the other dial properties also need an editable control.
    const bool rangeReadOnly = ! (editFlag && editableFlag);
    const int type = dialType;

    list.KsetProperty (dialPropertyType, readOnly, type);

    if (type != dialRadioButtons)
    {
        list.KsetProperty (dialPropertyMaxLabel, readOnly, maxLabel);
        list.KsetProperty (dialPropertyMinLabel, readOnly, minLabel);
    }

    if (type != dialOptionBox && type != dialRadioButtons)
        list.KsetProperty (dialPropertyNoTextInput, readOnly, noTextInput);

    if (dialHasCustomColours (type))
    {
        list.KsetProperty (dialPropertyKnobColour, readOnly, knobColour);
        list.KsetProperty (dialPropertyRailColour, readOnly, railColour);
    }

    // The option label is offered only for an option box whose parameter is of one of these three
    // kinds.
    const int kind = KgetParameterKind();
    if (type == dialOptionBox && (kind == k3rdPartyParameter || kind == kGenericParameter || kind == kLuaDriverParameter))
        list.KsetProperty (dialPropertyOptionLabel, readOnly, optionLabel);

    if (type == dialRadioButtons)
    {
        kofferRadioValue (list, readOnly);
        list.KsetProperty (dialPropertyRadioLabel, readOnly, radioLabel);
        list.KresetProperty (dialPropertyDisplayUnit);
    }

    // Has to stay after the labels are set above, because a remapped dial takes both labels out
    // again, together with the control's own maximum, minimum and step.
    if (remapOn)
    {
        // A negative count of decimals is treated as 0, as in kremappedText, so the limits appear
        // in the same form as the values. With two decimals a maximum of 1 reads "1.00".
        const auto pattern = "%." + juce::String (juce::jmax (0, remapDecimals)) + "f";
        list.KsetProperty (dialPropertyRemapMaximum, rangeReadOnly, juce::String::formatted (pattern, remapMaximum));
        list.KsetProperty (dialPropertyRemapMinimum, rangeReadOnly, juce::String::formatted (pattern, remapMinimum));
        // Passed one higher than stored, so no decimals is 1 here; KsetPropertyData takes the one
        // off again.
        list.KsetProperty (dialPropertyRemapDecimals, rangeReadOnly, remapDecimals + 1);
        list.KsetProperty (dialPropertyRemapUnit, rangeReadOnly, remapUnit);

        for (int number : { dialPropertyMaximum, dialPropertyMinimum, dialPropertyStep, dialPropertyMaxLabel, dialPropertyMinLabel })
            list.KresetProperty (number);
    }

    return true;
}

bool KControlDialComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // The base has the first say. A change it accepts ends the call, so the cases below are
    // reached only for numbers it did not report as changed.
    if (KControlBaseComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // An equal text is no change and is not reported. The field is assigned before the report, so
    // whatever the report sets off already finds the new text.
    const auto setText = [this] (juce::String& field, const juce::String& text)
    {
        if (field == text)
            return false;
        field = text;
        return kreportPropertyChange();
    };

    switch (propertyNumber)
    {
        case dialPropertyType:
        {
            const int newType = (int) value;
            if (newType == dialType)
                return false;
            dialType = newType;
            return kreportPropertyChange();
        }

        case dialPropertyMaxLabel:    return setText (maxLabel, value.toString());
        case dialPropertyMinLabel:    return setText (minLabel, value.toString());
        case dialPropertyOptionLabel: return setText (optionLabel, value.toString());
        case dialPropertyRadioLabel:  return setText (radioLabel, value.toString());
        case dialPropertyRemapUnit:   return setText (remapUnit, value.toString());

        // Only the exact text clears a colour: "default" may be a colour name a page knows.
        case dialPropertyKnobColour:
            return setText (knobColour, value.toString() == "DEFAULT" ? juce::String() : value.toString());
        case dialPropertyRailColour:
            return setText (railColour, value.toString() == "DEFAULT" ? juce::String() : value.toString());

        case dialPropertyNoTextInput:
        {
            const bool flag = (bool) value;
            if (flag == noTextInput)
                return false;
            noTextInput = flag;
            return kreportPropertyChange();
        }

        case dialPropertyActionValueText:
            return ksetActionValueProperty (26, value);

        case dialPropertyActionValueChoice:
            // The && makes the report depend on a real change: an unknown text or the present
            // value returns false without one.
            return ksetRadioValue (value.toString()) && kreportPropertyChange();

        case dialPropertyRemapMaximum:
        {
            // Text that does not start with a number reads as 0 and then has to pass the same test
            // as a typed 0.
            const double number = value.toString().getDoubleValue();
            // The maximum must stay above the minimum, otherwise the edit is dropped. To move a
            // scale from 0 to 1 up to 10 to 20, the maximum has to be set first, because a minimum
            // of 10 is refused while the maximum is still 1.
            if (number == remapMaximum || number <= remapMinimum)
                return false;
            remapMaximum = number;
            return kreportPropertyChange();
        }

        case dialPropertyRemapMinimum:
        {
            const double number = value.toString().getDoubleValue();
            // The mirror of the test for the maximum, so moving a scale downwards needs the
            // minimum first. Together they keep edits from making an empty or reversed scale.
            if (number == remapMinimum || number >= remapMaximum)
                return false;
            remapMinimum = number;
            return kreportPropertyChange();
        }

        case dialPropertyRemapDecimals:
        {
            // A choice number of 3 stores 2 decimals.
            const int decimals = (int) value - 1;
            if (decimals == remapDecimals)
                return false;
            remapDecimals = decimals;
            return kreportPropertyChange();
        }

        default:
            return false;
    }
}

//==============================================================================
namespace
{
    /** One element of a style's HTML block. */
    enum class DialPart
    {
        // The kind fixes an element's id suffix and which div tags it opens or closes, so the
        // elements of a form fit together only in the right order.
        object, slit, thumb, part, valueHolder, valueInput, optionSelect, rotateThumb, offCover
    };

    // The names point to string literals and are not owned. They default to empty text because the
    // select, the rotating thumb and the off cover have their class names in dialElementText.
    struct DialElement
    {
        DialPart kind;
        const char* className = "";
        const char* partName = "";
    };

    struct DialWebForm
    {
        const char* objectType;
        const char* comment;
        std::vector<DialElement> elements;
    };

    std::vector<DialElement> dialValueElements (const char* holder, const char* input)
    {
        // These three belong together in this order: the holder leaves its div open, the input
        // closes it, and the off cover closes the object's div around them.
        return { { DialPart::valueHolder, holder }, { DialPart::valueInput, input }, { DialPart::offCover } };
    }

    std::vector<DialElement> dialJoin (std::vector<DialElement> head, const std::vector<DialElement>& tail)
    {
        // The first list arrives by value, so extending it leaves the caller's list alone, and
        // shared tails can be used for several styles.
        head.insert (head.end(), tail.begin(), tail.end());
        return head;
    }

    /** The web form of each style, 1 to 12. */
    const std::vector<DialWebForm>& dialWebForms()
    {
        const auto dial = dialValueElements ("KDialValueHolder", "KDialValue");
        const auto vertical = dialValueElements ("KVerticalSliderValueHolder", "KVerticalSliderValue");
        const auto horizontal = dialValueElements ("KHorizontalSliderValueHolder", "KHorizontalSliderValue");
        const DialElement up { DialPart::part, "KDialUp", "Up" };
        const DialElement down { DialPart::part, "KDialDown", "Down" };
        const std::vector<DialElement> option { { DialPart::object, "KOptionObject" }, { DialPart::optionSelect }, { DialPart::offCover } };
        const std::vector<DialElement> textDial = dialJoin ({ { DialPart::object, "KDialObject" },
                                                              { DialPart::part, "KDialThumb", "Thumb" },
                                                              { DialPart::part, "KDialIndicator", "Indicator" } }, dial);

        // Built once, on the first call, and kept. An entry's position is its style less one, so
        // the order is fixed. Styles 4 and 8 differ only in object type, and style 12 shares the
        // object type and elements of style 7, so radio buttons appear on a web page as a
        // drop-down list.
        static const std::vector<DialWebForm> forms {
            { "Dial", "Round Dial",
              dialJoin ({ { DialPart::object, "KDialObject" }, { DialPart::part, "KDialRotateThumb", "RotateThumb" }, up, down }, dial) },
            { "VerticalSlider", "Vertical Slider",
              dialJoin ({ { DialPart::object, "KVerticalSliderObject" }, { DialPart::slit, "KVerticalSliderSlit" },
                          { DialPart::thumb, "KVerticalSliderThumb" } }, vertical) },
            { "HorizontalSlider", "Horizontal Slider",
              dialJoin ({ { DialPart::object, "KHorizontalSliderObject" }, { DialPart::slit, "KHorizontalSliderSlit" },
                          { DialPart::thumb, "KHorizontalSliderThumb" } }, horizontal) },
            { "TextDial", "Text Dial", textDial },
            { "UpDownDial", "Up Down Dial", dialJoin ({ { DialPart::object, "KDialObject" }, up, down }, dial) },
            { "UpDownScaleDial", "Up Down Scale Dial",
              dialJoin ({ { DialPart::object, "KDialObject" }, up, down, { DialPart::part, "KDial1X", "1X" },
                          { DialPart::part, "KDial5X", "5X" }, { DialPart::part, "KDial10X", "10X" } }, dial) },
            { "OptionDial", "Option Dial", option },
            { "CompactDial", "Text Dial", textDial },
            { "VerticalSimpleSlider", "Vertical Simple Slider",
              dialJoin ({ { DialPart::object, "KVerticalSliderObject" }, { DialPart::slit, "KVerticalSliderSlit" },
                          { DialPart::thumb, "KVerticalSimpleSliderThumb" } }, vertical) },
            { "HorizontalSimpleSlider", "Horizontal Simple Slider",
              dialJoin ({ { DialPart::object, "KHorizontalSliderObject" }, { DialPart::slit, "KHorizontalSliderSlit" },
                          { DialPart::thumb, "KHorizontalSimpleSliderThumb" } }, horizontal) },
            { "SimpleDial", "Simple Round Dial",
              dialJoin ({ { DialPart::object, "KDialObject" }, { DialPart::rotateThumb }, up, down }, dial) },
            { "OptionDial", "Radio Button Dial TEMP use Option menu", option },
        };
        return forms;
    }

    juce::String dialElementText (const DialElement& element, const juce::String& id, bool nonControllable)
    {
        // Leaves the end of the tag to the caller, which decides whether the div stays open. For
        // the control 12 and the part "Up" the id becomes K_12_Up.
        const auto div = [&id] (const char* className, const juce::String& after)
        {
            return juce::String ("   <div class=\"") + className + "\" id=\"K_" + id + after;
        };

        switch (element.kind)
        {
            // Left open on purpose: the parts that follow lie inside it, and the off cover's
            // second closing tag ends it.
            case DialPart::object:      return div (element.className, "_Obj\" >\n");
            case DialPart::slit:        return div (element.className, "_Slit\"></div>\n");
            case DialPart::thumb:       return div (element.className, "_Thumb\"></div>\n");
            case DialPart::part:        return div (element.className, juce::String ("_") + element.partName + "\" ></div>\n");
            case DialPart::valueHolder: return div (element.className, "_ValueHolder\">\n");
            case DialPart::offCover:    return div ("KControlOff", "_Off\"></div>\n   </div>\n");
            case DialPart::valueInput:
                // Carries the closing tag of the value holder written before it. A control that
                // may not be operated gets a readonly field, as the select below gets disabled.
                return juce::String ("   <input class=\"") + element.className + "\" id=\"K_" + id + "_Value\" type=\"text\" "
                       + (nonControllable ? "readonly></div>\n" : "></div>\n");
            case DialPart::optionSelect:
                return "   <select class=\"KOptionSelect\" id=\"K_" + id + "_Select\" " + (nonControllable ? "disabled></select>\n" : "></select>\n");
            case DialPart::rotateThumb:
                // Complete in itself: the mark sits inside the thumb, and both divs are closed
                // here.
                return "   <div class=\"KDialSimpleRotateThumb\" id=\"K_" + id + "_RotateThumb\" >\n"
                       + "        <div class=\"KDialSimpleRotateMark\" id=\"K_" + id + "_RotateMark\" ></div>\n"
                       + "</div>\n";
        }

        return {};
    }
}

bool KControlDialComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                               int& pageIndex, int& objectCounter)
{
    // The number is taken and the counter raised before anything can fail, so a call that returns
    // false has still used up its number. The base part below receives the raised counter.
    const int index = objectCounter++;
    // The style may be 0 or another number outside 1 to 12, so it is checked before it is used as
    // an index. Style 3 reads entry 2, "HorizontalSlider".
    const auto* form = dialIsStyle (dialType) ? &dialWebForms()[(size_t) (dialType - 1)] : nullptr;
    const auto id = juce::String (KgetComponentID());

    if (script != nullptr)
        KUtility::KwriteStringToStream (*script, "G_objectList[" + juce::String (index) + "] =\n{\n"
                                                     + "objType:\"" + (form != nullptr ? form->objectType : "") + "\", "
                                                     + "objName:\"K_" + id + "\", \n");

    // The base writes its properties into the entry opened above, so this call has to stand
    // between the opening and the closing text. When it fails, the opening is already written and
    // the entry stays unclosed.
    if (! KControlBaseComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    // The colour pair brings its own leading comma, so the styles without custom colours close the
    // entry with no comma left over. Both colours are free text and are escaped for the quotes
    // around them.
    juce::String closing;
    if (dialHasCustomColours (dialType))
        closing << ",\nobjKnobColor:\"" << KUtility::KescapeJavaScriptText (knobColour) << "\", objRailColor:\""
                << KUtility::KescapeJavaScriptText (railColour) << "\"";
    closing << "\n};\n";
    KUtility::KwriteStringToStream (*script, closing);

    // Without a form the script entry is complete, with an empty object type, and the page gets no
    // HTML. This counts as success.
    if (form == nullptr)
        return true;

    juce::String html = juce::String ("   <!-- ") + form->comment + " -->\n";
    // For style 3 this gives the object, slit, thumb, value holder, input and off cover, in that
    // order, which leaves every div closed at the end.
    for (const auto& element : form->elements)
        html << dialElementText (element, id, KisNonControllable());

    KUtility::KwriteStringToStream (*page, html);
    return true;
}
