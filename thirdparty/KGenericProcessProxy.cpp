/*
 * Reads one PROCESS_PROXY element into the record and writes it back in the same form. Attributes
 * are handled here, while the HARDCODE_PARAM_ID children go through the entries object with the
 * processProxy owner, so that their text values keep all their bytes. Loading appends to the key
 * fields and entries already held, so a record is meant to be loaded once.
 */
#include "thirdparty/KGenericProcessProxy.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"
#include "thirdparty/KGenericXmlNames.h"

bool KGenericProcessProxy::KloadXML (const juce::XmlElement& element)
{
    // Without an ID the -1 becomes 255, and 300 becomes 44, because only the low 8 bits fit. The
    // value is provisional until KsetIndex replaces it.
    index = (juce::uint8) (KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kID, -1) & 0xff);

    for (auto field : KDefinitionXml::KsplitIntegerList (KDefinitionXml::KgetTextAttribute (element, KGenericXml::kKeyFields)))
        keyFields.push_back (field);

    // A missing attribute gives -1 here, whereas a record that was never loaded holds 0.
    valueField = KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kValueField, -1);
    createProxy = KDefinitionXml::KgetFlagAttribute (element, KGenericXml::kCreateProxy);
    // Only the low byte of the mask counts: 0x1ff is kept as 0xff.
    bitMask = (juce::uint8) (KDefinitionXml::KparseHexText (KDefinitionXml::KgetTextAttribute (element, KGenericXml::kBitMask)) & 0xff);
    bitShift = (juce::uint8) (KDefinitionXml::KgetClampedIntegerAttribute (element, KGenericXml::kBitShift, 0) & 0xff);
    entries.KloadChildren (element, KGenericHardcodedEntries::Owner::processProxy);
    return true;
}

bool KGenericProcessProxy::KsaveXML (juce::OutputStream& stream) const
{
    juce::StringArray keyFieldTexts;
    for (auto field : keyFields)
        keyFieldTexts.add (juce::String (field));

    if (! KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kNewline) + KXmlText::kOpen
                                                  + KGenericXml::kProcessProxy)
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kID, juce::String ((int) index))
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kKeyFields, keyFieldTexts.joinIntoString (" "))
        || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kValueField, juce::String (valueField)))
        return false;
    if (createProxy && ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kCreateProxy, KXmlText::kTrueWord))
        return false;
    // Padded to two digits, so a mask of 15 is written as "0x0f".
    if (bitMask != 0 && ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kBitMask, "0x" + juce::String::toHexString ((int) bitMask).paddedLeft ('0', 2)))
        return false;
    // A shift of 0 can be left out because the reader takes 0 when the attribute is missing.
    if (bitShift != 0 && ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kBitShift, juce::String ((int) bitShift)))
        return false;

    // The line break before the closing tag is written only after child entries, so a proxy
    // without entries closes on the line it opened on.
    return KUtility::KwriteStringToStream (stream, KXmlText::kClose)
        && entries.KsaveXML (stream)
        && (entries.KgetEntries().empty() || KUtility::KwriteStringToStream (stream, KXmlText::kNewline))
        && KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kOpenEnd) + KGenericXml::kProcessProxy
                                                   + KXmlText::kClose);
}

std::vector<juce::uint8> KGenericProcessProxy::KparseHardcodedValue (const juce::String& text, int dataType, int& width)
{
    // The width of -1 has no effect: for this owner KparseValue returns before it looks at the
    // width.
    auto bytes = KGenericHardcodedEntries::KparseValue (text, dataType, -1, KGenericHardcodedEntries::Owner::processProxy);
    width = (int) bytes.size();
    return bytes;
}
