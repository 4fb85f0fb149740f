/*
 * Checks the path from a plot width to the drawn response. The width gives a list of frequencies,
 * each element turns that list and its band values into a magnitude and phase curve, and the
 * curves are summed and held to the displayed range. Band values come either from a plain value
 * table or from a graph component whose slots the tests fill directly, without any device.
 * Computing the graphic equaliser also writes its centre frequencies back into the graph, so that
 * call is tested for its side effect as well as its result.
 */
#include "pages/KControlGraphComponent.h"
#include "ui/controlviews/KGraphFilterResponse.h"
#include "ui/controlviews/KGraphResponseCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    constexpr int calculatorGraphObjectID = 112010;

    std::unique_ptr<KControlGraphComponent> calculatorGraph()
    {
        auto graph = std::make_unique<KControlGraphComponent>();
        graph->KsetObjectID (calculatorGraphObjectID);
        graph->KobjectInitialize();
        return graph;
    }

    /** Sets a band's stored values as the value road leaves them. */
    void calculatorSetBand (KControlGraphComponent& graph, int element, int kind, int band, juce::int32 value, double display)
    {
        // The slot is a reference into the graph, so these writes change the graph itself. The
        // pointer and the band index are used unchecked: element, kind and band must exist. The
        // integer and the display value are set separately because the calculator reads one or the
        // other, depending on the parameter.
        auto& slot = graph.KgetBandParameters (element, kind)->values[(size_t) band];
        slot.value = value;
        slot.displayValue = display;
    }

    KGraphCurve calculatorFlatCurve (size_t points, double magnitude, double phase)
    {
        // Both vectors get the same length; a sum over a different number of points can then be
        // tested with a curve of the wrong length.
        KGraphCurve curve;
        curve.magnitude.assign (points, magnitude);
        curve.phase.assign (points, phase);
        return curve;
    }
}

TEST (GraphResponseCalculator, FrequenciesSpreadThreeDecadesOverThePoints)
{
    // 600 points over three decades are 200 a decade, so point i lies at 20 * 10^(i / 200) Hz and
    // every 200th point is ten times higher.
    const auto frequencies = KGraphResponseCalculator::KgetResponseFrequencies (600);
    ASSERT_EQ (600u, frequencies.size());
    EXPECT_DOUBLE_EQ (20.0, frequencies[0]);
    EXPECT_NEAR (200.0, frequencies[200], 1.0e-9);
    EXPECT_NEAR (2000.0, frequencies[400], 1.0e-9);
    // The last point is one step short of the third decade, at about 19771 Hz rather than 20 kHz.
    EXPECT_NEAR (20.0 * std::pow (10.0, 599.0 / 200.0), frequencies[599], 1.0e-9);

    // Points per decade by integer division: 301 points take 100 a decade, 3 points 1.
    EXPECT_NEAR (20000.0, KGraphResponseCalculator::KgetResponseFrequencies (301)[300], 1.0e-6);
    // 302 / 3 is still 100, so the extra point runs past the third decade, to about 20466 Hz.
    EXPECT_NEAR (20.0 * std::pow (10.0, 301.0 / 100.0), KGraphResponseCalculator::KgetResponseFrequencies (302)[301], 1.0e-6);
    const auto three = KGraphResponseCalculator::KgetResponseFrequencies (3);
    ASSERT_EQ (3u, three.size());
    EXPECT_NEAR (2000.0, three[2], 1.0e-9);
}

TEST (GraphResponseCalculator, NarrowPlotsHaveNoPoints)
{
    // Below 3 points the integer division leaves no whole point per decade (2 / 3 is 0), so no
    // spacing exists and the list must be empty.
    for (int width : { 2, 1, 0, -150 })
    {
        SCOPED_TRACE (width);
        const auto frequencies = KGraphResponseCalculator::KgetResponseFrequencies (width);
        EXPECT_TRUE (frequencies.empty());

        KGraphResponseCalculator calculator;
        KGraphElementValues values;
        // A 12 dB band at 1 kHz is stored so that the empty curves below result from the empty
        // frequency list, not from missing values.
        values.KsetDisplayValue (0, 0, 12.0);
        values.KsetDisplayValue (1, 0, 1000.0);
        for (int element = 0; element < KGraphResponseCalculator::kNumElements; ++element)
        {
            const auto curve = calculator.KcomputeElementResponse (element, 1, values, frequencies);
            EXPECT_TRUE (curve.magnitude.empty());
            EXPECT_TRUE (curve.phase.empty());
        }
    }
}

