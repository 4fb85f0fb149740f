#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <mutex>
#include <vector>

/** The listener list of what is called on the thread that changes it (the message thread's
    models and views): interface pointers, not owned, in the order they were added. A list
    that another thread walks while it may change is a KConcurrentListenerList.

    The list has no lock for its entries: its owner guards adds, removes and walks with its
    own lock, or changes the list only while nothing walks it. Adding ignores null and
    duplicates; removing keeps the order of the others.

    A walk calls every listener from the last added to the first. A listener may add or remove
    listeners, itself included, while it is called: a removed listener is not called any more
    in that walk, one added during the walk is not called in it, and no listener is called
    twice (the position of the walk follows removals below it, and is clamped to the end of
    the list should it ever run past it). Several threads may walk an unchanging list at the
    same time. */
template <typename ListenerType>
class KListenerList
{
public:
    KListenerList() = default;

    /** Appends the listener; false for null or one already present. */
    bool Kadd (ListenerType* listener)
    {
        if (listener == nullptr || Kcontains (listener))
            return false;

        listeners.push_back (listener);
        return true;
    }

    /** Removes the listener; false when it is not present. */
    bool Kremove (ListenerType* listener)
    {
        const auto found = std::find (listeners.begin(), listeners.end(), listener);
        if (found == listeners.end())
            return false;

        const auto removedIndex = (int) (found - listeners.begin());
        listeners.erase (found);

        const std::lock_guard<std::mutex> guard (walkMutex);
        for (auto* position : walks)
            if (removedIndex < *position)
                --*position;

        return true;
    }

    /** Removes every listener; a walk in progress calls nobody after the current one. */
    void Kclear()
    {
        listeners.clear();

        const std::lock_guard<std::mutex> guard (walkMutex);
        for (auto* position : walks)
            *position = -1;
    }

    bool Kcontains (const ListenerType* listener) const
    {
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    int Ksize() const noexcept { return (int) listeners.size(); }

    bool KisEmpty() const noexcept { return listeners.empty(); }

    /** Calls callback (listener) for every listener, last added first. */
    template <typename Callback>
    void Kcall (Callback&& callback)
    {
        int position = Ksize() - 1;
        const ScopedWalk walk (*this, position);

        for (; position >= 0; --position)
        {
            const int size = Ksize();
            if (position >= size)
                position = size - 1;
            if (position < 0)
                break;

            callback (*listeners[(size_t) position]);
        }
    }

private:
    // Registers the position of a walk in progress so that removals can move it.
    struct ScopedWalk
    {
        ScopedWalk (KListenerList& l, int& p) : list (l), position (p)
        {
            const std::lock_guard<std::mutex> guard (list.walkMutex);
            list.walks.push_back (&position);
        }

        ~ScopedWalk()
        {
            const std::lock_guard<std::mutex> guard (list.walkMutex);
            list.walks.erase (std::find (list.walks.begin(), list.walks.end(), &position));
        }

        KListenerList& list;
        int& position;
    };

    std::vector<ListenerType*> listeners;

    // Guards only the positions of the walks in progress, which concurrent walks register.
    std::mutex walkMutex;
    std::vector<int*> walks;

    KListenerList (const KListenerList&) = delete;
    KListenerList& operator= (const KListenerList&) = delete;

    JUCE_DECLARE_WEAK_REFERENCEABLE (KListenerList)
};

/** Holds one listener's place in a list for the guard's lifetime: added on construction,
    removed on destruction. A listener that was in the list already belongs to whoever added
    it and stays. A list that is gone first (its owner deleted) is left alone, so a guard may
    outlive what it watches. Make and destroy the guard on the thread that changes the list. */
template <typename ListenerType>
class KScopedListener
{
public:
    KScopedListener (KListenerList<ListenerType>& list, ListenerType& listener)
        : target (&list), registered (&listener), added (list.Kadd (&listener))
    {
    }

    ~KScopedListener()
    {
        if (auto* list = target.get(); list != nullptr && added)
            list->Kremove (registered);
    }

private:
    juce::WeakReference<KListenerList<ListenerType>> target;
    ListenerType* registered;
    bool added;

    KScopedListener (const KScopedListener&) = delete;
    KScopedListener& operator= (const KScopedListener&) = delete;
};
