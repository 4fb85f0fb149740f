#pragma once

#include "compiler/images/KDSPKelvanNetlist.h"
#include "compiler/modules/KDSPModuleComponent.h"

#include <array>
#include <functional>
#include <map>

class KCompilableIO;
class KDSPKelvan3rdPartyControlConfig;
class KDSPKelvanPreset;
class KDSPModuleDefinition;
class KDSPParameterDefinition;
struct KDSPModuleCost;

/** Maps the IO buffer numbers of a multi-core schematic to the numbers the netlist uses: the
    compile renumbers the buffers that cross between cores, then all the others. */
using KIOBufferRemap = std::map<juce::uint16, juce::uint16>;

/** Modules per core and point words per core, as the netlist header counts them. */
using KDSPCoreCounts = std::array<juce::uint16, KDSPKelvanNetlist::kMaxCores>;

/** A DSP module that takes part in the compile of its processor's schematic: it knows the
    DSP core it runs on, keeps its resource figures (saved as CORE, MIPS and Memory), counts
    itself into the netlist, joins the sequence at its hop count, renumbers its buffers for a
    multi-core netlist and writes its module record into the netlist image.

    The module record: the definition ID, the input and output counts, the band count, then
    per group and channel the buffer words of its points; the input and output modules of a
    processor (IS_PHYSICAL_IO) pair each channel's buffer word with a channel word naming the
    device channel. The IO, feedback and action-trigger modules derive from it. Message
    thread; the compile's allocators must be active while it draws numbers. */
class KDSPCompilableComponent : public KDSPModuleComponent
{
public:
    /** The MIPS figure and the seven memory figures, in the processor's memory order. */
    static constexpr int kNumResourceCounters = 8;
    static constexpr int kNumMemoryFigures = 7;

    using ResourceCounters = std::array<juce::uint32, kNumResourceCounters>;
    using MemoryFigures = std::array<double, kNumMemoryFigures>;
    using MemoryCounts = std::array<juce::uint32, kNumMemoryFigures>;

    /** Limits of the running parameter and meter totals of one schematic's netlist, by family. */
    static constexpr juce::uint32 kCalvoriaParameterLimit = 4094;
    static constexpr juce::uint32 kCalvoriaMeterLimit = 1024;
    static constexpr juce::uint32 kPembraParameterLimit = 16384;
    static constexpr juce::uint32 kPembraMeterLimit = 2048;

    KDSPCompilableComponent();
    ~KDSPCompilableComponent() override;

    // --- root object operations ---

    /** Core 0, counters and figures 0, hardware channel limits 0; then the module's
        initialisation. */
    void KobjectInitialize() override;

    /** The module's clone; then, into a compilable DSP module, the core, MIPS and memory
        figures. Another clone: a log line. */
    void KobjectClone (KBaseObject* clone, bool deep) override;

    /** The module's attributes, then CORE, MIPS and Memory (seven numbers split at blanks,
        tabs and line ends; missing ones 0). */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** The module's attributes, then CORE, MIPS and Memory (each figure followed by a blank),
        the doubles as "%g" writes them. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The module's properties, then the read-only resource figures: 60 the core + 1, 61 MIPS,
        62 to 68 the memory figures. */
    bool KgetPropertyData (KObjectPropertyList& list, bool allowed1, bool allowed2) override;

    /** The points rebuilt; when that succeeded the own listeners are told. */
    bool KreConstructIOPointsFromDefinition() override;

    bool KisSignalSource() override;  ///< IS_SIGNAL_SOURCE; false without definition
    bool KisSignalOutput() override;  ///< IS_SIGNAL_OUTPUT; false without definition
    int KgetDSPCore() override;       ///< the core

    // --- compile operations ---

    /** The start of a compile: counts the module and its point words, clears the compile
        state and the resource figures and prepares every point. False, logged, without a DSP
        module definition or when a point cannot be prepared; array sizes that disagree with
        the point counts are logged and passed over. */
    virtual bool KcompileInitialization (juce::uint16& moduleCount, juce::uint16& pointWords);

    /** Adds the module and its point words to its core's counts. False, logged, for a core the
        netlist has no count for. */
    virtual bool KaddToCoreCounts (KDSPCoreCounts& modulesPerCore, KDSPCoreCounts& pointWordsPerCore);

    /** At the module's own hop count: counted, marked ready, appended to the sequence and its
        buffers assigned. Nothing at another hop. */
    virtual void KsequenceAtHopCount (int hop, juce::Array<KDSPCompilableComponent*>& sequence, juce::uint32& sequenced,
                                      juce::uint16& nextAudioBuffer, juce::uint16& nextLogicBuffer);

    /** Appends the module record to its core's area of the netlist and answers the core's
        write position after it (0, logged, for a null netlist or a module without
        definition). With renumber, buffers of 4096 and up are written through the maps.
        Sets noBufferNumberWritten when a buffer or channel word holds 65535 (an exhausted or
        never assigned number), which the netlist generation must not accept; leaves it as it
        was otherwise. */
    virtual juce::uint16 KwriteNetlistData (KDSPKelvanNetlist* netlist, bool renumber, const KIOBufferRemap& audioMap,
                                            const KIOBufferRemap& logicMap, bool& noBufferNumberWritten);

    /** Gives the buffer of every connected output that feeds a module on another core the
        next number of its kind, unless the map already has it. */
    virtual void KreMapInterCoreIOBuffers (KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                                           KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer);

    /** The same for every connected output; the compile runs it after the first form over
        every module. */
    virtual void KreMapOutputIOBuffers (KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                                        KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer);

    // --- resource cost ---

