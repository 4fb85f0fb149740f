/*
 * Works out how much MIPS and memory a schematic takes and places its modules on the processor's
 * cores. KcalculateResourceUsage adds up all modules and spreads the sum evenly over the cores;
 * KassignModulesToCores starts from that average, then walks the sequence, fills one core after
 * another and replaces the averages by figures per core. Both write to the shared
 * KSchematicResources and do nothing unless it is marked out of date. The working sets hold what
 * the current core has already paid for and how many limited objects it can still take, so they
 * are cleared whenever a new core begins.
 */
#include "compiler/KSchematicResourceUsage.h"

#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLocalizedText.h"
#include "foundation/KLogger.h"

namespace
{
    constexpr int resourceDataMemA = 0;
    constexpr juce::uint32 resourceWordsPerAudioBuffer = 64;
    constexpr juce::uint16 resourceIDsPerCore = 4096;
    constexpr int resourceMessageTooMany = 356;
    constexpr int resourceMessageReduce = 357;

    /** Where a module's cost is taken from: its definition's figures for the family, or none. */
    KDSPModuleCost resourceCostOf (KDSPCompilableComponent& module, int family)
    {
        const auto* cost = module.KgetModuleCost (family);
        return cost != nullptr ? *cost : KDSPModuleCost {};
    }
}

KSchematicResourceUsage::KSchematicResourceUsage (KSchematicResources& resources) : state (resources) {}

double KSchematicResourceUsage::KgetFamilyFactor (int family)
{
    // The single-precision figures of the processors' tools, widened.
    switch (family)
    {
        case K_FAMILY_CALVORIA: return (double) 0.13f;
        case K_FAMILY_PEMBRA:   return (double) 0.15f;
        default:                return 0.0;
    }
}

// The figures are kept in arrays of kMaxCores entries, so a larger core count must not reach the
// loops that index them.
juce::uint32 KSchematicResourceUsage::kgetCores() const noexcept
{
    return juce::jmin (state.coreCount, (juce::uint32) KSchematicResources::kMaxCores);
}

// Words set aside for IO buffers. Without an audio count the device's maximum of audio and network
// IO is assumed; without a logic count nothing is added. 10 audio and 20 logic buffers give 10 *
// 64 + 20 = 660.
juce::uint32 KSchematicResourceUsage::kgetReserve (int audioBuffers, int logicBuffers) const noexcept
{
    const auto audio = audioBuffers > 0 ? (juce::uint32) audioBuffers : state.maxAudioIO + state.maxNetworkIO;
    return audio * resourceWordsPerAudioBuffer + (logicBuffers > 0 ? (juce::uint32) logicBuffers : 0u);
}

// Only Data Mem A holds the reserve. The result is signed because a reserve larger than the area
// gives a negative room, which kgetAreaFigure and the placement rely on.
juce::int64 KSchematicResourceUsage::kgetRoom (int area) const noexcept
{
    const auto limit = (juce::int64) state.memoryLimits[(size_t) area];
    return area == resourceDataMemA ? limit - (juce::int64) reserve : limit;
}

// With limit 2000, reserve 1000 and 500 words used, the figure is 500 of 1000 = 50 percent. If the
// reserve alone fills the area, say 2500 of 2000, it is counted as used instead: 3000 of 2000 =
// 150 percent, so the figure shows an overrun rather than a negative value. Callers skip areas
// with a limit of 0, which would divide by zero.
double KSchematicResourceUsage::kgetAreaFigure (int area, double used) const noexcept
{
    const auto room = kgetRoom (area);
    if (room > 0)
        return used * 100.0 / (double) room;

    return (used + (double) reserve) * 100.0 / (double) state.memoryLimits[(size_t) area];
}

void KCoreWorkingSets::clear()
{
    paidMIPSGroups.clearQuick();
    paidMemoryGroups.clearQuick();
    remainingPerCore.clear();
}

// A result of 0 means that the object has no limit, not that no instance may be placed.
juce::uint32 KSchematicResourceUsage::kgetPerCoreLimit (KDSPCompilableComponent& module) const
{
    if (! module.KisLimitedObject())
        return 0;

    return (juce::uint32) resourceCostOf (module, state.family).perCoreLimit;
}

