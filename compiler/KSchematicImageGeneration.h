#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

class KDSPKelvan3rdPartyControlConfig;
class KDSPKelvanPreset;

/** What a compile has worked out by the time it fills the device's images: the schematic's
    family, cores and rate, its system components, the module sequence and the sorted module
    list, and the buffer numbers and maps the pre-compile left. Pointers are not owned. */
struct KSchematicImageInputs
{
    int family = 0;                ///< 0 Calvoria, 1 Pembra
    juce::uint32 coreCount = 1;
    juce::uint8 samplingRate = 0;  ///< the rate code the netlist header carries

    /** The present system components, in the order hardware, CPU, system, second-core system. */
    juce::Array<KDSPCompilableComponent*> systemComponents;

    juce::Array<KDSPCompilableComponent*> sequence;       ///< hop-count order
    juce::Array<KDSPCompilableComponent*> sortedModules;  ///< component-ID order

    juce::uint16 nextAudioBuffer = 0;
    juce::uint16 nextLogicBuffer = 0;
    juce::uint16 lastAudioBuffer = 0;
    juce::uint16 lastLogicBuffer = 0;
    bool multiCore = false;
    const KIOBufferRemap* audioRemap = nullptr;
    const KIOBufferRemap* logicRemap = nullptr;
};

/** The fill of a processor's netlist, preset and 3rd-party images from a pre-compiled
    schematic. Each step reports a failure by its result code (2) and report lines, and
    stops at the first failure, leaving the image partly written for the caller to drop.
    Message thread, inside a compile. */
namespace KSchematicImageGeneration
{
    /** Module records, the parameter and meter records of the system components, the
        action-trigger table of a Pembra schematic and those of the modules, then the core
        headers. False when a record passes the family's module area, a parameter writer
        fails (the report names the count over its limit, else the internal code), a module
        wrote no buffer number, the table cannot be written or a core has too many IO pins. */
    bool KgenerateSchematicNetlist (const KSchematicImageInputs& inputs, KDSPKelvanNetlist& netlist, int& result,
                                    juce::String& report);

    /** Each preset in use (presetsInUse, ascending; the Calvoria image holds IDs below 70,
        others below 200), written by the system components and then the sorted modules. */
    bool KgeneratePresetData (const KSchematicImageInputs& inputs, const juce::Array<juce::uint16>& presetsInUse,
                              KDSPKelvanPreset& preset, int& result, juce::String& report);

    /** The 3rd-party entries of the system components and then the sorted modules. */
    bool KgenerateThirdPartyConfigData (const KSchematicImageInputs& inputs, KDSPKelvan3rdPartyControlConfig& image,
                                        int& result, juce::String& report);

    /** The preset IDs a family's preset image holds: 70 for Calvoria, 200 for any other. */
    juce::uint16 KgetPresetSlotCount (int family) noexcept;

    /** The module-area end, parameter and meter limits and buffer-number base of a family. */
    struct FamilyLimits
    {
        juce::uint16 moduleAreaEnd;
        juce::uint32 parameters;
        juce::uint32 meters;
        juce::uint16 bufferBase;
    };

    FamilyLimits KgetFamilyLimits (int family) noexcept;

    /** Explains a parameter writer's failure: the count over its limit, else the internal
        code. Writes the log line under the operation's text and the report lines; result 2. */
    void KreportParameterFailure (const char* operation, juce::uint32 parameterCount, juce::uint32 meterCount,
                                  juce::uint32 parameterLimit, juce::uint32 meterLimit, const char* code, int& result,
                                  juce::String& report);

    /** Row 71 of the message table, the code and a line end. */
    juce::String KgetInternalErrorText (const char* code);
}
