/*
 * Drives KBaseObject::KcreateObject with fake classes registered under the names of real ones, so
 * the factory's own steps can be observed. The factory looks up the row of an object ID, calls the
 * constructor registered for its class name, sets ID and parent, initialises the object, and then
 * sets the view ID. Containers are also asked to create registries, and IDs that build nothing
 * leave log lines. Registered constructors and the custom button test are shared state, which the
 * fixture puts back after each test.
 */
#include "foundation/KLogger.h"
#include "model/KBaseObject.h"
#include "model/KObjectFactory.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
    /** A stand-in for a class of the table: records what it was given. */
    struct FakeObject : KBaseObject
    {
        explicit FakeObject (void* e = nullptr) : extra (e) {}

        void KobjectInitialize() override
        {
            // The base runs first, so the values recorded next are those that remain after its
            // resets.
            KBaseObject::KobjectInitialize();
            objectIDAtInitialise = KgetObjectID();
            parentAtInitialise = KgetParent();
        }

        void* extra;
        // This value and the null parent remain if initialisation does not run.
        int objectIDAtInitialise = -1;
        KBaseObject* parentAtInitialise = nullptr;
    };

    struct FakeContainer : FakeObject, KUniqueRegistryOwner
    {
        void KcreateUniqueRegistries (bool n, bool i) override
        {
            // Counting the calls tells a container asked with both flags off from one that was not
            // asked, since the flags are false in both cases.
            ++calls;
            names = n;
            ids = i;
        }

        int calls = 0;
        bool names = false, ids = false;
    };

    /** Registers stand-ins for the classes a test builds and removes them afterwards. */
    class ObjectFactory : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            registerFake<FakeObject> ("KDSPCompilableComponent");
            registerFake<FakeObject> ("KDanteDevice");
            registerFake<FakeObject> ("KDanteLuaDevice");
            registerFake<FakeObject> ("KGUIControlButtonComponent");
            registerFake<FakeObject> ("KGUICustomButtonComponent");
            registerFake<FakeContainer> ("KProjectContainer");
            registerFake<FakeContainer> ("KSchematicContainer");
            registerFake<FakeContainer> ("KProjectScheduleContainer");
        }

        void TearDown() override
        {
            // Last registered first, so each name gets back the constructor it had.
            while (! registered.empty())
                registered.pop_back();
            // An empty function removes the test's own one, which may hold a reference to a local
            // variable that no longer exists.
            KObjectFactory::KsetCustomButtonTest ({});
        }

        // Registering a name again puts the new fake in front of the earlier one until TearDown
        // removes it, and two tests use this to replace a fake from SetUp. The lambda captures
        // nothing; the class to build comes from T.
        template <typename T>
        void registerFake (const char* className)
        {
            registered.push_back (std::make_unique<KTest::KScopedConstructor> (className, [] (void* extra) -> std::unique_ptr<KBaseObject> {
                auto object = std::make_unique<T>();
                // Assigned after construction because constructors are not inherited, so the
                // derived fakes have none that takes it.
                object->extra = extra;
                return object;
            }));
        }

        // KcreateObject returns a raw pointer that the caller owns; wrapping it here frees the
        // object at the end of the test. Null passes through unchanged.
        static std::unique_ptr<KBaseObject> build (int objectID, KBaseObject* parent = nullptr, void* extra = nullptr)
        {
            return std::unique_ptr<KBaseObject> (KBaseObject::KcreateObject (objectID, parent, extra));
        }

        std::vector<std::unique_ptr<KTest::KScopedConstructor>> registered;
    };

    const juce::String kUnknown ("KBaseObject->KcreateObject: Unknown object ID ");
    const juce::String kNotImplemented ("KBaseObject->KcreateObject: Not Yet Implemented object ID ");
}

TEST_F (ObjectFactory, BuildsStoresThenInitialisesThenStampsTheView)
{
    FakeObject parent;
    int extra = 0;
    auto object = build (1, &parent, &extra);

    auto* fake = dynamic_cast<FakeObject*> (object.get());
    ASSERT_NE (nullptr, fake);
    // This and the parent below were recorded during initialisation, which shows that the factory
    // sets both beforehand.
    EXPECT_EQ (1, fake->objectIDAtInitialise);
    EXPECT_EQ (&parent, fake->parentAtInitialise);
    EXPECT_EQ (&extra, fake->extra);
    EXPECT_EQ (1, object->KgetObjectID());
    EXPECT_EQ (&parent, object->KgetParent());
    EXPECT_EQ (500000, object->KgetGUIObjectID()); // stamped after the initialisation reset it
    EXPECT_EQ (-1, object->KgetDisplayOrder());
}

TEST_F (ObjectFactory, DanteAndLuaRangesBuildDevicesWithTheirView)
{
    // The first and last ID of each range, so that a bound off by one fails.
    for (int id : { 950000, 1999999, 4000000, 5999999 })
    {
        SCOPED_TRACE (id);
        auto object = build (id);
        ASSERT_NE (nullptr, object);
        EXPECT_EQ (id, object->KgetObjectID());
        EXPECT_EQ (400007, object->KgetGUIObjectID());
    }
}

