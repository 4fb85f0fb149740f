#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace KTest
{
    /** The folder of the build where the window suites write their snapshots. */
    juce::File KgetSnapshotFolder();

    /** Writes the component as it draws itself into "<name>.png" in the snapshot folder, for a
        person to look at (never compared pixel by pixel). Answers the file, or a
        non-existent file when it could not be written. */
    juce::File KwriteSnapshot (juce::Component& component, const juce::String& name);

    /** The same for a window with the popup menus open over it: each menu is drawn where it
        stands on the screen, as a person sees them together. */
    juce::File KwriteSnapshotWithMenus (juce::Component& window, const juce::Array<juce::Component*>& menus, const juce::String& name);
}
