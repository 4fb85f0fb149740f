#include "ui/widgets/KTextExtent.h"

#include <cmath>

namespace
{
    // The border a label leaves around its text unless told otherwise.
    constexpr int kLabelBorderX = 5;
    constexpr int kLabelBorderY = 1;

    /** Chinese, Japanese and Korean characters and their full-width forms. */
    bool isWide (juce::juce_wchar c) noexcept
    {
        return (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff)
            || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) || (c >= 0xffe0 && c <= 0xffe6)
            || (c >= 0x20000 && c <= 0x3fffd);
    }

    /** The width of one line, unsqueezed. */
    float lineWidth (const juce::Font& font, const juce::String& line)
    {
        const float measured = font.getStringWidthFloat (line);
        int wide = 0;
        juce::String narrow;
        for (auto p = line.getCharPointer(); ! p.isEmpty(); ++p)
        {
            if (isWide (*p))
                ++wide;
            else
                narrow += *p;
        }
        if (wide == 0)
            return measured;
        return juce::jmax (measured, (float) wide * font.getHeight() + font.getStringWidthFloat (narrow));
    }

    int roundUp (float width) noexcept
    {
        return (int) std::ceil (width - 0.001f);
    }

    /** The lines one paragraph (no line break) takes at the width: broken between words, and
        inside a word that alone is wider than the width, as a label breaks it. */
    int paragraphLines (const juce::Font& font, const juce::String& paragraph, int width)
    {
        const auto fits = [&font, width] (const juce::String& line) { return roundUp (lineWidth (font, line)) <= width; };
        int lines = 1;
        juce::String line;
        for (const auto& word : juce::StringArray::fromTokens (paragraph, " \t", {}))
        {
            if (word.isEmpty())
                continue;
            const auto candidate = line.isEmpty() ? word : line + " " + word;
            if (fits (candidate))
            {
                line = candidate;
                continue;
            }
            if (line.isNotEmpty())
                ++lines;
            line.clear();
            // A word wider than the width is broken between its characters.
            for (auto p = word.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto longer = line + juce::String::charToString (*p);
                if (line.isNotEmpty() && ! fits (longer))
                {
                    ++lines;
                    line = juce::String::charToString (*p);
                }
                else
                {
                    line = longer;
                }
            }
        }
        return lines;
    }
}

namespace KTextExtent
{
    int KgetWidth (const juce::Font& font, const juce::String& text)
    {
        float widest = 0.0f;
        for (const auto& line : juce::StringArray::fromLines (text))
            widest = juce::jmax (widest, lineWidth (font, line));
        return roundUp (widest);
    }

    int KgetWidestWidth (const juce::Font& font, const juce::StringArray& texts)
    {
        int widest = 0;
        for (const auto& text : texts)
            widest = juce::jmax (widest, KgetWidth (font, text));
        return widest;
    }

    int KgetLineCount (const juce::Font& font, const juce::String& text, int width)
    {
        int lines = 0;
        for (const auto& paragraph : juce::StringArray::fromLines (text))
            lines += paragraphLines (font, paragraph, juce::jmax (1, width));
        return juce::jmax (1, lines);
    }

    int KgetMostLineCount (const juce::Font& font, const juce::StringArray& texts, int width)
    {
        int most = 1;
        for (const auto& text : texts)
            most = juce::jmax (most, KgetLineCount (font, text, width));
        return most;
    }

    int KgetLabelHeight (const juce::Font& font, const juce::StringArray& texts, int labelWidth, int atLeast)
    {
        const int lines = KgetMostLineCount (font, texts, labelWidth - 2 * kLabelBorderX);
        return juce::jmax (atLeast, lines * roundUp (font.getHeight()) + 2 * kLabelBorderY);
    }

    int KgetLabelWidth (const juce::Font& font, const juce::StringArray& texts, int atLeast)
    {
        return juce::jmax (atLeast, KgetWidestWidth (font, texts) + 2 * kLabelBorderX);
    }

    int KgetTextButtonWidth (juce::TextButton& button, int height, const juce::StringArray& texts, int atLeast)
    {
        // As the framework draws a button's text: an indent of at most 60 % of the font's
        // height on either side, less where the rounded corners are small.
        const auto font = button.getLookAndFeel().getTextButtonFont (button, height);
        const int textWidth = KgetWidestWidth (font, texts);
        const int indent = juce::jmin (juce::roundToInt (font.getHeight() * 0.6f), 2 + height / 4);
        return juce::jmax (atLeast, textWidth + 2 * indent);
    }

    int KgetComboBoxWidth (juce::ComboBox& box, int height, const juce::StringArray& texts, int atLeast)
    {
        // The label stands 1 pixel in and ends 3 pixels into the arrow's square of the box's
        // height (the framework's placing, which the application look-and-feel keeps), and
        // leaves its own border around the text.
        const auto font = box.getLookAndFeel().getComboBoxFont (box);
        return juce::jmax (atLeast, KgetWidestWidth (font, texts) + 2 * kLabelBorderX + height - 3);
    }
}
