#include "tests/support/KInterfaceLanguage.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/TapviewLookAndFeel.h"

namespace KTest
{
    namespace
    {
        void setLanguage (int language)
        {
            KUtility::KgetSystemSettings().language = language;
            KUtility::KsetTextLanguage (language);
            KUtility::KsetMessageLanguage (language);
            KUtility::KsetShortTextLanguage (language);
        }

        juce::String withoutWhitespace (const juce::String& text)
        {
            return text.removeCharacters (" \t\r\n");
        }

        /** Whether the text, laid out as drawFittedText lays it out, keeps every character and
            stays inside the area. */
        bool fits (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area,
                   juce::Justification justification, int maximumLines, float minimumHorizontalScale)
        {
            if (area.isEmpty())
                return false;

            juce::GlyphArrangement arrangement;
            arrangement.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                       justification, maximumLines, minimumHorizontalScale);

            constexpr float tolerance = 0.5f;
            juce::String shown;
            for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
            {
                const auto& glyph = arrangement.getGlyph (i);
                if (glyph.isWhitespace())
                    continue;
                shown += juce::String::charToString (glyph.getCharacter());
                if (glyph.getLeft() < area.getX() - tolerance || glyph.getRight() > area.getRight() + tolerance
                    || glyph.getBaselineY() > area.getBottom() + tolerance)
                    return false;
            }
            return shown == withoutWhitespace (text);
        }

        juce::String describe (const char* kind, const juce::String& text, const juce::Component& c)
        {
            return juce::String (kind) + " '" + text + "' in " + juce::String (c.getWidth()) + " x " + juce::String (c.getHeight());
        }

        void collect (juce::Component& c, juce::StringArray& clipped, bool isRoot)
        {
            // The root itself may be off the desktop, and so not marked visible.
            if ((! isRoot && ! c.isVisible()) || c.getWidth() <= 0 || c.getHeight() <= 0)
                return;

            auto& lf = c.getLookAndFeel();
            if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && ! label->isBeingEdited()
                                                                && label->getText().isNotEmpty())
            {
                const auto font = lf.getLabelFont (*label);
                const auto area = lf.getLabelBorderSize (*label).subtractedFrom (label->getLocalBounds());
                const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
                if (! fits (font, label->getText(), area.toFloat(), label->getJustificationType(), lines,
                            label->getMinimumHorizontalScale()))
                    clipped.add (describe ("label", label->getText(), c));
            }
            else if (auto* button = dynamic_cast<juce::TextButton*> (&c); button != nullptr && button->getButtonText().isNotEmpty())
            {
                // As the look-and-feel draws a text button.
                const auto font = lf.getTextButtonFont (*button, button->getHeight());
                const int yIndent = juce::jmin (4, button->proportionOfHeight (0.3f));
                const int cornerSize = juce::jmin (button->getHeight(), button->getWidth()) / 2;
                const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
                const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnLeft() ? 4 : 2));
                const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button->isConnectedOnRight() ? 4 : 2));
                const juce::Rectangle<int> area (leftIndent, yIndent, button->getWidth() - leftIndent - rightIndent,
                                                 button->getHeight() - yIndent * 2);
                if (! fits (font, button->getButtonText(), area.toFloat(), juce::Justification::centred, 2, 0.0f))
                    clipped.add (describe ("button", button->getButtonText(), c));
            }
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (&c); toggle != nullptr && toggle->getButtonText().isNotEmpty())
            {
                // As the look-and-feel draws a toggle: the tick box, then the text.
                const float fontSize = juce::jmin (15.0f, (float) toggle->getHeight() * 0.75f);
                const auto area = toggle->getLocalBounds().withTrimmedLeft (juce::roundToInt (fontSize * 1.1f) + 5).withTrimmedRight (2);
                if (! fits (juce::Font (fontSize), toggle->getButtonText(), area.toFloat(), juce::Justification::centredLeft, 10, 0.0f))
                    clipped.add (describe ("toggle", toggle->getButtonText(), c));
            }

            for (auto* child : c.getChildren())
                collect (*child, clipped, false);
        }
    }

    KScopedInterfaceLanguage::KScopedInterfaceLanguage (int language)
        : previousLanguage (KUtility::KgetSystemSettings().language)
    {
        setLanguage (language);
        KUtility::KinstallLookAndFeelFactory();
        if (KUtility::KcreateLookAndFeels())
            if (auto* lookAndFeel = dynamic_cast<juce::LookAndFeel*> (KUtility::KgetSystemSettings().lookAndFeel.get()))
                juce::LookAndFeel::setDefaultLookAndFeel (lookAndFeel);
    }

    KScopedInterfaceLanguage::~KScopedInterfaceLanguage()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        setLanguage (previousLanguage);
    }

    juce::StringArray KfindClippedTexts (juce::Component& root)
    {
        juce::StringArray clipped;
        collect (root, clipped, true);
        return clipped;
    }
}
