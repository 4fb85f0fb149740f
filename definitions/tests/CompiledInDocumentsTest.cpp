#include "definitions/KDefinitionXmlReading.h"
#include "definitions/KObjectDefinition.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "definitions/tests/KCompiledInLibraries.h"
#include "foundation/KLogger.h"
#include "foundation/KResources.h"
#include "tests/support/KGTestJuce.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KXmlLint.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
    juce::String compiledInText (const char* resourceName)
    {
        int size = 0;
        const char* data = KUtility::KgetNamedResource (resourceName, size);
        return data != nullptr ? juce::String::fromUTF8 (data, size) : juce::String();
    }
}

TEST (CompiledInDocumentsTest, LoadFromTheResourceTableWithoutErrorOrWarning)
{
    KTest::KLogCapture log (K_LOG_WARNING);
    KTest::KCompiledInLibraries libraries;

    EXPECT_TRUE (libraries.KloadedAll());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << log.KgetText();
}

TEST (CompiledInDocumentsTest, HoldTheirCountsAndIDSpans)
{
    KTest::KCompiledInLibraries libraries;
    ASSERT_TRUE (libraries.KloadedAll());

    const auto& documents = KTest::KgetCompiledInDocuments();
    for (size_t i = 0; i < documents.size(); ++i)
    {
        const auto& document = documents[i];
        SCOPED_TRACE (document.resourceName);
        auto ids = libraries.KgetDocumentIDs (i);
        ids.sort();

        ASSERT_EQ (document.count, ids.size());
        EXPECT_EQ (document.lowestID, ids.getFirst());
        EXPECT_EQ (document.highestID, ids.getLast());

        // Nothing of the document was refused as a duplicate of another document's ID.
        for (auto id : ids)
            EXPECT_EQ (id, libraries.KgetManager().KgetLibrary (document.library).KgetDefinition (id)->KgetID());
    }
}

TEST (CompiledInDocumentsTest, AreAsciiWithCrLfLineEndsInTheDefinitionEnvelope)
{
    KTest::KTemporaryFolder folder;

    for (const auto& document : KTest::KgetCompiledInDocuments())
    {
        SCOPED_TRACE (document.resourceName);
        int size = 0;
        const char* data = KUtility::KgetNamedResource (document.resourceName, size);
        ASSERT_NE (nullptr, data);

        const std::string bytes (data, (size_t) size);
        EXPECT_TRUE (std::all_of (bytes.begin(), bytes.end(), [] (char c) { return c > 0 && (unsigned char) c < 0x80; }));
        for (size_t at = bytes.find ('\n'); at != std::string::npos; at = bytes.find ('\n', at + 1))
            ASSERT_TRUE (at > 0 && bytes[at - 1] == '\r') << "bare line feed at byte " << at;
        EXPECT_EQ (0u, bytes.rfind ("<?xml", 0));

        juce::String error;
        auto root = KDefinitionXml::KparseDocument (compiledInText (document.resourceName), error);
        ASSERT_NE (nullptr, root) << error;
        EXPECT_EQ ("KELVAN", root->getTagName());
        auto* header = root->getFirstChildElement();
        ASSERT_NE (nullptr, header);
        EXPECT_EQ ("KELVAN_HEADER", header->getTagName());
        EXPECT_EQ ("4", header->getStringAttribute ("XML_TYPE"));

        auto* library = header->getNextElement();
        ASSERT_NE (nullptr, library);
        EXPECT_EQ ("LIBRARY", library->getTagName());
        EXPECT_EQ (nullptr, library->getNextElement());
        EXPECT_EQ (document.count, library->getNumChildElements());
        for (auto* definition : library->getChildIterator())
            EXPECT_EQ ("DEFINITION", definition->getTagName());

        // A second, strict parser: the documents need none of the framework's leniency.
        const auto file = folder.KgetFolder().getChildFile (juce::String (document.resourceName) + ".xml");
        ASSERT_TRUE (file.replaceWithData (data, (size_t) size));
        juce::String diagnostics;
        EXPECT_NE (KTest::KXmlLintResult::malformed, KTest::KcheckWithXmllint (file, diagnostics)) << diagnostics;
    }
}
