#include "ui/setup/KNetworkStatisticLayout.h"

#include "foundation/KLocalizedText.h"
#include "ui/widgets/KTextExtent.h"

namespace
{
    using namespace KNetworkStatisticLayout;

    // Interface texts.
    constexpr int kSentRow = 767;
    constexpr int kFailedRow = 768;
    constexpr int kResponseTimeRow = 769;

    constexpr int kLabelGap = 2;          // between the box and the first row of labels
    constexpr int kCaptionGap = 5;        // between the axis caption and the first column
    constexpr int kTextPadding = 2;       // beside a text, so that neighbours never touch
    constexpr float kSmallestHeight = 9.0f;
    constexpr float kHeightStep = 0.5f;
    constexpr const char* kCountsGap = "      "; // between the sent and the failed count

    /** A line's height for the font height. */
    int lineHeight (float fontHeight)
    {
        return (int) std::ceil (fontHeight) + 2;
    }

    /** A box of the text's width (padded) centred on x, at the top y. */
    juce::Rectangle<int> centredOn (int x, int y, const juce::String& text, float fontHeight)
    {
        const int width = KgetTextWidth (text, fontHeight) + kTextPadding;
        return { x - width / 2, y, width, lineHeight (fontHeight) };
    }

    bool meetsAny (const juce::Rectangle<int>& bounds, const std::vector<KText>& placed)
    {
        for (const auto& other : placed)
            if (other.bounds.intersects (bounds))
                return true;
        return false;
    }

    /** The largest font height from start down to the smallest that fits the width; the
        smallest when none does. */
    float fittingHeight (const juce::String& text, int width, float start)
    {
        for (auto height = start; height > kSmallestHeight; height -= kHeightStep)
            if (KgetTextWidth (text, height) <= width)
                return height;
        return kSmallestHeight;
    }

    void layoutCounts (const KInput& input, std::vector<KText>& texts)
    {
        const auto sentText = KUtility::KgetLocalizedText (kSentRow) + juce::String (input.sent);
        const auto failedText = KUtility::KgetLocalizedText (kFailedRow) + " : " + juce::String (input.failed);
        const auto row = input.countsRow;

        // One line while a smaller font still fits it, else the failed count under the sent.
        const auto line = sentText + kCountsGap + failedText;
        const auto height = fittingHeight (line, row.getWidth(), input.captionHeight);
        if (KgetTextWidth (line, height) <= row.getWidth() || row.getHeight() < 2 * lineHeight (kSmallestHeight))
        {
            const int width = juce::jmax (row.getWidth(), KgetTextWidth (line, height));
            texts.push_back ({ KTextKind::counts, -1, line, row.withWidth (width), height });
            return;
        }

        const auto half = (float) (row.getHeight() / 2 - 2);
        const auto twoLineHeight = juce::jmin (fittingHeight (sentText, row.getWidth(), half),
                                               fittingHeight (failedText, row.getWidth(), half));
        auto area = row;
        for (const auto& part : { sentText, failedText })
        {
            const auto partRow = area.removeFromTop (row.getHeight() / 2);
            const int width = juce::jmax (row.getWidth(), KgetTextWidth (part, twoLineHeight));
            texts.push_back ({ KTextKind::counts, -1, part, partRow.withWidth (width), twoLineHeight });
        }
    }

    /** The column labels at the font height, each down a row for every row where it would
        meet one before it. */
    std::vector<KText> columnLabelsAt (const KInput& input, int columnWidth, float height)
    {
        const auto& box = input.box;
        const int rowStep = lineHeight (height);
        std::vector<KText> placed;
        for (int i = 0; i < kNumColumns; ++i)
        {
            const juce::String text (KgetColumnLabels()[(size_t) i]);
            const int centre = box.getX() + i * columnWidth + columnWidth / 2;
            auto bounds = centredOn (centre, box.getBottom() + kLabelGap, text, height);
            while (meetsAny (bounds, placed))
                bounds.translate (0, rowStep);
            placed.push_back ({ KTextKind::columnLabel, i, text, bounds, height });
        }
        return placed;
    }

