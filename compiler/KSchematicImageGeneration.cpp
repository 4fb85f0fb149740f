/*
 * Fills a device's netlist, preset and 3rd-party images by asking each component to write its own
 * part, using the lists, buffer numbers and maps gathered in KSchematicImageInputs. The netlist is
 * built in a fixed order: module records, parameters of the system components, the action-trigger
 * table, parameters of the modules, then the core headers, which need the counts collected on the
 * way. The preset and 3rd-party steps share no state with the netlist step; they walk the system
 * components and then the sorted modules. Every failure goes through one helper that logs, extends
 * the report and sets the result, and the step returns false at once.
 */
#include "compiler/KSchematicImageGeneration.h"

#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPKelvanPreset.h"
#include "compiler/modules/KDSPActionTriggerCompilableComponent.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr int imageGenerationResultError = 2;

    constexpr int imageGenerationOverflowRow = 64;
    constexpr int imageGenerationParameterCountRow = 65;
    constexpr int imageGenerationMeterCountRow = 66;
    constexpr int imageGenerationInternalErrorRow = 71;
    constexpr int imageGenerationPresetErrorRow = 94;
    constexpr int imageGenerationThirdPartyErrorRow = 157;
    constexpr int imageGenerationMaximumRow = 164;
    constexpr int imageGenerationIOPinRow = 399;

    // The limit is inclusive: a core with 1536 IO pins passes, one with 1537 fails the netlist.
    constexpr juce::uint16 imageGenerationMaxIOPinsPerCore = 1536;
    constexpr juce::uint16 imageGenerationCalvoriaPresetSlots = 70;
    constexpr juce::uint16 imageGenerationPresetSlots = 200;

    constexpr const char* imageGenerationNetlistOperation = "KSchematicContainer::kgenerateSchematicNetlist";

    // The report is appended to, so lines written by earlier steps stay in it, while the result is
    // overwritten. Success never touches the result, which keeps whatever the caller put there.
    void imageGenerationFail (const juce::String& logLine, const juce::String& reportLine, int& result, juce::String& report)
    {
        KUtility::KwriteLogText (K_LOG_ERROR, logLine);
        report += reportLine;
        result = imageGenerationResultError;
    }

    juce::String imageGenerationNetlistLog (const char* reason)
    {
        return juce::String (imageGenerationNetlistOperation) + ": " + reason;
    }

    /** The schematic's action-trigger module. It is loaded as the CPU component, so every
        system component is asked, not only the hardware one. */
    KDSPActionTriggerCompilableComponent* imageGenerationActionTrigger (const KSchematicImageInputs& inputs)
    {
        for (auto* component : inputs.systemComponents)
            if (auto* trigger = dynamic_cast<KDSPActionTriggerCompilableComponent*> (component))
                return trigger;
        return nullptr;
    }

    // Writes the records in sequence order and fills the two per-core counters as it goes. The pin
    // check and the core headers in KgenerateSchematicNetlist read those counters, so this step
    // has to come first.
    bool imageGenerationWriteModuleRecords (const KSchematicImageInputs& inputs, KDSPKelvanNetlist& netlist,
                                            KDSPCoreCounts& modulesPerCore, KDSPCoreCounts& pinsPerCore, int& result,
                                            juce::String& report)
    {
        // Static, so the references bound below stay valid when the inputs carry no map. An empty
        // map stands for "nothing renumbered".
        static const KIOBufferRemap noRemap;
        const auto& audioMap = inputs.audioRemap != nullptr ? *inputs.audioRemap : noRemap;
        const auto& logicMap = inputs.logicRemap != nullptr ? *inputs.logicRemap : noRemap;
        const auto moduleAreaEnd = KSchematicImageGeneration::KgetFamilyLimits (inputs.family).moduleAreaEnd;

        for (auto* module : inputs.sequence)
        {
            // A module that returns false here is left out of the netlist: it gets no record, and
            // neither the overflow nor the buffer check below is made for it.
            if (! module->KaddToCoreCounts (modulesPerCore, pinsPerCore))
                continue;

            // Declared anew for each module, so a flag raised here belongs to this module and the
            // log line can name its ID.
            bool noBufferNumber = false;
            const auto position = module->KwriteNetlistData (&netlist, inputs.multiCore, audioMap, logicMap, noBufferNumber);

            // Tested after the write, on the position the module returned. The end itself already
            // counts as overflow: with an end of 4092, position 4091 passes and 4092 fails. This
            // test precedes the buffer test, so a module failing both is reported as an overflow.
            if (position >= moduleAreaEnd)
            {
                imageGenerationFail (imageGenerationNetlistLog ("Netlist overflow"),
                                     KUtility::KgetLocalizedMessageText (imageGenerationOverflowRow) + "\n", result, report);
                return false;
            }

            // A buffer the allocators could not number would send the module's signal nowhere.
            if (noBufferNumber)
            {
                imageGenerationFail (imageGenerationNetlistLog ("IO buffer number not assigned for module ID:")
                                         + juce::String (module->KgetComponentID()),
                                     KSchematicImageGeneration::KgetInternalErrorText ("SCH0004"), result, report);
                return false;
            }
        }

        return true;
    }

    // The parameter and meter totals come in by reference and run on across calls: the modules
    // continue from the totals the system components left. The code tells in the report which of
    // the two lists failed.
    bool imageGenerationWriteParameters (const juce::Array<KDSPCompilableComponent*>& components, const char* code,
                                         const KSchematicImageGeneration::FamilyLimits& limits, juce::uint32& parameters,
                                         juce::uint32& meters, KDSPKelvanNetlist& netlist, int& result, juce::String& report)
    {
        for (auto* component : components)
        {
            if (component->KwriteNetlistParam (parameters, meters, &netlist))
                continue;

            // The totals are passed as the failing writer left them; whether they stand above a
            // limit decides which message the user sees.
            KSchematicImageGeneration::KreportParameterFailure (imageGenerationNetlistOperation, parameters, meters,
                                                                limits.parameters, limits.meters, code, result, report);
            return false;
        }

        return true;
    }

    // Only the module and pin counts differ between cores; the buffer counts and the sampling rate
    // are the same in every header.
    void imageGenerationWriteHeaders (const KSchematicImageInputs& inputs, juce::uint32 cores, KDSPKelvanNetlist& netlist,
                                      const KDSPCoreCounts& modulesPerCore, const KDSPCoreCounts& pinsPerCore)
    {
        const auto base = KSchematicImageGeneration::KgetFamilyLimits (inputs.family).bufferBase;

        // The device reads counts, not last numbers; 16-bit as the header holds them.
        const auto count = [base] (juce::uint16 last) { return (juce::uint16) (last - base + 1); };

        for (juce::uint32 core = 0; core < cores; ++core)
        {
            netlist.KsetHeaderNumOfModule (core, modulesPerCore[core]);
            netlist.KsetHeaderNumOfAudioIOBuffer (core, count (inputs.nextAudioBuffer));
            netlist.KsetHeaderNumOfLogicIOBuffer (core, count (inputs.nextLogicBuffer));
            netlist.KsetHeaderNumOfIOPin (core, pinsPerCore[core]);
            netlist.KsetHeaderNumOfEQ (core, 0);
            netlist.KsetHeaderNumOfBand (core, 0);
            // Uses the last inter-core number, not the next free one.
            // KSchematicInterCore::KremapBuffers sets that number apart from the ordinary outputs
            // when there is more than one core.
            netlist.KsetHeaderNumOfInterCoreAudioBuffer (core, count (inputs.lastAudioBuffer));
            netlist.KsetHeaderNumOfIIR (core, 0);
            netlist.KsetHeaderNumOfFIR (core, 0);
            netlist.KsetHeaderSamplingRate (core, inputs.samplingRate);
        }
    }
}

