#pragma once

#include <juce_core/juce_core.h>

class KBaseDevice;
class KDSPKelvan3rdPartyControlConfig;
class KDSPKelvanNetlist;
class KDSPKelvanPreset;
class KSchematicContainer;

/** The compile of a processor schematic for its device: the IO-buffer allocators of the
    schematic's family made active for the call, the pre-compile (sequence, buffer numbers,
    core placement, inter-core renumbering, limit questions, phantom power), then the
    netlist, preset and 3rd-party images and the netlist's hash. Result 2 and report lines on
    failure, 1 for a warning; the allocators are never left active. Message thread, one
    compile at a time. */
namespace KSchematicCompiler
{
    bool KcompileSchematic (KSchematicContainer& schematic, KBaseDevice* device, KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset,
                            KDSPKelvan3rdPartyControlConfig* thirdParty, int& result, juce::String& report);

    /** The pre-compile alone, without the limit questions or images, to refresh the
        schematic's resource figures. */
    bool KcalculateMemoryUsage (KSchematicContainer& schematic, KBaseDevice* device, int& result, juce::String& report);
}
