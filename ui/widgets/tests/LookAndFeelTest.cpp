/*
 * Checks how the font scale option, the language and the installed typefaces decide the fonts that
 * the look-and-feels give to widgets, and what the touch panel theme paints. The scale and the
 * font heights are globals and the language lies in the shared settings, so a test sets the
 * language before it constructs a look-and-feel, which picks its typeface while being built. Where
 * a list of typeface names is passed to the constructor, the choice is made from that list;
 * otherwise it depends on the machine. Log captures are started before the step whose message they
 * should catch.
 */
#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/TapviewLookAndFeel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
    /** The settings' look-and-feels, their factory and the font scale that a test changes
        are put back afterwards. */
    class LookAndFeel : public ::testing::Test
    {
    protected:
        // The scale, the heights and the language are shared by the whole process, so a value left
        // behind by one test would change the results of the next.
        KTest::KScopedProcessStateReset stateReset;
    };
}

// One option sets the scale, and each shared height is its base size times that scale. Option 3
// gives 0.8, so the 30 point height becomes 24 and the 15 point height 12.
TEST_F (LookAndFeel, FontScaleOptionsSetTheSharedHeights)
{
    struct Case { int option; float scale; };
    // The option numbers do not follow the size: 1 is the unscaled one, 0 the largest and 3 the
    // smallest.
    const Case cases[] = { { 0, 1.3f }, { 1, 1.0f }, { 2, 0.9f }, { 3, 0.8f }, { 4, 1.2f }, { 5, 1.1f } };

    KLookAndFeel lf;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.option);
        lf.KsetFontScaleType (c.option);
        EXPECT_EQ (c.option, lf.KgetFontScaleType());
        EXPECT_FLOAT_EQ (c.scale, gFontScale);
        EXPECT_FLOAT_EQ (30.0f * c.scale, gFontHeight30);
        EXPECT_FLOAT_EQ (18.0f * c.scale, gFontHeight18);
        EXPECT_FLOAT_EQ (15.0f * c.scale, gFontHeight15);
        EXPECT_FLOAT_EQ (12.0f * c.scale, gFontHeight12);
        EXPECT_FLOAT_EQ (11.0f * c.scale, gFontHeight11);
        EXPECT_FLOAT_EQ (10.0f * c.scale, gFontHeight10);
        EXPECT_FLOAT_EQ (15.0f * c.scale, KUtility::KgetFontSizeForScaleOption (c.option));
    }

    // An unknown option is stored but keeps the scale set before.
    lf.KsetFontScaleType (4);
    // Option 4 comes first so that the scale kept is 1.2, which differs from both the unscaled 1.0
    // and the 0.9 that is set when a typeface is found.
    lf.KsetFontScaleType (9);
    EXPECT_EQ (9, lf.KgetFontScaleType());
    EXPECT_FLOAT_EQ (1.2f, gFontScale);
    // The size for an unknown option is 15 x 0.9 = 13.5, whatever scale is in force; the current
    // 1.2 would have given 18.
    EXPECT_FLOAT_EQ (13.5f, KUtility::KgetFontSizeForScaleOption (9));
    EXPECT_FLOAT_EQ (13.5f, KUtility::KgetFontSizeForScaleOption (-1));
}

TEST_F (LookAndFeel, PicksAnInstalledTypefaceForTheLanguage)
{
    KTest::KLogCapture log (K_LOG_INFO);
    // Must be set before the look-and-feel is made, since the constructor reads the language to
    // pick the typeface and writes it to the log.
    KUtility::KgetSystemSettings().language = 3;

    KLookAndFeel lf;
    ASSERT_TRUE (lf.KgetDefaultFontTypeFaceName().isNotEmpty()) << "the project installs fonts-liberation";
    EXPECT_TRUE (lf.KgetInstalledFontNames().contains (lf.KgetDefaultFontTypeFaceName()));
    // Finding a preferred typeface also selects option 2.
    EXPECT_EQ (2, lf.KgetFontScaleType());
    // The font names no typeface of its own, so the look-and-feel has to put its chosen one in
    // place of the default.
    EXPECT_EQ (lf.KgetDefaultFontTypeFaceName(), lf.getTypefaceForFont (juce::Font (12.0f))->getName());
    EXPECT_TRUE (log.Kcontains ("KLookAndFeel::kpickPerferredFonts: Pick preferred font for language :3 Font name :"
                                + lf.KgetDefaultFontTypeFaceName()));
}