//==============================================================================
void KSchematicResourceUsage::kgetModuleCost (KDSPCompilableComponent& module, bool recompute, juce::uint32& mips, MemoryCounts& memory,
                                              const KCoreWorkingSets& sets)
{
    // KassignModulesToCores has the figures recomputed once, through KcalculateResourceUsage, and
    // then reads the stored ones during placement.
    if (recompute)
        module.KcalculateModuleResource (state.mipsPerCore, state.memoryLimits, (int) state.samplingRate);

    mips = module.KgetModuleMIPS();
    memory = module.KgetModuleMemory();

    // Modules of one MIPS group share their processing: the first on a core pays and the later
    // ones cost nothing there. Group 0 means the module shares with no other.
    const auto cost = resourceCostOf (module, state.family);
    if (cost.singleMips && cost.singleMipsGroup != 0 && sets.paidMIPSGroups.contains ((juce::uint32) cost.singleMipsGroup))
        mips = 0;

    // For a shared memory group, each area with a base figure costs that base once per core and 0
    // afterwards: with a base of 200, the first module is charged 200 and the second 0. Areas
    // whose base is 0 keep the module's own count.
    if (cost.singleDMGroup != 0)
    {
        const bool paid = sets.paidMemoryGroups.contains ((juce::uint32) cost.singleDMGroup);
        for (size_t k = 0; k < memory.size(); ++k)
            if (cost.singleDMBase[k] != 0)
                memory[k] = paid ? 0u : (juce::uint32) cost.singleDMBase[k];
    }
}

// Books a module on the current core. Must follow kgetModuleCost for the same module; the other
// way round, the first module of a group would find its group already paid and be charged nothing.
void KSchematicResourceUsage::kassignObjectPerCoreLimit (KDSPCompilableComponent& module, KCoreWorkingSets& sets)
{
    const auto cost = resourceCostOf (module, state.family);

    if (const auto limit = kgetPerCoreLimit (module); limit != 0)
    {
        const auto found = sets.remainingPerCore.find (module.KgetObjectID());
        if (found == sets.remainingPerCore.end())
        {
            // The entry holds how many more instances fit. With a limit of 3 the first module
            // leaves 2, the third leaves 0, and kisPerCoreLimitReached then turns the fourth away.
            sets.remainingPerCore[module.KgetObjectID()] = limit - 1;
        }
        else if (found->second != 0)
        {
            --found->second;
        }
        else
        {
            // Both callers test the limit and clear the sets before they book, so a count of 0 is
            // not expected here. The module is then counted as the first on a new core.
            KUtility::KwriteLog (K_LOG_ERROR, "KSchematicContainer::kassignObjectPerCoreLimit: ***** Should not hit this case. Program error!");
            found->second = limit - 1;
        }
    }

    if (cost.singleMips && cost.singleMipsGroup != 0)
        sets.paidMIPSGroups.addIfNotAlreadyThere ((juce::uint32) cost.singleMipsGroup);

    if (cost.singleDMGroup != 0)
        sets.paidMemoryGroups.addIfNotAlreadyThere ((juce::uint32) cost.singleDMGroup);
}

bool KSchematicResourceUsage::kisPerCoreLimitReached (KDSPCompilableComponent& module, const KCoreWorkingSets& sets)
{
    if (kgetPerCoreLimit (module) == 0)
        return false;

    // An object without an entry has not been booked since the sets were last cleared, so its
    // limit cannot be reached yet.
    const auto found = sets.remainingPerCore.find (module.KgetObjectID());
    return found != sets.remainingPerCore.end() && found->second == 0;
}

