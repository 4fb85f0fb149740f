/*
 * Drives the console's start-up dialog through simulated clicks and key presses and checks the
 * code each way of leaving it reports, what reaches the settings and their file, and how its parts
 * are laid out. The fixture fetches the dialog's instance and puts the settings in a known state
 * before each test. Tests that end the dialog compare a text such as "R:3=2": the recorder's name,
 * the number the dialog was launched with and its result code. Layout and picture tests call the
 * dialog directly, without opening a window.
 */
#include "app/KConsoleStartUpDialog.h"
#include "foundation/KSystemSettings.h"
#include "tests/support/KDialogResultRecorder.h"
#include "tests/support/KNetTestSupport.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KSnapshot.h"
#include "tests/support/KTestEnvironment.h"
#include "tests/support/KUserInput.h"
#include "ui/widgets/KAsyncDialog.h"
#include "ui/widgets/KModalDialogResultListener.h"

#include <gtest/gtest.h>

namespace
{
    /** The start-up dialog in a temporary application data folder, with the settings' start-up
        switch on, as the console shows it. */
    class StartUpDialog : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A skip here leaves dialog null and the test body does not run, but TearDown still
            // does, so TearDown must not use dialog.
            if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";

            KUtility::KclearModalDialogResultListeners();
            // Both flags are the baseline the tests compare against: a later false in
            // displayStartup, or true in modified, can then only come from the test's own steps.
            settings().displayStartup = true;
            settings().modified = false;
            dialog = KConsoleStartUpDialog::KgetInstance();
        }

        void TearDown() override
        {
            KBaseDialog::KreleaseCachedDialogs();
            KUtility::KclearModalDialogResultListeners();
        }

        static KSystemSettings& settings() { return KUtility::KgetSystemSettings(); }

        juce::File settingsFile() const { return appData.KgetAppDataFolder().getChildFile ("Settings.xml"); }

        // Shows the dialog under number 3, runs the action on it and returns what was heard. The
        // action has to end the dialog itself, by a button or by closing the window.
        juce::String runInWindow (const std::function<void()>& action)
        {
            return KTest::KrunDialogInWindow (*dialog, "Zaroziri Application Startup", 3, action);
        }

        static void click (juce::Component& component)
        {
            KTest::Kclick (component, component.getLocalBounds().getCentre());
        }

        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
        // Not owned by the fixture; set in SetUp.
        KConsoleStartUpDialog* dialog = nullptr;
    };
}

TEST_F (StartUpDialog, EveryTextButtonRecordsTheTickAndEndsWithItsCode)
{
    struct Case
    {
        const char* name;
        // A pointer to the getter, not to a button, so the table can be built without a dialog and
        // is applied to the fixture's one in the loop.
        juce::TextButton& (KConsoleStartUpDialog::*button)();
        int code;
    };

    const Case cases[] = {
        { "New", &KConsoleStartUpDialog::KgetNewButton, 1 },
        { "Open", &KConsoleStartUpDialog::KgetOpenButton, 2 },
        { "Network", &KConsoleStartUpDialog::KgetNetworkButton, 3 },
        { "Dante", &KConsoleStartUpDialog::KgetDanteButton, 4 },
        { "Exit", &KConsoleStartUpDialog::KgetExitButton, -1 },
    };

    for (const auto& c : cases)
        for (const bool ticked : { false, true })
        {
            SCOPED_TRACE (juce::String (c.name) + (ticked ? " ticked" : " unticked"));
            // The same dialog serves all ten runs (five buttons, unticked and ticked), so the
            // switch, the file and the tick are put back each time. With the file deleted, its
            // existence afterwards proves that this run saved it.
            settings().displayStartup = true;
            settingsFile().deleteFile();
            dialog->KgetDoNotShowToggle().setToggleState (false, juce::dontSendNotification);

            const auto heard = runInWindow ([this, &c, ticked] {
                // The tick has to come first, because the button's click ends the dialog.
                if (ticked)
                    click (dialog->KgetDoNotShowToggle());
                click ((dialog->*c.button)());
            });

            EXPECT_EQ ("R:3=" + juce::String (c.code), heard);
            // The box says "do not show", so the setting is its opposite: ticked gives false, and
            // the file then lacks the TRUE attribute.
            EXPECT_EQ (! ticked, settings().displayStartup);
            ASSERT_TRUE (settingsFile().existsAsFile()) << "saved at once";
            EXPECT_EQ (! ticked, settingsFile().loadFileAsString().contains ("DISPLAY_STARTUP=\"TRUE\""));
        }
}

