/*
 * Checks the level and phase curves computed for the equaliser, shelf, pass and all-pass elements.
 * Small helpers fill a KGraphElementValues with display values (gain, frequency, bandwidth) and
 * integers (slope, type, bypass), and a new calculator turns it into a curve, so no test depends
 * on state left by another. Levels are in dB and phases in radians. Some tests compare with known
 * levels at chosen frequencies, others compare two whole curves that must agree. The last tests,
 * and parts of earlier ones, call the band, corner and section functions directly.
 */
#include "ui/controlviews/KGraphFilterResponse.h"
#include "ui/controlviews/KGraphResponseCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    // The curves agree with the processor within this (dB) unless a case says otherwise.
    constexpr double filterTolerance = 0.05;
    // Pi / 2 in radians, that is 90 degrees, because the phase curves are in radians.
    constexpr double filterHalfTurn = 1.5707963267948966;

    namespace Filter = KGraphFilterResponse;

    /** Band b of an equaliser or shelf element. */
    void filterSetBand (KGraphElementValues& values, int band, double gain, double frequency, double bandwidth)
    {
        values.KsetDisplayValue (Filter::kGainKind, band, gain);
        values.KsetDisplayValue (Filter::kFrequencyKind, band, frequency);
        values.KsetDisplayValue (Filter::kBandwidthKind, band, bandwidth);
    }

    /** A high-pass or low-pass element of the type and slope. */
    KGraphElementValues filterPass (int type, int slope, double frequency)
    {
        KGraphElementValues values;
        values.KsetDisplayValue (Filter::kFrequencyKind, 0, frequency);
        values.KsetIntegerValue (Filter::kSlopeKind, 0, slope);
        values.KsetIntegerValue (Filter::kFilterTypeKind, 0, type);
        return values;
    }

    // The calculator lives for one call only, so when two curves are compared neither can be
    // influenced by the one computed before it.
    KGraphCurve filterCurve (int element, int count, const KGraphElementValues& values, const std::vector<double>& frequencies)
    {
        KGraphResponseCalculator calculator;
        return calculator.KcomputeElementResponse (element, count, values, frequencies);
    }

    // Level in dB at one frequency: the list passed on has a single entry, so the curve has its
    // answer at index 0.
    double filterAt (int element, int count, const KGraphElementValues& values, double frequency)
    {
        return filterCurve (element, count, values, { frequency }).magnitude[0];
    }

    // Built once and shared. Curves are compared index by index, which only makes sense when both
    // were computed on this same grid.
    const std::vector<double>& filterPlotFrequencies()
    {
        static const auto frequencies = KGraphResponseCalculator::KgetResponseFrequencies (600);
        return frequencies;
    }

    // ASSERT needs a void function and leaves only this helper when it fails; the calling test
    // goes on to its next line.
    void filterExpectFinite (const KGraphCurve& curve)
    {
        for (size_t p = 0; p < curve.magnitude.size(); ++p)
        {
            ASSERT_TRUE (std::isfinite (curve.magnitude[p])) << p;
            ASSERT_TRUE (std::isfinite (curve.phase[p])) << p;
        }
    }
}

