/*
 * Loads elements as plain KObjectDefinition records through the inherited standard load, passing
 * the stored name for its log lines.
 */
#include "definitions/KPlainDefinitionLibrary.h"

#include "definitions/KObjectDefinition.h"

// Null falls back to the base library's name; only the pointer is kept, so the text must outlive
// the library.
KPlainDefinitionLibrary::KPlainDefinitionLibrary (const char* libraryClassName)
    : className (libraryClassName != nullptr ? libraryClassName : "KObjectDefinitionLibrary")
{
}

KPlainDefinitionLibrary::~KPlainDefinitionLibrary() = default;

bool KPlainDefinitionLibrary::kloadComponentDefinition (const juce::XmlElement* element)
{
    return kloadStandardDefinition (std::make_unique<KObjectDefinition>(), element, className);
}
