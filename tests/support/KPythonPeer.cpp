#include "tests/support/KPythonPeer.h"

namespace KTest
{
    bool KrunPython (const juce::String& script, const juce::StringArray& arguments, juce::String& output)
    {
        output.clear();

        // Installed by the project's dependencies; a Python found first on the PATH may be a
        // user's own.
        const juce::File python ("/usr/bin/python3");
        if (! python.existsAsFile())
        {
            output = "no " + python.getFullPathName();
            return false;
        }

        juce::StringArray command { python.getFullPathName(), "-c", script };
        command.addArray (arguments);

        juce::ChildProcess process;
        if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            output = "cannot start " + python.getFullPathName();
            return false;
        }

        output = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (20000))
        {
            process.kill();
            output = "python3 did not finish: " + output;
            return false;
        }

        return process.getExitCode() == 0;
    }
}
