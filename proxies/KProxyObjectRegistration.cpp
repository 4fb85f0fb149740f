/*
 * Makes proxy classes constructible by name through the object factory, and gives the model a way
 * to read current device values. A registered constructor receives its identity record through the
 * factory's untyped extra argument, and its network context through a pointer kept per thread.
 * Code that creates device proxies with its own context therefore opens a KScopedProxyContext
 * first and calls the factory on the same thread while it lives. The DSP proxies registered first
 * use neither the record nor the context.
 */
#include "proxies/KProxyObjectRegistration.h"

#include "discovery/KDeviceID.h"
#include "model/KObjectFactory.h"
#include "model/modules/KDeviceValueSource.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDSP3rdPartyProxy.h"
#include "proxies/KDSPGallentaProxy.h"
#include "proxies/KDSPGenericProxy.h"
#include "proxies/KDSPKelvanProxy.h"
#include "proxies/KDSPProxyManager.h"
#include "proxies/KDanteDeviceProxy.h"
#include "proxies/KGallentaDeviceProxy.h"
#include "proxies/KPanelDeviceProxies.h"
#include "proxies/KPembraControlDeviceProxy.h"
#include "proxies/KPembraDSPDeviceProxy.h"
#include "proxies/KPembraJovIODeviceProxy.h"
#include "proxies/KPembraVostraDeviceProxy.h"
#include "proxies/KVarlinkDeviceProxy.h"

namespace
{
    // One pointer per thread, so a scope opened on one thread has no effect on proxies made at the
    // same time on another. Null means that no scope is open here.
    thread_local const KNetworkContext* proxyRegistrationScopedContext = nullptr;

    /** The context of the innermost scope on this thread, else the console's default one. */
    const KNetworkContext& proxyRegistrationContext()
    {
        // Built once, on the first call, and kept until the program ends, so the reference handed
        // out stays valid for proxies made without a scope.
        static const KNetworkContext consoleContext;
        return proxyRegistrationScopedContext != nullptr ? *proxyRegistrationScopedContext : consoleContext;
    }

    /** The identity record a device proxy takes over: the factory's extra argument points at
        the caller's owner of the record, which the proxy empties (none without one). */
    std::unique_ptr<KDeviceID> proxyRegistrationTakeRecord (void* extra)
    {
        // The cast is unchecked: the caller must pass the address of a std::unique_ptr<KDeviceID>
        // exactly. The address of a pointer to a derived record, or of the record itself, would
        // compile and be misread.
        auto* owner = static_cast<std::unique_ptr<KDeviceID>*> (extra);
        // After the move the caller's owner is null, so making a second proxy from the same owner
        // would hand that one no record.
        return owner != nullptr ? std::move (*owner) : nullptr;
    }

    /** An adapter record is shared: the extra argument points at the caller's reference. */
    KVarlinkDeviceID::Ptr proxyRegistrationShareRecord (void* extra)
    {
        // The same unchecked cast, but to another type: an owner meant for the device proxies must
        // not be passed here, nor this reference to them.
        auto* shared = static_cast<KVarlinkDeviceID::Ptr*> (extra);
        // Copies the reference, so the caller's own stays set and the same record can be passed
        // again.
        return shared != nullptr ? *shared : nullptr;
    }
}