TEST (GraphResponseCalculator, ElementsOutsideTheGraphAreFlat)
{
    KGraphResponseCalculator calculator;
    KGraphElementValues values;
    values.KsetDisplayValue (0, 0, 12.0);
    // Index 10 is the first after the custom FIR at 9. An unknown element still returns one zero
    // for each frequency, so its curve keeps the length the sum expects.
    for (int element : { -1, 10, 99 })
    {
        const auto curve = calculator.KcomputeElementResponse (element, 1, values, { 100.0, 1000.0 });
        EXPECT_EQ (std::vector<double> ({ 0.0, 0.0 }), curve.magnitude);
        EXPECT_EQ (std::vector<double> ({ 0.0, 0.0 }), curve.phase);
    }
}

TEST (GraphResponseCalculator, SumAddsTheCurvesAndHoldsItToThePlot)
{
    const auto a = calculatorFlatCurve (4, 30.0, 2.0);
    const auto b = calculatorFlatCurve (4, 20.0, 2.0);
    const auto c = calculatorFlatCurve (4, -5.0, -0.5);
    const auto other = calculatorFlatCurve (3, 1.0, 1.0);

    // 30 + 20 dB is held at 40, and 2 + 2 radians at the phase limit. The list may also contain a
    // null pointer and a curve of another length.
    const auto held = KGraphResponseCalculator::KsumElementResponses ({ &a, &b, &other, nullptr }, 4, -40.0, 40.0);
    EXPECT_EQ (std::vector<double> (4, 40.0), held.magnitude);
    // The phase limit is slightly above pi, and the vectors are compared exactly, so the full
    // literal matters.
    EXPECT_EQ (std::vector<double> (4, 3.1415998935699463), held.phase);

    const auto inside = KGraphResponseCalculator::KsumElementResponses ({ &a, &c }, 4, -40.0, 40.0);
    EXPECT_EQ (std::vector<double> (4, 25.0), inside.magnitude);
    EXPECT_EQ (std::vector<double> (4, 1.5), inside.phase);

    // The same curve counts once for each time it is listed: nine times -5 dB is -45, held at -30,
    // and nine times -0.5 is -4.5, held at the negative phase limit.
    const auto below = KGraphResponseCalculator::KsumElementResponses ({ &c, &c, &c, &c, &c, &c, &c, &c, &c }, 4, -30.0, 10.0);
    EXPECT_EQ (std::vector<double> (4, -30.0), below.magnitude);
    EXPECT_EQ (std::vector<double> (4, -3.1415998935699463), below.phase);

    // Nothing bound: flat at 0 dB and 0 phase, held within the range.
    const auto none = KGraphResponseCalculator::KsumElementResponses ({}, 4, 10.0, 40.0);
    EXPECT_EQ (std::vector<double> (4, 10.0), none.magnitude);
    EXPECT_EQ (std::vector<double> (4, 0.0), none.phase);

    // A perfect notch holds at the bottom of the range.
    const auto notch = calculatorFlatCurve (4, -std::numeric_limits<double>::infinity(), 0.0);
    // Adding a finite 30 dB to minus infinity leaves minus infinity, which the lower limit then
    // turns into a drawable -40.
    EXPECT_EQ (std::vector<double> (4, -40.0), KGraphResponseCalculator::KsumElementResponses ({ &notch, &a }, 4, -40.0, 40.0).magnitude);
}

