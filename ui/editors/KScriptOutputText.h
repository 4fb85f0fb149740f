#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** Writing a script's output into the document an editor shows, from whichever thread the
    running script reports on. */
namespace KScriptOutputText
{
    /** Replaces the whole text of the document while holding the message manager's lock, taken
        here before any lock of ours. When the lock cannot be gained (the calling thread is
        asked to stop, or the message loop is shutting down) the text is dropped and the answer
        is false. Any thread; the caller must hold none of its own locks. */
    bool KreplaceText (juce::CodeDocument& document, const juce::String& text);
}
