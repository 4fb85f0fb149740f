#include "pages/KPageObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "pages/KControlButtonComponent.h"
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
        pageRegister<KControlBaseComponent> ("KControlBrastelControlComponent");

        // What the module and block pages hold: buttons and labels as their own classes, the
        // dial, meter and lamp as the plain control.
        pageRegister<KControlButtonComponent> ("KControlButtonComponent");
        pageRegister<KDrawingLabelComponent> ("KDrawingLabelComponent");
        pageRegister<KControlBaseComponent> ("KControlDialComponent");
        pageRegister<KControlBaseComponent> ("KControlMeterComponent");
        pageRegister<KControlBaseComponent> ("KControlLedComponent");
    }
}
