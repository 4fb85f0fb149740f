#pragma once

#include "foundation/KOutsideXml.h"

/** The one pass of the outside-document reader (KOutsideXml.h): expat reads UTF-8 document
    text and builds the framework's element tree as it goes. Used by KOutsideXml.cpp only. */
namespace KUtility
{
    /** The element tree of text (size bytes of UTF-8, not necessarily followed by a zero), or
        null with the reason in refusal. Bytes that are not well-formed UTF-8 are refused; the
        characters that XML 1.0 forbids but that break no structure are read as they stand
        (see KparseOutsideXMLText). */
    std::unique_ptr<juce::XmlElement> KbuildOutsideXMLTree (const char* text, size_t size, KOutsideXmlRefusal& refusal);
}
