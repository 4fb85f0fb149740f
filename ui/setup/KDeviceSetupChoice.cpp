/*
 * Picks the setup dialog of a device in two steps: KfactsOf reads plain values from the device,
 * its proxy, the model definition and the identity record, and KchooseDialog decides from those
 * values alone, so the rule can be followed without a device.
 */
#include "ui/setup/KDeviceSetupChoice.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "discovery/KPembraDeviceID.h"
#include "discovery/KPhysicalDevice.h"
#include "proxies/KCalvoriaDeviceProxy.h"

namespace KDeviceSetupChoice
{
    KDialogKind KchooseDialog (const KFacts& facts)
    {
        if (facts.danteInterfaceFound)
            return KDialogKind::withDante;
        if (! facts.calvoriaDefinition || ! facts.definitionDante)
            return KDialogKind::plain;
        // Without a Pembra record this test is skipped, and the definition's Dante flag is then
        // enough for forceDante.
        if (facts.pembraRecord && (! facts.danteOptionAvailable || facts.cardDante == 0))
            return KDialogKind::plain;
        return KDialogKind::forceDante;
    }

    KFacts KfactsOf (const KPhysicalDevice* device)
    {
        KFacts facts;
        if (device == nullptr)
            return facts;
        facts.danteInterfaceFound = device->KgetDanteProxy() != nullptr;
        auto* proxy = dynamic_cast<KCalvoriaDeviceProxy*> (device->KgetProxy());
        const auto* definition = proxy != nullptr ? proxy->KgetDeviceDefinition() : nullptr;
        // The remaining facts keep their defaults, which leads to plain unless a Dante proxy was
        // found above.
        if (definition == nullptr)
            return facts;
        facts.calvoriaDefinition = true;
        facts.definitionDante = definition->KisDante();
        facts.danteOptionAvailable = definition->KisDanteOptionAvailable();
        if (const auto* record = dynamic_cast<const KPembraDeviceID*> (proxy->KgetDeviceIDRecord()))
        {
            facts.pembraRecord = true;
            facts.cardDante = record->KgetCardDante();
        }
        return facts;
    }
}
