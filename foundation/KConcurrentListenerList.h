#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

/** The listener list of everything that calls its listeners on a thread of its own (socket,
    delivery, service and processor threads, and the network timer's tick): interface
    pointers, not owned, in the order they were added, which any thread may change while
    others walk the list.

    Adding ignores null and duplicates; removing keeps the order of the others. A walk calls
    every listener from the last added to the first, each without any lock of the list held,
    so that a listener may take whatever locks it needs, change the list or walk it again. A
    listener removed during a walk is not called any more in it, one added during a walk is not
    called in it, and no listener is called twice in one walk.

    Once Kremove has returned, the listener is not called again and no call of it runs on
    another thread: its owner may delete it. To keep that promise, Kremove waits while another
    thread is inside a call of that listener (never for a call on its own thread, so a listener
    may remove itself). Hence the one rule of the list: do not remove a listener while holding
    a lock, or being the thread, that its call may be waiting for. */
template <typename ListenerType>
class KConcurrentListenerList
{
public:
    KConcurrentListenerList() = default;

    /** Appends the listener; false for null or one already present. */
    bool Kadd (ListenerType* listener)
    {
        if (listener == nullptr)
            return false;

        const std::lock_guard<std::mutex> guard (mutex);
        if (std::find (listeners.begin(), listeners.end(), listener) != listeners.end())
            return false;

        listeners.push_back (listener);
        return true;
    }

    /** Removes the listener, then waits until no other thread is inside a call of it; false
        when it was not present (a call of it that another remover let go is waited for all
        the same). */
    bool Kremove (ListenerType* listener)
    {
        std::unique_lock<std::mutex> guard (mutex);
        bool removed = false;

        const auto found = std::find (listeners.begin(), listeners.end(), listener);
        if (found != listeners.end())
        {
            const auto removedIndex = (int) (found - listeners.begin());
            listeners.erase (found);
            removed = true;

            for (auto* walk : walks)
                if (removedIndex < walk->position)
                    --walk->position;
        }

        kwaitForCalls (guard, [listener] (const ListenerType* called) { return called == listener; });
        return removed;
    }

    /** Removes every listener (a walk in progress calls nobody after the current one), then
        waits until no other thread is inside a call of any. */
    void Kclear()
    {
        std::unique_lock<std::mutex> guard (mutex);
        listeners.clear();

        for (auto* walk : walks)
            walk->position = -1;

        kwaitForCalls (guard, [] (const ListenerType* called) { return called != nullptr; });
    }

    bool Kcontains (const ListenerType* listener) const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
    }

    int Ksize() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return (int) listeners.size();
    }

    bool KisEmpty() const { return Ksize() == 0; }

    /** Calls callback (listener) for every listener, the last added first. */
    template <typename Callback>
    void Kcall (Callback&& callback)
    {
        std::unique_lock<std::mutex> guard (mutex);
        Walk walk { (int) listeners.size() - 1, nullptr, std::this_thread::get_id() };
        const ScopedWalk registration (*this, walk, guard);

        for (; walk.position >= 0; --walk.position)
        {
            const int size = (int) listeners.size();
            if (walk.position >= size)
                walk.position = size - 1;
            if (walk.position < 0)
                break;

            auto* listener = listeners[(size_t) walk.position];
            walk.current = listener;

            guard.unlock();
            callback (*listener);
            guard.lock();

            walk.current = nullptr;
            kcallEnded();
        }
    }

private:
    /** A walk in progress: the position of the next listener it calls (moved by removals
        below it), the listener it is calling now, and its thread. */
    struct Walk
    {
        int position = -1;
        const ListenerType* current = nullptr;
        std::thread::id thread;
    };

    /** Registers a walk for the removals, and lets it go however the walk ends. */
    struct ScopedWalk
    {
        ScopedWalk (KConcurrentListenerList& l, Walk& w, std::unique_lock<std::mutex>& g) : list (l), walk (w), guard (g)
        {
            list.walks.push_back (&walk);
        }

        ~ScopedWalk()
        {
            if (! guard.owns_lock())
                guard.lock();

            walk.current = nullptr;
            list.walks.erase (std::find (list.walks.begin(), list.walks.end(), &walk));
            list.kcallEnded();
        }

        KConcurrentListenerList& list;
        Walk& walk;
        std::unique_lock<std::mutex>& guard;
    };

    /** Under the mutex: waits while a walk of another thread calls a listener that matches. */
    template <typename Matches>
    void kwaitForCalls (std::unique_lock<std::mutex>& guard, Matches&& matches)
    {
        const auto self = std::this_thread::get_id();
        const auto calling = [&]
        {
            return std::any_of (walks.begin(), walks.end(),
                                [&] (const Walk* walk) { return walk->thread != self && matches (walk->current); });
        };

        if (! calling())
            return;

        ++waitingRemovers;
        callEnded.wait (guard, [&] { return ! calling(); });
        --waitingRemovers;
    }

    /** Under the mutex: a call has ended; a remover may be waiting for it. */
    void kcallEnded()
    {
        if (waitingRemovers > 0)
            callEnded.notify_all();
    }

    mutable std::mutex mutex;
    std::condition_variable callEnded;
    std::vector<ListenerType*> listeners;
    std::vector<Walk*> walks;
    int waitingRemovers = 0;

    KConcurrentListenerList (const KConcurrentListenerList&) = delete;
    KConcurrentListenerList& operator= (const KConcurrentListenerList&) = delete;
};
