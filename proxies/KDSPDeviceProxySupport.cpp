/*
 * Keeps references on proxies, counts timer ticks towards a periodic read, takes the images of a
 * design load out of a value list and compares preset hashes. The parts do not call each other,
 * apart from the tick count asking for a random start. Only the list of held proxies has a lock;
 * the tick counter belongs to the caller.
 */
#include "proxies/KDSPDeviceProxySupport.h"

#include "foundation/KClockTexts.h"
#include "proxies/KDSPProxy.h"

void KBoundDSPProxies::KholdOnce (KDSPProxyReference proxy)
{
    auto* held = proxy.Kget();
    if (held == nullptr)
        return;

    const juce::ScopedLock sl (lock);
    for (const auto& kept : proxies)
        if (kept.Kget() == held)
            return;
    proxies.push_back (std::move (proxy));
}

void KBoundDSPProxies::KreleaseAll()
{
    // The holds are swapped into a list outside the locked block, so they are given back after the
    // lock is released and not while it is held.
    std::vector<KDSPProxyReference> released;
    {
        const juce::ScopedLock sl (lock);
        released.swap (proxies);
    }
}

int KBoundDSPProxies::KgetCount() const
{
    const juce::ScopedLock sl (lock);
    return (int) proxies.size();
}

int KDSPPeriodicRead::KgetRandomStart (int period)
{
    if (period < 1)
        return 0;
    const auto r = KUtility::KgetTimeSeededRandomNumber();
    // Adding 1 before negating keeps the most negative number from overflowing; -1 becomes 0. With
    // period 60 a magnitude of 125 gives -5.
    const auto magnitude = (juce::uint64) (r < 0 ? -(r + 1) : r);
    return -(int) (magnitude % (juce::uint64) period);
}

bool KDSPPeriodicRead::KcountTick (std::atomic<int>& counter, int period, int offlineCountdown)
{
    const int counted = counter.load();
    if (period >= 1 && offlineCountdown >= 1)
    {
        counter = counted + 1;
        // The value from before the increment is tested. With period 3 and a counter at 0, four
        // ticks answer false and leave 4; the fifth answers true and restarts at 0.
        if (counted <= period)
            return false;
        counter = 0;
        return true;
    }

    if (counted > 0)
        counter = KgetRandomStart (period >= 1 ? period : 60);
    return false;
}

bool KDesignLoadImages::KtakeFrom (const juce::Array<juce::var>& values)
{
    const auto objectAt = [&values] (int index) { return index < values.size() ? values.getReference (index).getObject() : nullptr; };
    netlist = dynamic_cast<KDSPKelvanNetlist*> (objectAt (0));
    schematic = dynamic_cast<KDSPKelvanSchematic*> (objectAt (1));
    preset = dynamic_cast<KDSPKelvanPreset*> (objectAt (2));
    config = dynamic_cast<KDSPKelvan3rdPartyControlConfig*> (objectAt (3));
    if (netlist != nullptr && schematic != nullptr && preset != nullptr && config != nullptr)
        return true;
    *this = {};
    return false;
}

int KfindUnverifiedPreset (KDSPKelvanPreset& loaded, KDSPKelvanPreset& readBack, int slotCount)
{
    readBack.KgenerateAllHashes();
    for (int slot = 0; slot < slotCount; ++slot)
    {
        const auto number = (juce::uint16) slot;
        if (loaded.KhasPreset (number) && loaded.KgetHash (number) != readBack.KgetHash (number))
            return slot;
    }
    return -1;
}
