#include "startup/KCoreObjectRegistration.h"

#include "model/KModelObjectRegistration.h"
#include "model/KObjectFactory.h"
#include "model/io/KIOObjectRegistration.h"
#include "project/KProjectObjectRegistration.h"

namespace KObjectFactory
{
    void KregisterCoreObjects()
    {
        // Each subsystem of the core adds its registration function here as its classes are
        // built.
        KregisterModelObjects();
        KregisterIOObjects();
        KregisterProjectObjects();
    }
}
