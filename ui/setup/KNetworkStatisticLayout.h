#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

/** Where the texts of the network setup screen's UDP statistic stand: the counts beside the
    statistic button, the thirteen column labels under the histogram with the axis caption
    left of them, and the share above each bar. Every text gets a box as wide as its text at
    its font, none over another, so that none is cut to an ellipsis however narrow the columns
    are or however long the language's words: the counts line takes a smaller font or a second
    line, a column label that meets its neighbour steps down a row (all of them take a smaller
    font where the rows would run past the bottom limit), and a share that meets another moves
    up or down a line (into its bar where the box ends above). Message thread (fonts). */
namespace KNetworkStatisticLayout
{
    constexpr int kNumColumns = 13;

    /** What the display shows, in the screen's coordinates. */
    struct KInput
    {
        juce::Rectangle<int> box;        ///< the histogram's white box
        juce::Rectangle<int> countsRow;  ///< beside the statistic button, to the section's edge
        int captionLeft = 0;             ///< where the axis caption may begin at the earliest
        int bottomLimit = 1 << 20;       ///< the lowest the column labels may reach
        std::array<juce::uint32, kNumColumns> counters {};
        juce::uint32 sent = 0;
        juce::uint32 failed = 0;
        float captionHeight = 15.0f;     ///< the counts line's font height at most
        float labelHeight = 12.0f;       ///< the column labels, the axis caption and the shares
    };

    enum class KTextKind
    {
        counts,
        axisCaption,
        columnLabel,
        share
    };

    struct KText
    {
        KTextKind kind = KTextKind::counts;
        int column = -1;                 ///< of a column label or a share
        juce::String text;
        juce::Rectangle<int> bounds;     ///< as wide as the text at the font, or wider
        float fontHeight = 0.0f;
    };

    /** The column label texts, "1" to "2000" and "Failed". */
    const std::array<const char*, kNumColumns>& KgetColumnLabels();

    /** Every text of the display; the shares only while something was sent. */
    std::vector<KText> Klayout (const KInput& input);

    /** The width a text takes at the font height, in whole pixels. */
    int KgetTextWidth (const juce::String& text, float fontHeight);
}