TEST_F (LookAndFeel, SwitchingToATypefaceThatIsNotInstalledIsRefused)
{
    KTest::KLogCapture log (K_LOG_INFO);
    KLookAndFeel lf;
    const auto before = lf.KgetDefaultFontTypeFaceName();
    const auto option = lf.KgetFontScaleType();

    // The refusal must leave the typeface chosen by the constructor in use.
    EXPECT_FALSE (lf.KsetDefaultFontTypeFaceName ("No Such Typeface 12345"));
    EXPECT_EQ (before, lf.KgetDefaultFontTypeFaceName());

    // Taken from the look-and-feel's own list, so the name is known to be installed on whatever
    // machine runs the test.
    const auto installed = lf.KgetInstalledFontNames()[0];
    EXPECT_TRUE (lf.KsetDefaultFontTypeFaceName (installed));
    EXPECT_EQ (installed, lf.KgetDefaultFontTypeFaceName());
    EXPECT_EQ (installed, lf.getTypefaceForFont (juce::Font (12.0f))->getName());
    EXPECT_EQ (option, lf.KgetFontScaleType());
    // The message names language 0 because this test sets none and relies on the fixture's reset
    // state.
    EXPECT_TRUE (log.Kcontains ("KLookAndFeel::KsetDefaultFontTypeFaceName: Switching font for language :0 Font name :" + installed));
}

