/*
 * Cuts a stored path to its last part and turns a page name into a file base, by text alone.
 */
#include "foundation/KPathTexts.h"

namespace KUtility
{
    juce::String KgetFileNameFromPathText (const juce::String& pathText)
    {
        const int lastSeparator = juce::jmax (pathText.lastIndexOfChar ('/'), pathText.lastIndexOfChar ('\\'));
        return pathText.substring (lastSeparator + 1);
    }

    juce::String KgetWebPageFileBase (const juce::String& pageName)
    {
        juce::String base;
        base.preallocateBytes (pageName.getNumBytesAsUTF8());

        for (auto c : pageName)
        {
            // The result is empty only at the first character, so "..a" gives "_.a".
            const bool replaced = c == ' ' || c == '/' || c == '\\' || c < 0x20 || c == 0x7f
                               || (c == '.' && base.isEmpty());
            base += replaced ? juce::juce_wchar ('_') : c;
        }

        return base;
    }
}
