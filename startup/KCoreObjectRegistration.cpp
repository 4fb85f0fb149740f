#include "startup/KCoreObjectRegistration.h"

#include "compiler/modules/KCardAndIOModuleRegistration.h"
#include "compiler/modules/KDSPModuleObjectRegistration.h"
#include "ctl/KCTLObjectRegistration.h"
#include "devices/KDeviceObjectRegistration.h"
#include "discovery/KDiscoveryObjectRegistration.h"
#include "model/KModelObjectRegistration.h"
#include "model/KObjectFactory.h"
#include "model/cards/KCardObjectRegistration.h"
#include "model/io/KIOObjectRegistration.h"
#include "model/system/KSystemObjectRegistration.h"
#include "pages/KPageObjectRegistration.h"
#include "project/KProjectObjectRegistration.h"
#include "proxies/KProxyObjectRegistration.h"

namespace KObjectFactory
{
    void KregisterCoreObjects()
    {
        // Each subsystem of the core adds its registration function here as its classes are
        // built.
        KregisterModelObjects();
        KregisterIOObjects();
        KregisterSystemObjects();
        KregisterCardObjects();
        KregisterProjectObjects();
        KregisterDeviceObjects();
        KregisterProxyObjects();
        KregisterDiscoveryObjects();
        KregisterDSPModuleObjects();
        KregisterControlLogicObjects();
        KregisterCardAndIOModuleObjects();
        KregisterPageObjects();

        // The seams of the model that the subsystems above it fill.
        KinstallDeviceValueReader();
    }
}