//==============================================================================
void KSchematicResourceUsage::KcalculateResourceUsage (const juce::Array<KDSPCompilableComponent*>& children, bool recompute,
                                                       int audioBuffers, int logicBuffers, juce::uint32* totalMIPS,
                                                       MemoryCounts* totalMemory)
{
    if (! state.outOfDate)
        return;

    // Kept in a member because kgetRoom needs it, both here and during the placement that follows
    // in KassignModulesToCores.
    reserve = kgetReserve (audioBuffers, logicBuffers);
    const auto cores = kgetCores();

    // The total starts with the overhead of all cores, truncated to whole units. For family 0 with
    // 2 cores of 1000 this is 259, not 260, since 0.13f widens to slightly less than 0.13.
    auto mipsTotal = (juce::uint32) (KgetFamilyFactor (state.family) * (double) (juce::uint32) (state.mipsPerCore * cores));
    MemoryCounts memoryTotal {};
    workingSets.clear();

    for (auto* module : children)
    {
        if (module == nullptr)
            continue;

        // Clearing the sets acts as a step to a further core: shared groups are charged again from
        // here on, as they would be after a real move.
        if (kisPerCoreLimitReached (*module, workingSets))
            workingSets.clear();

        juce::uint32 mips = 0;
        MemoryCounts memory {};
        kgetModuleCost (*module, recompute, mips, memory, workingSets);

        mipsTotal += mips;
        for (size_t k = 0; k < memory.size(); ++k)
            memoryTotal[k] += memory[k];

        kassignObjectPerCoreLimit (*module, workingSets);
        // Every module is put on core 0 for now; KassignModulesToCores sets the real core for
        // those in its sequence.
        module->KsetCore (0);
    }

    for (juce::uint32 i = 0; i < cores; ++i)
    {
        // Each core gets the same average: a total of 1500 on 2 cores of 1000 gives 75 percent.
        // Without a MIPS figure for the device the old value stays, as it does for a memory area
        // without a limit.
        if (state.mipsPerCore != 0)
            state.mipsFigures[i] = (double) mipsTotal * 100.0 / (double) cores / (double) state.mipsPerCore;

        for (int k = 0; k < KSchematicResources::kNumMemoryAreas; ++k)
            if (state.memoryLimits[(size_t) k] != 0)
                state.memoryFigures[i][(size_t) k] = kgetAreaFigure (k, (double) memoryTotal[(size_t) k] / (double) cores);
    }

    if (totalMIPS != nullptr)
        *totalMIPS = mipsTotal;

    if (totalMemory != nullptr)
        *totalMemory = memoryTotal;

    state.outOfDate = false;
}

// Takes the totals of this core alone, so unlike in KcalculateResourceUsage nothing is divided by
// the number of cores.
void KSchematicResourceUsage::kfinishCore (juce::uint32 core, juce::uint64 mips,
                                           const std::array<juce::uint64, KSchematicResources::kNumMemoryAreas>& used)
{
    if (state.mipsPerCore != 0)
        state.mipsFigures[core] = (double) mips * 100.0 / (double) state.mipsPerCore;

    for (int k = 0; k < KSchematicResources::kNumMemoryAreas; ++k)
        if (state.memoryLimits[(size_t) k] != 0)
            state.memoryFigures[core][(size_t) k] = kgetAreaFigure (k, (double) used[(size_t) k]);
}

