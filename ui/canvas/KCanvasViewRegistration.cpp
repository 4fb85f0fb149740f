/*
 * Fills the object factory with one constructor per canvas view class, so that code holding only a
 * class name as a string can have the matching view made. Each registration pairs a name with
 * canvasViewConstructor for that class. When the factory later calls the stored constructor, it
 * passes the model object as an untyped pointer; the constructor recovers the component from it
 * and returns a new view built on it. KregisterConstructors must therefore have run before a view
 * is asked for by name. The constructors hold no state of their own, so the table in the factory
 * is the only thing changed here.
 */
#include "ui/canvas/KCanvasViewRegistration.h"

#include "model/KObjectFactory.h"
#include "ui/canvas/KCalvoriaDeviceGUIComponent.h"
#include "ui/canvas/KDanteDeviceGUIComponent.h"
#include "ui/canvas/KDanteViewComponents.h"
#include "ui/canvas/KDeviceGUIComponent.h"
#include "ui/canvas/KGallentaDSPDeviceGUIComponent.h"
#include "ui/canvas/KGUIIO.h"
#include "ui/canvas/KGUILink.h"
#include "ui/canvas/KGUIModuleComponents.h"
#include "ui/canvas/KGUIPhysicalIOCardComponents.h"
#include "ui/canvas/KGUISystemDanteConnectionDetail.h"
#include "ui/canvas/KGUISystemComponents.h"
#include "ui/canvas/KPembraControlDeviceGUIComponent.h"
#include "ui/canvas/KPembraDSPDeviceGUIComponent.h"

namespace
{
    /** The factory hands a view the model object it shows as its extra argument. */
    template <typename View>
    KObjectConstructor canvasViewConstructor()
    {
        // The lambda captures nothing: the view class is fixed by the template argument, so each
        // instantiation is a constructor for just one class. View must derive from KBaseObject and
        // be constructible from a single KComponent pointer, otherwise its registration line does
        // not compile. The caller owns the view through the returned unique_ptr.
        return [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            // A void pointer carries no type, so extra must have been a KBaseObject pointer when
            // it was converted; passing a pointer to another base or to a derived class could give
            // a wrong address here. The dynamic_cast then yields null both for a null extra and
            // for an object that is not a KComponent.
            auto* model = dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra));
            // A null model does not stop the view from being made, so a view constructor has to
            // cope with one.
            return std::make_unique<View> (model);
        };
    }
}

