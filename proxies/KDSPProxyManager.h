#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <memory>

class KDSPParameterID;
class KDSPProxy;

/** The one registry of DSP parameter proxies: every caller that asks for the same parameter
    of the same device gets the same proxy. Proxies are filed by the 64-bit device ID and then
    by the identifier's parameter key, made on first demand through the object factory (by the
    identifier's kind) and owned here until the manager is deleted.

    Any thread: the maps are guarded by the manager's lock, which is taken before a proxy's
    value lock and never after it. */
class KDSPProxyManager
{
public:
    /** The process-wide manager, made on first use. */
    static KDSPProxyManager* KgetInstance();

    /** Deletes the process-wide manager and every proxy it holds; the next KgetInstance makes
        a new, empty one. Nothing may still use a proxy of the old manager. */
    static void KdeleteInstance();

    /** The proxy of the identifier's parameter on that device, made when missing. The manager
        keeps its own copy of what it needs, so the caller may delete the identifier afterwards.
        Null for a null identifier, for an identifier of a kind that has no proxy class, and
        when the object factory builds no proxy. */
    KDSPProxy* KgetDSPProxy (juce::uint64 deviceID, KDSPParameterID* identifier);

    ~KDSPProxyManager();

private:
    KDSPProxyManager();

    /** The class of proxy that stands for the identifier's kind; 0 when there is none. */
    static int kgetProxyObjectID (const KDSPParameterID& identifier);

    using KParameterProxyMap = std::map<juce::uint64, std::unique_ptr<KDSPProxy>>;

    juce::CriticalSection lock;
    std::map<juce::uint64, KParameterProxyMap> proxyMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPProxyManager)
};
