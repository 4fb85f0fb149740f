#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

class KDSPParameterID;

// What the identifier tests share: the text a writer produces, a second reading of it by the
// framework's parser and by xmllint, the golden files, and the comparison sweep.
namespace KDSPTest
{
    /** Expects every comparison of the identifier with the other to answer false. */
    void KexpectNoComparisonHolds (const KDSPParameterID& id, const KDSPParameterID* other);

    /** The text that the writer puts into a memory stream; the writer must report success. */
    juce::String KwrittenText (const std::function<bool (juce::OutputStream&)>& write);

    /** Parses one element written by hand; fails the test and returns null when it is not
        well-formed. */
    std::unique_ptr<juce::XmlElement> KparseElement (const juce::String& text);

    /** Wraps written elements in a root element and expects both the framework's parser and
        xmllint (when installed) to accept the document. Returns the parsed root. */
    std::unique_ptr<juce::XmlElement> KexpectWellFormed (const juce::String& elements);

    /** The bytes of a file in this folder's golden/ folder, as UTF-8 text. */
    juce::String KreadGolden (const char* fileName);
}
