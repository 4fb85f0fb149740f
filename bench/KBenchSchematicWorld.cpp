#include "bench/KBenchSchematicWorld.h"

#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "model/KObjectFactory.h"
#include "startup/KCoreObjectRegistration.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"
#include "ui/canvas/KGUIConnectivityComponent.h"

#include <cstdio>
#include <memory>

namespace KBench
{
    bool KprepareSchematicWorld (const char* bench, int definitionID, const char* definitionXml)
    {
        KObjectFactory::KresetRegistrations();
        KObjectFactory::KregisterCoreObjects();
        KCanvasViews::KregisterConstructors();
        KObjectFactory::KregisterConstructor ("KGUIDSPModuleComponent", [] (void* extra) -> std::unique_ptr<KBaseObject>
        {
            return std::make_unique<KGUIModuleConnectivityComponent> (dynamic_cast<KComponent*> (static_cast<KBaseObject*> (extra)));
        });
        KcreateCanvasResources();

        auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DSP);
        auto element = juce::parseXML (definitionXml);
        auto definition = std::make_unique<KDSPModuleDefinition>();
        if (element == nullptr || definition->KloadXML (element.get()) == 0 || ! library.KreplaceDefinition (definitionID, definition.get()))
        {
            std::fprintf (stderr, "%s: the benchmark's definition was refused\n", bench);
            return false;
        }
        definition.release(); // the library owns it now
        return true;
    }

    void KreleaseSchematicWorld (int definitionID)
    {
        KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DSP).KremoveDefinitionByID (definitionID);
        KreleaseCanvasResources();
    }
}
