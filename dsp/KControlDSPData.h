#pragma once

#include "dsp/KProcessorParameter.h"

#include <memory>

class KParameterCtlChName;

/** The fixed parameter model of the T4 processor line, loaded from the document compiled into
    the program (ControlConfig_T4_xml): the panel's channel counts, the blocks of the input and
    output sides, and the stores of the device's current preset name and preset image key. The
    live processor panel, the preset buttons of control pages and the processor presets all
    work on the shared instance.

    Without a record (a document that could not be read), every query answers null, false or
    0. Message thread. */
class KControlDSPData
{
public:
    /** Name of the compiled-in document. */
    static constexpr const char* kConfigurationResource = "ControlConfig_T4_xml";

    /** What the document holds. Owns the sets and the stores. */
    struct KConfiguration
    {
        KConfiguration();
        ~KConfiguration();

        juce::uint8 inputCount = 0;
        juce::uint8 outputCount = 0;
        juce::uint8 physicalInputCount = 0;
        juce::uint8 physicalOutputCount = 0;
        std::unique_ptr<KProcessorInParameter> inputs;
        std::unique_ptr<KProcessorOutParameter> outputs;
        std::unique_ptr<KParameterCtlChName> presetName;
        std::unique_ptr<KParameterCtlChName> imageKey;

        JUCE_DECLARE_NON_COPYABLE (KConfiguration)
    };

    /** The model of the compiled-in document. */
    KControlDSPData();

    /** The model of another document (its text, and the name that log lines give it). */
    KControlDSPData (const juce::String& documentText, const juce::String& documentName);

    ~KControlDSPData();

    /** The shared instance, made (and its document parsed) on first use. */
    static KControlDSPData* KgetInstance();

    /** Deletes the shared instance; the next KgetInstance makes a new one. */
    static void KdeleteInstance();

    /** The shared instance, or null before the first KgetInstance; makes none. */
    static KControlDSPData* KfindInstance() noexcept;

    /** Loads the compiled-in document into the record. False, with a log line, when it cannot
        be parsed (or there is no record). */
    bool KloadControlDspXML();

    /** Side 0 or 1: the block of that type and index of the input or output set; side 2:
        the preset-name store for type 17, the image-key store for type 18. Null for anything
        else, a missing set or without a record. */
    KParameterBase* KgetParameter (int side, int blockType, juce::uint8 index) const;

    /** Which block of which side addresses the identifier's parameter (see
        KProcessorParameter::KfindParameter); the input side is asked first. */
    bool KfindParameter (const KDSPParameterID* identifier, int* side, int* blockType, juce::uint8* index,
                         juce::uint8* channel) const;

    juce::uint8 KgetInNum() const noexcept;
    juce::uint8 KgetOutNum() const noexcept;

    // --- preset files ---
    // Without a record these do nothing and answer false (or 0). The files are written with the
    // framework's XML writer in its default format, through a temporary file of their own
    // beside the target that is renamed onto it (KPresetFiles::KwritePresetDocument).

    /** Saves a processor preset: the record's counts, the name and image of the slot (or, for
        an index outside 0 to 99, the device's current ones) and every block's values on the
        device, meters excepted. False, with a log line, when the file cannot be put in place. */
    bool KsavePresetXML (juce::uint64 deviceID, const juce::File& target, int slotIndex);

    /** Loads a processor preset: its name and image become the slot's (or the device's
        current ones) and its values are sent to the device. False for a missing file or one
        that does not parse. */
    bool KloadPresetXML (juce::uint64 deviceID, const juce::File& source, int slotIndex);

    /** Saves a channel preset: the factory blocks of the listed output channels (0-based), in
        the order given. False, with a log line, when the file cannot be put in place. */
    bool KsaveSpeakParameter (juce::uint64 deviceID, const juce::Array<int>& channels, const juce::File& target);

    /** Loads a channel preset: the n-th channel stored in the file goes to the channel that
        the n-th target names (1-based; 0 skips that stored channel). False for a missing file,
        one that does not parse, or when the file holds more channels than there are targets
        (after applying those that had one). */
    bool KloadSpeakParameter (juce::uint64 deviceID, const juce::File& source, const juce::Array<int>& targets);

    /** Lists the output channels stored in a channel preset and their speaker channel names,
        appending to both lists; the number of channels, 0 for a missing or unreadable file
        or one whose first side is the input side. */
    int KloadSpeakParameterIO (const juce::File& source, juce::Array<int>& channels, juce::StringArray& names);

    /** The listing step of KloadSpeakParameterIO for one IO element. */
    static int KreadChannelList (const juce::XmlElement& side, juce::Array<int>& channels, juce::StringArray& names);

    /** The record; null after a failed load. */
    const KConfiguration* KgetConfiguration() const noexcept { return configuration.get(); }

private:
    bool kloadDocument (const juce::String& documentText, const juce::String& documentName);

    std::unique_ptr<KConfiguration> configuration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlDSPData)
};
