#include "foundation/KPathTexts.h"

namespace KUtility
{
    juce::String KgetFileNameFromPathText (const juce::String& pathText)
    {
        const int lastSeparator = juce::jmax (pathText.lastIndexOfChar ('/'), pathText.lastIndexOfChar ('\\'));
        return pathText.substring (lastSeparator + 1);
    }
}