TEST_F (LookAndFeel, SettingsMakeTheFiveLookAndFeelsThroughTheFactory)
{
    // The factory has to be in place before the settings are asked to create the look-and-feels.
    KUtility::KinstallLookAndFeelFactory();
    ASSERT_TRUE (KUtility::KcreateLookAndFeels());

    auto& s = KUtility::KgetSystemSettings();
    // The settings hold these objects through more general types, so the casts check which class
    // the factory really made.
    EXPECT_NE (nullptr, dynamic_cast<KLookAndFeel*> (s.lookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewLookAndFeel*> (s.tapviewLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewSmallLabelLookAndFeel*> (s.tapviewSmallLabelLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewMediumLabelLookAndFeel*> (s.tapviewMediumLabelLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewLargeLabelLookAndFeel*> (s.tapviewLargeLabelLookAndFeel.get()));

    // Starts from no font and option 1, so that the values found after the call, a typeface name
    // and option 2, can only have come from it.
    s.selectedFont[0] = {};
    s.fontSize[0] = 1;
    KUtility::KpickPreferredLanguageFont();
    EXPECT_EQ (s.lookAndFeel->KgetDefaultFontTypeFaceName(), s.selectedFont[0]);
    EXPECT_EQ (2, s.fontSize[0]);
    EXPECT_FALSE (KUtility::KgetInstalledFontNames().isEmpty());
}

// Uses the typefaces of the machine, so it compares only the order of the heights; the exact
// values are checked with a fixed list of names elsewhere.
TEST_F (LookAndFeel, TapviewLabelsDifferOnlyInSize)
{
    juce::Label label;
    TapviewSmallLabelLookAndFeel small;
    TapviewMediumLabelLookAndFeel medium;
    TapviewLargeLabelLookAndFeel large;

    EXPECT_LT (small.getLabelFont (label).getHeight(), medium.getLabelFont (label).getHeight());
    EXPECT_LT (medium.getLabelFont (label).getHeight(), large.getLabelFont (label).getHeight());
    EXPECT_EQ (small.findColour (juce::Label::textColourId), large.findColour (juce::Label::textColourId));
}

// The order of the language's preferences decides, not the order of the installed list: for
// language 2 the TC face wins although the SC face is listed first. The touch panel theme has its
// own preferences, so with Arial and Avenir both there it takes Avenir for English where the other
// look-and-feel takes Arial.
TEST_F (LookAndFeel, PicksTheFirstInstalledPreferredTypefaceOfTheLanguage)
{
    struct Case
    {
        const char* what;
        int language;
        juce::StringArray installed;
        const char* expected;          // empty: none found
        const char* expectedTapview;
    };
    const Case cases[] = {
        { "English without Arial Unicode MS", 0, { "Times New Roman", "Arial", "Avenir" }, "Arial", "Avenir" },
        { "English with every preferred face", 0, { "Arial Unicode MS", "Arial", "Avenir" }, "Arial Unicode MS", "Avenir" },
        { "Simplified Chinese with KaiTi only", 1, { "KaiTi", "Arial", "Noto Sans CJK SC" }, "KaiTi", "KaiTi" },
        { "Traditional Chinese on a Linux desktop", 2, { "Noto Sans CJK TC", "DejaVu Sans" }, "Noto Sans CJK TC", "Noto Sans CJK TC" },
        { "each Chinese script takes its own face first", 2, { "Noto Sans CJK SC", "Noto Sans CJK TC" }, "Noto Sans CJK TC",
          "Noto Sans CJK TC" },
        { "Simplified Chinese where only a face without Latin letters is there", 1, { "DejaVu Sans", "Droid Sans Fallback", "Liberation Sans" },
          "Droid Sans Fallback", "Droid Sans Fallback" },
        { "German on a Linux desktop", 3, { "DejaVu Sans", "Liberation Sans" }, "Liberation Sans", "Liberation Sans" },
        { "French, faces listed in another order", 5, { "Courier", "Times New Roman" }, "Times New Roman", "Times New Roman" },
        { "nothing preferred installed", 0, { "Some Display Face" }, "", "" },
        { "no typefaces at all", 6, {}, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The scale outlives each case. Without this reset, a case that finds no typeface would
        // still see the 0.9 of the case before and not 1.0.
        KUtility::KresetFontScale();
        KUtility::KgetSystemSettings().language = c.language;
        // A new capture for each case, made before the look-and-feels, so that the messages of
        // their constructors are caught and those of earlier cases do not count.
        KTest::KLogCapture log (K_LOG_INFO);

        KLookAndFeel lf (c.installed);
        EXPECT_EQ (juce::String (c.expected), lf.KgetDefaultFontTypeFaceName());

        const bool found = juce::String (c.expected).isNotEmpty();
        // A typeface found means option 2 and scale 0.9, so the 30 point height becomes 27. None
        // found leaves option 1 and scale 1.0.
        const float scale = found ? 0.9f : 1.0f;
        EXPECT_EQ (found ? 2 : 1, lf.KgetFontScaleType());
        EXPECT_FLOAT_EQ (scale, gFontScale);
        EXPECT_FLOAT_EQ (30.0f * scale, gFontHeight30);
        EXPECT_FLOAT_EQ (12.0f * scale, gFontHeight12);
        EXPECT_FLOAT_EQ (10.0f * scale, gFontHeight10);
        // Compares two truth values, so it also fails if the success message is logged when no
        // typeface was found.
        EXPECT_EQ (found, log.Kcontains ("KLookAndFeel::kpickPerferredFonts: Pick preferred font for language :" + juce::String (c.language)
                                         + " Font name :" + c.expected));
        // The opposite of the check above: each case must log either the choice or the fallback,
        // not both.
        EXPECT_EQ (! found, log.Kcontains ("KLookAndFeel::KLookAndFeel: Preferred font not found. Use system default font"));
        if (! found)
        {
            EXPECT_TRUE (log.KgetText().contains ("*WARNING*")) << log.KgetText();
        }

        // Built after the checks of the shared scale and heights, from the same installed list and
        // language.
        TapviewLookAndFeel tapview (c.installed);
        EXPECT_EQ (juce::String (c.expectedTapview), tapview.KgetFontName());
        EXPECT_EQ (juce::String (c.expectedTapview).isNotEmpty(),
                   log.Kcontains ("TapviewLookAndFeel::TapviewLookAndFeel: Pick preferred font for language :" + juce::String (c.language)
                                  + " Font name :" + c.expectedTapview));
    }
}

TEST_F (LookAndFeel, AFaceIsSwitchedToOnlyWhenInstalledUnderItsExactName)
{
    KUtility::KgetSystemSettings().language = 0;
    KLookAndFeel lf (juce::StringArray { "Arial", "Liberation Sans" });
    ASSERT_EQ ("Arial", lf.KgetDefaultFontTypeFaceName());
    // Moves away from the option 2 that the constructor selected, so that a switch of typeface
    // which reset the option would be noticed.
    lf.KsetFontScaleType (4);

    // Started only now, so the constructor's own message is not in it and the log must be entirely
    // empty after the refusals.
    KTest::KLogCapture log (K_LOG_DEBUG);
    // Differs from the installed "Arial" only in its first letter's case: names must match
    // exactly.
    EXPECT_FALSE (lf.KsetDefaultFontTypeFaceName ("arial"));
    EXPECT_FALSE (lf.KsetDefaultFontTypeFaceName ({}));
    EXPECT_EQ ("Arial", lf.KgetDefaultFontTypeFaceName());
    EXPECT_TRUE (log.KgetMessages().isEmpty()) << "a refusal is not logged";

    EXPECT_TRUE (lf.KsetDefaultFontTypeFaceName ("Liberation Sans"));
    EXPECT_EQ ("Liberation Sans", lf.KgetDefaultFontTypeFaceName());
    EXPECT_EQ (4, lf.KgetFontScaleType()) << "the option is not touched";
    EXPECT_FLOAT_EQ (1.2f, gFontScale);
    // 12 x 1.2 = 14.4: the heights still follow option 4 after the switch.
    EXPECT_FLOAT_EQ (14.4f, gFontHeight12);
}

// The list of installed typefaces is empty, so the sizes are tested without any preferred typeface
// being found.
TEST_F (LookAndFeel, ButtonComboAndMenuFontsFollowTheScale)
{
    KUtility::KgetSystemSettings().language = 0;
    KLookAndFeel lf (juce::StringArray {});
    juce::TextButton button;
    juce::ComboBox box;
    box.setSize (100, 20);
    juce::MenuBarComponent bar;
    bar.setSize (400, 24);

    struct Case
    {
        int option;
        int buttonHeight;
        float buttonFont;
    };
    // The button height times the scale is cut to a whole number, multiplied by 0.6 and limited to
    // 15. Cutting comes first: 23 x 0.9 x 0.6 without it would be 12.42 and not 12. In the last
    // row 40 x 1.3 = 52, and 52 x 0.6 = 31.2 is limited to 15.
    const Case cases[] = {
        { 4, 25, 15.0f },   // (int) 30 x 0.6 = 18, capped at 15
        { 3, 25, 12.0f },   // 20 x 0.6
        { 1, 22, 13.2f },   // 22 x 0.6
        { 2, 23, 12.0f },   // (int) 20.7 = 20, x 0.6
        { 0, 40, 15.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.option);
        lf.KsetFontScaleType (c.option);
        EXPECT_FLOAT_EQ (c.buttonFont, lf.getTextButtonFont (button, c.buttonHeight).getHeight());
        // The box is 20 high, so the unscaled option gives 16. Unlike the button font there is no
        // limit at 15: option 0 gives 20.8.
        EXPECT_FLOAT_EQ (20.0f * 0.8f * gFontScale, lf.getComboBoxFont (box).getHeight());
        EXPECT_FLOAT_EQ (17.0f * gFontScale, lf.getPopupMenuFont().getHeight());
        // The bar is 24 high, which gives 16.8 at option 1.
        EXPECT_FLOAT_EQ (24.0f * 0.7f * gFontScale, lf.getMenuBarFont (bar, 0, "File").getHeight());
        EXPECT_TRUE (lf.getPopupMenuFont().getTypefaceStyle() == "Regular" || ! lf.getPopupMenuFont().isBold());
    }

    // A short menu item is still 40 wide; a long one is its text plus the bar's height.
    lf.KsetFontScaleType (1);
    EXPECT_EQ (40, lf.getMenuBarItemWidth (bar, 0, "F"));
    EXPECT_EQ (40, lf.getMenuBarItemWidth (bar, 0, {}));
    const auto longText = juce::String ("Third-Party Control Assignments");
    // The text width is cut to a whole number before the bar's height of 24 is added, as the exact
    // comparison below requires.
    const auto textWidth = (int) lf.getMenuBarFont (bar, 0, longText).getStringWidthFloat (longText);
    // Makes sure that the text is long enough for the minimum width of 40 to play no part in the
    // next check.
    EXPECT_GT (textWidth, 40);
    EXPECT_EQ (textWidth + 24, lf.getMenuBarItemWidth (bar, 0, longText));
}

// No typeface is offered, so the colours and sizes must hold without a preferred one.
TEST_F (LookAndFeel, TheTouchPanelThemeSetsItsColoursAndLargeType)
{
    TapviewLookAndFeel lf (juce::StringArray {});

    struct Case
    {
        const char* what;
        int id;
        // Alpha is the top byte, and each entry has it at ff, so the colours are fully opaque.
        juce::uint32 argb;
    };
    const Case cases[] = {
        { "combo box background", juce::ComboBox::backgroundColourId, 0xff000000 },
        { "combo box outline", juce::ComboBox::outlineColourId, 0xff000000 },
        { "combo box focused outline", juce::ComboBox::focusedOutlineColourId, 0xff000000 },
        { "combo box arrow", juce::ComboBox::arrowColourId, 0xff019b08 },
        { "combo box text", juce::ComboBox::textColourId, 0xffffffff },
        { "popup menu background", juce::PopupMenu::backgroundColourId, 0xff1b4201 },
        { "popup menu text", juce::PopupMenu::textColourId, 0xffffffff },
        { "text button face", juce::TextButton::buttonColourId, 0xff1b4201 },
        { "text button text on", juce::TextButton::textColourOnId, 0xffffffff },
        { "text button text off", juce::TextButton::textColourOffId, 0xffffffff },
        { "text editor background", juce::TextEditor::backgroundColourId, 0xff000000 },
        { "text editor outline", juce::TextEditor::outlineColourId, 0xff000000 },
        { "text editor focused outline", juce::TextEditor::focusedOutlineColourId, 0xff000000 },
        { "text editor highlight", juce::TextEditor::highlightColourId, 0xffffffff },
        { "text editor highlighted text", juce::TextEditor::highlightedTextColourId, 0xff019b08 },
        { "text editor text", juce::TextEditor::textColourId, 0xffffffff },
        { "text caret", juce::CaretComponent::caretColourId, 0xffffffff },
        { "toggle button text", juce::ToggleButton::textColourId, 0xffffffff },
        { "toggle button tick", juce::ToggleButton::tickColourId, 0xffffffff },
        { "slider thumb", juce::Slider::thumbColourId, 0xff019b08 },
        { "slider track", juce::Slider::trackColourId, 0xff1b4201 },
        { "scroll bar thumb", juce::ScrollBar::thumbColourId, 0xff38a401 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (juce::Colour (c.argb), lf.findColour (c.id));
    }

    juce::TextButton button;
    juce::ComboBox box;
    box.setSize (200, 40);
    // A button only 20 high still gets 28: the theme's type has a fixed size and follows neither
    // the widget's height nor the font scale option.
    EXPECT_FLOAT_EQ (28.0f, lf.getTextButtonFont (button, 20).getHeight());
    EXPECT_FLOAT_EQ (28.0f, lf.getComboBoxFont (box).getHeight());
    EXPECT_FLOAT_EQ (28.0f, lf.getPopupMenuFont().getHeight());

    // The combo box's text keeps the arrow's room free on both sides.
    juce::Label text;
    lf.positionComboBoxText (box, text);
    // The box is 200 x 40 and a square of its height is kept free at each end: the text starts at
    // 40 and is 200 - 2 x 40 = 120 wide.
    EXPECT_EQ (juce::Rectangle<int> (40, 0, 120, 40), text.getBounds());
}

TEST_F (LookAndFeel, TheTouchPanelVariantsDifferOnlyInLabelHeight)
{
    const juce::StringArray installed { "Arial" };
    juce::Label label;
    TapviewLookAndFeel base (installed);
    TapviewSmallLabelLookAndFeel small (installed);
    TapviewMediumLabelLookAndFeel medium (installed);
    TapviewLargeLabelLookAndFeel large (installed);

    struct Case
    {
        const char* what;
        // Calls go through the base class, so a variant's label height is found only if it
        // overrides the method.
        TapviewLookAndFeel& lf;
        float labelHeight;
    };
    // The base and the large variant share the same height of 28; only the small and the medium
    // one differ from the base.
    const Case cases[] = { { "base", base, 28.0f }, { "small", small, 20.0f }, { "medium", medium, 24.0f }, { "large", large, 28.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto font = c.lf.getLabelFont (label);
        EXPECT_FLOAT_EQ (c.labelHeight, font.getHeight());
        // The name comes from the list given to the constructors, which all four share.
        EXPECT_EQ ("Arial", font.getTypefaceName());
        EXPECT_FALSE (font.isBold());
        EXPECT_EQ (base.findColour (juce::TextButton::buttonColourId), c.lf.findColour (juce::TextButton::buttonColourId));
    }
}

// Each widget is drawn without text and checked at three pixels: the fill, the left edge and the
// corner.
TEST_F (LookAndFeel, TheTouchPanelThemeDrawsRoundedGreenOutlines)
{
    TapviewLookAndFeel lf (juce::StringArray {});
    const juce::Colour outline (TapviewLookAndFeel::kOutlineColour);

    struct Case
    {
        const char* what;
        // A function and not a finished widget, since components cannot be copied and each case
        // builds its own.
        std::function<std::unique_ptr<juce::Component>()> make;
        juce::Colour centre;         // the fill away from the text
        juce::Colour edgeMiddle;     // the middle of the left edge
        bool roundedCorner;          // the very corner pixel stays unpainted (a text editor
                                     // fills its whole area first)
    };
    const auto toggle = [] (bool on, bool enabled) {
        // Captures by value, because the inner function is called later from the table, when the
        // parameters of the outer one are gone.
        return [on, enabled] {
            auto b = std::make_unique<juce::ToggleButton> ("");
            b->setToggleState (on, juce::dontSendNotification);
            b->setEnabled (enabled);
            return std::unique_ptr<juce::Component> (std::move (b));
        };
    };
    const Case cases[] = {
        { "text button", [] { return std::unique_ptr<juce::Component> (std::make_unique<juce::TextButton> ("")); },
          juce::Colour (TapviewLookAndFeel::kDarkGreen), outline, true },
        { "toggle on", toggle (true, true), juce::Colour (TapviewLookAndFeel::kDarkGreen), outline, true },
        { "toggle off", toggle (false, true), juce::Colours::black, outline, true },
        { "toggle off, disabled", toggle (false, false), juce::Colours::black, outline, true },
        { "text editor", [] { return std::unique_ptr<juce::Component> (std::make_unique<juce::TextEditor>()); },
          juce::Colours::black, outline, false },
        { "disabled text editor: no outline", [] {
              auto e = std::make_unique<juce::TextEditor>();
              e->setEnabled (false);
              return std::unique_ptr<juce::Component> (std::move (e));
          },
          juce::Colours::black, juce::Colours::black, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto widget = c.make();
        // Set before the snapshot is taken, because the painting is done through the look-and-feel
        // in force at that moment.
        widget->setLookAndFeel (&lf);
        widget->setSize (120, 40);
        const auto image = widget->createComponentSnapshot (widget->getLocalBounds());
        // JUCE expects components to let go of a look-and-feel before it is destroyed. The image
        // is already finished and is not affected.
        widget->setLookAndFeel (nullptr);

        // Half way down and 8 pixels in from the left: past the outline, but still in the fill.
        EXPECT_EQ (c.centre, image.getPixelAt (8, 20));
        EXPECT_EQ (c.edgeMiddle, image.getPixelAt (0, 20));
        if (c.roundedCorner)
        {
            // Only less than opaque is required, since a smoothed rounded corner may leave a
            // little colour in this pixel.
            EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 255);
        }
        else
        {
            EXPECT_EQ (juce::Colours::black, image.getPixelAt (0, 0));
        }
    }
}

TEST_F (LookAndFeel, TheTouchPanelThemeSnapshot)
{
    // A panel of the theme's widgets for a person to look at.
    TapviewLookAndFeel lf;
    juce::Component panel;
    // The widgets get no look-and-feel of their own; JUCE has a component without one use its
    // parent's.
    panel.setLookAndFeel (&lf);
    panel.setSize (420, 230);

    juce::TextButton button ("Preset 1");
    juce::ToggleButton on ("Mute"), off ("Solo");
    on.setToggleState (true, juce::dontSendNotification);
    juce::ComboBox box;
    box.addItem ("Lobby", 1);
    box.setSelectedId (1, juce::dontSendNotification);
    juce::TextEditor editor;
    editor.setText ("Zone 2");
    juce::Label label ({}, "Main Hall");

    button.setBounds (10, 10, 190, 50);
    on.setBounds (220, 10, 90, 50);
    off.setBounds (320, 10, 90, 50);
    box.setBounds (10, 80, 400, 44);
    editor.setBounds (10, 140, 190, 40);
    label.setBounds (220, 140, 190, 40);
    // The casts give the list a single element type, which the loop needs as the widgets are of
    // different classes.
    for (juce::Component* c : { (juce::Component*) &button, (juce::Component*) &on, (juce::Component*) &off,
                                (juce::Component*) &box, (juce::Component*) &editor, (juce::Component*) &label })
        panel.addAndMakeVisible (c);

    // Gives the label and the widgets' rounded corners something dark behind them, where the panel
    // itself paints nothing.
    struct Background : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }
    } background;
    background.setBounds (panel.getLocalBounds());
    panel.addAndMakeVisible (background);
    // It was added last and would otherwise cover all the widgets.
    background.toBack();

    // Checks only that the picture was written; its looks are not compared with anything.
    EXPECT_TRUE (KTest::KwriteSnapshot (panel, "tapview-widgets").existsAsFile());
    // The panel was declared after the look-and-feel and is destroyed before it, but it lets go of
    // it explicitly once the picture is made.
    panel.setLookAndFeel (nullptr);
}
