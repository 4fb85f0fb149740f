#include "compiler/KSchematicSequencing.h"

#include "compiler/modules/KDSPFeedbackModuleComponent.h"

#include <algorithm>
#include <vector>

namespace
{
    // The feedback module opens its loop at the first hop, before anything reads it.
    constexpr int sequencingOpeningHop = 1;
}

KSchematicSequencing::Counts KSchematicSequencing::KsequenceModules (const juce::Array<KDSPCompilableComponent*>& modules,
                                                                     juce::Array<KDSPCompilableComponent*>& sequence,
                                                                     juce::uint16& nextAudioBuffer, juce::uint16& nextLogicBuffer)
{
    Counts counts;

    // A module that cannot start its compile fails the sequencing instead.
    for (auto* module : modules)
        module->KcompileInitialization (counts.moduleCount, counts.pointWords);

    for (auto* module : modules)
        if (module->KisSignalSource() || module->KhasNoActivePoint())
            module->KcalculateHopCount();

    for (auto* module : modules)
        if (module->KisSignalOutput())
            module->KsetHopCount (counts.moduleCount);

    // Hops are visited in turn and each module only at its own hop, so bucketing the modules
    // by hop gives the order of walking every module at every hop, without its square cost.
    const int lastHop = counts.moduleCount;
    std::vector<juce::Array<KDSPCompilableComponent*>> byHop ((size_t) lastHop + 1);
    const auto place = [&] (int hop, KDSPCompilableComponent* module)
    {
        if (hop >= sequencingOpeningHop && hop <= lastHop)
            byHop[(size_t) hop].add (module);
    };

    for (auto* module : modules)
    {
        const int hop = module->KgetHopCount();
        if (dynamic_cast<KDSPFeedbackModuleComponent*> (module) != nullptr && hop != sequencingOpeningHop)
            place (sequencingOpeningHop, module);
        place (hop, module);
    }

    for (int hop = sequencingOpeningHop; hop <= lastHop; ++hop)
        for (auto* module : byHop[(size_t) hop])
            module->KsequenceAtHopCount (hop, sequence, counts.sequenced, nextAudioBuffer, nextLogicBuffer);

    return counts;
}

juce::Array<KDSPCompilableComponent*> KSchematicSequencing::KsortByComponentID (const juce::Array<KDSPCompilableComponent*>& sequence)
{
    auto sorted = sequence;
    std::stable_sort (sorted.begin(), sorted.end(), [] (const KDSPCompilableComponent* a, const KDSPCompilableComponent* b)
                      { return a->KgetComponentID() < b->KgetComponentID(); });
    return sorted;
}
