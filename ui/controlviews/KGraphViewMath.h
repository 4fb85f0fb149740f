#pragma once

#include <juce_graphics/juce_graphics.h>

/** The plot arithmetic of the graph view and its thumbs, kept apart from the components so
    that it can be checked without a window. The plot starts 30 pixels from the left and 20
    from the top; W and H are its width and height; the frequency axis is logarithmic from
    20 Hz to 20 kHz, the dB axis linear from the maximum gain (top) to the minimum (bottom). */
namespace KGraphViewMath
{
    constexpr int kPlotLeft = 30;
    constexpr int kPlotTop = 20;
    constexpr double kLowestFrequency = 20.0;
    constexpr double kHighestFrequency = 20000.0;

    /** The x pixel of a frequency, truncated toward zero (not held within the plot). */
    int KfrequencyToX (double frequency, int plotWidth) noexcept;

    /** The frequency at a distance from the plot's left edge, held within the plot
        (20 Hz to 20 kHz); a plot without width gives 20 Hz. */
    double KxToFrequency (double offset, int plotWidth) noexcept;

    /** The y pixel of a gain (top = maximum gain); equal gains give the plot's top. */
    double KgainToY (double gain, double maximumGain, double minimumGain, int plotHeight) noexcept;

    /** The gain at a distance from the plot's top, held within the plot (the displayed range);
        a plot without height gives the maximum gain. */
    double KyToGain (double offset, double maximumGain, double minimumGain, int plotHeight) noexcept;

    /** The y pixel of a phase in radians, +pi at the top and -pi at the bottom. */
    double KphaseToY (double phase, int plotHeight) noexcept;

    // --- the two gain combos ---

    constexpr int kNumMaximumGainItems = 9;
    constexpr int kNumMinimumGainItems = 8;

    /** The item texts (ID = index + 1), as the combos show them. */
    extern const char* const kMaximumGainTexts[kNumMaximumGainItems];
    extern const char* const kMinimumGainTexts[kNumMinimumGainItems];

    /** The value in dB of an item ID; 0 for an ID outside the list. */
    double KgetMaximumGainItemValue (int itemID) noexcept;
    double KgetMinimumGainItemValue (int itemID) noexcept;

    /** The item to show for a stored gain: the nearest item value (a tie takes the higher
        value), so a gain outside the list is shown at the list's end. */
    int KgetMaximumGainItem (double gain) noexcept;
    int KgetMinimumGainItem (double gain) noexcept;

    // --- thumbs ---

    /** The thumb kind of a graph element: 3 for the peaking equaliser and the shelves, 4 and 5
        for the all-passes, 1 for the high- and low-pass, 0 for the graphic equaliser; -1 for the
        FIR elements and anything outside 0 to 9 (no thumbs). */
    int KgetThumbKind (int element) noexcept;

    /** Whether the kind moves the gain (vertically) or the frequency (horizontally). */
    bool KthumbMovesGain (int kind) noexcept;
    bool KthumbMovesFrequency (int kind) noexcept;

    /** Whether the kind has the two side knobs (bandwidth or angle). */
    bool KthumbHasHandles (int kind) noexcept;

    /** Where a band's thumb sits: x at its frequency, y at its gain (kinds 0, 2, 3) or on the
        zero line (kinds 1, 4, 5); x held within [30, W], y within [20, H]. */
    juce::Point<int> KgetThumbCentre (int kind, double gain, double frequency, double maximumGain,
                                      double minimumGain, int plotWidth, int plotHeight, int zeroLine) noexcept;

    /** The side knobs' place 0 to 1 for a bandwidth in octaves (kinds 3 and 5) or an angle in
        degrees (kind 4). */
    double KgetHandleValue (int kind, double bandwidth, double angle) noexcept;

    /** The knobs' distance from the thumb's centre in pixels: 30 at value 0, 85 at value 1. */
    int KgetHandleOffset (double handleValue) noexcept;

    /** The knobs' value after a drag of dx pixels (already divided) of one knob that started at
        startOffset pixels from the centre, held within [0, 100] (the parameter's own limits
        then apply). */
    double KgetDraggedHandleValue (double dx, bool rightKnob, int startOffset) noexcept;

    /** The bandwidth (kinds 3, 5) or angle (kind 4) of a knob value. */
    double KgetHandleParameter (int kind, double handleValue) noexcept;

    /** The parameter kind the knobs set: 2 bandwidth for kinds 3 and 5, 4 angle for kind 4. */
    int KgetHandleParameterKind (int kind) noexcept;
}
