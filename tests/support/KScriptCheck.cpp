/*
 * Checks scripts with node's --check, which parses without running them, and returns node's
 * complaint or an empty string when the script is accepted. Script text goes through a temporary
 * file first.
 */
#include "tests/support/KScriptCheck.h"

#include "tests/support/KPythonPeer.h"
#include "tests/support/KTestEnvironment.h"

namespace KTest
{
    juce::String KcheckScriptWithNode (const juce::File& script)
    {
        juce::String output;
        if (KrunNodeWith ({ "--check", script.getFullPathName() }, output))
            return {};
        // A refusal without output still needs a text, since an empty answer means success.
        return output.isNotEmpty() ? output : juce::String ("node refused the script");
    }

    juce::String KcheckScriptTextWithNode (const juce::String& script)
    {
        KTemporaryFolder folder;
        const auto file = folder.KgetFolder().getChildFile ("checked.js");
        if (! file.replaceWithText (script, false, false, "\n"))
            return "cannot write " + file.getFullPathName();
        return KcheckScriptWithNode (file);
    }

    juce::String KframeObjectListEntries (const juce::String& entries)
    {
        // The entries become the first statements of KscreenInit, ahead of the KobjectListInit
        // call.
        return "var G_pageIndex = 0;\nvar G_objectList = new Array(1);\nfunction KscreenInit()\n{\n" + entries
               + "KobjectListInit();\n}\n";
    }
}
