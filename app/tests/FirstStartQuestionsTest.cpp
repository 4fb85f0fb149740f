/*
 * Drives the two cached choice dialogs through their shared instances and checks their lists,
 * their selections and the answers they give. The fixture releases the cached dialogs after each
 * test, so a test starts with instances of its own and not with a selection left by the one
 * before. Pointers from KgetInstance are therefore good only until the next KreleaseCachedDialogs.
 */
#include "app/KConsoleSetupDialogs.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <gtest/gtest.h>

// The language and region questions of a first start as cached dialogs: one instance each
// until the release, the lists they offer, and Ok or the window's close button as answers.
namespace
{
    class FirstStartQuestions : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // GTEST_SKIP returns from SetUp, so the listeners are not cleared here and the test
            // body does not run; TearDown still does.
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";
            KUtility::KclearModalDialogResultListeners();
        }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }

        static juce::StringArray listed (juce::ComboBox& box)
        {
            juce::StringArray texts;
            for (int i = 0; i < box.getNumItems(); ++i)
                texts.add (box.getItemText (i));
            return texts;
        }

        // As a member it is built before SetUp and destroyed after TearDown, so its scope also
        // spans the release of the dialogs.
        KTest::KScopedProcessStateReset stateReset;
    };
}

TEST_F (FirstStartQuestions, EachIsMadeOnceUntilTheCachedDialogsAreReleased)
{
    auto* language = KConsoleLanguageSetupDialog::KgetInstance();
    auto* region = KConsoleRegionSetupDialog::KgetInstance();
    EXPECT_EQ (language, KConsoleLanguageSetupDialog::KgetInstance());
    EXPECT_EQ (region, KConsoleRegionSetupDialog::KgetInstance());

    KBaseDialog::KreleaseCachedDialogs();
    EXPECT_EQ (0, KBaseDialog::KgetNumCachedDialogReleases());
    // A new instance afterwards, registered for the next release.
    EXPECT_NE (nullptr, KConsoleLanguageSetupDialog::KgetInstance());
    // Only the language dialog was asked for again, hence 1 and not 2.
    EXPECT_EQ (1, KBaseDialog::KgetNumCachedDialogReleases());
}

TEST_F (FirstStartQuestions, LanguagesAreListedInIndexOrderWithTheFirstSelectedOnEachActivation)
{
    auto* dialog = KConsoleLanguageSetupDialog::KgetInstance();
    dialog->KactivateDialog();
    auto& box = dialog->KgetChoiceBox();
    EXPECT_EQ (juce::StringArray ({ "English", "Simplify Chinese", "Traditional Chinese", "German", "Italian", "French", "Spanish" }),
               listed (box));
    // Item ids are the index plus one, as a juce::ComboBox keeps id 0 for "nothing selected".
    // Selecting id 6 below thus gives language 5, French.
    EXPECT_EQ (1, box.getItemId (0));
    EXPECT_EQ (7, box.getItemId (6));
    EXPECT_EQ (0, dialog->KgetSelectedLanguage());

    box.setSelectedId (6);
    EXPECT_EQ (5, dialog->KgetSelectedLanguage());
    dialog->KactivateDialog();
    EXPECT_EQ (7, box.getNumItems()) << "activated again, the list is made anew";
    EXPECT_EQ (0, dialog->KgetSelectedLanguage());
}

TEST_F (FirstStartQuestions, TheRegionListOpensOnTheRegionOfTheSettings)
{
    struct Case { int region; int selected; };
    // Region 6 selects "China"; 42 lies beyond the eight entries (0 to 7) and falls back to 0,
    // "All".
    for (const auto& c : { Case { 6, 6 }, Case { 0, 0 }, Case { 42, 0 } })
    {
        SCOPED_TRACE (c.region);
        // The release makes KgetInstance build a new dialog once the region is set.
        // KactivateDialog is not called here, so the selection has to be right without it.
        KBaseDialog::KreleaseCachedDialogs();
        KUtility::KgetSystemSettings().region = c.region;
        auto* dialog = KConsoleRegionSetupDialog::KgetInstance();
        EXPECT_EQ (juce::StringArray ({ "All", "Europe", "North_America", "South_America", "Africa", "Asia_Pacific", "China", "Others" }),
                   listed (dialog->KgetChoiceBox()));
        EXPECT_EQ (c.selected, dialog->KgetSelectedRegion());
    }
}

TEST_F (FirstStartQuestions, OkAnswersOneAndTheCloseButtonZeroWithTheChoiceKept)
{
    auto* dialog = KConsoleLanguageSetupDialog::KgetInstance();
    dialog->KactivateDialog();
    dialog->KgetChoiceBox().setSelectedId (4);

    // The expected text holds the number passed in, 13, and then the answer.
    EXPECT_EQ ("R:13=1", KTest::KrunDialogInWindow (*dialog, "Language Setup", 13, [dialog] {
        KTest::Kclick (dialog->KgetOkButton(), dialog->KgetOkButton().getLocalBounds().getCentre());
    }));
    EXPECT_EQ ("R:13=0", KTest::KrunDialogInWindow (*dialog, "Language Setup", 13, [dialog] { KTest::KcloseWindow (*dialog); }));
    // Id 4 was selected before both runs, so index 3, German, must outlast Ok as well as the close
    // button.
    EXPECT_EQ (3, dialog->KgetSelectedLanguage());
}
