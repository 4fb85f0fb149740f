#pragma once

#include "foundation/KSafeFileSave.h"

#include <juce_core/juce_core.h>

#include <functional>

/** The element frame and the attribute readings that the preset, schedule, 3rd-party control
    and control-schematic elements share and the definition readers have no form for. Pure
    functions; any thread. */
namespace KProjectXml
{
    /** The attribute's leading decimal number (0 without digits) when it is 0 to 65535; the
        default when the attribute is absent, and for another number (logged, and noted as a
        value not kept). */
    juce::uint16 KgetUInt16Attribute (const juce::XmlElement& element, const char* name, juce::uint16 defaultValue);

    /** The attribute's leading signed decimal number as a 64-bit value; 0 when absent or
        without digits. */
    juce::int64 KgetInt64Attribute (const juce::XmlElement& element, const char* name);

    /** Writes "\n<" and the tag, then what writeRest writes (the attributes, ">" and the
        children), then "\n</", the tag and ">"; false at the first failed write. */
    bool KwriteElement (juce::OutputStream& stream, const char* tag, const std::function<bool()>& writeRest);

    /** The log line of a schematic document save that did not succeed: the class and method,
        then the step that failed ("Error creating temp file", "Error writing header", "Error
        writing schematic XML", "Error writing footer", "Error copying temp file"); empty for
        a save that succeeded. */
    juce::String KgetSchematicSaveFailure (const char* classAndMethod, KSaveResult result);
}
