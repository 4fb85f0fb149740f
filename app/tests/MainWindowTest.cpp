#include "app/KQoConsole.h"
#include "app/KQoConsoleWindow.h"
#include "definitions/KDefinitionLibraryManager.h"
#include "foundation/KLogger.h"
#include "tests/support/KLogCapture.h"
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
    const juce::Image::BitmapData pixels (snapshot, juce::Image::BitmapData::readOnly);
    const auto background = pixels.getPixelColour (0, 0);
    EXPECT_EQ (juce::Colour (0xffd3d3d3), background);

    int differing = 0;
    for (int y = 0; y < snapshot.getHeight(); y += 2)
        for (int x = 0; x < snapshot.getWidth(); x += 2)
            if (pixels.getPixelColour (x, y) != background)
                ++differing;
    EXPECT_GT (differing, 20);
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

TEST (MainWindow, ConsoleHoldsTheDefinitionLibrariesForItsLifetime)
{
    constexpr int protocolKind = 16; // library kind index of the generic protocols
    auto& libraries = KDefinitionLibraryManager::KgetInstance();
    ASSERT_TRUE (libraries.KgetDefinitionIDList (protocolKind).isEmpty());

    {
        KTest::KLogCapture log (K_LOG_WARNING);
        auto console = std::make_unique<KQoConsole>();

        // Every document, the protocols last among them; a first start has no user protocols.
        EXPECT_EQ (38, libraries.KgetDefinitionIDList (protocolKind).size());
        EXPECT_NE (nullptr, libraries.KgetDefinition (2000038));
        EXPECT_EQ (juce::StringArray ({ "KObjectDefinitionLibrary->KloadLibraryConfigFile: Config file not found. Skipping config file : CustomGenericProtocolConf.xml" }),
                   log.KgetMessages());

        console.reset();
    }

    for (int kind = 0; kind <= 17; ++kind)
        EXPECT_TRUE (libraries.KgetDefinitionIDList (kind).isEmpty()) << kind;
}
