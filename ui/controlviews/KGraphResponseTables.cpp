/*
 * Holds the constant numbers behind the response curves and hands them out by reference. The two
 * prototype tables are written as flat lists of 17 numbers; graphTablesRows copies them into fixed
 * arrays and the row getters pick one by slope, so a reader of a row need not check a list's
 * length. Each table is a static inside its getter: it is built on the first call, which C++ makes
 * thread-safe, and is const afterwards, so the returned reference can be kept while the program
 * runs.
 */
#include "ui/controlviews/KGraphResponseTables.h"

namespace
{
    using Rows = std::vector<std::vector<double>>;

    // Splits one flat list into a gain and four sections. The 1 in the index steps over the gain:
    // value 1 of section 2 (its -a1) comes from index 1 + 2 * 4 + 1 = 10.
    KGraphResponseTables::KPrototypeRow graphTablesRow (const std::vector<double>& written)
    {
        // A short row (which the table test reports) reads as zeros past its end.
        auto value = [&written] (size_t index) { return index < written.size() ? written[index] : 0.0; };

        KGraphResponseTables::KPrototypeRow row;
        row.gain = value (0);
        for (size_t section = 0; section < row.sections.size(); ++section)
            for (size_t k = 0; k < row.sections[section].size(); ++k)
                row.sections[section][k] = value (1 + section * KGraphResponseTables::kValuesPerSection + k);
        return row;
    }

    using RowTable = std::array<KGraphResponseTables::KPrototypeRow, KGraphResponseTables::kNumPrototypeRows>;

    RowTable graphTablesRows (const Rows& written)
    {
        RowTable rows {};
        // Both sizes bound the loop: a slope without a written row keeps the zeros from the
        // initialiser, and written rows past the eighth are ignored.
        for (size_t s = 0; s < rows.size() && s < written.size(); ++s)
            rows[s] = graphTablesRow (written[s]);
        return rows;
    }

    // Holds the slope at the table's ends instead of failing: -3 gives row 0 and 12 gives row 7.
    // The size is cast to int so that the comparison stays signed.
    const KGraphResponseTables::KPrototypeRow& graphTablesHeldRow (const RowTable& rows, int slope)
    {
        return rows[(size_t) (slope < 0 ? 0 : (slope >= (int) rows.size() ? (int) rows.size() - 1 : slope))];
    }
}

// Each row: the gain g, then sections 0 to 3 as (-a2, -a1, b2, b1) of a section whose b0 is 1,
// designed at a quarter of the sample rate. An even slope starts with a first-order section
// (only its b1 is used); sections an order does not use are zeros.
const Rows& KGraphResponseTables::KgetButterworthRows()
{
    // The gain of a row brings its response at 0 Hz to 1, which gives a quick check after an edit:
    // for slope 1, 0.29289 * (1 + 2 + 1) / (1 + 0.17157) = 1. Gain and sections therefore belong
    // together and cannot be changed singly. A section of zeros has b0 = 1 and nothing else, so
    // its response is 1 and it leaves a product over all four sections unchanged.
    static const Rows rows {
        { 0.5,
          0, 0, 0, 1,
          0, 0, 0, 0,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.29289321881345,
          -0.17157287525381, 0, 1, 2,
          0, 0, 0, 0,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.16666666666667,
          0, 0, 0, 0.99999355358615,
          -0.33333333333333, 0, 1.00000644645541, 2.00000644641385,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.09398085143379,
          -0.03956612989658, 0, 1.00022093312721, 2.0002209087228,
          -0.44646269217169, 0, 0.99977911567345, 1.9997790912772,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.05278640450004,
          0, 0, 0, 0.99909115029337,
          -0.10557280900008, 0, 1.00147283669477, 2.001472008539,
          -0.52786404500042, 0, 0.99943766799426, 1.99943684116763,
          0, 0, 0, 0 },
        { 0.02958822363866,
          -0.017332380121, 0, 1.00547998758214, 2.0054699997854,
          -0.17157287525381, 0, 0.99999448865228, 1.99998454322776,
          -0.58879070648086, 0, 0.9945553603536, 1.99454545698684,
          0, 0, 0, 0 },
        { 0.01656529381997,
          0, 0, 0, 1.0073742906477,
          -0.05209508360169, 0, 1.00918143375029, 2.00912727891265,
          -0.23191411347962, 0, 0.99671821350378, 1.99666455600004,
          -0.63596380597559, 0, 0.98688714181414, 1.98683387443961 },
        { 0.00926728558409,
          -0.00970055653526, 0, 1.00014639027911, 2.00026829614123,
          -0.09201921045557, 0, 1.01573592035324, 2.01561191281211,
          -0.28570215445541, 0, 0.99985362335448, 1.99973173916826,
          -0.67351367771599, 0, 0.98450787035941, 1.98438805187841 },
    };
    return rows;
}