TEST (GraphFilterResponse, PeakingBandBoostsAndCutsAtItsCentre)
{
    // A band at 0 dB has to be neutral in level and in phase, hence a limit of 1.0e-9 instead of
    // the 0.05 dB used against rounded expectations.
    KGraphElementValues flat;
    filterSetBand (flat, 0, 0.0, 1000.0, 1.0);
    const auto none = filterCurve (Filter::kPeakingEqualiser, 1, flat, filterPlotFrequencies());
    for (size_t p = 0; p < none.magnitude.size(); ++p)
    {
        ASSERT_NEAR (0.0, none.magnitude[p], 1.0e-9) << p;
        ASSERT_NEAR (0.0, none.phase[p], 1.0e-9) << p;
    }

    KGraphElementValues boost, cut;
    filterSetBand (boost, 0, 12.0, 1000.0, 1.0);
    filterSetBand (cut, 0, -12.0, 1000.0, 1.0);
    EXPECT_NEAR (12.0, filterAt (Filter::kPeakingEqualiser, 1, boost, 1000.0), filterTolerance);
    EXPECT_NEAR (-12.0, filterAt (Filter::kPeakingEqualiser, 1, cut, 1000.0), filterTolerance);
    // 20 Hz lies about 5.6 octaves under the centre, where a one-octave band has nearly died out;
    // the wider 0.1 dB leaves room for the remaining skirt.
    EXPECT_NEAR (0.0, filterAt (Filter::kPeakingEqualiser, 1, boost, 20.0), 0.1);

    // The cut form is the boost's inverse: the curves mirror each other everywhere.
    const auto up = filterCurve (Filter::kPeakingEqualiser, 1, boost, filterPlotFrequencies());
    const auto down = filterCurve (Filter::kPeakingEqualiser, 1, cut, filterPlotFrequencies());
    for (size_t p = 0; p < up.magnitude.size(); ++p)
    {
        // Levels in dB are logarithms, so two responses whose product is 1 have levels, and
        // phases, that sum to 0.
        ASSERT_NEAR (0.0, up.magnitude[p] + down.magnitude[p], 1.0e-9) << p;
        ASSERT_NEAR (0.0, up.phase[p] + down.phase[p], 1.0e-9) << p;
    }
}

TEST (GraphFilterResponse, PeakingBandsAddAndBypassedOnesDoNot)
{
    KGraphElementValues values;
    // The two active bands are 5.6 octaves apart, so each can be read at its own centre with
    // hardly anything from the other.
    filterSetBand (values, 0, 6.0, 100.0, 1.0);
    filterSetBand (values, 1, 6.0, 5000.0, 1.0);
    filterSetBand (values, 2, 12.0, 1000.0, 1.0);
    values.KsetIntegerValue (Filter::kBypassKind, 2, 1);

    // A count byte of 0 is read as one band, so only the first band shows.
    EXPECT_NEAR (6.0, filterAt (Filter::kPeakingEqualiser, 0, values, 100.0), filterTolerance);
    EXPECT_NEAR (0.0, filterAt (Filter::kPeakingEqualiser, 0, values, 5000.0), 0.1);

    // With three bands counted, the second one now shows its 6 dB at 5000 Hz, where the count of 0
    // above left about 0 dB.
    EXPECT_NEAR (6.0, filterAt (Filter::kPeakingEqualiser, 3, values, 5000.0), filterTolerance);

    // The bypassed band adds nothing: the curve is that of the band at 0 dB.
    auto level = values;
    level.KsetIntegerValue (Filter::kBypassKind, 2, 0);
    level.KsetDisplayValue (Filter::kGainKind, 2, 0.0);
    // Whole curves compared without a tolerance: a band at 0 dB and a bypassed one must leave
    // exactly the same levels at every point.
    EXPECT_EQ (filterCurve (Filter::kPeakingEqualiser, 3, level, filterPlotFrequencies()).magnitude,
               filterCurve (Filter::kPeakingEqualiser, 3, values, filterPlotFrequencies()).magnitude);
}

// Gain applies above the corner for the high shelf and below it for the low shelf, with the far
// side staying at 0 dB. At the corner itself the curve is halfway in dB: 6 / 2 = 3 and -9 / 2 =
// -4.5.
TEST (GraphFilterResponse, ShelvesReachTheirPlateaus)
{
    KGraphElementValues high, low;
    filterSetBand (high, 0, 6.0, 1000.0, 1.0);
    filterSetBand (low, 0, -9.0, 1000.0, 1.0);

    EXPECT_NEAR (0.0, filterAt (Filter::kHighShelf, 1, high, 20.0), filterTolerance);
    EXPECT_NEAR (6.0, filterAt (Filter::kHighShelf, 1, high, 20000.0), filterTolerance);
    EXPECT_NEAR (3.0, filterAt (Filter::kHighShelf, 1, high, 1000.0), 0.1);

    EXPECT_NEAR (-9.0, filterAt (Filter::kLowShelf, 1, low, 20.0), filterTolerance);
    EXPECT_NEAR (0.0, filterAt (Filter::kLowShelf, 1, low, 20000.0), filterTolerance);
    EXPECT_NEAR (-4.5, filterAt (Filter::kLowShelf, 1, low, 1000.0), 0.1);
}

