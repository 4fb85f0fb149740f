#include "compiler/modules/KCardAndIOModuleRegistration.h"

#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIO.h"
#include "model/KObjectFactory.h"

namespace
{
    template <typename Class>
    void cardModuleRegister (const char* className)
    {
        KObjectFactory::KregisterConstructor (className, [] (void*) { return std::make_unique<Class>(); });
    }
}

namespace KObjectFactory
{
    void KregisterCardAndIOModuleObjects()
    {
        cardModuleRegister<KDSPPhysicalAudioIO> ("KDSPPhysicalAudioIO");
        cardModuleRegister<KDSPPhysicalLogicIO> ("KDSPPhysicalLogicIO");
        cardModuleRegister<KDSPPhysicalControlIO> ("KDSPPhysicalControlIO");

        cardModuleRegister<KAWDSPModuleComponent> ("KAWDSPModuleComponent");
    }
}
