#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <string>
#include <vector>

namespace KTest
{
    /** Serves compiled-in definition documents from memory for the lifetime of this object,
        through the same lookup that start-up installs, and records every name asked for.
        Restores the default lookup (no documents) afterwards. */
    class KFixtureDocuments
    {
    public:
        KFixtureDocuments();
        ~KFixtureDocuments();

        /** The document served under the resource name. */
        void Kset (const std::string& resourceName, const std::string& text);

        /** The document served under the resource name, read from definitions/tests/fixtures. */
        void KsetFromFixture (const std::string& resourceName, const std::string& fixtureFileName);

        /** Every resource name asked for so far, in order. */
        const std::vector<std::string>& KgetRequested() const noexcept { return requested; }

    private:
        std::map<std::string, std::string> documents;
        std::vector<std::string> requested;
        JUCE_DECLARE_NON_COPYABLE (KFixtureDocuments)
    };

    /** The file of that name in definitions/tests/fixtures. */
    juce::File KgetFixtureFile (const std::string& fixtureFileName);

    /** The bytes of the file of that name in definitions/tests/golden, as text (empty when
        it is missing). */
    juce::String KreadGolden (const std::string& goldenFileName);

    /** A definition document: the envelope around the given LIBRARY content. */
    std::string KmakeDocument (const std::string& libraryContent);
}
