#include "model/KModelObjectRegistration.h"

#include "model/KComponentEditingAttributes.h"
#include "model/KObjectFactory.h"

namespace KObjectFactory
{
    void KregisterModelObjects()
    {
        KregisterConstructor ("KComponentEditingAttributes", [] (void*) { return std::make_unique<KComponentEditingAttributes>(); });
    }
}