TEST (GraphFilterResponse, PassFiltersMeetTheirCornerLevels)
{
    // For type 1 the order is slope + 1, so slope 0 is first order and slope 7 eighth. Type 2
    // squares a Butterworth response, which doubles its corner level: -3.01 becomes -6.02, and the
    // high-pass -2.95 becomes -5.90. An analogue second-order low-pass would be at -40.0 dB a
    // decade up; the table has -40.6 because the digital filter bends the frequency axis. At 96
    // kHz, tan (pi 10000 / 96000) / tan (pi 1000 / 96000) is about 10.37, and 40 log10 (10.37) is
    // 40.6.
    const struct
    {
        const char* name;
        int element, type, slope;
        double frequency, expected, tolerance;
    } cases[] = {
        { "Butterworth low-pass, second order, at the corner", Filter::kLowPass, 1, 1, 1000.0, -3.01, filterTolerance },
        { "Butterworth low-pass, second order, a decade above", Filter::kLowPass, 1, 1, 10000.0, -40.6, 0.3 },
        { "Butterworth low-pass, a decade below", Filter::kLowPass, 1, 1, 100.0, 0.0, filterTolerance },
        { "Butterworth high-pass, second order, at the corner", Filter::kHighPass, 1, 1, 1000.0, -2.95, filterTolerance },
        { "Butterworth high-pass, a decade above", Filter::kHighPass, 1, 1, 10000.0, 0.0, filterTolerance },
        { "Linkwitz-Riley low-pass, slope 3, at the corner", Filter::kLowPass, 2, 3, 1000.0, -6.02, filterTolerance },
        { "Linkwitz-Riley high-pass, slope 3, at the corner", Filter::kHighPass, 2, 3, 1000.0, -5.90, filterTolerance },
        { "Linkwitz-Riley low-pass, slope 7, at the corner", Filter::kLowPass, 2, 7, 1000.0, -6.02, filterTolerance },
        { "Butterworth low-pass, eighth order, at the corner", Filter::kLowPass, 1, 7, 1000.0, -3.01, filterTolerance },
        { "Butterworth low-pass, first order, at the corner", Filter::kLowPass, 1, 0, 1000.0, -3.01, filterTolerance },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The filter's corner is 1000 Hz in every case; c.frequency is only the point at which the
        // curve is read.
        EXPECT_NEAR (c.expected, filterAt (c.element, 1, filterPass (c.type, c.slope, 1000.0), c.frequency), c.tolerance);
    }
}

TEST (GraphFilterResponse, PassFiltersHaveTheirSectionCounts)
{
    // One section covers up to two orders, so type 1 needs (slope + 2) / 2 sections in whole
    // numbers: slope 2 is third order and takes 2, slope 6 is seventh order and takes 4. For type
    // 2 the slopes 0 and 3 both give 2, and 4 and 7 both give 4. Type 9 still yields a filter,
    // while type 0 and negative types yield no section at all.
    const struct
    {
        int type, slope;
        size_t sections;
    } cases[] = {
        { 1, 0, 1 }, { 1, 1, 1 }, { 1, 2, 2 }, { 1, 5, 3 }, { 1, 6, 4 }, { 1, 7, 4 },
        { 2, 0, 2 }, { 2, 3, 2 }, { 2, 4, 4 }, { 2, 7, 4 },
        { 3, 2, 2 }, { 9, 7, 4 }, { 0, 3, 0 }, { -1, 3, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "type " << c.type << " slope " << c.slope);
        EXPECT_EQ (c.sections, Filter::KdesignSections (false, c.type, c.slope, 1000.0).size());
    }
}

TEST (GraphFilterResponse, BesselAndOtherTypesDifferFromButterworth)
{
    const auto bessel = filterAt (Filter::kLowPass, 1, filterPass (3, 3, 1000.0), 1000.0);
    // Type 7 has no design of its own here: it must give exactly the level of type 3.
    EXPECT_EQ (bessel, filterAt (Filter::kLowPass, 1, filterPass (7, 3, 1000.0), 1000.0));
    // Half a dB is ten times the usual tolerance, so a Bessel request answered with the
    // Butterworth tables cannot pass.
    EXPECT_GT (std::abs (bessel - filterAt (Filter::kLowPass, 1, filterPass (1, 3, 1000.0), 1000.0)), 0.5);
    EXPECT_NEAR (0.0, filterAt (Filter::kLowPass, 1, filterPass (3, 3, 1000.0), 20.0), filterTolerance);
}

