#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "app/tests/KWindowSnapshot.h"
#include "tests/support/KTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
    bool hasDisplay()
    {
        return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
    }
}

TEST (MainWindow, OpensTitledAndDrawsSomething)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    KQoConsoleWindow window;
    EXPECT_EQ ("Vostra Console", window.getName());
    EXPECT_TRUE (window.isVisible());
    ASSERT_NE (nullptr, window.kgetConsole());
    EXPECT_EQ (window.kgetConsole(), window.getContentComponent());

    const auto snapshot = window.getContentComponent()->createComponentSnapshot (window.getContentComponent()->getLocalBounds());
    ASSERT_TRUE (snapshot.isValid());
    EXPECT_EQ (800, snapshot.getWidth());

    // Not blank: the background and at least one other colour.
    EXPECT_EQ (juce::Colour (0xffd3d3d3), snapshot.getPixelAt (0, 0));
    EXPECT_GT (KTest::KcountPixelsUnlikeTheBackground (snapshot), 20);
}

TEST (MainWindow, CommandLineProjectMustBeAnExistingProjectFile)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    KTest::KTemporaryFolder folder;
    const auto project = folder.KgetFolder().getChildFile ("Site A.pjxml");
    const auto other = folder.KgetFolder().getChildFile ("notes.txt");
    ASSERT_TRUE (project.replaceWithText ("<KELVAN/>"));
    ASSERT_TRUE (other.replaceWithText ("x"));

    KQoConsoleWindow window;
    EXPECT_FALSE (window.ksetPendingProjectFromCommandLine ({}));
    EXPECT_FALSE (window.ksetPendingProjectFromCommandLine ({ other.getFullPathName() }));
    EXPECT_FALSE (window.ksetPendingProjectFromCommandLine ({ folder.KgetFolder().getChildFile ("missing.pjxml").getFullPathName() }));
    EXPECT_TRUE (window.kgetConsole()->kgetPendingProjectPath().isEmpty());

    EXPECT_TRUE (window.ksetPendingProjectFromCommandLine ({ project.getFullPathName() }));
    EXPECT_EQ (project.getFullPathName(), window.kgetConsole()->kgetPendingProjectPath());
}
