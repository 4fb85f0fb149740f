#pragma once

#include <juce_graphics/juce_graphics.h>

/** The one road by which picture bytes are decoded: files the user picks, pictures kept in a
    project, a preset or a device's reply, and the pictures compiled into the program. The
    framework's PNG reader installs an error handler that returns into the system libpng,
    which then jumps into a frame that no longer exists, so a bad CRC or a cut file ends the
    program; its JPEG reader lets libjpeg run on after a fatal error, and its GIF reader reads
    before its own buffer at the first code of every picture. So no outside byte reaches them:
    PNG and JPEG go through the system's libpng and libjpeg with error handling of our own,
    GIF through a bounded decoder of our own, and every picture is held to the side and pixel
    limits below before anything is allocated for it.

    A picture that cannot be read (unknown format, damaged or cut data, beyond the limits)
    gives an invalid image and one level-1 log line. PNG pictures with transparency come back
    as premultiplied ARGB, others as RGB; JPEG as RGB; GIF as its first frame, ARGB when that
    frame has a transparent colour. No state; any thread. */
namespace KUtility
{
    /** The widest or highest picture decoded. */
    inline constexpr int kMaxOutsideImageSide = 16384;
    /** The most pixels of one picture (32 million: 128 MB once decoded). */
    inline constexpr juce::int64 kMaxOutsideImagePixels = (juce::int64) 1 << 25;
    /** The largest picture file read. */
    inline constexpr juce::int64 kMaxOutsideImageFileBytes = (juce::int64) 64 * 1024 * 1024;

    /** The picture the bytes hold; invalid (with the log line) when they hold none this
        reader takes. */
    juce::Image KdecodeOutsideImage (const void* data, size_t size);
    juce::Image KdecodeOutsideImage (const juce::MemoryBlock& bytes);

    /** The picture of a regular file of at most kMaxOutsideImageFileBytes bytes; invalid, with
        the log line naming the file, for a missing, unreadable or larger file or one that holds
        no picture. */
    juce::Image KdecodeOutsideImageFile (const juce::File& file);

    /** The bytes of a picture file that a project or a preset is to keep: the whole of a
        regular file (or a link to one) of at most maxBytes bytes (and at most
        kMaxOutsideImageFileBytes), kept only when they decode as a picture this reader takes,
        so that a name of some other file never carries that file's content into what is
        saved. False, bytes empty, with the log line naming the file, for a missing,
        unreadable or larger file, a pipe or a device (never waited on), or one that holds no
        picture. */
    bool KreadOutsideImageFileBytes (const juce::File& file, juce::MemoryBlock& bytes,
                                     juce::int64 maxBytes = kMaxOutsideImageFileBytes);

    /** The picture of the resource compiled into the program under that name
        (KUtility::KgetNamedResource); invalid for a name no resource has, without a log line,
        and with one for a resource that holds no picture. */
    juce::Image KdecodeResourceImage (const char* resourceName);
    juce::Image KdecodeResourceImage (const juce::String& resourceName);
}
