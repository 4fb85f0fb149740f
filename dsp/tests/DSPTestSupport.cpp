/*
 * Helpers for the identifier and data tests, mostly about text that a writer produces.
 * KwrittenText collects the output, and KexpectWellFormed wraps it in a document that goes to
 * xmllint and then to the framework's parser. Failures are reported with EXPECT, so a helper still
 * returns and its caller may get a null element or an empty text. The write pause is a static
 * setting of KDSPData, which KScopedWritePause saves and restores.
 */
#include "DSPTestSupport.h"

#include "dsp/KDSPData.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KTextConversions.h"

#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

namespace KDSPTest
{
    void KexpectNoComparisonHolds (const KDSPParameterID& id, const KDSPParameterID* other)
    {
        EXPECT_FALSE (id.KisSameParameter (other));
        EXPECT_FALSE (id.KisSameModuleDefinition (other));
        EXPECT_FALSE (id.KisSameDevice (other));
        EXPECT_FALSE (id.KisSameModuleID (other));
        EXPECT_FALSE (id.KisSameModuleParameter (other));
        EXPECT_FALSE (id.KisSameChannel (other));
        EXPECT_FALSE (id.KisSameAux (other));
        EXPECT_FALSE (id.KisSameParameterNumber (other));
    }

    juce::String KwrittenText (const std::function<bool (juce::OutputStream&)>& write)
    {
        juce::MemoryOutputStream stream;
        EXPECT_TRUE (write (stream));
        return stream.toUTF8();
    }

    std::unique_ptr<juce::XmlElement> KparseElement (const juce::String& text)
    {
        // An XmlDocument object is used because it keeps the parse error for the failure message.
        juce::XmlDocument document (text);
        auto element = document.getDocumentElement();
        EXPECT_NE (nullptr, element) << document.getLastParseError() << "\n" << text;
        return element;
    }

    void KexpectXmllintAccepts (const juce::String& document)
    {
        // The folder object has to outlive the check, as the file inside it is what xmllint reads.
        KTest::KTemporaryFolder folder;
        const auto file = folder.KgetFolder().getChildFile ("written.xml");
        // Written as UTF-8 without a byte order mark and with plain line feeds, so the file
        // matches the encoding that the XML declaration names.
        EXPECT_TRUE (file.replaceWithText (document, false, false, "\n"));

        juce::String diagnostics;
        const auto lint = KTest::KcheckWithXmllint (file, diagnostics);
        if (lint != KTest::KXmlLintResult::unavailable)
        {
            EXPECT_EQ (KTest::KXmlLintResult::wellFormed, lint) << diagnostics;
        }
    }

    std::unique_ptr<juce::XmlElement> KexpectWellFormed (const juce::String& elements)
    {
        // A document needs exactly one root, whereas a writer may produce several elements or
        // none.
        const auto document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ROOT>" + elements + "\n</ROOT>\n";
        KexpectXmllintAccepts (document);
        return KparseElement (document);
    }

    juce::String KreadGolden (const char* fileName)
    {
        const auto file = juce::File (KDSP_GOLDEN_FOLDER).getChildFile (fileName);
        // Loaded as raw bytes, so line ends reach the comparison unchanged.
        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
        return bytes.toString();
    }

    juce::String KwrittenIdentifier (KDSPParameterID& id)
    {
        return KwrittenText ([&id] (juce::OutputStream& s) { return id.KwriteDSPParamXML (s); });
    }

    juce::uint64 KtextHash64 (const juce::String& text)
    {
        // Unsigned overflow wraps, which gives the modulo. For "ab": 97, then 101 * 97 + 98 =
        // 9895.
        juce::uint64 h = 0;
        for (auto c : text)
            h = 101 * h + (juce::uint64) c;
        return h;
    }

    juce::uint32 KtextHash32 (const juce::String& text)
    {
        // For "ab": 97, then 31 * 97 + 98 = 3105.
        juce::uint32 h = 0;
        for (auto c : text)
            h = 31 * h + (juce::uint32) c;
        return h;
    }

    // The old pause is read in the initialiser, before the body replaces it, so nested objects
    // unwind correctly.
    KScopedWritePause::KScopedWritePause (int milliseconds) : previous (KDSPData::KgetWritePause())
    {
        KDSPData::KsetWritePause (milliseconds);
    }

    KScopedWritePause::~KScopedWritePause()
    {
        KDSPData::KsetWritePause (previous);
    }

    int KprocessorValueType (const KDSPKelvanParameterID& id)
    {
        const auto& name = id.KgetModuleDefinitionName();
        // CUSTFIR0 is binary for parameter number 6 alone, BSTORE_C for every number.
        const bool bytes = (name == "CUSTFIR0" && id.KgetParameterNumber() == 6) || name == "BSTORE_C";
        return bytes ? K_VALUE_TYPE_BINARY : K_VALUE_TYPE_INT;
    }
}
