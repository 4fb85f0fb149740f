#pragma once

#include "compiler/modules/KDSPCompilableComponent.h"

#include <array>
#include <unordered_map>
#include <vector>

/** The resource state of one processor schematic: the device's limits, the out-of-date flag
    and the figures shown and checked, as percentages of one core's limits. The schematic
    container holds it; KSchematicResourceUsage fills it. At most two cores have figures. */
struct KSchematicResources
{
    static constexpr int kMaxCores = 2;
    static constexpr int kNumMemoryAreas = KDSPCompilableComponent::kNumMemoryFigures;

    using MemoryCounts = KDSPCompilableComponent::MemoryCounts;
    using MemoryFigures = std::array<double, kNumMemoryAreas>;

    int family = 0;               ///< 0 Calvoria, 1 Pembra
    juce::uint32 coreCount = 1;
    juce::uint32 mipsPerCore = 0;
    MemoryCounts memoryLimits {}; ///< a limit of 0 disables the area's tests and figures
    juce::uint32 maxAudioIO = 0;
    juce::uint32 maxNetworkIO = 0;
    juce::uint32 samplingRate = 0;
    bool outOfDate = true;

    std::array<double, kMaxCores> mipsFigures {};
    std::array<MemoryFigures, kMaxCores> memoryFigures {};
};

/** What one core has taken so far while modules are placed on it: the shared MIPS and memory
    groups already paid, and for each limited type the modules the core may still take. */
struct KCoreWorkingSets
{
    juce::Array<juce::uint32> paidMIPSGroups;
    juce::Array<juce::uint32> paidMemoryGroups;
    std::unordered_map<int, juce::uint32> remainingPerCore; ///< object ID to the modules the core may still take

    void clear();
};

/** The resource figures of a schematic and the placement of its modules on the DSP cores.
    The even spread gives the figures shown while editing; the placement, run by the
    pre-compile over the module sequence, gives every module its core and compiled ID (core
    times 4096 plus its position on the core) and the per-core figures. Both do nothing while
    the state is up to date, and clear its flag. Message thread. */
class KSchematicResourceUsage
{
public:
    explicit KSchematicResourceUsage (KSchematicResources& state);

    /** The whole design's cost spread evenly over the cores, from the modules in child order;
        recompute makes every module work out its cost first. The totals go to the outputs
        when given (MIPS including the cores' base overhead). Every module's core becomes 0. */
    void KcalculateResourceUsage (const juce::Array<KDSPCompilableComponent*>& children, bool recompute, int audioBuffers,
                                  int logicBuffers, juce::uint32* totalMIPS = nullptr,
                                  KSchematicResources::MemoryCounts* totalMemory = nullptr);

    /** Places the modules of the sequence (hop-count order) on the cores: a core takes
        modules until it has its fair share of MIPS and the later cores can hold the rest, a
        memory area would fill, or a type's per-core limit is reached; signal outputs go to
        the last core. A type over its limit on the last core sets the overflow flag and the
        report text. */
    void KassignModulesToCores (const juce::Array<KDSPCompilableComponent*>& children, int audioBuffers, int logicBuffers,
                                const juce::Array<KDSPCompilableComponent*>& sequence, bool& overflow, juce::String& report);

    /** The module's cost on the core of the working sets: shared MIPS and memory groups
        already paid there cost nothing, and a shared memory group costs its base figures. */
    void kgetModuleCost (KDSPCompilableComponent& module, bool recompute, juce::uint32& mips,
                         KSchematicResources::MemoryCounts& memory, const KCoreWorkingSets& sets);

    /** Records a module placed on the core of the working sets: its type's remaining per-core
        count and its shared groups. */
    void kassignObjectPerCoreLimit (KDSPCompilableComponent& module, KCoreWorkingSets& sets);

    /** Whether the module's type has used up its per-core limit on the core of the sets. */
    bool kisPerCoreLimitReached (KDSPCompilableComponent& module, const KCoreWorkingSets& sets);

    /** The base overhead of a core of the family as a fraction of its MIPS. */
    static double KgetFamilyFactor (int family);

private:
    using MemoryCounts = KSchematicResources::MemoryCounts;

    /** Cores that have figures: the core count, at most two. */
    juce::uint32 kgetCores() const noexcept;

    /** Words of Data Mem A kept for the IO buffers. */
    juce::uint32 kgetReserve (int audioBuffers, int logicBuffers) const noexcept;

    /** The room of an area after the reserve; 0 or below when the buffers fill it. */
    juce::int64 kgetRoom (int area) const noexcept;

    /** The percentage of an area that `used` words fill. An area whose buffers leave no room
        counts its reserve too, so that any demand there reads above 100 percent. */
    double kgetAreaFigure (int area, double used) const noexcept;

    void kfinishCore (juce::uint32 core, juce::uint64 mips, const std::array<juce::uint64, KSchematicResources::kNumMemoryAreas>& used);

    /** PER_CORE_LIMIT of a limited module of the state's family; 0 when it is not limited. */
    juce::uint32 kgetPerCoreLimit (KDSPCompilableComponent& module) const;

    KSchematicResources& state;
    juce::uint32 reserve = 0;
    KCoreWorkingSets workingSets;
};
