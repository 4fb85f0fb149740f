/*
 * Turns the record's parameter blocks into XML preset files and sends the values in such files
 * back to a device. Saving builds the whole document in memory from what the input and output sets
 * write for the device, then hands it to the safe save in one step. Loading parses the file first,
 * then walks the side elements under the root, picks the set by each side's MARK and lets that set
 * apply what it finds. Processor presets also carry a name and an image, which pass through the
 * preset manager. Channel presets are matched by position in the file, so a stored channel can go
 * to a different channel of the device.
 */
#include "dsp/KControlDSPData.h"

#include "definitions/KDefinitionXmlReading.h"
#include "dsp/KDSPXmlNames.h"
#include "dsp/KPresetFiles.h"
#include "dsp/KProcessorPresetManager.h"
#include "foundation/KCheckedAttributes.h"
#include "foundation/KLogger.h"
#include "foundation/KSafeFileSave.h"

// The processor preset and channel preset files of the control data.

namespace
{
    // These numbers are written into the files as the MARK of a side and compared again on
    // loading, so they are part of the file format and cannot change without losing existing
    // presets.
    constexpr int kControlPresetsInputSide = 0;
    constexpr int kControlPresetsOutputSide = 1;

    /** Writes the document straight onto the user's target through the safe save, whole or
        not at all: its temporary file is its own, so two consoles saving at once never meet,
        and a target that is a link keeps it. False, with the operation's log line, when the
        document is not in place. */
    bool controlPresetsWrite (const juce::XmlElement& root, const juce::File& target, const char* operation)
    {
        if (KPresetFiles::KwritePresetDocument (root, target))
            return true;

        KUtility::KwriteLogText (K_LOG_ERROR, juce::String ("KControlDSPData::") + operation + ": Error copying temp file");
        return false;
    }

    /** The side of an IO element: its MARK, -1 when missing. */
    int controlPresetsSideOf (const juce::XmlElement& side)
    {
        // The -1 matches neither side constant, so the loaders pass over a side without a MARK
        // instead of taking it for the input side.
        return KDefinitionXml::KgetIntegerAttribute (side, KDSPXml::kMark, -1);
    }

    /** The root of an existing preset file, or null (a missing file or one that does not
        parse). */
    std::unique_ptr<juce::XmlElement> controlPresetsReadFile (const juce::File& source)
    {
        if (! source.existsAsFile())
            return {};

        // The parser wants a place for its message, but the text is dropped here: callers learn
        // only that there is no root.
        juce::String parseError;
        return KPresetFiles::KparsePresetFile (source, parseError);
    }
}

bool KControlDSPData::KsavePresetXML (juce::uint64 deviceID, const juce::File& target, int slotIndex)
{
    if (configuration == nullptr)
        return false;

    juce::XmlElement root (KDSPXml::kPresetRoot);
    auto* presets = KProcessorPresetManager::KgetInstance();
    root.setAttribute (KDSPXml::kInputCount, (int) configuration->inputCount);
    root.setAttribute (KDSPXml::kOutputCount, (int) configuration->outputCount);
    root.setAttribute (KDSPXml::kPhysicalInputCount, (int) configuration->physicalInputCount);
    root.setAttribute (KDSPXml::kPhysicalOutputCount, (int) configuration->physicalOutputCount);
    // The slot index goes to the manager unchecked; it is the manager that turns an index outside
    // 0 to 99 into the device's current name and image.
    root.setAttribute (KDSPXml::kPresetName, presets->KgetPresetname (deviceID, slotIndex));
    root.setAttribute (KDSPXml::kImageData, presets->KgetPresetImage (deviceID, slotIndex));

    const std::pair<int, const KProcessorParameter*> sides[] = { { kControlPresetsInputSide, configuration->inputs.get() },
                                                                 { kControlPresetsOutputSide, configuration->outputs.get() } };
    for (const auto& [mark, set] : sides)
    {
        // A missing set writes no side element at all, so loading the file later leaves that side
        // of the device as it is.
        if (set == nullptr)
            continue;
        auto* side = root.createNewChildElement (KDSPXml::kPresetSide);
        side->setAttribute (KDSPXml::kMark, mark);
        set->KwritePresetFunctions (deviceID, *side);
    }

    return controlPresetsWrite (root, target, "KsavePresetXML");
}

bool KControlDSPData::KloadPresetXML (juce::uint64 deviceID, const juce::File& source, int slotIndex)
{
    if (configuration == nullptr)
        return false;

    // A file that does not parse has loaded nothing, and says so.
    const auto root = controlPresetsReadFile (source);
    if (root == nullptr)
        return false;

    // Nothing has been changed up to here, so a missing or unparsable file leaves the slot's name
    // and image alone.
    auto* presets = KProcessorPresetManager::KgetInstance();
    presets->KsetPresetname (deviceID, slotIndex, KUtility::KreadLineTextAttribute (*root, KDSPXml::kPresetName));

    // This block is local: the pointer handed to the manager below is valid only until this method
    // returns.
    juce::MemoryBlock image;
    KPresetFiles::KdecodeImageText (root->getStringAttribute (KDSPXml::kImageData), image);
    presets->KsetPresetImage (deviceID, slotIndex, &image);

    for (const auto* side : root->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (side, KDSPXml::kPresetSide))
            continue;

        const int mark = controlPresetsSideOf (*side);
        // Sides are chosen by MARK and not by their order in the file; one with another MARK, or
        // whose set is missing, is skipped without turning the answer to false.
        if (mark == kControlPresetsInputSide && configuration->inputs != nullptr)
            configuration->inputs->KapplyPresetFunctions (deviceID, side);
        else if (mark == kControlPresetsOutputSide && configuration->outputs != nullptr)
            configuration->outputs->KapplyPresetFunctions (deviceID, side);
    }
    return true;
}

