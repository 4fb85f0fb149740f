#pragma once

#include "definitions/KDefinitionLibraryManager.h"

#include "definitions/KObjectDefinitionLibrary.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace KTest
{
    /** A compiled-in definition document with its binding size: how many definitions it
        holds and its lowest and highest ID. */
    struct KCompiledInDocument
    {
        const char* resourceName;
        KDefinitionLibraryMember library;
        int count;
        int lowestID;
        int highestID;
    };

    /** Every compiled-in document (IO points, links, hardware, palette items, modules, devices
        and protocols), in the order the manager loads them. */
    const std::vector<KCompiledInDocument>& KgetCompiledInDocuments();

    /** A manager of its own, filled with those documents from the program's resource table in
        load order (the process-wide manager is not touched). Records which IDs each document
        added to its library. */
    class KCompiledInLibraries
    {
    public:
        KCompiledInLibraries();

        /** Whether every document loaded. */
        bool KloadedAll() const noexcept { return loadedAll; }

        KDefinitionLibraryManager& KgetManager() noexcept { return manager; }

        /** The IDs that the document at that index of KgetCompiledInDocuments() added. */
        const juce::Array<int>& KgetDocumentIDs (size_t documentIndex) const { return documentIDs[documentIndex]; }

    private:
        KDefinitionLibraryManager manager;
        std::vector<juce::Array<int>> documentIDs;
        bool loadedAll = true;
        JUCE_DECLARE_NON_COPYABLE (KCompiledInLibraries)
    };

    /** A test suite whose tests only read the compiled-in libraries: they share one load, made
        before the suite's first test and dropped after its last. */
    class KCompiledInLibrariesTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite();
        static void TearDownTestSuite();
        void SetUp() override;

        static KDefinitionLibraryManager& manager();

        /** The definitions of one library as the given record class, in ID-map order; a
            definition of another class fails the test. */
        template <typename Definition>
        static std::vector<const Definition*> definitionsOf (KDefinitionLibraryMember member)
        {
            std::vector<const Definition*> result;
            auto& library = manager().KgetLibrary (member);
            for (auto id : library.KgetDefinitionIDList())
            {
                const auto* definition = dynamic_cast<const Definition*> (library.KgetDefinition (id));
                EXPECT_NE (nullptr, definition) << id;
                if (definition != nullptr)
                    result.push_back (definition);
            }
            return result;
        }

    private:
        static std::unique_ptr<KCompiledInLibraries> libraries;
    };
}
