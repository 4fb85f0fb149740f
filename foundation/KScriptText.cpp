/*
 * Escapes a text for a JavaScript string literal in one pass over its characters, so a backslash
 * added for one character is not escaped again by a later step.
 */
#include "foundation/KScriptText.h"

namespace KUtility
{
    juce::String KescapeJavaScriptText (const juce::String& text)
    {
        juce::String out;
        out.preallocateBytes (text.getNumBytesAsUTF8() + 8);

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();
            switch (c)
            {
                case '\\': out << "\\\\"; break;
                case '"':  out << "\\\""; break;
                case '\'': out << "\\'"; break;
                case '\n': out << "\\n"; break;
                case '\r': out << "\\r"; break;
                case '\t': out << "\\t"; break;
                case '\b': out << "\\b"; break;
                case '\f': out << "\\f"; break;
                case '<':
                    // Looks ahead without advancing: the slash stays for the next turn, which
                    // writes it unchanged, so "</b" comes out as "<\/b".
                    out << (*p == '/' ? "<\\" : "<");
                    break;
                default:
                    if (c < 0x20 || c == 0x7f || c == 0x2028 || c == 0x2029)
                        out << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4).toUpperCase();
                    else
                        out << juce::String::charToString (c);
                    break;
            }
        }

        return out;
    }
}
