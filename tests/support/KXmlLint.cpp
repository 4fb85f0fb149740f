/*
 * Puts an XML file before a second parser and lets a test expect that the elements it generated
 * are well formed. KexpectWellFormedInEnvelope writes the wrapped elements to a temporary file,
 * has KcheckWithXmllint judge it and then parses the same text with JUCE; without xmllint, only
 * the first of the two verdicts is skipped.
 */
#include "tests/support/KXmlLint.h"

#include "foundation/KXmlEnvelope.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace KTest
{
    namespace
    {
        // The first match on the PATH wins; an empty File means that none was found, which
        // KcheckWithXmllint reports as unavailable.
        juce::File findXmllint()
        {
            const char* path = std::getenv ("PATH");
            for (const auto& folder : juce::StringArray::fromTokens (path != nullptr ? path : "", ":", ""))
            {
                // Relative and empty PATH entries are passed over, as juce::File takes absolute
                // paths only; the empty File put in their place fails the test below.
                const auto candidate = juce::File::isAbsolutePath (folder) ? juce::File (folder).getChildFile ("xmllint")
                                                                           : juce::File();
                if (candidate.existsAsFile())
                    return candidate;
            }
            return {};
        }
    }

    KXmlLintResult KcheckWithXmllint (const juce::File& file, juce::String& diagnostics, bool html)
    {
        const auto xmllint = findXmllint();
        if (xmllint == juce::File())
            return KXmlLintResult::unavailable;

        juce::ChildProcess process;
        juce::StringArray arguments { xmllint.getFullPathName(), "--noout" };
        if (html)
            arguments.add ("--html");
        arguments.add (file.getFullPathName());

        if (! process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
            return KXmlLintResult::unavailable;

        // Set only once xmllint has started: with unavailable, diagnostics keeps what the caller
        // had in it.
        diagnostics = process.readAllProcessOutput();
        if (! process.waitForProcessToFinish (10000))
        {
            process.kill();
            diagnostics << "xmllint did not finish";
            return KXmlLintResult::malformed;
        }

        const bool accepted = process.getExitCode() == 0 && (! html || diagnostics.trim().isEmpty());
        return accepted ? KXmlLintResult::wellFormed : KXmlLintResult::malformed;
    }

    std::unique_ptr<juce::XmlElement> KexpectWellFormedInEnvelope (const juce::String& elements)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (KUtility::KwriteXMLFileHeader (out, 4));
        out << elements;
        EXPECT_TRUE (KUtility::KwriteXMLFileFooter (out));

        KTemporaryFolder folder;
        const auto file = folder.KgetFolder().getChildFile ("written.xml");
        EXPECT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));

        juce::String diagnostics;
        const auto lint = KcheckWithXmllint (file, diagnostics);
        if (lint != KXmlLintResult::unavailable)
        {
            EXPECT_EQ (KXmlLintResult::wellFormed, lint) << diagnostics;
        }

        // A failed expectation does not stop the function, so a caller has to check the root for
        // null before using it.
        juce::XmlDocument document (out.toString());
        auto root = document.getDocumentElement();
        EXPECT_NE (nullptr, root) << document.getLastParseError();
        return root;
    }
}
