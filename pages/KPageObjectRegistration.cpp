#include "pages/KPageObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "pages/KControlMiniControlComponent.h"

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
    }
}