namespace KObjectFactory
{
    // The lambdas capture nothing, so what varies between proxies comes in at the moment of the
    // call, through the extra argument and the thread's current scope. A new device proxy needs
    // the helper that matches how its record is owned. The name string is the key it is found by
    // and has to agree with the object ID table.
    void KregisterProxyObjects()
    {
        // These four constructors ignore the extra argument, so whatever the caller passes stays
        // untouched.
        KregisterConstructor ("KDSPKelvanProxy", [] (void*) { return std::make_unique<KDSPKelvanProxy>(); });
        KregisterConstructor ("KDSP3rdPartyProxy", [] (void*) { return std::make_unique<KDSP3rdPartyProxy>(); });
        KregisterConstructor ("KDSPGenericProxy", [] (void*) { return std::make_unique<KDSPGenericProxy>(); });
        KregisterConstructor ("KDSPGallentaProxy", [] (void*) { return std::make_unique<KDSPGallentaProxy>(); });
        // The context is looked up when the lambda runs, not when it is registered, so the scope
        // that counts is the one open on the constructing thread.
        KregisterConstructor ("KCalvoriaDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KCalvoriaDSPDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaDSPDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KCalvoriaMiniDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaMiniDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KCalvoriaTouchDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaTouchDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KCalvoriaPCDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaPCDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KCalvoriaSMDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaSMDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KGallentaDSPDeviceProxy", [] (void* extra) {
            return std::make_unique<KGallentaDSPDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext());
        });
        // The plain device proxy follows the same rule as the family ones: the record moves into
        // it and the caller's owner ends up empty.
        KregisterConstructor ("KDeviceProxy",
                              [] (void* extra) { return std::make_unique<KDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KDanteDeviceProxy",
                              [] (void* extra) { return std::make_unique<KDanteDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        // The one constructor here that shares its record instead of taking it, hence the other
        // helper and the other type behind the extra argument.
        KregisterConstructor ("KVarlinkDeviceProxy",
                              [] (void* extra) { return std::make_unique<KVarlinkDeviceProxy> (proxyRegistrationShareRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KPembraControlDeviceProxy", [] (void* extra) {
            return std::make_unique<KPembraControlDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext());
        });
        KregisterConstructor ("KTapviewDeviceProxy",
                              [] (void* extra) { return std::make_unique<KTapviewDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KBrastelDeviceProxy",
                              [] (void* extra) { return std::make_unique<KBrastelDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KPembraDSPDeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraDSPDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        // The class inherits its base's constructors, so it is made with the same two arguments as
        // KPembraDSPDeviceProxy.
        KregisterConstructor ("KPembraJovIODeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraJovIODeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KJovFennaDeviceProxy",
                              [] (void* extra) { return std::make_unique<KJovFennaDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KPembraVostraDeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraVostraDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
        KregisterConstructor ("KPembraWanDeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraWanDeviceProxy> (proxyRegistrationTakeRecord (extra), proxyRegistrationContext()); });
    }

    // Gives the model a callback in place of a direct dependency on the proxy manager. The lambda
    // captures nothing, so installing it does not itself create the manager.
    void KinstallDeviceValueReader()
    {
        // The manager is made on first use, and the proxy's value is copied while it is held,
        // since a network thread may be storing a device value at the same moment.
        KDeviceValueSource::KsetReader ([] (juce::uint64 deviceID, const KDSPParameterID& identifier, juce::var& value) {
            // The result goes into the caller's value, and the returned bool is passed on as it
            // is. The identifier is passed by address, not copied.
            return KDSPProxyManager::KgetInstance()->KcopyDSPProxyValue (deviceID, &identifier, value);
        });
    }
}

// Scopes nest. With none open, opening A and then B inside it moves the pointer from null to A to
// B, and closing them moves it back to A and then to null. The old pointer is saved in the
// initializer, before the body overwrites it.
KObjectFactory::KScopedProxyContext::KScopedProxyContext (const KNetworkContext& context)
    : previous (proxyRegistrationScopedContext)
{
    // Only the address is kept, so a temporary passed as the context would be gone by the time a
    // proxy is made.
    proxyRegistrationScopedContext = &context;
}

// Must run on the thread that opened the scope, and in reverse order of opening. On another thread
// it would overwrite that thread's pointer and leave the first one set.
KObjectFactory::KScopedProxyContext::~KScopedProxyContext()
{
    // Restores the outer scope's context instead of null, so proxies made after an inner scope
    // ends still get the outer one.
    proxyRegistrationScopedContext = previous;
}
