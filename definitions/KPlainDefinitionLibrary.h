#pragma once

#include "definitions/KObjectDefinitionLibrary.h"

/** Stands in the library manager for a kind whose own library class is not built yet (generic
    protocols, Lua drivers): it loads
    that kind's documents as plain KObjectDefinition records with the standard load, and logs
    refusals under the class name given at construction, the name of the library it stands
    for. Ownership and threads as KObjectDefinitionLibrary. */
class KPlainDefinitionLibrary : public KObjectDefinitionLibrary
{
public:
    /** libraryClassName: a string literal naming the library this one stands for. */
    explicit KPlainDefinitionLibrary (const char* libraryClassName);
    ~KPlainDefinitionLibrary() override;

    bool kloadComponentDefinition (const juce::XmlElement* element) override;

    const char* KgetLibraryClassName() const noexcept { return className; }

private:
    const char* className;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KPlainDefinitionLibrary)
};
