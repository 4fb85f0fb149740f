/*
 * Gives widgets a theme of flat fills, rounded outlines and a single font face. The constructor
 * does the setup: it loads the colour table and picks the face for the language set at that
 * moment, and the font methods then build their fonts through KmakeFont. Buttons, toggles and text
 * editors are drawn here in full, while combo boxes and popup items go through the V3 look with
 * small changes. The factory at the end registers how each look is made.
 */
#include "ui/widgets/TapviewLookAndFeel.h"

#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "ui/widgets/KLookAndFeel.h"

namespace
{
    // Three names for each language, in language order and best first. The array size follows
    // kNumLanguages: with more languages than rows here the remaining entries would be null
    // pointers, so a new language needs its row added at the matching place.
    const char* const gTapviewPreferredFontNames[kNumLanguages * 3] = {
        "Avenir", "Arial Unicode MS", "Arial",
        "Arial Unicode MS", "Microsoft YaHei", "KaiTi",
        "Arial Unicode MS", "Microsoft YaHei", "KaiTi",
        "Arial", "Courier New", "Times New Roman",
        "Arial", "Times New Roman", "Courier",
        "Arial", "Times New Roman", "Courier",
        "Arial", "Times New Roman", "Courier",
    };

    struct TapviewColour
    {
        int id;
        juce::uint32 argb;
    };

    // The theme's defaults, by the framework's colour IDs of the widgets.
    const TapviewColour kTapviewColours[] = {
        { juce::ComboBox::backgroundColourId, 0xff000000 },
        { juce::ComboBox::outlineColourId, 0xff000000 },
        { juce::ComboBox::focusedOutlineColourId, 0xff000000 },
        { juce::ComboBox::arrowColourId, TapviewLookAndFeel::kBrightGreen },
        { juce::ComboBox::textColourId, 0xffffffff },
        { juce::PopupMenu::backgroundColourId, TapviewLookAndFeel::kDarkGreen },
        { juce::PopupMenu::textColourId, 0xffffffff },
        { juce::TextButton::buttonColourId, TapviewLookAndFeel::kDarkGreen },
        { juce::TextButton::textColourOnId, 0xffffffff },
        { juce::TextButton::textColourOffId, 0xffffffff },
        { juce::TextEditor::backgroundColourId, 0xff000000 },
        { juce::TextEditor::outlineColourId, 0xff000000 },
        { juce::TextEditor::focusedOutlineColourId, 0xff000000 },
        { juce::TextEditor::highlightColourId, 0xffffffff },
        { juce::TextEditor::highlightedTextColourId, TapviewLookAndFeel::kBrightGreen },
        { juce::TextEditor::textColourId, 0xffffffff },
        { juce::CaretComponent::caretColourId, 0xffffffff },
        { juce::ToggleButton::textColourId, 0xffffffff },
        { juce::ToggleButton::tickColourId, 0xffffffff },
        { juce::Slider::thumbColourId, TapviewLookAndFeel::kBrightGreen },
        { juce::Slider::trackColourId, TapviewLookAndFeel::kDarkGreen },
        { juce::ScrollBar::thumbColourId, TapviewLookAndFeel::kOutlineColour },
    };

    // The stroke is centred on the edge of the bounds. When these are the component's own bounds,
    // the outer half falls outside and is clipped, so about half of kOutlineThickness shows.
    void outlineRounded (juce::Graphics& g, juce::Rectangle<float> bounds, juce::Colour colour)
    {
        g.setColour (colour);
        g.drawRoundedRectangle (bounds, TapviewLookAndFeel::kCornerSize, TapviewLookAndFeel::kOutlineThickness);
    }
}

// The names come from two sources, the typefaces the framework lists and the families found in the
// font folders, and the merged list goes to the other constructor, which does the real work.
TapviewLookAndFeel::TapviewLookAndFeel()
    : TapviewLookAndFeel (KFontCollections::KaddFamilies (juce::Font::findAllTypefaceNames(),
                                                        KFontCollections::KfindFaces (KFontCollections::KgetFontFolders())))
{
}

