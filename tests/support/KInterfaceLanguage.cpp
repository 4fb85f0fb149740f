/*
 * Puts the program into a chosen interface language for a test and finds the texts that are then
 * cut off. The scoped object sets the language everywhere before it makes the look-and-feels, and
 * undoes both at its end. The search walks a component tree, rebuilds for each known kind of
 * control the font and text area its drawing uses, and lets one layout check decide. That same
 * check serves callers who paint their own text, so all results share its tolerances.
 */
#include "tests/support/KInterfaceLanguage.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/TapviewLookAndFeel.h"

namespace KTest
{
    namespace
    {
        // The settings and the three text tables are written together, as a mix would show texts
        // of two languages at once. Both the start and the end of the scoped object go through
        // here.
        void setLanguage (int language)
        {
            KUtility::KgetSystemSettings().language = language;
            KUtility::KsetTextLanguage (language);
            KUtility::KsetMessageLanguage (language);
            KUtility::KsetShortTextLanguage (language);
        }

        // Wrapping may drop or move blanks and line breaks, so the comparison in fits leaves them
        // out on both sides.
        juce::String withoutWhitespace (const juce::String& text)
        {
            return text.removeCharacters (" \t\r\n");
        }

        /** Whether the text, laid out as drawFittedText lays it out, keeps every character and
            stays inside the area. */
        bool fits (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, int maximumLines, float minimumHorizontalScale)
        {
            // An area without width or height counts as too small even for an empty text; in any
            // other area an empty text fits.
            if (area.isEmpty())
                return false;

            juce::GlyphArrangement arrangement;
            // This call may squeeze the text, wrap it to maximumLines and, if it still does not
            // fit, end it with an ellipsis.
            arrangement.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                       justification, maximumLines, minimumHorizontalScale);

            constexpr float tolerance = 0.5f;
            // A glyph's box holds the font's whole ascent; it may reach into the 1-pixel
            // border above the text area without losing anything that is drawn.
            constexpr float ascentAllowance = 1.0f;
            juce::String shown;
            for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
            {
                const auto& glyph = arrangement.getGlyph (i);
                if (glyph.isWhitespace())
                    continue;
                // Gathering the laid-out characters exposes an ellipsis: "Volume" cut to "Vol..."
                // no longer equals the text, though every glyph lies inside the area.
                shown += juce::String::charToString (glyph.getCharacter());
                const auto bounds = glyph.getBounds();
                // The lower edge is tested with the baseline, not the box, so descenders may hang
                // below the area. With an area from y 0 to 20, a glyph's top may reach -1.5 and
                // its baseline 20.5.
                if (bounds.getX() < area.getX() - tolerance || bounds.getRight() > area.getRight() + tolerance
                    || bounds.getY() < area.getY() - ascentAllowance - tolerance || glyph.getBaselineY() > area.getBottom() + tolerance)
                    return false;
            }
            return shown == withoutWhitespace (text);
        }

        juce::String describe (const char* kind, const juce::String& text, const juce::Component& c)
        {
            return juce::String (kind) + " '" + text + "' in " + juce::String (c.getWidth()) + " x " + juce::String (c.getHeight());
        }

        /** The smallest scale a text may be squeezed to under the rule. */
        float smallestScale (KTextFit fit, float asDrawn)
        {
            // Callers that pass 0 for asDrawn ask JUCE for its default smallest scale; 1 forbids
            // any squeezing.
            return fit == KTextFit::unsqueezed ? 1.0f : asDrawn;
        }

        /** The visible column headings of a table header, as LookAndFeel_V2 draws them: bold at
            half the header's height, 4 pixels in from each side, on one line. */
        void collectHeadings (juce::TableHeaderComponent& header, juce::StringArray& clipped, KTextFit fit)
        {
            const juce::Font font ((float) header.getHeight() * 0.5f, juce::Font::bold);
            for (int index = 0; index < header.getNumColumns (true); ++index)
            {
                // The index counts visible columns only, as does the loop's limit; both flags must
                // agree, or hidden columns would shift the headings.
                const int id = header.getColumnIdOfIndex (index, true);
                const auto name = header.getColumnName (id);
                const int width = header.getColumnWidth (id);
                if (name.isEmpty())
                    continue;
                // A column 100 wide leaves 92 for its heading. At 8 or less the area is empty, so
                // any heading there is reported.
                const juce::Rectangle<float> area (4.0f, 0.0f, (float) width - 8.0f, (float) header.getHeight());
                if (! fits (font, name, area, juce::Justification::centredLeft, 1, smallestScale (fit, 0.0f)))
                    clipped.add ("heading '" + name + "' in " + juce::String (width) + " x " + juce::String (header.getHeight()));
            }
        }

