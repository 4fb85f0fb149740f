#include "pages/KPageObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "pages/KControlBrastelControlComponent.h"
#include "pages/KControlButtonComponent.h"
#include "pages/KControlDialComponent.h"
#include "pages/KControlLedComponent.h"
#include "pages/KControlMeterComponent.h"
#include "pages/KControlMiniControlComponent.h"
#include "pages/KDrawingLabelComponent.h"

namespace
{
    template <typename T>
    void pageRegister (const char* className)
    {
        KObjectFactory::KregisterConstructor (className, [] (void*) { return std::make_unique<T>(); });
    }
}

namespace KObjectFactory
{
    void KregisterPageObjects()
    {
        pageRegister<KControlMiniControlComponent> ("KControlMiniButtonComponent");
        pageRegister<KControlMiniControlComponent> ("KControlMiniDialComponent");
        pageRegister<KControlBaseComponent> ("KControlCANButtonComponent");
        pageRegister<KControlBaseComponent> ("KControlCANDialComponent");
        pageRegister<KControlBrastelControlComponent> ("KControlBrastelControlComponent");

        // What the module and block pages hold: buttons, dials, meters, LEDs and labels.
        pageRegister<KControlButtonComponent> ("KControlButtonComponent");
        pageRegister<KDrawingLabelComponent> ("KDrawingLabelComponent");
        pageRegister<KControlDialComponent> ("KControlDialComponent");
        pageRegister<KControlMeterComponent> ("KControlMeterComponent");
        pageRegister<KControlLedComponent> ("KControlLedComponent");
    }
}