TEST_F (StartUpDialog, TheCheckBoxAloneChangesNoSetting)
{
    const auto heard = runInWindow ([this] {
        // Checked while the dialog is still open: the tick lives in the toggle alone until a text
        // button ends the dialog. Closing the window answers 0, unlike Exit's -1, and drops the
        // tick.
        click (dialog->KgetDoNotShowToggle());
        EXPECT_TRUE (dialog->KgetDoNotShowToggle().getToggleState());
        EXPECT_TRUE (settings().displayStartup);
        EXPECT_FALSE (settings().modified);
        EXPECT_FALSE (settingsFile().exists());
        KTest::KcloseWindow (*dialog);
    });

    EXPECT_EQ ("R:3=0", heard);
    EXPECT_TRUE (settings().displayStartup);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (StartUpDialog, EscapeDoesNotCloseItAndTheCloseButtonAnswersZero)
{
    // Launched as the console launches it.
    juce::StringArray heard;
    KTest::KDialogResultRecorder receiver ("R", heard);
    KUtility::KregisterModalDialog (&receiver);
    KUtility::KlaunchAsyncDialog (dialog, "Zaroziri Application Startup", true, false, 3);
    ASSERT_TRUE (dialog->isShowing());

    KTest::KpressKey (*dialog, juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (dialog->isShowing());
    EXPECT_TRUE (heard.isEmpty());

    KTest::KcloseWindow (*dialog);
    // The result is awaited by pumping messages, as it need not have arrived when the close call
    // returns.
    EXPECT_TRUE (KTest::KpumpMessagesUntil ([&heard] { return ! heard.isEmpty(); }, 10000));
    EXPECT_EQ ("R:3=0", heard.joinIntoString (","));
    // The receiver is a local object, so it is unregistered before it goes out of scope.
    KUtility::KunregisterModalDialog (&receiver);
}

TEST_F (StartUpDialog, PicturesAreFittedInto150By50)
{
    struct Case
    {
        int width, height, drawnWidth, drawnHeight;
    };
    // One scale serves both sides, the smaller of 150/width and 50/height, and never above 1. 600
    // by 400 gives 0.25 and 0.125, so 75 by 50; 120 by 40 already fits and is not enlarged. The
    // corner stays at 50, 20 and a smaller picture is not centred.
    const Case cases[] = { { 300, 60, 150, 30 }, { 100, 100, 50, 50 }, { 120, 40, 120, 40 }, { 600, 400, 75, 50 }, { 150, 50, 150, 50 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        EXPECT_EQ (juce::Rectangle<int> (50, 20, c.drawnWidth, c.drawnHeight),
                   KConsoleStartUpDialog::KgetPictureBounds (c.width, c.height));
    }

    // A compiled-in picture is taken, an unknown name keeps it, an empty one clears it.
    dialog->KsetHeader ("StartUpHeader_png", "Vostra Console Startup");
    EXPECT_TRUE (dialog->KgetPicture().isValid());
    EXPECT_EQ ("Vostra Console Startup", dialog->KgetTitleLabel().getText());
    // Relies on the picture loaded by the call before: without it, a valid picture here would
    // prove nothing.
    dialog->KsetHeader ("NoSuchPicture_png", "T");
    EXPECT_TRUE (dialog->KgetPicture().isValid());
    dialog->KsetHeader ({}, "T");
    EXPECT_FALSE (dialog->KgetPicture().isValid());
}

TEST_F (StartUpDialog, WideningMovesTheRightHandSideOnly)
{
    EXPECT_EQ (juce::Rectangle<int> (50, 95, 150, 30), dialog->KgetNewButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (220, 320, 380, 30), dialog->KgetDescriptionLabel (3).getBounds());
    EXPECT_EQ (juce::Rectangle<int> (560, 395, 80, 25), dialog->KgetExitButton().getBounds());

    // 200 wider than the 650 set again at the end: the texts grow from 380 to 580, keeping 50 free
    // at the right, and Exit moves from 560 to 760, keeping 10. The left column stays.
    dialog->setSize (850, 430);
    EXPECT_EQ (juce::Rectangle<int> (50, 95, 150, 30), dialog->KgetNewButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (50, 320, 150, 30), dialog->KgetDanteButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (220, 20, 580, 50), dialog->KgetTitleLabel().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (220, 320, 580, 30), dialog->KgetDescriptionLabel (3).getBounds());
    EXPECT_EQ (juce::Rectangle<int> (760, 395, 80, 25), dialog->KgetExitButton().getBounds());
    EXPECT_EQ (juce::Rectangle<int> (10, 395, 30, 30), dialog->KgetDoNotShowToggle().getBounds());
    dialog->setSize (650, 430);
}

TEST_F (StartUpDialog, SnapshotShowsTheChoices)
{
    dialog->KsetHeader ("StartUpHeader_png", "Vostra Console Startup");
    EXPECT_EQ ("New Design Project", dialog->KgetNewButton().getButtonText());
    EXPECT_EQ ("Start \"Dante View\"", dialog->KgetDanteButton().getButtonText());
    EXPECT_EQ ("Exit", dialog->KgetExitButton().getButtonText());
    EXPECT_EQ ("Do not show this menu at next startup", dialog->KgetCheckBoxLabel().getText());

    const auto heard = runInWindow ([this] {
        auto* window = dialog->getTopLevelComponent();
        // A failure here leaves only the lambda, not the test, and the click that ends the dialog
        // is then skipped.
        ASSERT_NE (nullptr, window);
        EXPECT_TRUE (KTest::KwriteSnapshot (*window, "start-up-dialog").existsAsFile());
        click (dialog->KgetNetworkButton());
    });
    EXPECT_EQ ("R:3=3", heard);
}