TEST (GraphFilterResponse, PassFilterOffOrBypassedIsFlat)
{
    auto bypassed = filterPass (1, 3, 1000.0);
    bypassed.KsetIntegerValue (Filter::kBypassKind, 0, 1);

    // Slope and frequency are valid in all three sets, so only the type (0 or negative) or the
    // bypass flag can be what makes the curve flat.
    for (const auto& values : { filterPass (0, 3, 1000.0), filterPass (-2, 3, 1000.0), bypassed })
    {
        const auto curve = filterCurve (Filter::kHighPass, 1, values, filterPlotFrequencies());
        for (size_t p = 0; p < curve.magnitude.size(); ++p)
        {
            // Exactly 0, not nearly: a filter that is off must leave the curve as it was, with no
            // rounding residue from a computed section.
            ASSERT_EQ (0.0, curve.magnitude[p]) << p;
            ASSERT_EQ (0.0, curve.phase[p]) << p;
        }
    }
}

TEST (GraphFilterResponse, SecondOrderLowPassTurnsAQuarterAtItsCorner)
{
    // The curve carries the negative of the filter's phase: +90 degrees at the corner.
    const auto curve = filterCurve (Filter::kLowPass, 1, filterPass (1, 1, 1000.0), { 1000.0 });
    EXPECT_NEAR (filterHalfTurn, curve.phase[0], 0.01);
}

// Slopes are held to 0..7 before they select a design: 9 has to give the curve of 7, and -5 that
// of 0. Changing the tables means keeping this hold in step with their size.
TEST (GraphFilterResponse, SlopeOutsideTheTablesIsHeldAndStaysFinite)
{
    const auto seventh = filterCurve (Filter::kLowPass, 1, filterPass (1, 7, 800.0), filterPlotFrequencies());
    const auto ninth = filterCurve (Filter::kLowPass, 1, filterPass (1, 9, 800.0), filterPlotFrequencies());
    // Only finiteness is checked for this one, as a slope of a million is there to show that the
    // hold works far from the edge too.
    const auto huge = filterCurve (Filter::kHighPass, 1, filterPass (2, 1000000, 800.0), filterPlotFrequencies());
    const auto negative = filterCurve (Filter::kLowPass, 1, filterPass (3, -5, 800.0), filterPlotFrequencies());
    filterExpectFinite (ninth);
    filterExpectFinite (huge);
    filterExpectFinite (negative);
    EXPECT_EQ (seventh.magnitude, ninth.magnitude);
    EXPECT_EQ (seventh.phase, ninth.phase);
    EXPECT_EQ (filterCurve (Filter::kLowPass, 1, filterPass (3, 0, 800.0), filterPlotFrequencies()).magnitude, negative.magnitude);
}