    void layoutColumnLabels (const KInput& input, int columnWidth, std::vector<KText>& texts)
    {
        const auto& box = input.box;
        const auto lowest = [] (const std::vector<KText>& labels)
        {
            int bottom = 0;
            for (const auto& label : labels)
                bottom = juce::jmax (bottom, label.bounds.getBottom());
            return bottom;
        };

        // Narrow columns take a smaller font rather than rows past the limit.
        auto height = input.labelHeight;
        auto placed = columnLabelsAt (input, columnWidth, height);
        while (lowest (placed) > input.bottomLimit && height - kHeightStep >= kSmallestHeight)
        {
            height -= kHeightStep;
            placed = columnLabelsAt (input, columnWidth, height);
        }

        const auto caption = KUtility::KgetLocalizedText (kResponseTimeRow);
        const int captionRight = box.getX() - kCaptionGap;
        // Right-aligned to the first column; a caption longer than the room before it takes a
        // smaller font rather than running out of the section.
        const auto captionHeight = fittingHeight (caption, captionRight - input.captionLeft - kTextPadding, input.labelHeight);
        const int width = KgetTextWidth (caption, captionHeight) + kTextPadding;
        texts.push_back ({ KTextKind::axisCaption, -1, caption,
                           { captionRight - width, box.getBottom() + kLabelGap, width, lineHeight (captionHeight) }, captionHeight });
        texts.insert (texts.end(), placed.begin(), placed.end());
    }

    void layoutShares (const KInput& input, int columnWidth, std::vector<KText>& texts)
    {
        const auto& box = input.box;
        if (input.sent == 0)
            return;

        const int rowStep = lineHeight (input.labelHeight);
        // A share stands on its bar inside the box: above the box it would meet the counts.
        const int highest = box.getY() + 1;
        const int lowest = box.getBottom() - rowStep;
        std::vector<KText> placed;
        for (int i = 0; i < kNumColumns; ++i)
        {
            const auto counter = input.counters[(size_t) i];
            if (counter == 0)
                continue;

            // A whole percent (integer division), shown with one decimal.
            const auto text = juce::String ((double) ((juce::uint64) counter * 100 / input.sent), 1) + "%";
            const int barHeight = (int) ((juce::uint64) counter * 98 / input.sent);
            const int centre = box.getX() + i * columnWidth + columnWidth / 2;
            auto bounds = centredOn (centre, juce::jlimit (highest, lowest, box.getBottom() - barHeight - rowStep), text, input.labelHeight);
            bounds = bounds.withX (juce::jlimit (box.getX(), juce::jmax (box.getX(), box.getRight() - bounds.getWidth()), bounds.getX()));

            // Where it meets another, the nearest free line above or below.
            const auto start = bounds;
            for (int step = 1; meetsAny (bounds, placed) && step <= 2 * kNumColumns; ++step)
            {
                const int offset = (step + 1) / 2 * rowStep * (step % 2 == 1 ? -1 : 1);
                const int y = start.getY() + offset;
                if (y >= highest && y <= lowest)
                    bounds = start.withY (y);
            }
            placed.push_back ({ KTextKind::share, i, text, bounds, input.labelHeight });
        }
        texts.insert (texts.end(), placed.begin(), placed.end());
    }
}

namespace KNetworkStatisticLayout
{
    const std::array<const char*, kNumColumns>& KgetColumnLabels()
    {
        static const std::array<const char*, kNumColumns> labels { "1", "2", "3", "5", "10", "20", "30", "50", "100",
                                                                   "500", "1000", "2000", "Failed" };
        return labels;
    }

    int KgetTextWidth (const juce::String& text, float fontHeight)
    {
        return KTextExtent::KgetWidth (juce::Font (fontHeight), text);
    }

    std::vector<KText> Klayout (const KInput& input)
    {
        std::vector<KText> texts;
        const int columnWidth = input.box.getWidth() / kNumColumns;
        layoutCounts (input, texts);
        layoutColumnLabels (input, columnWidth, texts);
        layoutShares (input, columnWidth, texts);
        return texts;
    }
}
