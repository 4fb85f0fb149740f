#pragma once

#include "net/KNetworkContext.h"

/** Registers with the object factory the constructors of the proxy classes that the object
    ID table names (so far the native DSP proxy, 310001, the plain device proxy, 300000, the
    family device proxy, 300001, the DSP processor's, 300002, its panels' proxies, 300003 to
    300005 and 300008, the Dante proxy, 300006, the control processor's, 300009, and
    the adapter proxy, 300010). The device proxies take over the identity record: the
    factory's extra argument is a std::unique_ptr<KDeviceID>* that they empty; the adapter
    proxy's is a KVarlinkDeviceID::Ptr* whose record it shares. Part of
    KregisterCoreObjects. Message thread. */
namespace KObjectFactory
{
    void KregisterProxyObjects();

    /** Installs the model's device value reader (KDeviceValueSource): the current value of
        the identifier's DSP proxy on the device, the proxy made when missing. Part of
        KregisterCoreObjects, so that the core's start-up fills the seam; the registrations'
        reset removes it. */
    void KinstallDeviceValueReader();

    /** While one lives, the device proxies that the registered constructors make on its
        thread take its context (the proxy managers make theirs inside one); elsewhere they
        take the console's default context. The context is not copied: it must outlive the
        scope. */
    class KScopedProxyContext
    {
    public:
        explicit KScopedProxyContext (const KNetworkContext& context);
        ~KScopedProxyContext();

    private:
        const KNetworkContext* previous;
        JUCE_DECLARE_NON_COPYABLE (KScopedProxyContext)
    };
}
