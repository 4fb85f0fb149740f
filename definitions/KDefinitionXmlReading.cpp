#include "definitions/KDefinitionXmlReading.h"

#include "definitions/KDefinitionXmlNames.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KReadRecord.h"
#include "foundation/KTextConversions.h"
#include "foundation/KXmlText.h"

namespace KDefinitionXml
{
    // The framework's parser already has every leniency the documents need (the definition
    // tests pin each case down), so the documents go to it unchanged. Should a later version
    // of the parser turn stricter, this is the one place to add a tolerant pre-pass.
    std::unique_ptr<juce::XmlElement> KparseDocument (const juce::String& text, juce::String& parseError)
    {
        juce::XmlDocument document (text);
        auto root = document.getDocumentElement();
        parseError = root == nullptr ? document.getLastParseError() : juce::String();
        return root;
    }

    std::unique_ptr<juce::XmlElement> KparseDocument (const juce::File& file, juce::String& parseError)
    {
        // User definition files come from outside: read through the one guarded reader.
        return KUtility::KparseOutsideXMLFile (file, &parseError);
    }

    bool KhasTagName (const juce::XmlElement* element, const char* tagName)
    {
        // XmlElement::hasTagName asserts on a case difference, which these documents have.
        return element != nullptr && ! element->isTextElement()
                 && element->getTagName().equalsIgnoreCase (tagName);
    }

    int KgetIntegerAttribute (const juce::XmlElement& element, const char* name, int defaultValue)
    {
        // The documents' own rule (the leading number) stays; a number beyond 32 bits is no
        // longer clamped into range but refused.
        return (int) KUtility::KreadLeadingIntAttribute (element, name, defaultValue, std::numeric_limits<int>::min(),
                                                         std::numeric_limits<int>::max());
    }

    int KgetClampedIntegerAttribute (const juce::XmlElement& element, const char* name, int defaultValue)
    {
        if (! element.hasAttribute (name))
            return defaultValue;
        return KUtility::KparseLeadingInteger (element.getStringAttribute (name));
    }

    bool KgetFlagAttribute (const juce::XmlElement& element, const char* name)
    {
        return element.getStringAttribute (name) == KDefinitionXmlNames::kFlagTrue;
    }

    juce::String KgetTextAttribute (const juce::XmlElement& element, const char* name)
    {
        return element.getStringAttribute (name);
    }

    juce::uint16 KgetUInt16Attribute (const juce::XmlElement& element, const char* name)
    {
        // Read by its low 16 bits, as the files always have been; a number beyond 16 bits is
        // not kept as written, which the open of a project tells.
        const int value = KgetIntegerAttribute (element, name, 0);
        if (value < std::numeric_limits<juce::int16>::min() || value > std::numeric_limits<juce::uint16>::max())
            KReadRecord::KnoteValueNotKept (element, name);
        return (juce::uint16) (value & 0xffff);
    }

    juce::uint16 KparseHexText (const juce::String& text)
    {
        // Unsigned accumulation: a long text shifts its high digits out instead of overflowing.
        juce::uint32 value = 0;
        for (auto c : text)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (c);
            if (digit >= 0)
                value = (value << 4) | (juce::uint32) digit;
        }
        return (juce::uint16) (value & 0xffff);
    }

    juce::uint16 KgetHexAttribute (const juce::XmlElement& element, const char* name)
    {
        return KparseHexText (element.getStringAttribute (name));
    }

    juce::StringArray KsplitListText (const juce::String& text, bool quotesKeepBlanks)
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " \t\r\n", quotesKeepBlanks ? "\"" : "");
        return tokens;
    }

    juce::Array<int> KsplitIntegerList (const juce::String& text)
    {
        juce::Array<int> values;
        for (const auto& token : KsplitListText (text, false))
            values.add (KUtility::KparseLeadingInteger (token));
        return values;
    }

    std::vector<juce::uint8> KsplitHexByteList (const juce::String& text)
    {
        std::vector<juce::uint8> bytes;
        for (const auto& token : KsplitListText (text, false))
            bytes.push_back ((juce::uint8) (KparseHexText (token) & 0xff));
        return bytes;
    }

    bool KwriteAttribute (juce::OutputStream& stream, const char* name, const juce::String& value)
    {
        return KUtility::KwriteStringToStream (stream, juce::String (KXmlText::kSpace) + name + KXmlText::kEquals + KXmlText::kQuote
                                                       + KUtility::KescapeXMLText (value) + KXmlText::kQuote);
    }
}
