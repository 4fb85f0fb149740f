#pragma once

#include <juce_core/juce_core.h>

/** Texts written into the JavaScript files of the web control pages. Pure; any thread. */
namespace KUtility
{
    /** The text made safe to stand between the double quotes of a JavaScript string literal:
        the backslash and both quote characters are escaped, line feed, carriage return, tab,
        backspace and form feed become \n, \r, \t, \b and \f, every other control character
        and the two Unicode line separators become \uXXXX, and "</" becomes "<\/" so that the
        text cannot close a script element. Other characters are kept as they are. */
    juce::String KescapeJavaScriptText (const juce::String& text);
}
