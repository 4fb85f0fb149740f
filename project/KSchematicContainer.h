#pragma once

#include "devices/KDeviceSchematicAccess.h"
#include "model/modules/KCompilableLoops.h"
#include "model/modules/KModuleComponentListener.h"
#include "model/modules/KModulePreset.h"
#include "project/KDocumentContainer.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KBaseDevice;
class KDSP3rdPartyConfig;
class KDSPKelvan3rdPartyControlConfig;
class KDSPKelvanNetlist;
class KDSPKelvanPreset;
class KDSPCompilableComponent;
class KDSPModuleComponent;
class KDSPPhysicalIOCardComponent;
class KSchematicResourceUsage;
class KUniqueName;
struct KCoreWorkingSets;

/** The DSP schematic of one processor device: the DSP modules, IO modules, card modules and
    links drawn in the schematic editor, the four system components that stand for the
    processor itself (CPU, hardware, system and the second core's system component) and the
    description of the DSP hardware the schematic runs on (DSP type, core count, sampling rate,
    resource limits and the resource figures last computed).

    The system components are owned here but are not children: they are neither in the child
    list nor in the ID map, and they are written after the children inside CPU_COMP, HW_COMP,
    SYS_COMP and SYS_COMP_CORE2. KgetChildByID falls back to them for IDs 1 to 4.

    A project device owns its schematic as a child and saves it inside its own element, or as
    a schematic file of its own (XML type 1). Every DSP module added takes the schematic's DSP
    type and tells the schematic when its cost changes.

    Container kind 2, a document. Message thread only. */
