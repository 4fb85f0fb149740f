#include "project/KProjectObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "project/KContainerEditingAttributes.h"

namespace KObjectFactory
{
    void KregisterProjectObjects()
    {
        KregisterConstructor ("KContainerEditingAttributes", [] (void*) { return std::make_unique<KContainerEditingAttributes>(); });
    }
}
