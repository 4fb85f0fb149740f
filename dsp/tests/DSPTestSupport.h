#pragma once

#include "dsp/KDSPParameterID.h"

class KDSPKelvanParameterID;

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

    /** Expects xmllint (when installed) to accept a whole document. */
    void KexpectXmllintAccepts (const juce::String& document);

    /** Wraps written elements in a root element and expects both the framework's parser and
        xmllint (when installed) to accept the document. Returns the parsed root. */
    std::unique_ptr<juce::XmlElement> KexpectWellFormed (const juce::String& elements);

    /** The bytes of a file in this folder's golden/ folder, as UTF-8 text. */
    juce::String KreadGolden (const char* fileName);

    /** The whole element an identifier writes. */
    juce::String KwrittenIdentifier (KDSPParameterID& id);

    /** A new identifier of the variant, read from an element given as text. */
    template <typename Identifier>
    std::unique_ptr<Identifier> KloadedIdentifier (const juce::String& xml)
    {
        auto id = std::make_unique<Identifier>();
        if (auto element = KparseElement (xml))
        {
            EXPECT_TRUE (id->KloadDSPParamXML (*element));
        }
        return id;
    }

    /** Sets the pause that DSP data entries take after each changed value for the lifetime of
        this object (0: none, so that applying presets in tests takes no time). */
    class KScopedWritePause
    {
    public:
        explicit KScopedWritePause (int milliseconds = 0);
        ~KScopedWritePause();

    private:
        int previous;
        JUCE_DECLARE_NON_COPYABLE (KScopedWritePause)
    };

    /** The value types of the processor parameter model's byte-block parameters: the FIR
        coefficients and the control processor's stores; every other parameter is a number. */
    int KprocessorValueType (const KDSPKelvanParameterID& id);

    // The two text hashes that keys and addresses are defined by, written out here so that
    // the tests do not lean on the implementation's choice of hash function:
    // h = 101 h + c modulo 2^64 and h = 31 h + c modulo 2^32 over the code points.
    juce::uint64 KtextHash64 (const juce::String& text);
    juce::uint32 KtextHash32 (const juce::String& text);
}
