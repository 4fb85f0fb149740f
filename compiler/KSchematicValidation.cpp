/*
 * Tests the definition of each module against a processor name and a sampling-rate code and turns
 * the failures into lines of text. Both functions set a module's flag to valid before testing it,
 * so a result of an earlier run does not linger, and they share one helper for the line layout.
 * The report is only appended to, and a failing module does not stop the loop.
 */
#include "compiler/KSchematicValidation.h"

#include "compiler/KSchematicImageGeneration.h"
#include "compiler/modules/KDSPModuleComponent.h"
#include "definitions/KDSPModuleDefinition.h"
#include "devices/KBaseDevice.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"
#include "project/KSchematicContainer.h"

namespace
{
    constexpr int validationModuleTypeRow = 122;
    constexpr int validationNotSupportedByModelRow = 123;
    constexpr int validationNotSupportedForRateRow = 373;

    /** "\"module\" -- DSP module type \"definition\"" and the reason. */
    juce::String validationLine (KDSPModuleComponent& module, const KDSPModuleDefinition* definition, const juce::String& reason)
    {
        // A null definition leaves the second pair of quotes empty. No space is put between the
        // localized texts and the quotes, so any spacing there has to come from the texts.
        return "\"" + module.KgetName() + "\" -- " + KUtility::KgetLocalizedMessageText (validationModuleTypeRow) + "\""
             + (definition != nullptr ? definition->KgetName() : juce::String()) + "\"" + reason + "\n";
    }
}

bool KSchematicValidation::KvalidateDSPModules (const juce::Array<KDSPModuleComponent*>& modules, KBaseDevice* device, int family,
                                                int samplingRateCode, juce::String& report)
{
    if (device == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer::KvalidateDSPModules: Null device passed in. Abort!");
        report += KSchematicImageGeneration::KgetInternalErrorText ("SCH0007");
        return false;
    }

    const auto processorName = device->KgetProcessorName();
    bool allValid = true;

    for (auto* module : modules)
    {
        module->KsetValid (true);
        const auto* definition = module->KgetDSPModuleDefinition();

        // The null test comes first because the call after it needs a definition. A module that
        // fails both tests gets the processor line alone.
        if (definition == nullptr || ! definition->KisProcessorSupported (processorName))
        {
            if (definition != nullptr)
                module->KsetValid (false);

            report += validationLine (*module, definition, KUtility::KgetLocalizedMessageText (validationNotSupportedByModelRow));
            allValid = false;
        }
        else if (family == 1 && ! definition->KisIDNotExcluded (samplingRateCode))
        {
            // Reached for family 1 only; KvalidateModulesForProcessor applies the rate test
            // whatever the family.
            module->KsetValid (false);
            report += validationLine (*module, definition,
                                      KUtility::KgetLocalizedMessageText (validationNotSupportedForRateRow) + KSchematicContainer::KgetSamplingRateName (samplingRateCode));
            allValid = false;
        }
    }

    return allValid;
}

bool KSchematicValidation::KvalidateModulesForProcessor (const juce::Array<KDSPModuleComponent*>& modules, const juce::String& processorName,
                                                         int samplingRateCode, juce::String& report)
{
    bool allValid = true;
    for (auto* module : modules)
    {
        module->KsetValid (true);
        const auto* definition = module->KgetDSPModuleDefinition();
        if (definition == nullptr)
            continue;

        // This reason ends with the name of the processor tested, which KvalidateDSPModules leaves
        // out.
        if (! definition->KisProcessorSupported (processorName))
            report += validationLine (*module, definition, KUtility::KgetLocalizedMessageText (validationNotSupportedByModelRow) + processorName);
        else if (! definition->KisIDNotExcluded (samplingRateCode))
            report += validationLine (*module, definition,
                                      KUtility::KgetLocalizedMessageText (validationNotSupportedForRateRow) + KSchematicContainer::KgetSamplingRateName (samplingRateCode));
        else
            continue;

        // Only the two failing branches get here, as the last one goes on to the next module.
        module->KsetValid (false);
        allValid = false;
    }
    return allValid;
}
