#include "thirdparty/KGenericProtocolRecord.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"
#include "thirdparty/KGenericFieldDataType.h"
#include "thirdparty/KGenericXmlNames.h"

#include <algorithm>

namespace
{
    // One character per byte up to the first zero byte, bytes above 127 as the character of
    // that code: the form in which the text types are written.
    juce::String recordTextOfBytes (const std::vector<juce::uint8>& bytes)
    {
        juce::String text;
        for (auto byte : bytes)
        {
            if (byte == 0)
                break;
            text += juce::String::charToString ((juce::juce_wchar) byte);
        }
        return text;
    }
}

void KGenericHardcodedEntries::KloadChildren (const juce::XmlElement& parent, Owner owner)
{
    for (const auto* child : parent.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (child, KGenericXml::kHardcodedEntry))
            continue;

        KGenericHardcodedEntry entry;
        entry.entryNumber = KDefinitionXml::KgetIntegerAttribute (*child, KGenericXml::kEntryNumber, -1);
        const int valueWidth = KDefinitionXml::KgetIntegerAttribute (*child, KGenericXml::kValueWidth, -1);
        entry.dataType = KDefinitionXml::KgetIntegerAttribute (*child, KGenericXml::kFieldDataType, K_FIELD_UNKNOW_TYPE);
        entry.bytes = KparseValue (KDefinitionXml::KgetTextAttribute (*child, KGenericXml::kHardcodedValue),
                                   entry.dataType, valueWidth, owner);
        entry.width = (int) entry.bytes.size();

        if (entry.entryNumber >= 0 && entry.width >= 1)
            entries.push_back (std::move (entry));
    }
}

bool KGenericHardcodedEntries::KsaveXML (juce::OutputStream& stream) const
{
    for (const auto& entry : entries)
    {
        const auto value = KisGenericPlainTextType (entry.dataType)
                               ? recordTextOfBytes (entry.bytes)
                               : KUtility::KconvertRawBytesToHexText (entry.bytes.data(), (unsigned int) entry.bytes.size());

        if (! KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KGenericXml::kHardcodedEntry)
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kEntryNumber, juce::String (entry.entryNumber))
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kFieldDataType, juce::String (entry.dataType))
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kHardcodedValue, value)
            || ! KDefinitionXml::KwriteAttribute (stream, KGenericXml::kValueWidth, juce::String (entry.width))
            || ! KUtility::KwriteStringToStream (stream, juce::String ("></") + KGenericXml::kHardcodedEntry + ">"))
            return false;
    }
    return true;
}

std::vector<juce::uint8> KGenericHardcodedEntries::KparseValue (const juce::String& text, int dataType, int valueWidth, Owner owner)
{
    if (text.isEmpty())
        return {};

    if (! KisGenericPlainTextType (dataType))
        return KDefinitionXml::KsplitHexByteList (text);

    const auto* utf8 = text.toRawUTF8();
    const auto available = (size_t) text.getNumBytesAsUTF8();

    if (owner == Owner::processProxy)
    {
        // As many bytes as the text has characters: the whole text when it is 7-bit.
        const auto count = std::min (available, (size_t) text.length());
        return std::vector<juce::uint8> (utf8, utf8 + count);
    }

    if (valueWidth <= 0)
        return {};

    std::vector<juce::uint8> bytes ((size_t) valueWidth, 0);
    std::copy_n (utf8, std::min (available, (size_t) valueWidth), bytes.begin());
    return bytes;
}

bool KGenericProtocolRecord::KloadXML (const juce::XmlElement& element)
{
    entries.KloadChildren (element, KGenericHardcodedEntries::Owner::fieldProxy);
    return true;
}

bool KGenericProtocolRecord::KsaveXML (juce::OutputStream& stream) const
{
    return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + KGenericXml::kFieldProxy + ">")
        && entries.KsaveXML (stream)
        && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + KGenericXml::kFieldProxy + ">");
}
