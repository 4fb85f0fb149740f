#include "compiler/modules/KDSPCompilableComponent.h"

#include "definitions/KDSPModuleDefinition.h"
#include "foundation/KLogger.h"

// The module's own share of a core: one MIPS figure and seven memory figures, from its
// definition's cost figures or, for the room combiner and the FIR filters, from measured
// tables. Figures are unsigned 32-bit; the products are taken modulo 2^32 as the processors'
// tools count them.

namespace
{
    constexpr int moduleCostRoomCombinerID = 125;
    constexpr int moduleCostFIRFilterID = 65;
    constexpr int moduleCostLoadableFIRFilterID = 66;

    constexpr int moduleCostDataMemA = 0;
    constexpr int moduleCostProgramMemA = 2;
    constexpr int moduleCostExternalMem = 6;

    constexpr size_t moduleCostRoomEntries = 32;
    constexpr size_t moduleCostFIREntries = 12;

    using RoomRow = std::array<juce::uint32, moduleCostRoomEntries>;
    using FIRRow = std::array<juce::uint32, moduleCostFIREntries>;

    // One row per family; entry k is for a count of k + 1.
    constexpr RoomRow moduleCostRoomMIPS[] = {
        { 0, 3515, 5213, 7175, 9401, 11891, 14645, 17663, 20945, 24491, 28301, 32375, 36713, 41315, 46181, 51311,
          57600, 63000, 69000, 75600, 82200, 88800, 96000, 103800, 111000, 118800, 127200, 135600, 144600, 153600, 162600, 172200 },
        { 0, 12028, 13049, 14474, 16256, 18566, 21113, 24182, 26924, 29768, 32846, 36158, 39704, 43065, 46586, 50705,
          57600, 63000, 69000, 75000, 81600, 88800, 95400, 103200, 110400, 118200, 126600, 135000, 143400, 152400, 161400, 170400 }
    };

    constexpr RoomRow moduleCostRoomDataMem = { 0, 458, 548, 650, 764, 890, 1028, 1178, 1340, 1514, 1700, 1898, 2108, 2330, 2564, 2810,
                                                3068, 3338, 3620, 3914, 4220, 4538, 4868, 5210, 5564, 5930, 6308, 6698, 7100, 7514, 7940, 8378 };

    constexpr FIRRow moduleCostFIRMIPS[] = {
        {},
        { 4578, 8674, 12770, 16866, 20962, 25058, 33250, 66018, 98786, 131554, 131554, 131554 }
    };

    constexpr FIRRow moduleCostFIRDataMem[] = {
        {},
        { 147, 275, 403, 531, 659, 787, 1043, 2067, 3091, 4115, 4115, 4115 }
    };

    constexpr FIRRow moduleCostFIRProgramMem[] = {
        {},
        { 134, 262, 390, 518, 646, 774, 1030, 2054, 3078, 4102, 4102, 4102 }
    };

    /** The table entry for a count of 1 to the table's size; false for any other count, which
        a project file may hold and which must not reach outside the table. */
    template <size_t size>
    bool moduleCostLookup (const std::array<juce::uint32, size>& row, juce::int64 count, juce::uint32& entry)
    {
        if (count < 1 || count > (juce::int64) size)
            return false;

        entry = row[(size_t) count - 1];
        return true;
    }

    /** A family's row of a table; the families beyond the table have no hard-coded costs. */
    template <typename Row, size_t families>
    const Row* moduleCostRow (const Row (&table)[families], int family)
    {
        return family >= 0 && family < (int) families ? &table[family] : nullptr;
    }

    /** a times b modulo 2^64: counts from a damaged file must not overflow. */
    juce::int64 moduleCostProduct (juce::int64 a, juce::int64 b)
    {
        return (juce::int64) ((juce::uint64) a * (juce::uint64) b);
    }

    juce::uint32 moduleCostLinear (juce::int64 channels, int addChannel, int firstChannel, int base)
    {
        return (juce::uint32) (moduleCostProduct (channels - 1, addChannel) + firstChannel + (juce::int64) base);
    }

    juce::uint32 moduleCostRateFactor (int samplingRateCode)
    {
        return samplingRateCode == 1 ? 2u : (samplingRateCode == 2 ? 4u : 1u);
    }

    double moduleCostPercentage (juce::uint32 figure, juce::uint32 capacity)
    {
        return (double) figure / (double) capacity * 100.0;
    }
}

