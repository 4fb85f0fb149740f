#pragma once

#include "project/KUndoableContainer.h"

#include <vector>

class KDSPCompilableComponent;

namespace KBench
{
    /** What the schematic benchmarks stand on: the core's classes and the canvas views
        registered (the connectivity view standing in for the module view kind, which is not
        built yet), the shared canvas resources made and the benchmark's module definition in
        the DSP library. False, with a line on stderr, when the definition is refused. */
    bool KprepareSchematicWorld (const char* bench, int definitionID, const char* definitionXml);

    /** A schematic of modules of the benchmark's definition (two inputs, two outputs each,
        90 x 60) on a grid with 120 by 80 steps, module i feeding i + 1 and i + 2 (around the
        end); the page is the grid plus the margins. ok tells whether every module and link was
        made. */
    struct KBenchSchematic
    {
        KBenchSchematic (int definitionID, int moduleCount, int columns, int rightMargin, int bottomMargin);
        ~KBenchSchematic();

        KUndoableContainer schematic;
        std::vector<KDSPCompilableComponent*> modules;
        bool ok = true;
    };

    /** Takes the definition out of the library and releases the canvas resources. */
    void KreleaseSchematicWorld (int definitionID);
}
