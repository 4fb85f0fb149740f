/*
 * Registers a constructor for each project-level class with the object factory, under the class's
 * name as text. One function lists the pairs of type and name, and a small template turns each
 * pair into a factory entry. It has to run before the factory is asked for one of these names.
 */
#include "project/KProjectObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "project/BrastelPanelContainer.h"
#include "project/KCANControllerContainer.h"
#include "project/KContainerEditingAttributes.h"
#include "project/KControlPanelCANContainer.h"
#include "project/KControlPanelLuaContainer.h"
#include "project/KControlPanelMiniContainer.h"
#include "project/KControlPanelPCContainer.h"
#include "project/KControlPanelTouchContainer.h"
#include "project/KControlPanelWebContainer.h"
#include "project/KControlSchematicContainer.h"
#include "project/KExpandableControlPanelContainer.h"
#include "project/KLuaDriverContainer.h"
#include "project/KPembraControlPanelContainer.h"
#include "project/KProjectContainer.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "project/KProjectWebServerContainer.h"
#include "project/KSchematicContainer.h"

namespace
{
    // The type must be complete and constructible without arguments, which is why each registered
    // class needs its header included above.
    template <typename T>
    void projectRegister (const char* className)
    {
        // The lambda ignores its pointer argument and captures nothing, so objects made under one
        // name all start out default-constructed. Each call returns a new object, and the unique
        // pointer hands its ownership to the receiver.
        KObjectFactory::KregisterConstructor (className, [] (void*) { return std::make_unique<T>(); });
    }
}

namespace KObjectFactory
{
    // The compiler does not check the text against the type, so a wrong pair would build and then
    // create another class under that name. A new project class needs its own line here as well as
    // its include.
    void KregisterProjectObjects()
    {
        projectRegister<KContainerEditingAttributes> ("KContainerEditingAttributes");
        projectRegister<KProjectContainer> ("KProjectContainer");
        projectRegister<KProjectPresetContainer> ("KProjectPresetContainer");
        projectRegister<KProjectPreset> ("KProjectPreset");
        projectRegister<KProjectScheduleContainer> ("KProjectScheduleContainer");
        projectRegister<KProjectScheduleComponent> ("KProjectScheduleComponent");
        projectRegister<KProjectThirdPartyControlContainer> ("KProjectThirdPartyControlContainer");
        projectRegister<KProjectThirdPartyControlComponent> ("KProjectThirdPartyControlComponent");
        projectRegister<KControlSchematicContainer> ("KControlSchematicContainer");
        projectRegister<KSchematicContainer> ("KSchematicContainer");
        projectRegister<KControlPanelPCContainer> ("KControlPanelPCContainer");
        projectRegister<KControlPanelMiniContainer> ("KControlPanelMiniContainer");
        projectRegister<KControlPanelTouchContainer> ("KControlPanelTouchContainer");
        projectRegister<KControlPanelWebContainer> ("KControlPanelWebContainer");
        projectRegister<KControlPanelCANContainer> ("KControlPanelCANContainer");
        projectRegister<KControlPanelLuaContainer> ("KControlPanelLuaContainer");
        // The text follows the class name exactly, here without the leading K that the other
        // entries have.
        projectRegister<BrastelPanelContainer> ("BrastelPanelContainer");
        projectRegister<KExpandableControlPanelContainer> ("KExpandableControlPanelContainer");
        projectRegister<KPembraControlPanelContainer> ("KPembraControlPanelContainer");
        projectRegister<KProjectWebServerContainer> ("KProjectWebServerContainer");
        projectRegister<KCANControllerContainer> ("KCANControllerContainer");
        projectRegister<KLuaDriverContainer> ("KLuaDriverContainer");
    }
}
