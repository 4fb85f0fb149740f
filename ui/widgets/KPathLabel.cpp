#include "ui/widgets/KPathLabel.h"

#include "ui/widgets/KTextExtent.h"

KPathLabel::KPathLabel()
{
    // Whole characters or none: a squeezed path is as hard to read as a cut one.
    setMinimumHorizontalScale (1.0f);
}

void KPathLabel::KsetPath (const juce::String& newPath)
{
    path = newPath;
    kfit();
}

juce::String KPathLabel::KgetFittingEnd (const juce::String& path, const juce::Font& font, int width)
{
    if (KTextExtent::KgetWidth (font, path) <= width)
        return path;

    const juce::String ellipsis = juce::String::charToString (kEllipsis);
    // The most characters of the path's end that fit after the ellipsis.
    int lower = 0, upper = path.length();
    while (lower < upper)
    {
        const int count = (lower + upper + 1) / 2;
        if (KTextExtent::KgetWidth (font, ellipsis + path.getLastCharacters (count)) <= width)
            lower = count;
        else
            upper = count - 1;
    }

    auto end = path.getLastCharacters (lower);
    // From a separator on, where one lies within: a whole folder name reads better than half.
    const int separator = end.indexOfChar (juce::File::getSeparatorChar());
    if (separator > 0)
        end = end.substring (separator);
    return ellipsis + end;
}

int KPathLabel::KgetTextWidth()
{
    return getLookAndFeel().getLabelBorderSize (*this).subtractedFrom (getLocalBounds()).getWidth();
}

void KPathLabel::resized()
{
    juce::Label::resized();
    kfit();
}

void KPathLabel::kfit()
{
    // Measured in the font the look-and-feel draws the label with.
    setText (KgetFittingEnd (path, getLookAndFeel().getLabelFont (*this), KgetTextWidth()), juce::dontSendNotification);
    setTooltip (path);
}
