/*
 * Implements a level meter's style and LED settings: defaults, cloning, XML, inspector edits and
 * web output, mostly as additions to KControlBaseComponent. The meter type ties it together: a
 * number from 1 to 4 selects a row of meterForms, which supplies the web object name, the
 * definition name to match and the direction. Loading takes the type from its own attribute or
 * else derives it from the definition name, and web output looks the row up again. A type without
 * a row can be held and saved, so a lookup by the stored type has to cope with nullptr.
 */
#include "pages/KControlMeterComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KScriptText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "pages/KControlWebEntry.h"
#include "pages/KPageXmlNames.h"

namespace
{
    // The upright size; KtakeStyleOfDefinition swaps the two values for a horizontal meter.
    constexpr int meterWidth = 50;
    constexpr int meterHeight = 100;

    constexpr int meterPropertyType = 87;
    constexpr int meterPropertyLEDCount = 75;
    constexpr int meterPropertyLEDColour = 76;
    constexpr int meterPropertyLEDOffColour = 77;
    constexpr int meterPropertyMaximumLabel = 90;
    constexpr int meterPropertyMinimumLabel = 91;

    /** Per type 1 to 4: the web object type (also the older definition name) and the
        direction of its HTML block. */
    struct MeterForm
    {
        juce::int32 type;
        const char* webType;
        const char* direction;
    };

    // The names serve both for matching definition names and as web types, so changing one affects
    // loading as well as web output. A new row also needs its number in the list of
    // meterTypeOfDefinition.
    constexpr MeterForm meterForms[] = {
        { 1, "VerticalMeter", "Vertical" },
        { 2, "HorizontalMeter", "Horizontal" },
        { 3, "VerticalPeakMeter", "Vertical" },
        { 4, "HorizontalPeakMeter", "Horizontal" },
    };

    // The result points into the static table, so nobody frees it; nullptr stands for a number
    // without a row, 0 included.
    const MeterForm* meterFormOf (juce::int32 type)
    {
        for (const auto& form : meterForms)
            if (form.type == type)
                return &form;
        return nullptr;
    }

    /** The type an element without METER_TYPE takes from its definition name; the peak
        names are compared first. */
    juce::int32 meterTypeOfDefinition (const juce::String& name)
    {
        // Each number listed must have a row in meterForms, since the lookup is dereferenced
        // unchecked. Whole names are compared, case-sensitively: "HorizontalPeakMeter" fails for 3
        // and 1 and matches at 4.
        for (const juce::int32 type : { 3, 1, 4, 2 })
            if (name == meterFormOf (type)->webType)
                return type;
        return KControlMeterComponent::kNoMeterType;
    }

    // Maps exactly "DEFAULT" to the empty string, the form in which KsaveXMLAttribute omits a
    // colour; other text, "default" included, passes through unchanged.
    juce::String meterColour (const juce::var& value)
    {
        const auto text = value.toString();
        return text == "DEFAULT" ? juce::String() : text;
    }
}

KControlMeterComponent::KControlMeterComponent() = default;
KControlMeterComponent::~KControlMeterComponent() = default;

// Works on the parameter, which hides the member of the same name, so the stored definition name
// stays as it was. An unknown or empty name changes nothing. "HorizontalMeter" gives type 2 and a
// size of 100 by 50; a vertical name sets the type and leaves the size.
void KControlMeterComponent::KtakeStyleOfDefinition (const juce::String& definitionName)
{
    const auto type = meterTypeOfDefinition (definitionName);
    if (type == kNoMeterType)
        return;

    meterType = type;
    // The juce::String makes this a comparison of text; two char pointers would compare addresses.
    if (juce::String (meterFormOf (type)->direction) == "Horizontal")
        KsetComponentSizeAndPosition (KgetX(), KgetY(), meterHeight, meterWidth);
}