TEST (GraphResponseCalculator, GraphControlBandsGiveTheirCurves)
{
    auto graph = calculatorGraph();
    // The gain is stored in tenths of a dB, so 120 goes with a display value of 12.0.
    calculatorSetBand (*graph, 0, 0, 0, 120, 12.0);
    calculatorSetBand (*graph, 0, 1, 0, 1000, 1000.0);
    calculatorSetBand (*graph, 0, 2, 0, 10, 1.0);
    calculatorSetBand (*graph, 0, 5, 0, 0, 0.0);

    KGraphResponseCalculator calculator;
    // At its centre frequency a peaking band reaches its full gain whatever its bandwidth, so this
    // point depends on gain and frequency alone.
    EXPECT_NEAR (12.0, calculator.KcomputeElementResponse (*graph, 0, 1, { 1000.0 }).magnitude[0], 0.05);

    calculatorSetBand (*graph, 0, 5, 0, 1, 1.0);
    // Kind 5 set to 1 bypasses the band, which must then add exactly nothing.
    EXPECT_EQ (0.0, calculator.KcomputeElementResponse (*graph, 0, 1, { 1000.0 }).magnitude[0]);

    // The designed FIR reads its switches as integers and its corners as display values.
    calculatorSetBand (*graph, 8, 8, 0, 1, 1.0);
    // The stored 10000 and the displayed 1000.0 differ on purpose: the half-amplitude point at
    // 1000 Hz, 20 * log10 (0.5) or about -6.02 dB, shows that the display value is the one used.
    calculatorSetBand (*graph, 8, 10, 0, 10000, 1000.0);
    EXPECT_NEAR (-6.02, calculator.KcomputeElementResponse (*graph, 8, 7, { 1000.0 }).magnitude[0], 0.05);

    // The custom FIR reads its block: a single tap of 0.5 is -6.02 dB everywhere.
    const unsigned char half[] = { 0x3F, 0x00, 0x00, 0x00 };
    ASSERT_TRUE (graph->KsetBandBinaryValue (9, 11, 0, juce::var (juce::MemoryBlock (half, sizeof (half)))));
    // A single tap scales every frequency alike, so two points two decades apart must agree.
    const auto custom = calculator.KcomputeElementResponse (*graph, 9, 1, { 100.0, 10000.0 });
    EXPECT_NEAR (-6.0206, custom.magnitude[0], 1.0e-4);
    EXPECT_NEAR (-6.0206, custom.magnitude[1], 1.0e-4);
}

TEST (GraphResponseCalculator, GraphicEqualiserWritesItsCentresForTheThumbs)
{
    auto graph = calculatorGraph();
    // Band 14 is the last of the 15 requested below, and its centre is 16 kHz.
    calculatorSetBand (*graph, 7, 0, 14, 60, 6.0);

    KGraphResponseCalculator calculator;
    const auto curve = calculator.KcomputeElementResponse (*graph, 7, 15, { 16000.0 });
    EXPECT_NEAR (6.0, curve.magnitude[0], 0.05);

    // This refers to the graph's own values, so it also shows what the second computation writes.
    const auto& frequencies = graph->KgetBandParameters (7, KGraphFilterResponse::kFrequencyKind)->values;
    // Fifteen bands take every second entry of the ISO table, starting at its second: band b uses
    // entry 1 + 2b, so band 7 is entry 15, 630 Hz. Slot 15 lies past the count and stays 0.
    EXPECT_EQ (25.0, frequencies[0].displayValue);
    EXPECT_EQ (630.0, frequencies[7].displayValue);
    EXPECT_EQ (16000.0, frequencies[14].displayValue);
    EXPECT_EQ (0.0, frequencies[15].displayValue);

    // A count of 40 is 31 bands.
    calculator.KcomputeElementResponse (*graph, 7, 40, { 1000.0 });
    // With 31 bands each ISO entry is used in turn, so band 0 is rewritten from 25 to 20 Hz.
    EXPECT_EQ (20000.0, frequencies[30].displayValue);
    EXPECT_EQ (20.0, frequencies[0].displayValue);
}
