#include "project/KContainerEditingAttributes.h"
#include "project/KControlSchematicContainer.h"
#include "project/KProjectObjectRegistration.h"
#include "project/KProjectPreset.h"
#include "project/KProjectPresetContainer.h"
#include "project/KProjectScheduleComponent.h"
#include "project/KProjectScheduleContainer.h"
#include "project/KProjectThirdPartyControlComponent.h"
#include "project/KProjectThirdPartyControlContainer.h"
#include "project/tests/KProjectFileChecks.h"

#include <gtest/gtest.h>

#include <functional>

TEST (ProjectObjectRegistration, EveryObjectIDBuildsItsClass)
{
    // The scopes put back whatever the factory held before the registration below.
    KProjectFileTest::ScopedProjectClasses restoreProjectClasses;
    KTest::KScopedConstructor restoreEditingAttributes ("KContainerEditingAttributes", [] (void*) { return nullptr; });
    KObjectFactory::KregisterProjectObjects();

    const struct { int objectID; std::function<bool (KBaseObject*)> isExpected; } rows[] = {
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
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.objectID);
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (row.objectID, nullptr, nullptr));
        ASSERT_NE (nullptr, made);
        EXPECT_TRUE (row.isExpected (made.get()));
        EXPECT_EQ (row.objectID, made->KgetObjectID());
    }
}