void KControlMeterComponent::KobjectInitialize()
{
    meterType = 1;
    ledCount = kDefaultLEDCount;
    ledColour = {};
    ledOffColour = {};
    maximumLabel = {};
    minimumLabel = {};

    KControlBaseComponent::KobjectInitialize();
    kclearOnlineState();
    // The upright size fits the type 1 set above, and comes after the base initialisation so that
    // it stands.
    KsetComponentSizeAndPosition (KgetX(), KgetY(), meterWidth, meterHeight);
}

void KControlMeterComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    auto* target = dynamic_cast<KControlMeterComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlMeterComponent::KobjectClone: Invalid object type!");
        return;
    }

    // The type copied is the one in use, so a style derived from a definition name at loading
    // reaches the clone without that name.
    target->meterType = meterType;
    target->ledCount = ledCount;
    target->ledColour = ledColour;
    target->ledOffColour = ledOffColour;
    target->maximumLabel = maximumLabel;
    target->minimumLabel = minimumLabel;
}

bool KControlMeterComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    ledCount = kreadLeadingInteger (element, KPageXml::NUM_LED, kDefaultLEDCount);
    ledColour = element.getStringAttribute (KPageXml::LED_COLOR);
    ledOffColour = element.getStringAttribute (KPageXml::LED_OFF_COLOR);
    // The fallback is 0, not the 1 of a new meter, so that a missing attribute can be told from a
    // stored type and the definition name gets its turn below.
    meterType = kreadLeadingInteger (element, KPageXml::METER_TYPE, kNoMeterType);
    maximumLabel = KUtility::KreadLineTextAttribute (element, KPageXml::MAX_LABEL);
    minimumLabel = KUtility::KreadLineTextAttribute (element, KPageXml::MIN_LABEL);
    definitionName = element.getStringAttribute (KObjectXml::DEF_NAME);

    // Only the top is limited: the view draws no LED for a count below 1.
    ledCount = juce::jmin (ledCount, kMaximumLEDCount);

    // A stored type wins over the name. Only the type is set here; the size is not turned as in
    // KtakeStyleOfDefinition.
    if (meterType == kNoMeterType && definitionName.isNotEmpty())
        meterType = meterTypeOfDefinition (definitionName);

    return true;
}

bool KControlMeterComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KControlBaseComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // Colours and the definition name are escaped as well: read back from a file they may
    // hold any text, and must not break the element.
    const auto text = [&stream] (bool condition, const char* name, const juce::String& value)
    {
        // A value not due for writing yields true and so does not end the chain below; false is
        // left for a failed write.
        return ! condition || kwriteAttribute (stream, name, KUtility::KescapeXMLText (value));
    };
    const auto number = [&stream] (bool condition, const char* name, juce::int32 value)
    {
        return ! condition || kwriteAttribute (stream, name, juce::String (value));
    };

    // The attributes are written in this order. A new meter has 16 LEDs and type 1, so it adds
    // METER_TYPE alone. A type derived from a definition name is written too, so it survives when
    // c is 0 and the name is dropped.
    return number (ledCount != kDefaultLEDCount, KPageXml::NUM_LED, ledCount)
        && number (meterType != kNoMeterType, KPageXml::METER_TYPE, meterType)
        && text (ledColour.isNotEmpty(), KPageXml::LED_COLOR, ledColour)
        && text (ledOffColour.isNotEmpty(), KPageXml::LED_OFF_COLOR, ledOffColour)
        && text (maximumLabel.isNotEmpty(), KPageXml::MAX_LABEL, maximumLabel)
        && text (minimumLabel.isNotEmpty(), KPageXml::MIN_LABEL, minimumLabel)
        && text (c != 0 && definitionName.isNotEmpty(), KObjectXml::DEF_NAME, definitionName);
}

bool KControlMeterComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    const bool readOnly = ! (editFlag && editableFlag && KisEditable());
    list.KsetProperty (meterPropertyType, readOnly, meterType);
    list.KsetProperty (meterPropertyLEDCount, readOnly, ledCount);
    list.KsetProperty (meterPropertyLEDColour, readOnly, ledColour);
    list.KsetProperty (meterPropertyLEDOffColour, readOnly, ledOffColour);
    list.KsetProperty (meterPropertyMaximumLabel, readOnly, maximumLabel);
    list.KsetProperty (meterPropertyMinimumLabel, readOnly, minimumLabel);
    return true;
}

