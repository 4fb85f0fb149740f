#pragma once

#include "proxies/KDSPGallentaProxy.h"
#include "proxies/KDSPKelvanProxy.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace KTest
{
    /** A DSP proxy of the device (of the kind Base) that can hold the first thread that
        takes it offline, as a slow release of the device's connections would; it remembers
        every online flag it was given, in order. */
    template <typename Base>
    class KDSPHoldingProxyOf : public Base
    {
    public:
        bool KsetOnlineFlag (bool isOnline) override
        {
            {
                std::unique_lock<std::mutex> guard (mutex);
                flags.push_back (isOnline);
                if (! isOnline && std::exchange (holdNextOffline, false))
                {
                    holding = true;
                    changed.notify_all();
                    changed.wait (guard, [this] { return ! holding; });
                }
            }
            return Base::KsetOnlineFlag (isOnline);
        }

        void holdTheNextOffline()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            holdNextOffline = true;
        }

        bool waitUntilHolding()
        {
            std::unique_lock<std::mutex> guard (mutex);
            return changed.wait_for (guard, std::chrono::seconds (20), [this] { return holding; });
        }

        void letGo()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            holding = false;
            changed.notify_all();
        }

        std::vector<bool> takeFlags()
        {
            const std::lock_guard<std::mutex> guard (mutex);
            return std::exchange (flags, {});
        }

    private:
        std::mutex mutex;
        std::condition_variable changed;
        bool holdNextOffline = false;
        bool holding = false;
        std::vector<bool> flags;
    };

    using KDSPHoldingProxy = KDSPHoldingProxyOf<KDSPKelvanProxy>;
    using KDSPGallentaHoldingProxy = KDSPHoldingProxyOf<KDSPGallentaProxy>;
}
