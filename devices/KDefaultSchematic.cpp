/*
 * Builds a device's default schematic from a compiled-in template: the overload taking a
 * definition only supplies the file name, and the other creates the object and loads it.
 */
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
        return definition != nullptr ? KmakeDefaultSchematic (parent, definition->KgetChild()) : nullptr;
    }

    std::unique_ptr<KSchematicContainer> KmakeDefaultSchematic (KBaseObject* parent, const juce::String& templateFileName)
    {
        if (templateFileName.isEmpty())
            return nullptr;

        auto schematic = KObjectFactory::KcreateObjectAs<KSchematicContainer> (defaultSchematicObjectID, parent, nullptr);
        // The local pointer still owns the schematic here, so a failed load destroys it and the
        // caller gets null.
        if (schematic == nullptr
            || ! schematic->KloadContainerXMLFromResource (KUtility::KgetResourceNameFromFileName (templateFileName)))
            return nullptr;

        return schematic;
    }
}