bool KControlMeterComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    if (KControlBaseComponent::KsetPropertyData (propertyNumber, value))
        return true;

    // Takes the member by reference so that both labels share one comparison. False here means
    // unchanged, while the default case below returns it for an unknown number; the result alone
    // does not tell the two apart.
    const auto setLabel = [this, &value] (juce::String& label)
    {
        const auto text = value.toString();
        if (text == label)
            return false;
        label = text;
        return kreportPropertyChange();
    };

    switch (propertyNumber)
    {
        case meterPropertyType:
        {
            // The number is stored as given, with or without a row in meterForms, and the
            // component's size does not follow it.
            const int type = (int) value;
            if (type == meterType)
                return false;
            meterType = type;
            return kreportPropertyChange();
        }

        case meterPropertyLEDCount:
            ledCount = (int) value;
            return kreportPropertyChange();

        case meterPropertyLEDColour:
            ledColour = meterColour (value);
            return kreportPropertyChange();

        case meterPropertyLEDOffColour:
            ledOffColour = meterColour (value);
            return kreportPropertyChange();

        case meterPropertyMaximumLabel:
            return setLabel (maximumLabel);

        case meterPropertyMinimumLabel:
            return setLabel (minimumLabel);

        default:
            return false;
    }
}

bool KControlMeterComponent::KgenerateWebFiles (juce::OutputStream* page, juce::OutputStream* script, KWebParameterPageMap& pageMap,
                                                int& pageIndex, int& objectCounter)
{
    // Claims this meter's number and advances the counter before the base class gets it by
    // reference.
    const int index = objectCounter++;
    const auto* form = meterFormOf (meterType);
    const auto objectName = "K_" + juce::String (KgetComponentID());

    if (script != nullptr)
        KUtility::KwriteStringToStream (*script, KControlWebEntry::KopeningText (index, form != nullptr ? form->webType : "", objectName));

    if (! KControlBaseComponent::KgenerateWebFiles (page, script, pageMap, pageIndex, objectCounter))
        return false;

    // Follows the base's properties, hence the comma, and closes the entry even for a type without
    // a row. The colours are escaped because they stand inside quoted script text.
    KUtility::KwriteStringToStream (*script, ",\nobjLEDColor:\"" + KUtility::KescapeJavaScriptText (ledColour)
                                                 + "\", objLEDOffColor:\"" + KUtility::KescapeJavaScriptText (ledOffColour)
                                                 + "\"\n};\n");

    // This is no failure: the script entry is complete by now, and without a direction there are
    // no class names to build.
    if (form == nullptr)
        return true;

    const juce::String direction (form->direction);
    const auto line = [&] (const char* tag, const char* partName, const juce::String& ending)
    {
        // Types 2 and 4 both give class names beginning with KHorizontalMeter, so only the web
        // type in the script tells a peak meter apart.
        return KControlWebEntry::KelementLine (tag, "K" + direction + "Meter" + KControlWebEntry::KclassPart (partName), objectName, partName, ending);
    };

    // Obj and ValueHolder stay open: the input's ending closes ValueHolder, and the last closing
    // tag after Off closes Obj. The value field is read-only whatever the control's state.
    KUtility::KwriteStringToStream (*page, "   <!-- " + direction + " Meter -->\n"
        + line ("div", "Obj", " >")
        + line ("div", "Scale", "></div>")
        + line ("div", "Mask", "></div>")
        + line ("div", "OffMask", "></div>")
        + line ("div", "Peak", "></div>")
        + line ("div", "ValueHolder", ">")
        + line ("input", "Value", " type=\"text\" readonly></div>")
        + KControlWebEntry::KelementLine ("div", "KControlOff", objectName, "Off", "></div>\n   </div>"));
    return true;
}