void KSchematicResourceUsage::KassignModulesToCores (const juce::Array<KDSPCompilableComponent*>& children, int audioBuffers,
                                                     int logicBuffers, const juce::Array<KDSPCompilableComponent*>& sequence,
                                                     bool& overflow, juce::String& report)
{
    // Overflow and report stay untouched on this early return. KcalculateResourceUsage also clears
    // the mark, so a call to it beforehand leaves nothing to do here until the state is marked
    // again.
    if (! state.outOfDate)
        return;

    juce::uint32 totalMIPS = 0;
    MemoryCounts demand {};
    KcalculateResourceUsage (children, true, audioBuffers, logicBuffers, &totalMIPS, &demand);

    const auto cores = kgetCores();
    // The test for 0 keeps the unsigned subtraction from wrapping to a huge core number.
    const juce::uint32 lastCore = cores > 0 ? cores - 1 : 0;
    // Turns the average back into MIPS units, 75 percent of 1000 being 750. It includes the
    // overhead, as the running total of each core does, and must be read before the loop below
    // overwrites the figures.
    const auto fairShare = (juce::uint32) (state.mipsFigures[0] * (double) state.mipsPerCore / 100.0);
    const auto factor = KgetFamilyFactor (state.family);
    const auto baseMIPS = (juce::uint32) (factor * (double) state.mipsPerCore);

    std::array<bool, KSchematicResources::kMaxCores> finished {};
    for (juce::uint32 i = 0; i < cores; ++i)
    {
        state.mipsFigures[i] = factor;
        state.memoryFigures[i] = {};
    }

    overflow = false;
    report.clear();
    juce::uint32 core = 0;
    juce::uint16 compiledID = 0;
    juce::uint64 usedMIPS = baseMIPS;
    std::array<juce::uint64, KSchematicResources::kNumMemoryAreas> used {};
    workingSets.clear();

    // Keeps track of the memory still to be placed. It stops at 0 because the counts are unsigned
    // and would wrap.
    auto takeFromDemand = [&demand] (const MemoryCounts& cost)
    {
        // Shared groups can fall on other cores than the even spread assumed.
        for (size_t k = 0; k < demand.size(); ++k)
            demand[k] = demand[k] > cost[k] ? demand[k] - cost[k] : 0u;
    };

    auto finish = [&] (juce::uint32 which)
    {
        kfinishCore (which, usedMIPS, used);
        finished[which] = true;
    };

    for (auto* module : sequence)
    {
        if (module == nullptr)
            continue;

        juce::uint32 mips = 0;
        MemoryCounts memory {};
        bool needNewCore = false;

        if (kisPerCoreLimitReached (*module, workingSets))
        {
            needNewCore = true;
            // Cleared before the cost is read, so a module that opens a new core pays for its
            // shared groups in full.
            workingSets.clear();
            if (core == lastCore)
            {
                // There is no further core to move to. The module is still placed on the last core
                // and the loop goes on, so every module gets a core and an ID while the caller
                // learns of the overflow.
                overflow = true;
                report = KUtility::KgetLocalizedMessageText (resourceMessageTooMany) + module->KgetModuleDefinitionName()
                       + KUtility::KgetLocalizedMessageText (resourceMessageReduce);
            }

            kgetModuleCost (*module, false, mips, memory, workingSets);
        }
        else
        {
            kgetModuleCost (*module, false, mips, memory, workingSets);

            // Compares the load before this module is added, so a core may end above the fair
            // share by its last module. Modules without MIPS cost do not trigger this move.
            if (mips != 0 && usedMIPS > fairShare)
            {
                // Move on only when the remaining cores can hold the remaining memory demand
                // with a tenth to spare.
                needNewCore = true;
                // Cores after the current one. On the last core this is 0, so any demand left in a
                // limited area cancels the move.
                const auto remainingCores = (juce::int64) (cores - core - 1);
                // With 1000 words still to place, 1100 must fit: one remaining core with room for
                // 600 is too small, so the current core is filled further; two give 1200 and allow
                // the move.
                for (int k = 0; k < KSchematicResources::kNumMemoryAreas && needNewCore; ++k)
                    if (state.memoryLimits[(size_t) k] != 0
                        && (double) demand[(size_t) k] * 1.1 > (double) (kgetRoom (k) * remainingCores))
                        needNewCore = false;
            }
            else if (fairShare < state.mipsPerCore && usedMIPS + mips > state.mipsPerCore && core < cores)
            {
                // Reached when the average load fits a core but this module would overfill the
                // current one: with a fair share of 750, 700 used and a cost of 400 make 1100 of
                // 1000.
                needNewCore = true;
            }
        }

        // Has the last word over the demand test above: a core whose memory would be full must be
        // left. Reaching the room exactly already counts as full.
        if (! needNewCore)
            for (int k = 0; k < KSchematicResources::kNumMemoryAreas; ++k)
                if (state.memoryLimits[(size_t) k] != 0 && (juce::int64) (memory[(size_t) k] + used[(size_t) k]) >= kgetRoom (k))
                    needNewCore = true;

        const bool output = module->KisSignalOutput();
        // An output module moves on even when it would fit, unless it is a signal source as well.
        // On the last core nothing moves, so that core takes all the rest and its figures can pass
        // 100 percent.
        const bool moves = (output || needNewCore) && ! (module->KisSignalSource() && output) && core < lastCore;

        if (moves)
        {
            // Must run before the totals are reset below, since it stores them as the figures of
            // the core being left.
            finish (core);
            ++core;
            // Each core has its own range of 4096 IDs: core 1 starts at 4096, core 2 at 8192.
            compiledID = (juce::uint16) (core * resourceIDsPerCore);
            // The new core starts with its own overhead and this module's cost; the memory totals
            // are replaced in the same way.
            usedMIPS = (juce::uint64) mips + baseMIPS;
            std::copy (memory.begin(), memory.end(), used.begin());
            takeFromDemand (memory);
            workingSets.clear();

            // Outputs end on the last core; a core they pass keeps only its base overhead.
            while (output && core < lastCore)
            {
                if (state.mipsPerCore != 0)
                    state.mipsFigures[core] = (double) baseMIPS * 100.0 / (double) state.mipsPerCore;

                state.memoryFigures[core] = {};
                finished[core] = true;
                ++core;
                compiledID = (juce::uint16) (core * resourceIDsPerCore);
            }
        }
        else
        {
            usedMIPS += mips;
            for (size_t k = 0; k < used.size(); ++k)
                used[k] += memory[k];

            takeFromDemand (memory);
        }

        // Books the module after any move, so it counts against the core it really ended on.
        kassignObjectPerCoreLimit (*module, workingSets);
        module->KsetCore (core);
        module->KsetDynamicID (compiledID++);
    }

    // The loop stores a core's figures only on leaving it, so the core in use at the end is still
    // open. The first test covers a core count of 0.
    if (core < cores && ! finished[core])
        finish (core);

    state.outOfDate = false;
}
