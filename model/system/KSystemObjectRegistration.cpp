/*
 * Registers the classes of the system view with the object factory, each under its class name as
 * text. One template supplies the constructor function, and KregisterSystemObjects pairs every
 * class with its name. No component, port or cable is created while registering.
 */
#include "model/system/KSystemObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "model/system/KSystemComponent.h"
#include "model/system/KSystemIO.h"
#include "model/system/KSystemLink.h"

namespace
{
    template <typename Class>
    void systemRegister (const char* className)
    {
        // The lambda captures nothing and ignores its argument: Class alone decides what is made.
        // Each call hands a new object to the caller, who owns it.
        KObjectFactory::KregisterConstructor (className, [] (void*) { return std::make_unique<Class>(); });
    }
}

namespace KObjectFactory
{
    void KregisterSystemObjects()
    {
        // The compiler does not compare the class with the text beside it, so a mismatched pair
        // would build and then create the wrong object.
        systemRegister<KSystemComponent> ("KSystemComponent");

        systemRegister<KSystemIO> ("KSystemIO");
        systemRegister<KSystemNetworkAudioIO> ("KSystemNetworkAudioIO");
        systemRegister<KSystemNetworkLogicIO> ("KSystemNetworkLogicIO");
        systemRegister<KSystemAudioIO> ("KSystemAudioIO");
        systemRegister<KSystemLogicIO> ("KSystemLogicIO");
        systemRegister<KSystemNetworkControlIO> ("KSystemNetworkControlIO");
        systemRegister<KSystemControlIO> ("KSystemControlIO");
        systemRegister<KSystemEthernetIO> ("KSystemEthernetIO");
        systemRegister<KSystemRS232IO> ("KSystemRS232IO");
        systemRegister<KSystemRS485IO> ("KSystemRS485IO");
        systemRegister<KSystemPotIO> ("KSystemPotIO");
        systemRegister<KSystemDanteConnectionDetailIO> ("KSystemDanteConnectionDetailIO");
        systemRegister<KSystemUSBIO> ("KSystemUSBIO");

        // The cables mirror the ports above, kind for kind. KSystemLinkKind is absent because its
        // constructor is protected and it only serves as a base.
        systemRegister<KSystemLink> ("KSystemLink");
        systemRegister<KSystemNetworkAudioLink> ("KSystemNetworkAudioLink");
        systemRegister<KSystemNetworkLogicLink> ("KSystemNetworkLogicLink");
        systemRegister<KSystemAudioLink> ("KSystemAudioLink");
        systemRegister<KSystemLogicLink> ("KSystemLogicLink");
        systemRegister<KSystemNetworkControlLink> ("KSystemNetworkControlLink");
        systemRegister<KSystemControlLink> ("KSystemControlLink");
        systemRegister<KSystemEthernetLink> ("KSystemEthernetLink");
        systemRegister<KSystemRS232Link> ("KSystemRS232Link");
        systemRegister<KSystemRS485Link> ("KSystemRS485Link");
        systemRegister<KSystemPotLink> ("KSystemPotLink");
        systemRegister<KSystemDanteConnectionDetailLink> ("KSystemDanteConnectionDetailLink");
        systemRegister<KSystemUSBLink> ("KSystemUSBLink");
    }
}
