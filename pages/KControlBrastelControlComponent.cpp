/*
 * Keeps the settings of one wall-controller key and carries them through defaults, XML, cloning
 * and the property inspector. The action type steers the rest: it decides which properties are
 * offered, whether an action value exists and whether the value is sent on repeated presses.
 * Loading, saving, cloning and the property methods run the base class first and add their own
 * fields after it. A new field has to be added to the defaults, the clone, the loader and the
 * saver alike, or it is lost on one of these paths. For generic parameters the option texts
 * replace the base class's value texts.
 */
#include "pages/KControlBrastelControlComponent.h"

#include "foundation/KCheckedAttributes.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "foundation/KMemoryBlockText.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectPropertyList.h"
#include "model/KObjectXmlNames.h"
#include "pages/KPageXmlNames.h"

namespace
{
    // KgetPropertyData offers a value under one of these numbers and KsetPropertyData receives the
    // edit under the same number, so both must use the same constant.
    constexpr int wallPropertyMaximum = 23;
    constexpr int wallPropertyMinimum = 24;
    constexpr int wallPropertyStep = 25;
    constexpr int wallPropertyActionValueText = 26;
    constexpr int wallPropertyActionValueChoice = 27;
    constexpr int wallPropertyInvert = 32;
    constexpr int wallPropertyLabel = 33;
    constexpr int wallPropertyOnLabel = 78;
    constexpr int wallPropertyOffLabel = 79;
    constexpr int wallPropertyShowUnit = 95;
    constexpr int wallPropertyType = 178;
    constexpr int wallPropertyTimeout = 179;
    constexpr int wallPropertyAdvance = 183;

    // These values are stored in ACTION_TYPE, so renumbering them would change the meaning of
    // saved pages. The inspector shows each one higher by 1.
    constexpr int wallTypeNone = 0;
    constexpr int wallTypeToggle = 1;
    constexpr int wallTypeAction = 2;
    constexpr int wallTypeSlider = 3;
    constexpr int wallTypeSelection = 4;
    constexpr int wallTypeMomentary = 5;

    constexpr int wallMaxLabelLength = 10;
    constexpr int wallMaxSelectionSteps = 64;
    constexpr int wallDefaultTimeoutChoice = 99;
    constexpr int wallMessageLabelTooLong = 473;
    constexpr int wallMessageLabelEmpty = 474;
    constexpr int wallMessageTooManyValues = 425;

    /** An option whose comma would split it on reading goes between single quotes. */
    juce::String wallOptionText (const juce::String& option)
    {
        // Splits exactly as KsetOptionTexts does, so the test agrees with what reading will do.
        // The text Low, slow gives two pieces and is quoted. The split keeps quotes in its pieces,
        // so an option that was read back quoted counts as one piece and gets no second pair.
        juce::StringArray pieces;
        pieces.addTokens (option, ",", "'");
        return pieces.size() > 1 ? "'" + option + "'" : option;
    }
}

KControlBrastelControlComponent::KControlBrastelControlComponent() = default;
KControlBrastelControlComponent::~KControlBrastelControlComponent() = default;

void KControlBrastelControlComponent::KobjectClone (KBaseObject* clone, bool flag)
{
    KControlBaseComponent::KobjectClone (clone, flag);

    // A clone of another class has already received the base class's part at this point; only the
    // fields below are withheld from it.
    auto* target = dynamic_cast<KControlBrastelControlComponent*> (clone);
    if (target == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KControlBrastelControlComponent::KobjectClone: Invalid object type!");
        return;
    }

    target->controllerID = controllerID;
    target->label = label;
    target->reverse = reverse;
    target->actionType = actionType;
    target->toggleOnText = toggleOnText;
    target->toggleOffText = toggleOffText;
    target->optionTexts = optionTexts;
    target->advance = advance;
    target->labelImage = labelImage;
    target->imageName = imageName;
    // Through a new block: the framework's block assignment hands memcpy a null pointer when
    // the block copied is empty.
    target->imageData = juce::MemoryBlock (imageData.getData(), imageData.getSize());
    target->sliderTimeout = sliderTimeout;
}

