/*
 * Registers the project classes with the object factory, then builds one object for each ID in a
 * table and checks its class and the ID it reports. The registration changes state that the
 * factory shares with other tests, so two scope objects are set up before it and undo it when the
 * test ends. The table is the reference for which ID must give which class; the loop sends its
 * rows one by one through KcreateObject.
 */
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
#include "project/KProjectObjectRegistration.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "project/KProjectWebServerContainer.h"
#include "project/KSchematicContainer.h"
#include "project/tests/KProjectFileChecks.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // Holds for T and for classes derived from T, so a row proves that the object can be used as
    // T, not that T is its exact class. A null object gives false.
    template <typename T>
    bool registrationIsA (KBaseObject* object)
    {
        return dynamic_cast<T*> (object) != nullptr;
    }
}

TEST (ProjectObjectRegistration, EveryObjectIDBuildsItsClass)
{
    // The scopes put back whatever the factory held before the registration below.
    KProjectFileTest::ScopedProjectClasses restoreProjectClasses;
    // Must come before the registration: this constructor only returns null, so placed after it,
    // it would replace the real one. The row for 231001 needs an object, so it passes only if the
    // registration has put a working constructor here.
    KTest::KScopedConstructor restoreEditingAttributes ("KContainerEditingAttributes", [] (void*) { return nullptr; });
    KObjectFactory::KregisterProjectObjects();

    // Several IDs may share a class: 78102 and 130017 both expect KProjectScheduleContainer. The
    // std::function column takes the template's instances and the lambdas alike.
    const struct { int objectID; std::function<bool (KBaseObject*)> isExpected; } rows[] = {
        { 130001, registrationIsA<KProjectContainer> },
        { 78100, [] (KBaseObject* o) { return dynamic_cast<KProjectPresetContainer*> (o) != nullptr; } },
        { 78101, [] (KBaseObject* o) { return dynamic_cast<KProjectPreset*> (o) != nullptr; } },
        { 78102, [] (KBaseObject* o) { return dynamic_cast<KProjectScheduleContainer*> (o) != nullptr; } },
        { 130017, [] (KBaseObject* o) { return dynamic_cast<KProjectScheduleContainer*> (o) != nullptr; } },
        { 78103, [] (KBaseObject* o) { return dynamic_cast<KProjectScheduleComponent*> (o) != nullptr; } },
        { 114001, [] (KBaseObject* o) { return dynamic_cast<KProjectScheduleComponent*> (o) != nullptr; } },
        { 78104, [] (KBaseObject* o) { return dynamic_cast<KProjectThirdPartyControlContainer*> (o) != nullptr; } },
        { 130016, [] (KBaseObject* o) { return dynamic_cast<KProjectThirdPartyControlContainer*> (o) != nullptr; } },
        { 78105, [] (KBaseObject* o) { return dynamic_cast<KProjectThirdPartyControlComponent*> (o) != nullptr; } },
        { 114000, [] (KBaseObject* o) { return dynamic_cast<KProjectThirdPartyControlComponent*> (o) != nullptr; } },
        { 130022, [] (KBaseObject* o) { return dynamic_cast<KControlSchematicContainer*> (o) != nullptr; } },
        { 231001, [] (KBaseObject* o) { return dynamic_cast<KContainerEditingAttributes*> (o) != nullptr; } },
        { 130003, registrationIsA<KControlPanelPCContainer> },
        { 130007, registrationIsA<KControlPanelPCContainer> },
        { 130010, registrationIsA<KControlPanelPCContainer> },
        { 130019, registrationIsA<KControlPanelPCContainer> },
        { 130004, registrationIsA<KControlPanelMiniContainer> },
        { 130008, registrationIsA<KControlPanelMiniContainer> },
        { 210000, registrationIsA<KControlPanelMiniContainer> },
        { 210005, registrationIsA<KControlPanelMiniContainer> },
        { 130009, registrationIsA<KControlPanelTouchContainer> },
        { 130013, registrationIsA<KControlPanelTouchContainer> },
        { 130015, registrationIsA<KControlPanelWebContainer> },
        { 130024, registrationIsA<KControlPanelCANContainer> },
        { 130027, registrationIsA<KControlPanelLuaContainer> },
        { 130023, registrationIsA<BrastelPanelContainer> },
        { 130021, registrationIsA<KExpandableControlPanelContainer> },
        { 130020, registrationIsA<KPembraControlPanelContainer> },
        { 130014, registrationIsA<KProjectWebServerContainer> },
        { 130025, registrationIsA<KCANControllerContainer> },
        { 130026, registrationIsA<KLuaDriverContainer> },
        { 130005, registrationIsA<KSchematicContainer> },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.objectID);
        // The test owns the object, so it is destroyed at the end of its row, while the
        // registration is still in place.
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (row.objectID, nullptr, nullptr));
        // Ends the test at the first ID that builds nothing, since the checks below dereference
        // the object. A wrong class or ID only marks a failure and the loop goes on.
        ASSERT_NE (nullptr, made);
        EXPECT_TRUE (row.isExpected (made.get()));
        // Matters most where IDs share a class: an object made as 130017 must report 130017, not
        // 78102.
        EXPECT_EQ (row.objectID, made->KgetObjectID());
    }
}
