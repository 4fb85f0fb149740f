#include "devices/KDefaultSchematic.h"

#include "definitions/KPembraDeviceDefinition.h"
#include "foundation/KResources.h"
#include "model/KObjectFactory.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr int defaultSchematicObjectID = 130005;
}

namespace KUtility
{
    std::unique_ptr<KSchematicContainer> KmakeDefaultSchematic (KBaseObject* parent, const KPembraDeviceDefinition* definition)
    {
        if (definition == nullptr || definition->KgetChild().isEmpty())
            return nullptr;

        auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (defaultSchematicObjectID, parent, nullptr);
        if (schematic == nullptr
            || ! schematic->KloadContainerXMLFromResource (KUtility::KgetResourceNameFromFileName (definition->KgetChild())))
            return nullptr;

        return schematic;
    }
}