void KControlBrastelControlComponent::KobjectInitialize()
{
    controllerID = 0;
    label.clear();
    reverse = 0;
    actionType = wallTypeNone;
    toggleOnText.clear();
    toggleOffText.clear();
    optionTexts.clear();
    advance = false;
    labelImage = false;
    imageName.clear();
    // Must be emptied here, because loading leaves the block alone when IMAGE_DATA is absent: the
    // previous picture would otherwise stay with the newly loaded item.
    imageData.reset();
    sliderTimeout = 0;
    KControlBaseComponent::KobjectInitialize();
}

bool KControlBrastelControlComponent::KloadXMLAttribute (const juce::XmlElement& element)
{
    if (! KControlBaseComponent::KloadXMLAttribute (element))
        return false;

    // Only the low byte is kept, as the field holds 0 to 255: a stored 258 becomes 2.
    controllerID = (juce::uint8) (kreadLeadingInteger (element, KPageXml::CONTROLLER_ID, 0) & 0xff);
    label = KUtility::KreadLineTextAttribute (element, KPageXml::BRASTEL_LABEL);
    // Saving and the inspector treat only the value 1 as inverted.
    reverse = (juce::uint8) (kreadLeadingInteger (element, KPageXml::REVERSE, 0) & 0xff);
    actionType = kreadLeadingInteger (element, KPageXml::ACTION_TYPE, wallTypeNone);
    toggleOnText = KUtility::KreadLineTextAttribute (element, KPageXml::TOGGLE_ON_TEXT);
    toggleOffText = KUtility::KreadLineTextAttribute (element, KPageXml::TOGGLE_OFF_TEXT);
    advance = element.getStringAttribute (KPageXml::ADVANCE) == KObjectXml::TRUE_TEXT;
    KsetOptionTexts (element.getStringAttribute (KPageXml::OPT_STR));
    labelImage = element.getStringAttribute (KPageXml::LABEL_IMAGE) == KObjectXml::TRUE_TEXT;
    imageName = element.getStringAttribute (KPageXml::IMAGE);
    KUtility::KreadMemoryBlockAttribute (element, KPageXml::IMAGE_DATA, imageData);
    sliderTimeout = kreadLeadingInteger (element, KPageXml::SLIDER_TIMEOUT, 0);
    // Sets the flag in both directions, so an item of another type has it switched off. It has to
    // come after the action type is read, and after the base class's loading so that this setting
    // is the one that stays.
    KsetAlwaysSend (actionType == wallTypeAction);
    return true;
}

bool KControlBrastelControlComponent::KsaveXMLAttribute (juce::OutputStream& stream, int b, int c)
{
    if (! KControlBaseComponent::KsaveXMLAttribute (stream, b, c))
        return false;

    // An attribute whose condition is false counts as written, which lets the chain of && below go
    // on; the first write that fails ends the chain and makes the whole save fail.
    auto write = [&stream] (bool when, const char* name, const juce::String& value)
    {
        return ! when || kwriteAttribute (stream, name, value);
    };

    juce::StringArray options;
    // The quotes go on before the XML escaping because reading undoes these in reverse: the XML
    // parser first restores the characters, then the option text is split at its commas.
    for (const auto& option : optionTexts)
        options.add (KUtility::KescapeXMLText (wallOptionText (option)));

    // Values equal to their default are left out, and the loader puts the same default in place of
    // a missing attribute. The picture needs no escaping, since its base64 text holds no character
    // that is special in XML.
    return write (controllerID != 0, KPageXml::CONTROLLER_ID, juce::String ((int) controllerID))
        && write (label.isNotEmpty(), KPageXml::BRASTEL_LABEL, KUtility::KescapeXMLText (label))
        && write (reverse == 1, KPageXml::REVERSE, "1")
        && write (actionType != wallTypeNone, KPageXml::ACTION_TYPE, juce::String (actionType))
        && write (toggleOnText.isNotEmpty(), KPageXml::TOGGLE_ON_TEXT, KUtility::KescapeXMLText (toggleOnText))
        && write (toggleOffText.isNotEmpty(), KPageXml::TOGGLE_OFF_TEXT, KUtility::KescapeXMLText (toggleOffText))
        && write (advance, KPageXml::ADVANCE, KObjectXml::TRUE_TEXT)
        && write (labelImage, KPageXml::LABEL_IMAGE, KObjectXml::TRUE_TEXT)
        && write (imageName.isNotEmpty(), KPageXml::IMAGE, KUtility::KescapeXMLText (imageName))
        && write (imageData.getSize() > 0, KPageXml::IMAGE_DATA, imageData.toBase64Encoding())
        && write (sliderTimeout != 0, KPageXml::SLIDER_TIMEOUT, juce::String (sliderTimeout))
        && write (! options.isEmpty(), KPageXml::OPT_STR, options.joinIntoString (","));
}