//==============================================================================
KSchematicImageGeneration::FamilyLimits KSchematicImageGeneration::KgetFamilyLimits (int family) noexcept
{
    // An unknown family gets a mixture: module area, parameter limit and buffer base as for family
    // 0, but the meter limit of family 1.
    switch (family)
    {
        case 0:  return { 4092, KDSPCompilableComponent::kCalvoriaParameterLimit, KDSPCompilableComponent::kCalvoriaMeterLimit, 0 };
        case 1:  return { 8188, KDSPCompilableComponent::kPembraParameterLimit, KDSPCompilableComponent::kPembraMeterLimit, 4096 };
        default: return { 4092, KDSPCompilableComponent::kCalvoriaParameterLimit, KDSPCompilableComponent::kPembraMeterLimit, 0 };
    }
}

juce::uint16 KSchematicImageGeneration::KgetPresetSlotCount (int family) noexcept
{
    return family == 0 ? imageGenerationCalvoriaPresetSlots : imageGenerationPresetSlots;
}

juce::String KSchematicImageGeneration::KgetInternalErrorText (const char* code)
{
    return KUtility::KgetLocalizedMessageText (imageGenerationInternalErrorRow) + code + "\n";
}

// Works out the cause from the totals alone. Parameters are tested first, so when both totals are
// too high only the parameter count is reported. A total equal to its limit is not over it; if
// neither is over, the writer failed for another reason and the internal code is given instead.
void KSchematicImageGeneration::KreportParameterFailure (const char* operation, juce::uint32 parameterCount, juce::uint32 meterCount,
                                                         juce::uint32 parameterLimit, juce::uint32 meterLimit, const char* code,
                                                         int& result, juce::String& report)
{
    const juce::String prefix = juce::String (operation) + ": ";
    // Produces two report lines, the message with the count reached and then the maximum. A count
    // of 1030 against a limit of 1024 shows both numbers.
    const auto overLimit = [&] (const char* logText, int row, juce::uint32 count, juce::uint32 limit)
    {
        imageGenerationFail (prefix + logText + juce::String (count),
                             KUtility::KgetLocalizedMessageText (row) + juce::String (count) + "\n"
                                 + KUtility::KgetLocalizedMessageText (imageGenerationMaximumRow) + juce::String (limit) + "\n",
                             result, report);
    };

    if (parameterCount > parameterLimit)
        overLimit ("Parameter count exceed system limit. Count is:", imageGenerationParameterCountRow, parameterCount, parameterLimit);
    else if (meterCount > meterLimit)
        overLimit ("Meter count exceed system limit. Count is:", imageGenerationMeterCountRow, meterCount, meterLimit);
    else
        imageGenerationFail (prefix + "Unknown compile error!", KgetInternalErrorText (code), result, report);
}

