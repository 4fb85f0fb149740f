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

    /** The record; null after a failed load. */
    const KConfiguration* KgetConfiguration() const noexcept { return configuration.get(); }

private:
    bool kloadDocument (const juce::String& documentText, const juce::String& documentName);

    std::unique_ptr<KConfiguration> configuration;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KControlDSPData)
};
