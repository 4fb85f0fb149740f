/*
 * Connects the class names of the project's devices to code that creates them. One template
 * produces a constructor function for each device type, and a single call registers them all with
 * the object factory under their names. A device class can be created by name through these rows
 * only after that call has run.
 */
#include "devices/KDeviceObjectRegistration.h"

#include "devices/K3rdPartyDevice.h"
#include "devices/KBrastelDevice.h"
#include "devices/KCalConsoleDevice.h"
#include "devices/KCalvoriaDSPDevice.h"
#include "devices/KCalvoriaMiniDevice.h"
#include "devices/KCalvoriaPCDevice.h"
#include "devices/KCalvoriaTouchDevice.h"
#include "devices/KCalvoriaSMDevice.h"
#include "devices/KDanteConnectionDetailDevice.h"
#include "devices/KDanteLuaDevice.h"
#include "devices/KGallentaDSPDevice.h"
#include "devices/KPembraControlDevice.h"
#include "devices/KPembraDSPDevice.h"
#include "devices/KPembraJovIODevice.h"
#include "devices/KGenericDevice.h"
#include "model/KObjectFactory.h"

namespace
{
    /** The factory's argument of a project device is the discovered device to map to, or
        null. */
    template <typename Device>
    KObjectConstructor deviceObjectConstructor()
    {
        // The void pointer carries no type, so a caller must pass a KPhysicalDevice pointer or
        // null; a pointer to another type would compile and be misread here. The lambda captures
        // nothing, and the new device is handed over as a unique pointer.
        return [] (void* extra) { return std::make_unique<Device> (static_cast<KPhysicalDevice*> (extra)); };
    }
}

namespace KObjectFactory
{
    void KregisterDeviceObjects()
    {
        // Each device class adds its rows here as it is built.
        KregisterConstructor ("K3rdPartyDevice", deviceObjectConstructor<K3rdPartyDevice>());
        // The name is plain text that the compiler does not compare with the template argument, so
        // a new row needs both to be checked by hand. The type must also be constructible from a
        // KPhysicalDevice pointer, or the template does not compile.
        KregisterConstructor ("KGenericDevice", deviceObjectConstructor<KGenericDevice>());
        KregisterConstructor ("KDanteDevice", deviceObjectConstructor<KDanteDevice>());
        KregisterConstructor ("KDanteLuaDevice", deviceObjectConstructor<KDanteLuaDevice>());
        KregisterConstructor ("KDanteConnectionDetailDevice", deviceObjectConstructor<KDanteConnectionDetailDevice>());
        KregisterConstructor ("KPembraDSPDevice", deviceObjectConstructor<KPembraDSPDevice>());
        KregisterConstructor ("KPembraControlDevice", deviceObjectConstructor<KPembraControlDevice>());
        KregisterConstructor ("KPembraJovIODevice", deviceObjectConstructor<KPembraJovIODevice>());
        KregisterConstructor ("KCalvoriaSMDevice", deviceObjectConstructor<KCalvoriaSMDevice>());
        KregisterConstructor ("KCalConsoleDevice", deviceObjectConstructor<KCalConsoleDevice>());
        KregisterConstructor ("KBrastelDevice", deviceObjectConstructor<KBrastelDevice>());
        KregisterConstructor ("KJovFennaDevice", deviceObjectConstructor<KJovFennaDevice>());
        KregisterConstructor ("KCalvoriaTouchDevice", deviceObjectConstructor<KCalvoriaTouchDevice>());
        KregisterConstructor ("KCalvoriaPCDevice", deviceObjectConstructor<KCalvoriaPCDevice>());
        KregisterConstructor ("KCalvoriaMiniDevice", deviceObjectConstructor<KCalvoriaMiniDevice>());
        KregisterConstructor ("KCalvoriaDSPDevice", deviceObjectConstructor<KCalvoriaDSPDevice>());
        KregisterConstructor ("KGallentaDSPDevice", deviceObjectConstructor<KGallentaDSPDevice>());
    }
}
