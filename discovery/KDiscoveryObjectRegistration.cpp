#include "discovery/KDiscoveryObjectRegistration.h"

#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "model/KObjectFactory.h"

namespace KObjectFactory
{
    void KregisterDiscoveryObjects()
    {
        KregisterConstructor ("KPhysicalDevice",
                              [] (void* extra) { return std::make_unique<KPhysicalDevice> (static_cast<KDeviceProxy*> (extra)); });
        KregisterConstructor ("KDantePhysicalDevice",
                              [] (void* extra) { return std::make_unique<KDantePhysicalDevice> (static_cast<KDeviceProxy*> (extra)); });
        KregisterConstructor ("KVarlinkPhysicalDevice",
                              [] (void* extra) { return std::make_unique<KVarlinkPhysicalDevice> (static_cast<KDeviceProxy*> (extra)); });
    }
}