namespace KCanvasViews
{
    // To add a view, include its header above and add one line whose string is exactly the name
    // that will be asked for. The compiler checks the class in the angle brackets but not the
    // string, so renaming a class leaves the old string in place unnoticed. Names must stay
    // unique, because a repeated one would replace the line before it.
    void KregisterConstructors()
    {
        // IO point views. The general classes are registered beside the specialised ones because a
        // name leads to just one constructor: registering a base class does not cover the classes
        // derived from it.
        KObjectFactory::KregisterConstructor ("KGUIIO", canvasViewConstructor<KGUIIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPIO", canvasViewConstructor<KGUIDSPIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalAudioIO", canvasViewConstructor<KGUIDSPLocalAudioIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalLogicIO", canvasViewConstructor<KGUIDSPLocalLogicIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalControlIO", canvasViewConstructor<KGUIDSPLocalControlIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLIO", canvasViewConstructor<KGUICTLIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLLogicIO", canvasViewConstructor<KGUICTLLogicIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLNumericIO", canvasViewConstructor<KGUICTLNumericIO>());
        KObjectFactory::KregisterConstructor ("KGUICTLByteStreamIO", canvasViewConstructor<KGUICTLByteStreamIO>());

        // Module views, first the DSP ones and then the control ones, with plain, IO and feedback
        // modules each under a name of their own.
        KObjectFactory::KregisterConstructor ("KGUIDSPModuleComponent", canvasViewConstructor<KGUIDSPModuleComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDSPIOModuleComponent", canvasViewConstructor<KGUIDSPIOModuleComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDSPFeedbackModuleComponent", canvasViewConstructor<KGUIDSPFeedbackModuleComponent>());
        KObjectFactory::KregisterConstructor ("KGUICTLModuleComponent", canvasViewConstructor<KGUICTLModuleComponent>());
        KObjectFactory::KregisterConstructor ("KGUICTLIOModuleComponent", canvasViewConstructor<KGUICTLIOModuleComponent>());
        KObjectFactory::KregisterConstructor ("KGUICTLFeedbackModuleComponent", canvasViewConstructor<KGUICTLFeedbackModuleComponent>());
        KObjectFactory::KregisterConstructor ("KGUIAWDSPModuleComponent", canvasViewConstructor<KGUIAWDSPModuleComponent>());

        // The physical IO card view, followed by the audio, logic and control point views.
        KObjectFactory::KregisterConstructor ("KGUIDSPPhysicalIOCardComponent", canvasViewConstructor<KGUIDSPPhysicalIOCardComponent>());
        KObjectFactory::KregisterConstructor ("KGUIDSPPhysicalAudioIO", canvasViewConstructor<KGUIDSPPhysicalAudioIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPPhysicalLogicIO", canvasViewConstructor<KGUIDSPPhysicalLogicIO>());
        KObjectFactory::KregisterConstructor ("KGUIDSPPhysicalControlIO", canvasViewConstructor<KGUIDSPPhysicalControlIO>());

        // Device views. The base KDeviceGUIComponent has a line as well, so it can be made under
        // its own name and not only through a derived class.
        KObjectFactory::KregisterConstructor ("KDeviceGUIComponent", canvasViewConstructor<KDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KCalvoriaDeviceGUIComponent", canvasViewConstructor<KCalvoriaDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KCalvoriaDSPDeviceGUIComponent", canvasViewConstructor<KCalvoriaDSPDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KCalvoriaMiniDeviceGUIComponent", canvasViewConstructor<KCalvoriaMiniDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KCalvoriaTouchDeviceGUIComponent", canvasViewConstructor<KCalvoriaTouchDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KCalvoriaPCDeviceGUIComponent", canvasViewConstructor<KCalvoriaPCDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KCalvoriaSMDeviceGUIComponent", canvasViewConstructor<KCalvoriaSMDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KPembraDSPDeviceGUIComponent", canvasViewConstructor<KPembraDSPDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KPembraControlDeviceGUIComponent", canvasViewConstructor<KPembraControlDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("K3rdPartyDeviceGUIComponent", canvasViewConstructor<K3rdPartyDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KVarlinkDeviceGUIComponent", canvasViewConstructor<KVarlinkDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KGenericDeviceGUIComponent", canvasViewConstructor<KGenericDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KBrastelDeviceGUIComponent", canvasViewConstructor<KBrastelDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KGallentaDSPDeviceGUIComponent", canvasViewConstructor<KGallentaDSPDeviceGUIComponent>());
        KObjectFactory::KregisterConstructor ("KDanteDeviceGUIComponent", canvasViewConstructor<KDanteDeviceGUIComponent>());
        // The views of the Dante display. They accept any component, but work with a device only
        // if the model is a KDanteConnectionDetailDevice. Their shared bases are not registered;
        // KDVDanteIOLabelGUIComponent, for one, has a constructor that takes a transmitter flag
        // after the model, while canvasViewConstructor passes the model alone.
        KObjectFactory::KregisterConstructor ("KDVDanteOverviewGUIComponent", canvasViewConstructor<KDVDanteOverviewGUIComponent>());
        KObjectFactory::KregisterConstructor ("KDVDanteDetailGUIComponent", canvasViewConstructor<KDVDanteDetailGUIComponent>());
        KObjectFactory::KregisterConstructor ("KDVDanteHorTransmitterGUIComponent", canvasViewConstructor<KDVDanteHorTransmitterGUIComponent>());
        KObjectFactory::KregisterConstructor ("KDVDanteVerReceiverGUIComponent", canvasViewConstructor<KDVDanteVerReceiverGUIComponent>());

        // System views: the component, its points by signal and connector kind, and then the links
        // between them.
        KObjectFactory::KregisterConstructor ("KGUISystemComponent", canvasViewConstructor<KGUISystemComponent>());
        KObjectFactory::KregisterConstructor ("KGUISystemIO", canvasViewConstructor<KGUISystemIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemAudioIO", canvasViewConstructor<KGUISystemAudioIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemLogicIO", canvasViewConstructor<KGUISystemLogicIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemControlIO", canvasViewConstructor<KGUISystemControlIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemNetworkAudioIO", canvasViewConstructor<KGUISystemNetworkAudioIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemNetworkLogicIO", canvasViewConstructor<KGUISystemNetworkLogicIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemNetworkControlIO", canvasViewConstructor<KGUISystemNetworkControlIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemRS232IO", canvasViewConstructor<KGUISystemRS232IO>());
        KObjectFactory::KregisterConstructor ("KGUISystemRS485IO", canvasViewConstructor<KGUISystemRS485IO>());
        KObjectFactory::KregisterConstructor ("KGUISystemPotIO", canvasViewConstructor<KGUISystemPotIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemEthernetIO", canvasViewConstructor<KGUISystemEthernetIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemUSBIO", canvasViewConstructor<KGUISystemUSBIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemLink", canvasViewConstructor<KGUISystemLink>());
        KObjectFactory::KregisterConstructor ("KGUISystemNetworkLink", canvasViewConstructor<KGUISystemNetworkLink>());
        KObjectFactory::KregisterConstructor ("KGUISystemDanteConnectionDetailIO", canvasViewConstructor<KGUISystemDanteConnectionDetailIO>());
        KObjectFactory::KregisterConstructor ("KGUISystemDanteConnectionDetailLink", canvasViewConstructor<KGUISystemDanteConnectionDetailLink>());

        // Link views. These nine names run parallel to the nine point names at the top, for
        // example KGUIDSPLocalAudioIO and KGUIDSPLocalAudioLink, so a new kind of point that can
        // be linked usually needs a line in both groups.
        KObjectFactory::KregisterConstructor ("KGUILink", canvasViewConstructor<KGUILink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLink", canvasViewConstructor<KGUIDSPLink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalAudioLink", canvasViewConstructor<KGUIDSPLocalAudioLink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalLogicLink", canvasViewConstructor<KGUIDSPLocalLogicLink>());
        KObjectFactory::KregisterConstructor ("KGUIDSPLocalControlLink", canvasViewConstructor<KGUIDSPLocalControlLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLLink", canvasViewConstructor<KGUICTLLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLLogicLink", canvasViewConstructor<KGUICTLLogicLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLNumericLink", canvasViewConstructor<KGUICTLNumericLink>());
        KObjectFactory::KregisterConstructor ("KGUICTLByteStreamLink", canvasViewConstructor<KGUICTLByteStreamLink>());
    }
}
