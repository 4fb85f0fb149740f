/*
 * Checks the arithmetic that places curves, thumbs and handles in the graph view and turns mouse
 * positions back into parameter values. Two coordinate systems meet here: frequency, gain and
 * phase are mapped to view coordinates, which include a margin of 30 pixels at the left and 20 at
 * the top, while the inverse functions expect positions relative to the plot. Most cases therefore
 * pair a mapping with its inverse, then try the ends, values outside them and an empty plot.
 */
#include "ui/controlviews/KGraphViewMath.h"

#include <gtest/gtest.h>

using namespace KGraphViewMath;

TEST (GraphViewMath, FrequencyAndXMapBothWaysAtTheAxisEndsAndMiddle)
{
    // 600 pixels over three decades are 200 a decade, so 200 Hz lies at 30 + 200 = 230. The 632.46
    // Hz case is 20 * 10^1.5, the logarithmic middle.
    const int w = 600;
    const struct
    {
        double frequency;
        int x;
    } cases[] = { { 20.0, 30 }, { 200.0, 230 }, { 632.4555320336759, 330 }, { 2000.0, 430 }, { 20000.0, 630 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.frequency);
        // Whole pixels allow a difference of one; the way back starts from an exact x and can be
        // held to a tight relative tolerance.
        EXPECT_NEAR (c.x, KfrequencyToX (c.frequency, w), 1);
        EXPECT_NEAR (c.frequency, KxToFrequency (c.x - kPlotLeft, w), c.frequency * 1e-9);
    }
    // outside the plot: held at its ends; no width: the lowest frequency
    EXPECT_DOUBLE_EQ (20.0, KxToFrequency (-50.0, w));
    EXPECT_NEAR (20000.0, KxToFrequency (w + 80.0, w), 1e-6);
    EXPECT_DOUBLE_EQ (20.0, KxToFrequency (10.0, 0));
    // Zero has no finite logarithm, so it must end at the left edge.
    EXPECT_EQ (kPlotLeft, KfrequencyToX (0.0, w));
}

TEST (GraphViewMath, GainAndYMapBothWaysWithinTheDisplayedRange)
{
    const int h = 400;
    // 80 dB over 400 pixels are 5 pixels a dB, below a top margin of 20: 0 dB lies at 20 + 40 * 5
    // = 220.
    EXPECT_DOUBLE_EQ (20.0, KgainToY (40.0, 40.0, -40.0, h));
    EXPECT_DOUBLE_EQ (220.0, KgainToY (0.0, 40.0, -40.0, h));
    EXPECT_DOUBLE_EQ (420.0, KgainToY (-40.0, 40.0, -40.0, h));
    // Equal limits leave no range to divide by, and the result is the top of the plot.
    EXPECT_DOUBLE_EQ (20.0, KgainToY (5.0, 10.0, 10.0, h));

    EXPECT_DOUBLE_EQ (40.0, KyToGain (0.0, 40.0, -40.0, h));
    EXPECT_DOUBLE_EQ (0.0, KyToGain (200.0, 40.0, -40.0, h));
    EXPECT_DOUBLE_EQ (-40.0, KyToGain (400.0, 40.0, -40.0, h));
    EXPECT_DOUBLE_EQ (40.0, KyToGain (-30.0, 40.0, -40.0, h));
    EXPECT_DOUBLE_EQ (-40.0, KyToGain (900.0, 40.0, -40.0, h));
    // Without a height, the maximum gain is returned.
    EXPECT_DOUBLE_EQ (20.0, KyToGain (100.0, 20.0, -80.0, 0));

    // The ends are the same phase limits the summed curve is held to, so a held phase lies exactly
    // on the plot's edge.
    EXPECT_NEAR (20.0, KphaseToY (3.1415998935699463, h), 1e-9);
    EXPECT_NEAR (220.0, KphaseToY (0.0, h), 1e-9);
    EXPECT_NEAR (420.0, KphaseToY (-3.1415998935699463, h), 1e-9);
}

TEST (GraphViewMath, StoredGainsSelectTheNearestComboItem)
{
    // Items are 10 dB apart and a tie goes to the higher gain: 45 selects +50 and -45 selects -40.
    // The minimum list has no 0 dB item, so 0 selects -10.
    const struct
    {
        double gain;
        int maximumItem;
        const char* maximumText;
        int minimumItem;
        const char* minimumText;
    } cases[] = {
        { 45.0, 4, "+50dB", 1, "-10dB" },   { 90.0, 1, "+80dB", 1, "-10dB" },   { -5.0, 9, "  0dB", 1, "-10dB" },
        { -85.0, 9, "  0dB", 8, "-80dB" },  { 40.0, 5, "+40dB", 1, "-10dB" },   { -45.0, 9, "  0dB", 4, "-40dB" },
        { -40.0, 9, "  0dB", 4, "-40dB" },  { 0.0, 9, "  0dB", 1, "-10dB" },    { 1000.0, 1, "+80dB", 1, "-10dB" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gain);
        EXPECT_EQ (c.maximumItem, KgetMaximumGainItem (c.gain));
        // Item numbers start at 1 and the text arrays at 0.
        EXPECT_STREQ (c.maximumText, kMaximumGainTexts[c.maximumItem - 1]);
        EXPECT_EQ (c.minimumItem, KgetMinimumGainItem (c.gain));
        EXPECT_STREQ (c.minimumText, kMinimumGainTexts[c.minimumItem - 1]);
    }
    EXPECT_DOUBLE_EQ (80.0, KgetMaximumGainItemValue (1));
    EXPECT_DOUBLE_EQ (0.0, KgetMaximumGainItemValue (9));
    EXPECT_DOUBLE_EQ (-80.0, KgetMinimumGainItemValue (8));
    // Item 0 is what a JUCE combo box reports when nothing is selected; it and numbers past the
    // list give 0 dB.
    EXPECT_DOUBLE_EQ (0.0, KgetMinimumGainItemValue (0));
    EXPECT_DOUBLE_EQ (0.0, KgetMaximumGainItemValue (10));
}

