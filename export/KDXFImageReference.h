#pragma once

#include "foundation/KDXFExportContext.h"

namespace KUtility
{
    /** Appends an entry for the image to the context's imageReferences, with the counter's
        value as its handle, then increments the counter. The list owns the entry; the
        returned reference stays valid until the drawing writer empties the list. Message
        thread. */
    KDXFImageEntry& KaddDXFImageReference (KDXFExportContext& context, const juce::String& imageName, int& handleCounter);

    /** Reader of the context's imageReferences when a drawing is written: the image
        definitions go to the stream and the image files into the folder named after the
        context's drawingPath with "_images" appended. For now it writes nothing: the drawing
        writer that defines the image records is not part of the build yet. */
    void KwriteDXFImageFiles (KDXFExportContext& context, juce::OutputStream& stream);

    /** The path text without the extension of its last component ("pics/logo.png" gives
        "pics/logo"; a dot in a folder name or at the start of the name is no extension). Pure. */
    juce::String KremoveFileExtension (const juce::String& path);
}