TapviewLookAndFeel::TapviewLookAndFeel (const juce::StringArray& installed)
{
    // These are defaults of the look: a colour set on a component itself still wins when the
    // component looks it up.
    for (const auto& c : kTapviewColours)
        setColour (c.id, juce::Colour (c.argb));

    const auto language = KUtility::KgetSystemSettings().KgetLanguageIndex();
    // The first candidate that is installed ends the search. If none is, fontName stays empty and
    // KmakeFont falls back to the framework's default face.
    for (const auto& name : KUtility::KgetFontCandidates (gTapviewPreferredFontNames, language))
    {
        // The comparison is case-sensitive, so a table name must be spelt exactly as the system
        // reports it.
        if (! installed.contains (name))
            continue;

        KUtility::KwriteLogText (K_LOG_INFO, "TapviewLookAndFeel::TapviewLookAndFeel: Pick preferred font for language :"
                                                 + juce::String (language) + " Font name :" + name);
        fontName = name;
        // Covers text whose font names no typeface and is resolved by this look, so that it
        // matches the fonts made by KmakeFont.
        setDefaultSansSerifTypefaceName (name);
        break;
    }
}

juce::Font TapviewLookAndFeel::KmakeFont (float height) const
{
    return fontName.isNotEmpty() ? juce::Font (fontName, height, juce::Font::plain) : juce::Font (height, juce::Font::plain);
}

void TapviewLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (bounds, kCornerSize);
    outlineRounded (g, bounds, juce::Colour (kOutlineColour));
}

juce::Font TapviewLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return KmakeFont (kFontHeight);
}

void TapviewLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto bounds = button.getLocalBounds().toFloat();
    // The fill alone tells on from off, as no tick is drawn; the text colour tells enabled from
    // disabled.
    g.setColour (juce::Colour (button.getToggleState() ? kDarkGreen : 0xff000000));
    g.fillRoundedRectangle (bounds, kCornerSize);
    outlineRounded (g, bounds, juce::Colour (kOutlineColour));

    g.setFont (KmakeFont (kFontHeight));
    g.setColour (juce::Colour (button.isEnabled() ? 0xffffffff : kDisabledTextColour));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

// Left empty on purpose to suppress the inherited tick box, since drawToggleButton shows the state
// by its fill.
void TapviewLookAndFeel::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool)
{
}

void TapviewLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    // The base look must draw first: it fills the whole box with the background colour and would
    // paint over the outline.
    juce::LookAndFeel_V3::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
    outlineRounded (g, box.getLocalBounds().toFloat(), juce::Colour (box.isEnabled() ? kOutlineColour : kDisabledOutlineColour));
}

juce::Font TapviewLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return KmakeFont (kFontHeight);
}

void TapviewLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The arrow's room is kept free on both sides, so that the text stands centred.
    const int h = box.getHeight();
    // The height serves as the arrow's width: a box of 120 by 24 gets a label at x 24, 72 wide. A
    // box no wider than twice its height leaves no room for text.
    label.setBounds (h, 0, box.getWidth() - 2 * h, h);
}

juce::Font TapviewLookAndFeel::getLabelFont (juce::Label&)
{
    // Unlike the other controls, labels take their height from KgetLabelFontHeight instead of
    // kFontHeight.
    return KmakeFont (KgetLabelFontHeight());
}

void TapviewLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool isActive, bool isHighlighted, bool, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    // The ticked flag is passed as false whatever the caller gave, so the chosen entry of a menu
    // carries no tick; the other arguments go through unchanged.
    juce::LookAndFeel_V3::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, false, hasSubMenu,
                                             text, shortcutKeyText, icon, textColour);
}

juce::Font TapviewLookAndFeel::getPopupMenuFont()
{
    return KmakeFont (kFontHeight);
}

void TapviewLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

void TapviewLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets no outline at all, whereas a disabled combo box keeps one in
    // kDisabledOutlineColour.
    if (editor.isEnabled())
        outlineRounded (g, juce::Rectangle<int> (width, height).toFloat(), juce::Colour (kOutlineColour));
}

namespace KUtility
{
    // Installing builds no look. Each function makes a new object per call and hands over its
    // ownership, so the font search of the Tapview constructor runs every time makeTapview is
    // called, with the language set by then.
    void KinstallLookAndFeelFactory()
    {
        KLookAndFeelFactory factory;
        factory.makeApplication = [] { return std::make_unique<KLookAndFeel>(); };
        factory.makeTapview = [] { return std::make_unique<TapviewLookAndFeel>(); };
        factory.makeTapviewSmallLabel = [] { return std::make_unique<TapviewSmallLabelLookAndFeel>(); };
        factory.makeTapviewMediumLabel = [] { return std::make_unique<TapviewMediumLabelLookAndFeel>(); };
        factory.makeTapviewLargeLabel = [] { return std::make_unique<TapviewLargeLabelLookAndFeel>(); };
        KUtility::KsetLookAndFeelFactory (std::move (factory));
    }
}
