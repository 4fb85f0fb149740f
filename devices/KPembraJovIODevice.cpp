#include "devices/KPembraJovIODevice.h"

#include "definitions/KIOBoardDefinition.h"
#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KLogger.h"
#include "model/KObjectFactory.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr int jovSchematicObjectID = 130005;
    constexpr int jovRateCount = 3;
}

KPembraJovIODevice::~KPembraJovIODevice() = default;

KBaseObject* KPembraJovIODevice::KcreateDefaultChild()
{
    auto* definition = KgetPembraDefinition();
    auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (jovSchematicObjectID, this, nullptr);
    if (definition == nullptr || schematic == nullptr || definition->KgetChild().isEmpty()
        || ! schematic->KloadContainerXMLFromResource (definition->KgetChild()))
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KPembraJovIODevice::KcreateDefaultChild: Error creating child schematic");
        return nullptr;
    }

    auto* added = schematic.get();
    KaddChild (std::unique_ptr<KBaseObject> (schematic.release()));
    KapplyDeviceLimits();

    if (! definition->KisDanteOptionAvailable())
    {
        const int setting = KgetChildSchematicSetting();
        const auto& name = definition->KgetDanteDefault (setting >= 0 && setting < jovRateCount ? setting : 0);
        if (const auto* board = kfindBoard (name))
        {
            const int count = juce::jlimit (board->KgetMinNumberOfPoints(), juce::jmax (board->KgetMinNumberOfPoints(), board->KgetNumberOfPoints()),
                                            KgetDantePointCount());
            KsetDantePointCount (count);
            if (! definition->KisFixedArchitecture())
                added->KreplaceNetworkCardModuleToSchematic (board->KgetCardModuleID(), kDanteSlot, count);
        }
    }
    return added;
}
