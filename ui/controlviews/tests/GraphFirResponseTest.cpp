/*
 * Checks the FIR elements, from their settings to the finished curve. A designed filter gets its
 * taps from switches, corner frequencies and a length code, a custom one from a block of
 * big-endian floats; the taps go into a store inside KGraphFirResponse, and their response is then
 * evaluated at the requested frequencies. Tests that need only the curve use the calculator, while
 * those that inspect taps call KGraphFirResponse themselves and read the store afterwards. The
 * store is reused from call to call, so leftovers from an earlier filter are checked as well.
 */
#include "ui/controlviews/KGraphFirResponse.h"
#include "ui/controlviews/KGraphResponseCalculator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
    constexpr double firTolerance = 0.05;
    constexpr int firDesigned = KGraphFirResponse::kDesignedFir;
    constexpr int firCustom = KGraphFirResponse::kCustomFir;

    /** Band 0 of the designed FIR element: the two switches and the two frequencies. */
    KGraphElementValues firDesign (bool highPass, double highPassFrequency, bool lowPass, double lowPassFrequency)
    {
        KGraphElementValues values;
        // Kinds 7 and 8 are the high-pass and low-pass switches, 9 and 10 their frequencies. A
        // frequency is stored even when its switch is off, so a test can show that it is then
        // ignored.
        values.KsetIntegerValue (7, 0, highPass ? 1 : 0);
        values.KsetIntegerValue (8, 0, lowPass ? 1 : 0);
        values.KsetDisplayValue (9, 0, highPassFrequency);
        values.KsetDisplayValue (10, 0, lowPassFrequency);
        return values;
    }

    /** The custom block as a device keeps it: big-endian single-precision values. */
    juce::MemoryBlock firBlock (const std::vector<float>& taps)
    {
        juce::MemoryOutputStream stream;
        for (auto tap : taps)
        {
            juce::uint32 word;
            // Copies the bit pattern instead of converting the value: 0.5f becomes 0x3F000000 and
            // is written as 3F 00 00 00.
            std::memcpy (&word, &tap, sizeof (word));
            stream.writeIntBigEndian ((int) word);
        }
        return stream.getMemoryBlock();
    }

    // For these elements the second argument is the length code, in the place where the equalisers
    // have their band count.
    KGraphCurve firCurve (int element, int code, const KGraphElementValues& values, const std::vector<double>& frequencies)
    {
        KGraphResponseCalculator calculator;
        return calculator.KcomputeElementResponse (element, code, values, frequencies);
    }

    const std::vector<double>& firPlotFrequencies()
    {
        static const auto frequencies = KGraphResponseCalculator::KgetResponseFrequencies (600);
        return frequencies;
    }

    void firExpectEverywhere (const KGraphCurve& curve, double magnitude, double phase)
    {
        // Without this an empty curve would pass, since the loop would have nothing to check.
        ASSERT_FALSE (curve.magnitude.empty());
        for (size_t p = 0; p < curve.magnitude.size(); ++p)
        {
            ASSERT_EQ (magnitude, curve.magnitude[p]) << p;
            ASSERT_EQ (phase, curve.phase[p]) << p;
        }
    }
}

TEST (GraphFirResponse, BesselI0FollowsTheFunction)
{
    // 3.7499 and 3.75 lie on either side of the point where the common polynomial approximation of
    // I0 changes formula, so a jump there would show. 12.265 is the argument the window test
    // relies on.
    for (float x : { 0.0f, 0.5f, 1.0f, 3.0f, 3.7499f, 3.75f, 5.0f, 8.0f, 12.265f, 20.0f })
    {
        SCOPED_TRACE (x);
        const auto exact = std::cyl_bessel_i (0.0, (double) x);
        // The ratio is tested because I0 grows almost exponentially, to about 4.4e7 at 20, where a
        // fixed absolute tolerance would mean little.
        EXPECT_NEAR (1.0, KGraphFirResponse::KbesselI0 (x) / exact, 1.0e-6);
        EXPECT_EQ (KGraphFirResponse::KbesselI0 (x), KGraphFirResponse::KbesselI0 (-x));
    }
}