bool KControlDSPData::KsaveSpeakParameter (juce::uint64 deviceID, const juce::Array<int>& channels, const juce::File& target)
{
    if (configuration == nullptr)
        return false;

    juce::XmlElement root (KDSPXml::kChannelPresetRoot);
    auto* side = root.createNewChildElement (KDSPXml::kPresetSide);
    // Only an output side is written, which is what KloadSpeakParameterIO needs to find first in
    // order to list the channels.
    side->setAttribute (KDSPXml::kMark, kControlPresetsOutputSide);

    for (const int channel : channels)
    {
        auto* element = side->createNewChildElement (KDSPXml::kPresetChannel);
        // MARK holds the 0-based channel number. The name attribute gets the same number; the
        // names shown by the listing come from the speaker name block inside the channel instead.
        element->setAttribute (KDSPXml::kMark, channel);
        element->setAttribute (KDSPXml::kChannelName, channel);
        if (configuration->outputs != nullptr)
            configuration->outputs->KwriteChannelFunctions (deviceID, channel, *element);
    }

    return controlPresetsWrite (root, target, "KsaveSpeakParameter");
}

bool KControlDSPData::KloadSpeakParameter (juce::uint64 deviceID, const juce::File& source, const juce::Array<int>& targets)
{
    if (configuration == nullptr)
        return false;

    const auto root = controlPresetsReadFile (source);
    if (root == nullptr)
        return false;

    // One running position over the channels of every side: the n-th stored channel goes to
    // the n-th target.
    int position = 0;
    for (const auto* side : root->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (side, KDSPXml::kPresetSide))
            continue;

        const int mark = controlPresetsSideOf (*side);
        // The set stays null for an unknown MARK or a missing set. Such a side's channels are not
        // applied, yet they still use up positions, so the targets of later channels do not shift.
        const KProcessorParameter* set = nullptr;
        if (mark == kControlPresetsInputSide)
            set = configuration->inputs.get();
        else if (mark == kControlPresetsOutputSide)
            set = configuration->outputs.get();
        for (const auto* channel : side->getChildIterator())
        {
            if (! KDefinitionXml::KhasTagName (channel, KDSPXml::kPresetChannel))
                continue;

            // Tested before the target is read, so the index stays inside the list. Channels
            // already sent to the device stay applied.
            if (position >= targets.size())
                return false;

            const int targetChannel = targets[position];
            // Targets are 1-based and the sets count from 0. With targets 3, 0, 5 the first stored
            // channel goes to index 2, the second is skipped and the third goes to index 4; a
            // fourth would end the load with false.
            if (targetChannel > 0 && set != nullptr)
                set->KapplyChannelFunctions (deviceID, channel, targetChannel - 1);
            ++position;
        }
    }
    return true;
}

int KControlDSPData::KloadSpeakParameterIO (const juce::File& source, juce::Array<int>& channels, juce::StringArray& names)
{
    if (configuration == nullptr)
        return 0;

    const auto root = controlPresetsReadFile (source);
    if (root == nullptr)
        return 0;

    for (const auto* side : root->getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (side, KDSPXml::kPresetSide))
            continue;

        const int mark = controlPresetsSideOf (*side);
        // The first side with a known MARK decides: an input side ends the listing with both lists
        // untouched, an output side is the only one listed.
        if (mark == kControlPresetsInputSide)
            return 0;
        if (mark == kControlPresetsOutputSide)
            return KreadChannelList (*side, channels, names);
    }
    return 0;
}

int KControlDSPData::KreadChannelList (const juce::XmlElement& side, juce::Array<int>& channels, juce::StringArray& names)
{
    int count = 0;
    for (const auto* channel : side.getChildIterator())
    {
        if (! KDefinitionXml::KhasTagName (channel, KDSPXml::kPresetChannel))
            continue;

        const int mark = KDefinitionXml::KgetIntegerAttribute (*channel, KDSPXml::kMark, -1);
        // A channel with a missing or negative MARK has no number to offer, so it is neither
        // listed nor counted.
        if (mark < 0)
            continue;

        channels.add (mark);
        ++count;

        for (const auto* function : channel->getChildIterator())
        {
            if (! KDefinitionXml::KhasTagName (function, KDSPXml::kPresetFunction)
                || KDefinitionXml::KgetIntegerAttribute (*function, KDSPXml::kMark, -1) != K_BLOCK_SPEAKER_CH_NAME)
                continue;

            const auto* value = function->getFirstChildElement();
            // Text between the tags is a child element of its own in JUCE's XML tree, so it is
            // stepped over to reach the first real value element.
            while (value != nullptr && value->isTextElement())
                value = value->getNextElement();
            if (value == nullptr)
                continue;

            // The name is stored as the hexadecimal form of its bytes: "4C31" becomes the two
            // bytes 4C 31 and reads "L1".
            juce::MemoryBlock bytes;
            bytes.loadFromHexString (value->getStringAttribute (KDSPXml::kValue));
            names.add (bytes.toString());
        }
    }
    return count;
}
