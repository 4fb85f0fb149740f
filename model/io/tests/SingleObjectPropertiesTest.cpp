#include "model/KDragableComponent.h"
#include "model/KNamedComponent.h"
#include "model/KObjectPropertyList.h"
#include "model/io/tests/KIOTestWorld.h"
#include "tests/support/KGTestJuce.h"

#include <gtest/gtest.h>


using namespace KIOTest;

namespace
{
    /** A plain object of one class, initialised as the factory does, with a component ID. */
    template <typename ObjectClass>
    std::unique_ptr<KBaseObject> plainObject()
    {
        auto object = std::make_unique<ObjectClass>();
        object->KobjectInitialize();
        object->KBaseObject::KsetComponentID (7);
        return object;
    }
}

// Each class of the chain adds its properties to what its base offered; none may offer one
// twice, or a single selected object shows that property as several values.
TEST (SingleObjectProperties, NoSlotOfASingleObjectHoldsSeveralValues)
{
    World world;
    auto* source = world.addModule (kExampleModule, 2);
    auto* destination = world.addModule (kExampleModule, 2);
    auto* link = world.connect (source, 0, destination, 1);
    ASSERT_NE (nullptr, link);

    auto root = plainObject<KBaseObject>();
    auto component = plainObject<KComponent>();
    auto sizable = plainObject<KSizableComponent>();
    auto named = plainObject<KNamedComponent>();
    auto expandable = plainObject<KDragableComponent>();

    struct Case
    {
        const char* kind;
        KBaseObject* object;
    };

    const Case cases[] = {
        { "root object", root.get() },
        { "component", component.get() },
        { "sizable component", sizable.get() },
        { "named component", named.get() },
        { "expandable component", expandable.get() },
        { "module", source },
        { "input point", destination->KgetInputPoint (1) },
        { "output point", source->KgetOutputPoint (0) },
        { "link", link },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        ASSERT_NE (nullptr, c.object);

        KObjectPropertyList list;
        c.object->KgetPropertyData (list, true, true);

        EXPECT_TRUE (list[0].set) << "every object offers its ID";
        for (int number = 0; number < KObjectPropertyList::kNumProperties; ++number)
            EXPECT_FALSE (list[number].several) << "property " << number;
    }
}