TEST (GraphFilterResponse, OutOfRangeSettingsAreHeld)
{
    // Each row pairs a setting with the one it must be held to: frequency to 20..20000 Hz,
    // bandwidth to 0.01..4 octaves. The lower bandwidth is written as 0.01 in single precision
    // widened to double, because the curves are compared exactly and a plain 0.01 is a slightly
    // different number.
    const struct
    {
        const char* name;
        double frequency, bandwidth, heldFrequency, heldBandwidth;
    } cases[] = {
        { "six octaves are four", 1000.0, 6.0, 1000.0, 4.0 },
        { "zero octaves are a hundredth", 1000.0, 0.0, 1000.0, 0.009999999776482582 },
        { "below 20 Hz is 20 Hz", 5.0, 1.0, 20.0, 1.0 },
        { "above 20 kHz is 20 kHz", 30000.0, 1.0, 20000.0, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        KGraphElementValues given, held;
        filterSetBand (given, 0, 9.0, c.frequency, c.bandwidth);
        filterSetBand (held, 0, 9.0, c.heldFrequency, c.heldBandwidth);
        EXPECT_EQ (filterCurve (Filter::kPeakingEqualiser, 1, held, filterPlotFrequencies()).magnitude,
                   filterCurve (Filter::kPeakingEqualiser, 1, given, filterPlotFrequencies()).magnitude);
    }
}

TEST (GraphFilterResponse, GraphicEqualiserBandsSitOnTheIsoCentres)
{
    // The centre depends on both the count and the index. Ten bands step by octaves from 31.5 Hz,
    // so index 5 is 1000 Hz; fifteen step by two thirds of an octave from 25 Hz, so index 7 is 630
    // Hz; thirty-one step by thirds from 20 Hz, so index 17 is 1000 Hz.
    const struct
    {
        int count, band;
        double centre;
    } cases[] = {
        { 15, 0, 25.0 }, { 15, 14, 16000.0 }, { 15, 7, 630.0 },
        { 10, 0, 31.5 }, { 10, 9, 16000.0 }, { 10, 5, 1000.0 },
        { 31, 0, 20.0 }, { 31, 17, 1000.0 }, { 31, 30, 20000.0 },
        { 40, 30, 20000.0 },     // a count above 31 is 31
        { 12, 5, 20.0 },         // a count without a layout puts every band at 20 Hz
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.count << " bands, band " << c.band);
        // The raw count goes through KgetBandCount first, which turns 40 into 31 before the centre
        // is looked up.
        EXPECT_EQ (c.centre, Filter::KgetGraphicEqualiserFrequency (Filter::KgetBandCount (Filter::kGraphicEqualiser, c.count), c.band));

        KGraphElementValues values;
        // No frequency is set, as the element has to take the centre from its layout. Only this
        // band gets a gain, so the other bands must add next to nothing for the level to be 6 dB.
        values.KsetDisplayValue (Filter::kGainKind, c.band, 6.0);
        EXPECT_NEAR (6.0, filterAt (Filter::kGraphicEqualiser, c.count, values, c.centre), filterTolerance);
    }

    // A count of 0 means ten bands for the graphic equaliser but one for the peaking equaliser,
    // whose upper limit is 8.
    EXPECT_EQ (10, Filter::KgetBandCount (Filter::kGraphicEqualiser, 0));
    EXPECT_EQ (1, Filter::KgetBandCount (Filter::kPeakingEqualiser, 0));
    EXPECT_EQ (8, Filter::KgetBandCount (Filter::kPeakingEqualiser, 40));
    // Bandwidth follows the spacing of the layout: an octave for 10 bands, about two thirds for 15
    // and about one third for 31.
    EXPECT_EQ (1.0, Filter::KgetGraphicEqualiserBandwidth (10));
    EXPECT_EQ (0.66, Filter::KgetGraphicEqualiserBandwidth (15));
    EXPECT_EQ (0.33, Filter::KgetGraphicEqualiserBandwidth (31));
}

TEST (GraphFilterResponse, AllPassCornerFollowsTheAngleInDegrees)
{
    // The corner is frequency / tan (angle / 2), and dividing by 360 does both the halving and the
    // change from degrees. At 90 degrees tan 45 is 1, so the corner stays at 1000 Hz; at 45 it is
    // about 2414 Hz and at 135 about 414 Hz. At 179.9 the formula gives about 0.9 Hz, which is
    // held to 20. The pi in the expected values is 3.1416 in single precision. Held results are
    // compared with a tolerance of 0.
    const struct
    {
        double angle, corner, tolerance;
    } cases[] = {
        { 90.0, 1000.0, 0.01 },
        { 45.0, 1000.0 / std::tan (45.0 * 3.1415998935699463 / 360.0), 0.01 },
        { 135.0, 1000.0 / std::tan (135.0 * 3.1415998935699463 / 360.0), 0.01 },
        { 0.0, 20000.0, 0.0 },          // no finite corner: the top of the range
        { -30.0, 20000.0, 0.0 },        // below the thumbs' range: as 0
        { 179.9, 20.0, 0.0 },           // the corner falls under 20 Hz
        { 400.0, 20.0, 0.0 },           // above the range: as 179.9
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.angle);
        EXPECT_NEAR (c.corner, Filter::KgetAllPassCorner (1000.0, c.angle), c.tolerance);
    }

    // The first-order all-pass keeps 0 dB and turns a quarter at its corner.
    KGraphElementValues values;
    values.KsetDisplayValue (Filter::kFrequencyKind, 0, 1000.0);
    values.KsetDisplayValue (Filter::kAngleKind, 0, 90.0);
    const auto curve = filterCurve (Filter::kFirstOrderAllPass, 1, values, { 100.0, 1000.0, 10000.0 });
    for (auto m : curve.magnitude)
        EXPECT_NEAR (0.0, m, 1.0e-9);
    // Only the size of the turn is checked here, so the test does not fix its sign.
    EXPECT_NEAR (filterHalfTurn, std::abs (curve.phase[1]), 0.01);
}

