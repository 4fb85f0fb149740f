#pragma once

#include "foundation/KLookAndFeelSeam.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The dark touch-panel theme of the panel screens: white and green on black, rounded green
    outlines, 28-pixel type in the language's preferred typeface (the platform's default face
    when none of them is installed). The three label variants differ only in the height of
    label text. Message thread. */
class TapviewLookAndFeel : public juce::LookAndFeel_V3,
                           public KSharedLookAndFeel
{
public:
    /** The outline green of buttons, boxes and editors, and the colours of the theme. */
    static constexpr juce::uint32 kOutlineColour = 0xff38a401;
    static constexpr juce::uint32 kDarkGreen = 0xff1b4201;
    static constexpr juce::uint32 kBrightGreen = 0xff019b08;
    static constexpr juce::uint32 kDisabledOutlineColour = 0xff303030;
    static constexpr juce::uint32 kDisabledTextColour = 0xff555555;
    static constexpr float kCornerSize = 10.0f;
    static constexpr float kOutlineThickness = 2.0f;
    static constexpr float kFontHeight = 28.0f;

    /** Reads the typefaces installed on this computer, the faces of font collections among
        them (the application's look-and-feel makes a font of such a face). */
    TapviewLookAndFeel();

    /** Takes the given list as the installed typefaces (a test's known world). */
    explicit TapviewLookAndFeel (const juce::StringArray& installedTypefaceNames);

    ~TapviewLookAndFeel() override = default;

    /** The chosen typeface; empty when none of the preferred ones is installed. */
    const juce::String& KgetFontName() const noexcept { return fontName; }

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

protected:
    /** Height of label text of this variant. */
    virtual float KgetLabelFontHeight() const { return kFontHeight; }

private:
    /** A plain font of the height in the chosen typeface. */
    juce::Font KmakeFont (float height) const;

    juce::String fontName;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TapviewLookAndFeel)
};

class TapviewSmallLabelLookAndFeel : public TapviewLookAndFeel
{
public:
    using TapviewLookAndFeel::TapviewLookAndFeel;

protected:
    float KgetLabelFontHeight() const override { return 20.0f; }
};

class TapviewMediumLabelLookAndFeel : public TapviewLookAndFeel
{
public:
    using TapviewLookAndFeel::TapviewLookAndFeel;

protected:
    float KgetLabelFontHeight() const override { return 24.0f; }
};

class TapviewLargeLabelLookAndFeel : public TapviewLookAndFeel
{
public:
    using TapviewLookAndFeel::TapviewLookAndFeel;

protected:
    float KgetLabelFontHeight() const override { return 28.0f; }
};

namespace KUtility
{
    /** Installs the factory that makes the five look-and-feels of the settings object. */
    void KinstallLookAndFeelFactory();
}
