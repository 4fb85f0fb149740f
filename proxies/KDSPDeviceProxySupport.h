#pragma once

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanNetlist.h"
#include "compiler/images/KDSPKelvanPreset.h"
#include "compiler/images/KDSPKelvanSchematic.h"
#include "proxies/KDSPProxyReference.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

/** What the DSP processor proxies of both families share: the DSP parameter proxies a
    processor holds one reference on each, and the count of network-timer ticks towards the
    next periodic current-value read. */

/** The DSP parameter proxies a processor proxy made through the DSP proxy manager, each held
    once until the processor proxy lets them go (or the manager deleted them first). Any
    thread: guarded by its own lock. */
class KBoundDSPProxies
{
public:
    KBoundDSPProxies() = default;
    ~KBoundDSPProxies() { KreleaseAll(); }

    /** Keeps the hold, unless the proxy is kept already (the hold is then given back). */
    void KholdOnce (KDSPProxyReference proxy);

    /** Gives back every hold (the manager's release pass deletes what nobody holds). */
    void KreleaseAll();

    int KgetCount() const;

private:
    juce::CriticalSection lock;
    std::vector<KDSPProxyReference> proxies;

    JUCE_DECLARE_NON_COPYABLE (KBoundDSPProxies)
};

/** The periodic current-value read of a processor proxy, counted in network-timer ticks. */
namespace KDSPPeriodicRead
{
    /** A start value between 1 - period and 0 from the clock's milliseconds, so that the
        processors of a site do not all read at the same tick; 0 for a period below 1. */
    int KgetRandomStart (int period);

    /** One tick: while the device is counted online (countdown 1 or more) the counter rises
        and, once it had passed the period, restarts at 0 and the answer is true (a read is
        due: every period + 2 ticks); otherwise a counter above 0 restarts at a random start
        (of the period, or of 60 with no period). */
    bool KcountTick (std::atomic<int>& counter, int period, int offlineCountdown);
}

/** The four compiled images of a design load, as the load command's first four values carry
    them (netlist, schematic, preset set, 3rd-party control configuration), each held while the
    load runs whatever the caller does with its own. */
struct KDesignLoadImages
{
    /** False, holding nothing, when a value is missing or of another class. */
    bool KtakeFrom (const juce::Array<juce::var>& values);

    KDSPKelvanNetlist::Ptr netlist;
    KDSPKelvanSchematic::Ptr schematic;
    KDSPKelvanPreset::Ptr preset;
    KDSPKelvan3rdPartyControlConfig::Ptr config;
};

/** The first of the slots (0 to slotCount - 1) that the loaded preset set holds and whose
    hash differs in the set read back from the device (its hashes generated here); -1 when
    every one matches. */
int KfindUnverifiedPreset (KDSPKelvanPreset& loaded, KDSPKelvanPreset& readBack, int slotCount);
