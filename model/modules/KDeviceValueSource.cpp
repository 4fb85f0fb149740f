/*
 * Holds one process-wide reader function behind a mutex and answers value queries through it. The
 * state is a function-local static, built on first use, so it is ready whatever the order of
 * static initialisation.
 */
#include "model/modules/KDeviceValueSource.h"

#include <mutex>

namespace
{
    struct DeviceValueSourceState
    {
        std::mutex lock;
        KDeviceValueSource::KReader reader;
    };

    DeviceValueSourceState& deviceValueSourceState()
    {
        static DeviceValueSourceState state;
        return state;
    }
}

namespace KDeviceValueSource
{
    void KsetReader (KReader reader)
    {
        auto& state = deviceValueSourceState();
        const std::lock_guard<std::mutex> guard (state.lock);
        // KreadValue calls a copy, so a replaced reader can still be running after this returns.
        state.reader = std::move (reader);
    }

    bool KhasReader()
    {
        auto& state = deviceValueSourceState();
        const std::lock_guard<std::mutex> guard (state.lock);
        return static_cast<bool> (state.reader);
    }

    bool KreadValue (juce::uint64 devicePhysicalID, const KDSPParameterID& identifier, juce::var& value)
    {
        KReader reader;
        {
            // A copy, so that the reader runs without the lock (it may take the proxies' locks).
            auto& state = deviceValueSourceState();
            const std::lock_guard<std::mutex> guard (state.lock);
            reader = state.reader;
        }

        // The reader fills a local first: one that writes something and then answers false leaves
        // the caller's value as it was.
        juce::var read;
        if (! reader || ! reader (devicePhysicalID, identifier, read))
            return false;

        value = read;
        return true;
    }
}
