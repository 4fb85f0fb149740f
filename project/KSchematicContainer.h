#pragma once

#include "devices/KDeviceSchematicAccess.h"
#include "model/modules/KModuleComponentListener.h"
#include "project/KDocumentContainer.h"

#include <array>
#include <memory>

class KDSPModuleComponent;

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

    /** A child with the ID; otherwise 1 the CPU, 2 the hardware, 3 the system and 4 the
        second-core system component (null where there is none). */
    KBaseObject* KgetChildByID (juce::uint16 id) override;

    /** The child's name; else the name of the system component of that ID when it is a
        compilable DSP module; else empty. */
    juce::String KgetChildNameByID (juce::uint16 id) override;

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

    /** Writes the schematic as a schematic file (XML type 1) through "temp_Schematic.xml"
        beside the target, which is replaced in one step or not at all; the save flag goes to
        KsaveXML. On success nothing of the schematic is marked modified any more; on failure
        the step that failed is logged and the marks stay. */
    bool KsaveSchematicXML (const juce::String& path, int saveFlag);

    // --- hardware description and resource figures ---

    /** Stores the limits and the supported rates (the rate kept when it is among them, else
        the first; an empty list keeps it); the figures are out of date and recomputed. */
    void KsetDSPResourceLimits (juce::uint32 maxMIPS, const MemoryLimits& maxMemory, juce::uint32 maxAudioIO,
                                juce::uint32 maxNetworkIO, const juce::Array<int>& supportedRates);

    /** Stores the code only. */
    void KsetSamplingRate (int code) noexcept { samplingRate = code; }

    /** Marks the figures out of date and recomputes them with the stored buffer counts. */
    void KinvalidateResourceUsage();

    /** While the figures are out of date: brings them up to date (the schematic compiler
        fills them from the modules' costs) and clears the mark; nothing otherwise. */
    void KcalculateResourceUsage (bool recomputeModuleCosts, int audioIOBuffers, int logicIOBuffers,
                                  juce::uint32* totalMIPS = nullptr, juce::uint32* totalMemory = nullptr);

    bool KisResourceUsageOutOfDate() const noexcept { return usageOutOfDate; }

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

    /** The name of a sampling-rate code ("48KHz", "96KHz", "192KHz"); empty for another. */
    static juce::String KgetSamplingRateName (int code);

    // --- set-up from the device's data ---

    /** Stores the device-model text (the hardware panel name). */
    void KsetHardwarePanelName (const juce::String& name);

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

    // --- module listener ---

    void KcurrentValueUpdatedHandler (juce::uint32 key, bool all) override;

    /** A module's cost changed: the figures are out of date. */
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

    /** Reads the COMPONENT elements of one system component element into the role. */
    bool kloadSystemComponent (const juce::XmlElement& element, SystemRole role);

    /** KloadXML of the root's first SCHEMATIC child; false, logged, without one. */
    bool kloadSchematicElementOf (const juce::XmlElement& root, const char* notFoundLog);

    /** The page grows to 300 right of and 200 below its content, never shrinking. */
    void kgrowToContent();

    void kmoduleCostChanged (KBaseObject* module);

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
