#include "model/KCoreObjectRegistration.h"

#include "model/KObjectFactory.h"

namespace KObjectFactory
{
    void KregisterCoreObjects()
    {
        // Each subsystem of the core adds its registration function here as its classes are
        // built (for example KregisterProjectObjects() for the containers).
    }
}
