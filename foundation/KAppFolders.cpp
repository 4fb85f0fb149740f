#include "foundation/KAppFolders.h"

#include "foundation/KLocalizedText.h"
#include "foundation/KSettingsFile.h"
#include "foundation/KSystemSettings.h"

#include <juce_data_structures/juce_data_structures.h>

namespace
{
    const char* const kSubFolders[] = { "FirmwareCache", "Presets", "DSPDesignTemplate", "LuaDriverCache" };

    // The folder of the framework's per-user settings file for this name, its last path
    // component taken as a folder. With an empty suffix the file name ends in a dot, which
    // is dropped.
    juce::String applicationDataFolder (const juce::String& appName)
    {
        juce::PropertiesFile::Options options;
        options.applicationName = appName;
        options.folderName = {};
        options.filenameSuffix = {};
        options.commonToAllUsers = false;
        options.osxLibrarySubFolder = "Application Support";

        auto path = options.getDefaultFile().getFullPathName();
        while (path.endsWithChar ('.'))
            path = path.dropLastCharacters (1);

        return path;
    }

    /** Creates a folder when nothing exists at its path; true when it was made now. */
    bool createFolderIfMissing (const juce::String& path)
    {
        const juce::File folder (path);
        return ! folder.exists() && folder.createDirectory().wasOk();
    }

    void reconcileLanguageFont (KSystemSettings& s)
    {
        if (s.lookAndFeel == nullptr)
            return;

        auto& lookAndFeel = *s.lookAndFeel;
        const auto language = (size_t) s.KgetLanguageIndex();
        auto& recordedName = s.selectedFont[language];
        auto& recordedSize = s.fontSize[language];

        if (recordedName.isEmpty())
        {
            if (lookAndFeel.kpickPerferredFonts())
            {
                recordedName = lookAndFeel.KgetDefaultFontTypeFaceName();
                recordedSize = lookAndFeel.KgetFontScaleType();
            }
            return;
        }

        // A recorded typeface that is no longer installed gives way to the language's
        // preferred one; the recorded size stays.
        if (recordedName != lookAndFeel.KgetDefaultFontTypeFaceName()
            && ! lookAndFeel.KsetDefaultFontTypeFaceName (recordedName)
            && lookAndFeel.kpickPerferredFonts())
            recordedName = lookAndFeel.KgetDefaultFontTypeFaceName();

        if (recordedSize != lookAndFeel.KgetFontScaleType())
            lookAndFeel.KsetFontScaleType (recordedSize);
    }
}

namespace KUtility
{
    bool KinitializeAppFolders (const juce::String& appName, const juce::String& appTitle,
                                bool nativeControlStringEnabled, bool webBrowserEnabled)
    {
        jassert (appName.isNotEmpty() && appName == juce::File::createLegalFileName (appName)); // names a folder

        auto& s = KgetSystemSettings();
        s.appName = appName;
        s.appTitle = appTitle;
        s.nativeControlStringEnabled = nativeControlStringEnabled;
        s.webBrowserEnabled = webBrowserEnabled;

        const auto dataFolder = applicationDataFolder (appName);
        s.appDataFolder = dataFolder;
        s.userDirectory = dataFolder;

        const bool firstStart = createFolderIfMissing (dataFolder);
        createFolderIfMissing (s.userDirectory);
        for (const char* name : kSubFolders)
            if (const auto folder = KgetAppDataFile (name); folder != juce::File())
                createFolderIfMissing (folder.getFullPathName());

        KloadSystemSettings();
        s.modified = false;

        KcreateLookAndFeels();

        KsetMessageLanguage (s.language);
        KsetTextLanguage (s.language);
        KsetShortTextLanguage (s.language);

        reconcileLanguageFont (s);
        return firstStart;
    }

    juce::File KgetAppDataFile (const juce::String& name)
    {
        const auto folderPath = KgetSystemSettings().appDataFolder.Kget();
        if (folderPath.isEmpty() || ! juce::File::isAbsolutePath (folderPath)
            || name.isEmpty() || juce::File::isAbsolutePath (name))
            return {};

        const juce::File folder (folderPath);
        const auto file = folder.getChildFile (name);

        // getChildFile resolves "..", so a name that climbs out is caught here.
        if (! file.isAChildOf (folder))
            return {};

        return file;
    }
}
