/*
 * Turns the parameters of one module into entries of the netlist, the preset slots and the
 * 3rd-party control data. kwalkParameters lists the parameter instances in a fixed order and hands
 * them to a callback; KwriteNetlistParam and KwritePresetData supply that callback, look the value
 * up by the instance's key and append it to the Calvoria or Pembra image. Calvoria entries are
 * made of numbers, Pembra entries of a target text and a value. A refused write makes the callback
 * answer false, which ends the walk and reaches the caller. The 3rd-party path takes no walk: it
 * follows the module's own control list.
 */
#include "compiler/modules/KDSPCompilableComponent.h"

#include "compiler/images/KDSPCalvoriaNetlist.h"
#include "compiler/images/KDSPCalvoriaPreset.h"
#include "compiler/images/KDSPKelvan3rdPartyControlConfig.h"
#include "compiler/images/KDSPPembraNetlist.h"
#include "compiler/images/KDSPPembraPreset.h"
#include "compiler/modules/KDSP3rdPartyConfig.h"
#include "compiler/modules/KDSP3rdPartyControlList.h"
#include "definitions/KDSPModuleDefinition.h"
#include "definitions/KParameterDefinition.h"
#include "dsp/KDSPKelvanParameterID.h"
#include "foundation/KLogger.h"
#include "foundation/KTextConversions.h"
#include "model/modules/KModulePresetValue.h"

// What a module writes besides its module record: one netlist record per parameter instance,
// the values of each preset slot and its 3rd-party control entries. The netlist and the
// Calvoria presets share one walk, since a read-back preset value is named only by its
// position among the netlist's parameter entries.

namespace
{
    /** Module types whose values the device reports as meters. */
    bool moduleParameterIsMeter (juce::uint8 moduleType)
    {
        return moduleType == 1 || moduleType == 5 || moduleType == 9;
    }

    // The netlist, preset and 3rd-party writers all build their Pembra targets here, so a change
    // to the path has to suit all three images.
    juce::String moduleParameterTarget (int processorTarget, const juce::String& name, juce::uint16 moduleID,
                                        juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 number)
    {
        return KDSPKelvanParameterID::KgenerateTargetPath (processorTarget, name, moduleID, moduleType, channel, aux, number);
    }
}

// The same four bytes find both the module's current value and the value stored in a preset slot,
// so their order must match the one the values were stored under.
juce::uint32 KDSPCompilableComponent::ParameterInstance::KgetKey() const noexcept
{
    return KParameterKeyBytes { moduleType, channel, aux, number }.KgetKey();
}

juce::int32 KDSPCompilableComponent::KgetValueAsInteger (const juce::var& value)
{
    // A double loses its fraction: 2.9 gives 2 and -2.9 gives -2.
    if (value.isDouble())
        return KUtility::KtruncateToInt32 ((double) value);

    if (value.isBool())
        return (bool) value ? 1 : 0;

    // A 64-bit value keeps its low 32 bits: 4294967297 comes out as 1.
    if (value.isInt() || value.isInt64())
        return (juce::int32) (juce::int64) value;

    if (value.isString())
        return KUtility::KparseLeadingInteger (value.toString());

    // A void value, an array or an object ends here.
    return 0;
}

// Gives the highest pass number of the walk, which is the module pass; the passes below it are the
// channels. The netlist and the Calvoria preset both depend on this figure, so a changed rule
// moves the entries of both.
int KDSPCompilableComponent::kgetParameterChannelCount()
{
    switch (KgetDSPType())
    {
        case K_FAMILY_CALVORIA:
        {
            // An IO module's channels are its active physical ones when they differ from its
            // point count.
            const int inputs = KgetNumOfActivePhysicalInputs();
            // With 8 input points and 4 active physical inputs the answer is 4. With 8 of each, or
            // with no active input, the outputs are tried in the same way, and then the plain
            // input count.
            if (inputs != KgetNumInputIO() && inputs > 0)
                return inputs;

            const int outputs = KgetNumOfActivePhysicalOutputs();
            if (outputs != KgetNumOutputIO() && outputs > 0)
                return outputs;

            // A module without inputs still gets one channel, so that its walk has a channel pass
            // 0 besides the module pass 1.
            return juce::jmax (1, KgetNumInputs());
        }

        case K_FAMILY_PEMBRA:
            return juce::jmax (1, KgetNumInputs());

        default:
            // With 0 channels the walk still makes one pass, number 0, which is then the module
            // pass.
            return 0;
    }
}

