#include "tests/support/KScriptCheck.h"

#include "tests/support/KTestEnvironment.h"

namespace KTest
{
    juce::String KcheckScriptWithNode (const juce::File& script)
    {
        const juce::File node ("/usr/bin/node");
        if (! node.existsAsFile())
            return "no " + node.getFullPathName() + " (scripts/install-deps.sh installs nodejs)";

        juce::ChildProcess process;
        if (! process.start (juce::StringArray { node.getFullPathName(), "--check", script.getFullPathName() },
                             juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return "cannot start " + node.getFullPathName();

        const auto output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (30000))
        {
            process.kill();
            return "node did not finish: " + output;
        }

        if (process.getExitCode() == 0)
            return {};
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
        return "var G_pageIndex = 0;\nvar G_objectList = new Array(1);\nfunction KscreenInit()\n{\n" + entries
               + "KobjectListInit();\n}\n";
    }
}
