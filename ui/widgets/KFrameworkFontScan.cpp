/*
 * Works out where the framework will look for fonts, searches those folders for font names that
 * are no regular files, and narrows the search to folders without them. KkeepToRegularFiles drives
 * it: KgetScannedFolders gives the starting folders, KfoldersWithoutRefusedFiles marks the folders
 * that lead to a refused file, and coverFolder descends through the marked ones to collect the
 * unmarked. The result reaches the framework through an environment variable alone, so it must be
 * set before the framework builds its list.
 */
#include "ui/widgets/KFrameworkFontScan.h"

#include "foundation/KLogger.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KRegularFile.h"

#include <set>

#include <cstdlib>

namespace
{
    // The names and places the framework's scan uses (its Linux font list).
    constexpr const char* kScannedExtensions = "ttf;pfb;pcf;otf";
    constexpr const char* kFontPathVariable = "JUCE_FONT_PATH";
    constexpr const char* kFontsConfPaths[] = { "/etc/fonts/fonts.conf", "/usr/share/fonts/fonts.conf",
                                                "/usr/local/etc/fonts/fonts.conf", "/usr/share/defaults/fonts/fonts.conf" };
    constexpr const char* kFallbackFolder = "/usr/X11R6/lib/X11/fonts";

    // A path the framework's scan finds nothing in: it stands for no folder at all, since an
    // empty list would send the scan back to fonts.conf.
    constexpr const char* kNoFolder = "/dev/null";

    // Relative entries are taken from the working directory; an absolute path, or one starting
    // with ~, replaces it, as getChildFile does.
    juce::File scanRoot (const juce::String& folder)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (folder);
    }

    // The folders named in the list cannot hold its separators.
    bool canBeListed (const juce::File& folder)
    {
        return ! folder.getFullPathName().containsAnyOf (";,");
    }

    // Lists an unmarked folder whole and goes into a marked one. With a pipe at /f/a/x.ttf, /f and
    // /f/a are marked: /f/b is listed, while fonts directly in /f and /f/a are dropped and the
    // sub-folders of /f/a are looked at in turn.
    void coverFolder (const juce::File& folder, const std::set<juce::String>& holdingRefused, juce::StringArray& cover)
    {
        if (holdingRefused.count (folder.getFullPathName()) == 0)
        {
            // A path with a separator in it would be read as two folders, so it is left out.
            if (canBeListed (folder))
                cover.add (folder.getFullPathName());
            return;
        }

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
            coverFolder (entry.getFile(), holdingRefused, cover);
    }
}

namespace KFrameworkFontScan
{
    juce::StringArray KgetScannedFolders()
    {
        juce::StringArray folders;
        folders.addTokens (juce::SystemStats::getEnvironmentVariable (kFontPathVariable, {}), ";,", "");
        folders.removeEmptyStrings (true);

        if (folders.isEmpty())
        {
            for (const auto* path : kFontsConfPaths)
            {
                // The first file that parses decides, even if it names no folder; the later paths
                // are then not read.
                const auto conf = KUtility::KparseOutsideXMLFile (juce::File (path));
                if (conf == nullptr)
                    continue;

                for (const auto* entry : conf->getChildIterator())
                {
                    if (entry->getTagName() != "dir")
                        continue;

                    auto folder = entry->getAllSubText().trim();
                    if (folder.isEmpty())
                        continue;

                    if (entry->getStringAttribute ("prefix") == "xdg")
                    {
                        auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
                        if (dataHome.trimStart().isEmpty())
                            dataHome = "~/.local/share";
                        // With XDG_DATA_HOME unset, an entry "fonts" becomes .local/share/fonts in
                        // the home folder; an absolute entry stays as it is.
                        folder = juce::File (dataHome).getChildFile (folder).getFullPathName();
                    }
                    folders.add (folder);
                }
                break;
            }
        }

        if (folders.isEmpty())
            folders.add (kFallbackFolder);
        folders.removeDuplicates (false);
        return folders;
    }

    juce::StringArray KfoldersWithoutRefusedFiles (const juce::StringArray& folders, juce::Array<juce::File>& refused)
    {
        refused.clear();
        std::set<juce::String> holdingRefused;
        for (const auto& folder : folders)
        {
            const auto root = scanRoot (folder);
            for (const auto& entry : juce::RangedDirectoryIterator (root, true))
            {
                const auto file = entry.getFile();
                if (! file.hasFileExtension (kScannedExtensions) || KUtility::KisRegularFileOrAbsent (file))
                    continue;

                refused.add (file);
                // Marks each folder from the file's own up to the root, since coverFolder goes
                // down one level at a time and would stop at an unmarked one. The second test ends
                // the walk at the top of the file system, whose parent is itself.
                for (auto up = file.getParentDirectory(); ; up = up.getParentDirectory())
                {
                    holdingRefused.insert (up.getFullPathName());
                    if (up == root || up == up.getParentDirectory())
                        break;
                }
            }
        }

        if (refused.isEmpty())
            return {};

        juce::StringArray cover;
        for (const auto& folder : folders)
            coverFolder (scanRoot (folder), holdingRefused, cover);
        // An empty result already means that nothing was refused, so a search with no folder left
        // needs an entry of its own.
        if (cover.isEmpty())
            cover.add (kNoFolder);
        return cover;
    }

    void KkeepToRegularFiles()
    {
        JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

        // The framework makes its list once; after that a change would reach nothing.
        static bool looked = false;
        if (looked)
            return;
        looked = true;

        juce::Array<juce::File> refused;
        const auto folders = KfoldersWithoutRefusedFiles (KgetScannedFolders(), refused);
        if (folders.isEmpty())
            return;

        for (const auto& file : refused)
            KUtility::KwriteLogText (K_LOG_WARNING, "KFrameworkFontScan::KkeepToRegularFiles: " + file.getFullPathName()
                                                        + " is no regular file and is not opened; the fonts beside it are not listed");
        ::setenv (kFontPathVariable, folders.joinIntoString (";").toRawUTF8(), 1);
    }
}
