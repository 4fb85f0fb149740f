#pragma once

#include <juce_core/juce_core.h>

class KBaseDevice;
class KDSPModuleComponent;

/** The check of a processor schematic's modules against the device it is to run on, before
    a compile. Message thread. */
namespace KSchematicValidation
{
    /** Marks every module valid, then invalid with one report line when the device's
        processor does not support its type or, on a Pembra schematic, its definition
        excludes the sampling rate. A module without definition gets the line but keeps its
        flag. True when no line was added; false, logged, with an internal-error line for a
        null device. */
    bool KvalidateDSPModules (const juce::Array<KDSPModuleComponent*>& modules, KBaseDevice* device, int family,
                              int samplingRateCode, juce::String& report);

    /** The test of a design that a device takes: every module is marked valid, then invalid
        with one report line when its definition does not support the processor or excludes
        the sampling rate. A module without definition is passed over and stays valid. True
        when no line was added. */
    bool KvalidateModulesForProcessor (const juce::Array<KDSPModuleComponent*>& modules, const juce::String& processorName,
                                       int samplingRateCode, juce::String& report);
}