void KDSPCompilableComponent::KcalculateModuleResource (juce::uint32 mipsCapacity, const MemoryCounts& memoryCapacity, int samplingRateCode)
{
    const auto* definition = KgetDSPModuleDefinition();
    if (definition == nullptr)
    {
        KUtility::KwriteLog (K_LOG_ERROR, "KDSPCompilableComponent::KcalculateModuleResource: Connot obtain module definition!");
        return;
    }

    const int family = KgetDSPType();
    const auto& cost = definition->KgetCost (family);
    const int id = definition->KgetID();
    const bool roomCombiner = id == moduleCostRoomCombinerID;
    const bool fir = id == moduleCostFIRFilterID || id == moduleCostLoadableFIRFilterID;
    const int bands = KgetBandCount();

    juce::int64 channels = KgetNumInputs();
    if (! cost.channelOnly)
    {
        if (KgetNumOutputs() > 1)
            channels = moduleCostProduct (channels, KgetNumOutputs());

        if (bands > 1)
            channels = moduleCostProduct (channels, bands);
    }

    const bool singleChannel = (channels == 0 || channels == 1) && bands <= 1;
    const auto rateFactor = moduleCostRateFactor (samplingRateCode);

    auto roomFailed = [channels]
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPCompilableComponent::KcalculateModuleResource: Room combiner exceed number of channels :!"
                                                  + juce::String (channels));
    };

    auto firFailed = [bands]
    {
        KUtility::KwriteLogText (K_LOG_ERROR, "KDSPCompilableComponent::KcalculateModuleResource: FIR exceed number of Frequency Band :!"
                                                  + juce::String (bands));
    };

    // A FIR entry is per channel; false leaves the figure as it was.
    auto firFigure = [&] (const FIRRow* row, juce::uint32& figure)
    {
        juce::uint32 entry = 0;
        if (row == nullptr || ! moduleCostLookup (*row, bands, entry))
        {
            firFailed();
            return;
        }

        figure = (juce::uint32) (entry * (juce::uint64) channels);
    };

    auto roomFigure = [&] (const RoomRow* row, juce::uint32& figure)
    {
        juce::uint32 entry = 0;
        if (row == nullptr || ! moduleCostLookup (*row, channels, entry))
        {
            roomFailed();
            return;
        }

        figure = entry;
    };

    // A figure that no formula or table gives keeps the base figure of the last calculation,
    // which is scaled by the rate here once; the scaled figure itself is never scaled again.
    auto& baseFigure = baseMIPSFigure;
    if (singleChannel)
        baseFigure = (juce::uint32) (cost.mipsFirstChannel + (juce::int64) cost.mipsBase);
    else if (! cost.mipsHardcode)
        baseFigure = moduleCostLinear (channels, cost.mipsAddChannel, cost.mipsFirstChannel, cost.mipsBase);
    else if (roomCombiner)
        roomFigure (moduleCostRow (moduleCostRoomMIPS, family), baseFigure);
    else if (fir)
        firFigure (moduleCostRow (moduleCostFIRMIPS, family), baseFigure);

    auto& mipsFigure = resourceCounters[0];
    mipsFigure = baseFigure * rateFactor;

    if (mipsCapacity != 0)
        mips = moduleCostPercentage (mipsFigure, mipsCapacity);

    for (int kind = 0; kind < kNumMemoryFigures; ++kind)
    {
        const auto k = (size_t) kind;
        auto& figure = resourceCounters[k + 1];
        bool byFormula = true;

        if (singleChannel)
        {
            figure = (juce::uint32) (cost.memoryFirstChannel[k] + (juce::int64) cost.memoryBase[k]);
        }
        else if (cost.dmHardcode && kind == moduleCostDataMemA && (roomCombiner || fir))
        {
            byFormula = false;
            if (roomCombiner)
                roomFigure (&moduleCostRoomDataMem, figure);
            else
                firFigure (moduleCostRow (moduleCostFIRDataMem, family), figure);
        }
        else if (cost.dmHardcode && kind == moduleCostProgramMemA && fir)
        {
            byFormula = false;
            firFigure (moduleCostRow (moduleCostFIRProgramMem, family), figure);
        }
        else
        {
            figure = moduleCostLinear (channels, cost.memoryAddChannel[k], cost.memoryFirstChannel[k], cost.memoryBase[k]);
        }

        if (byFormula && kind == moduleCostExternalMem)
            figure *= rateFactor;

        // The memories are addressed in pairs of words.
        if ((figure & 1u) != 0)
            ++figure;

        if (memoryCapacity[k] != 0)
            memory[k] = moduleCostPercentage (figure, memoryCapacity[k]);
    }
}

KDSPCompilableComponent::MemoryCounts KDSPCompilableComponent::KgetModuleMemory() const noexcept
{
    MemoryCounts figures {};
    std::copy (resourceCounters.begin() + 1, resourceCounters.end(), figures.begin());
    return figures;
}

const KDSPModuleCost* KDSPCompilableComponent::KgetModuleCost (int family) const
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr ? &definition->KgetCost (family) : nullptr;
}

bool KDSPCompilableComponent::KisLimitedObject() const
{
    const auto* definition = KgetDSPModuleDefinition();
    return definition != nullptr && definition->KisLimitedObject();
}
