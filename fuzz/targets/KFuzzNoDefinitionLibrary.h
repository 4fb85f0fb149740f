#pragma once

// For targets built without the definition library: an identifier's lookup of the value table
// its protocol names never runs on received bytes, so reaching it is a finding. Include it in
// the one source of the target.

#include "definitions/KDefinitionLibraryManager.h"

#include <cstdlib>

KDefinitionLibraryManager& KDefinitionLibraryManager::KgetInstance()
{
    std::abort();
}

KObjectDefinition* KDefinitionLibraryManager::KgetDefinition (int) const
{
    std::abort();
}
