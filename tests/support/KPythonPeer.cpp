/*
 * Starts an interpreter as a child process and hands back its output and whether it exited with 0.
 * The public functions build a command that begins with the interpreter's full path and leave the
 * running to runInterpreter; KrunNode gets there through KrunNodeWith.
 */
#include "tests/support/KPythonPeer.h"

namespace KTest
{
    namespace
    {
        // Installed by the project's dependencies; an interpreter found first on the PATH may
        // be a user's own.
        bool runInterpreter (const juce::File& interpreter, const juce::StringArray& command, juce::String& output)
        {
            output.clear();
            if (! interpreter.existsAsFile())
            {
                output = "no " + interpreter.getFullPathName();
                return false;
            }

            juce::ChildProcess process;
            // Both streams go into the one output, so a script that succeeds but also writes
            // warnings has them mixed into its result.
            if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            {
                output = "cannot start " + interpreter.getFullPathName();
                return false;
            }

            // Read before the wait: a child that filled the pipe with nobody reading it would
            // block and never finish.
            output = process.readAllProcessOutput();
            if (! process.waitForProcessToFinish (20000))
            {
                process.kill();
                output = interpreter.getFileName() + " did not finish: " + output;
                return false;
            }

            return process.getExitCode() == 0;
        }
    }

    bool KrunPython (const juce::String& script, const juce::StringArray& arguments, juce::String& output)
    {
        const juce::File python ("/usr/bin/python3");
        // With -c, Python sets sys.argv[0] to "-c", so the arguments added after the script start
        // at sys.argv[1].
        juce::StringArray command { python.getFullPathName(), "-c", script };
        command.addArray (arguments);
        return runInterpreter (python, command, output);
    }

    bool KrunNode (const juce::String& script, const juce::StringArray& arguments, juce::String& output)
    {
        juce::StringArray nodeArguments { "-e", script };
        nodeArguments.addArray (arguments);
        return KrunNodeWith (nodeArguments, output);
    }

    bool KrunNodeWith (const juce::StringArray& nodeArguments, juce::String& output)
    {
        const juce::File node ("/usr/bin/node");
        juce::StringArray command { node.getFullPathName() };
        command.addArray (nodeArguments);
        return runInterpreter (node, command, output);
    }
}
