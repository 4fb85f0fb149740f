/*
 * Builds the paths of the slot files and the current picture inside the application data folder,
 * turns image bytes into text and that text into a 64-bit key, and reads and writes preset
 * documents. A key travels as decimal text, so KgetKeyText and KparseKeyText have to stay each
 * other's inverse. No state is kept between calls.
 */
#include "dsp/KPresetFiles.h"

#include "foundation/KAppFolders.h"
#include "foundation/KMemoryBlockText.h"
#include "foundation/KOutsideXml.h"
#include "foundation/KSafeFileSave.h"

namespace
{
    juce::File presetFilesAppDataChild (const juce::String& relativePath)
    {
        return KUtility::KgetAppDataFile (relativePath);
    }
}

namespace KPresetFiles
{
    bool KisSlot (int index) noexcept { return index >= 0 && index < kNumSlots; }

    int KnormaliseIndex (int index) noexcept { return KisSlot (index) ? index : -1; }

    juce::File KgetPresetFolder() { return presetFilesAppDataChild (kPresetFolderName); }

    // Index 7 gives Presets/7 and -1 gives Presets/-1, so a preset stored under the normalised
    // index -1 has its own file beside the slots.
    juce::File KgetSlotFile (int index)
    {
        return presetFilesAppDataChild (juce::String (kPresetFolderName) + "/" + juce::String (index));
    }

    juce::File KgetCurrentImageFile()
    {
        return presetFilesAppDataChild (juce::String (kPresetFolderName) + "/" + kCurrentImageName);
    }

    juce::String KgetImageText (const juce::MemoryBlock& bytes) { return bytes.toBase64Encoding(); }

    juce::int64 KgetImageKey (const juce::String& imageText) { return imageText.hashCode64(); }

    bool KdecodeImageText (const juce::String& imageText, juce::MemoryBlock& bytes)
    {
        bytes.reset();
        return KUtility::KdecodeMemoryBlockText (imageText, bytes, "KPresetFiles::KdecodeImageText: Invalid preset image data, image left out");
    }

    juce::String KgetKeyText (juce::int64 key) { return juce::String (key); }

    juce::int64 KparseKeyText (const juce::String& text)
    {
        const bool negative = text.startsWithChar ('-');
        const auto digits = negative ? text.substring (1) : text;
        if (digits.isEmpty() || ! digits.containsOnly ("0123456789"))
            return 0;

        // The magnitude of the most negative key is one more than the largest positive one.
        const juce::uint64 limit = negative ? (juce::uint64) 1 << 63 : ((juce::uint64) 1 << 63) - 1;
        juce::uint64 magnitude = 0;
        for (auto p = digits.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto digit = (juce::uint64) (*p - '0');
            // Tests before multiplying, because the product could wrap round. With the positive
            // limit 9223372036854775807 and a magnitude of 922337203685477580, a digit 7 gives the
            // bound 922337203685477580 and passes, while 8 gives 922337203685477579 and is
            // refused.
            if (magnitude > (limit - digit) / 10)
                return 0;
            magnitude = magnitude * 10 + digit;
        }

        // Negating in unsigned arithmetic also covers the magnitude 2^63, which has no positive
        // signed counterpart.
        return negative ? (juce::int64) (0 - magnitude) : (juce::int64) magnitude;
    }

    std::unique_ptr<juce::XmlElement> KparsePresetFile (const juce::File& file, juce::String& parseError)
    {
        // A document given by the user must not make the parser read other files of this
        // computer (an external DTD named in the file).
        return KUtility::KparseOutsideXMLFile (file, &parseError);
    }

    bool KwritePresetDocument (const juce::XmlElement& root, const juce::File& file)
    {
        // The framework's file writer does not see a last write that the disk cut short.
        return KUtility::KsaveFileSafely (file, [&root] (juce::OutputStream& stream)
        {
            // The document is built in memory first, so that a single write carries all of it and
            // its result can be handed to the safe save.
            juce::MemoryOutputStream document;
            root.writeTo (document);
            return stream.write (document.getData(), document.getDataSize());
        });
    }
}