// The nesting of the loops, pass outside, then aux, then parameter, fixes the position of every
// entry. Reordering them, or adding a test that skips an instance, changes which netlist entry a
// Calvoria preset position stands for.
bool KDSPCompilableComponent::kwalkParameters (const KDSPModuleDefinition& definition, bool hardwareGates, const char* missingParameterMessage,
                                               const std::function<bool (const ParameterInstance&)>& visit)
{
    const auto numbers = definition.KgetParameterNumberList();
    const int channels = kgetParameterChannelCount();
    // The aux range is the output count, or the band count for a module without outputs, or 1. A
    // module with 2 outputs and 5 bands therefore runs aux 0 and 1.
    const int auxes = KgetNumOutputs() > 0 ? KgetNumOutputs() : (KgetBandCount() > 0 ? KgetBandCount() : 1);

    // The bound is inclusive because the last pass is the module pass. Two channels and three aux
    // indexes give passes 0 to 2 and so nine rounds over the parameter list.
    for (int pass = 0; pass <= channels; ++pass)
    {
        for (int aux = 0; aux < auxes; ++aux)
        {
            for (const auto number : numbers)
            {
                const auto* parameter = dynamic_cast<const KDSPParameterDefinition*> (definition.KgetParameterDefinition (number));
                if (parameter == nullptr)
                {
                    // The message comes again for every pass and aux index. The cast through an
                    // unsigned byte prints a number held as a negative byte, such as -56, as 200.
                    KUtility::KwriteLogText (K_LOG_ERROR, juce::String (missingParameterMessage) + juce::String ((int) (juce::uint8) number));
                    continue;
                }

                if (parameter->KisNonCurrentValue())
                    continue;

                // Limits are compared with the pass, so a limit of 0 drops these parameters
                // altogether. A mic-pre limit of 4 keeps passes 0 to 3 for mic-pre parameters and
                // passes 0 and 2 for USB control ones, which sit on even passes. The module pass
                // is dropped too once its number reaches the limit.
                if (hardwareGates
                    && ((parameter->KisMicPreParameter() && pass >= hardwareMicPreChannels)
                        || (parameter->KisHWLogicOutParameter() && pass >= hardwareLogicOutChannels)
                        || (parameter->KisUSBControlParameter() && ((pass & 1) != 0 || pass >= hardwareMicPreChannels))))
                    continue;

                // The duplicate policy decides whether this pass and aux index carry an instance.
                // The record and the key use the channel byte obtained here, not the pass number.
                juce::uint8 channelByte = 0;
                if (! KParameterDefinition::KhasInstanceAt (parameter->KgetDuplicatePolicy(), pass, aux, channels, channelByte))
                    continue;

                if (! visit ({ *parameter, parameter->KgetModuleType(), channelByte, (juce::uint8) aux, (juce::uint8) number }))
                    return false;
            }
        }
    }

    return true;
}

