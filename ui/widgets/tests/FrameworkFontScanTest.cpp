// The framework's font scan kept to regular files: folders whose fonts are all files are left
// to it whole, and where a pipe or a device carries a font's name the scan is given the
// folders around it instead, so that the framework never opens it.

#include "tests/support/KFifoOpenProbe.h"
#include "tests/support/KTestEnvironment.h"
#include "ui/widgets/KFrameworkFontScan.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
    class FrameworkFontScan : public ::testing::Test
    {
    protected:
        juce::File at (const juce::String& path) const { return temp.KgetFolder().getChildFile (path); }

        void font (const juce::String& path) const
        {
            ASSERT_TRUE (at (path).getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (at (path).replaceWithText ("a font"));
        }

        juce::StringArray relative (const juce::StringArray& folders) const
        {
            juce::StringArray names;
            for (const auto& folder : folders)
                names.add (juce::File (folder).getRelativePathFrom (temp.KgetFolder()));
            names.sort (false);
            return names;
        }

        KTest::KTemporaryFolder temp;
    };
}

TEST_F (FrameworkFontScan, FoldersAroundAFontNameThatIsNoFileAreScannedInstead)
{
    font ("system/truetype/dejavu/DejaVuSans.ttf");
    font ("system/truetype/liberation/LiberationSans.ttf");
    font ("system/opentype/noto/NotoSans.otf");
    font ("home/.fonts/mine.ttf");
    font ("home/.fonts/more/other.otf");
    ASSERT_TRUE (at ("home/.fonts/folder.ttf").createDirectory().wasOk()); // a folder is not scanned as a font
    KTest::KFifoOpenProbe notAFont (at ("home/.fonts/notes.txt"));
    ASSERT_TRUE (notAFont.KisReady());
    const juce::StringArray roots { at ("system").getFullPathName(), at ("home/.fonts").getFullPathName() };

    // Nothing refused: the framework keeps its own folders.
    juce::Array<juce::File> refused;
    EXPECT_TRUE (KFrameworkFontScan::KfoldersWithoutRefusedFiles (roots, refused).isEmpty());
    EXPECT_TRUE (refused.isEmpty());

    // A pipe beside the user's fonts and a device deep in the system's.
    KTest::KFifoOpenProbe pipe (at ("home/.fonts/x.ttf"));
    ASSERT_TRUE (pipe.KisReady());
    ASSERT_EQ (0, ::symlink ("/dev/null", at ("system/truetype/dejavu/null.otf").getFullPathName().toRawUTF8()));

    const auto folders = KFrameworkFontScan::KfoldersWithoutRefusedFiles (roots, refused);
    EXPECT_EQ ((juce::StringArray { "home/.fonts/folder.ttf", "home/.fonts/more", "system/opentype", "system/truetype/liberation" }),
               relative (folders));
    ASSERT_EQ (2, refused.size());
    EXPECT_TRUE (refused.contains (pipe.KgetFile()));
    EXPECT_TRUE (refused.contains (at ("system/truetype/dejavu/null.otf")));
    EXPECT_FALSE (pipe.KwasOpened());
    EXPECT_FALSE (notAFont.KwasOpened());
}

TEST_F (FrameworkFontScan, AFolderWithNothingElseToScanLeavesTheScanNothing)
{
    KTest::KFifoOpenProbe pipe (at ("x.ttf"));
    ASSERT_TRUE (pipe.KisReady());

    juce::Array<juce::File> refused;
    const auto folders = KFrameworkFontScan::KfoldersWithoutRefusedFiles ({ temp.KgetFolder().getFullPathName() }, refused);

    // Not an empty list, which would send the framework back to its own folders.
    ASSERT_EQ (1, folders.size());
    EXPECT_FALSE (juce::File (folders[0]).isDirectory());
    EXPECT_EQ (1, refused.size());
}

TEST_F (FrameworkFontScan, TheScannedFoldersAreThoseOfTheFontPathOrOfFontconfig)
{
    const auto previous = juce::SystemStats::getEnvironmentVariable ("JUCE_FONT_PATH", {});
    const bool had = std::getenv ("JUCE_FONT_PATH") != nullptr;

    ::setenv ("JUCE_FONT_PATH", "/one;/two,/one", 1);
    EXPECT_EQ ((juce::StringArray { "/one", "/two" }), KFrameworkFontScan::KgetScannedFolders());

    // Debian's fonts.conf names the system folders and the user's own.
    ::unsetenv ("JUCE_FONT_PATH");
    const auto folders = KFrameworkFontScan::KgetScannedFolders();
    if (juce::File ("/etc/fonts/fonts.conf").existsAsFile())
    {
        EXPECT_TRUE (folders.contains ("/usr/share/fonts")) << folders.joinIntoString (";");
        EXPECT_TRUE (folders.contains ("~/.fonts")) << folders.joinIntoString (";");
    }

    if (had)
        ::setenv ("JUCE_FONT_PATH", previous.toRawUTF8(), 1);
}