bool KSchematicImageGeneration::KgenerateSchematicNetlist (const KSchematicImageInputs& inputs, KDSPKelvanNetlist& netlist, int& result,
                                                           juce::String& report)
{
    // Checked in debug builds only; the jmin further down keeps the core loops within the
    // netlist's cores in a release build.
    jassert (inputs.coreCount <= KDSPKelvanNetlist::kMaxCores); // the placement never makes more cores than a netlist holds

    // Must start at zero, because the modules add to these counters rather than set them.
    KDSPCoreCounts modulesPerCore {};
    KDSPCoreCounts pinsPerCore {};

    if (! imageGenerationWriteModuleRecords (inputs, netlist, modulesPerCore, pinsPerCore, result, report))
        return false;

    const auto limits = KgetFamilyLimits (inputs.family);
    // One pair of totals serves both parameter passes, so the family's limits apply to system
    // components and modules together.
    juce::uint32 parameters = 0;
    juce::uint32 meters = 0;

    if (! imageGenerationWriteParameters (inputs.systemComponents, "SCH0005", limits, parameters, meters, netlist, result, report))
        return false;

    // Only family 1 has this table. A schematic without an action-trigger module is not an error:
    // the step is skipped and the compile goes on.
    if (inputs.family == 1)
        if (auto* trigger = imageGenerationActionTrigger (inputs))
            if (! trigger->KwriteActionTriggerParam (&netlist))
            {
                imageGenerationFail (imageGenerationNetlistLog ("error generating action trigger parameter!"),
                                     KgetInternalErrorText ("SCH0008"), result, report);
                return false;
            }

    if (! imageGenerationWriteParameters (inputs.sortedModules, "SCH0006", limits, parameters, meters, netlist, result, report))
        return false;

    const auto cores = juce::jmin (inputs.coreCount, KDSPKelvanNetlist::kMaxCores);
    for (juce::uint32 core = 0; core < cores; ++core)
    {
        // The counts were complete once the module records were written, but they are tested only
        // here, so a parameter failure is reported ahead of too many pins. The first core over the
        // limit ends the step.
        if (pinsPerCore[core] <= imageGenerationMaxIOPinsPerCore)
            continue;

        imageGenerationFail (imageGenerationNetlistLog ("Maximum # of IO pin has reached per core limit!"),
                             KUtility::KgetLocalizedMessageText (imageGenerationIOPinRow) + juce::String (pinsPerCore[core]) + "\n"
                                 + KUtility::KgetLocalizedMessageText (imageGenerationMaximumRow)
                                 + juce::String (imageGenerationMaxIOPinsPerCore) + "\n",
                             result, report);
        return false;
    }

    // Comes last, after every check, so a netlist that failed on the way has no headers written by
    // this function.
    imageGenerationWriteHeaders (inputs, cores, netlist, modulesPerCore, pinsPerCore);
    return true;
}

