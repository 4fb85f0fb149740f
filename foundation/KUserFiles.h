#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** The files of the user's that the console reads and later writes over whole (the settings,
    the system device, the known devices, the device links, the custom protocols): one rule for
    what is read as a file of its kind. A file that does not parse is refused, and so is a
    well-formed file of another kind (a project copied under the name, another file of the
    console's): it holds nothing its reader reads, and read as empty it would be saved over
    with nothing. A refused file is moved aside before anything is written in its place. No
    state; message thread. */

/** What a file of one kind holds, and the words its refusal is logged in. */
struct KUserFileKind
{
    const char* operation = "";   ///< the reader, first in the log line ("KDeviceLinkTable::KloadDeviceLinksXML")
    const char* description = ""; ///< the file as the log names it ("device link file")
    const char* contentTag = "";  ///< the element its reader reads, a child of the root whatever the root is called
                                  ///< (names compared without regard to case)
    const char* consequence = ""; ///< what a refusal means for the run ("no link is read from it")
};

namespace KUtility
{
    /** Why the document is not of the kind (it lacks the element its reader reads); empty when
        it is. */
    juce::String KwhyNotOfKind (const juce::XmlElement& root, const KUserFileKind& kind);

    /** Reads a file of the kind through the outside-document reader. Null for nothing at the
        path, and for a refused file: one that is no regular file, does not parse or is of
        another kind. A refused file is kept as KrefuseUserFile keeps it. */
    std::unique_ptr<juce::XmlElement> KreadUserFile (const juce::File& file, const KUserFileKind& kind);

    /** Moves a refused file of the kind aside as "<name>.refused" (numbered after the first,
        KkeepRefusedFile), so that no save writes over it, with one log line: "<operation>: The
        <description> <path> was refused (<reason>); kept as <kept name>, <consequence>". */
    void KrefuseUserFile (const juce::File& file, const KUserFileKind& kind, const juce::String& reason);
}
