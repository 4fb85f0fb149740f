#pragma once

#include "ui/widgets/KFontCollectionReader.h"

#include <juce_graphics/juce_graphics.h>

#include <vector>

/** The faces of the font collections installed on this computer, which the framework's own
    font list leaves out on Linux (Debian's Noto Sans CJK, for one), found by family name and
    loaded as typefaces. */
namespace KFontCollections
{
    /** A face of a collection file on this computer. */
    struct KInstalledFace
    {
        juce::File file;
        int index = 0;
        juce::String family;
    };

    /** The system's and the user's font folders. */
    juce::Array<juce::File> KgetFontFolders();

    /** The faces of the collection files (.ttc, .otc) in the folders and their sub-folders,
        one per family: its regular style ("Regular", "Book", "Normal" or "Roman") where the
        family has several, else its first face.
        Files are read in path order. */
    std::vector<KInstalledFace> KfindFaces (const juce::Array<juce::File>& folders);

    /** The names followed by the families of the faces that the names do not hold yet. */
    juce::StringArray KaddFamilies (juce::StringArray names, const std::vector<KInstalledFace>& faces);

    /** The face's typeface, made from a copy of its collection that opens at the face; null
        when the file cannot be read, is larger than a font collection can be, or does not
        give a typeface. */
    juce::Typeface::Ptr KloadTypeface (const KInstalledFace& face);
}
