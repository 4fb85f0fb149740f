#pragma once

#include <juce_core/juce_core.h>

/** The settings file "Settings.xml" in the application data folder: an enveloped document
    (kind 4) whose only content is one SYSTEM_SETTINGS element carrying every stored
    preference of the settings object as an attribute. Loaded once at start-up; saved whole
    through a temporary file. Saves may come from any thread and are serialised; they read
    the settings fields while writing. None of these functions logs. */
namespace KUtility
{
    /** Writes the settings file from the fields. True when it was written completely and has
        replaced "Settings.xml"; then `modified` is cleared. On failure "Settings.xml" keeps
        its previous content and `modified` is unchanged. False when the application data
        folder is not set. */
    bool KsaveSystemSettings();

    /** Writes the attributes of SYSTEM_SETTINGS that are due, in the file's fixed order, each
        value escaped. False at the first failed write; nothing after it is written. */
    bool KwriteSystemSettingsXML (juce::OutputStream& stream);

    /** Reads "Settings.xml": true when its root has a SYSTEM_SETTINGS child, which is then
        read. A missing, unreadable or malformed file gives false and changes no field. A file
        that is there but refused is first moved aside, before any save can replace it, to
        "Settings.xml.refused" (or "Settings.xml.refused-2" and so on, never over an earlier
        kept copy), with one log line that says why and where it went. */
    bool KloadSystemSettings();

    /** Sets every stored field from its attribute, or to its default when the attribute is
        absent. A LANGUAGE outside 0..6 reads as 0; a text longer than a one-line text
        (KUtility::kMaxLineTextLength) is cut, with one log line. Always true. */
    bool KreadSystemSettingsXML (const juce::XmlElement& element);

    /** Puts the path first in the recent projects (it moves up from where it was, or enters
        and pushes the tenth out), sets `modified` and saves the settings file. */
    void KaddRecentProjectFile (const juce::String& path);

    /** Removes every occurrence of the Lua driver identifier, sets `modified` and saves the
        settings file, even when nothing was removed; the result of the save. */
    bool KremoveLuaDriverId (int luaDriverId);
}
