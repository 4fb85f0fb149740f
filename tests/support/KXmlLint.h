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
        "xmllint --noout <file>" from the PATH (with --html, its HTML parser, for a web page)
        and reports its verdict, with what it printed in diagnostics; anything printed counts
        against an HTML page, whose parser reports some faults without failing. */
    KXmlLintResult KcheckWithXmllint (const juce::File& file, juce::String& diagnostics, bool html = false);

    /** Wraps the elements in the XML file envelope, writes them to a temporary file and
        expects the framework's parser and xmllint (when installed) to accept it. Returns the
        root, null when the framework cannot parse it. */
    std::unique_ptr<juce::XmlElement> KexpectWellFormedInEnvelope (const juce::String& elements);
}
