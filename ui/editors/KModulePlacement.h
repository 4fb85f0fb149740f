#pragma once

#include <juce_core/juce_core.h>

class KBaseContainer;
class KDSPModuleDefinition;
class KSchematicContainer;

/** The checks a DSP module must pass before a schematic editor places it: which processor
    and sampling rate the module runs on, how many of its type a design may hold and which
    module types it cannot share a design with. Pure functions of the definitions and the
    schematic; the editor shows the message and acts on the verdict. Message thread. */
namespace KModulePlacement
{
    enum class KVerdict
    {
        place,                  ///< placed as it is
        placeUnsupported,       ///< placed, marked unsupported: processor (message M1)
        placeUnsupportedRate,   ///< placed, marked unsupported: sampling rate (message M2)
        refuseMaximum,          ///< refused: the type reached its maximum count (M3)
        refuseCoexistence       ///< refused: a placed module's type is in its exclusion list (M4)
    };

    /** The final verdict and the messages to show, in order (an unsupported module that is
        then refused shows both). */
    struct KResult
    {
        KVerdict verdict = KVerdict::place;
        juce::StringArray messages;
        bool KisPlaced() const noexcept { return verdict != KVerdict::refuseMaximum && verdict != KVerdict::refuseCoexistence; }
    };

    /** How many modules of the definition's type a design may hold: the fixed maximum when the
        processor product (cores times the per-processor limit of the schematic's processor
        type) is 0, the product when the fixed maximum is 0, else the smaller; -1 when the
        definition does not limit its count. */
    int KgetMaximumCount (const KDSPModuleDefinition& definition, int processorType, juce::uint32 coreCount);

    /** Runs the checks in their order (processor, sampling rate, maximum count, exclusions)
        for a new module of the definition and object ID; the first refusal decides, and an
        unsupported processor or rate leaves the module placed with its message. */
    KResult KcheckModule (const KDSPModuleDefinition& definition, int objectID, KSchematicContainer& schematic,
                          const juce::String& deviceModelName, const juce::String& processorName);

    /** The messages, built from the message table in the current language. */
    juce::String KunsupportedProcessorMessage (const juce::String& moduleName, const juce::String& deviceModelName);
    juce::String KunsupportedRateMessage (const juce::String& moduleName, int samplingRate);
    juce::String KmaximumReachedMessage (const juce::String& moduleName, int maximum);
    juce::String KcoexistenceMessage (const juce::String& moduleName, const juce::String& otherName);
}
