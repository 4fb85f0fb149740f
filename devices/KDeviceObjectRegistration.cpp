#include "devices/KDeviceObjectRegistration.h"

#include "model/KObjectFactory.h"

namespace KObjectFactory
{
    void KregisterDeviceObjects()
    {
        // The device base has no row of its own; each device class adds its rows here as it
        // is built.
    }
}
