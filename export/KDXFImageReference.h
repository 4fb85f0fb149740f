#pragma once

#include "foundation/KDXFExportContext.h"

namespace KUtility
{
    /** Appends an entry for the image to the context's imageReferences, with the counter's
        value as its handle, then increments the counter. The list owns the entry; the
        returned reference stays valid until the drawing writer empties the list. Message
        thread. */
    KDXFImageEntry& KaddDXFImageReference (KDXFExportContext& context, const juce::String& imageName, int& handleCounter);

    /** The encoded bytes of an entry's picture. */
    struct KDXFPictureBytes
    {
        const void* data = nullptr; ///< null when there are none
        size_t size = 0;
    };

    /** The entry's own bytes when set and not empty, else the compiled-in resource of its
        name; none when neither has bytes. */
    KDXFPictureBytes KgetDXFPictureBytes (const KDXFImageEntry& entry);

    /** The name reduced to one file-name component that cannot leave the images folder:
        '/', '\\' and control characters become '_', every ".." becomes "_", leading dots
        are dropped and an empty result is "image". Pure. */
    juce::String KgetSafeDXFFileName (const juce::String& name);

    /** One IMAGEDEF object: the entry's handle, the path text and the pixel size. */
    bool KwriteDXFImageDefinition (juce::OutputStream& stream, int width, int height, const KDXFImageEntry& entry,
                                   const juce::String& path);

    /** For each entry of the context's imageReferences, in order: its IMAGEDEF object on the
        stream, with the path ".\\" + drawing name + "_images\\" + picture file name, and its
        bytes unchanged in that file inside the folder beside the drawing (folderPath +
        drawing name + "_images", made when missing). An entry without bytes is skipped;
        undecodable bytes get a 0 by 0 definition and are still saved. Picture names are
        reduced by KgetSafeDXFFileName; two different names that reduce alike are told
        apart by a number. False when a write to the stream or a picture file failed, and
        for a picture when folderPath is not an absolute path. */
    bool KwriteDXFImageFiles (KDXFExportContext& context, juce::OutputStream& stream);

    /** Deletes every entry of the context's imageReferences. */
    void KclearDXFImageList (KDXFExportContext& context);

    /** The path text without the extension of its last component ("pics/logo.png" gives
        "pics/logo"; a dot in a folder name or at the start of the name is no extension). Pure. */
    juce::String KremoveFileExtension (const juce::String& path);
}
