#pragma once

#include "foundation/KListenerList.h"
#include "model/KComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** Watches objects that a view shows without owning them (an editor, its selected views, the
    container they belong to) and calls the view back once, as the first of them begins to be
    deleted, so that the view drops them all before anything can reach them again. The watch
    is empty again when the call comes.

    An object is watched through its framework component when it is one (the canvas views and
    the editors), else through its model component's destroyed listeners; an object that is
    neither cannot be watched and is ignored. Message thread only. */
class KDeletionWatch : private KComponentDestroyedListener,
                       private juce::ComponentListener
{
public:
    /** The call comes while the deleted object is being taken apart: it may forget pointers
        and refresh the view, but must not use the objects it watched. */
    explicit KDeletionWatch (std::function<void()> onFirstDeletion);

    /** Stops watching; calls nothing. */
    ~KDeletionWatch() override;

    /** Adds the object to the watched ones; null and an object already watched change
        nothing. */
    template <typename Object>
    void Kwatch (Object* object)
    {
        if (auto* component = dynamic_cast<juce::Component*> (object))
            kwatchComponent (*component);
        else if (auto* model = dynamic_cast<KComponent*> (object))
            kwatchModel (*model);
    }

    /** Stops watching everything, without a call. */
    void Kclear();

    /** How many objects are watched. */
    int KgetNumWatched() const noexcept { return (int) (components.size() + models.size()); }

private:
    void kwatchComponent (juce::Component& component);
    void kwatchModel (KComponent& model);
    void kdeleted();

    void KcomponentDestroyed (KComponent* component) override;
    void componentBeingDeleted (juce::Component& component) override;

    /** A model's place in its destroyed listeners; the pointer only tells repeats apart. */
    struct KWatchedModel
    {
        const KComponent* model;
        std::unique_ptr<KScopedListener<KComponentDestroyedListener>> registration;
    };

    std::function<void()> onDeleted;
    std::vector<juce::Component::SafePointer<juce::Component>> components;
    std::vector<KWatchedModel> models;

    JUCE_DECLARE_NON_COPYABLE (KDeletionWatch)
};
