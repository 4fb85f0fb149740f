#include "ui/editors/KScriptOutputText.h"

namespace KScriptOutputText
{
    bool KreplaceText (juce::CodeDocument& document, const juce::String& text)
    {
        // A worker that is being stopped gives up waiting for the message thread.
        const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
        if (! lock.lockWasGained())
            return false;

        document.replaceAllContent (text);
        return true;
    }
}