class KSchematicContainer : public KDocumentContainer,
                            public KModuleComponentListener,
                            public KDeviceSchematicAccess
{
public:
    static constexpr int kNumIOPointTypes = 21;
    static constexpr int kNumMemoryKinds = 7;
    static constexpr int kMaxFigureCores = 2;
    /** Sampling-rate codes: 0 48 kHz, 1 96 kHz, 2 192 kHz. */
    static constexpr int kMaxSamplingRateCode = 2;

    /** The component IDs under which the system components are found. */
    static constexpr juce::uint16 kCPUComponentID = 1;
    static constexpr juce::uint16 kHardwareComponentID = 2;
    static constexpr juce::uint16 kSystemComponentID = 3;
    static constexpr juce::uint16 kSecondSystemComponentID = 4;

    using MemoryLimits = std::array<juce::uint32, kNumMemoryKinds>;
    using MemoryFigures = std::array<double, kNumMemoryKinds>;

    /** Accepts COMPONENT children; figures out of date. */
    KSchematicContainer();

    /** Deletes the hardware, system, second-core system and CPU components, then the document
        part (and with it the children). */
    ~KSchematicContainer() override;

    // --- container operations ---

    /** The base's copy; into a schematic also the DSP type and a clone of each system
        component, to which the target's card modules are then linked. Core count, rate,
        limits, figures and model text are not copied. */
    void KcopyChildrenInto (KBaseContainer* target) override;

    /** The first SCHEMATIC child of the root of a compiled-in document / of UTF-8 XML bytes,
        read with KloadXML. False, logged, when there is nothing to parse, it does not parse or
        it has no SCHEMATIC child. */
    bool KloadContainerXMLFromResource (const juce::String& resourceName) override;
    bool KloadContainerXMLFromDataBuffer (const void* data, size_t size) override;

    /** Layout code 0 and one schematic editor (object ID 220001) for this schematic. */
    bool KcreateObjectEditor (KBaseObject* parentView, int& layoutCode, juce::OwnedArray<KBaseObject>& editors) override;

    /** The schematic's editor when the object is one of its children; else null, logged. */
    KBaseObject* KcreateObjectEditorForChild (KBaseObject* parentView, KBaseObject* child) override;

    /** Bit 1 (value 2). */
    bool KacceptsContainerMask (int mask) override;

    /** DSP and AW modules. A module of the processor's own IO (an IO module, the module of
        an IO card) only when the device's processor runs it: the set-up makes those, the user
        cannot take them off, and one the processor does not run leaves a design that never
        compiles, so a project that never saves. */
    bool KholdsChild (KBaseObject& child) override;

    /** A child with the ID; otherwise 1 the CPU, 2 the hardware, 3 the system and 4 the
        second-core system component (null where there is none). */
    KBaseObject* KgetChildByID (juce::uint16 id) override;

    /** The child's name; else the name of the system component of that ID when it is a
        compilable DSP module; else empty. */
    juce::String KgetChildNameByID (juce::uint16 id) override;

    using KBaseContainer::KaddChild;
    /** A DSP module takes the schematic's DSP type and is listened to; the page grows to take
        the child in (300 to the right and 200 below its content, never shrinking); the
        figures are out of date. Undoable. */
    void KaddChild (KBaseObject* child) override;

    /** A DSP module's 3rd-party entries are dropped through the device first; then the
        undoable removal, the page size kept as in adding, the module no longer listened to
        and the figures out of date. */
    void KremoveChild (KBaseObject* child) override;

    // --- object operations ---

    /** The children (sizable loader), then the system component elements in document order;
        each card module is then linked to the system components. False, logged, when a
        system component cannot be made or read (what was read before stays). */
    bool KloadXML (const juce::XmlElement& element) override;

    /** The document attributes; then DSP_TYPE, NUM_DSP_CORE (1), SAMPLING_RATE, the per-core
        lists MIPS and Memory1 to Memory7 (the first two tokens, cores without a token left
        alone), Phatom (-1) and the buffer counts. False only when the document attributes
        fail. */
    bool KloadXMLAttribute (const juce::XmlElement& element) override;

    /** "\n<SCHEMATIC", the attributes, the children, the system component elements and
        "\n</SCHEMATIC>"; false at the first failed write. */
    bool KsaveXML (juce::OutputStream& stream, int a, int b, int c) override;

    /** The document attributes, then the figures brought up to date and written: DSP_TYPE,
        NUM_DSP_CORE, SAMPLING_RATE, MIPS, Memory1-7 (one value per core, at most two, "%g",
        blank-separated), AUDIO_IO_BUFFER, LOGIC_IO_BUFFER, Phatom when 0 or more, MODEL
        "Generic" and the FILE_HASH filler. */
    bool KsaveXMLAttribute (juce::OutputStream& stream, int b, int c) override;

    /** The document properties, the figures (44-59 by core), 210 the phantom figure when there
        is one, 43 the sampling rate with the supported rates as choices (value code + 1), and
        on a card-based device the device's card-slot properties. */
    bool KgetPropertyData (KObjectPropertyList& list, bool editFlag, bool editableFlag) override;

    /** The document properties; 43 stores a new rate (value - 1), brings the figures up to
        date and marks the schematic modified; on a card-based device others go to the
        device's card slots. True when something changed. */
    bool KsetPropertyData (int propertyNumber, const juce::var& value) override;

    /** The schematic, its children and its system components (hardware, system, second-core
        system, CPU); true. */
    bool KsetModifiedWithChildren (bool flag) override;

    // --- schematic file ---

    /** Reads the first SCHEMATIC child of the file's root with KloadXML; the header is not
        examined. False, logged, for a missing file or one without a SCHEMATIC element. */
    bool KloadSchematicXML (const juce::String& path);

    /** Writes the schematic as a schematic file (XML type 1) through a temporary file of its
        own beside the target, which is replaced in one step or not at all; the save flag goes to
        KsaveXML. On success nothing of the schematic is marked modified any more; on failure
        the step that failed is logged and the marks stay. */
    bool KsaveSchematicXML (const juce::String& path, int saveFlag);

    // --- compile ---

    /** Checks every DSP module child against the device's processor and, on a Pembra
        schematic, the sampling rate; one report line per module that fails (the schematic
        compiler does the work, KSchematicValidation). The mapped device is not read. */
    bool KvalidateDSPModules (KBaseDevice* device, KBaseDevice* mappedDevice, juce::String* report);

    /** Compiles the schematic into the device's netlist, preset and 3rd-party images, which
        the caller owns and drops unless this answers true. Asks the limit questions; a
        warning sets result 1, a failure result 2 with the report lines (KSchematicCompiler). */
    bool KcompileSchematic (KBaseDevice* device, KDSPKelvanNetlist* netlist, KDSPKelvanPreset* preset,
                            KDSPKelvan3rdPartyControlConfig* thirdParty, int* result, juce::String* report);

    /** The compile's placement without its images or limit questions: brings the resource
        figures up to date for the device. */
    bool KcalculateMemoryUsage (KBaseDevice* device, int* result, juce::String* report);

    // --- hardware description and resource figures ---

    /** Stores the limits and the supported rates (the rate kept when it is among them, else
        the first; an empty list keeps it); the figures are out of date and recomputed. */
    void KsetDSPResourceLimits (juce::uint32 maxMIPS, const MemoryLimits& maxMemory, juce::uint32 maxAudioIO,
                                juce::uint32 maxNetworkIO, const juce::Array<int>& supportedRates);

    /** Stores the code only. */
    void KsetSamplingRate (int code) noexcept { samplingRate = code; }

    /** Marks the figures out of date and recomputes them with the stored buffer counts. */
    void KinvalidateResourceUsage();

    /** While the figures are out of date: the design's cost spread evenly over the cores,
        from the DSP modules in child order (each recomputing its own cost first when asked),
        every module's core set to 0, and the mark cleared; the totals go to the outputs when
        given (totalMemory: seven values). Nothing otherwise. The schematic compiler does the
        work (KSchematicResourceUsage). */
    void KcalculateResourceUsage (bool recomputeModuleCosts, int audioIOBuffers, int logicIOBuffers,
                                  juce::uint32* totalMIPS = nullptr, juce::uint32* totalMemory = nullptr);

    /** While the figures are out of date: places the modules of the compile's sequence on
        the cores, giving each its core and compiled ID, fills the per-core figures and
        clears the mark. A type over its per-core limit on the last core sets overflow and
        the report text. Nothing otherwise. */
    void kassignModulesToCores (int audioIOBuffers, int logicIOBuffers, const juce::Array<KDSPCompilableComponent*>& sequence,
                                bool* overflow, juce::String* report);

    // The steps of both, on the working sets of one core.
    void kgetModuleCost (KDSPCompilableComponent& module, bool recompute, juce::uint32* mips, juce::uint32* memory,
                         const KCoreWorkingSets& sets);
    void kassignObjectPerCoreLimit (KDSPCompilableComponent& module, KCoreWorkingSets& sets);
    bool kisPerCoreLimitReached (KDSPCompilableComponent& module, const KCoreWorkingSets& sets);

    bool KisResourceUsageOutOfDate() const noexcept { return usageOutOfDate; }

    /** Marks the figures out of date without working them out again: the compile's core
        placement does that next. */
    void KmarkResourceUsageOutOfDate() noexcept { usageOutOfDate = true; }

    /** The DSP module children, in child order. */
    juce::Array<KDSPCompilableComponent*> kgetCompilableChildren() const;

    /** The loops of modules that feed each other through no feedback module, which keep the
        compile from sequencing the design (KCompilableLoops::KfindLoops over the children the
        compile takes); empty without one. */
    std::vector<KCompilableLoops::KLoop> KfindFeedbackLoops() const;

    /** Where the user finds a loop of this design: the NAME of the device that owns it. */
    juce::String KgetFeedbackLoopPlace() const;
    juce::Array<KDSPModuleComponent*> kgetDSPModuleChildren() const;

    int KgetDSPType() const noexcept { return dspType; }
    juce::uint32 KgetCoreCount() const noexcept { return coreCount; }
    int KgetSamplingRate() const noexcept { return samplingRate; }
    const juce::Array<int>& KgetSupportedSamplingRates() const noexcept { return supportedRates; }
    juce::uint32 KgetMaxMIPS() const noexcept { return maxMIPS; }
    const MemoryLimits& KgetMaxMemory() const noexcept { return maxMemory; }
    juce::uint32 KgetMaxAudioIO() const noexcept { return maxAudioIO; }
    juce::uint32 KgetMaxNetworkIO() const noexcept { return maxNetworkIO; }
    const juce::String& KgetDeviceModelText() const noexcept { return deviceModelText; }

    /** The input / output count of an IO point type (0 outside 0 to 20). */
    int KgetIOTypeInputCount (int type) const noexcept;
    int KgetIOTypeOutputCount (int type) const noexcept;

    /** The figures of a core (0 or 1); 0.0 for another core. */
    double KgetMIPSUsage (int core) const noexcept;
    double KgetMemoryUsage (int core, int kind) const noexcept;
    void KsetMIPSUsage (int core, double figure) noexcept;
    void KsetMemoryUsage (int core, int kind, double figure) noexcept;

    double KgetPhantomFigure() const noexcept { return phantomFigure; }
    void KsetPhantomFigure (double figure) noexcept { phantomFigure = figure; }

    int KgetAudioIOBufferCount() const noexcept { return audioIOBuffers; }
    int KgetLogicIOBufferCount() const noexcept { return logicIOBuffers; }
    void KsetIOBufferCounts (int audio, int logic) noexcept { audioIOBuffers = audio; logicIOBuffers = logic; }

    /** The system components (null where there is none); owned by the schematic. */
    KComponent* KgetCPUComponent() const noexcept { return cpuComponent.get(); }
    KComponent* KgetHardwareComponent() const noexcept { return hardwareComponent.get(); }
    KComponent* KgetSystemComponent() const noexcept { return systemComponent.get(); }
    KComponent* KgetSecondSystemComponent() const noexcept { return secondSystemComponent.get(); }

    /** The name of a sampling-rate code ("48KHz", "96KHz", "192KHz"), from the foundation's
        one table; empty for another code. */
    static juce::String KgetSamplingRateName (int code);

    // --- set-up from the device's data ---

    /** Stores the device-model text (the hardware panel name). */
    void KsetHardwarePanelName (const juce::String& name);

    /** The device-model text, the first IO module of object ID 3 (null without one) and the
        hardware, system and CPU components. */
    void KgetSystemComponents (juce::String& model, KComponent*& ioModule, KComponent*& hardware, KComponent*& system,
                               KComponent*& cpu);

    /** Channel counts of the present system components, each rebuilding its points: the
        hardware component takes hw (and then the microphone preamplifier and logic output
        limits), both system components sys, the CPU cpu. */
    void KsetSystemComponentValues (juce::uint16 hw, juce::uint16 sys, juce::uint16 cpu, juce::uint16 mic, juce::uint16 logic);

    /** Stores the DSP type and core count; the type goes to every present system component
        and every DSP module child. */
    void KsetDSPDeviceType (int type, juce::uint32 cores);

    /** Stores the counts of an IO point type (0 to 20; another is refused, logged); each IO
        module child of that type shows as many channels in use: a signal-source module the
        input count, another the output count. */
    void KsetIOModuleChannelCounts (int type, int inputs, int outputs);

    /** Adds one AW module per element of a JSON array ("mod_name", "classID", "ctrlList" with
        "ctrl_name" and "size"), placed in a column from (10, 10), 70 apart. False when the
        bytes do not parse, or an element's class is not built or is no AW module (that object
        is deleted; the modules before it stay); true otherwise, also for a value that is no
        array. */
    bool KloadAWSchematicFromJSON (const void* data, size_t size);

    // --- card modules in slots (card-based processors, DSP type 1) ---

    /** Puts a card in slot 0 to 24 or 32: the slot's card modules are removed and the card
        module made in the place of the one of its direction (below the others of its
        direction when there was none: inputs from (10, 40), outputs from (width - 150, 40));
        a serial input card brings its output card. Card 9999999 only clears the slot. The
        card modules are renumbered. False, logged, on another DSP type or slot. */
    bool KreplaceCardModuleToSchematic (int cardObjectID, int slot, int pointsPerCard);

    /** The same for the network slots 31, 33 and 34, whose input cards bring their output
        cards; a slot that holds a card keeps it and only takes the new channel count. */
    bool KreplaceNetworkCardModuleToSchematic (int cardObjectID, int slot, int pointsPerCard);

    /** Removes the card modules of slot 0 to 24 or 31 to 34 (undoable), each putting its
        channels in the system components back to their defaults first. True when one was
        removed; false, logged, on another DSP type or slot. */
    bool kclearCardModuleFromSchematic (int slot);

    /** Clears slots 1 to 24 in order. */
    void kclearAllCardModulesFromSchematic();

    /** Numbers the card modules of slots 1 to 24 per kind and direction in slot order (relay
        cards with the logic outputs, Dante cards 0); others keep their numbers. */
    void kreOrderCardModulesInSchematic();

    /** The first IO buffer of every card module by its kind, before a compile. */
    void KsetPhysicalIOCardBufferBase();

    /** The label of channel N of the card points of a point type: direction 0 on an input
        card's outputs, 1 on an output card's inputs; channels count across the cards of the
        kind by their type order (in a network slot, within the card). */
    void KsetPhysicalIOCardModulePointLabel (int pointType, int direction, int channel, const juce::String& label);

    /** The same on the first IO module of the point type of a DSP type 0 schematic. */
    void KsetIOModulePointLabel (int pointType, int direction, int channel, const juce::String& label);

    /** Tests every DSP module child against the processor and the schematic's sampling rate:
        each is marked valid, then invalid when its definition does not support the processor
        or excludes the rate, with one line in the message for it. A module without a DSP
        module definition stays valid. False when one is unsuitable. */
    bool KvalidateModulesForDevice (const juce::String& processorName, juce::String& message);

    // --- presets and 3rd-party controls across the schematic ---
    // The components are visited in the order hardware, system, second-core system, CPU, then
    // the DSP module children; a lookup by component ID takes the first that has it.

    /** Every component applies / deletes its preset of the ID (IDs of 200 or more address
        no preset); true. */
    bool KapplyPreset (juce::uint16 presetID);
    bool KremovePreset (juce::uint16 presetID);

    /** Every component copies preset source to target / stores its current values as the
        preset; false at the first that fails (those before it have changed). */
    bool KcopyPreset (juce::uint16 sourceID, juce::uint16 targetID);
    bool KsetCurrentValueToPreset (juce::uint16 presetID);

    /** The project presets the device's preset image takes, ascending: those with a name among
        the family's slots (0 to 69 for Calvoria, else 0 to 199). None outside a project. */
    juce::Array<juce::uint16> kgetPresetsInUse() const;

    /** True when a component holds the preset. */
    bool KisPresetExist (juce::uint16 presetID) const;

    /** The palette mode the editor shows the schematic with; 0 offers nothing to place, for
        the schematic of a device model whose modules are fixed. */
    void KsetPaletteMode (int mode) noexcept { KsetContainerKind (mode); }

    /** The stored values of the preset of every component that holds it, with its name. */
    void KcollectPresetValues (KModulePreset::ValueList& list, juce::uint16 presetID, const juce::String& deviceName);

    /** Stores a value in the preset of the component with the ID (made when empty); false
        when no component has the ID or the value is refused. */
    bool KsetModulePresetValue (juce::uint16 presetID, juce::uint16 componentID, juce::uint8 moduleType, juce::uint8 channel,
                                juce::uint8 aux, juce::uint8 parameterNumber, const juce::var& value);

    /** Every component rebuilds its current values, taking the device's values where it has
        them; true. */
    bool KreGenerateCurrentValueList (juce::uint64 devicePhysicalID);

    /** The component with the ID takes the entry, keeping the device's name set and counter;
        false when none has the ID or its list refuses the entry. */
    bool KaddThirdPartyControl (juce::int64 parameterKey, juce::uint16 componentID, const juce::String& controlName,
                                KUniqueName& deviceNames, int& deviceCount);

    /** Removes the key's entry (-1: every entry) from the component with the ID, or from
        every component for ID 0 (then true). */
    bool KremoveThirdPartyControl (juce::int64 parameterKey, juce::uint16 componentID, KUniqueName& deviceNames, int& deviceCount);

    /** The rows, names and count of every component's entries. */
    void KcollectThirdPartyControls (juce::Array<KDSP3rdPartyConfig*>& rows, juce::uint32& counter,
                                     juce::uint16 deviceComponentID, const juce::String& deviceName);
    void KcollectThirdPartyControlNames (KUniqueName& names) const;
    void KgetNumOfThirdPartyControls (int& counter) const;
    bool KhasThirdPartyControls() const;

    // --- module listener ---

    void KcurrentValueUpdatedHandler (juce::uint32 key, bool all) override;

    /** A module's cost changed: the module works out its cost again and the figures are out
        of date. */
    void KmoduleChangedHandler (KCompilableComponent* module) override;

    // --- device access ---

    juce::int32 KgetDeviceSchematicSetting() const override { return samplingRate; }
    void KsetDeviceSchematicSetting (juce::int32 setting) override { KsetSamplingRate (setting); }
    void KgetDeviceSchematicComponents (KComponent*& cpu, KComponent*& system, KComponent*& hardware) override;

private:
    enum class SystemRole { cpu, hardware, system, secondSystem };

    std::unique_ptr<KComponent>& kroleSlot (SystemRole role) noexcept;

    /** The present system components in the order hardware, system, second-core system, CPU. */
    juce::Array<KComponent*> kgetSystemComponents() const;

    /** Gives every card module child the hardware, system and CPU components. */
    void klinkCardModules();

    /** The present system components that are of the class, then the DSP module children
        that are, in child order. */
    template <typename Component>
    juce::Array<Component*> kgetComponentsInOrder() const;

    /** True on a card-based schematic; otherwise the refusal is logged. */
    bool kisCardSchematic (const char* refusal) const;

    /** A replace with no card: the slot is cleared and, when it held cards, the rest
        renumbered; false when it held none. */
    bool kremoveCardsOfSlot (int slot);

    /** The card module children, in child order. */
    juce::Array<KDSPPhysicalIOCardComponent*> kgetCardModules() const;

    /** Makes a card module of the object ID in the slot at the position, linked to the system
        components, and adds it; false, logged, when the factory makes no card module. */
    bool kplaceCardModule (int cardObjectID, int slot, int pointsPerCard, juce::Point<int> position);

    /** Reads the COMPONENT elements of one system component element into the role. */
    bool kloadSystemComponent (const juce::XmlElement& element, SystemRole role);

    /** Whether the object's class may stand in the role. */
    static bool kisRoleClass (SystemRole role, const KBaseObject& made);

    /** KloadXML of the root's first SCHEMATIC child; false, logged, without one. */
    bool kloadSchematicElementOf (const juce::XmlElement& root, const char* notFoundLog);

    /** The page grows to 300 right of and 200 below its content, never shrinking. */
    void kgrowToContent();

    void kmoduleCostChanged (KBaseObject* module);

    /** Runs a step of the resource figures on this schematic's limits and figures, and takes
        back the figures and the out-of-date mark it leaves. */
    void kwithResourceUsage (const std::function<void (KSchematicResourceUsage&)>& step);


    std::unique_ptr<KComponent> hardwareComponent;
    std::unique_ptr<KComponent> cpuComponent;
    std::unique_ptr<KComponent> systemComponent;
    std::unique_ptr<KComponent> secondSystemComponent;
    juce::String deviceModelText;
    std::array<int, kNumIOPointTypes> inputCounts {};
    std::array<int, kNumIOPointTypes> outputCounts {};
    int dspType = 0;
    juce::uint32 coreCount = 1;
    int samplingRate = 0;
    juce::Array<int> supportedRates;
    juce::uint32 maxMIPS = 0;
    MemoryLimits maxMemory {};
    juce::uint32 maxAudioIO = 0;
    juce::uint32 maxNetworkIO = 0;
    std::array<double, kMaxFigureCores> mipsUsage {};
    std::array<MemoryFigures, kMaxFigureCores> memoryUsage {};
    double phantomFigure = -1.0;
    int audioIOBuffers = 0;
    int logicIOBuffers = 0;
    bool usageOutOfDate = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KSchematicContainer)
};
