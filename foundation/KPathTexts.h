#pragma once

#include <juce_core/juce_core.h>

namespace KUtility
{
    /** The file-name part of a stored path text: what follows its last '/' or '\\' (a text
        written on Windows may carry backslashes), the whole text when it has neither. Only for
        texts shown to the user or logged; files are opened through juce::File. Pure. */
    juce::String KgetFileNameFromPathText (const juce::String& pathText);

    /** The file base of a web control page named by the user, shared by the page writer and
        the site master's files and targets: the name with every blank, '/', '\\' and control
        character turned into '_', and a leading '.' as well, so that no page name can reach
        outside the web folder or hide its file; a name without these is unchanged
        ("Main Hall" gives "Main_Hall"). Pure. */
    juce::String KgetWebPageFileBase (const juce::String& pageName);
}
