/*
 * Puts a saver through a plain file, a link to a file, a dangling link and a folder, then compares
 * the folder's listing with the entries made here. The first save gives the content that the later
 * checks compare with, so the saver has to write the same content each time.
 */
#include "tests/support/KSaveTargets.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace KTest
{
    void KexpectWholeSaveThroughLinks (const juce::File& folder, const juce::String& extension, const KFileSaver& save)
    {
        ASSERT_TRUE (folder.createDirectory());
        const auto name = [&extension] (const char* base) { return juce::String (base) + extension; };
        const auto link = [&folder] (const juce::String& linkName, const juce::String& to)
        {
            // The target is stored as given, so a bare file name is resolved against the link's
            // own folder.
            return ::symlink (to.toRawUTF8(), folder.getChildFile (linkName).getFullPathName().toRawUTF8()) == 0;
        };

        const auto plain = folder.getChildFile (name ("plain"));
        ASSERT_TRUE (save (plain));
        const auto content = plain.loadFileAsString();
        ASSERT_TRUE (content.isNotEmpty());

        const auto linked = folder.getChildFile (name ("linked"));
        const auto linking = folder.getChildFile (name ("link"));
        // Different old content shows that the save through the link really replaced the file.
        ASSERT_TRUE (linked.replaceWithText ("previous"));
        ASSERT_TRUE (link (linking.getFileName(), linked.getFileName()));
        EXPECT_TRUE (save (linking));
        EXPECT_TRUE (linking.isSymbolicLink());
        EXPECT_EQ (linked.getFileName(), linking.getNativeLinkedTarget());
        EXPECT_EQ (content, linked.loadFileAsString());

        const auto dangling = folder.getChildFile (name ("dangling"));
        const auto nowhere = "missing/" + name ("file");
        ASSERT_TRUE (link (dangling.getFileName(), nowhere));
        EXPECT_FALSE (save (dangling));
        EXPECT_EQ (nowhere, dangling.getNativeLinkedTarget());
        // The saver must not create the missing folder to make the save succeed.
        EXPECT_FALSE (folder.getChildFile ("missing").exists());

        const auto taken = folder.getChildFile (name ("taken"));
        ASSERT_TRUE (taken.createDirectory());
        ASSERT_TRUE (taken.getChildFile ("inside").replaceWithText ("kept"));
        EXPECT_FALSE (save (taken));
        EXPECT_EQ (juce::String ("kept"), taken.getChildFile ("inside").loadFileAsString());

        // No temporary file of a failed save is left among the user's files.
        juce::StringArray names;
        // Links are listed but not followed, so the dangling one appears under its own name.
        for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
            names.add (file.getFileName());
        names.sort (false);
        juce::StringArray expected;
        // Listed in sorted order, to match the sorted names: with ".txt", "link.txt" comes before
        // "linked.txt" because '.' sorts before 'e'.
        for (const auto* file : { &dangling, &linking, &linked, &plain, &taken })
            expected.add (file->getFileName());
        EXPECT_EQ (expected, names);
        EXPECT_EQ (content, plain.loadFileAsString());
        EXPECT_TRUE (folder.deleteRecursively());
    }
}
