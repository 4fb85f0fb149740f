#pragma once

#include <mutex>
#include <utility>

/** A value that one thread writes while others read it, for what std::atomic cannot hold (a
    juce::String, a list of texts). Every read is a copy taken under the lock, so a reader
    never sees a value half replaced; the copy is the reader's own and stays valid after the
    next write. It reads like the value it holds where a conversion fits (passed to a function,
    assigned to a local); call Kget() to use a member function of the value.

    Any thread may read and write. Keep it for small values read now and then: each read
    copies. */
template <typename Value>
class KLockedValue
{
public:
    // No default constructor: "field = {}" then means the empty value, not an empty holder.
    KLockedValue (Value initial) : value (std::move (initial)) {}

    /** A holder of a copy of the other's value (a test keeps one to put back). */
    KLockedValue (const KLockedValue& other) : value (other.Kget()) {}
    KLockedValue& operator= (const KLockedValue& other) { return *this = other.Kget(); }

    /** A copy of the value. */
    Value Kget() const
    {
        const std::lock_guard<std::mutex> hold (lock);
        return value;
    }

    operator Value() const { return Kget(); }

    /** Puts a new value in place; the former one is released after the lock is let go. */
    KLockedValue& operator= (Value replacement)
    {
        {
            const std::lock_guard<std::mutex> hold (lock);
            std::swap (value, replacement);
        }
        return *this;
    }

private:
    mutable std::mutex lock;
    Value value;
};
