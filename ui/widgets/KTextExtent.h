#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** How much room a text takes at a font, for screens that size their labels and columns to
    the text in every language (the versions of a row, KUtility::KgetLocalizedTextVersions).
    Widths are unsqueezed and rounded up to whole pixels. A wide character (Chinese, Japanese,
    Korean) counts at least one em, since the face of another language may not hold it and
    would measure it narrower than the face that draws it. Message thread (fonts). */
namespace KTextExtent
{
    /** The width of the text's widest line. */
    int KgetWidth (const juce::Font& font, const juce::String& text);

    /** The widest of the texts. */
    int KgetWidestWidth (const juce::Font& font, const juce::StringArray& texts);

    /** The lines the text takes when a label of the width draws it wrapped: each of its own
        lines, broken between words where it is wider than the width (at least 1). */
    int KgetLineCount (const juce::Font& font, const juce::String& text, int width);

    /** The most lines any of the texts takes at the width. */
    int KgetMostLineCount (const juce::Font& font, const juce::StringArray& texts, int width);

    /** The height a label of the width (with the framework's border of 1 by 5 pixels) needs to
        show each of the texts whole, wrapped between words; never below atLeast. */
    int KgetLabelHeight (const juce::Font& font, const juce::StringArray& texts, int labelWidth, int atLeast);

    /** The width a label needs to show the widest of the texts on its lines; never below atLeast. */
    int KgetLabelWidth (const juce::Font& font, const juce::StringArray& texts, int atLeast);

    /** The width a text button of the height needs to show the widest of the texts between the
        indents its look-and-feel leaves; never below atLeast. */
    int KgetTextButtonWidth (juce::TextButton& button, int height, const juce::StringArray& texts, int atLeast);

    /** The width a combo box of the height needs to show the widest of the texts in its label,
        beside its arrow, as the application's look-and-feel places them; never below atLeast. */
    int KgetComboBoxWidth (juce::ComboBox& box, int height, const juce::StringArray& texts, int atLeast);
}
