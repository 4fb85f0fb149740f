/*
 * Draws text turned by quarter or half turns, and a variant that draws rows of texts. Both paint
 * in the label's own unturned coordinates; resized() sets a component transform that turns the
 * result, so the painting code needs no knowledge of the rotation. The setters only store values,
 * and the caller triggers the layout or repaint that shows them.
 */
#include "ui/widgets/KRotatableLabel.h"

namespace
{
    constexpr int kMaxTextLines = 100;

    // Rows are inset by 1 pixel left and right and 1 below; texts by 5 on the left.
    constexpr int kRowInset = 1;
    constexpr int kRowTextLeft = 5;
    constexpr int kRowTextInset = 4;
}

KRotatableLabel::KRotatableLabel() = default;

KRotatableLabel::KRotatableLabel (juce::Colour background, juce::Colour text)
    : textColour (text), backgroundColour (background)
{
}

void KRotatableLabel::KsetRotationAndJustification (int newRotation, int newJustification)
{
    rotation = newRotation;
    justification = newJustification;
}

void KRotatableLabel::KsetColours (juce::Colour background, juce::Colour newTextColour)
{
    backgroundColour = background;
    textColour = newTextColour;
}

// With w = 100 and h = 20, rotation 1 sends the top-left corner (0, 0) to (0, 100) and the
// top-right corner (100, 0) to (0, 0), so the text reads upwards.
void KRotatableLabel::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Maps a point (a, b) of the label to (a', b'); both quarter turns translate by the width,
    // also for a label that is not square.
    switch (rotation)
    {
        case 1: setTransform (juce::AffineTransform (0.0f, 1.0f, 0.0f, -1.0f, 0.0f, w)); break;
        case 2: setTransform (juce::AffineTransform (-1.0f, 0.0f, w, 0.0f, -1.0f, h)); break;
        case 3: setTransform (juce::AffineTransform (0.0f, -1.0f, w, 1.0f, 0.0f, 0.0f)); break;
        default: break;
    }
}

juce::Justification KRotatableLabel::KgetTextJustification() const noexcept
{
    if (justification == 0)
        return juce::Justification::centredTop;
    return justification == 1 ? juce::Justification::topLeft : juce::Justification::topRight;
}

void KRotatableLabel::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    if (text.isEmpty() || getWidth() <= 0 || getHeight() <= 0 || ! g.getClipBounds().intersects (getLocalBounds()))
        return;

    g.setFont (juce::Font (fontHeight, juce::Font::plain));
    g.setColour (textColour);
    g.drawFittedText (text, 0, 0, getWidth(), getHeight(), KgetTextJustification(), kMaxTextLines, 0.0f);
}

KRotatableLabelList::KRotatableLabelList (juce::Colour background, juce::Colour text)
    : KRotatableLabel (background, text)
{
}

void KRotatableLabelList::KsetTexts (const juce::String* texts, int count)
{
    rowTexts = texts;
    numRows = count;
}

// paint() reads this array with the row numbers of rowTexts, so the lengths must match; call
// KsetTexts first, as numRows starts at 0. Null with a matching count turns the replacements off.
void KRotatableLabelList::KsetAlternativeTexts (const juce::String* texts, int count)
{
    if (count == numRows)
        alternativeTexts = texts;
}

void KRotatableLabelList::paint (juce::Graphics& g)
{
    if (rowTexts == nullptr || numRows < 1)
        return;

    const int h = KgetRowHeight();
    const int w = getWidth();

    g.setColour (KgetBackgroundColour());
    for (int i = 0; i < numRows; ++i)
        g.fillRect (kRowInset, i * h, w - 2 * kRowInset, h - kRowInset);

    // The row height doubles as the font height here; KgetFontHeight() plays no part.
    g.setFont (juce::Font ((float) h, juce::Font::plain));
    g.setColour (KgetTextColour());
    for (int i = 0; i < numRows; ++i)
    {
        const bool replaced = alternativeTexts != nullptr && alternativeTexts[i].isNotEmpty();
        g.drawText (replaced ? alternativeTexts[i] : rowTexts[i], kRowTextLeft, i * h, w - kRowTextInset, h, KgetTextJustification(), true);
    }
}
