#include "model/cards/KCardObjectRegistration.h"

#include "model/KObjectFactory.h"
#include "model/cards/KDeviceIOCard.h"

namespace KObjectFactory
{
    void KregisterCardObjects()
    {
        // The argument is the card's board (KIOBoardDefinition), or null for a card whose
        // board is given later by cloning.
        KregisterConstructor ("KDeviceIOCard", [] (void* extra)
        {
            return std::make_unique<KDeviceIOCard> (static_cast<const KIOBoardDefinition*> (extra));
        });
    }
}
