#pragma once

#include <juce_core/juce_core.h>

namespace KTest
{
    enum class KXmlLintResult
    {
        wellFormed,
        malformed,
        unavailable ///< xmllint is not installed; the caller skips the check
    };

    /** Checks a file with a second XML parser besides the framework's: runs
        "xmllint --noout <file>" from the PATH and reports its verdict, with what it printed
        in diagnostics. */
    KXmlLintResult KcheckWithXmllint (const juce::File& file, juce::String& diagnostics);
}
