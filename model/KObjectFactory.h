#pragma once

#include "model/KBaseObject.h"

#include <functional>
#include <memory>

/** Makes an object of one class; receives the factory's extra argument (the class decides
    whether it uses it, as its row of the object ID table says). */
using KObjectConstructor = std::function<std::unique_ptr<KBaseObject> (void* extra)>;

/** The registry behind KBaseObject::KcreateObject. The object ID table names the class of
    every object ID; each subsystem registers the constructors of its own classes at start-up
    (the core's model, devices and proxies; the user-interface layer its views and editors).
    A row whose class is not registered builds nothing, as a reserved ID does.

    Registration happens on the message thread before objects are built; building may then run
    on any thread (proxy managers build from their network threads). */
namespace KObjectFactory
{
    /** Registers (or replaces) the constructor of a class of the object ID table. */
    void KregisterConstructor (const juce::String& className, KObjectConstructor constructor);

    /** Removes a class's constructor (tests). */
    void KunregisterConstructor (const juce::String& className);

    /** Removes every constructor, the custom button test and the device value reader, as the
        process starts (tests). */
    void KresetRegistrations();

    bool KisRegistered (const juce::String& className);

    /** The class names that have a constructor, in name order. */
    juce::StringArray KgetRegisteredClassNames();

    /** The constructor registered for a class; empty when there is none. */
    KObjectConstructor KgetConstructor (const juce::String& className);

    /** The test behind the special view row 501303: true when the model handed as extra is a
        control button whose button text asks for the custom button view. The control-page
        subsystem installs it; by default no model asks for it. */
    void KsetCustomButtonTest (std::function<bool (void* extra)> test);
    bool KhasCustomButtonTest();

    /** Builds through KBaseObject::KcreateObject and hands the object over as a T: null when
        nothing was built or what was built is no T (then it is deleted here). */
    template <typename T>
    std::unique_ptr<T> KcreateObjectAs (int objectID, KBaseObject* parent, void* extra)
    {
        std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (objectID, parent, extra));
        auto* typed = dynamic_cast<T*> (made.get());
        if (typed == nullptr)
            return nullptr;

        made.release();
        return std::unique_ptr<T> (typed);
    }

    /** Class names of the two views of row 501303. */
    inline constexpr const char* kControlButtonViewClass = "KGUIControlButtonComponent";
    inline constexpr const char* kCustomButtonViewClass = "KGUICustomButtonComponent";
}

/** The hook the factory calls for containers that the table gives registries (the container
    classes implement it). */
class KUniqueRegistryOwner
{
public:
    virtual ~KUniqueRegistryOwner() = default;

    /** Gives the object a new unique-name set and/or 16-bit ID allocator. */
    virtual void KcreateUniqueRegistries (bool names, bool ids) = 0;
};
