#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** Font collection files (.ttc, .otc): several faces in one file that share its tables. The
    framework lists and loads only single-face font files on Linux, where the Chinese typefaces
    of a desktop usually come as collections; the console reads the faces of a collection itself
    and hands the framework a copy that opens at the face it wants. The data is outside bytes:
    every count, offset and length is checked against it. */
namespace KFontCollections
{
    /** One face of a collection: its place in the collection and its English names. */
    struct KFace
    {
        int index = 0;
        juce::String family;
        juce::String style;
    };

    /** The faces of the collection that the stream holds (it must be able to seek), in
        collection order; a face without a readable family name is left out. Empty when the
        data is not a collection. */
    std::vector<KFace> KreadFaces (juce::InputStream& collection);

    /** Makes the collection open at the given face: the first entry of its face table takes
        that face's offset. The faces' tables are found by offsets from the start of the file,
        so the copy stays a valid font. False, with the data unchanged, when the data is not a
        collection or has no such face. */
    bool KmoveFaceFirst (juce::MemoryBlock& collection, int index);
}