//==============================================================================
bool KDSPCompilableComponent::KwriteNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, KDSPKelvanNetlist* netlist)
{
    // Casting before the null test below is harmless, since dynamic_cast of a null pointer gives
    // null.
    auto* pembra = dynamic_cast<KDSPPembraNetlist*> (netlist);
    auto* calvoria = dynamic_cast<KDSPCalvoriaNetlist*> (netlist);
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr || netlist == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KwriteNetlistParam: Cannot obtain Module Definition. Netlist build failed");
        return false;
    }

    const int family = KgetDSPType();
    const bool pembraFamily = family == K_FAMILY_PEMBRA;
    const auto parameterLimit = pembraFamily ? kPembraParameterLimit : kCalvoriaParameterLimit;
    const auto meterLimit = pembraFamily ? kPembraMeterLimit : kCalvoriaMeterLimit;
    const auto moduleID = KgetComponentID();
    const auto& name = definition->KgetName();

    auto writeRecord = [&] (const ParameterInstance& instance)
    {
        // The count is raised before the test, so a failed call leaves it one past the limit.
        if (parameterCount++ > parameterLimit)
            return false;

        // Without a current value under the key the definition's default is written, so the
        // instance has its entry either way.
        juce::var value;
        if (! KgetCurrentValue (instance.KgetKey(), value))
            value = instance.parameter.KgetDefaultValue();

        if (family == K_FAMILY_CALVORIA && calvoria != nullptr)
        {
            // The six calls make up one record and run from left to right. The first refusal skips
            // the rest, which leaves the fields before it in the image. A negative value is passed
            // as its 32-bit pattern: -1 becomes 0xFFFFFFFF.
            if (! (calvoria->KaddModuleNumber (moduleID) && calvoria->KaddModType (instance.moduleType)
                   && calvoria->KaddChannelNumber (instance.channel) && calvoria->KaddAuxNumber (instance.aux)
                   && calvoria->KaddParameterNumber (instance.number)
                   && calvoria->KaddDefaultValue ((juce::uint32) KgetValueAsInteger (value))))
                return false;
        }
        else if (pembraFamily && pembra != nullptr)
        {
            // Integers go out as a numeric record, all other types as text. Among the text
            // records, binary values are addressed to the block target and the rest to the DSP
            // target.
            const int valueType = instance.parameter.KgetValueType();
            if (valueType == K_VALUE_TYPE_INT)
            {
                const auto target = moduleParameterTarget (KDSPKelvanParameterID::kProcessorTargetDSP, name, moduleID,
                                                           instance.moduleType, instance.channel, instance.aux, instance.number);
                if (! pembra->KaddNextPresetValueToBuffer (target, KgetValueAsInteger (value)))
                    return false;
            }
            else
            {
                const int processorTarget = valueType == K_VALUE_TYPE_BINARY ? KDSPKelvanParameterID::kProcessorTargetBlock
                                                                              : KDSPKelvanParameterID::kProcessorTargetDSP;
                const auto target = moduleParameterTarget (processorTarget, name, moduleID, instance.moduleType, instance.channel,
                                                           instance.aux, instance.number);
                auto text = KUtility::KconvertVarToText (value, valueType);
                if (text.isEmpty())
                    text = " "; // a record always carries a value

                if (! pembra->KaddNextStringSegmentToBuffer (target, text))
                    return false;
            }
        }
        else
        {
            // Reached when the module's family and the class of the netlist do not go together,
            // for instance a Pembra module with a Calvoria netlist.
            KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KwriteNetlistParam: Cannot determine what netlist to write to");
            return false;
        }

        // The record is already in the netlist at this point. For other module types the first
        // operand is false, so meterCount is not raised.
        return ! (moduleParameterIsMeter (instance.moduleType) && meterCount++ > meterLimit);
    };

    if (! kwalkParameters (*definition, true, "KDSPCompilableComponent::KwriteNetlistParam: Not able to locate parameter Definition for ID:",
                           writeRecord))
        return false;

    const char* const idFailure = "KDSPCompilableComponent::KwriteNetlistParam: Cannot write module ID or name. Netlist build failed";
    // The IDs follow the parameter records, and a netlist with a core count of 0 takes none. The
    // permanent ID goes first; if it is refused, the dynamic ID is not tried.
    if (netlist->KgetCoreCount() >= 1 && ! (netlist->KaddPermID (moduleID) && netlist->KaddDynamicID (KgetDynamicID())))
    {
        KUtility::KwriteLog (K_LOG_ERROR, idFailure);
        return false;
    }

    if (family == K_FAMILY_CALVORIA && calvoria != nullptr && ! calvoria->KaddModuleName (name))
    {
        KUtility::KwriteLog (K_LOG_ERROR, idFailure);
        return false;
    }

    return true;
}

//==============================================================================
bool KDSPCompilableComponent::KwritePresetData (juce::uint16 presetID, KDSPKelvanPreset* preset)
{
    const auto* values = KgetPreset (presetID); // null from slot 200 on
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr || preset == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KwritePresetData: Cannot obtain Module Definition. Preset build failed");
        return false;
    }

    const int family = KgetDSPType();
    // At most one of the two pointers is set, as the family has to match as well as the image
    // class. The callback below chooses the form of the entry by them.
    auto* calvoria = family == K_FAMILY_CALVORIA ? dynamic_cast<KDSPCalvoriaPreset*> (preset) : nullptr;
    auto* pembra = family == K_FAMILY_PEMBRA ? dynamic_cast<KDSPPembraPreset*> (preset) : nullptr;
    const auto moduleID = KgetComponentID();
    const auto& name = definition->KgetName();

    auto writeValue = [&] (const ParameterInstance& instance)
    {
        juce::var value;
        // A parameter kept out of presets counts as not stored even if the slot holds a value for
        // it. A null slot leaves every instance without a stored value.
        const bool stored = ! instance.parameter.KisNoPreset() && values != nullptr && values->KgetValue (instance.KgetKey(), value);

        if (calvoria != nullptr)
            return stored ? calvoria->KwriteNextPresetValue (presetID, (juce::uint32) KgetValueAsInteger (value))
                          : calvoria->KwriteNextDisabledPresetValue (presetID);

        // Without a stored value a Pembra slot gets no record, and the true below lets the walk go
        // on.
        if (pembra != nullptr && stored)
            return pembra->KwriteNextPresetValue (presetID,
                                                  moduleParameterTarget (KDSPKelvanParameterID::kProcessorTargetDSP, name, moduleID,
                                                                         instance.moduleType, instance.channel, instance.aux, instance.number),
                                                  KgetValueAsInteger (value));

        return true;
    };

    // A Calvoria slot keeps a position for every netlist entry (parameters kept out of presets
    // take a disabled one); a Pembra slot names its values by target and takes only presettable
    // parameters, on every channel.
    const char* const missing = "KDSPCompilableComponent::KwritePresetData: Not able to locate parameter Definition for ID:";
    // The hardware gates must be on here, as they are in KwriteNetlistParam. If the netlist left
    // out two gated instances and the preset did not, all later values would sit two positions too
    // far.
    if (calvoria != nullptr)
        return kwalkParameters (*definition, true, missing, writeValue);

    return kwalkParameters (*definition, false, missing, [&] (const ParameterInstance& instance)
                            { return instance.parameter.KisNoPreset() || writeValue (instance); });
}

