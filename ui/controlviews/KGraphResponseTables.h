#pragma once

#include <array>
#include <cstddef>
#include <vector>

/** The fixed data of the graph's response curves, transcribed once: the high-pass and
    low-pass prototypes, the graphic equaliser's centre frequencies and the designed FIR's
    lengths and lowest usable frequencies. No GUI type: the curves run headless. */
namespace KGraphResponseTables
{
    /** Rows of a prototype table: one per slope 0 to 7 (filter order slope + 1). */
    constexpr int kNumPrototypeRows = 8;
    constexpr int kNumPrototypeSections = 4;
    constexpr int kValuesPerSection = 4;
    /** A row as written: its gain, then four sections of (-a2, -a1, b2, b1). */
    constexpr int kValuesPerPrototypeRow = 1 + kNumPrototypeSections * kValuesPerSection;

    constexpr int kNumIsoFrequencies = 31;
    constexpr int kNumFirLengths = 10;
    constexpr int kNumMinimumFrequencies = 83;

    /** Prototype rows as written, each a list of its own so that a row missing a value shows. */
    const std::vector<std::vector<double>>& KgetButterworthRows();
    const std::vector<std::vector<double>>& KgetBesselRows();

    /** One section of a prototype row: (-a2, -a1, b2, b1) of a section whose b0 is 1. */
    using KPrototypeSection = std::array<double, kValuesPerSection>;

    /** A prototype row in the form the design reads. */
    struct KPrototypeRow
    {
        double gain = 0.0;
        std::array<KPrototypeSection, kNumPrototypeSections> sections {};
    };

    /** Row `slope` (held within 0 to 7) of the Butterworth or the Bessel table. */
    const KPrototypeRow& KgetButterworthRow (int slope);
    const KPrototypeRow& KgetBesselRow (int slope);

    /** The ISO centre frequencies 20 Hz to 20 kHz, in Hz. */
    const std::vector<double>& KgetIsoFrequencies();

    /** The designed FIR's lengths for length codes 1 to 10 (the custom FIR takes one tap more). */
    const std::vector<int>& KgetFirLengths();

    /** The lowest usable frequency of a designed FIR, indexed by length / 50 - 1, in Hz. */
    const std::vector<int>& KgetMinimumFrequencies();

    /** Element `index` of a table, held within the table. */
    template <typename Value>
    Value KheldEntry (const std::vector<Value>& table, int index) noexcept
    {
        if (table.empty())
            return {};
        const auto last = (int) table.size() - 1;
        return table[(std::size_t) (index < 0 ? 0 : (index > last ? last : index))];
    }
}