TEST (GraphViewMath, ThumbsArePlacedPerKind)
{
    // The zero line is relative to the plot, so thumbs resting on it appear at 200 + 20 = 220.
    // Centres are held at the bare width and height, without the margins: 20 kHz would fall at 630
    // but stops at 600, and -40 dB at 420 but stops at 400.
    const int w = 600, h = 400, zeroLine = 200;
    const struct
    {
        int element, kind;
        double gain, frequency;
        int x, y;
    } cases[] = {
        { 0, 3, 0.0, 200.0, 230, 220 },      // peaking: frequency and gain
        { 1, 3, 40.0, 2000.0, 430, 20 },     // shelf at the top
        { 2, 3, -40.0, 20.0, 30, 400 },      // at the minimum gain: held at H
        { 3, 4, 12.0, 200.0, 230, 220 },     // all-passes sit on the zero line
        { 4, 5, -12.0, 2000.0, 430, 220 },
        { 5, 1, 30.0, 20000.0, 600, 220 },   // high-pass at 20 kHz: held at W
        { 6, 1, 0.0, 5.0, 30, 220 },         // below 20 Hz: held at the left edge
        { 7, 0, 20.0, 200.0, 230, 120 },     // graphic equaliser
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        ASSERT_EQ (c.kind, KgetThumbKind (c.element));
        const auto centre = KgetThumbCentre (c.kind, c.gain, c.frequency, 40.0, -40.0, w, h, zeroLine);
        EXPECT_NEAR (c.x, centre.x, 1);
        EXPECT_EQ (c.y, centre.y);
    }
    // The two FIR elements, 8 and 9, have no thumb, and neither has an index outside the graph.
    EXPECT_EQ (-1, KgetThumbKind (8));
    EXPECT_EQ (-1, KgetThumbKind (9));
    EXPECT_EQ (-1, KgetThumbKind (10));
    EXPECT_TRUE (KthumbMovesGain (0) && ! KthumbMovesFrequency (0));
    EXPECT_TRUE (KthumbMovesFrequency (1) && ! KthumbMovesGain (1));
    EXPECT_TRUE (KthumbMovesGain (3) && KthumbMovesFrequency (3) && KthumbHasHandles (3));
    EXPECT_FALSE (KthumbHasHandles (1));
}

TEST (GraphViewMath, HandlesSetBandwidthAndAngle)
{
    // A handle value of 0 to 1 moves the knob from 30 to 85 pixels off the centre, 55 pixels of
    // travel. An angle of 89.95 is half of it: 30 + 27.5 = 57.5, truncated to 57.
    EXPECT_EQ (30, KgetHandleOffset (KgetHandleValue (3, 0.009999999776482582, 0.0)));
    // 4 octaves lie a hair below 1 in single precision: the offset is truncated
    EXPECT_EQ (84, KgetHandleOffset (KgetHandleValue (5, 4.0, 0.0)));
    EXPECT_EQ (85, KgetHandleOffset (1.0));
    EXPECT_EQ (57, KgetHandleOffset (KgetHandleValue (4, 0.0, 89.95)));

    // a right knob dragged right and a left knob dragged left both widen
    EXPECT_NEAR (0.5, KgetDraggedHandleValue (27.5, true, 30), 1e-12);
    // Starting from offset 30, value 0, a drag of 27.5 of the 55 pixels gives 0.5; for the left
    // knob the sign is reversed.
    EXPECT_NEAR (0.5, KgetDraggedHandleValue (-27.5, false, 30), 1e-12);
    EXPECT_DOUBLE_EQ (0.0, KgetDraggedHandleValue (-100.0, true, 40));
    // The dragged value is held between 0 and 100, so it can exceed the 1 of the outermost knob
    // position.
    EXPECT_DOUBLE_EQ (100.0, KgetDraggedHandleValue (1e6, true, 40));

    // Bandwidth runs from about 0.01 to 4 octaves: 0.01 + 0.5 * 3.99 = 2.005.
    EXPECT_NEAR (2.005, KgetHandleParameter (3, 0.5), 1e-6);
    EXPECT_NEAR (89.95, KgetHandleParameter (4, 0.5), 1e-9);
    // Thumb kinds 3 and 5 write the bandwidth, parameter kind 2; kind 4 writes the angle,
    // parameter kind 4.
    EXPECT_EQ (2, KgetHandleParameterKind (3));
    EXPECT_EQ (2, KgetHandleParameterKind (5));
    EXPECT_EQ (4, KgetHandleParameterKind (4));
}
