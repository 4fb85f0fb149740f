/*
 * Gives the image tests their file paths, log counts, raw file access and comparison with golden
 * listings. Paths are resolved inside the fixture's captured application data folder, so the tests
 * can seed or inspect the very files that the code under test uses.
 */
#include "ImagesTestSupport.h"

namespace KImagesTest
{
    juce::File KImagesFixture::KcacheFile (const char* suffix, juce::uint64 deviceID) const
    {
        return KappDataFile (juce::String (deviceID) + suffix);
    }

    juce::File KImagesFixture::KappDataFile (const juce::String& name) const
    {
        return log.KgetAppData().KgetAppDataFolder().getChildFile (name);
    }

    int KImagesFixture::KcountMessages (const juce::String& fragment) const
    {
        int count = 0;
        // A line counts once even if it holds the fragment twice.
        for (const auto& message : log.KgetMessages())
            count += message.contains (fragment) ? 1 : 0;
        return count;
    }

    juce::MemoryBlock KreadBytes (const juce::File& file)
    {
        juce::MemoryBlock block;
        EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
        return block;
    }

    // A failed assertion here ends this helper alone; the calling test runs on, marked as failed.
    void KwriteBytes (const juce::File& file, const void* data, size_t size)
    {
        // The framework deletes the file when asked to write no bytes.
        const bool written = size > 0 ? file.replaceWithData (data, size) : (file.deleteFile() && file.create().wasOk());
        ASSERT_TRUE (written) << file.getFullPathName();
    }

    void KexpectGolden (const juce::String& listing, const char* fileName)
    {
        const auto golden = juce::File (KIMAGES_GOLDEN_FOLDER).getChildFile (fileName);
        if (juce::SystemStats::getEnvironmentVariable ("KIMAGES_WRITE_GOLDEN", {}).isNotEmpty())
        {
            golden.replaceWithText (listing, false, false, "\n");
            // Regenerating fails the test on purpose, so that a run that rewrites goldens cannot
            // pass as a comparison.
            ADD_FAILURE() << "wrote " << golden.getFullPathName() << "; check it by hand";
            return;
        }

        ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
        EXPECT_EQ (golden.loadFileAsString(), listing) << fileName;
    }
}
