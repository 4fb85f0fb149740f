/*
 * Builds and takes down the global state and the linked grid of modules that schematic benchmarks
 * work on. The preparing call comes first, because the constructor creates its modules by the
 * definition ID which that call puts into the library. The schematic takes the modules as
 * children, while the modules vector holds plain pointers to them, so those pointers are of use
 * only while the children exist.
 */
#include "bench/KBenchSchematicWorld.h"

#include "compiler/modules/KDSPCompilableComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "definitions/KObjectDefinitionLibrary.h"
#include "model/KObjectFactory.h"
#include "model/io/KIO.h"
#include "startup/KCoreObjectRegistration.h"
#include "ui/canvas/KCanvasResources.h"
#include "ui/canvas/KCanvasViewRegistration.h"

#include <cstdio>
#include <memory>

namespace KBench
{
    bool KprepareSchematicWorld (const char* bench, int definitionID, const char* definitionXml)
    {
        KObjectFactory::KresetRegistrations();
        KObjectFactory::KregisterCoreObjects();
        KCanvasViews::KregisterConstructors();
        KcreateCanvasResources();

        auto& library = KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DSP);
        auto element = juce::parseXML (definitionXml);
        auto definition = std::make_unique<KDSPModuleDefinition>();
        // The tests stop at the first failure, so a null element is not dereferenced. On refusal
        // the unique_ptr still owns the definition and frees it on return.
        if (element == nullptr || definition->KloadXML (element.get()) == 0 || ! library.KreplaceDefinition (definitionID, definition.get()))
        {
            std::fprintf (stderr, "%s: the benchmark's definition was refused\n", bench);
            return false;
        }
        definition.release(); // the library owns it now
        return true;
    }

    KBenchSchematic::KBenchSchematic (int definitionID, int moduleCount, int columns, int rightMargin, int bottomMargin)
    {
        // Rounds up so that a part-filled last row counts: 10 modules in 4 columns give (10 + 3) /
        // 4 = 3 rows. columns must not be zero.
        const int rows = (moduleCount + columns - 1) / columns;
        schematic.KobjectInitialize();
        schematic.KsetContainerSize (columns * 120 + rightMargin, rows * 80 + bottomMargin);
        for (int i = 0; i < moduleCount; ++i)
        {
            std::unique_ptr<KBaseObject> made (KBaseObject::KcreateObject (definitionID, &schematic, nullptr));
            auto* module = dynamic_cast<KDSPCompilableComponent*> (made.get());
            if (module == nullptr)
            {
                // Stops at the first module that cannot be made: modules stays shorter than
                // moduleCount and no link is made, so ok has to be checked before either is used.
                ok = false;
                return;
            }
            made.release();
            module->KsetNumInputs (2);
            module->KsetNumOutputs (2);
            // The call stands left of && so that it runs even after an earlier failure, and a
            // recorded failure stays recorded.
            ok = module->KreConstructIOPointsFromDefinition() && ok;
            module->KsetComponentSizeAndPosition (20 + 120 * (i % columns), 20 + 80 * (i / columns), 90, 60);
            schematic.KaddChild (module);
            module->KsetOwnerComponent (&schematic);
            modules.push_back (module);
        }
        for (int i = 0; i < moduleCount; ++i)
            for (int output = 0; output < 2; ++output)
            {
                auto* from = modules[(size_t) i];
                // The modulo closes the ring: with 5 modules, module 4 links its output 0 to
                // module 0 and its output 1 to module 1.
                auto* to = modules[(size_t) ((i + 1 + output) % moduleCount)];
                auto* point = from->KgetOutputPoint (output);
                ok = point != nullptr && point->KcreateNewOutputLink (from->KgetComponentID(), output, to->KgetComponentID(), output) != nullptr && ok;
            }
        schematic.KclearUndoBuffer();
    }

    KBenchSchematic::~KBenchSchematic()
    {
        schematic.KremoveAllChildren();
        schematic.KclearUndoBuffer();
    }

    void KreleaseSchematicWorld (int definitionID)
    {
        KDefinitionLibraryManager::KgetInstance().KgetLibrary (K_LIBRARY_DSP).KremoveDefinitionByID (definitionID);
        KreleaseCanvasResources();
    }
}
