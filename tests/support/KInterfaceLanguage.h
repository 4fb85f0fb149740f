#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace KTest
{
    /** The console in another language, as after a restart with it chosen: the settings'
        language, the columns of the three text tables and the application look-and-feels made
        for it (their typeface picked from this computer's fonts), the application one as the
        default look-and-feel. Components made while it lives take their texts in the language.
        Its end puts back the default look-and-feel and the languages it found; the process
        state reset puts back the look-and-feels. Declare it before the components it serves. */
    class KScopedInterfaceLanguage
    {
    public:
        explicit KScopedInterfaceLanguage (int language);
        ~KScopedInterfaceLanguage();

    private:
        int previousLanguage = 0;
        JUCE_DECLARE_NON_COPYABLE (KScopedInterfaceLanguage)
    };

    /** How a text counts as whole: as the look-and-feel draws it, squeezed down to its
        smallest horizontal scale, or only at the font's own width. */
    enum class KTextFit { squeezedAsDrawn, unsqueezed };

    /** The texts that the component and the components inside it cannot show whole: labels,
        text buttons, toggle buttons and the column headings of tables whose text, laid out as
        the look-and-feel draws it, loses characters to an ellipsis or runs outside its area.
        Hidden components and hidden columns are left out. One line per text:
        "<kind> '<text>' in <width> x <height>". */
    juce::StringArray KfindClippedTexts (juce::Component& root, KTextFit fit = KTextFit::squeezedAsDrawn);

    /** Whether the text, laid out in the area as Graphics::drawFittedText lays it out with
        those lines and that smallest horizontal scale, keeps every character and stays inside
        the area: for texts a component paints itself. */
    bool KisTextWhole (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, int maximumLines, float minimumHorizontalScale);
}
