/*
 * Opens the real console window and checks it from outside: first what it shows on start-up, then
 * which command-line arguments it takes as a pending project. Both tests share a fixture that
 * skips them without a display and holds the process state and application data helpers for the
 * length of each test.
 */
#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/tests/KWindowSnapshot.h"
#include "tests/support/KProcessState.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    bool hasDisplay()
    {
        // An unset variable falls back to the empty string, so unset and empty both count as no
        // display.
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }

    /** The console loads and saves its settings: in a temporary home, put back afterwards. */
    class MainWindow : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A skip in SetUp keeps the test body from running, so no window is made.
            if (! hasDisplay())
                GTEST_SKIP() << "needs a display (run under xvfb-run)";
        }

        // Members are destroyed in reverse order, so appData goes before stateReset.
        KTest::KScopedProcessStateReset stateReset;
        KTest::KTemporaryAppData appData;
    };
}

TEST_F (MainWindow, OpensTitledAndDrawsSomething)
{
    KQoConsoleWindow window;
    EXPECT_EQ ("Vostra Console", window.getName());
    EXPECT_TRUE (window.isVisible());
    ASSERT_NE (nullptr, window.kgetConsole());
    EXPECT_EQ (window.kgetConsole(), window.getContentComponent());

    const auto snapshot = window.getContentComponent()->createComponentSnapshot (window.getContentComponent()->getLocalBounds());
    ASSERT_TRUE (snapshot.isValid());
    EXPECT_EQ (window.getContentComponent()->getWidth(), snapshot.getWidth()) << "the console fills the window";
    EXPECT_TRUE (window.isFullScreen());

    // Not blank: the background and the start-up label's text.
    EXPECT_EQ (juce::Colour (0xffd3d3d3), snapshot.getPixelAt (0, 0));
    EXPECT_GT (KTest::KcountPixelsUnlikeTheBackground (snapshot), 20);
}

TEST_F (MainWindow, CommandLineProjectMustBeAnExistingProjectFile)
{
    KTest::KTemporaryFolder folder;
    const auto project = folder.KgetFolder().getChildFile ("Site A.pjxml");
    const auto other = folder.KgetFolder().getChildFile ("notes.txt");
    ASSERT_TRUE (project.replaceWithText ("<KELVAN/>"));
    ASSERT_TRUE (other.replaceWithText ("x"));
    // The content matches Site A's, so a refusal points to the extension's case; the different
    // base name keeps the files apart where file names ignore case.
    const auto upperCase = folder.KgetFolder().getChildFile ("Site B.PJXML");
    ASSERT_TRUE (upperCase.replaceWithText ("<KELVAN/>"));

    KQoConsoleWindow window;
    EXPECT_FALSE (window.ksetPendingProjectFromCommandLine ({}));
    EXPECT_FALSE (window.ksetPendingProjectFromCommandLine ({ other.getFullPathName() }));
    EXPECT_FALSE (window.ksetPendingProjectFromCommandLine ({ folder.KgetFolder().getChildFile ("missing.pjxml").getFullPathName() }));
    EXPECT_FALSE (window.ksetPendingProjectFromCommandLine ({ upperCase.getFullPathName() })) << "the mark is case-sensitive";
    // Checked before the accepted path below, which fills this value: none of the four refused
    // calls may leave a path behind.
    EXPECT_TRUE (window.kgetConsole()->kgetPendingProjectPath().isEmpty());

    EXPECT_TRUE (window.ksetPendingProjectFromCommandLine ({ project.getFullPathName() }));
    EXPECT_EQ (project.getFullPathName(), window.kgetConsole()->kgetPendingProjectPath());
}
