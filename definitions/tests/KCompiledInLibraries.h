#pragma once

#include "definitions/KDefinitionLibraryManager.h"

#include <juce_core/juce_core.h>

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

    /** The documents of the IO points, links, hardware, palette items, modules and devices, in
        the order the manager loads them. */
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
}
