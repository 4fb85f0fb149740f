#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace KTest
{
    /** A saver of a user's file, given the file; true when it reports the file saved. */
    using KFileSaver = std::function<bool (const juce::File&)>;

    /** Runs the saver on the targets a user's file may be (in the empty folder, with names of
        the extension) and expects what a whole-or-nothing save does with each: a plain file
        gets the content; through a link, the file it names gets the same content and the link
        stays; a link into a missing folder fails and stays as it was; a folder in the file's
        place fails and keeps its files; nothing else is left in the folder. The folder is
        emptied again afterwards. Message thread or any one thread. */
    void KexpectWholeSaveThroughLinks (const juce::File& folder, const juce::String& extension, const KFileSaver& save);
}