TEST (GraphFirResponse, KaiserWindowRisesToOneAtItsCentre)
{
    auto fir = std::make_unique<KGraphFirResponse>();
    // The window is written to the coefficient store, which is why it can be read through
    // KgetCoefficients before any filter is designed.
    fir->KcomputeKaiserWindow (127);
    const auto& w = fir->KgetCoefficients();
    // At the edge the numerator is I0 (0) = 1, leaving 1 / I0 (12.265). The centre of 127 taps is
    // index 126 / 2 = 63.
    EXPECT_FLOAT_EQ (1.0f / KGraphFirResponse::KbesselI0 (12.265f), w[0]);
    EXPECT_EQ (1.0f, w[63]);
    for (int n = 1; n <= 63; ++n)
        ASSERT_GT (w[(size_t) n], w[(size_t) n - 1]) << n;
}

TEST (GraphFirResponse, LengthCodesAreHeldAndTheCustomFilterHasOneTapMore)
{
    const struct
    {
        // Codes are held to 1..10, so -3 and 0 read as 1, and 11 and 255 as 10. The designed
        // lengths are odd, which gives them a middle tap; the custom ones run from 128 to 4096.
        int code, designed;
    } cases[] = { { -3, 127 }, { 0, 127 }, { 1, 127 }, { 2, 255 }, { 7, 1023 }, { 10, 4095 }, { 11, 4095 }, { 255, 4095 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        EXPECT_EQ (c.designed, KGraphFirResponse::KgetLength (firDesigned, c.code));
        EXPECT_EQ (c.designed + 1, KGraphFirResponse::KgetLength (firCustom, c.code));
    }
}

TEST (GraphFirResponse, ShortFiltersRaiseLowCornersToWhatTheyCanDo)
{
    // The lowest corner depends on the length and differs between the two sides: 127 taps allow
    // 1200 Hz for the high-pass and 607 Hz for the low-pass, 4095 taps allow 26 Hz for both.
    // Corners above the limit pass through unchanged.
    const struct
    {
        int length;
        float highPass, lowPass, heldHighPass, heldLowPass;
    } cases[] = {
        { 127, 100.0f, 100.0f, 1200.0f, 607.0f },
        { 127, 1200.0f, 607.0f, 1200.0f, 607.0f },        // at the limit: raised to it all the same
        { 127, 1500.0f, 700.0f, 1500.0f, 700.0f },
        { 1023, 50.0f, 50.0f, 110.0f, 68.0f },
        { 4095, 20.0f, 20.0f, 26.0f, 26.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        KGraphFirResponse::KFirSettings settings;
        settings.type = KGraphFirResponse::kBandPassDesign;
        settings.length = c.length;
        settings.highPassFrequency = c.highPass;
        settings.lowPassFrequency = c.lowPass;
        const auto held = KGraphFirResponse::KholdDesignFrequencies (settings);
        EXPECT_EQ (c.heldHighPass, held.highPassFrequency);
        EXPECT_EQ (c.heldLowPass, held.lowPassFrequency);
    }

    // The 127-tap high-pass asked for 100 Hz is the one designed at 1200 Hz, and sits near
    // -6 dB there.
    const auto asked = firCurve (firDesigned, 1, firDesign (true, 100.0, false, 0.0), firPlotFrequencies());
    const auto designed = firCurve (firDesigned, 1, firDesign (true, 1200.0, false, 0.0), firPlotFrequencies());
    EXPECT_EQ (designed.magnitude, asked.magnitude);
    EXPECT_NEAR (-6.02, firCurve (firDesigned, 1, firDesign (true, 100.0, false, 0.0), { 1200.0 }).magnitude[0], 0.2);
}

TEST (GraphFirResponse, LongLowPassIsHalfAmplitudeAtItsCorner)
{
    const auto values = firDesign (false, 0.0, true, 1000.0);
    // Length code 7 is 1023 taps. A windowed ideal low-pass has half amplitude at its corner, and
    // 20 log10 (0.5) is -6.02 dB.
    const auto curve = firCurve (firDesigned, 7, values, { 100.0, 500.0, 1000.0, 2000.0, 5000.0 });
    EXPECT_NEAR (0.0, curve.magnitude[0], firTolerance);
    EXPECT_NEAR (0.0, curve.magnitude[1], firTolerance);
    EXPECT_NEAR (-6.02, curve.magnitude[2], firTolerance);
    EXPECT_LT (curve.magnitude[3], -80.0);
    EXPECT_LT (curve.magnitude[4], -80.0);

    // Linear phase: the delay of 511 samples, wrapped to (-pi, pi].
    const auto expected = std::remainder (-511.0 * 2.0 * juce::MathConstants<double>::pi * 100.0 / 48000.0,
                                          2.0 * juce::MathConstants<double>::pi);
    // 511 x 100 / 48000 is about 1.0646 turns of lag, which wraps to -0.0646 turn or about -0.406
    // radians. A lag is negative here, whereas the pass filters' curves carry the phase negated.
    EXPECT_NEAR (expected, curve.phase[0], 1.0e-3);

    // The taps are symmetric.
    KGraphFirResponse fir;
    KGraphCurve single;
    // The curve must have one zeroed point per frequency before the call, because the element's
    // response is added to what is there.
    single.KresetToZero (1);
    fir.KaddElementResponse (firDesigned, 7, values, { 1000.0 }, single);
    const auto& h = fir.KgetCoefficients();
    // Tap n mirrors tap 1022 - n around the middle one, index 511. Exact equality is what keeps
    // the phase linear.
    for (int n = 0; n < 511; ++n)
        ASSERT_EQ (h[(size_t) n], h[(size_t) (1022 - n)]) << n;
}

TEST (GraphFirResponse, HighPassAndBandPassPassTheirBands)
{
    // One point in the stop band, one at the corner and one in the pass band.
    const auto high = firCurve (firDesigned, 8, firDesign (true, 500.0, false, 0.0), { 50.0, 500.0, 5000.0 });
    EXPECT_LT (high.magnitude[0], -60.0);
    EXPECT_NEAR (-6.02, high.magnitude[1], firTolerance);
    EXPECT_NEAR (0.0, high.magnitude[2], firTolerance);

    const auto band = firCurve (firDesigned, 8, firDesign (true, 500.0, true, 4000.0), { 50.0, 1500.0, 15000.0 });
    EXPECT_LT (band.magnitude[0], -60.0);
    EXPECT_NEAR (0.0, band.magnitude[1], firTolerance);
    EXPECT_LT (band.magnitude[2], -60.0);
}

// An impulse gives 0 dB, and phase 0 at all points means that it sits on tap 0 with no delay. When
// all taps are 0 the logarithm has no finite value, so -80 dB and phase 0 are reported instead.
// That is no general floor: the long low-pass above must go below -80.
TEST (GraphFirResponse, DegenerateDesignsAreFlatOrSilent)
{
    // No switch: a unit impulse.
    firExpectEverywhere (firCurve (firDesigned, 3, firDesign (false, 1000.0, false, 2000.0), firPlotFrequencies()), 0.0, 0.0);

    // A band-pass whose low-pass is not above its high-pass has no taps.
    firExpectEverywhere (firCurve (firDesigned, 3, firDesign (true, 3000.0, true, 2000.0), firPlotFrequencies()), -80.0, 0.0);
    // Equal corners leave no band between them and count as empty too.
    firExpectEverywhere (firCurve (firDesigned, 3, firDesign (true, 3000.0, true, 3000.0), firPlotFrequencies()), -80.0, 0.0);

    // An empty custom block: every tap 0.
    firExpectEverywhere (firCurve (firCustom, 10, KGraphElementValues(), firPlotFrequencies()), -80.0, 0.0);
}

TEST (GraphFirResponse, CustomBlockIsReadBigEndian)
{
    // The bytes of 0.5f, 0.0f, 0.5f as the device stores them.
    const unsigned char bytes[] = { 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xAB, 0xCD };
    KGraphElementValues values;
    values.customCoefficients = juce::MemoryBlock (bytes, sizeof (bytes));

    KGraphFirResponse fir;
    KGraphCurve curve;
    curve.KresetToZero (3);
    // Code 1 makes this a 128-tap filter; the taps after the three given values have to be 0 for
    // the formula below to hold.
    fir.KaddElementResponse (firCustom, 1, values, { 4000.0, 12000.0, 20000.0 }, curve);

    const auto& h = fir.KgetCoefficients();
    EXPECT_EQ (0.5f, h[0]);
    EXPECT_EQ (0.0f, h[1]);
    EXPECT_EQ (0.5f, h[2]);
    EXPECT_EQ (0.0f, h[3]);    // the trailing two bytes are no value

    // 0.5 + 0.5 z^-2 = z^-1 cos w: |cos w| and the phase of one sample's delay.
    const double frequencies[] = { 4000.0, 12000.0, 20000.0 };
    for (size_t p = 0; p < 3; ++p)
    {
        SCOPED_TRACE (frequencies[p]);
        const auto w = frequencies[p] * 2.0 * juce::MathConstants<double>::pi / 48000.0;
        // At 12000 Hz w is pi / 2 and the cosine vanishes, so the expected level would be a
        // logarithm of almost 0; that point is left out.
        if (std::abs (std::cos (w)) > 1.0e-6)
        {
            EXPECT_NEAR (20.0 * std::log10 (std::abs (std::cos (w))), curve.magnitude[p], 1.0e-4);
        }
    }
    // At 4000 Hz the cosine is positive and the phase is the delay alone, -pi / 6. At 20000 Hz it
    // is negative and adds half a turn, so this formula would not hold there.
    EXPECT_NEAR (-2.0 * juce::MathConstants<double>::pi * 4000.0 / 48000.0, curve.phase[0], 1.0e-5);
}

TEST (GraphFirResponse, CustomBlockLongerThanTheStoreIsCut)
{
    // Longer than the store, with marks at tap 0, at index 4101, which must still be loaded, and
    // at the index after it.
    std::vector<float> taps (5000, 0.0f);
    taps[0] = 1.0f;
    taps[4101] = 0.25f;
    taps[4102] = 7.0f;
    KGraphFirResponse fir;
    fir.KloadCustomCoefficients (firBlock (taps));
    const auto& h = fir.KgetCoefficients();
    ASSERT_EQ ((size_t) KGraphFirResponse::kStoreSize, h.size());
    EXPECT_EQ (1.0f, h[0]);
    EXPECT_EQ (0.25f, h[4101]);

    // A later shorter block leaves nothing of the earlier one.
    fir.KloadCustomCoefficients (firBlock ({ 0.5f }));
    EXPECT_EQ (0.5f, fir.KgetCoefficients()[0]);
    // Fails if a load overwrites only as many taps as its block has and keeps the old tail.
    EXPECT_EQ (0.0f, fir.KgetCoefficients()[4101]);

    // The 4096 taps of the longest custom filter are evaluated, no more.
    KGraphElementValues values;
    values.customCoefficients = firBlock (taps);
    const auto curve = firCurve (firCustom, 10, values, { 1000.0 });
    EXPECT_TRUE (std::isfinite (curve.magnitude[0]));
    // Tap 0 alone gives 0 dB. If the 0.25 at index 4101 were summed as well, the level at 1000 Hz
    // would drop to about -2.2 dB.
    EXPECT_NEAR (0.0, curve.magnitude[0], 1.0e-6);
}

TEST (GraphFirResponse, TransformAgreesWithTheDirectSum)
{
    // Random taps of the longest custom filter, against the plain sum of h[n] e^(-j n w).
    juce::Random random (119);
    std::vector<float> taps (4096);
    for (auto& tap : taps)
        tap = random.nextFloat() * 2.0f - 1.0f;

    KGraphElementValues values;
    values.customCoefficients = firBlock (taps);
    const std::vector<double> frequencies { 20.0, 997.0, 1000.0, 12345.0, 19999.0, 23999.0 };
    const auto curve = firCurve (firCustom, 10, values, frequencies);

    for (size_t p = 0; p < frequencies.size(); ++p)
    {
        SCOPED_TRACE (frequencies[p]);
        // Two pi is the single-precision value on purpose: at 23999 Hz the true one would turn the
        // last tap by a further 0.0004 radians or so, far above the phase tolerance. The
        // frequencies are whole numbers, so the cast to int leaves them unchanged.
        const auto w = (double) (int) frequencies[p] * 6.2831854820251465 / 48000.0;
        double re = 0.0, im = 0.0;
        for (size_t n = 0; n < taps.size(); ++n)
        {
            re += (double) taps[n] * std::cos ((double) n * w);
            im += (double) taps[n] * std::sin ((double) n * w);
        }
        // The sum of squares is a power, hence 10 log10 and not 20.
        EXPECT_NEAR (10.0 * std::log10 (re * re + im * im), curve.magnitude[p], 1.0e-4);
        // The loop sums +sin while the transform has e^(-j n w), so the imaginary part changes
        // sign here.
        EXPECT_NEAR (std::atan2 (-im, re), curve.phase[p], 1.0e-5);
    }
}
