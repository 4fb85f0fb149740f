#pragma once

#include <juce_core/juce_core.h>

/** The framework's own list of fonts on Linux is made once, at the first use of a font: every
    ".ttf", ".otf", ".pfb" and ".pcf" file below the folders that JUCE_FONT_PATH names (or, when
    it names none, the "dir" entries of fontconfig's fonts.conf) is opened with a plain open. A
    named pipe under such a name (in ~/.fonts, say) would hold the message thread in that open
    for good, and the window would stay black. Before the first font is used, the folders are
    looked through without opening anything; where something that is plainly no regular file
    carries a font's name, the framework is pointed at the folders that hold none. */
namespace KFrameworkFontScan
{
    /** The folders the framework's scan starts from, as it finds them (each then searched with
        its sub-folders). */
    juce::StringArray KgetScannedFolders();

    /** The folders to scan in place of the given ones so that only regular files are opened:
        each folder whole where nothing below it is refused, else its sub-folders chosen the same
        way (the fonts lying beside a refused file are left out). Empty when nothing is refused.
        refused gets each font name found that is no regular file. */
    juce::StringArray KfoldersWithoutRefusedFiles (const juce::StringArray& folders, juce::Array<juce::File>& refused);

    /** Once per process, before the first use of a font: when the scanned folders hold a font
        name that is no regular file, logs each one and points the framework's scan
        (JUCE_FONT_PATH) at the folders KfoldersWithoutRefusedFiles gives. Message thread. */
    void KkeepToRegularFiles();
}