bool KControlBrastelControlComponent::KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag)
{
    if (! KControlBaseComponent::KgetPropertyData (list, editFlag, editableFlag))
        return false;

    // Editing needs both flags; with either one missing the properties are still listed, but
    // read-only.
    const bool readOnly = ! (editFlag && editableFlag);
    list.KresetProperty (wallPropertyShowUnit);

    if (KgetNumParameterIDs() > 0)
    {
        // The inspector's choices count from 1 while the field counts from 0, so a slider, stored
        // as 3, is shown as 4. KsetPropertyData subtracts the 1 again.
        list.KsetProperty (wallPropertyType, readOnly, actionType + 1);
        list.KsetProperty (wallPropertyAdvance, readOnly, advance);
    }

    if (actionType == wallTypeSlider)
    {
        // A stored 0 stands for the default time-out and appears as choice 99; KsetPropertyData
        // turns 99 back into 0.
        list.KsetProperty (wallPropertyTimeout, readOnly, sliderTimeout == 0 ? wallDefaultTimeoutChoice : sliderTimeout);
    }
    else
    {
        // The base class may have put the range properties in the list; they are taken out again
        // because only a slider shows them.
        list.KresetProperty (wallPropertyMaximum);
        list.KresetProperty (wallPropertyMinimum);
        list.KresetProperty (wallPropertyStep);
    }

    if (actionType == wallTypeAction)
        kofferActionValue (list, readOnly);

    if (actionType == wallTypeToggle || actionType == wallTypeMomentary)
    {
        list.KsetProperty (wallPropertyInvert, readOnly, reverse == 1);
        list.KsetProperty (wallPropertyOnLabel, readOnly, toggleOnText);
        list.KsetProperty (wallPropertyOffLabel, readOnly, toggleOffText);
    }

    return true;
}

bool KControlBrastelControlComponent::ktakesSelectionList() const
{
    // A step of 0 or less would make the list endless; it is refused as too long.
    const juce::int64 stepSize = KgetEffectiveStep();
    if (stepSize <= 0)
        return false;

    // The subtraction is done in 64 bits, since the span of two 32-bit limits can exceed 32 bits.
    // The quotient counts steps, not values: 0 to 100 in steps of 2 is 50 and fits, in steps of 1
    // it is 100 and is refused, and 0 to 64 in steps of 1 just fits.
    const juce::int64 span = (juce::int64) KgetEffectiveMaximum() - (juce::int64) KgetEffectiveMinimum();
    return span / stepSize <= wallMaxSelectionSteps;
}

