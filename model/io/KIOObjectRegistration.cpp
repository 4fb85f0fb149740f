#include "model/io/KIOObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "model/io/KLink.h"

namespace KObjectFactory
{
    void KregisterIOObjects()
    {
        KregisterConstructor ("KIO", [] (void*) { return std::make_unique<KIO>(); });
        KregisterConstructor ("KLink", [] (void*) { return std::make_unique<KLink>(); });
    }
}
