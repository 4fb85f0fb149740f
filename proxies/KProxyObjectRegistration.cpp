#include "proxies/KProxyObjectRegistration.h"

#include "discovery/KDeviceID.h"
#include "model/KObjectFactory.h"
#include "proxies/KCalvoriaDSPDeviceProxy.h"
#include "proxies/KCalvoriaDeviceProxy.h"
#include "proxies/KDSP3rdPartyProxy.h"
#include "proxies/KDSPGallentaProxy.h"
#include "proxies/KDSPGenericProxy.h"
#include "proxies/KDSPKelvanProxy.h"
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
    /** The identity record a device proxy takes over: the factory's extra argument points at
        the caller's owner of the record, which the proxy empties (none without one). */
    std::unique_ptr<KDeviceID> proxyRegistrationTakeRecord (void* extra)
    {
        auto* owner = static_cast<std::unique_ptr<KDeviceID>*> (extra);
        return owner != nullptr ? std::move (*owner) : nullptr;
    }

    /** An adapter record is shared: the extra argument points at the caller's reference. */
    KVarlinkDeviceID::Ptr proxyRegistrationShareRecord (void* extra)
    {
        auto* shared = static_cast<KVarlinkDeviceID::Ptr*> (extra);
        return shared != nullptr ? *shared : nullptr;
    }
}

namespace KObjectFactory
{
    void KregisterProxyObjects()
    {
        KregisterConstructor ("KDSPKelvanProxy", [] (void*) { return std::make_unique<KDSPKelvanProxy>(); });
        KregisterConstructor ("KDSP3rdPartyProxy", [] (void*) { return std::make_unique<KDSP3rdPartyProxy>(); });
        KregisterConstructor ("KDSPGenericProxy", [] (void*) { return std::make_unique<KDSPGenericProxy>(); });
        KregisterConstructor ("KDSPGallentaProxy", [] (void*) { return std::make_unique<KDSPGallentaProxy>(); });
        KregisterConstructor ("KCalvoriaDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KCalvoriaDSPDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaDSPDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KCalvoriaMiniDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaMiniDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KCalvoriaTouchDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaTouchDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KCalvoriaPCDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaPCDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KCalvoriaSMDeviceProxy",
                              [] (void* extra) { return std::make_unique<KCalvoriaSMDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KGallentaDSPDeviceProxy", [] (void* extra) {
            return std::make_unique<KGallentaDSPDeviceProxy> (proxyRegistrationTakeRecord (extra));
        });
        KregisterConstructor ("KDeviceProxy",
                              [] (void* extra) { return std::make_unique<KDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KDanteDeviceProxy",
                              [] (void* extra) { return std::make_unique<KDanteDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KVarlinkDeviceProxy",
                              [] (void* extra) { return std::make_unique<KVarlinkDeviceProxy> (proxyRegistrationShareRecord (extra)); });
        KregisterConstructor ("KPembraControlDeviceProxy", [] (void* extra) {
            return std::make_unique<KPembraControlDeviceProxy> (proxyRegistrationTakeRecord (extra));
        });
        KregisterConstructor ("KTapviewDeviceProxy",
                              [] (void* extra) { return std::make_unique<KTapviewDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KBrastelDeviceProxy",
                              [] (void* extra) { return std::make_unique<KBrastelDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KPembraDSPDeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraDSPDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KPembraJovIODeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraJovIODeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KJovFennaDeviceProxy",
                              [] (void* extra) { return std::make_unique<KJovFennaDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KPembraVostraDeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraVostraDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
        KregisterConstructor ("KPembraWanDeviceProxy",
                              [] (void* extra) { return std::make_unique<KPembraWanDeviceProxy> (proxyRegistrationTakeRecord (extra)); });
    }
}
