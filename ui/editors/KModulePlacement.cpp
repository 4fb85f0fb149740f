/*
 * Decides whether a new DSP module may join a schematic and words the reason from numbered rows of
 * the message table. KcheckModule first looks for a processor or rate problem, which is noted
 * without stopping the checks, then for a full count or a clash, either of which returns at once.
 * A later verdict overwrites an earlier one, while messages pile up in the order found. Nothing is
 * placed here, so the caller has to act on the result.
 */
#include "ui/editors/KModulePlacement.h"

#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLocalizedText.h"
#include "model/KComponent.h"
#include "project/KSchematicContainer.h"

#include <algorithm>

namespace
{
    constexpr int kMessageModuleType = 122;
    constexpr int kMessageNotSupportedByModel = 123;
    constexpr int kMessageStillPlaced = 124;
    constexpr int kMessageReachedMaximum = 164;
    constexpr int kMessageForThisDesign = 165;
    constexpr int kMessageNotSupportedForRate = 373;
    // The message table has no row for this piece; it stays English.
    const char* const kCannotCoexist = " cannot co-exists with module type ";

    juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
    const juce::String& message (int row) { return KUtility::KgetLocalizedMessageText (row); }
}

namespace KModulePlacement
{
    // A limit of 0 means that source sets none, so the other one decides. With 2 cores at 4 per
    // core the product is 8: a fixed maximum of 6 gives 6, a fixed maximum of 0 gives 8. When both
    // are 0 the result is 0 and not -1, and KcheckModule then refuses even the first module.
    int KgetMaximumCount (const KDSPModuleDefinition& definition, int processorType, juce::uint32 coreCount)
    {
        if (! definition.KisLimitedObject())
            return -1;
        // Multiplied in 64 bits so that a large core count cannot wrap. The clamp below brings the
        // product back into int range and turns a negative one into 0, which then counts as no
        // limit.
        const auto product = (juce::int64) coreCount * definition.KgetCost (processorType).perCoreLimit;
        const int fixed = definition.KgetTotalLimit();
        const int limit = (int) juce::jlimit<juce::int64> (0, std::numeric_limits<int>::max(), product);
        if (limit == 0)
            return fixed;
        if (fixed == 0)
            return limit;
        return std::min (fixed, limit);
    }

    juce::String KunsupportedProcessorMessage (const juce::String& moduleName, const juce::String& deviceModelName)
    {
        return message (kMessageModuleType) + quoted (moduleName) + message (kMessageNotSupportedByModel) + quoted (deviceModelName)
               + message (kMessageStillPlaced);
    }

    juce::String KunsupportedRateMessage (const juce::String& moduleName, int samplingRate)
    {
        return message (kMessageModuleType) + quoted (moduleName) + message (kMessageNotSupportedForRate)
               + KSchematicContainer::KgetSamplingRateName (samplingRate) + message (kMessageStillPlaced);
    }

    juce::String KmaximumReachedMessage (const juce::String& moduleName, int maximum)
    {
        return message (kMessageModuleType) + quoted (moduleName) + message (kMessageReachedMaximum) + juce::String (maximum)
               + message (kMessageForThisDesign);
    }

    juce::String KcoexistenceMessage (const juce::String& moduleName, const juce::String& otherName)
    {
        return message (kMessageModuleType) + quoted (moduleName) + kCannotCoexist + quoted (otherName) + message (kMessageForThisDesign);
    }

    KResult KcheckModule (const KDSPModuleDefinition& definition, int objectID, KSchematicContainer& schematic,
                          const juce::String& deviceModelName, const juce::String& processorName)
    {
        KResult result;
        const auto& name = definition.KgetName();
        // The rate is tested only when the processor is supported, so a module gets at most one of
        // these two warnings and the processor one wins.
        if (! definition.KisProcessorSupported (processorName))
        {
            result.verdict = KVerdict::placeUnsupported;
            result.messages.add (KunsupportedProcessorMessage (name, deviceModelName));
        }
        else if (! definition.KisIDNotExcluded (schematic.KgetSamplingRate()))
        {
            result.verdict = KVerdict::placeUnsupportedRate;
            result.messages.add (KunsupportedRateMessage (name, schematic.KgetSamplingRate()));
        }

        const int maximum = KgetMaximumCount (definition, schematic.KgetDSPType(), schematic.KgetCoreCount());
        if (maximum >= 0)
        {
            // The new module must not be a child of the schematic yet, or it would count itself.
            // With a maximum of 4, three placed modules let it in and four refuse it.
            int count = 0;
            for (int i = 0; i < schematic.KgetNumChildren(); ++i)
                if (schematic.KgetChild (i)->KgetObjectID() == objectID)
                    ++count;
            if (count >= maximum)
            {
                result.verdict = KVerdict::refuseMaximum;
                result.messages.add (KmaximumReachedMessage (name, maximum));
                return result;
            }
        }

        // The list consulted is the new module's own; the lists of the modules already placed are
        // not read.
        const auto& excluded = definition.KgetExclusiveModuleIDs();
        for (int i = 0; i < schematic.KgetNumChildren(); ++i)
        {
            // Children that are not components, or have no definition, cannot clash and are passed
            // over.
            auto* placed = dynamic_cast<KComponent*> (schematic.KgetChild (i));
            auto* placedDefinition = placed != nullptr ? placed->KgetDefinition() : nullptr;
            if (placedDefinition != nullptr && excluded.contains (placedDefinition->KgetID()))
            {
                result.verdict = KVerdict::refuseCoexistence;
                result.messages.add (KcoexistenceMessage (name, placedDefinition->KgetName()));
                return result;
            }
        }
        return result;
    }
}
