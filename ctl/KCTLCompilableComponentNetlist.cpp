/*
 * Walks the block's parameter definitions over its channels and auxes and appends one text record
 * for each instance that exists, pairing a target path with the stored or default value. A single
 * identifier object serves the whole run: its fixed fields are filled once before the loops, its
 * varying fields per record. Both counters belong to the caller and carry on from block to block,
 * so the limits hold for the netlist as a whole.
 */
#include "ctl/KCTLCompilableComponent.h"

#include "compiler/images/KDSPPembraNetlist.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"

// The block's share of the control netlist's parameter section: one "target:value" text
// record per parameter instance, which the device reads as its starting values.

namespace
{
    /** Module types whose values the device reads from its processor or watches. */
    bool netlistIsPolled (int moduleType)
    {
        return moduleType == 1 || moduleType == 5 || moduleType == 9;
    }
}

bool KCTLCompilableComponent::KwriteNetlistParam (juce::uint32& parameterCount, juce::uint32& polledCount, KDSPKelvanNetlist* netlist)
{
    const auto* definition = KgetDSPModuleDefinition();
    // The cast also gives null for a null netlist, so the one test below covers both a missing
    // netlist and one of another class.
    auto* pembraNetlist = dynamic_cast<KDSPPembraNetlist*> (netlist);
    if (definition == nullptr || pembraNetlist == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KCTLCompilableComponent::KwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");
        return false;
    }

    const auto parameterNumbers = definition->KgetParameterNumberList();

    KDSPKelvanParameterID identifier;
    identifier.KsetDSPType (KDSPKelvanParameterID::kDSPTypeTargetPath);
    identifier.KsetProcessorTarget (KDSPKelvanParameterID::kProcessorTargetControl);
    identifier.KsetModuleID (KgetComponentID());
    identifier.KsetModuleDefinitionName (definition->KgetName());

    const int channels = juce::jmax (1, KgetNumInputs());
    const int auxes = juce::jmax (1, KgetNumOutputs());

    // Runs one step past the last channel so that module-level instances get their turn. With 2
    // inputs and 3 outputs, channel goes 0, 1, 2 and aux 0, 1, 2, which makes 9 visits per
    // parameter; KhasInstanceAt picks the visits that yield a record.
    for (int channel = 0; channel <= channels; ++channel)
    {
        for (int aux = 0; aux < auxes; ++aux)
        {
            for (const auto number : parameterNumbers)
            {
                const auto parameterNumber = (juce::uint8) number;
                const auto* parameter = dynamic_cast<const KCTLParameterDefinition*> (definition->KgetParameterDefinition (number));
                if (parameter == nullptr)
                {
                    KUtility::KwriteLogText (K_LOG_ERROR, "KCTLCompilableComponent::KwriteNetlistParam: Not able to locate parameter Definition for ID:"
                                                              + juce::String (parameterNumber));
                    continue;
                }

                // Filled by KhasInstanceAt. The value lookup and the path both take this byte, not
                // the loop index, so that they name the same instance.
                juce::uint8 channelByte = 0;
                if (parameter->KisNonCurrentValue()
                    || ! KParameterDefinition::KhasInstanceAt (parameter->KgetDuplicatePolicy(), channel, aux, channels, channelByte))
                    continue;

                // The test sees the count before the raise: 16384 still passes, 16385 is refused,
                // and the refused try raises the counter as well.
                if (parameterCount++ > kMaxNetlistParameters)
                    return false;

                const auto moduleType = parameter->KgetModuleType();
                const auto auxByte = (juce::uint8) aux;

                juce::var value;
                if (! KgetCurrentValueByKeyBytes (moduleType, channelByte, auxByte, parameterNumber, value))
                    value = parameter->KgetDefaultValue();

                auto text = KUtility::KconvertVarToText (value, parameter->KgetValueType());
                if (text.isEmpty())
                    text = " "; // a record always carries a value

                identifier.KsetModuleType (moduleType);
                identifier.KsetChannel (channelByte);
                identifier.KsetAux (auxByte);
                identifier.KsetParameterNumber (parameterNumber);
                identifier.KupdateParameterKey();

                if (! pembraNetlist->KaddNextStringSegmentToBuffer (identifier.KgetTargetPath(), text))
                    return false;

                // The && keeps parameters of other module types from raising the polled count. The
                // record is already in the section when this limit fails.
                if (netlistIsPolled (moduleType) && polledCount++ > kMaxPolledParameters)
                    return false;
            }
        }
    }

    return true;
}
