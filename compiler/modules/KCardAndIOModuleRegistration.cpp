/*
 * Connects class names, given as text, with code that creates the objects, so that the factory can
 * build card, IO and AW modules without its callers including their headers. A single function
 * walks through the list and passes each class with its name to one small template.
 */
#include "compiler/modules/KCardAndIOModuleRegistration.h"

#include "compiler/modules/KAWDSPModuleComponent.h"
#include "compiler/modules/KDSPActionTriggerCompilableComponent.h"
#include "compiler/modules/KDSPFeedbackModuleComponent.h"
#include "compiler/modules/KDSPIOModuleComponent.h"
#include "compiler/modules/KDSPPhysicalIO.h"
#include "compiler/modules/KDSPPhysicalIOCardComponent.h"
#include "model/KObjectFactory.h"

namespace
{
    // The lambda captures nothing and ignores its void* argument, so each object starts from its
    // default constructor. A class registered here therefore needs one that is accessible, and its
    // unique_ptr must convert to what the factory expects.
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
        // The compiler does not compare the class with the text beside it: a misspelt text still
        // builds but registers the class under the wrong name. Keep both identical when adding a
        // line.
        cardModuleRegister<KDSPPhysicalAudioIO> ("KDSPPhysicalAudioIO");
        cardModuleRegister<KDSPPhysicalLogicIO> ("KDSPPhysicalLogicIO");
        cardModuleRegister<KDSPPhysicalControlIO> ("KDSPPhysicalControlIO");

        cardModuleRegister<KDSPAudioPhysicalIOCardComponent> ("KDSPAudioPhysicalIOCardComponent");
        cardModuleRegister<KDSPNetworkPhysicalIOCardComponent> ("KDSPNetworkPhysicalIOCardComponent");
        cardModuleRegister<KDSPNetworkLogicPhysicalIOCardComponent> ("KDSPNetworkLogicPhysicalIOCardComponent");
        cardModuleRegister<KDSPNetworkControlPhysicalIOCardComponent> ("KDSPNetworkControlPhysicalIOCardComponent");
        cardModuleRegister<KDSPLogicPhysicalIOCardComponent> ("KDSPLogicPhysicalIOCardComponent");
        cardModuleRegister<KDSPRelayPhysicalOutputCardComponent> ("KDSPRelayPhysicalOutputCardComponent");
        cardModuleRegister<KDSPSerialPhysicalIOCardComponent> ("KDSPSerialPhysicalIOCardComponent");
        cardModuleRegister<KDSPControlPhysicalIOCardComponent> ("KDSPControlPhysicalIOCardComponent");
        cardModuleRegister<KDSPTriggerActionIOCardComponent> ("KDSPTriggerActionIOCardComponent");

        cardModuleRegister<KDSPAudioIOModuleComponent> ("KDSPAudioIOModuleComponent");
        cardModuleRegister<KDSPNetworkIOModuleComponent> ("KDSPNetworkIOModuleComponent");
        cardModuleRegister<KDSPLogicIOModuleComponent> ("KDSPLogicIOModuleComponent");
        cardModuleRegister<KDSPControlIOModuleComponent> ("KDSPControlIOModuleComponent");
        cardModuleRegister<KDSPFeedbackModuleComponent> ("KDSPFeedbackModuleComponent");
        cardModuleRegister<KDSPActionTriggerCompilableComponent> ("KDSPActionTriggerCompilableComponent");

        // One class serves the whole AW family, so one name is enough.
        cardModuleRegister<KAWDSPModuleComponent> ("KAWDSPModuleComponent");
    }
}
