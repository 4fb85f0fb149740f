#pragma once

#include <juce_core/juce_core.h>

namespace KTest
{
    /** Runs a script with the system's python3 (the one the project's dependencies install),
        as a second implementation of formats we read and write: zlib's CRC-32, zipfile's
        archives. The arguments follow the script as sys.argv[1:]. True when the script ran and
        exited with 0, its standard output in output; false otherwise, with what went wrong
        (the standard output and error, or why it could not start) in output. */
    bool KrunPython (const juce::String& script, const juce::StringArray& arguments, juce::String& output);

    /** The same with the system's node (from the dependencies' nodejs), which runs the scripts
        of the web pages we write outside a browser. The arguments follow the script as
        process.argv[1:]. */
    bool KrunNode (const juce::String& script, const juce::StringArray& arguments, juce::String& output);

    /** Runs the system's node with its own arguments (e.g. "--check" and a file), with the
        same answer and output as KrunNode. */
    bool KrunNodeWith (const juce::StringArray& nodeArguments, juce::String& output);
}
