#include "project/KProjectXmlForms.h"

#include "definitions/KDefinitionXmlReading.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KTextConversions.h"

#include <limits>

namespace KProjectXml
{
    juce::uint16 KgetUInt16Attribute (const juce::XmlElement& element, const char* name, juce::uint16 defaultValue)
    {
        // A number the field cannot hold is read as the default (logged, and named in the
        // open's notice) rather than as its low bits, which would be another preset or
        // component than the one written.
        return (juce::uint16) KUtility::KreadLeadingIntAttribute (element, name, defaultValue, 0, std::numeric_limits<juce::uint16>::max());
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
