#include "foundation/KLogger.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KLogCapture.h"
#include "tests/support/KProcessState.h"
#include "ui/widgets/KLookAndFeel.h"
#include "ui/widgets/TapviewLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
    /** The settings' look-and-feels, their factory and the font scale that a test changes
        are put back afterwards. */
    class LookAndFeel : public ::testing::Test
    {
    protected:
        KTest::KScopedProcessStateReset stateReset;
    };
}

TEST_F (LookAndFeel, FontScaleOptionsSetTheSharedHeights)
{
    struct Case { int option; float scale; };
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
    lf.KsetFontScaleType (9);
    EXPECT_EQ (9, lf.KgetFontScaleType());
    EXPECT_FLOAT_EQ (1.2f, gFontScale);
    EXPECT_FLOAT_EQ (13.5f, KUtility::KgetFontSizeForScaleOption (9));
    EXPECT_FLOAT_EQ (13.5f, KUtility::KgetFontSizeForScaleOption (-1));
}

TEST_F (LookAndFeel, PicksAnInstalledTypefaceForTheLanguage)
{
    KTest::KLogCapture log (K_LOG_INFO);
    KUtility::KgetSystemSettings().language = 3;

    KLookAndFeel lf;
    ASSERT_TRUE (lf.KgetDefaultFontTypeFaceName().isNotEmpty()) << "the project installs fonts-liberation";
    EXPECT_TRUE (lf.KgetInstalledFontNames().contains (lf.KgetDefaultFontTypeFaceName()));
    EXPECT_EQ (2, lf.KgetFontScaleType());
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

    EXPECT_FALSE (lf.KsetDefaultFontTypeFaceName ("No Such Typeface 12345"));
    EXPECT_EQ (before, lf.KgetDefaultFontTypeFaceName());

    const auto installed = lf.KgetInstalledFontNames()[0];
    EXPECT_TRUE (lf.KsetDefaultFontTypeFaceName (installed));
    EXPECT_EQ (installed, lf.KgetDefaultFontTypeFaceName());
    EXPECT_EQ (installed, lf.getTypefaceForFont (juce::Font (12.0f))->getName());
    EXPECT_EQ (option, lf.KgetFontScaleType());
    EXPECT_TRUE (log.Kcontains ("KLookAndFeel::KsetDefaultFontTypeFaceName: Switching font for language :0 Font name :" + installed));
}

TEST_F (LookAndFeel, SettingsMakeTheFiveLookAndFeelsThroughTheFactory)
{
    KUtility::KinstallLookAndFeelFactory();
    ASSERT_TRUE (KUtility::KcreateLookAndFeels());

    auto& s = KUtility::KgetSystemSettings();
    EXPECT_NE (nullptr, dynamic_cast<KLookAndFeel*> (s.lookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewLookAndFeel*> (s.tapviewLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewSmallLabelLookAndFeel*> (s.tapviewSmallLabelLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewMediumLabelLookAndFeel*> (s.tapviewMediumLabelLookAndFeel.get()));
    EXPECT_NE (nullptr, dynamic_cast<TapviewLargeLabelLookAndFeel*> (s.tapviewLargeLabelLookAndFeel.get()));

    s.selectedFont[0] = {};
    s.fontSize[0] = 1;
    KUtility::KpickPreferredLanguageFont();
    EXPECT_EQ (s.lookAndFeel->KgetDefaultFontTypeFaceName(), s.selectedFont[0]);
    EXPECT_EQ (2, s.fontSize[0]);
    EXPECT_FALSE (KUtility::KgetInstalledFontNames().isEmpty());
}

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