    /** Works out the module's MIPS and seven memory figures for its DSP_TYPE from its
        definition's cost figures, its channel and band counts and, for the room combiner and
        the FIR filters, the built-in tables; the rate code 1 doubles and 2 quadruples the
        MIPS and External Mem figures; memory figures are made even. Each figure becomes a
        percentage of its non-zero capacity (a zero capacity keeps the percentage). Without a
        definition, or for a channel or band count outside a table, the figures concerned
        stay as they were (logged). */
    void KcalculateModuleResource (juce::uint32 mipsCapacity, const MemoryCounts& memoryCapacity, int samplingRateCode);

    juce::uint32 KgetModuleMIPS() const noexcept { return resourceCounters[0]; }
    /** Sets the MIPS figure; it is also the base figure (before the rate scaling) that a
        calculation keeps when no formula or table gives one. */
    void KsetModuleMIPS (juce::uint32 figure) noexcept { resourceCounters[0] = baseMIPSFigure = figure; }

    /** The seven memory figures in the processor's memory order. */
    MemoryCounts KgetModuleMemory() const noexcept;

    /** The cost figures of the module definition for a family; null without a definition. */
    const KDSPModuleCost* KgetModuleCost (int family) const;

    /** The definition's LIMITED_OBJ; false without a definition. */
    bool KisLimitedObject() const;

    // --- parameter, preset and 3rd-party data ---

    /** Appends a record for every parameter instance of the module (channel passes, then the
        module pass; aux indexes; definition order) to the netlist of the module's family,
        counting parameters and meters against the family's limits, then the module's perm
        and compiled IDs and, for Calvoria, its name. False at the first refused write or
        limit; what was written stays. */
    bool KwriteNetlistParam (juce::uint32& parameterCount, juce::uint32& meterCount, KDSPKelvanNetlist* netlist);

    /** Writes the module's values of preset slot `presetID` into the preset image. The slot
        takes the parameter instances the netlist writer takes, in its order, so that a
        Calvoria value position names the netlist entry of the same index: positions without
        a stored value, and parameters kept out of presets, are written disabled. Pembra
        slots take a text record per stored value. False at the first refused write. */
    bool KwritePresetData (juce::uint16 presetID, KDSPKelvanPreset* preset);

    /** Writes every configuration of the module's 3rd-party list; true without a list. */
    bool Kwrite3rdPartyControlConfigData (KDSPKelvan3rdPartyControlConfig* image);

    /** The integer a parameter value is written as: a double truncated, a boolean 0 or 1, a
        text read as a decimal integer, anything else 0. */
    static juce::int32 KgetValueAsInteger (const juce::var& value);

    // --- fields ---

    juce::uint32 KgetCore() const noexcept { return core; }
    void KsetCore (juce::uint32 newCore) noexcept { core = newCore; }

    double KgetMIPS() const noexcept { return mips; }
    void KsetMIPS (double figure) noexcept { mips = figure; }
    const MemoryFigures& KgetMemory() const noexcept { return memory; }
    void KsetMemory (const MemoryFigures& figures) noexcept { memory = figures; }

    /** Filled by the module's resource calculation. */
    ResourceCounters& KgetResourceCounters() noexcept { return resourceCounters; }

    /** Set on the system components by the schematic; 0 elsewhere. */
    void KsetHardwareChannelLimits (juce::uint16 micPreChannels, juce::uint16 logicOutChannels) noexcept;
    juce::uint16 KgetHardwareMicPreChannelLimit() const noexcept { return hardwareMicPreChannels; }
    juce::uint16 KgetHardwareLogicOutChannelLimit() const noexcept { return hardwareLogicOutChannels; }

    /** The point words the module adds to the netlist header: its inputs (or, without inputs,
        its outputs), its outputs (or its inputs) and 1. */
    int KgetPointWordCount() const;

private:
    struct RecordWriter;

    /** One parameter instance of the parameter walk. */
    struct ParameterInstance
    {
        const KDSPParameterDefinition& parameter;
        juce::uint8 moduleType;
        juce::uint8 channel;
        juce::uint8 aux;
        juce::uint8 number;

        juce::uint32 KgetKey() const noexcept;
    };

    /** The channel count the parameter walk uses for the module's family. */
    int kgetParameterChannelCount();

    /** Calls visit for every parameter instance the netlist holds: passes 0 to N (N the
        module pass), aux indexes, parameters in definition order, without parameters that
        hold no current value, outside their duplicate policy or, with hardwareGates, beyond
        the hardware channel limits. A missing parameter definition is logged with the
        operation's text and passed over. False as soon as visit answers false. */
    bool kwalkParameters (const KDSPModuleDefinition& definition, bool hardwareGates, const char* missingParameterMessage,
                          const std::function<bool (const ParameterInstance&)>& visit);

    void kclearResourceFigures() noexcept;
    void kremapOutputs (bool crossCoreOnly, KIOBufferRemap& audioMap, juce::uint16& nextAudioBuffer,
                        KIOBufferRemap& logicMap, juce::uint16& nextLogicBuffer);

    /** The IO buffer of the card point linked to the partner of the point (the output of the
        same index for an input, and the other way round); 0xFFFF when there is none. */
    juce::uint16 kgetPairedCardBuffer (int pointIndex, bool inputForm) const;

    juce::uint16 hardwareMicPreChannels = 0;
    juce::uint16 hardwareLogicOutChannels = 0;
    juce::uint32 core = 0;
    ResourceCounters resourceCounters {};
    juce::uint32 baseMIPSFigure = 0; ///< the MIPS figure before the rate scaling
    double mips = 0.0;
    MemoryFigures memory {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KDSPCompilableComponent)
};
