#pragma once

#include "foundation/KTextConversions.h"

namespace KUtility
{
    /** Writes " NAME=\"text\"" with the text escaped, and nothing for an empty text: files
        leave empty free texts out, so an empty text and a missing attribute read the same. */
    inline bool KwriteTextAttributeIfSet (juce::OutputStream& stream, const char* name, const juce::String& text)
    {
        return text.isEmpty() || KwriteStringToStream (stream, juce::String (" ") + name + "=\"" + KescapeXMLText (text) + "\"");
    }
}
