/*
 * Turns an object ID into a finished object by two lookups: planFor finds the class name and the
 * view ID, findConstructor the function registered under that name. KBaseObject::KcreateObject
 * joins the two, runs the constructor and completes the object in a fixed order. Constructors and
 * the custom button test sit in one process-wide Registry, whose lock is shared by lookups and
 * exclusive for changes. A class has to be registered before its ID is asked for, or the request
 * yields null and a log line.
 */
#include "model/KObjectFactory.h"

#include "foundation/KLogger.h"
#include "model/modules/KDeviceValueSource.h"

#include <map>
#include <shared_mutex>

namespace
{
    constexpr int kControlButtonViewID = 501303;
    // Both ends belong to each range, and the three join without a gap from 950000 to 5999999, so
    // no ID in that span reaches the object ID table.
    constexpr int kDanteFirst = 950000, kDanteLast = 1999999;
    constexpr int kNothingFirst = 2000000, kNothingLast = 3999999;
    constexpr int kLuaFirst = 4000000, kLuaLast = 5999999;
    constexpr int kDanteViewID = 400007;

    struct Registry
    {
        std::shared_mutex lock;
        std::map<juce::String, KObjectConstructor> constructors;
        std::function<bool (void*)> customButtonTest;
    };

    Registry& registry()
    {
        // Made on first use, and once even when several threads arrive together, so registering
        // does not depend on the order in which static objects are set up.
        static Registry r;
        return r;
    }

    // Hands out a copy, so that the caller runs the constructor after the lock is gone; a
    // constructor may then build further objects through the factory.
    KObjectConstructor findConstructor (const juce::String& className)
    {
        auto& r = registry();
        std::shared_lock<std::shared_mutex> lock (r.lock);
        const auto it = r.constructors.find (className);
        return it != r.constructors.end() ? it->second : KObjectConstructor();
    }

    // The test runs while the shared lock is held, so it must not call functions that take this
    // lock, such as KsetCustomButtonTest, which would wait for itself. Without a test the answer
    // is false.
    bool wantsCustomButton (void* extra)
    {
        auto& r = registry();
        std::shared_lock<std::shared_mutex> lock (r.lock);
        return r.customButtonTest && r.customButtonTest (extra);
    }

    void logNotImplemented (int objectID)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KBaseObject->KcreateObject: Not Yet Implemented object ID " + juce::String (objectID));
    }

    /** What one object ID builds: a class, its view and its registries. */
    struct Plan
    {
        juce::String className;
        int guiObjectID = kNoObjectID;
        KFactoryExtras extras = KFactoryExtras::none;
    };

    // True means that the ID names a class, not that the class has a constructor. The ranges and
    // the button view are decided before the table, so a row for one of their IDs has no effect
    // here. For example, 1999999 gives KDanteDevice, 2000000 nothing and 4000000 KDanteLuaDevice.
    bool planFor (int objectID, void* extra, Plan& plan)
    {
        if (objectID >= kDanteFirst && objectID <= kDanteLast)
        {
            plan = { "KDanteDevice", kDanteViewID, KFactoryExtras::none };
            return true;
        }

        if (objectID >= kNothingFirst && objectID <= kNothingLast)
            return false;

        if (objectID >= kLuaFirst && objectID <= kLuaLast)
        {
            plan = { "KDanteLuaDevice", kDanteViewID, KFactoryExtras::none };
            return true;
        }

        if (objectID == kControlButtonViewID)
        {
            plan = { wantsCustomButton (extra) ? KObjectFactory::kCustomButtonViewClass
                                               : KObjectFactory::kControlButtonViewClass,
                     kNoObjectID, KFactoryExtras::none };
            return true;
        }

        if (const auto* row = KObjectIDTable::KfindRow (objectID))
        {
            plan = { row->className, row->guiObjectID, row->extras };
            return true;
        }

        // A reserved ID skips this line but is still logged as not implemented by KcreateObject;
        // an unknown ID gets both lines.
        if (! KObjectIDTable::KisReserved (objectID))
            KUtility::KwriteLogText (K_LOG_ERROR, "KBaseObject->KcreateObject: Unknown object ID " + juce::String (objectID));

        return false;
    }
}

namespace KObjectFactory
{
    void KregisterConstructor (const juce::String& className, KObjectConstructor constructor)
    {
        auto& r = registry();
        std::unique_lock<std::shared_mutex> lock (r.lock);
        r.constructors[className] = std::move (constructor);
    }

    void KunregisterConstructor (const juce::String& className)
    {
        auto& r = registry();
        std::unique_lock<std::shared_mutex> lock (r.lock);
        r.constructors.erase (className);
    }

    void KresetRegistrations()
    {
        auto& r = registry();
        std::unique_lock<std::shared_mutex> lock (r.lock);
        r.constructors.clear();
        r.customButtonTest = nullptr;
        // Released early so that the reader is reset outside the registry lock.
        lock.unlock();

        // The seams the subsystems fill when they register go with their constructors.
        KDeviceValueSource::KsetReader ({});
    }

    juce::StringArray KgetRegisteredClassNames()
    {
        auto& r = registry();
        std::shared_lock<std::shared_mutex> lock (r.lock);
        juce::StringArray names;
        for (const auto& entry : r.constructors)
            names.add (entry.first);
        return names;
    }

    bool KisRegistered (const juce::String& className)
    {
        // A class registered with an empty function counts as not registered here, although
        // KgetRegisteredClassNames lists it.
        return static_cast<bool> (findConstructor (className));
    }

    KObjectConstructor KgetConstructor (const juce::String& className)
    {
        return findConstructor (className);
    }

    void KsetCustomButtonTest (std::function<bool (void*)> test)
    {
        auto& r = registry();
        std::unique_lock<std::shared_mutex> lock (r.lock);
        r.customButtonTest = std::move (test);
    }

    bool KhasCustomButtonTest()
    {
        auto& r = registry();
        std::shared_lock<std::shared_mutex> lock (r.lock);
        return static_cast<bool> (r.customButtonTest);
    }
}

KBaseObject* KBaseObject::KcreateObject (int objectID, KBaseObject* parent, void* extra)
{
    Plan plan;
    std::unique_ptr<KBaseObject> object;

    if (planFor (objectID, extra, plan))
        if (const auto constructor = findConstructor (plan.className))
            object = constructor (extra);

    // One test for three failures: no plan, no registered constructor, or a constructor that
    // returned null.
    if (object == nullptr)
    {
        logNotImplemented (objectID);
        return nullptr;
    }

    // Stored directly, not through the virtual setter: the initialisation that follows is
    // where a class fetches what belongs to its object ID.
    object->objectID = objectID;
    object->parent = parent;
    object->KobjectInitialize();
    // Set after the initialisation, so the plan's value replaces whatever was put there, and
    // KobjectInitialize cannot rely on it.
    object->guiObjectID = plan.guiObjectID;

    // The hook is called even when the plan asks for no registries: none passes false, false;
    // uniqueNames true, false; uniqueNamesAndIDs true, true.
    if (auto* owner = dynamic_cast<KUniqueRegistryOwner*> (object.get()))
        owner->KcreateUniqueRegistries (plan.extras == KFactoryExtras::uniqueNames || plan.extras == KFactoryExtras::uniqueNamesAndIDs,
                                        plan.extras == KFactoryExtras::uniqueNamesAndIDs);

    // Ownership passes to the caller here; until then the unique_ptr deletes the object if a step
    // throws.
    return object.release();
}
