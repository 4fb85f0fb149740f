/*
 * Puts two constructors into the factory's registry under their class names; both ignore the extra
 * argument, and calling this again replaces the same entries.
 */
#include "model/KModelObjectRegistration.h"

#include "model/KComponentEditingAttributes.h"
#include "model/KObjectFactory.h"
#include "model/modules/KModulePreset.h"

namespace KObjectFactory
{
    void KregisterModelObjects()
    {
        KregisterConstructor ("KComponentEditingAttributes", [] (void*) { return std::make_unique<KComponentEditingAttributes>(); });
        KregisterConstructor ("KModulePreset", [] (void*) { return std::make_unique<KModulePreset>(); });
    }
}