bool KControlBrastelControlComponent::KsetPropertyData (int propertyNumber, const juce::var& value)
{
    // A number that the base class accepts ends here. One that it answers with false, whether
    // unknown or refused, goes on to the switch.
    if (KControlBaseComponent::KsetPropertyData (propertyNumber, value))
        return true;

    switch (propertyNumber)
    {
        case wallPropertyLabel:
        {
            const auto text = value.toString();
            if (text.length() > wallMaxLabelLength)
            {
                KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (wallMessageLabelTooLong) + juce::String (wallMaxLabelLength));
                return false;
            }

            if (text.isEmpty())
            {
                KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (wallMessageLabelEmpty));
                return false;
            }

            label = text;
            return kreportPropertyChange();
        }

        case wallPropertyInvert:
            // Stored as exactly 1 or 0, because other methods compare the field with 1.
            reverse = (bool) value ? 1 : 0;
            return kreportPropertyChange();

        case wallPropertyActionValueText:
        case wallPropertyActionValueChoice:
            return ksetActionValueProperty (propertyNumber, value);

        case wallPropertyType:
        {
            // Back from the inspector's count to the stored one: choice 5 becomes 4, the selection
            // list. That type is checked against the range before anything is changed, so a
            // refusal leaves the item as it was.
            const int type = (int) value - 1;
            if (type == wallTypeSelection && ! ktakesSelectionList())
            {
                KshowLocalisedMessage (KUtility::KgetLocalizedMessageText (wallMessageTooManyValues)
                                       + juce::String (wallMaxSelectionSteps));
                return false;
            }

            // Choosing the present type is no change. The type none is refused, so an item that
            // has a type cannot go back to having none through the inspector.
            if (type == actionType || type == wallTypeNone)
                return false;

            actionType = type;
            // An action item starts with the lowest value of its range as the value to send; with
            // another type the action value is unset, so none lingers from an earlier action type.
            KsetActionValue (type == wallTypeAction ? KgetEffectiveMinimum() : kUnsetValue);
            // As on loading: an action item sends its value on every press, also a repeated one.
            KsetAlwaysSend (type == wallTypeAction);
            return kreportPropertyChange();
        }

        case wallPropertyOnLabel:
            toggleOnText = value.toString();
            return kreportPropertyChange();

        case wallPropertyOffLabel:
            toggleOffText = value.toString();
            return kreportPropertyChange();

        case wallPropertyAdvance:
            advance = (bool) value;
            return kreportPropertyChange();

        case wallPropertyTimeout:
        {
            const int timeout = (int) value;
            sliderTimeout = timeout == wallDefaultTimeoutChoice ? 0 : timeout;
            return kreportPropertyChange();
        }

        default:
            return false;
    }
}

const juce::StringArray& KControlBrastelControlComponent::KgetValueTexts() const
{
    return KgetParameterKind() == kGenericParameter ? optionTexts : KControlBaseComponent::KgetValueTexts();
}

juce::String KControlBrastelControlComponent::KgetControlValueText (juce::int32 raw) const
{
    if (KgetParameterKind() != kGenericParameter)
        return KControlBaseComponent::KgetControlValueText (raw);

    // The control's raw value is first converted to a value within the parameter's range, and only
    // then looked up by KgetDSPValueText, which expects that scale.
    return KgetDSPValueText (KgetDSPValueInRange (KgetControlDoubleValue (raw)));
}

juce::String KControlBrastelControlComponent::KgetDSPValueText (juce::int32 raw) const
{
    const auto minimum = KgetMinimum();
    const auto stepSize = KgetStep();
    // The step test prevents a division by zero, and the lower limit keeps the index from going
    // negative.
    if (KgetParameterKind() == kGenericParameter && stepSize > 0 && minimum <= raw && raw <= KgetMaximum())
    {
        // With a minimum of 10 and a step of 5, the value 20 gives index 2, the third option; 23
        // gives 2 as well, since the division drops the remainder. An index beyond the list falls
        // through to the base class's text.
        const auto index = ((juce::int64) raw - minimum) / stepSize;
        if (index < optionTexts.size())
            return optionTexts[(int) index];
    }

    return KControlBaseComponent::KgetDSPValueText (raw);
}

void KControlBrastelControlComponent::KsetImageName (const juce::String& name)
{
    // Changes the name only; the picture bytes stay as they are until they are set separately.
    imageName = name;
    KsetModifiedAndNotifyParent (true);
}

void KControlBrastelControlComponent::KsetOptionTexts (const juce::String& text)
{
    optionTexts.clear();
    // An empty piece between two commas is kept as an empty option: Off,,On gives three entries.
    // This matters because an option's position stands for its value.
    if (text.isNotEmpty())
        optionTexts.addTokens (text, ",", "'");
}

bool KControlBrastelControlComponent::KgenerateWebFiles (juce::OutputStream*, juce::OutputStream*, KWebParameterPageMap&, int&, int&)
{
    return kskipWebEntry ("KControlBrastelControlComponent");
}
