#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

/** One object that other threads use through counted handles while its owner may retire it
    or put another in its place: the transport clients of the device services, which proxy
    commands, delivery and service threads use while the message thread stops or restarts the
    services.

    A handle (Kget) keeps the object from being deleted until the handle goes; it is meant for
    one use of the object, not to be kept across waits of the holder's own. The owner retires
    the object with Kretire: from then on Kget gives an empty handle, the owner's stop ends
    what the holders are doing with the object, and once the handles taken before have gone
    the object is deleted on the owner's thread. What the owner did before it put an object in
    place, and what the holders did before they let it go, is seen by the other side.

    Handles may be taken on any thread; Kput and Kretire belong to the owner's thread. */
template <typename Object>
class KRetirableSlot
{
    /** The object with the count of its handles; shared with the handles, so that a handle
        that lets go never touches freed memory. */
    struct Holding
    {
        explicit Holding (std::unique_ptr<Object> owned) : object (std::move (owned)) {}

        std::unique_ptr<Object> object;
        std::mutex mutex;
        std::condition_variable released;
        int holders = 0;
    };

public:
    /** A counted hold on the object, or none (false); moves, never copies. */
    class Handle
    {
    public:
        Handle() = default;
        Handle (Handle&& other) noexcept
            : holding (std::move (other.holding)), object (std::exchange (other.object, nullptr))
        {
        }

        Handle& operator= (Handle&& other) noexcept
        {
            if (this != &other)
            {
                reset();
                holding = std::move (other.holding);
                object = std::exchange (other.object, nullptr);
            }
            return *this;
        }

        ~Handle() { reset(); }

        Object* get() const noexcept { return object; }
        Object* operator->() const noexcept { return object; }
        Object& operator*() const noexcept { return *object; }
        explicit operator bool() const noexcept { return object != nullptr; }

        /** Lets the object go before the handle goes. */
        void reset() noexcept
        {
            if (holding == nullptr)
                return;

            {
                const std::lock_guard<std::mutex> guard (holding->mutex);
                --holding->holders;
            }
            holding->released.notify_all();
            holding.reset();
            object = nullptr;
        }

    private:
        friend class KRetirableSlot;

        explicit Handle (std::shared_ptr<Holding> held) : holding (std::move (held)), object (holding->object.get()) {}

        std::shared_ptr<Holding> holding;
        Object* object = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Handle)
    };

    KRetirableSlot() = default;

    /** Deletes an object still in place; its owner retires it first where holders may remain. */
    ~KRetirableSlot() = default;

    /** The object, held until the handle goes; an empty handle when there is none. Any
        thread. */
    Handle Kget() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        if (current == nullptr)
            return {};

        // Counted before the slot lets go, so that a retirement that takes the object out
        // after this waits for the handle.
        {
            const std::lock_guard<std::mutex> count (current->mutex);
            ++current->holders;
        }
        return Handle (current);
    }

    /** Whether an object is in place (it may be retired the moment after). Any thread. */
    bool KisSet() const
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return current != nullptr;
    }

    /** Puts the object in place, ready for use: the owner makes and starts it first. An object
        still in place must have been retired before. Owner's thread. */
    void Kput (std::unique_ptr<Object> object)
    {
        auto holding = object != nullptr ? std::make_shared<Holding> (std::move (object)) : nullptr;

        const std::lock_guard<std::mutex> guard (mutex);
        jassert (current == nullptr); // retire the object in place before putting another
        current = std::move (holding);
    }

    /** Takes the object out (Kget gives an empty handle from then on), calls stop (object) so
        that what the holders do with it ends, waits up to waitMs for every handle taken before
        to go, then deletes the object. True when it was deleted, or there was none; false when
        a handle outlasted the wait: the object is then never deleted, since its holder still
        uses it. Owner's thread, never while it holds a lock that a holder may wait for. */
    template <typename Stop>
    bool Kretire (Stop&& stop, int waitMs)
    {
        std::shared_ptr<Holding> holding;
        {
            const std::lock_guard<std::mutex> guard (mutex);
            holding = std::move (current);
        }

        if (holding == nullptr)
            return true;

        stop (*holding->object);

        std::unique_lock<std::mutex> guard (holding->mutex);
        const bool free = holding->released.wait_for (guard, std::chrono::milliseconds (juce::jmax (0, waitMs)),
                                                      [&holding] { return holding->holders == 0; });
        if (! free)
        {
            kkeepForever (std::move (holding->object));
            return false;
        }

        guard.unlock();
        holding->object.reset();
        return true;
    }

private:
    /** An object that a holder still uses when its retirement gave up waiting: kept
        reachable, and never deleted. */
    static void kkeepForever (std::unique_ptr<Object> object)
    {
        static std::mutex keptMutex;
        static auto* kept = new std::vector<std::unique_ptr<Object>>();

        const std::lock_guard<std::mutex> guard (keptMutex);
        kept->push_back (std::move (object));
    }

    mutable std::mutex mutex;
    std::shared_ptr<Holding> current;

    JUCE_DECLARE_NON_COPYABLE (KRetirableSlot)
};