TEST_F (ObjectFactory, LogLinesForWhatBuildsNothing)
{
    struct Case { int id; bool unknown; };
    // An unknown ID logs two lines and a reserved one just the second. For 37 that is "Unknown
    // object ID 37" followed by "Not Yet Implemented object ID 37"; for 0 the first line is
    // absent.
    const Case cases[] = {
        { 0, false },        // reserved
        { 2000000, false },  // reserved range
        { 3999999, false },
        { 130000, false },
        { 37, true },        // between two ranges of a row
        { 6000000, true },
        { 9999999, true },   // the value that means no object
        { -5, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // A new capture for each case keeps the lines of earlier cases out of the comparison,
        // which covers the whole list and its order.
        KTest::KLogCapture log (K_LOG_ERROR);
        EXPECT_EQ (nullptr, build (c.id));

        const auto id = juce::String (c.id);
        juce::StringArray expected;
        if (c.unknown)
            expected.add (kUnknown + id);
        expected.add (kNotImplemented + id);
        EXPECT_EQ (expected, log.KgetMessages());
    }
}

TEST_F (ObjectFactory, UnregisteredClassesAreNotYetImplemented)
{
    // Whatever other tests registered, the class has no constructor for this test.
    KTest::KScopedConstructor unregistered ("KCompilableIO", {});
    KTest::KLogCapture log (K_LOG_ERROR);
    EXPECT_EQ (nullptr, build (80001));
    // ID 80001 has a row in the table, so it is not reported as unknown; what it lacks is a
    // constructor.
    EXPECT_EQ (juce::StringArray ({ kNotImplemented + "80001" }), log.KgetMessages());
}

TEST_F (ObjectFactory, ContainersGetTheRegistriesTheirRowNames)
{
    struct Case { int id; bool names; bool ids; };
    // The rows differ in the ID registry: 130017 asks for unique names alone, the other two for
    // names and IDs.
    const Case cases[] = { { 130001, true, true }, { 130005, true, true }, { 130017, true, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto object = build (c.id);
        auto* container = dynamic_cast<FakeContainer*> (object.get());
        ASSERT_NE (nullptr, container);
        EXPECT_EQ (1, container->calls);
        EXPECT_EQ (c.names, container->names);
        EXPECT_EQ (c.ids, container->ids);
        EXPECT_EQ (kNoObjectID, object->KgetGUIObjectID());
    }

    // A container built from a row without registries is still asked, with both flags off.
    registerFake<FakeContainer> ("KDSPCompilableComponent");
    // ID 2 belongs to the same row as ID 1, whose class name now builds the fake container instead
    // of the plain fake.
    auto plain = build (2);
    auto* container = dynamic_cast<FakeContainer*> (plain.get());
    ASSERT_NE (nullptr, container);
    EXPECT_EQ (1, container->calls);
    EXPECT_FALSE (container->names || container->ids);
}

TEST_F (ObjectFactory, ControlButtonViewPicksTheCustomViewWhenTheModelAsks)
{
    // Two empty types, so that a dynamic_cast can tell which class name the factory chose.
    struct PlainView : FakeObject {};
    struct CustomView : FakeObject {};
    registerFake<PlainView> (KObjectFactory::kControlButtonViewClass);
    registerFake<CustomView> (KObjectFactory::kCustomButtonViewClass);

    FakeObject askingModel, otherModel;
    // Compares addresses alone, so the model that asks is recognised by identity and a null extra
    // falls through to the plain view.
    KObjectFactory::KsetCustomButtonTest ([&askingModel] (void* extra) { return extra == &askingModel; });

    struct Case { void* extra; bool custom; };
    for (const auto& c : { Case { &askingModel, true }, Case { &otherModel, false }, Case { nullptr, false } })
    {
        SCOPED_TRACE (c.custom);
        auto view = build (501303, nullptr, c.extra);
        ASSERT_NE (nullptr, view);
        EXPECT_EQ (c.custom, dynamic_cast<CustomView*> (view.get()) != nullptr);
        EXPECT_EQ (! c.custom, dynamic_cast<PlainView*> (view.get()) != nullptr);
        // The static_cast is valid because both views derive from FakeObject. The model must
        // arrive whichever view is chosen.
        EXPECT_EQ (c.extra, static_cast<FakeObject*> (view.get())->extra);
        EXPECT_EQ (kNoObjectID, view->KgetGUIObjectID());
    }
}

TEST_F (ObjectFactory, EveryCallBuildsANewObject)
{
    auto a = build (5);
    auto b = build (5);
    // Both objects are alive at this point, so different addresses really mean different objects
    // and not reused memory.
    ASSERT_NE (nullptr, a);
    EXPECT_NE (a.get(), b.get());
}

TEST_F (ObjectFactory, TypedBuildHandsOverOnlyWhatIsOfTheType)
{
    KTest::KScopedConstructor unregistered ("KCompilableIO", {});
    KTest::KLogCapture log (K_LOG_ERROR);

    // A cross-cast to an interface of the built object is handed over too.
    auto owner = KObjectFactory::KcreateObjectAs<KUniqueRegistryOwner> (130017, nullptr, nullptr);
    ASSERT_NE (nullptr, owner);
    EXPECT_NE (nullptr, dynamic_cast<FakeContainer*> (owner.get()));

    // Built but of another class: deleted here, nothing handed over.
    EXPECT_EQ (nullptr, KObjectFactory::KcreateObjectAs<FakeContainer> (5, nullptr, nullptr));
    // Nothing is built here, for lack of a constructor, and that is logged. The mismatch above
    // logs nothing, which is why a single line is expected below.
    EXPECT_EQ (nullptr, KObjectFactory::KcreateObjectAs<FakeObject> (80001, nullptr, nullptr));
    EXPECT_EQ (juce::StringArray ({ kNotImplemented + "80001" }), log.KgetMessages());
}