//==============================================================================
bool KDSPCompilableComponent::Kwrite3rdPartyControlConfigData (KDSPKelvan3rdPartyControlConfig* image)
{
    // The list is looked at first, so a module with nothing to write succeeds even with a null
    // image or without a definition.
    const auto* list = KgetThirdPartyControlList();
    if (list == nullptr || list->KisEmpty())
        return true;

    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr || image == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::Kwrite3rdPartyControlConfigData: Cannot obtain Module Definition. 3rd party control config build failed");
        return false;
    }

    return list->KwriteConfigData (KgetComponentID(), image, definition);
}

// Writes one control entry for the parameter its address names. The definition supplies flags,
// scaling and raw range; the name and the channel, aux and parameter numbers come from the entry
// itself. Failures are answered with false and not logged here.
bool KDSP3rdPartyConfig::KwriteConfigValue (juce::uint16 moduleID, KDSPKelvan3rdPartyControlConfig* image, const KDSPModuleDefinition* definition) const
{
    if (definition == nullptr)
        return false;

    // Definitions are looked up by signed byte, so parameter number 200 is asked for as -56.
    const auto* parameter = dynamic_cast<const KDSPParameterDefinition*> (definition->KgetParameterDefinition ((juce::int8) address.KgetParameterNumber()));
    if (parameter == nullptr)
        return false;

    const auto moduleType = parameter->KgetModuleType();
    // The parts are added, so the 3rd-party type must stay within 0 to 3 to keep clear of the 16.
    // An increment parameter of type 2 in module type 3 gives 2 + 8 + 16 = 26.
    const auto flags = (juce::uint8) ((parameter->KisThirdPartyToggle() ? 1 : 0) + (parameter->KisThirdPartyIncrement() ? 2 : 0)
                                      + 4 * parameter->KgetThirdPartyType() + (moduleType != 1 ? 16 : 0));
    const auto stringType = parameter->KgetThirdPartyStringType();
    const auto decimals = (juce::uint8) parameter->KgetDisplayDecimals();
    const auto scale = (juce::uint32) parameter->KgetScaleFactor();

    // The class of the image alone picks the form of the entry. A null image fails both casts and
    // ends at the false below.
    if (auto* calvoria = dynamic_cast<KDSPCalvoria3rdPartyControlConfig*> (image))
        return calvoria->KwriteCalvoriaNextConfigValue (name, flags, stringType, decimals, scale, parameter->KgetRawMinimum(),
                                                        parameter->KgetRawMaximum(), moduleID, address.KgetChannel(),
                                                        address.KgetAux(), address.KgetParameterNumber());

    if (auto* pembra = dynamic_cast<KDSPPembra3rdPartyControlConfig*> (image))
    {
        // Every value that is not a plain integer is reached through the block target.
        const int processorTarget = parameter->KgetValueType() != K_VALUE_TYPE_INT ? KDSPKelvanParameterID::kProcessorTargetBlock
                                                                                    : KDSPKelvanParameterID::kProcessorTargetDSP;
        const auto target = moduleParameterTarget (processorTarget, definition->KgetName(), moduleID, moduleType, address.KgetChannel(),
                                                   address.KgetAux(), address.KgetParameterNumber());
        return pembra->KwritePembraNextConfigValue (name, flags, stringType, decimals, scale, parameter->KgetRawMinimum(),
                                                    parameter->KgetRawMaximum(), target);
    }

    return false;
}
