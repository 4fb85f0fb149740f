#include "proxies/KProxyObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "proxies/KDSPKelvanProxy.h"

namespace KObjectFactory
{
    void KregisterProxyObjects()
    {
        KregisterConstructor ("KDSPKelvanProxy", [] (void*) { return std::make_unique<KDSPKelvanProxy>(); });
    }
}
