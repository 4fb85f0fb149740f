/*
 * Registers with each object it watches and leads both kinds of deletion notice into kdeleted,
 * which unregisters everywhere and then calls back. Components and models are kept in separate
 * lists because they are released differently: a component's pointer turns null by itself, a
 * model's entry owns its registration. Repeats are found by address.
 */
#include "ui/editors/KDeletionWatch.h"

#include <algorithm>

KDeletionWatch::KDeletionWatch (std::function<void()> onFirstDeletion) : onDeleted (std::move (onFirstDeletion)) {}

KDeletionWatch::~KDeletionWatch()
{
    Kclear();
}

void KDeletionWatch::kwatchComponent (juce::Component& component)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto watched = [&component] (const auto& pointer) { return pointer.getComponent() == &component; };
    if (std::any_of (components.begin(), components.end(), watched))
        return;
    component.addComponentListener (this);
    components.emplace_back (&component);
}

void KDeletionWatch::kwatchModel (KComponent& model)
{
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    const auto watched = [&model] (const KWatchedModel& entry) { return entry.model == &model; };
    if (std::any_of (models.begin(), models.end(), watched))
        return;
    // The listener base is private, so the conversion has to happen here; inside make_unique it
    // would not be accessible.
    KComponentDestroyedListener& listener = *this;
    models.push_back ({ &model, std::make_unique<KScopedListener<KComponentDestroyedListener>> (model.KgetComponentDestroyedListeners(), listener) });
}

void KDeletionWatch::Kclear()
{
    // A component being deleted is still reachable while it tells its listeners; the ones
    // already gone are skipped. A model's registration leaves a list only while it lives.
    for (auto& component : components)
        if (component != nullptr)
            component->removeComponentListener (this);
    components.clear();
    models.clear();
}

void KDeletionWatch::kdeleted()
{
    // Clearing comes first, so anything the callback starts to watch stays watched.
    Kclear();
    if (onDeleted != nullptr)
        onDeleted();
}

void KDeletionWatch::KcomponentDestroyed (KComponent*)
{
    kdeleted();
}

void KDeletionWatch::componentBeingDeleted (juce::Component&)
{
    kdeleted();
}
