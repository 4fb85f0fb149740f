/*
 * Turns picture bytes from memory, files or named resources into images. All decoding passes
 * through outsideImageLogged, which lets outsideImageDecode choose a decoder by signature and
 * writes the log line when the result is invalid. The file functions first load the whole file
 * through outsideImageReadFile, which logs its own failure; they return at once in that case, so
 * one failure gives one line.
 */
#include "foundation/KOutsideImage.h"

#include "foundation/KLogger.h"
#include "foundation/KOutsideImageDecoders.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KResources.h"

#include <cstring>

namespace
{
    // Both limits hold together: 16384 by 2048 is exactly 33554432 pixels and is allowed, while
    // one more row is refused although each side is within its limit.
    constexpr KOutsideImageDecoders::KLimits outsideImageLimits { KUtility::kMaxOutsideImageSide,
                                                                  KUtility::kMaxOutsideImagePixels };

    // The size test comes first so that memcmp never reads past short data. The length must not
    // exceed that of the signature literal.
    bool outsideImageStartsWith (const juce::uint8* data, size_t size, const char* signature, size_t length)
    {
        return size >= length && std::memcmp (data, signature, length) == 0;
    }

    /** The picture, or an invalid image with the reason in why; the format is told by the
        first bytes, never by a file name. */
    juce::Image outsideImageDecode (const void* data, size_t size, juce::String& why)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data);
        if (bytes == nullptr || size == 0)
        {
            why = "no bytes";
            return {};
        }

        // A matching signature settles the decoder: when that one fails, no other is tried and its
        // reason goes to the log.
        if (outsideImageStartsWith (bytes, size, "\x89PNG\r\n\x1a\n", 8))
            return KOutsideImageDecoders::KdecodePNG (bytes, size, outsideImageLimits, why);
        if (outsideImageStartsWith (bytes, size, "\xff\xd8\xff", 3))
            return KOutsideImageDecoders::KdecodeJPEG (bytes, size, outsideImageLimits, why);
        if (outsideImageStartsWith (bytes, size, "GIF87a", 6) || outsideImageStartsWith (bytes, size, "GIF89a", 6))
            return KOutsideImageDecoders::KdecodeGIF (bytes, size, outsideImageLimits, why);

        why = "not a PNG, JPEG or GIF picture";
        return {};
    }

    // The whole of a regular file of at most maxBytes bytes; false with the log line. Only a
    // regular file is read: a pipe or a device could block the read or never end.
    bool outsideImageReadFile (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
    {
        if (KUtility::KreadOutsideFileBytes (file, bytes, maxBytes))
            return true;

        KUtility::KwriteLogText (K_LOG_ERROR, "KUtility::KdecodeOutsideImage: Picture not read (no readable file of at most "
                                                  + juce::String (maxBytes) + " bytes) from " + file.getFullPathName() + ". Skipping");
        return false;
    }

    // The where text follows the reason directly, so it brings its own leading space, and it is
    // empty for plain memory. A failure may read "Picture not read (no bytes) from /a/b.png, 0
    // bytes. Skipping".
    juce::Image outsideImageLogged (const void* data, size_t size, const juce::String& where)
    {
        juce::String why;
        auto picture = outsideImageDecode (data, size, why);
        if (! picture.isValid())
            KUtility::KwriteLogText (K_LOG_ERROR, "KUtility::KdecodeOutsideImage: Picture not read (" + why + ")" + where
                                                      + ", " + juce::String ((juce::int64) size) + " bytes. Skipping");
        return picture;
    }
}

namespace KUtility
{
    juce::Image KdecodeOutsideImage (const void* data, size_t size)
    {
        return outsideImageLogged (data, size, {});
    }

    juce::Image KdecodeOutsideImage (const juce::MemoryBlock& bytes)
    {
        return outsideImageLogged (bytes.getData(), bytes.getSize(), {});
    }

    juce::Image KdecodeOutsideImageFile (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        if (! outsideImageReadFile (file, bytes, kMaxOutsideImageFileBytes))
            return {};

        return outsideImageLogged (bytes.getData(), bytes.getSize(), " from " + file.getFullPathName());
    }

    bool KreadOutsideImageFileBytes (const juce::File& file, juce::MemoryBlock& bytes, juce::int64 maxBytes)
    {
        // Emptied before anything can fail, so that no failure leaves the caller with earlier
        // bytes.
        bytes.reset();
        juce::MemoryBlock read;
        // The smaller limit wins, so a caller can lower the file limit but not raise it. The
        // decoded image serves only as a test and is dropped; a failed read skips the decoding.
        if (! outsideImageReadFile (file, read, juce::jmin (maxBytes, kMaxOutsideImageFileBytes))
            || ! outsideImageLogged (read.getData(), read.getSize(), " from " + file.getFullPathName()).isValid())
            return false;

        // The file's own bytes are handed over unchanged, by a swap in place of a copy, and only
        // after the picture has decoded.
        bytes.swapWith (read);
        return true;
    }

    juce::Image KdecodeResourceImage (const char* resourceName)
    {
        int size = 0;
        const char* data = KgetNamedResource (resourceName, size);
        // An unknown name returns before outsideImageLogged is reached, which is why it leaves no
        // log line.
        if (data == nullptr || size <= 0)
            return {};
        return outsideImageLogged (data, (size_t) size, juce::String (" from resource ") + resourceName);
    }

    juce::Image KdecodeResourceImage (const juce::String& resourceName)
    {
        // The raw pointer stays valid for the whole call, since resourceName outlives it.
        return KdecodeResourceImage (resourceName.toRawUTF8());
    }
}
