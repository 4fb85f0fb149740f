#include "project/KProjectXmlForms.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KTextConversions.h"

namespace KProjectXml
{
    juce::uint16 KgetUInt16Attribute (const juce::XmlElement& element, const char* name, juce::uint16 defaultValue)
    {
        if (! element.hasAttribute (name))
            return defaultValue;

        // Kept as the files have always been read: the number's low 16 bits (a number beyond
        // 16 bits is noted as not kept as written).
        return KDefinitionXml::KgetUInt16Attribute (element, name);
    }

    juce::int64 KgetInt64Attribute (const juce::XmlElement& element, const char* name)
    {
        // Read modulo 2^64 with the sign applied in two's complement, so every signed 64-bit
        // number written in decimal reads back unchanged.
        return (juce::int64) KUtility::KparseLeadingInteger64 (element.getStringAttribute (name));
    }

    bool KwriteElement (juce::OutputStream& stream, const char* tag, const std::function<bool()>& writeRest)
    {
        return KUtility::KwriteStringToStream (stream, juce::String ("\n<") + tag)
            && writeRest()
            && KUtility::KwriteStringToStream (stream, juce::String ("\n</") + tag + ">");
    }

    juce::String KgetSchematicSaveFailure (const char* classAndMethod, KSaveResult result)
    {
        switch (result)
        {
            case K_SAVE_OK:                      return {};
            case K_SAVE_TEMPORARY_FILE_FAILED:   return juce::String (classAndMethod) + "Error creating temp file";
            case K_SAVE_HEADER_FAILED:           return juce::String (classAndMethod) + "Error writing header";
            case K_SAVE_CONTENT_FAILED:          return juce::String (classAndMethod) + "Error writing schematic XML";
            case K_SAVE_FOOTER_FAILED:           return juce::String (classAndMethod) + "Error writing footer";
            case K_SAVE_FLUSH_FAILED:
            case K_SAVE_MOVE_FAILED:
            default:                             return juce::String (classAndMethod) + "Error copying temp file";
        }
    }
}
