#pragma once

namespace KBench
{
    /** What the schematic benchmarks stand on: the core's classes and the canvas views
        registered (the connectivity view standing in for the module view kind, which is not
        built yet), the shared canvas resources made and the benchmark's module definition in
        the DSP library. False, with a line on stderr, when the definition is refused. */
    bool KprepareSchematicWorld (const char* bench, int definitionID, const char* definitionXml);

    /** Takes the definition out of the library and releases the canvas resources. */
    void KreleaseSchematicWorld (int definitionID);
}
