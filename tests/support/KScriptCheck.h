#pragma once

#include <juce_core/juce_core.h>

namespace KTest
{
    /** Checks JavaScript the console writes for a web panel with a real JavaScript parser:
        node's "--check" (syntax only, nothing is run). Node comes with the project's
        dependencies (/usr/bin/node), so a missing node is a failure like a refused script.
        Empty when node's parser takes the file; otherwise what node printed, or why it could
        not run. */
    juce::String KcheckScriptWithNode (const juce::File& script);

    /** The same for a text, written to a temporary file first. */
    juce::String KcheckScriptTextWithNode (const juce::String& script);

    /** The object-list entries of one page (what the page's objects write between the opening
        and the end of the page's start function) inside that frame, as a page's object-list
        script holds them. */
    juce::String KframeObjectListEntries (const juce::String& entries);
}
