#pragma once

#include "definitions/KConnectivityObjectDefinition.h"

#include <array>
#include <memory>

class KParameterDefinition;

/** Processing and memory costs of a module on one processor family. Memory values are the
    seven memory kinds in the order of a processor's memory table. */
struct KDSPModuleCost
{
    static constexpr int kNumMemoryKinds = 7;
    using MemoryTable = std::array<int, kNumMemoryKinds>;

    int perCoreLimit = 0;        // PER_CORE_LIMIT
    bool channelOnly = false;    // CH_ONLY
    bool mipsHardcode = false;   // MIPS_HARDCODE
    int mipsBase = 0;            // MIPS_BASE
    int mipsFirstChannel = 0;    // MIPS_1_CH
    int mipsAddChannel = 0;      // MIPS_ADD_CH
    bool dmHardcode = false;     // DM_HARDCODE
    bool singleMips = false;     // SINGLE_MIPS
    int singleMipsGroup = 0;     // SINGLE_MIPS_GROUP
    MemoryTable singleDMBase {}; // SINGLE_DM_BASE
    int singleDMGroup = 0;       // SINGLE_DM_GROUP
    MemoryTable memoryBase {};   // MEM_BASE
    MemoryTable memoryFirstChannel {}; // MEM_1_CH
    MemoryTable memoryAddChannel {};   // MEM_ADD_CH
};

/** Processor families of the module costs. */
enum KDSPProcessorFamily : int
{
    K_FAMILY_CALVORIA = 0, // DSP_CALVORIA_MIPS
    K_FAMILY_PEMBRA = 1,   // DSP_PEMBRA_MIPS
    K_NUM_PROCESSOR_FAMILIES
};

/** A DSP or control-logic module that can be placed in a schematic: where it may run, what it
    costs on each processor family, its IO points (the connectivity layer), its band and delay
    count choices, and its parameters by signed 8-bit number.

    Made and owned by the DSP or CTL kind library; the definition owns its parameter
    definitions. Loaded once on the message thread, only read afterwards. */
class KDSPModuleDefinition : public KConnectivityObjectDefinition
{
public:
    /** The most frequency bands (or rooms, or taps) a definition offers a module. */
    static constexpr int kMaxFrequencyBands = 32;

    KDSPModuleDefinition();
    ~KDSPModuleDefinition() override;

    /** The connectivity layer; when it succeeds, the module attributes, the cost children,
        DSP_FREQUENCY and DSP_DELAY, then every DSP_PARAMETER and after them every
        CTL_PARAMETER (a number already used, or a negative one, is logged and dropped).
        Returns the connectivity layer's result. */
    int KloadXML (const juce::XmlElement* element) override;

    /** The parameter of that number, or null. */
    const KParameterDefinition* KgetParameterDefinition (juce::int8 number) const;

    /** The first parameter (in load order) whose NAME is exactly that text, or null. */
    const KParameterDefinition* KgetParameterDefinitionByName (const juce::String& parameterName) const;

    /** The parameter numbers in load order (DSP parameters before CTL parameters). */
    const juce::Array<juce::int8>& KgetParameterNumberList() const noexcept { return parameterNumbers; }

    /** Whether the module may run on the processor of that name: never for an empty name;
        with a supported list, when "(name)" occurs in it; else with an excluded list, when it
        does not; else always. Exact, case-sensitive search. */
    bool KisProcessorSupported (const juce::String& processorName) const;

    /** False when the decimal text of the sampling-rate code occurs anywhere in the excluded
        sampling-rate text (a substring search: with "12" the codes 1 and 2 are excluded). */
    bool KisIDNotExcluded (int samplingRateCode) const;

    /** The costs of a family (K_FAMILY_CALVORIA or K_FAMILY_PEMBRA); all zero for another. */
    const KDSPModuleCost& KgetCost (int family) const;

    const juce::String& KgetSupportedProcessors() const noexcept { return supportedProcessors; }
    const juce::String& KgetExcludedProcessors() const noexcept { return excludedProcessors; }
    const juce::String& KgetExcludedSamplingRates() const noexcept { return excludedSamplingRates; }
    const juce::Array<int>& KgetExclusiveModuleIDs() const noexcept { return exclusiveModuleIDs; }
    bool KisObsolete() const noexcept { return obsolete; }
    bool KisSignalSource() const noexcept { return signalSource; }
    bool KisSignalOutput() const noexcept { return signalOutput; }
    bool KisUseAux() const noexcept { return useAux; }
    bool KisMultiFrequency() const noexcept { return multiFrequency; }
    bool KisDefinedParameter() const noexcept { return definedParameter; }
    bool KisPhysicalIO() const noexcept { return physicalIO; }
    bool KisNetworkIO() const noexcept { return networkIO; }
    bool KisOrvoNetworkIO() const noexcept { return orvoNetworkIO; }
    bool KisNoPreset() const noexcept { return noPreset; }
    bool KisExportConfigSupported() const noexcept { return exportConfigSupported; }
    const juce::Array<int>& KgetFrequencyBandList() const noexcept { return frequencyBands; }
    const juce::StringArray& KgetFrequencyBandTexts() const noexcept { return frequencyBandTexts; }
    const juce::Array<int>& KgetDelayList() const noexcept { return delays; }
    const juce::StringArray& KgetDelayTexts() const noexcept { return delayTexts; }

private:
    using Base = KConnectivityObjectDefinition;

    void kreadCost (const juce::XmlElement& costElement, KDSPModuleCost& cost);
    void kaddParameter (std::unique_ptr<KParameterDefinition> parameter, const juce::XmlElement& element);

    juce::String supportedProcessors;
    juce::String excludedProcessors;
    juce::String excludedSamplingRates;
    juce::Array<int> exclusiveModuleIDs;
    bool obsolete = false;
    bool signalSource = false;
    bool signalOutput = false;
    bool useAux = false;
    bool multiFrequency = false;
    bool definedParameter = false;
    bool physicalIO = false;
    bool networkIO = false;
    bool orvoNetworkIO = false;
    bool noPreset = false;
    bool exportConfigSupported = false;
    std::array<KDSPModuleCost, K_NUM_PROCESSOR_FAMILIES> costs {};
    juce::Array<int> frequencyBands;
    juce::StringArray frequencyBandTexts;
    juce::Array<int> delays;
    juce::StringArray delayTexts;
    juce::Array<juce::int8> parameterNumbers;
    std::array<std::unique_ptr<KParameterDefinition>, 256> parameters; // by number + 128

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPModuleDefinition)
};
