#pragma once

#include <juce_core/juce_core.h>

/** One image used by a DXF drawing, owned by the export context's imageReferences; the
    exporter's KaddDXFImageReference makes the entries. */
struct KDXFImageEntry
{
    juce::String name; ///< name of the image
    int handle = 0;    ///< handle of its image definition in the drawing
    /** The encoded picture when the referencing object holds it itself, which keeps it alive
        until the drawing is written; null for the compiled-in picture of that name. */
    const juce::MemoryBlock* data = nullptr;

    JUCE_LEAK_DETECTOR (KDXFImageEntry)
};

/** What the writers of one DXF drawing share: where the drawing lies, where the page being
    written is placed, the origin of the object being drawn and the images met so far.
    One process-wide instance, reached through KgetInstance; message thread only, one export
    at a time, no lock. */
class KDXFExportContext
{
public:
    /** Every field at its default: empty texts, pageOffsetX 50, the rest 0 or false, no
        image references. */
    KDXFExportContext();
    ~KDXFExportContext();

    /** The one instance, made on first use and destroyed at exit. */
    static KDXFExportContext& KgetInstance();

    /** Every field back to its default, the image references deleted. */
    void Kreset();

    /** Left edge of the first page of a drawing, and its top; also the gap between pages. */
    static constexpr int kPageStart = 50;

    juce::String folderPath;              ///< folder of the drawing file being written
    juce::String drawingPath;             ///< drawing file path without its extension
    int pageOffsetX = kPageStart;         ///< where the next page is drawn; kPageStart between drawings
    int pageWidth = 0;                    ///< width of the page being drawn
    int originX = 0;                      ///< origin of the container or component being drawn
    int originY = 0;
    bool separateFiles = false;           ///< every page into a file of its own
    juce::String exportPath;              ///< path chosen for an export into separate files
    juce::OwnedArray<KDXFImageEntry> imageReferences; ///< images of the drawing in the order met; emptied when it is finished

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDXFExportContext)
};