const Rows& KGraphResponseTables::KgetBesselRows()
{
    // Same layout as the Butterworth rows, but from slope 2 up the first-order sections carry a
    // non-zero -a1 as well. It is part of the design: for slope 2, dropping the 0.03008 would
    // lower the response at 0 Hz from 1 to about 0.97.
    static const Rows rows {
        { 0.5,
          0, 0, 0, 1,
          0, 0, 0, 0,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.26794919243112,
          -0.07179676972449, 0, 1, 2,
          0, 0, 0, 0,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.14494659203348,
          0, 0.03007827187305, 0, 1.00000387857164,
          -0.16062275450442, -0.03490952675204, 0.9999961214434, 1.99999612142836,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.07863751918265,
          -0.0222795566903, 0.05836254016518, 0.99999998669674, 2.0000000077272,
          -0.23480373352421, -0.07049567021299, 1.00000001330326, 1.99999999227281,
          0, 0, 0, 0,
          0, 0, 0, 0 },
        { 0.04271674025391,
          0, 0.03818330354992, 0, 0.99932690480944,
          -0.06016006273788, 0.04351669452695, 1.00108953360396, 2.00108908055799,
          -0.29545636012909, -0.10247915491313, 0.99958446768532, 1.99958401463258,
          0, 0, 0, 0 },
        { 0.02321932371665,
          -0.01160061056321, 0.07528031736186, 1.00000634204414, 2.00001695033541,
          -0.1001958707308, 0.02504569644997, 1.00325914082033, 2.00324850500353,
          -0.3456200289754, -0.13054861015659, 0.99674512527084, 1.99673454466106,
          0, 0, 0, 0 },
        { 0.01262600649202,
          0, 0.04194497687261, 0, 0.99362893173158,
          -0.03240015043829, 0.0671414669925, 1.01164767940731, 2.01160608144291,
          -0.13854757195486, 0.00588148495324, 1.00282009654651, 2.00277886316429,
          -0.38776582275944, -0.15514175112202, 0.99202691028051, 1.99198612366122 },
        { 0.00686731185442,
          -0.00766516845325, 0.08319248506883, 1.00021142677972, 2.00033343603152,
          -0.05695654049672, 0.05600881542157, 1.01574443759679, 2.01561979262407,
          -0.17416444795019, -0.01287740938279, 0.99978869164355, 1.99966667404518,
          -0.42370748844835, -0.17679082911154, 0.98449953476383, 1.98438009729923 },
    };
    return rows;
}

const KGraphResponseTables::KPrototypeRow& KGraphResponseTables::KgetButterworthRow (int slope)
{
    // The conversion to fixed arrays runs once, on the first call; later calls just hold the slope
    // and index.
    static const auto rows = graphTablesRows (KgetButterworthRows());
    return graphTablesHeldRow (rows, slope);
}

const KGraphResponseTables::KPrototypeRow& KGraphResponseTables::KgetBesselRow (int slope)
{
    static const auto rows = graphTablesRows (KgetBesselRows());
    return graphTablesHeldRow (rows, slope);
}

const std::vector<double>& KGraphResponseTables::KgetIsoFrequencies()
{
    // Nominal, rounded values, ten to a decade: entry i + 10 is ten times entry i (31.5, 315,
    // 3150). They are not exact powers, so a band computed as 20 * 10^0.2 = 31.7 does not equal
    // its entry here.
    static const std::vector<double> frequencies {
        20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630,
        800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000
    };
    return frequencies;
}

const std::vector<int>& KGraphResponseTables::KgetFirLengths()
{
    // Length code c is entry c - 1, so code 1 means 127 taps. Each length is a multiple of 128
    // less one, and one tap more fills the multiple: 127 becomes 128, 3071 becomes 3072.
    static const std::vector<int> lengths { 127, 255, 383, 511, 639, 767, 1023, 2047, 3071, 4095 };
    return lengths;
}

const std::vector<int>& KGraphResponseTables::KgetMinimumFrequencies()
{
    // The index uses integer division, so lengths share an entry in steps of 50: 1023 / 50 - 1 =
    // 19 gives 110 Hz, and 4095 / 50 - 1 = 80 gives 26 Hz. A length below 50 yields index -1,
    // which needs KheldEntry to hold it at the first entry. The values never rise with the length.
    static const std::vector<int> frequencies {
        2400, 1200, 800, 500, 400, 350, 335, 325, 265, 250, 210, 180, 170, 160, 155, 140, 135,
        125, 115, 110, 105, 103, 100, 97, 93, 90, 87, 86, 84, 82, 80, 78, 76, 74, 74, 74, 72,
        72, 70, 68, 66, 64, 62, 60, 58, 56, 54, 52, 50, 50, 48, 46, 44, 43, 41, 41, 40, 39, 38,
        38, 38, 37, 36, 36, 35, 34, 33, 32, 32, 32, 30, 29, 29, 28, 28, 28, 28, 28, 27, 26, 26,
        26, 26
    };
    return frequencies;
}
