#pragma once

#include "dsp/KDSPKelvanParameterID.h"
#include "proxies/KDSPProxy.h"
#include "proxies/KDSPProxyManager.h"

namespace KTest
{
    /** The DSP proxy of the text-protocol unit's parameter at that target path ("/DSP/..."),
        without making one: null while the console has not made it (no value read or shown). */
    inline KDSPProxy* KfindTargetProxy (juce::uint64 deviceID, const char* target)
    {
        auto* manager = KDSPProxyManager::KfindInstance();
        KDSPKelvanParameterID identifier;
        identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
        identifier.KsetDevicePhysicalID (deviceID);
        if (manager == nullptr || ! identifier.KparseTargetPath (target))
            return nullptr;
        identifier.KupdateParameterKey();
        return manager->KfindDSPProxy (deviceID, &identifier);
    }
}
