#pragma once

#include <juce_core/juce_core.h>

namespace KUtility
{
    /** Start-up preparation of the settings object, called once by the console's
        constructor on the message thread: stores the application name, title and the two
        switches; sets appDataFolder and userDirectory to the folder the framework's
        properties-file rule gives for the name (on Linux "~/.<name>/<name>"); creates that
        folder and its FirmwareCache, Presets, DSPDesignTemplate and LuaDriverCache folders
        where nothing exists yet; loads the settings file and clears `modified`; makes the
        five look-and-feels through the installed factory (none without one); switches the
        three text tables to the stored language; and reconciles the recorded font of that
        language with the application look-and-feel.
        Returns true when the application data folder did not exist and was created now (the
        first start on this account). Folder failures are not reported: a later save into a
        missing folder fails and its saver says so. */
    bool KinitializeAppFolders (const juce::String& appName, const juce::String& appTitle,
                                bool nativeControlStringEnabled, bool webBrowserEnabled);

    /** The file or folder `name` (a relative path such as "Presets/a.preset") inside the
        application data folder. Answers an empty juce::File while that folder is unset or not
        an absolute path, and for a name that is empty, absolute or leads outside the folder,
        so that no caller falls back to the root of the file system or the working folder. */
    juce::File KgetAppDataFile (const juce::String& name);
}
