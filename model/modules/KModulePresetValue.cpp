/*
 * Gives a preset value its kind and carries it between memory and its DSP_V element. Storing a
 * value derives the kind from the value's own type, while loading takes the kind from the element
 * and converts the text by it; saving uses the same kind to turn the value back into text. In both
 * directions the key bytes pass through a KDSPParameterAddress, which handles their attributes.
 */
#include "model/modules/KModulePresetValue.h"

#include "foundation/KCheckedAttributes.h"

#include "dsp/KDSPParameterAddress.h"
#include "foundation/KTextConversions.h"
#include "model/KObjectXmlNames.h"

KModulePresetValue::KModulePresetValue (KParameterKeyBytes bytes, const juce::var& newValue)
    : keyBytes (bytes)
{
    KsetValue (newValue);
}

int KModulePresetValue::KgetValueKind (const juce::var& value)
{
    if (value.isInt() || value.isInt64())
        return K_VALUE_TYPE_INT;
    if (value.isBool())
        return K_VALUE_TYPE_BOOL;
    if (value.isDouble())
        return K_VALUE_TYPE_DOUBLE;
    if (value.isString())
        return K_VALUE_TYPE_STRING;
    return K_VALUE_TYPE_BINARY;
}

void KModulePresetValue::KsetValue (const juce::var& newValue)
{
    value = newValue;
    valueKind = KgetValueKind (newValue);
}

void KModulePresetValue::KloadXML (const juce::XmlElement& element)
{
    // The kind has to be known before the value is converted, because the text alone does not tell
    // the integer 1 from a boolean or a string.
    valueKind = KUtility::KreadIntAttribute<int> (element, KObjectXml::VT, K_VALUE_TYPE_INT);
    KUtility::KconvertTextToVar (value, valueKind, element.getStringAttribute (KObjectXml::V));

    KDSPParameterAddress address;
    address.KloadParamAddressXML (element);
    keyBytes = { address.KgetModuleType(), address.KgetChannel(), address.KgetAux(), address.KgetParameterNumber() };
}

bool KModulePresetValue::KsaveXML (juce::OutputStream& stream) const
{
    KDSPParameterAddress address;
    address.KsetModuleType (keyBytes.moduleType);
    address.KsetChannel (keyBytes.channel);
    address.KsetAux (keyBytes.aux);
    address.KsetParameterNumber (keyBytes.parameterNumber);

    auto attribute = [&stream] (const char* name, const juce::String& text)
    {
        return KUtility::KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + text + "\"");
    };

    // The chain stops at the first failed write. VT is left out for kind 0 because KloadXML reads
    // a missing VT as an integer; a text value is written with VT="3".
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KObjectXml::DSP_V)
        && address.KwriteParamAddressXML (stream)
        && (valueKind == K_VALUE_TYPE_INT || attribute (KObjectXml::VT, juce::String (valueKind)))
        && attribute (KObjectXml::V, KUtility::KescapeXMLText (KUtility::KconvertVarToText (value, valueKind)))
        && KUtility::KwriteStringToStream (stream, juce::String ("></") + KObjectXml::DSP_V + ">");
}

void KModulePresetValue::KcopyFrom (const KModulePresetValue& other)
{
    valueKind = other.valueKind;
    // A plain var assignment would share a reference-counted array or object with the other
    // record; clone gives this record its own.
    value = other.value.clone();
    keyBytes = other.keyBytes;
}