        // Visits a component before its children. A hidden or zero-sized component ends the walk
        // there, so nothing below it is reported.
        void collect (juce::Component& c, juce::StringArray& clipped, bool isRoot, KTextFit fit)
        {
            // The root itself may be off the desktop, and so not marked visible.
            if ((! isRoot && ! c.isVisible()) || c.getWidth() <= 0 || c.getHeight() <= 0)
                return;

            auto& lf = c.getLookAndFeel();
            // A label being edited is not measured, but its children are still visited below.
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! label->isBeingEdited()
                                                                && label->getText().isNotEmpty())
            {
                const auto font = lf.getLabelFont (*label);
                const auto area = lf.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
                // Only whole lines count: a height of 40 with a font of 15 gives 2 lines. A label
                // lower than its font still gets one, since zero lines could hold nothing.
                const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
                if (! fits (font, label->getText(), area.toFloat(), label->getJustificationType(), lines,
                            smallestScale (fit, label->getMinimumHorizontalScale())))
                    clipped.add (describe ("label", label->getText(), c));
            }
            else if (auto* button = dynamic_cast<juce::TextButton*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
            {
                // As the look-and-feel draws a text button.
                const auto font = lf.getTextButtonFont (*button, button->getHeight());
                // For a button of 80 x 24 with a font height of 15, yIndent is 4, cornerSize 12
                // and fontHeight 9. Both side indents become 8, leaving 64 x 16 for the text; a
                // side joined to another button would get 5 instead.
                const int yIndent = juce::jmin (4, button->proportionOfHeight (0.3f));
                const int cornerSize = juce::jmin (button->getHeight(), button->getWidth()) / 2;
                const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
                const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnLeft() ? 4 : 2));
                const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnRight() ? 4 : 2));
                const juce::Rectangle<int> area (leftIndent, yIndent, button->getWidth() - leftIndent - rightIndent,
                                                 button->getHeight() - yIndent * 2);
                if (! fits (font, button->getButtonText(), area.toFloat(), juce::Justification::centred, 2, smallestScale (fit, 0.0f)))
                    clipped.add (describe ("button", button->getButtonText(), c));
            }
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c); toggle != nullptr && toggle->getButtonText().isNotEmpty())
            {
                // As the look-and-feel draws a toggle: the tick box, then the text.
                const float fontSize = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
                // A toggle 100 wide and 16 high has a font size of 12, loses 18 pixels on the left
                // and 2 on the right, and keeps 80 for its text.
                const auto area = toggle->getLocalBounds().withTrimmedLeft (juce::roundToInt (fontSize * 1.1f) + 5).withTrimmedRight (2);
                if (! fits (juce::Font (fontSize), toggle->getButtonText(), area.toFloat(), juce::Justification::centredLeft, 10,
                            smallestScale (fit, 0.0f)))
                    clipped.add (describe ("toggle", toggle->getButtonText(), c));
            }
            else if (auto* header = dynamic_cast<juce::TableHeaderComponent*> (&c))
            {
                collectHeadings (*header, clipped, fit);
            }

            for (auto* child : c.getChildren())
                collect (*child, clipped, false, fit);
        }
    }

    KScopedInterfaceLanguage::KScopedInterfaceLanguage (int language)
        : previousLanguage (KUtility::KgetSystemSettings().language)
    {
        // The language must be set first, because the look-and-feels are made for the language in
        // force.
        setLanguage (language);
        KUtility::KinstallLookAndFeelFactory();
        // When the making or the cast fails, the default look-and-feel stays as it was. JUCE does
        // not own the default it is given; the settings keep holding it.
        if (KUtility::KcreateLookAndFeels())
            if (auto* lookAndFeel = dynamic_cast<juce::LookAndFeel*> (KUtility::KgetSystemSettings().lookAndFeel.get()))
                juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    }

    KScopedInterfaceLanguage::~KScopedInterfaceLanguage()
    {
        // Null makes JUCE use its own built-in default again, so it no longer points at the object
        // the settings hold.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        setLanguage (previousLanguage);
    }

    bool KisTextWhole (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, int maximumLines, float minimumHorizontalScale)
    {
        return fits (font, text, area, justification, maximumLines, minimumHorizontalScale);
    }

    juce::StringArray KfindClippedTexts (juce::Component& root, KTextFit fit)
    {
        juce::StringArray clipped;
        // The root is flagged so that its own visibility is ignored; its size still has to be
        // above zero.
        collect (root, clipped, true, fit);
        return clipped;
    }
}