TEST (GraphFilterResponse, SecondOrderAllPassKeepsTheLevel)
{
    KGraphElementValues values;
    // The 12 dB gain is set on purpose: an all-pass must ignore it and stay at 0 dB.
    filterSetBand (values, 0, 12.0, 2000.0, 0.5);
    const auto curve = filterCurve (Filter::kSecondOrderAllPass, 1, values, filterPlotFrequencies());
    for (size_t p = 0; p < curve.magnitude.size(); ++p)
        ASSERT_NEAR (0.0, curve.magnitude[p], 1.0e-9) << p;

    // A filter that did nothing would also pass the level check above, so some phase shift is
    // required at a point in the middle of the grid.
    EXPECT_GT (std::abs (curve.phase[300]), 0.1);
}

TEST (GraphFilterResponse, TransformedSectionMatchesTheRecord)
{
    // At a quarter of the sample rate the substitution is the identity (within what the
    // shortened constants leave).
    const KGraphResponseTables::KPrototypeSection prototype { -0.17157287525381, 0.0, 1.0, 2.0 };
    KGraphResponseTables::KPrototypeSection out {};
    EXPECT_NEAR (1.0, Filter::KtransformPrototypeSection (prototype, false, false, 24000.0, out), 1.0e-3);
    EXPECT_NEAR (-0.17157287525381, out[0], 1.0e-3);
    EXPECT_NEAR (0.0, out[1], 1.0e-3);
    EXPECT_NEAR (1.0, out[2], 1.0e-3);
    EXPECT_NEAR (2.0, out[3], 1.0e-3);

    // A high-pass mirrors the low-pass of the mirrored frequency: b1 and -a1 change sign.
    KGraphResponseTables::KPrototypeSection low {}, high {};
    const auto lowGain = Filter::KtransformPrototypeSection (prototype, false, false, 1000.0, low);
    // 47000 is 48000 - 1000, the mirror image of 1000 Hz within half the sample rate.
    const auto highGain = Filter::KtransformPrototypeSection (prototype, true, false, 47000.0, high);
    EXPECT_DOUBLE_EQ (lowGain, highGain);
    EXPECT_DOUBLE_EQ (low[0], high[0]);
    EXPECT_DOUBLE_EQ (-low[1], high[1]);
    EXPECT_DOUBLE_EQ (low[2], high[2]);
    EXPECT_DOUBLE_EQ (-low[3], high[3]);

    // First order: (0, alpha, 0, (b1 - alpha) / (1 - b1 alpha)), gain 1 - b1 alpha.
    const KGraphResponseTables::KPrototypeSection first { 0.0, 0.0, 0.0, 1.0 };
    const auto gain = Filter::KtransformPrototypeSection (first, false, true, 1000.0, out);
    // Alpha is read back from the result, so these lines check that gain and section agree with
    // each other, not the value of alpha itself. With b1 = 1 the new b1 is (1 - alpha) / (1 -
    // alpha) = 1.
    const auto alpha = out[1];
    EXPECT_EQ (0.0, out[0]);
    EXPECT_EQ (0.0, out[2]);
    EXPECT_DOUBLE_EQ (1.0 - alpha, gain);
    EXPECT_DOUBLE_EQ ((1.0 - alpha) / (1.0 - alpha), out[3]);
}
