#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Where processor presets and channel presets live and how their files and images are
    written, shared by the preset slot manager and the preset file operations of the control
    data. Every path lies in the application data folder. Message thread. */
namespace KPresetFiles
{
    /** Slots 0 to kNumSlots - 1 are stored presets; any other index names the device's
        current state. */
    inline constexpr int kNumSlots = 100;

    inline constexpr const char* kPresetFolderName = "Presets";
    inline constexpr const char* kCurrentImageName = "Current.png";

    bool KisSlot (int index) noexcept;

    /** The index for storing and deleting: a slot as it is, anything else -1. */
    int KnormaliseIndex (int index) noexcept;

    juce::File KgetPresetFolder();

    /** The file named by the index in decimal, without extension, in the preset folder
        (also for indices that name no slot). */
    juce::File KgetSlotFile (int index);

    juce::File KgetCurrentImageFile();

    /** The image text of the bytes: the framework's memory-block base-64 form (count, ".",
        six bits per character); "0." for no bytes. */
    juce::String KgetImageText (const juce::MemoryBlock& bytes);

    /** The key of an image text: h = 101 h + c over its characters, in 64 bits. */
    juce::int64 KgetImageKey (const juce::String& imageText);

    /** Decodes an image text into bytes; false, with the block emptied, for a text that is not
        of that form or whose byte count is more than its characters carry (a count from a
        file must not make the console allocate what the text does not hold). */
    bool KdecodeImageText (const juce::String& imageText, juce::MemoryBlock& bytes);

    /** The signed decimal text of a key, as the device stores it. */
    juce::String KgetKeyText (juce::int64 key);

    /** Reads a signed decimal 64-bit number: an optional "-" and digits, nothing else and
        within range; 0 for any other text. */
    juce::int64 KparseKeyText (const juce::String& text);

    /** The document element of a preset file, or null with the parser's error text. */
    std::unique_ptr<juce::XmlElement> KparsePresetFile (const juce::File& file, juce::String& parseError);

    /** Writes the document with the framework's XML writer in its default format (XML
        declaration, lines wrapped at 60 columns, CR LF), through the safe save: the file is
        replaced only by a complete write and keeps its mode. */
    bool KwritePresetDocument (const juce::XmlElement& root, const juce::File& file);
}
