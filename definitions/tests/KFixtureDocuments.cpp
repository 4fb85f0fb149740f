/*
 * Serves definition documents from memory through the program's lookup and reads fixture and
 * golden files. Documents can be added or replaced after construction, since the map is searched
 * at each request. Keep one object alive at a time: the destructor installs an empty lookup, not
 * the one that was there before.
 */
#include "definitions/tests/KFixtureDocuments.h"

#include "definitions/KDefinitionDocumentSource.h"

namespace KTest
{
    KFixtureDocuments::KFixtureDocuments()
    {
        KUtility::KsetDefinitionDocumentLookup ([this] (const char* name) -> KDefinitionDocumentBytes
        {
            // Recorded before the search, so names without a document are listed too.
            requested.emplace_back (name);
            const auto found = documents.find (name);
            if (found == documents.end())
                return {};
            // The table's documents end with a zero byte; c_str gives one too.
            return { found->second.c_str(), found->second.size() + 1 };
        });
    }

    KFixtureDocuments::~KFixtureDocuments()
    {
        KUtility::KsetDefinitionDocumentLookup ({});
    }

    void KFixtureDocuments::Kset (const std::string& resourceName, const std::string& text)
    {
        documents[resourceName] = text;
    }

    void KFixtureDocuments::KsetFromFixture (const std::string& resourceName, const std::string& fixtureFileName)
    {
        const auto file = KgetFixtureFile (fixtureFileName);
        jassert (file.existsAsFile());
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        // The explicit size keeps the file's bytes exactly, including zero bytes and line endings.
        documents[resourceName] = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    juce::File KgetFixtureFile (const std::string& fixtureFileName)
    {
        return juce::File (KDEFINITIONS_FIXTURE_FOLDER).getChildFile (juce::String (fixtureFileName));
    }

    juce::String KreadGolden (const std::string& goldenFileName)
    {
        juce::MemoryBlock bytes;
        juce::File (KDEFINITIONS_GOLDEN_FOLDER).getChildFile (juce::String (goldenFileName)).loadFileAsData (bytes);
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());
    }

    // The content is inserted unescaped, so it must already be well-formed XML.
    std::string KmakeDocument (const std::string& libraryContent)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<KELVAN>\r\n"
               "  <KELVAN_HEADER XML_TYPE=\"4\" XML_MOD_TIME=\"2023-05-04\"></KELVAN_HEADER>\r\n"
               "  <LIBRARY>\r\n" + libraryContent + "\r\n  </LIBRARY>\r\n</KELVAN>\r\n";
    }
}
