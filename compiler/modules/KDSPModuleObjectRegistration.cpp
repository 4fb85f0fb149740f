/*
 * Fills the object factory with one maker per class, each registered under the class name as text;
 * a maker ignores its void* argument and returns a new default-constructed object owned by a
 * std::unique_ptr.
 */
#include "compiler/modules/KDSPModuleObjectRegistration.h"

#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "compiler/modules/KDSPCompilableComponent.h"
#include "compiler/modules/KDSPComponentEditingAttributes.h"
#include "model/KObjectFactory.h"

namespace KObjectFactory
{
    void KregisterDSPModuleObjects()
    {
        KregisterConstructor ("KDSPCompilableComponent", [] (void*) { return std::make_unique<KDSPCompilableComponent>(); });
        KregisterConstructor ("KDSP3rdPartyControlList", [] (void*) { return std::make_unique<KDSP3rdPartyControlList>(); });
        KregisterConstructor ("KDSPComponentEditingAttributes", [] (void*) { return std::make_unique<KDSPComponentEditingAttributes>(); });
    }
}