bool KSchematicImageGeneration::KgeneratePresetData (const KSchematicImageInputs& inputs, const juce::Array<juce::uint16>& presetsInUse,
                                                     KDSPKelvanPreset& preset, int& result, juce::String& report)
{
    const auto slots = KgetPresetSlotCount (inputs.family);

    // Returns false so that a failing write can report and leave the function in a single
    // statement.
    const auto fail = [&] (const char* logText)
    {
        imageGenerationFail (logText, KUtility::KgetLocalizedMessageText (imageGenerationPresetErrorRow), result, report);
        return false;
    };

    // An ID the image has no slot for is skipped without an error. For family 0, preset 69 is
    // written and preset 70 is passed over; for another family the last one written is 199.
    for (const auto presetID : presetsInUse)
    {
        // The Calvoria image has no room for the higher presets of the project.
        if (presetID >= slots)
            continue;

        // All components write one preset before the next preset begins, so a failure leaves the
        // earlier presets complete and this one partly written.
        for (auto* component : inputs.systemComponents)
            if (! component->KwritePresetData (presetID, &preset))
                return fail ("KSchematicContainer::kgeneratePresetData: Error generating system module preset");

        for (auto* module : inputs.sortedModules)
            if (! module->KwritePresetData (presetID, &preset))
                return fail ("KSchematicContainer::kgeneratePresetData: Error generating DSP  module preset");
    }

    return true;
}

bool KSchematicImageGeneration::KgenerateThirdPartyConfigData (const KSchematicImageInputs& inputs, KDSPKelvan3rdPartyControlConfig& image,
                                                               int& result, juce::String& report)
{
    // Same pattern as in KgeneratePresetData, with the 3rd-party message row. System components
    // and modules share that row, and only the log text tells them apart.
    const auto fail = [&] (const char* logText)
    {
        imageGenerationFail (logText, KUtility::KgetLocalizedMessageText (imageGenerationThirdPartyErrorRow), result, report);
        return false;
    };

    for (auto* component : inputs.systemComponents)
        if (! component->Kwrite3rdPartyControlConfigData (&image))
            return fail ("KSchematicContainer::kgenerate3rdPartyConfigData: Error generating system module config");

    for (auto* module : inputs.sortedModules)
        if (! module->Kwrite3rdPartyControlConfigData (&image))
            return fail ("KSchematicContainer::kgenerate3rdPartyConfigData: Error generating DSP  module config");

    return true;
}
