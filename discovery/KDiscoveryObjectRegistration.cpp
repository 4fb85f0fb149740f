/*
 * Registers a constructor for each discovered-device class with the object factory, under the
 * class name as text. KregisterDiscoveryObjects has to run before the factory is asked for one of
 * these names. The classes share one template, which hands the factory's untyped argument on as
 * the device's proxy.
 */
#include "discovery/KDiscoveryObjectRegistration.h"

#include "discovery/KCalvoriaPhysicalDevice.h"
#include "discovery/KDantePhysicalDevice.h"
#include "discovery/KPanelPhysicalDevices.h"
#include "discovery/KPembraPhysicalDevice.h"
#include "discovery/KVarlinkPhysicalDevice.h"
#include "model/KObjectFactory.h"

namespace
{
    /** The discovered devices are made with their proxy as the construction argument. */
    template <typename Device>
    void registerPhysicalDevice (const char* className)
    {
        // The cast from void* is unchecked: the caller must pass a pointer that was a
        // KDeviceProxy* when it became void*. A pointer to another type would compile and
        // misbehave at run time.
        KObjectFactory::KregisterConstructor (className,
                                              [] (void* extra) { return std::make_unique<Device> (static_cast<KDeviceProxy*> (extra)); });
    }
}

namespace KObjectFactory
{
    void KregisterDiscoveryObjects()
    {
        // The compiler does not compare the text with the template argument, so a new class needs
        // both spelled alike here, plus its header above.
        registerPhysicalDevice<KPhysicalDevice> ("KPhysicalDevice");
        registerPhysicalDevice<KCalvoriaPhysicalDevice> ("KCalvoriaPhysicalDevice");
        registerPhysicalDevice<KCalvoriaDSPPhysicalDevice> ("KCalvoriaDSPPhysicalDevice");
        registerPhysicalDevice<KCalvoriaMiniPhysicalDevice> ("KCalvoriaMiniPhysicalDevice");
        registerPhysicalDevice<KCalvoriaTouchPhysicalDevice> ("KCalvoriaTouchPhysicalDevice");
        registerPhysicalDevice<KCalvoriaPCPhysicalDevice> ("KCalvoriaPCPhysicalDevice");
        registerPhysicalDevice<KCalvoriaSMPhysicalDevice> ("KCalvoriaSMPhysicalDevice");
        registerPhysicalDevice<KDantePhysicalDevice> ("KDantePhysicalDevice");
        registerPhysicalDevice<KPembraDSPPhysicalDevice> ("KPembraDSPPhysicalDevice");
        registerPhysicalDevice<KPembraControlPhysicalDevice> ("KPembraControlPhysicalDevice");
        registerPhysicalDevice<KVarlinkPhysicalDevice> ("KVarlinkPhysicalDevice");
        registerPhysicalDevice<KTapviewPhysicalDevice> ("KTapviewPhysicalDevice");
        registerPhysicalDevice<KBrastelPhysicalDevice> ("KBrastelPhysicalDevice");
        registerPhysicalDevice<KPembraJovIOPhysicalDevice> ("KPembraJovIOPhysicalDevice");
        registerPhysicalDevice<KJovFennaPhysicalDevice> ("KJovFennaPhysicalDevice");
        registerPhysicalDevice<KGallentaDSPPhysicalDevice> ("KGallentaDSPPhysicalDevice");
    }
}
